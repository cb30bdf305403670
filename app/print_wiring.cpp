#include "app/print_wiring.h"

#include "jobs/catalogue.h"
#include "platform/vb_text.h"
#include "print/blank_page.h"
#include "print/cover_page.h"
#include "print/handoff.h"
#include "print/volumes.h"

namespace vorn::app {

void ServerPrintHost::wipWARN(const std::string& text, bool select) {
    server_.window().wipWARN(text, select);
}

void ServerPrintHost::hBAR(int min, int max, int value) {
    shell::ProgressBar& bar = server_.window().hBAR;
    bar.setBarMin(min);
    bar.setBarMax(max);
    bar.setBarValue(value);
}

void ServerPrintHost::mailSEND_WARNING(const std::string& subject, const std::string& body) {
    mail_.mailSEND_WARNING(subject, body, server_.settings().notifiche.mailWNG);
}

PrintWiring::PrintWiring(shell::Server& server, backoffice::MailNotifier& mail)
    : server_(server), host_(server, mail), context_{server.services(), server.settings(), host_},
      pictures_(server.services()) {}

void PrintWiring::bindProducts(jobs::JobProducts& products,
                               std::function<const jobs::JobState&()> state) {
    products.pdfSTAMPA_FP = [this, state](const jobs::CoverRequest& r) {
        const jobs::JobState& st = state();
        const platform::ListTable& i40 = server_.services().window().lstI40;
        print::CoverArgs a;
        a.company = r.logo;
        a.tracking = r.trackCode;
        a.title = r.title;
        a.nameLines = r.nameBlock;
        a.streetLines = r.addressBlock;
        a.townLine = r.capTown;
        a.source = r.sourcePdf;
        a.destination = r.printFile;
        a.product = r.tariff;
        a.boxText = r.boxText;
        a.referenceTariff = r.reference;
        a.show = r.show;
        a.cover = r.cover == 1;
        a.duplex = r.duplex == 1;
        a.colour = st.docCOLORE == 1;
        a.reference = st.docRIFERIMENTO;
        a.approval = st.omoLOTTO;
        a.inserterJob = i40.tag();
        a.sheet = i40.count() ? static_cast<int>(vb::Val(i40.rows().back().text())) : 0;
        a.intermediate = r.scratch;
        return print::pdfSTAMPA_FP(context_, pictures_, a);
    };
    // The builder asks before a job which logo a cover of the code draws; the colour of each
    // document is not known then, so either logo of the company will do here (the cover
    // routine itself refuses a document whose own logo is missing).
    products.logoPath = [this](const std::string& code) -> std::string {
        const std::string colour = print::logoPATH(context_, code, true);
        const std::string plain = print::logoPATH(context_, code, false);
        if (code.size() != 2 ||
            code.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789") != std::string::npos)
            return "";
        return context_.services.files().isFile(colour) || !context_.services.files().isFile(plain)
                   ? colour
                   : plain;
    };
    products.pdf_addBLANK = [this](const std::string& pdf) {
        return print::pdf_addBLANK(context_, pdf);
    };
    products.pdfASSEMBLA = [this](const std::string& jobFolder, const std::string& firm,
                                  const std::string& order, const std::string& company,
                                  int pageLimit) {
        print::pdfASSEMBLA(context_, {jobFolder, firm, order, company, pageLimit});
    };
    products.sendFOLDER_ToTrelPRINT = [this, state](const std::string& company,
                                                    const std::string& jobFolder,
                                                    const std::string& tariff,
                                                    const std::string& reference, bool repair) {
        print::HandOffArgs a{jobFolder, jobs::jpAziendaESTESA(company),
                             jobs::jpTariffaESTESA(tariff, reference), state().numCOMMESSA, repair};
        return print::sendFOLDER_ToTrelPRINT(context_, a);
    };
}

} // namespace vorn::app
