// The timer handlers and the time-of-day scheduler notiFICA.
//
// The Qt window owns the two timers (QTimer, interval Switches::timerInterval()); each timeout
// calls timAUTO_Timer or timALL_Timer here, and only after start-up has ended. A tick that
// finds the busy guard held starts nothing and is dropped.
//
// notiFICA works on one reading of the clock per pass, as the "hhmm" text, its value as a
// whole number (07:05 is 705) and its last digit. A window at a configured time T is open while
// T <= hhmm <= T + 10 as numbers, so it is cut at the full hour (07:55 gives 07:55 to 07:59).
// The tasks of the other subsystems are the server's operations (ServerOperations: the intake
// refresh, the tracking run and the database export, the job run and its send-day rule, the
// warning and job mails, the print-server and TAC logs); the backups are the server's Backups.
// A step whose switch is off calls nothing, and its latch is set as usual.
#pragma once

#include "shell/settings.h"

#include <cstddef>
#include <string>

namespace vorn::platform {
class DateTime;
}

namespace vorn::shell {

class Backups;
class Services;
class Switches;
struct ServerOperations;

// The once-a-day and once-a-minute latches: true = done, the task waits until the latch is
// cleared.
struct SchedulerLatches {
    bool tracking = false;    // tracking run
    bool mail = false;        // job-notification mail
    bool jobRun = false;      // job run
    bool fullBackup = false;  // full backup
    bool dailyBackup = false; // daily backup
    bool archive = false;     // compressed archive
    bool tac = false;         // TAC log copy in this minute
    bool bulk = false;        // bulk-request mails in this five-minute step
    bool heartbeat = false;   // heartbeat of this hour
    bool kyo = false;         // print-server log in this minute
};

class Scheduler {
public:
    // The operations of the intake, the job runs, the notices, the links and the tracking must
    // be bound in `operations` before (std::logic_error otherwise).
    Scheduler(Services& services, Settings& settings, Switches& switches,
              ServerOperations& operations, Backups& backups);

    // Start-up: the six once-a-day latches done, the others clear (so no daily task runs
    // before the next daily reset).
    void setStartupLatches();

    // One scheduler pass.
    void notiFICA();
    // The handlers of timAUTO (automatic mode: setAUTO off, intake scan, notiFICA, setAUTO
    // on) and timALL (manual mode: notiFICA). Each first reports ended backup copies.
    void timAUTO_Timer();
    void timALL_Timer();

    // The timers' interval in milliseconds (timerMS).
    int interval() const;

    SchedulerLatches& latches() { return latches_; }
    const SchedulerLatches& latches() const { return latches_; }
    // Rows of lvwFILE at the last change notice.
    size_t rememberedCount() const { return rememberedCount_; }

    // The "hhmm" views of a pass.
    struct Now {
        std::string text; // "0705"
        int number;       // 705
        char lastDigit;   // '5'
    };
    static Now views(int hour, int minute);
    // T <= hhmm <= T + 10 with T the number of the "hhmm" setting.
    static bool inWindow(const std::string& setting, int hhmm);

private:
    // The steps of a notiFICA pass, in their order: the daily and five-minute latch resets, the
    // hourly heartbeat, the tracking run, the job-notification mail, the job run, the full and
    // daily backups, the archive, the bulk requests, the print-server and TAC logs.
    void resetLatches(const platform::DateTime& t, const Now& now);
    void sayAlive(const Now& now);
    void runTracking(const Now& now);
    void sendJobMail(const Now& now);
    void runJobs(const Now& now);
    void runBackups(const Now& now);
    void runArchive(const Now& now);
    void sendBulk(const Now& now);
    void copyLogs(const Now& now);
    // Runs a tick's work unless the busy guard is held.
    template <typename F> void tick(F&& work);

    Services& svc_;
    Settings& settings_;
    Switches& switches_;
    ServerOperations& ops_;
    Backups& backups_;
    SchedulerLatches latches_;
    size_t rememberedCount_ = 0;
};

} // namespace vorn::shell
