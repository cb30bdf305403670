#include "app/job_wiring.h"

#include "jobs/code_pools_db.h"
#include "print/box_labels.h"
#include "print/listings.h"
#include "print/postcards.h"
#include "shell/settings_readers.h"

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

void ServerJobHost::leggiNEWMAIL() { intake_.leggiNEWMAIL(); }

void ServerJobHost::updateLIST() { intake_.catalogue().updateLIST(); }

void ServerJobHost::pause(int ms) {
    // The window stays live while the job waits; the time passes on the server's clock.
    for (int waited = 0; waited < ms; waited += 50) {
        server_.services().dialogs().processEvents();
        server_.services().clock().sleepFor(50);
    }
}

JobWiring::JobWiring(shell::Server& server, backoffice::MailNotifier& mail, IntakeWiring& intake,
                     PrintWiring& print)
    : server_(server), intake_(intake), host_(server, mail, intake) {
    print.bindProducts(products_, [this]() -> const jobs::JobState& {
        ensure();
        return builder_->state();
    });

    // Products of this build.
    bindLabelsCardsListings();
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

// After every scan the main view empties the box-label table and takes the waiting list's
// customer text and approval codes.
void JobWiring::etichettaINIZIALIZZA_ALL() {
    products_.etichettaINIZIALIZZA(server_.services().window().lvwFILE, "NO", "", "");
}

// A product that cannot write its file logs why and the job goes on without it.
template <typename F> void JobWiring::guarded(const char* name, const F& f) {
    try {
        f();
    } catch (const std::exception& e) {
        server_.services().logWRITE("ATTENZIONE", " ******************** ",
                                    std::string(name) + ": " + e.what());
    }
}

void JobWiring::bindLabelsCardsListings() {
    shell::Server& server = server_;
    products_.initCartolineAR = [&server] {
        shell::initCartolineAR(server.settings(), server.services());
    };
    products_.etichettaINIZIALIZZA = [this](platform::ListTable& list, const std::string& code,
                                            const std::string& firm, const std::string& account) {
        platform::WindowState& w = server_.services().window();
        const print::LabelJobTexts t = print::etichettaINIZIALIZZA(
            {list, code, w.lvwDATA, w.lvwDA8, w.lvwDA9, firm, account, server_.settings().print});
        if (builder_) {
            jobs::JobState& st = builder_->state();
            st.jobAZIENDA = t.jobAZIENDA;
            st.omo008 = t.omo008;
            st.omo009 = t.omo009;
        }
    };
    products_.pdfSTAMPA_ETICHETTA = [this](const std::string& file) {
        guarded("pdfSTAMPA_ETICHETTA", [&] {
            shell::Services& svc = server_.services();
            print::pdfSTAMPA_ETICHETTA(
                svc, {.table = svc.window().lvwDATA,
                      .progress = &server_.window().pBAR,
                      .outputFile = file,
                      .jobDate = server_.window().dtpJOB,
                      .formPicture = svc.peRC() + server_.settings().print.etiMODULO,
                      .compress = server_.pdfCOMPRIMI});
        });
    };
    auto cards = [this](platform::ListTable& list, const std::string& file,
                        const std::string& tariff, bool smart) {
        guarded(smart ? "pdfSTAMPA_CARTOLINA_SM" : "pdfSTAMPA_CARTOLINA", [&] {
            shell::Services& svc = server_.services();
            if (!pictures_)
                pictures_ = std::make_unique<print::BarcodePictures>(svc);
            const shell::PostcardSettings& c = server_.settings().cartoline;
            const print::PostcardArgs a{.cards = list,
                                        .layout = smart ? c.smart : c.market,
                                        .progress = &server_.window().pBAR,
                                        .outputFile = file,
                                        .productCode = tariff,
                                        .compress = server_.pdfCOMPRIMI};
            if (smart)
                print::pdfSTAMPA_CARTOLINA_SM(svc, *pictures_, a);
            else
                print::pdfSTAMPA_CARTOLINA(svc, *pictures_, a);
        });
    };
    products_.pdfSTAMPA_CARTOLINA = [cards](platform::ListTable& list, const std::string& file) {
        cards(list, file, "", false);
    };
    products_.pdfSTAMPA_CARTOLINA_SM = [cards](platform::ListTable& list, const std::string& file,
                                               const std::string& tariff) {
        cards(list, file, tariff, true);
    };
    products_.xlsASSEMBLA = [this](const std::string& folder, const std::string& firm,
                                   const std::string& order, const std::string& company) {
        platform::WindowState& w = server_.services().window();
        print::xlsASSEMBLA(server_.services(), {.jobFolder = folder,
                                                .firm = firm,
                                                .numCOMMESSA = order,
                                                .codAZIENDA = company,
                                                .rep8 = w.lvwREP8,
                                                .rep9 = w.lvwREP9,
                                                .xls = w.lvwXLS,
                                                .usaCSV = server_.settings().general.usaCSV,
                                                .progress = &server_.window().pBAR});
    };
}

void JobWiring::ensure() {
    if (runs_)
        return;
    builder_ =
        std::make_unique<jobs::JobBuilder>(server_.services(), server_.settings(), server_.window(),
                                           host_, products_, intake_.productionDb());
    runs_ =
        std::make_unique<jobs::JobRuns>(server_.services(), server_.settings(), server_.window(),
                                        intake_.catalogue(), *builder_, host_, products_);
}

} // namespace vorn::app
