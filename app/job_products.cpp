/*
 * Turns the requests made for a job into calls on the print routines, the window's lists and the
 * back-office links. Covers come per document; the listings, the assembled PDF, the labels, the
 * cards and the hand-off come per job. The job's state is not stored here but fetched through two
 * callables at each use, so a call works on the job current at that time. Failures mostly come
 * back as values: a cover answers zero pages, and an exception while writing labels or cards is
 * logged and becomes false.
 */
#include "app/job_products.h"

#include "jobs/catalogue.h"
#include "platform/vb_text.h"
#include "print/blank_page.h"
#include "print/box_labels.h"
#include "print/cover_page.h"
#include "print/handoff.h"
#include "print/listings.h"
#include "print/postcards.h"
#include "print/volumes.h"
#include "shell/settings_readers.h"

namespace vorn::app {

namespace {

// The values go over by position, so their order here must follow the field order of the
// back-office record; a field added on either side has to be fitted in here too.
backoffice::OrderRecord orderRecord(const jobs::OrderRecord& r) {
    return {r.customer, r.sla, r.operatore, r.descrizione, r.lavoro};
}

// Filled by position like the order record above.
backoffice::PrintRecord printRecord(const jobs::PrintRecord& r) {
    return {r.idCommessa, r.operatore,  r.note,   r.quantita,
            r.unita,      r.tipoColore, r.colore, r.soloFronte};
}

} // namespace

// state gives a reference, so a job must exist whenever it is called; built gives a pointer that
// may be null, and its user checks for that.
ServerJobProducts::ServerJobProducts(shell::Server& server, PrintWiring& print, LinksWiring& links,
                                     std::function<jobs::JobState&()> state,
                                     std::function<jobs::JobState*()> built)
    : server_(server), print_(print), links_(links), state_(std::move(state)),
      built_(std::move(built)) {}

// --- per document ---

int ServerJobProducts::pdfSTAMPA_FP(const jobs::CoverRequest& r) {
    // The request carries what belongs to the document; colour, reference, approval and the
    // inserter data come from the job state and the window's lstI40 list, which must therefore be
    // set before the first cover.
    const jobs::JobState& st = state_();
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
    a.destinationNative = r.printFileNative;
    a.product = r.tariff;
    a.boxText = r.boxText;
    a.referenceTariff = r.reference;
    a.show = r.show;
    // Just the value 1 switches these flags on: 0 and 2 both give false.
    a.cover = r.cover == 1;
    a.duplex = r.duplex == 1;
    a.colour = st.docCOLORE == 1;
    a.reference = st.docRIFERIMENTO;
    a.approval = st.omoLOTTO;
    a.inserterJob = i40.tag();
    // The last row of the list holds the current sheet: with rows 1, 2 and 3 the sheet is 3. An
    // empty list has no last row to read and gives 0.
    a.sheet = i40.count() ? static_cast<int>(vb::Val(i40.rows().back().text())) : 0;
    std::int32_t pages = 0;
    // The page count doubles as the success sign: a failed cover answers 0, whatever was written
    // to pages.
    return print::pdfSTAMPA_FP(print_.context(), print_.pictures(), a, &pages) ? pages : 0;
}

// The builder asks before a job which logo a cover of the code draws; the colour of each
// document is not known then, so either logo of the company will do here (the cover routine
// itself refuses a document whose own logo is missing).
std::string ServerJobProducts::logoPath(const std::string& code) {
    print::PrintContext& ctx = print_.context();
    const std::string colour = print::logoPATH(ctx, code, true);
    const std::string plain = print::logoPATH(ctx, code, false);
    // The code must be exactly two capital letters or digits: "A1" passes, while "a1", "ABC" and
    // an empty code give an empty path.
    if (code.size() != 2 ||
        code.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789") != std::string::npos)
        return "";
    // The plain logo is chosen just when it exists and the colour one does not. With neither file
    // there, the colour path is still returned, so a path in the answer does not prove that the
    // file exists.
    return ctx.services.files().isFile(colour) || !ctx.services.files().isFile(plain) ? colour
                                                                                      : plain;
}

bool ServerJobProducts::pdf_addBLANK(const std::string& pdf) {
    return print::pdf_addBLANK(print_.context(), pdf);
}

// --- per job, after the documents ---

bool ServerJobProducts::xlsASSEMBLA(const std::string& folder, const std::string& firm,
                                    const std::string& order, const std::string& company) {
    platform::WindowState& w = server_.services().window();
    // Each non-empty report list should yield one file, and success means that the count matches.
    // With rows in lvwREP8 and none in lvwREP9, one file is expected; with both empty, none is,
    // and an empty result is a success. lvwXLS is passed on but does not raise the expected count.
    const size_t listings = (w.lvwREP8.empty() ? 0u : 1u) + (w.lvwREP9.empty() ? 0u : 1u);
    return listings ==
           print::xlsASSEMBLA(server_.services(), {.jobFolder = folder,
                                                   .firm = firm,
                                                   .numCOMMESSA = order,
                                                   .codAZIENDA = company,
                                                   .rep8 = w.lvwREP8,
                                                   .rep9 = w.lvwREP9,
                                                   .xls = w.lvwXLS,
                                                   .usaCSV = server_.settings().general.usaCSV,
                                                   .progress = &server_.window().pBAR})
               .size();
}

bool ServerJobProducts::pdfASSEMBLA(const std::string& jobFolder, const std::string& firm,
                                    const std::string& order, const std::string& company,
                                    int pageLimit) {
    // Starts as true, so it stays a success unless the assembly clears it; the routine's own
    // return value is not used.
    bool complete = true;
    print::pdfASSEMBLA(print_.context(), {jobFolder, firm, order, company, pageLimit}, &complete);
    return complete;
}

// A product that cannot write its file logs why and answers false.
template <typename F> bool ServerJobProducts::guarded(const char* name, const F& f) {
    try {
        // The work runs inside this call, which is why the callers' lambdas may capture their
        // arguments by reference. Exceptions not derived from std::exception pass through to the
        // caller.
        f();
        return true;
    } catch (const std::exception& e) {
        server_.services().logWRITE("ATTENZIONE", " ******************** ",
                                    std::string(name) + ": " + e.what());
        return false;
    }
}

bool ServerJobProducts::pdfSTAMPA_ETICHETTA(const std::string& file) {
    return guarded("pdfSTAMPA_ETICHETTA", [&] {
        shell::Services& svc = server_.services();
        // The picture's path is joined without adding a separator, so the two parts must fit
        // together as they are.
        print::pdfSTAMPA_ETICHETTA(svc,
                                   {.table = svc.window().lvwDATA,
                                    .progress = &server_.window().pBAR,
                                    .outputFile = file,
                                    .jobDate = server_.window().dtpJOB,
                                    .formPicture = svc.peRC() + server_.settings().print.etiMODULO,
                                    .compress = server_.pdfCOMPRIMI});
    });
}

// Shared body of both card products. smart picks the name in the log, the layout and the print
// routine together, so the three cannot disagree.
bool ServerJobProducts::cards(platform::ListTable& list, const std::string& file,
                              const std::string& tariff, bool smart) {
    return guarded(smart ? "pdfSTAMPA_CARTOLINA_SM" : "pdfSTAMPA_CARTOLINA", [&] {
        shell::Services& svc = server_.services();
        // Made for the first cards and kept for later ones, of either kind.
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
}

bool ServerJobProducts::pdfSTAMPA_CARTOLINA(platform::ListTable& list, const std::string& file) {
    return cards(list, file, "", false);
}

bool ServerJobProducts::pdfSTAMPA_CARTOLINA_SM(platform::ListTable& list, const std::string& file,
                                               const std::string& tariff) {
    return cards(list, file, tariff, true);
}

bool ServerJobProducts::sendFOLDER_ToTrelPRINT(const std::string& company,
                                               const std::string& jobFolder,
                                               const std::string& tariff,
                                               const std::string& reference, bool repair,
                                               jobs::HandOffSteps* steps, bool announce) {
    // The order number is taken from the current job's state, not from the caller, so that state
    // must belong to the folder being sent.
    print::HandOffArgs a{jobFolder, jobs::jpAziendaESTESA(company),
                         jobs::jpTariffaESTESA(tariff, reference), state_().numCOMMESSA, repair};
    a.announce = announce;
    // Without steps the two callbacks stay unset. With them, the answers of copying and copied go
    // back to the hand-off, and steps must live for as long as the callbacks are used.
    if (steps) {
        a.copying = [steps](const std::string& name) { return steps->copying(name); };
        a.copied = [steps](const std::string& name) { return steps->copied(name); };
    }
    return print::sendFOLDER_ToTrelPRINT(print_.context(), a);
}

// --- set-up ---

void ServerJobProducts::initCartolineAR() {
    shell::initCartolineAR(server_.settings(), server_.services());
}

void ServerJobProducts::etichettaINIZIALIZZA(platform::ListTable& list, const std::string& code,
                                             const std::string& firm, const std::string& account) {
    platform::WindowState& w = server_.services().window();
    const print::LabelJobTexts t = print::etichettaINIZIALIZZA(
        {list, code, w.lvwDATA, w.lvwDA8, w.lvwDA9, firm, account, server_.settings().print});
    // With no job built the label routine has still run on the lists; just its three texts are
    // dropped.
    if (jobs::JobState* st = built_()) {
        st->jobAZIENDA = t.jobAZIENDA;
        st->omo008 = t.omo008;
        st->omo009 = t.omo009;
    }
}

// --- back-office links ---

// Before each job: the settings read again, then the production endpoint in use.
void ServerJobProducts::initJSON() {
    links_.orders().initJSON();
    links_.orders().useProduction();
}

void ServerJobProducts::jsonGETDATALIST() { links_.panel().jsonGETDATALIST(); }

std::string ServerJobProducts::jsonFINDCUSTOMER(const std::string& firm) {
    return links_.panel().jsonFINDCUSTOMER(firm);
}

std::string ServerJobProducts::jsonCOMMESSA(const jobs::OrderRecord& r) {
    return links_.orders().jsonCOMMESSA(orderRecord(r));
}

void ServerJobProducts::jsonSTAMPA(const jobs::OrderRecord& r, const jobs::PrintRecord& st) {
    links_.orders().jsonSTAMPA(orderRecord(r), printRecord(st));
}

std::string ServerJobProducts::I40nomeJAF(const std::string& order) {
    return links_.inserter().I40nomeJAF(order);
}

void ServerJobProducts::i40ExpQUAD(jobs::HandOffSteps* steps) {
    // Without steps the export runs with no callback. With them, each drop it reports goes to
    // copied, the same method that the folder hand-off reports to.
    if (!steps) {
        links_.inserter().i40ExpQUAD();
        return;
    }
    links_.inserter().i40ExpQUAD([steps](const std::string& drop) { return steps->copied(drop); });
}

void ServerJobProducts::i40FinishQUAD(const std::string& drop) {
    links_.inserter().i40FinishQUAD(drop);
}

} // namespace vorn::app
