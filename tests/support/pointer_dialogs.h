// A dialogs stand-in that records the busy pointer's changes (true: the hourglass on) and expects
// no box: for the tests of steps that set the hourglass while they run.
#pragma once

#include "platform/dialogs.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vorn::test {

struct PointerDialogs : platform::Dialogs {
    std::vector<bool> pointer;
    void setBusyCursor(bool on) override { pointer.push_back(on); }
    platform::Answer msgBox(const platform::MessageBox&) override {
        ADD_FAILURE() << "no box expected";
        return platform::Answer::Cancel;
    }
    std::optional<std::string> inputBox(std::string_view, std::string_view, std::string_view,
                                        platform::Echo) override {
        return std::nullopt;
    }
    std::string browseFolder(std::string_view, std::string_view) override { return ""; }
    void processEvents() override {}
    void setStatusText(int, std::string_view) override {}
    std::string statusText(int) const override { return ""; }
    void showProgressPanel(bool) override {}
    bool progressPanelVisible() const override { return false; }
};

} // namespace vorn::test
