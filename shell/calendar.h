// The working-day calendar: Saturdays, Sundays and the Italian national holidays (ten fixed
// days, Easter Sunday and Easter Monday) are not working days; nothing else is configured.
// The date 1 January 1980 passed to isWORKDAY stands for today. Time parts are ignored.
#pragma once

#include "platform/clock.h"
#include "platform/datetime.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace vorn::shell {

// The date that means "today" to isWORKDAY, isWORKDAY2 and nextWORKDAY.
inline const platform::DateTime kTodaySentinel = platform::DateTime::ymd(1980, 1, 1);

bool isWEEKEND(const platform::DateTime& date);
// Easter Sunday by Gauss's rule with the constants of 1900..2099 (M = 24, N = 5) and his two
// exceptions.
platform::DateTime easterDATE(int year);
bool isHOLIDAY(const platform::DateTime& date);
bool isWORKDAY(const platform::DateTime& date, const platform::Clock& clock);
// Any value: a text that is not a date, or the sentinel, means today.
bool isWORKDAY2(std::string_view value, const platform::Clock& clock);
bool isWORKDAY2(const platform::DateTime& value, const platform::Clock& clock);
// Counts over the days from first to last, both included (0 when first is after last):
// weekend days, holidays on Monday to Friday, working days.
int64_t countWEEKEND(const platform::DateTime& first, const platform::DateTime& last);
int64_t countHOLIDAY(const platform::DateTime& first, const platform::DateTime& last);
int64_t countWORKDAYS(const platform::DateTime& first, const platform::DateTime& last);
// The first working day among the ten days after the date, as a date text ("dd/mm/yyyy");
// "" when there is none.
std::string nextWORKDAY(const platform::DateTime& date, const platform::Clock& clock);
// "Lunedì" ... "Domenica" (the first three letters with `shortName`); for a text, "False"
// when it is not a date.
std::string dayNAME(const platform::DateTime& date, bool shortName);
std::string dayNAME(std::string_view value, bool shortName);

} // namespace vorn::shell
