/*
 * Connects the job builder and the job runs to the server's window, clock and dialogs. The wiring
 * binds itself at construction, but the builder and the runs are made by ensure() at the first
 * call that needs them, and that in turn makes the intake's objects.
 */
#include "app/job_wiring.h"

#include "jobs/code_pools_db.h"

namespace vorn::app {

bool ServerJobHost::modoTEST() { return server_.modoTEST; }

bool ServerJobHost::automatic() { return server_.window().timAUTO.enabled; }

void ServerJobHost::setTimALL(bool running) {
    server_.window().timALL.enabled = running;
    // Tells the window state that a value was changed; setting the flag alone does not call this.
    server_.window().changed();
}

void ServerJobHost::pause(int ms) {
    // The window stays live while the job waits; the time passes on the server's clock.
    for (int waited = 0; waited < ms; waited += 50) {
        server_.services().dialogs().processEvents();
        server_.services().clock().sleepFor(50);
    }
}

// The products are built from objects that print and links already own, so both must be
// constructed before this one and outlive it.
JobWiring::JobWiring(shell::Server& server, backoffice::MailNotifier& mail, IntakeWiring& intake,
                     PrintWiring& print, LinksWiring& links)
    : server_(server), mail_(mail), intake_(intake), host_(server),
      products_(server, {.print = print.context(),
                         .pictures = print.pictures(),
                         .orders = links.orders(),
                         .panel = links.panel(),
                         .inserter = links.inserter()}) {
    server.operations().jobs = this;
}

JobWiring::~JobWiring() {
    if (server_.operations().jobs == this)
        server_.operations().jobs = nullptr;
}

void JobWiring::jobMakeALL(bool interactive) {
    ensure();
    runs_->jobMakeALL(interactive);
}

void JobWiring::cmdEXP_MouseDown() {
    ensure();
    runs_->cmdEXP_MouseDown();
}

bool JobWiring::giornoDiINVIO() {
    ensure();
    return runs_->giornoDiINVIO();
}

// Needs neither builder nor runs, so it skips ensure() and makes nothing.
void JobWiring::etichettaINIZIALIZZA_ALL() { products_.etichettaINIZIALIZZA_ALL(); }

void JobWiring::resumeJobs() {
    ensure();
    builder_->resumeJobs(true);
}

void JobWiring::ensure() {
    // runs_ is made last and stands for both objects; it refers to the builder, which must
    // therefore exist first.
    if (runs_)
        return;
    // productionDb() may give null, and the builder keeps to the answer it gets here.
    builder_ = std::make_unique<jobs::JobBuilder>(
        server_.services(), server_.settings(), server_.window(), host_, server_.host(), mail_,
        products_, intake_.productionDb(), intake_.codePools());
    runs_ = std::make_unique<jobs::JobRuns>(server_.services(), server_.settings(),
                                            server_.window(), intake_.intake(), intake_.catalogue(),
                                            *builder_, host_, server_.host(), products_);
}

} // namespace vorn::app
