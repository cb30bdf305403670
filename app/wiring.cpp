#include "app/wiring.h"

namespace vorn::app {

Wiring::Wiring(shell::Server& server) : server_(server) {
    shell::Services& svc = server.services();
    const shell::Settings& settings = server.settings();
    shell::ServerOperations& ops = server.operations();

    // Mails: the settings object is filled by start-up before any mail goes out.
    multiSend_ = std::make_unique<jobs::MultiSend>(svc, settings, server.missingFoldersNoted());
    mailHost_ = std::make_unique<ServerMailHost>(server, *multiSend_);
    mail_ = std::make_unique<backoffice::MailNotifier>(svc, settings, *mailHost_,
                                                       server.plainLoginNoted());
    ops.notices = this;

    // The print products on the server's switches, progress lines and warning mail.
    print_ = std::make_unique<PrintWiring>(server, *mail_);

    // Intake, code pools, basins and the job catalogue.
    intake_ = std::make_unique<IntakeWiring>(server, *mail_);
    // Orders interface, inserter job file, production-log share and TAC logs.
    links_ = std::make_unique<LinksWiring>(server);
    // The job builder and the job runs, with the print products and the links above.
    jobs_ = std::make_unique<JobWiring>(server, *mail_, *intake_, *print_, *links_);

    // Delivery-outcome tracking and the production database.
    tracking_ = std::make_unique<TrackingWiring>(server);

    server.bindCommands();
}

Wiring::~Wiring() {
    if (server_.operations().notices == this)
        server_.operations().notices = nullptr;
}

void Wiring::mailSEND_WARNING(const std::string& subject, const std::string& body, int count) {
    mail_->mailSEND_WARNING(subject, body, count);
}

void Wiring::mailSEND_STOP(const std::string& subject, const std::string& body, int count,
                           int limitSeconds) {
    mail_->mailSEND_WARNING(subject, body, count, std::chrono::seconds(limitSeconds));
}

void Wiring::mailNOTIFICA() { mail_->mailNOTIFICA(); }

void Wiring::sendREPORT_TEST() { mail_->sendREPORT_TEST(); }

void Wiring::mailSEND_2() { mail_->mailSEND_2(); }

void Wiring::mailSEND_MULTI() { mail_->mailSEND_MULTI(); }

void Wiring::mailSEND_superALERT() { mail_->mailSEND_superALERT(); }

} // namespace vorn::app
