// The one place where the subsystems meet: it binds the server's operations (start-up steps,
// notices, toolbar and menu operations) to the implementations of the other subsystems, each
// wiring class implementing its subsystem's interface of shell/server_operations.h. The
// scheduler side (shell::SchedulerSide) and the office tools, which need the Qt window
// (OfficeWiring), are bound after it (app/program.h builds the whole program).
#pragma once

#include "app/intake_wiring.h"
#include "app/job_wiring.h"
#include "app/links_wiring.h"
#include "app/mail_host.h"
#include "app/print_wiring.h"
#include "app/tracking_wiring.h"
#include "backoffice/mail_send.h"
#include "jobs/multisend.h"
#include "shell/server.h"

#include <memory>

namespace vorn::app {

class Wiring final : public shell::NoticeOperations {
public:
    explicit Wiring(shell::Server& server);
    ~Wiring() override;
    Wiring(const Wiring&) = delete;
    Wiring& operator=(const Wiring&) = delete;

    void mailSEND_WARNING(const std::string& subject, const std::string& body, int count) override;
    void mailSEND_STOP(const std::string& subject, const std::string& body, int count,
                       int limitSeconds) override;
    void mailNOTIFICA() override;
    void sendREPORT_TEST() override;
    void mailSEND_2() override;
    void mailSEND_MULTI() override;
    void mailSEND_superALERT() override;

    // The orders interface, inserter job file and production-log share of the job builder.
    LinksWiring& links() { return *links_; }
    // The print products' context and barcode canvases, for the job builder.
    PrintWiring& print() { return *print_; }

private:
    shell::Server& server_;
    std::unique_ptr<jobs::MultiSend> multiSend_;
    std::unique_ptr<ServerMailHost> mailHost_;
    std::unique_ptr<backoffice::MailNotifier> mail_;
    std::unique_ptr<IntakeWiring> intake_;
    std::unique_ptr<PrintWiring> print_;
    std::unique_ptr<LinksWiring> links_;
    std::unique_ptr<JobWiring> jobs_;
    std::unique_ptr<TrackingWiring> tracking_;
};

} // namespace vorn::app
