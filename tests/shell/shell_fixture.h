// A whole set of shell services in a scratch program folder, with a clock that stands still
// and dialogs that answer from a list.
#pragma once

#include "shell/services.h"
#include "support/test_folder.h"

#include <memory>
#include <string>
#include <vector>

namespace vorn::test {

struct ExitCalled {
    int code;
};

class ShellFixture {
public:
    explicit ShellFixture(std::vector<std::string> answers = {},
                          platform::DateTime start = platform::DateTime::ymd(2025, 4, 7, 9, 5, 3)) {
        auto clock = std::make_unique<platform::ManualClock>(start);
        clock_ = clock.get();
        auto dialogs = std::make_unique<platform::ScriptedDialogs>(
            std::move(answers), (dir / "transcript.txt").string(),
            [](int code) { throw ExitCalled{code}; });
        dialogs_ = dialogs.get();
        shell::Services::Options o;
        o.programFolder = dir.path();
        o.clock = std::move(clock);
        o.dialogs = std::move(dialogs);
        services = std::make_unique<shell::Services>(std::move(o));
    }

    TestFolder dir;
    std::unique_ptr<shell::Services> services;
    platform::ManualClock& clock() { return *clock_; }
    platform::ScriptedDialogs& dialogs() { return *dialogs_; }
    std::string transcript() const { return TestFolder::read(dir / "transcript.txt"); }

private:
    platform::ManualClock* clock_ = nullptr;
    platform::ScriptedDialogs* dialogs_ = nullptr;
};

} // namespace vorn::test
