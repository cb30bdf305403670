// The unattended side of the running server, bound into its operations: automatic mode with
// the busy guard, the switches (the settings readers' host for them), the scheduler with its
// two timer handlers, the backups and archives, and the about box.
//
// Build it after the Wiring of the other subsystems (it takes the operations they bound: the
// intake refresh, the job run, the database export, the print-server log, the warning mail)
// and before start-up, which applies the switches through it and sets the daily latches.
#pragma once

#include "app/backup_host.h"
#include "app/mail_host.h"
#include "backoffice/mail_send.h"
#include "jobs/multisend.h"
#include "shell/automode.h"
#include "shell/backups.h"
#include "shell/scheduler.h"
#include "shell/server.h"
#include "shell/switches.h"

#include <memory>

class QWidget;

namespace vorn::app {

class Scheduling final : public shell::SchedulerOperations {
public:
    // `window` is the parent of the about box. Binds itself into the server's operations (the
    // scheduler side and the switches).
    Scheduling(shell::Server& server, QWidget* window);
    // Reports the backup copies still running once they have ended.
    ~Scheduling() override;
    Scheduling(const Scheduling&) = delete;
    Scheduling& operator=(const Scheduling&) = delete;

    shell::AutoMode& mode() { return *mode_; }
    shell::Switches& switches() { return *switches_; }
    shell::Scheduler& scheduler() { return *scheduler_; }
    shell::Backups& backups() { return *backups_; }

    void timAUTO_Timer() override { scheduler_->timAUTO_Timer(); }
    void timALL_Timer() override { scheduler_->timALL_Timer(); }
    void setStartupLatches() override { scheduler_->setStartupLatches(); }
    void backupALL(bool confirm) override { backups_->backupALL(confirm); }
    void backupDAY(bool confirm) override { backups_->backupDAY(confirm); }
    void zipFOLDER(bool forced) override { backups_->zipFOLDER(forced); }
    void frmABOUT() override;

private:
    class View;
    class Tasks;

    shell::Server& server_;
    QWidget* window_;
    std::unique_ptr<View> view_;
    std::unique_ptr<shell::AutoMode> mode_;
    std::unique_ptr<shell::Switches> switches_;
    std::unique_ptr<OperationsBackupHost> backupHost_;
    std::unique_ptr<shell::Backups> backups_;
    std::unique_ptr<jobs::MultiSend> multiSend_;
    std::unique_ptr<ServerMailHost> mailHost_;
    std::unique_ptr<backoffice::MailNotifier> mail_;
    std::unique_ptr<Tasks> tasks_;
    std::unique_ptr<shell::Scheduler> scheduler_;
};

} // namespace vorn::app
