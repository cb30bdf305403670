// Shell hosts that do nothing, for tests whose subject does not look at the window: derive from
// one and override the members a test records.
#pragma once

#include "shell/automode.h"
#include "shell/settings_readers.h"

#include <optional>
#include <string>
#include <string_view>

namespace vorn::test {

class NullWindowView : public shell::WindowView {
public:
    void showMode(bool, bool, const std::string&) override {}
    std::optional<bool> timAUTOEnabled() const override { return std::nullopt; }
    void setJobDate(const platform::DateTime&) override {}
    void showSwitch(int, std::string_view, bool) override {}
    void setPanel4ToolTip(const std::string&) override {}
};

class NullSettingsHost : public shell::SettingsHost {
public:
    void setTimerInterval(int, const std::string&) override {}
    void setPanel4ToolTip(const std::string&) override {}
    void setAUTO(bool, bool, const std::string&) override {}
    void setSwitch(shell::Switch, bool) override {}
    void setListButtons(bool) override {}
    void resetIpCheck() override {}
    void releaseDiskButton() override {}
};

} // namespace vorn::test
