// The timer handlers and the time-of-day scheduler notiFICA.
//
// The Qt window owns the two timers (QTimer, interval Switches::timerInterval()); each timeout
// calls timAUTO_Timer or timALL_Timer here, and only after start-up has ended. A tick that
// finds the busy guard held starts nothing and is dropped.
//
// notiFICA works on one reading of the clock per pass, as the "hhmm" text, its value as a
// whole number (07:05 is 705) and its last digit. A window at a configured time T is open while
// T <= hhmm <= T + 10 as numbers, so it is cut at the full hour (07:55 gives 07:55 to 07:59).
// The tasks of the other subsystems are called through SchedulerTasks; a task left unbound is
// skipped, its step otherwise unchanged (its latch is set as usual), except the job run: its
// step, with the "[JOB MAKER]" mail and the database export, waits until jobMakeALL is bound.
#pragma once

#include "shell/settings.h"

#include <cstddef>
#include <functional>
#include <string>

namespace vorn::shell {

class Services;
class Switches;
class Backups;

struct SchedulerTasks {
    // The intake refresh that timAUTO runs before the scheduler (leggiNEWMAIL).
    std::function<void()> leggiNEWMAIL;
    // Tracking run, 23:00 window, when the tracking switch is on; answers what failed, one
    // line per failed download ("" when the run was complete). The "[PT SFTP]" warning that
    // follows it tells which; unbound, neither the run nor the warning happens.
    std::function<std::string()> trackUPDATEALL;
    // Warning mail (subject, body, recipient count mailWNG).
    std::function<void(const std::string& subject, const std::string& body, int count)>
        mailSEND_WARNING;
    // Job-notification mail, 06:00 window.
    std::function<void()> mailSEND_2;
    // The send-day rule of the job run (dayToSEND); unbound: every working day sends.
    std::function<bool()> giornoDiINVIO;
    // The job run (interactive = false from here), 07:00 window on working sending days.
    std::function<void(bool interactive)> jobMakeALL;
    // The production-database export after the job run.
    std::function<void()> inviaMDB;
    // Bulk-request mail and the change notice, every five minutes.
    std::function<void()> mailSEND_MULTI;
    std::function<void()> mailSEND_superALERT;
    // Print-server log (hhmm a multiple of 15) and the TAC log copy (a multiple of 20).
    std::function<void()> kyolOGGA;
    // Called on every pass of a qualifying minute; it returns at once while the TAC latch of
    // the scheduler is set (Scheduler::latches().tac), so it works once per such minute.
    std::function<void()> backupTAC;
    // Backups (bindBackups fills these from a Backups object).
    std::function<void(bool confirm)> backupALL;
    std::function<void(bool confirm)> backupDAY;
    std::function<void(bool forced)> zipFOLDER;
    // Reports the backup copies that have ended (Backups::pollCopies), on every tick.
    std::function<void()> pollBackups;
};

// The three backup tasks and the copy reports of a Backups object.
void bindBackups(SchedulerTasks& tasks, Backups& backups);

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
    Scheduler(Services& services, Settings& settings, Switches& switches, SchedulerTasks tasks);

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
    SchedulerTasks& tasks() { return tasks_; }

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
    // Runs a tick's work unless the busy guard is held.
    template <typename F> void tick(F&& work);

    Services& svc_;
    Settings& settings_;
    Switches& switches_;
    SchedulerTasks tasks_;
    SchedulerLatches latches_;
    size_t rememberedCount_ = 0;
};

} // namespace vorn::shell
