// A server's scheduler side without a window: shell services on a test clock, the settings
// defaults, automatic mode with a view that records what it is told, the switches, and a
// scheduler whose tasks record the minute at which they run.
#pragma once

#include "platform/vb_format.h"
#include "shell/automode.h"
#include "shell/backups.h"
#include "shell/scheduler.h"
#include "shell/switches.h"
#include "shell_fixture.h"
#include "support/daily_log.h"

#include <functional>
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

class SchedulerSite;

// The scheduler's tasks: each records the minute at which it runs. The backup tasks go on to
// a Backups object when one is given; `scan` runs inside the intake refresh.
class RecordingTasks final : public shell::SchedulerTasks {
public:
    explicit RecordingTasks(SchedulerSite& site) : site_(site) {}
    void leggiNEWMAIL() override;
    std::string trackUPDATEALL() override;
    void mailSEND_WARNING(const std::string& subject, const std::string& body, int n) override;
    void mailSEND_2() override;
    bool giornoDiINVIO() override;
    void jobMakeALL(bool interactive) override;
    void inviaMDB() override;
    void mailSEND_MULTI() override;
    void mailSEND_superALERT() override;
    void kyolOGGA() override;
    void backupTAC() override;
    void backupALL(bool confirm) override;
    void backupDAY(bool confirm) override;
    void zipFOLDER(bool forced) override;
    void pollBackups() override;

    shell::Backups* backups = nullptr;
    std::function<void()> scan;

private:
    SchedulerSite& site_;
};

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
        scheduler = std::make_unique<shell::Scheduler>(svc(), s, *switches, tasks);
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
    RecordingTasks tasks{*this};
    std::unique_ptr<shell::Scheduler> scheduler;
    std::vector<TaskCall> calls;
    std::function<bool()> sendDay;
    int sendDayAsked = 0;
    // What the tracking run answers: the failed downloads ("" for a complete run).
    std::string trackingFailure;
    int tacCalls = 0;
};

inline void RecordingTasks::leggiNEWMAIL() {
    site_.note("leggiNEWMAIL");
    if (scan)
        scan();
}
inline std::string RecordingTasks::trackUPDATEALL() {
    site_.note("trackUPDATEALL");
    return site_.trackingFailure;
}
inline void RecordingTasks::mailSEND_WARNING(const std::string& subject, const std::string& body,
                                             int n) {
    site_.note("mailSEND_WARNING(" + subject + "|" + body + "|" + std::to_string(n) + ")");
}
inline void RecordingTasks::mailSEND_2() { site_.note("mailSEND_2"); }
inline bool RecordingTasks::giornoDiINVIO() {
    ++site_.sendDayAsked;
    return site_.sendDay ? site_.sendDay() : true;
}
inline void RecordingTasks::jobMakeALL(bool interactive) {
    site_.note(std::string("jobMakeALL(") + SchedulerSite::tf(interactive) + ")");
}
inline void RecordingTasks::inviaMDB() { site_.note("inviaMDB"); }
inline void RecordingTasks::mailSEND_MULTI() { site_.note("mailSEND_MULTI"); }
inline void RecordingTasks::mailSEND_superALERT() { site_.note("mailSEND_superALERT"); }
inline void RecordingTasks::kyolOGGA() { site_.note("kyolOGGA"); }
// As the real routine: it does its work only while the scheduler's latch is clear.
inline void RecordingTasks::backupTAC() {
    ++site_.tacCalls;
    if (!site_.scheduler->latches().tac)
        site_.note("backupTAC");
}
inline void RecordingTasks::backupALL(bool c) {
    site_.note(std::string("backupALL(") + SchedulerSite::tf(c) + ")");
    if (backups)
        backups->backupALL(c);
}
inline void RecordingTasks::backupDAY(bool c) {
    site_.note(std::string("backupDAY(") + SchedulerSite::tf(c) + ")");
    if (backups)
        backups->backupDAY(c);
}
inline void RecordingTasks::zipFOLDER(bool f) {
    site_.note(std::string("zipFOLDER(") + SchedulerSite::tf(f) + ")");
    if (backups)
        backups->zipFOLDER(f);
}
inline void RecordingTasks::pollBackups() {
    if (backups)
        backups->pollCopies();
}

} // namespace vorn::test
