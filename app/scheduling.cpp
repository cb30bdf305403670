/*
 * Builds the unattended side as a chain in which later objects take earlier ones: the window view,
 * automatic mode, switches, backups, mails, the tasks and last the scheduler. A timer tick enters
 * through this object, goes to the scheduler and comes back through Tasks to the subsystem that
 * does the work. The other subsystems' operations must be bound beforehand, or construction
 * throws. The mode's busy guard is shared by runAction and the about box.
 */
#include "app/scheduling.h"

#include "backoffice/production_db.h"
#include "shell/main_window_state.h"
#include "shell/ui/about_dialog.h"

#include <stdexcept>

namespace vorn::app {

// The scheduler side's view of the main window state.
class Scheduling::View final : public shell::WindowView {
public:
    explicit View(shell::MainWindowState& w) : w_(w) {}
    void showMode(bool on, bool showJobPanel, const std::string& caption) override {
        w_.showMode(on, showJobPanel, caption);
        w_.changed();
    }
    std::optional<bool> timAUTOEnabled() const override { return w_.timAUTO.enabled; }
    void setJobDate(const platform::DateTime& day) override {
        w_.dtpJOB = day;
        w_.changed();
    }
    void showSwitch(int button, std::string_view entry, bool on) override {
        // A button number above 0 updates the switch through the window state; with 0 or less only
        // the check mark of the command entry is set.
        if (button > 0) {
            w_.showSwitch(button, entry, on);
        } else {
            w_.commands.setChecked(entry, on);
            w_.changed();
        }
    }
    void setPanel4ToolTip(const std::string& text) override {
        w_.panelToolTip[4] = text;
        w_.changed();
    }

private:
    shell::MainWindowState& w_;
};

// The scheduler's tasks: the operations the Wiring bound for the other subsystems, the
// scheduler's own mails and the backups.
class Scheduling::Tasks final : public shell::SchedulerTasks {
public:
    // Dereferences the bound operations at once, so the null check in Scheduling's constructor
    // must run before this. The references are fixed here: a pointer changed in ops later is not
    // noticed.
    Tasks(Scheduling& owner, const shell::ServerOperations& ops)
        : owner_(owner), intake_(*ops.intake), jobs_(*ops.jobs), notices_(*ops.notices),
          links_(*ops.links), tracking_(*ops.tracking) {}
    void leggiNEWMAIL() override { intake_.leggiNEWMAIL(); }
    std::string trackUPDATEALL() override { return tracking_.trackUPDATEALL(); }
    void mailSEND_WARNING(const std::string& subject, const std::string& body, int count) override {
        notices_.mailSEND_WARNING(subject, body, count);
    }
    void mailSEND_2() override { owner_.mail_->mailSEND_2(); }
    bool giornoDiINVIO() override { return jobs_.giornoDiINVIO(); }
    void jobMakeALL(bool interactive) override { jobs_.jobMakeALL(interactive); }
    void inviaMDB() override { tracking_.inviaMDB(); }
    void mailSEND_MULTI() override { owner_.mail_->mailSEND_MULTI(); }
    void mailSEND_superALERT() override { owner_.mail_->mailSEND_superALERT(); }
    void kyolOGGA() override { links_.kyolOGGA(); }
    // Once per qualifying minute: nothing while the scheduler's TAC latch is set.
    void backupTAC() override {
        // The scheduler is made after the tasks because it takes them, so it is reached through
        // owner_ at call time. scheduler_ is still null while the Scheduler is being constructed,
        // so this must not be called from there.
        if (!owner_.scheduler_->latches().tac)
            links_.backupTAC();
    }
    void backupALL(bool confirm) override { owner_.backups_->backupALL(confirm); }
    void backupDAY(bool confirm) override { owner_.backups_->backupDAY(confirm); }
    void zipFOLDER(bool forced) override { owner_.backups_->zipFOLDER(forced); }
    void pollBackups() override { owner_.backups_->pollCopies(); }

private:
    Scheduling& owner_;
    shell::IntakeOperations& intake_;
    shell::JobOperations& jobs_;
    shell::NoticeOperations& notices_;
    shell::LinkOperations& links_;
    shell::TrackingOperations& tracking_;
};

Scheduling::Scheduling(shell::Server& server, QWidget* window) : server_(server), window_(window) {
    shell::Services& svc = server.services();
    shell::Settings& settings = server.settings();
    shell::ServerOperations& ops = server.operations();

    view_ = std::make_unique<View>(server.window());
    mode_ = std::make_unique<shell::AutoMode>(svc, *view_);
    switches_ = std::make_unique<shell::Switches>(svc, settings, *mode_);
    // The switches get the address of the server's own flag, the same one the print host reads for
    // noBC.
    switches_->bindNoBC(&server.noBC);

    // The operations of the other subsystems, bound by the Wiring before this.
    if (!ops.notices || !ops.intake || !ops.jobs || !ops.links || !ops.tracking)
        throw std::logic_error("Scheduling: the Wiring of the other subsystems comes first");
    shell::NoticeOperations& notices = *ops.notices;
    shell::IntakeOperations& intake = *ops.intake;
    shell::LinkOperations& links = *ops.links;

    // The documents-to-archive flag is the intake's.
    backupHost_ = std::make_unique<OperationsBackupHost>(notices, links, intake);
    backups_ = std::make_unique<shell::Backups>(svc, settings, *mode_, *backupHost_);

    // The scheduler's own mails: the job notification, the bulk requests, the change notice.
    multiSend_ = std::make_unique<jobs::MultiSend>(svc, settings, server.missingFoldersNoted());
    mailHost_ = std::make_unique<ServerMailHost>(server, *multiSend_);
    mail_ = std::make_unique<backoffice::MailNotifier>(svc, settings, *mailHost_,
                                                       server.plainLoginNoted());

    // Tasks reaches mail_ and backups_ through the owner, so both are made before the scheduler
    // can call it.
    tasks_ = std::make_unique<Tasks>(*this, ops);
    scheduler_ = std::make_unique<shell::Scheduler>(svc, settings, *switches_, *tasks_);

    // Into the server's operations.
    ops.switches = switches_.get();
    ops.scheduler = this;
    server.bindCommands();
}

void Scheduling::runAction(const std::function<void()>& run) {
    // The hold must be a named local: it lasts until the function returns, also when run() throws,
    // while an unnamed temporary would be released before run() starts.
    auto held = mode_->busy().hold();
    run();
}

void Scheduling::frmABOUT() {
    shell::ui::AboutDialog::showModal(server_.services(), window_, &mode_->busy());
}

// finishCopies comes first, while the backup host and the operations it was given still exist; the
// other subsystems must therefore outlive this object. The pointers in ops are cleared only if
// they are still this object's, so a later binding by another stays.
Scheduling::~Scheduling() {
    backups_->finishCopies();
    shell::ServerOperations& ops = server_.operations();
    if (ops.switches == switches_.get())
        ops.switches = nullptr;
    if (ops.scheduler == this)
        ops.scheduler = nullptr;
}

} // namespace vorn::app
