// A server's scheduler side without a window: shell services on a test clock, the settings
// defaults, automatic mode with a view that records what it is told, the switches, and a
// scheduler whose tasks record the minute at which they run.
#pragma once

#include "platform/vb_format.h"
#include "shell/automode.h"
#include "shell/scheduler.h"
#include "shell/switches.h"
#include "shell_fixture.h"
#include "support/daily_log.h"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vorn::test {

class SchedulerView : public shell::WindowView {
public:
    std::vector<std::string> calls;
    bool timAUTO = false;
    int jobDates = 0;
    std::map<std::string, bool> checks; // menu entry -> check mark
    std::map<int, bool> buttons;        // toolbar button -> pressed
    std::string panel4ToolTip;

    void showMode(bool on, bool show, const std::string& caption) override {
        timAUTO = on;
        calls.push_back(std::string("mode(") + (on ? "1" : "0") + "," + (show ? "1" : "0") + "," +
                        caption + ")");
    }
    std::optional<bool> timAUTOEnabled() const override { return timAUTO; }
    void setJobDate(const platform::DateTime&) override { ++jobDates; }
    void showSwitch(int button, std::string_view entry, bool on) override {
        checks[std::string(entry)] = on;
        if (button)
            buttons[button] = on;
        calls.push_back("switch(" + std::to_string(button) + "," + std::string(entry) + "," +
                        (on ? "1" : "0") + ")");
    }
    void setPanel4ToolTip(const std::string& t) override { panel4ToolTip = t; }
};

// One task call: the day and minute of the clock ("Mon 22:45") and what ran.
struct TaskCall {
    std::string when;
    std::string what;
    bool operator==(const TaskCall&) const = default;
};

inline std::ostream& operator<<(std::ostream& os, const TaskCall& c) {
    return os << c.when << " " << c.what;
}

class SchedulerSite {
public:
    explicit SchedulerSite(platform::DateTime start, std::vector<std::string> answers = {})
        : fx(std::move(answers), start) {
        s.notifiche.mailWNG = 3;
        s.notifiche.pathJOBMAKER = "\\\\print\\hotfolder";
        s.general.autoSFTP = s.backup.faiBAK = s.i40.logKYO = s.i40.logTAC = true;
        s.notifiche.notifyALL = true;
        mode = std::make_unique<shell::AutoMode>(svc(), view);
        switches = std::make_unique<shell::Switches>(svc(), s, *mode);
        shell::SchedulerTasks t;
        t.leggiNEWMAIL = [this] { note("leggiNEWMAIL"); };
        t.trackUPDATEALL = [this] {
            note("trackUPDATEALL");
            return trackingFailure;
        };
        t.mailSEND_WARNING = [this](const std::string& subject, const std::string& body, int n) {
            note("mailSEND_WARNING(" + subject + "|" + body + "|" + std::to_string(n) + ")");
        };
        t.mailSEND_2 = [this] { note("mailSEND_2"); };
        t.giornoDiINVIO = [this] {
            ++sendDayAsked;
            return sendDay ? sendDay() : true;
        };
        t.jobMakeALL = [this](bool interactive) {
            note(std::string("jobMakeALL(") + (interactive ? "true" : "false") + ")");
        };
        t.inviaMDB = [this] { note("inviaMDB"); };
        t.mailSEND_MULTI = [this] { note("mailSEND_MULTI"); };
        t.mailSEND_superALERT = [this] { note("mailSEND_superALERT"); };
        t.kyolOGGA = [this] { note("kyolOGGA"); };
        // As the real routine: it does its work only while the scheduler's latch is clear.
        t.backupTAC = [this] {
            ++tacCalls;
            if (!scheduler->latches().tac)
                note("backupTAC");
        };
        t.backupALL = [this](bool c) { note(std::string("backupALL(") + tf(c) + ")"); };
        t.backupDAY = [this](bool c) { note(std::string("backupDAY(") + tf(c) + ")"); };
        t.zipFOLDER = [this](bool f) { note(std::string("zipFOLDER(") + tf(f) + ")"); };
        scheduler = std::make_unique<shell::Scheduler>(svc(), s, *switches, std::move(t));
    }

    shell::Services& svc() { return *fx.services; }
    platform::ManualClock& clock() { return fx.clock(); }

    // "Mon 22:45"
    std::string when() const {
        const platform::DateTime t = fx.services->clock().now();
        static const char* days[] = {"", "Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
        return std::string(days[t.weekday()]) + " " + vb::Format(t, "hh:mm");
    }
    void note(const std::string& what) { calls.push_back({when(), what}); }

    // Manual-mode ticks every `step` seconds until the clock reaches `end`.
    void runUntil(const platform::DateTime& end, int step = 20) {
        while (clock().now() < end) {
            scheduler->timALL_Timer();
            clock().advanceSeconds(step);
        }
    }

    // The calls of tasks whose name begins with `prefix`.
    std::vector<TaskCall> callsOf(const std::string& prefix) const {
        std::vector<TaskCall> out;
        for (const auto& c : calls)
            if (c.what.rfind(prefix, 0) == 0)
                out.push_back(c);
        return out;
    }

    // The daily log's lines of one day without their time stamp.
    std::vector<std::string> logLines(const std::string& day) const {
        return splitLines(TestFolder::read(fx.dir / (day + "_VornServer_ZIRA.log")), "\r\n");
    }

    static const char* tf(bool v) { return v ? "true" : "false"; }

    ShellFixture fx;
    shell::Settings s;
    SchedulerView view;
    std::unique_ptr<shell::AutoMode> mode;
    std::unique_ptr<shell::Switches> switches;
    std::unique_ptr<shell::Scheduler> scheduler;
    std::vector<TaskCall> calls;
    std::function<bool()> sendDay;
    int sendDayAsked = 0;
    // What the tracking run answers: the failed downloads ("" for a complete run).
    std::string trackingFailure;
    int tacCalls = 0;
};

} // namespace vorn::test
