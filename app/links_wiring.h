// The back-office links of a job bound into the running server: the orders interface client
// and its panel, the inserter job file, the production-log share with the TAC collection, and
// the print server's log. Start-up runs initJSON and i40logINIT through them; the scheduler's
// TAC and print-server steps, the two print-server menu entries and the daily backup's root
// come from here, and the job builder is made with its orders and inserter services
// (jobs/server_job_products.h).
#pragma once

#include "backoffice/inserter_job.h"
#include "backoffice/orders_client.h"
#include "backoffice/orders_panel.h"
#include "backoffice/print_server_log.h"
#include "backoffice/production_logs.h"
#include "shell/server.h"

#include <memory>

namespace vorn::app {

class LinksWiring final : public shell::LinkOperations,
                          public backoffice::PrintServerHost,
                          public backoffice::OrdersPanelHost {
public:
    // Binds itself into the server's operations (the back-office links).
    explicit LinksWiring(shell::Server& server);
    ~LinksWiring() override;
    LinksWiring(const LinksWiring&) = delete;
    LinksWiring& operator=(const LinksWiring&) = delete;

    void initJSON() override { orders_->initJSON(); }
    void i40logINIT() override { logs_->i40logINIT(); }
    std::string productionLogRoot() override { return logs_->root(); }
    bool modoTEST() override { return server_.modoTEST; }
    void kyolOGGA() override { kyo_->kyolOGGA(); }
    void kyolOGGAhelp() override { kyo_->kyolOGGAhelp(); }
    // Once in each qualifying minute: the scheduler keeps the TAC latch.
    void backupTAC() override { logs_->backupTAC(); }
    // The orders panel colours the main window while its requests run.
    void formBackCOLOR(uint32_t colour) override;

    backoffice::OrdersClient& orders() { return *orders_; }
    backoffice::InserterJobFile& inserter() { return *inserter_; }
    backoffice::ProductionLogs& logs() { return *logs_; }
    backoffice::OrdersPanel& panel() { return *panel_; }

private:
    shell::Server& server_;
    std::unique_ptr<backoffice::OrdersClient> orders_;
    std::unique_ptr<backoffice::InserterJobFile> inserter_;
    std::unique_ptr<backoffice::ProductionLogs> logs_;
    std::unique_ptr<backoffice::OrdersPanel> panel_;
    std::unique_ptr<backoffice::PrintServerLog> kyo_;
};

} // namespace vorn::app
