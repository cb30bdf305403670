#include "shell/scheduler.h"

#include "platform/vb_text.h"
#include "shell/backups.h"
#include "shell/server_operations.h"
#include "shell/services.h"
#include "shell/switches.h"

#include <cstdio>
#include <stdexcept>

namespace vorn::shell {

namespace {

constexpr const char* kCrLf = "\r\n";

} // namespace

Scheduler::Scheduler(Services& services, Settings& settings, Switches& switches,
                     ServerOperations& operations, Backups& backups)
    : svc_(services), settings_(settings), switches_(switches), ops_(operations),
      backups_(backups) {
    if (!ops_.intake || !ops_.jobs || !ops_.notices || !ops_.links || !ops_.tracking)
        throw std::logic_error("Scheduler: the operations of the other subsystems come first");
}

void Scheduler::setStartupLatches() {
    latches_ = SchedulerLatches{};
    latches_.tracking = true;
    latches_.mail = true;
    latches_.jobRun = true;
    latches_.fullBackup = true;
    latches_.dailyBackup = true;
    latches_.archive = true;
}

int Scheduler::interval() const { return switches_.timerInterval(); }

Scheduler::Now Scheduler::views(int hour, int minute) {
    char text[8];
    std::snprintf(text, sizeof text, "%02d%02d", hour % 100, minute % 100);
    return Now{text, hour * 100 + minute, text[3]};
}

bool Scheduler::inWindow(const std::string& setting, int hhmm) {
    const double t = vb::Val(setting);
    return t <= hhmm && hhmm <= t + 10;
}

template <typename F> void Scheduler::tick(F&& work) {
    BusyGuard& guard = switches_.mode().busy();
    // A close under way starts no step.
    if (svc_.stopRequest().requested() || !guard.admitTick())
        return;
    auto busy = guard.hold();
    backups_.pollCopies();
    work();
}

void Scheduler::timAUTO_Timer() {
    tick([this] {
        AutoMode& mode = switches_.mode();
        mode.setAUTO(false, false, kLongOperationCaption);
        ops_.intake->leggiNEWMAIL();
        notiFICA();
        mode.setAUTO(true, false, kLongOperationCaption);
    });
}

void Scheduler::timALL_Timer() {
    tick([this] { notiFICA(); });
}

void Scheduler::notiFICA() {
    auto busy = switches_.mode().busy().hold();
    const platform::DateTime t = svc_.clock().now();
    const Now now = views(t.hour(), t.minute());
    resetLatches(t, now);
    sayAlive(now);
    // Each step looks at the close request first: once it is set, no further step starts.
    void (Scheduler::*const steps[])(const Now&) = {
        &Scheduler::runTracking, &Scheduler::sendJobMail, &Scheduler::runJobs,
        &Scheduler::runBackups,  &Scheduler::runArchive,  &Scheduler::sendBulk,
        &Scheduler::copyLogs};
    for (auto step : steps) {
        if (svc_.stopRequest().requested())
            return;
        (this->*step)(now);
    }
}

void Scheduler::resetLatches(const platform::DateTime& t, const Now& now) {
    SchedulerLatches& l = latches_;
    // Daily reset: not latched, it repeats on every pass of its window.
    if (inWindow(settings_.orari.timeRESET, now.number)) {
        l.tracking = l.mail = l.bulk = false;
        l.jobRun = l.fullBackup = l.dailyBackup = l.tac = l.archive = false;
        switches_.mode().view().setJobDate(t.date());
    }
    // Bulk requests every five minutes.
    if (now.lastDigit == '5' || now.lastDigit == '0')
        l.bulk = false;
}

void Scheduler::sayAlive(const Now& now) {
    // Once an hour at minute 30.
    if (now.text.substr(2) == "30" && !latches_.heartbeat) {
        svc_.logWRITE("  I'M STILL ALIVE!", ": ", "TIMER");
        latches_.heartbeat = true;
    }
    if (now.lastDigit == '9')
        latches_.heartbeat = false;
}

void Scheduler::runTracking(const Now& now) {
    if (!inWindow(settings_.orari.timeSFTP, now.number) || latches_.tracking)
        return;
    if (switches_.sftp()) {
        const std::string failed = ops_.tracking->trackUPDATEALL();
        std::string body = std::string("Vorn Server ZIRA") + kCrLf;
        if (failed.empty())
            body += "tracking data updated!";
        else
            body +=
                std::string("tracking data NOT updated, the download stopped at:") + kCrLf + failed;
        ops_.notices->mailSEND_WARNING("[PT SFTP]", body, settings_.notifiche.mailWNG);
    }
    latches_.tracking = true;
}

void Scheduler::sendJobMail(const Now& now) {
    if (inWindow(settings_.orari.timeMAIL, now.number) && !latches_.mail) {
        ops_.notices->mailSEND_2();
        latches_.mail = true;
    }
}

void Scheduler::runJobs(const Now& now) {
    // On working days that the send-day rule allows, announced ("JOBS SENDED") and followed by
    // the database export; on other days the latch stays clear and the test repeats without
    // effect.
    if (!inWindow(settings_.orari.timeJOBS, now.number) || latches_.jobRun)
        return;
    const bool sendDay = ops_.jobs->giornoDiINVIO();
    if (!svc_.isWORKDAY() || !sendDay)
        return;
    ops_.jobs->jobMakeALL(false);
    latches_.jobRun = true;
    ops_.notices->mailSEND_WARNING("[JOB MAKER]",
                                   std::string("Vorn® SERVER ZIRA") + kCrLf + kCrLf +
                                       "JOBS SENDED TO " + settings_.notifiche.pathJOBMAKER,
                                   settings_.notifiche.mailWNG);
    ops_.tracking->inviaMDB();
}

void Scheduler::runBackups(const Now& now) {
    const BackupSettings& b = settings_.backup;
    // Full backup at the first minute after the reset whose last two digits are bakTIM.
    if (now.text.substr(2) == b.bakTIM && !latches_.fullBackup) {
        if (switches_.backup())
            backups_.backupALL(false);
        latches_.fullBackup = true;
    }
    // Daily backup: "hhmm" >= bakDayTIM as texts, and below bakDayTIM + 10 as numbers.
    if (now.text >= b.bakDayTIM && now.number < vb::Val(b.bakDayTIM) + 10 &&
        !latches_.dailyBackup) {
        if (switches_.backup())
            backups_.backupDAY(false);
        latches_.dailyBackup = true;
    }
}

void Scheduler::runArchive(const Now& now) {
    // 20:00 to 20:10; zipFOLDER itself tests whether documents were listed.
    if (now.number >= 2000 && now.number <= 2010 && !latches_.archive) {
        backups_.zipFOLDER(false);
        latches_.archive = true;
    }
}

void Scheduler::sendBulk(const Now& now) {
    // At minutes ending in 2 and 7, with the change notice.
    if ((now.lastDigit != '2' && now.lastDigit != '7') || latches_.bulk)
        return;
    ops_.notices->mailSEND_MULTI();
    const size_t rows = svc_.window().lvwFILE.count();
    if (rows != rememberedCount_ && switches_.alert()) {
        rememberedCount_ = rows;
        ops_.notices->mailSEND_superALERT();
    }
    latches_.bulk = true;
}

void Scheduler::copyLogs(const Now& now) {
    SchedulerLatches& l = latches_;
    // Print-server log when the hhmm number is a multiple of 15 (01:05, not 01:00).
    if (now.number % 15 != 0 || !switches_.kyo()) {
        l.kyo = false;
    } else if (!l.kyo) {
        ops_.links->kyolOGGA();
        l.kyo = true;
    }
    // TAC log copy when the hhmm number is a multiple of 20, once in such a minute.
    if (now.number % 20 != 0 || !switches_.tac()) {
        l.tac = false;
    } else if (!l.tac) {
        ops_.links->backupTAC();
        l.tac = true;
    }
}

} // namespace vorn::shell
