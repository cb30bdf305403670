// The job builder's products on the running server: the cover page, padding, volume and hand-off
// on the print context and its canvases; the box labels, postcards and listing on the job's
// rows; the orders interface and the inserter job file of the back-office links. A label,
// postcard, listing or volume that cannot write its file logs why and answers false.
#pragma once

#include "backoffice/inserter_job.h"
#include "backoffice/orders_client.h"
#include "backoffice/orders_panel.h"
#include "jobs/job_products.h"
#include "print/barcode_pictures.h"
#include "print/print_context.h"
#include "shell/server.h"

#include <memory>

namespace vorn::jobs {

// The print products and back-office links a job is made with, handed in when the program is
// built.
struct ProductPeers {
    print::PrintContext& print;
    print::BarcodePictures& pictures; // the covers' canvases
    backoffice::OrdersClient& orders;
    backoffice::OrdersPanel& panel; // the customer and order lists
    backoffice::InserterJobFile& inserter;
};

class ServerJobProducts final : public JobProducts {
public:
    ServerJobProducts(shell::Server& server, const ProductPeers& peers);

    int pdfSTAMPA_FP(const print::CoverArgs& cover) override;
    std::string logoPATH(const std::string& logoCode, bool colour) override;
    bool pdf_addBLANK(const std::string& pdf) override;
    bool xlsASSEMBLA(const std::string& jobFolder, const std::string& firm,
                     const std::string& numCommessa, const std::string& company,
                     const std::vector<print::ListingRow>& rows008,
                     const std::vector<print::ListingRow>& rows009) override;
    bool pdfASSEMBLA(const std::string& jobFolder, const std::string& firm,
                     const std::string& numCommessa, const std::string& company,
                     int pageLimit) override;
    bool pdfSTAMPA_ETICHETTA(const print::BoxLabels& labels, const std::string& file) override;
    bool pdfSTAMPA_CARTOLINA(const std::vector<print::CardRow>& cards,
                             const std::string& file) override;
    bool pdfSTAMPA_CARTOLINA_SM(const std::vector<print::CardRow>& cards, const std::string& file,
                                const std::string& tariff) override;
    bool sendFOLDER_ToTrelPRINT(const print::HandOffArgs& handOff) override;
    void initCartolineAR() override;
    print::BoxLabels etichettaINIZIALIZZA(platform::ListTable& list, const std::string& labelCode,
                                          const std::string& firm,
                                          const std::string& account) override;
    void showBoxLabels(const print::BoxLabels& labels) override;
    // After every scan: the box-label table made anew from the waiting list lvwFILE (label code
    // "NO", no firm or account), with its customer text and approval codes.
    void etichettaINIZIALIZZA_ALL();
    void initJSON() override;
    void jsonGETDATALIST() override;
    std::string jsonFINDCUSTOMER(const std::string& firm) override;
    std::string jsonCOMMESSA(const OrderRecord& order) override;
    void jsonSTAMPA(const OrderRecord& order, const PrintRecord& print) override;
    std::string I40nomeJAF(const std::string& numCommessa) override;
    void i40ExpQUAD(const backoffice::InserterJob& job, const backoffice::JafDrop& drop) override;
    void i40FinishQUAD(const std::string& drop) override;

private:
    template <typename F> bool guarded(const char* name, const F& f);
    bool cards(const std::vector<print::CardRow>& rows, const std::string& file,
               const std::string& tariff, bool smart);

    shell::Server& server_;
    ProductPeers peers_;
    std::unique_ptr<print::BarcodePictures> pictures_; // the postcards' canvases
    // The texts of the labels lvwDATA shows, which a "NO" clearing keeps.
    std::string shownCustomer_, shownApprovals_;
};

} // namespace vorn::jobs
