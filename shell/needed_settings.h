// The settings that print products carry and that have no built-in value: the contract codes
// of the box labels and return-receipt postcards, and the authorisation codes printed on the
// cover sheets of the DU customers. An empty one would leave its field out of the product (a
// JOLB A/R postcard's DataMatrix would hold 64 characters instead of 72), so start-up names
// each empty one once in the daily log, and every job build names those its products need.
#pragma once

#include "shell/services.h"
#include "shell/settings.h"

#include <string>
#include <string_view>
#include <vector>

namespace vorn::shell {

struct NeededSetting {
    const char* section;
    const char* key;
    const char* use;  // what carries it, for the log line
    const char* jobs; // the job tariffs whose products carry it, "|"-separated
    const std::string& (*value)(const Settings&);
};

// The table of those settings.
const std::vector<NeededSetting>& neededSettings();

// The settings of the table that are empty (blanks alone count as empty); with a tariff, only
// those that a job of that tariff needs.
std::vector<const NeededSetting*> emptyNeededSettings(const Settings& settings,
                                                      std::string_view tariff = {});

// "impostazione vuota: [section] key (use)"
std::string emptySettingText(const NeededSetting& s);

// One "ATTENZIONE" line per empty setting, each text preceded by `prefix`; answers how many.
size_t logEmptyNeededSettings(Services& services, const Settings& settings,
                              std::string_view tariff = {}, const std::string& prefix = "");

} // namespace vorn::shell
