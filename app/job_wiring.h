// Binds the job builder and the job runs into the running server: the daily run (menu
// "Estrai tutti i lavori", toolbar "Crea Job", the scheduler), the manual run of the job panel's
// button cmdEXP, the shipping-day rule for the scheduler and the notification mail, and the
// print products and back-office links the builder is made with (jobs/server_job_products.h).
#pragma once

#include "app/intake_wiring.h"
#include "app/links_wiring.h"
#include "app/print_wiring.h"
#include "backoffice/mail_send.h"
#include "jobs/job_builder.h"
#include "jobs/job_runs.h"
#include "jobs/server_job_products.h"
#include "shell/server.h"

#include <memory>

namespace vorn::app {

class ServerJobHost final : public jobs::JobHost {
public:
    explicit ServerJobHost(shell::Server& server) : server_(server) {}
    bool modoTEST() override;
    bool automatic() override;
    void setTimALL(bool running) override;
    void pause(int ms) override;

private:
    shell::Server& server_;
};

class JobWiring final : public shell::JobOperations {
public:
    // Binds itself into the server's operations (the job runs).
    JobWiring(shell::Server& server, backoffice::MailNotifier& mail, IntakeWiring& intake,
              PrintWiring& print, LinksWiring& links);
    ~JobWiring() override;
    JobWiring(const JobWiring&) = delete;
    JobWiring& operator=(const JobWiring&) = delete;

    void jobMakeALL(bool interactive) override;
    void cmdEXP_MouseDown() override;
    bool giornoDiINVIO() override;
    void etichettaINIZIALIZZA_ALL() override;
    void resumeJobs() override;

private:
    void ensure();

    shell::Server& server_;
    backoffice::MailNotifier& mail_;
    IntakeWiring& intake_;
    ServerJobHost host_;
    jobs::ServerJobProducts products_;
    std::unique_ptr<jobs::JobBuilder> builder_;
    std::unique_ptr<jobs::JobRuns> runs_;
};

} // namespace vorn::app
