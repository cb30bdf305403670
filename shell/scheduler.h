// The timer handlers and the time-of-day scheduler notiFICA.
//
// The Qt window owns the two timers (QTimer, interval Switches::timerInterval()); each timeout
// calls timAUTO_Timer or timALL_Timer here, and only after start-up has ended. A tick that
// finds the busy guard held starts nothing and is dropped.
//
// notiFICA works on one reading of the clock per pass, as the "hhmm" text, its value as a
// whole number (07:05 is 705) and its last digit. A window at a configured time T is open while
// T <= hhmm <= T + 10 as numbers, so it is cut at the full hour (07:55 gives 07:55 to 07:59).
// The tasks of the other subsystems are called through SchedulerTasks, an interface that app/
// implements whole (tests bind recorders); a step whose switch is off calls nothing, and its
// latch is set as usual.
#pragma once

#include "shell/settings.h"

#include <cstddef>
#include <string>

namespace vorn::platform {
class DateTime;
}

namespace vorn::shell {

class Services;
class Switches;

class SchedulerTasks {
public:
    virtual ~SchedulerTasks() = default;
    // The intake refresh that timAUTO runs before the scheduler (leggiNEWMAIL).
    virtual void leggiNEWMAIL() = 0;
    // Tracking run, 23:00 window, when the tracking switch is on; answers what failed, one
    // line per failed download ("" when the run was complete). The "[PT SFTP]" warning that
    // follows it tells which.
    virtual std::string trackUPDATEALL() = 0;
    // Warning mail (subject, body, recipient count mailWNG).
    virtual void mailSEND_WARNING(const std::string& subject, const std::string& body,
                                  int count) = 0;
    // Job-notification mail, 06:00 window.
    virtual void mailSEND_2() = 0;
    // The send-day rule of the job run (dayToSEND).
    virtual bool giornoDiINVIO() = 0;
    // The job run (interactive = false from here), 07:00 window on working sending days.
    virtual void jobMakeALL(bool interactive) = 0;
    // The production-database export after the job run.
    virtual void inviaMDB() = 0;
    // Bulk-request mail and the change notice, every five minutes.
    virtual void mailSEND_MULTI() = 0;
    virtual void mailSEND_superALERT() = 0;
    // Print-server log (hhmm a multiple of 15) and the TAC log copy (a multiple of 20).
    virtual void kyolOGGA() = 0;
    // Called on every pass of a qualifying minute; it returns at once while the TAC latch of
    // the scheduler is set (Scheduler::latches().tac), so it works once per such minute.
    virtual void backupTAC() = 0;
    // Backups (Backups::backupALL, backupDAY, zipFOLDER).
    virtual void backupALL(bool confirm) = 0;
    virtual void backupDAY(bool confirm) = 0;
    virtual void zipFOLDER(bool forced) = 0;
    // Reports the backup copies that have ended (Backups::pollCopies), on every tick.
    virtual void pollBackups() = 0;
};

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
    Scheduler(Services& services, Settings& settings, Switches& switches, SchedulerTasks& tasks);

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
    SchedulerTasks& tasks_;
    SchedulerLatches latches_;
    size_t rememberedCount_ = 0;
};

} // namespace vorn::shell
