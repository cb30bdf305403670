/*
 * Puts the intake on the running server in two halves. One forwards the intake's calls on the
 * window to the server's window state and commands; the other binds itself as the server's intake
 * operations and hands the work to objects it owns. Those are made late: the catalogue on its own
 * first use, the DU lists on the first click, the rest together in ensure(). The archive flag and
 * the held-back count can be read before that without building anything.
 */
#include "app/intake_wiring.h"

#include "shell/settings_readers.h"

namespace vorn::app {

bool WindowIntakeHost::timAUTOrunning() { return server_.window().timAUTO.enabled; }

void WindowIntakeHost::setTimAUTO(bool running) { server_.window().timAUTO.enabled = running; }

void WindowIntakeHost::primoACCESSO() { server_.window().primoACCESSO(); }

void WindowIntakeHost::setToolbarEnabled(bool enabled) {
    server_.commands().setToolbarEnabled(enabled);
}

void WindowIntakeHost::listeVISIBLE(bool visible) { server_.window().listeVISIBLE(visible); }

void WindowIntakeHost::listeAUTOSIZE() { server_.window().listeAUTOSIZE(); }

void WindowIntakeHost::wipSIGN(bool open) { server_.window().wipSIGN(open); }

void WindowIntakeHost::wipWARN(const std::string& text, bool select) {
    server_.window().wipWARN(text, select);
}

void WindowIntakeHost::hBAR(int min, int max, int value) {
    server_.window().hBAR.setBar(min, max, value);
}

void WindowIntakeHost::allENABLE(int a, int b, int c) { server_.window().allENABLE(a, b, c); }

void WindowIntakeHost::jobPanelToFront() {
    // The job panel is drawn above the lists whenever it is visible; nothing to reorder.
}

IntakeWiring::IntakeWiring(shell::Server& server, backoffice::MailNotifier& mail)
    : server_(server), mail_(mail) {
    host_ = std::make_unique<WindowIntakeHost>(server);
    server.operations().intake = this;
}

IntakeWiring::~IntakeWiring() {
    // Another wiring may have bound itself since; its pointer must stay, so the slot is emptied
    // just when it still holds this one.
    if (server_.operations().intake == this)
        server_.operations().intake = nullptr;
}

void IntakeWiring::baciniLEGGI(const std::string& basinDatabase) {
    ensure();
    basins_->baciniLEGGI(basinDatabase);
}

void IntakeWiring::codTrackLOAD_JO(const std::string&, const std::string&) {
    // The pool keeps its own file names (the same peRC-relative MARKET files), and the partner
    // pools load right after it.
    ensure();
    filePools_->codTrackLOAD_JO();
    filePools_->codTrackLOAD_ZI();
}

void IntakeWiring::initJOBS() { catalogue().initJOBS(); }

void IntakeWiring::leggiNEWMAIL() { intake().leggiNEWMAIL(); }

int IntakeWiring::guXaVuOBTAIN() { return jobs::guXaVuOBTAIN(server_.services()); }

// Before the intake exists the flag reads false and nothing is built. Setting it does build the
// intake, which is where the value is kept.
bool IntakeWiring::getDaZIPPARE() { return intake_ && intake_->daZIPPARE(); }

size_t IntakeWiring::heldBackCount() { return intake_ ? intake_->heldBackCount() : 0; }

void IntakeWiring::setDaZIPPARE(bool on) {
    ensure();
    intake_->setDaZIPPARE(on);
}

void IntakeWiring::updateLIST() { catalogue().updateLIST(); }

void IntakeWiring::jobMOSTRA(int job) { catalogue().jobMOSTRA(job); }

// The job panel: the operator's pick in the combo, the DU list of the job shown.
void IntakeWiring::cmbJOBS_Click() { catalogue().cmbJOBS_Click(); }

void IntakeWiring::cmdMakeDU_Click() {
    ensure();
    // The ini settings are read at the first click; later clicks reuse the same object and do not
    // read them again here.
    if (!duLists_)
        duLists_ = std::make_unique<jobs::DuLists>(server_.services(), server_.settings(),
                                                   catalogue(), *codePools_,
                                                   jobs::duListSettingsFromIni(server_.services()));
    duLists_->cmdMakeDU_Click();
}

// Kept apart from ensure(): the job list needs just the services, the window and the approval
// codes, so it can be filled without making the pools or the production database.
jobs::JobCatalogue& IntakeWiring::catalogue() {
    if (!catalogue_) {
        catalogue_ = std::make_unique<jobs::JobCatalogue>(
            server_.services(), server_.window(), jobs::approvalCodesFromIni(server_.services()));
    }
    return *catalogue_;
}

jobs::Intake& IntakeWiring::intake() {
    ensure();
    return *intake_;
}

jobs::CodePoolsDb& IntakeWiring::codePools() {
    ensure();
    return *codePools_;
}

backoffice::ProductionDb* IntakeWiring::productionDb() {
    ensure();
    // ensure() makes the database object in either case; dbPresent, read at each call, decides
    // whether the caller gets it.
    return server_.dbPresent ? productionDb_.get() : nullptr;
}

void IntakeWiring::ensure() {
    // intake_ is set last and so marks the whole set as made: if a step before it throws, the next
    // call builds from the top again.
    if (intake_)
        return;
    shell::Services& svc = server_.services();
    shell::Settings& settings = server_.settings();

    basins_ = std::make_unique<backoffice::BasinTable>(svc);
    filePools_ = std::make_unique<jobs::FilePools>(svc, settings, *host_, mail_);
    shell::Server* server = &server_;
    jobs::CodePoolsConfig pools = jobs::codePoolsConfig(settings);
    pools.stop = &svc.stopRequest();
    // The lambda reads modoTEST each time it is called, so a later change of mode reaches pools
    // that are already made.
    codePools_ = std::make_unique<jobs::CodePoolsDb>(
        std::move(pools), [server] { return server->modoTEST; }, svc);
    reservations_ = std::make_unique<jobs::CodeReservations>(
        svc.files(), svc.peRC() + jobs::kDbReservationsFile);
    codePools_->setReservations(reservations_.get());

    productionDb_ = std::make_unique<backoffice::ProductionDb>(
        backoffice::productionDbConfig(settings, svc.peRC()), svc, server_.host(), dbHost_);

    // The intake gets the database or null as dbPresent stands at this moment. It is declared
    // after the objects it refers to, so it is destroyed before them.
    intake_ = std::make_unique<jobs::Intake>(
        svc, settings, server_.host(), *host_, mail_, *filePools_, *basins_,
        server_.dbPresent ? productionDb_.get() : nullptr, *codePools_, catalogue());
}

} // namespace vorn::app
