// A server's scheduler side without a window: shell services on a test clock, the settings
// defaults, and the real scheduler side (automatic mode with a view that records what it is
// told, the switches, the backups and the scheduler) over server operations that record the
// minute at which they run. The backups' runs are recorded from their daily-log lines, at the
// minute of the tick.
#pragma once

#include "operations_recorder.h"
#include "platform/vb_format.h"
#include "shell/automode.h"
#include "shell/backups.h"
#include "shell/scheduler.h"
#include "shell/scheduler_side.h"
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

// The scheduler's side of the server over the operations of the other subsystems, recorded
// (each with the minute it runs at); the links answer the production-log root `root`, the
// intake holds the documents-to-archive flag, the warning mails are kept in `mails` too.
class SchedulerSite {
public:
    explicit SchedulerSite(platform::DateTime start, std::vector<std::string> answers = {})
        : fx(std::move(answers), start) {
        s.notifiche.mailWNG = 3;
        s.notifiche.pathJOBMAKER = "\\\\print\\hotfolder";
        s.general.autoSFTP = s.backup.faiBAK = s.i40.logKYO = s.i40.logTAC = true;
        s.notifiche.notifyALL = true;
        // An intake folder that is not there: the backups find nothing to copy.
        s.general.pathFTP = (fx.dir / "no intake").string() + "/";
        record();
        rec.bind(ops);
        side = std::make_unique<shell::SchedulerSide>(svc(), s, view, ops);
        mode = &side->mode();
        switches = &side->switches();
        backups = &side->backups();
        scheduler = &side->scheduler();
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

    // One tick of timALL or timAUTO, one scheduler pass, each with the backups it ran noted.
    void manualTick() {
        watchBackups([this] { scheduler->timALL_Timer(); });
    }
    void autoTick() {
        watchBackups([this] { scheduler->timAUTO_Timer(); });
    }
    void pass() {
        watchBackups([this] { scheduler->notiFICA(); });
    }

    // Manual-mode ticks every `step` seconds until the clock reaches `end`.
    void runUntil(const platform::DateTime& end, int step = 20) {
        while (clock().now() < end) {
            manualTick();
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

    struct Mail {
        std::string subject, body;
        int count;
    };

    ShellFixture fx;
    shell::Settings s;
    SchedulerView view;
    OperationsRecorder rec;
    shell::ServerOperations ops;
    std::vector<TaskCall> calls;
    std::function<bool()> sendDay;
    int sendDayAsked = 0;
    // What the tracking run answers: the failed downloads ("" for a complete run).
    std::string trackingFailure;
    // Runs inside the intake refresh.
    std::function<void()> scan;
    // What the links, the intake and the notices answer and keep for the backups.
    std::string root;
    bool daZIPPARE = false;
    std::vector<Mail> mails;
    // Last, so that the copies it finishes when it goes find the recorders still there.
    std::unique_ptr<shell::SchedulerSide> side;
    shell::AutoMode* mode = nullptr;
    shell::Switches* switches = nullptr;
    shell::Backups* backups = nullptr;
    shell::Scheduler* scheduler = nullptr;

private:
    void record() {
        OperationsRecorder::Calls& c = rec.calls;
        c.leggiNEWMAIL = [this] {
            note("leggiNEWMAIL");
            if (scan)
                scan();
        };
        c.trackUPDATEALL = [this] {
            note("trackUPDATEALL");
            return trackingFailure;
        };
        c.mailSEND_WARNING = [this](const std::string& subject, const std::string& body, int n) {
            note("mailSEND_WARNING(" + subject + "|" + body + "|" + std::to_string(n) + ")");
            mails.push_back({subject, body, n});
        };
        c.productionLogRoot = [this] { return root; };
        c.getDaZIPPARE = [this] { return daZIPPARE; };
        c.setDaZIPPARE = [this](bool on) { daZIPPARE = on; };
        c.giornoDiINVIO = [this] {
            ++sendDayAsked;
            return sendDay ? sendDay() : true;
        };
        c.jobMakeALL = [this](bool interactive) {
            note(std::string("jobMakeALL(") + tf(interactive) + ")");
        };
        for (auto [slot, name] :
             {std::pair{&c.mailSEND_2, "mailSEND_2"}, std::pair{&c.inviaMDB, "inviaMDB"},
              std::pair{&c.mailSEND_MULTI, "mailSEND_MULTI"},
              std::pair{&c.mailSEND_superALERT, "mailSEND_superALERT"},
              std::pair{&c.kyolOGGA, "kyolOGGA"}, std::pair{&c.backupTAC, "backupTAC"}})
            *slot = [this, what = std::string(name)] { note(what); };
    }

    // Runs one tick with the log mirror emptied first, then notes each backup that the tick
    // started, with its flag, by its log lines: a full backup that asked its question would
    // have found no scripted answer and stopped the test, a daily one that asked is stamped
    // with the time instead of "_AUTO", and the archive logs whether it was forced.
    void watchBackups(const std::function<void()>& tick) {
        platform::ListTable& log = svc().window().no_lstLOG;
        log.clear();
        tick();
        const std::vector<std::string> lines = logRows(log);
        for (size_t i = 0; i < lines.size(); ++i) {
            const std::string next = i + 1 < lines.size() ? lines[i + 1] : "";
            if (lines[i] == "backupALL: AVVIO")
                note("backupALL(false)");
            else if (lines[i] == "backupDAY: AVVIO")
                note(std::string("backupDAY(") + tf(next.find("_AUTO|") == std::string::npos) +
                     ")");
            else if (lines[i] == "zipFOLDER: AVVIO" && i + 2 < lines.size())
                note(std::string("zipFOLDER(") + tf(lines[i + 2] == "    foRZA: |True|") + ")");
        }
    }
};

} // namespace vorn::test
