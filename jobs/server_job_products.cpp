/*
 * Gives the job builder its printed products and back-office links by passing each request to the
 * print functions or to one of the peers. Settings, window state and services are taken from the
 * server at each call, so a product uses the values in force when it is made. Labels and cards run
 * through a common guard that turns an exception into a log line and a false answer; the other
 * calls let exceptions through. The customer and approval texts of the last labels shown are kept
 * here and seed the next set.
 */
#include "jobs/server_job_products.h"

#include "print/blank_page.h"
#include "print/box_labels.h"
#include "print/cover_page.h"
#include "print/handoff.h"
#include "print/listings.h"
#include "print/postcards.h"
#include "print/volumes.h"
#include "shell/settings_readers.h"

namespace vorn::jobs {

ServerJobProducts::ServerJobProducts(shell::Server& server, const ProductPeers& peers)
    : server_(server), peers_(peers) {}

// --- per document ---

int ServerJobProducts::pdfSTAMPA_FP(const print::CoverArgs& cover) {
    std::int32_t pages = 0;
    // A failed cover answers 0 pages, even if some were counted before the failure.
    return print::pdfSTAMPA_FP(peers_.print, peers_.pictures, cover, &pages) ? pages : 0;
}

std::string ServerJobProducts::logoPATH(const std::string& code, bool colour) {
    return print::logoPATH(peers_.print, code, colour);
}

bool ServerJobProducts::pdf_addBLANK(const std::string& pdf) {
    return print::pdf_addBLANK(peers_.print, pdf);
}

// --- per job, after the documents ---

bool ServerJobProducts::xlsASSEMBLA(const std::string& folder, const std::string& firm,
                                    const std::string& order, const std::string& company,
                                    const std::vector<print::ListingRow>& rows008,
                                    const std::vector<print::ListingRow>& rows009) {
    platform::WindowState& w = server_.services().window();
    // One workbook is expected for each non-empty row set. With rows in rows008 and none in
    // rows009 the expected count is 1, so the call succeeds only if xlsASSEMBLA returns exactly
    // one result. With both empty it must return none.
    const size_t listings = (rows008.empty() ? 0u : 1u) + (rows009.empty() ? 0u : 1u);
    return listings ==
           print::xlsASSEMBLA(server_.services(), {.jobFolder = folder,
                                                   .firm = firm,
                                                   .numCOMMESSA = order,
                                                   .codAZIENDA = company,
                                                   .rows008 = rows008,
                                                   .rows009 = rows009,
                                                   .xls = w.lvwXLS,
                                                   .usaCSV = server_.settings().general.usaCSV,
                                                   .progress = &server_.window().pBAR})
               .size();
}

bool ServerJobProducts::pdfASSEMBLA(const std::string& jobFolder, const std::string& firm,
                                    const std::string& order, const std::string& company,
                                    int pageLimit) {
    // Starts true, so the answer turns false only when print::pdfASSEMBLA clears the flag.
    bool complete = true;
    print::pdfASSEMBLA(peers_.print, {jobFolder, firm, order, company, pageLimit}, &complete);
    return complete;
}

// A product that cannot write its file logs why and answers false.
template <typename F> bool ServerJobProducts::guarded(const char* name, const F& f) {
    // True means only that f returned without throwing. Exceptions not derived from std::exception
    // are not caught and reach the caller.
    try {
        f();
        return true;
    } catch (const std::exception& e) {
        server_.services().logWRITE("ATTENZIONE", shell::kStars,
                                    std::string(name) + ": " + e.what());
        return false;
    }
}

bool ServerJobProducts::pdfSTAMPA_ETICHETTA(const print::BoxLabels& labels,
                                            const std::string& file) {
    // The lambda captures by reference, which holds because guarded runs it before returning and
    // does not keep it.
    return guarded("pdfSTAMPA_ETICHETTA", [&] {
        shell::Services& svc = server_.services();
        print::pdfSTAMPA_ETICHETTA(svc,
                                   {.labels = labels,
                                    .progress = &server_.window().pBAR,
                                    .outputFile = file,
                                    .jobDate = server_.window().dtpJOB,
                                    .formPicture = svc.peRC() + server_.settings().print.etiMODULO,
                                    .compress = server_.pdfCOMPRIMI});
    });
}

bool ServerJobProducts::cards(const std::vector<print::CardRow>& rows, const std::string& file,
                              const std::string& tariff, bool smart) {
    // The smart flag picks three things that must agree: the name used in the log, the layout
    // settings and the print function called inside.
    return guarded(smart ? "pdfSTAMPA_CARTOLINA_SM" : "pdfSTAMPA_CARTOLINA", [&] {
        shell::Services& svc = server_.services();
        // Created at the first card job and reused by later ones of either kind. As this happens
        // inside the guard, a constructor that throws is logged like a failed print, pictures_
        // stays null and the next call tries again.
        if (!pictures_)
            pictures_ = std::make_unique<print::BarcodePictures>(svc);
        const shell::PostcardSettings& c = server_.settings().cartoline;
        const print::PostcardArgs a{.cards = rows,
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

bool ServerJobProducts::pdfSTAMPA_CARTOLINA(const std::vector<print::CardRow>& rows,
                                            const std::string& file) {
    // Cards of this kind carry no tariff, so the product code goes out empty.
    return cards(rows, file, "", false);
}

bool ServerJobProducts::pdfSTAMPA_CARTOLINA_SM(const std::vector<print::CardRow>& rows,
                                               const std::string& file, const std::string& tariff) {
    return cards(rows, file, tariff, true);
}

bool ServerJobProducts::sendFOLDER_ToTrelPRINT(const print::HandOffArgs& handOff) {
    return print::sendFOLDER_ToTrelPRINT(peers_.print, handOff);
}

// --- set-up ---

void ServerJobProducts::initCartolineAR() {
    shell::initCartolineAR(server_.settings(), server_.services());
}

print::BoxLabels ServerJobProducts::etichettaINIZIALIZZA(platform::ListTable& list,
                                                         const std::string& code,
                                                         const std::string& firm,
                                                         const std::string& account) {
    // The job's customer and approval texts the labels answer are those the builder takes from
    // the job's list itself.
    platform::WindowState& w = server_.services().window();
    // The labels start from the texts last shown, with their third member empty. The same object
    // is passed to the print function, then shown and returned, so the caller gets what the window
    // displays.
    print::BoxLabels labels{shownCustomer_, shownApprovals_, {}};
    print::etichettaINIZIALIZZA({list, server_.services().waiting(), code, labels, w.lvwDA8,
                                 w.lvwDA9, firm, account, server_.settings().print});
    showBoxLabels(labels);
    return labels;
}

void ServerJobProducts::showBoxLabels(const print::BoxLabels& labels) {
    // Remembering both texts here, and not in etichettaINIZIALIZZA, means that labels shown
    // directly through this method also seed the next set.
    shownCustomer_ = labels.customerText;
    shownApprovals_ = labels.approvalCodes;
    print::showRows(server_.services().window().lvwDATA, labels);
}

void ServerJobProducts::etichettaINIZIALIZZA_ALL() {
    // The returned labels are dropped; the call is made for its side effects, the window rows and
    // the remembered texts. JobRuns makes the same call for a job without a label code.
    etichettaINIZIALIZZA(server_.services().window().lvwFILE, "NO", "", "");
}

// --- back-office links ---

// Before each job: the settings read again, then the production endpoint in use.
void ServerJobProducts::initJSON() {
    // The reread comes first so that the production choice is the last one applied.
    peers_.orders.initJSON();
    peers_.orders.useProduction();
}

// The data list and the customer search go to the panel peer, while order and print records go to
// the orders peer.
void ServerJobProducts::jsonGETDATALIST() { peers_.panel.jsonGETDATALIST(); }

std::string ServerJobProducts::jsonFINDCUSTOMER(const std::string& firm) {
    return peers_.panel.jsonFINDCUSTOMER(firm);
}

std::string ServerJobProducts::jsonCOMMESSA(const OrderRecord& r) {
    return peers_.orders.jsonCOMMESSA(r);
}

void ServerJobProducts::jsonSTAMPA(const OrderRecord& r, const PrintRecord& st) {
    peers_.orders.jsonSTAMPA(r, st);
}

std::string ServerJobProducts::I40nomeJAF(const std::string& order) {
    return peers_.inserter.I40nomeJAF(order);
}

// The inserter calls are not guarded: an exception here is neither logged nor turned into a false
// answer, so the caller has to deal with it.
void ServerJobProducts::i40ExpQUAD(const backoffice::InserterJob& job,
                                   const backoffice::JafDrop& drop) {
    peers_.inserter.i40ExpQUAD(job, drop);
}

void ServerJobProducts::i40FinishQUAD(const std::string& drop) {
    peers_.inserter.i40FinishQUAD(drop);
}

} // namespace vorn::jobs
