// What the job builder and the job runs ask of the print products (cover page, blank-page
// padding, volumes, listings, box labels, postcards, hand-off) and of the back-office links
// (orders interface, inserter job file), each for exactly what a build needs. On the running
// server each member is its product (jobs/server_job_products.h); the tests record the calls.
#pragma once

#include "backoffice/inserter_job.h"
#include "backoffice/orders_client.h"
#include "print/cover_page.h"
#include "print/handoff.h"
#include "print/job_rows.h"

#include <functional>
#include <string>
#include <vector>

namespace vorn::platform {
class ListTable;
}

namespace vorn::jobs {

using backoffice::OrderRecord;
using backoffice::PrintRecord;

class JobProducts {
public:
    virtual ~JobProducts() = default;

    // --- per document ---
    // Writes the print file of one document; answers the number of pages it wrote the file
    // with, 0 when it wrote none.
    virtual int pdfSTAMPA_FP(const print::CoverArgs& cover) = 0;
    // The logo file (path text) the cover page of a logo code draws, in colour or black and
    // white. The builder checks the logos of a job before it builds anything.
    virtual std::string logoPATH(const std::string& logoCode, bool colour) = 0;
    // Pads the PDF at a path text with one blank page, in place; false when the page could not
    // be added (the file is then kept as it was, and the page is not counted).
    virtual bool pdf_addBLANK(const std::string& pdf) = 0;

    // --- per job, after the documents ---
    // Each answers whether its files could all be written (a job whose outputs are not all
    // there is not handed off).
    // The listing of each batch from its documents' listing lines.
    virtual bool xlsASSEMBLA(const std::string& jobFolder, const std::string& firm,
                             const std::string& numCommessa, const std::string& company,
                             const std::vector<print::ListingRow>& rows008,
                             const std::vector<print::ListingRow>& rows009) = 0;
    virtual bool pdfASSEMBLA(const std::string& jobFolder, const std::string& firm,
                             const std::string& numCommessa, const std::string& company,
                             int pageLimit) = 0;
    // The box labels into the file.
    virtual bool pdfSTAMPA_ETICHETTA(const print::BoxLabels& labels, const std::string& file) = 0;
    // The postcards of one batch into the file; the SMART kind also takes the job's tariff code.
    virtual bool pdfSTAMPA_CARTOLINA(const std::vector<print::CardRow>& cards,
                                     const std::string& file) = 0;
    virtual bool pdfSTAMPA_CARTOLINA_SM(const std::vector<print::CardRow>& cards,
                                        const std::string& file, const std::string& tariff) = 0;
    // Copies the job folder to print production (print/handoff.h); false when the copy failed.
    virtual bool sendFOLDER_ToTrelPRINT(const print::HandOffArgs& handOff) = 0;

    // --- set-up ---
    // The postcard layout read again from the INI file.
    virtual void initCartolineAR() = 0;
    // The box labels of one job: the job's list, label code, firm text, account number. Answers
    // the labels made, which lvwDATA shows; "NO" makes no rows and keeps the texts of the labels
    // shown last.
    virtual print::BoxLabels etichettaINIZIALIZZA(platform::ListTable& list,
                                                  const std::string& labelCode,
                                                  const std::string& firm,
                                                  const std::string& account) = 0;
    // The labels of a job taken up from its journal, shown in lvwDATA.
    virtual void showBoxLabels(const print::BoxLabels& labels) = 0;

    // --- back-office links (outside test mode) ---
    virtual void initJSON() = 0;        // orders-interface settings read again
    virtual void jsonGETDATALIST() = 0; // customer and order lists loaded
    virtual std::string jsonFINDCUSTOMER(const std::string& firm) = 0; // id, "" none
    virtual std::string jsonCOMMESSA(const OrderRecord& order) = 0;    // order id, "" none
    virtual void jsonSTAMPA(const OrderRecord& order, const PrintRecord& print) = 0;
    virtual std::string I40nomeJAF(const std::string& numCommessa) = 0;
    // The inserter job file of `job`, dropped into the inserter's share and copied among the
    // production logs, the copies `drop` names; each teller is told the copy's path text once
    // it is whole under its scratch name, before it takes its name; false from it stops that
    // copy there.
    virtual void i40ExpQUAD(const backoffice::InserterJob& job,
                            const backoffice::JafDrop& drop) = 0;
    // The file that a stop after a teller left whole under its scratch name takes its name (the
    // path text the teller was told); one no longer there had taken it.
    virtual void i40FinishQUAD(const std::string& drop) = 0;
};

} // namespace vorn::jobs
