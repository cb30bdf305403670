// The unattended side of the running server: automatic mode with the busy guard, the switches
// (the settings readers' host for them), the backups and the scheduler. It is the server's
// scheduler side (ServerOperations::scheduler: the two timer handlers, the daily latches, the
// backups of the toolbar and the menus, the busy guard around every operation the operator
// starts) and its switches (ServerOperations::switches).
//
// Build it once the other subsystems have bound their operations (the scheduler and the
// backups call them: the intake refresh and its documents-to-archive flag, the job run, the
// mails, the tracking run and the database export, the print-server and TAC logs) and before
// start-up, which applies the switches through it and sets the daily latches.
#pragma once

#include "shell/automode.h"
#include "shell/backups.h"
#include "shell/scheduler.h"
#include "shell/server_operations.h"
#include "shell/switches.h"

namespace vorn::shell {

class SchedulerSide final : public SchedulerOperations {
public:
    // Binds itself into `operations`; std::logic_error when the intake, the job runs, the
    // notices, the links or the tracking are not bound there yet.
    SchedulerSide(Services& services, Settings& settings, WindowView& view,
                  ServerOperations& operations);
    // Reports the backup copies still running once they have ended, and unbinds itself.
    ~SchedulerSide() override;
    SchedulerSide(const SchedulerSide&) = delete;
    SchedulerSide& operator=(const SchedulerSide&) = delete;

    AutoMode& mode() { return mode_; }
    Switches& switches() { return switches_; }
    Backups& backups() { return backups_; }
    Scheduler& scheduler() { return scheduler_; }

    void timAUTO_Timer() override { scheduler_.timAUTO_Timer(); }
    void timALL_Timer() override { scheduler_.timALL_Timer(); }
    void setStartupLatches() override { scheduler_.setStartupLatches(); }
    void backupALL(bool confirm) override { backups_.backupALL(confirm); }
    void backupDAY(bool confirm) override { backups_.backupDAY(confirm); }
    void zipFOLDER(bool forced) override { backups_.zipFOLDER(forced); }
    // The operation runs holding the busy guard, so no timer tick starts inside it.
    void runAction(const std::function<void()>& run) override;

private:
    ServerOperations& ops_;
    AutoMode mode_;
    Switches switches_;
    Backups backups_;
    Scheduler scheduler_;
};

} // namespace vorn::shell
