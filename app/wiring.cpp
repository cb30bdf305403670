#include "app/wiring.h"

#include "app/tracking_wiring.h"
#include "backoffice/production_db.h"
#include "jobs/code_pools_db.h"

namespace vorn::app {

Wiring::Wiring(shell::Server& server) : server_(server) {
    shell::Services& svc = server.services();
    const Settings& settings = server.settings();
    shell::ServerOperations& ops = server.operations();

    // Mails: the settings object is filled by start-up before any mail goes out.
    multiSend_ = std::make_unique<jobs::MultiSend>(svc, settings);
    backoffice::MailHooks hooks;
    hooks.modoTEST = [&server] { return server.modoTEST; };
    hooks.multiSend = multiSend_.get();
    hooks.giornoDiINVIO = [&ops] { return ops.giornoDiINVIO && ops.giornoDiINVIO(); };
    hooks.plainLogin = server.plainLoginNoted();
    mail_ = std::make_unique<backoffice::MailNotifier>(svc, settings, hooks);
    ops.mailSEND_WARNING = [this](const std::string& subject, const std::string& body, int n) {
        mail_->mailSEND_WARNING(subject, body, n);
    };
    ops.sendREPORT_TEST = [this] { mail_->sendREPORT_TEST(); };

    // The print products on the server's switches, progress lines and warning mail.
    print_ = std::make_unique<PrintWiring>(server, *mail_);

    // Intake, code pools, basins and the job catalogue.
    intake_ = std::make_unique<IntakeWiring>(server, *mail_);
    // The job builder and the job runs.
    jobs_ = std::make_unique<JobWiring>(server, *mail_, *intake_, *print_);

    // Orders interface, inserter job file, production-log share and TAC logs.
    links_ = std::make_unique<LinksWiring>(server);
    links_->bind(jobs_->products());

    // Status panel 12.
    ops.guXaVuOBTAIN = [&svc] { return jobs::guXaVuOBTAIN(svc); };

    // Production database: the outcome replay of the tracking menu.
    ops.dbTrackingUPDATE = [&server, &svc] {
        backoffice::ProductionDb db(
            backoffice::productionDbConfig(server.settings(), svc.peRC()), svc);
        db.dbTrackingUPDATE();
    };

    // Delivery-outcome tracking: the menu runs and the scheduler's nightly run.
    bindTracking(server);

    server.bindCommands();
}

Wiring::~Wiring() = default;

} // namespace vorn::app
