#include "app/job_wiring.h"

#include "jobs/code_pools_db.h"

#include <chrono>
#include <thread>

namespace vorn::app {

bool ServerJobHost::modoTEST() { return server_.modoTEST; }

bool ServerJobHost::automatic() { return server_.window().timAUTO.enabled; }

void ServerJobHost::setAUTO(bool on, bool showJobPanel, const std::string& caption) {
    server_.setAUTO(on, showJobPanel, caption);
}

void ServerJobHost::setTimALL(bool running) {
    server_.window().timALL.enabled = running;
    server_.window().changed();
}

std::string ServerJobHost::guCodeOBTAIN(bool smart) {
    return intake_.codePools().guCodeOBTAIN(smart);
}

void ServerJobHost::mailSEND_WARNING(const std::string& subject, const std::string& body) {
    mail_.mailSEND_WARNING(subject, body, server_.settings().notifiche.mailWNG);
}

void ServerJobHost::leggiNEWMAIL() {
    if (server_.operations().leggiNEWMAIL)
        server_.operations().leggiNEWMAIL();
}

void ServerJobHost::updateLIST() { intake_.catalogue().updateLIST(); }

void ServerJobHost::pause(int ms) {
    // The window stays live while the job waits.
    for (int waited = 0; waited < ms; waited += 50) {
        server_.services().dialogs().processEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

JobWiring::JobWiring(shell::Server& server, backoffice::MailNotifier& mail, IntakeWiring& intake)
    : server_(server), intake_(intake), host_(server, mail, intake) {
    shell::ServerOperations& ops = server.operations();

    // Products of this build.
    products_.initCartolineAR = [&ops] {
        if (ops.initCartolineAR)
            ops.initCartolineAR();
    };
    if (!ops.initCartolineAR)
        products_.initCartolineAR = nullptr;

    ops.jobMakeALL = [this](bool ask) {
        ensure();
        runs_->jobMakeALL(ask);
    };
    ops.cmdEXP_MouseDown = [this] {
        ensure();
        runs_->cmdEXP_MouseDown();
    };
    ops.giornoDiINVIO = [this] {
        ensure();
        return runs_->giornoDiINVIO();
    };
    ops.mailNOTIFICA = [&mail] { mail.mailNOTIFICA(); };
}

JobWiring::~JobWiring() = default;

void JobWiring::ensure() {
    if (runs_)
        return;
    builder_ = std::make_unique<jobs::JobBuilder>(server_.services(), server_.settings(),
                                                  server_.window(), host_, products_,
                                                  intake_.productionDb());
    runs_ = std::make_unique<jobs::JobRuns>(server_.services(), server_.settings(),
                                            server_.window(), intake_.catalogue(), *builder_,
                                            host_, products_);
}

} // namespace vorn::app
