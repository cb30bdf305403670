#include "app/scheduling.h"

#include "backoffice/production_db.h"
#include "shell/main_window_state.h"
#include "shell/ui/about_dialog.h"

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

Scheduling::Scheduling(shell::Server& server, QWidget* window) : server_(server) {
    shell::Services& svc = server.services();
    Settings& settings = server.settings();
    shell::ServerOperations& ops = server.operations();

    view_ = std::make_unique<View>(server.window());
    mode_ = std::make_unique<shell::AutoMode>(svc, *view_);
    switches_ = std::make_unique<shell::Switches>(svc, settings, *mode_);
    switches_->bindNoBC(&server.noBC);
    // Operations started from the toolbar and the menus hold the busy guard while they run.
    server.commands().runAction = [this](const std::function<void()>& run) {
        auto held = mode_->busy().hold();
        run();
    };

    // Operations bound by the other subsystems are looked up when they run.
    auto warning = [&ops](const std::string& subject, const std::string& body, int count) {
        if (ops.mailSEND_WARNING)
            ops.mailSEND_WARNING(subject, body, count);
    };

    shell::BackupHooks bh;
    bh.mailSEND_WARNING = warning;
    bh.productionLogRoot = [&ops, &server] {
        return ops.productionLogRoot ? ops.productionLogRoot() : server.settings().i40.i40ROOT;
    };
    // The documents-to-archive flag is the intake's.
    bh.getDaZIPPARE = [&ops] { return ops.getDaZIPPARE && ops.getDaZIPPARE(); };
    bh.setDaZIPPARE = [&ops](bool on) {
        if (ops.setDaZIPPARE)
            ops.setDaZIPPARE(on);
    };
    backups_ = std::make_unique<shell::Backups>(svc, settings, *mode_, bh);

    // The scheduler's own mails: the job notification, the bulk requests, the change notice.
    multiSend_ = std::make_unique<jobs::MultiSend>(svc, settings);
    backoffice::MailHooks mh;
    mh.modoTEST = [&server] { return server.modoTEST; };
    mh.multiSend = multiSend_.get();
    mh.giornoDiINVIO = [&ops] { return ops.giornoDiINVIO && ops.giornoDiINVIO(); };
    mh.plainLogin = server.plainLoginNoted();
    mail_ = std::make_unique<backoffice::MailNotifier>(svc, settings, mh);

    shell::SchedulerTasks t;
    t.leggiNEWMAIL = [&ops] {
        if (ops.leggiNEWMAIL)
            ops.leggiNEWMAIL();
    };
    t.mailSEND_WARNING = warning;
    t.mailSEND_2 = [this] { mail_->mailSEND_2(); };
    t.mailSEND_MULTI = [this] { mail_->mailSEND_MULTI(); };
    t.mailSEND_superALERT = [this] { mail_->mailSEND_superALERT(); };
    if (ops.jobMakeALL)
        t.jobMakeALL = ops.jobMakeALL;
    if (ops.giornoDiINVIO)
        t.giornoDiINVIO = ops.giornoDiINVIO;
    if (ops.kyolOGGA)
        t.kyolOGGA = ops.kyolOGGA;
    if (ops.trackUPDATEALL)
        t.trackUPDATEALL = ops.trackUPDATEALL;
    // Once per qualifying minute: nothing while the scheduler's TAC latch is set.
    if (ops.backupTAC)
        t.backupTAC = [this, &ops] {
            if (!scheduler_->latches().tac)
                ops.backupTAC();
        };
    if (ops.inviaMDB) {
        t.inviaMDB = ops.inviaMDB;
    } else {
        t.inviaMDB = [&server, &svc] {
            backoffice::ProductionDb db(
                backoffice::productionDbConfig(server.settings(), svc.peRC()), svc);
            db.inviaMDB();
        };
    }
    shell::bindBackups(t, *backups_);
    scheduler_ = std::make_unique<shell::Scheduler>(svc, settings, *switches_, std::move(t));

    // Into the server's operations.
    ops.switches = switches_.get();
    ops.timAUTO_Timer = [this] { scheduler_->timAUTO_Timer(); };
    ops.timALL_Timer = [this] { scheduler_->timALL_Timer(); };
    ops.setStartupLatches = [this] { scheduler_->setStartupLatches(); };
    ops.backupALL = [this](bool confirm) { backups_->backupALL(confirm); };
    ops.backupDAY = [this](bool confirm) { backups_->backupDAY(confirm); };
    ops.zipFOLDER = [this](bool forced) { backups_->zipFOLDER(forced); };
    ops.frmABOUT = [this, &svc, window] {
        shell::ui::AboutDialog::showModal(svc, window, &mode_->busy());
    };
    server.bindCommands();
}

Scheduling::~Scheduling() {
    backups_->finishCopies();
    shell::ServerOperations& ops = server_.operations();
    ops.switches = nullptr;
    ops.timAUTO_Timer = nullptr;
    ops.timALL_Timer = nullptr;
    server_.commands().runAction = nullptr;
}

} // namespace vorn::app
