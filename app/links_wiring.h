// The back-office links of a job bound into the running server: the orders interface client,
// the inserter job file and the production-log share with the TAC collection. Start-up runs
// initJSON and i40logINIT through them; the scheduler's TAC step and the daily backup's root
// come from here; the job builder takes the services from orders(), inserter() and logs().
#pragma once

#include "backoffice/inserter_job.h"
#include "backoffice/orders_client.h"
#include "backoffice/production_logs.h"
#include "jobs/job_products.h"
#include "shell/server.h"

#include <memory>

namespace vorn::app {

class LinksWiring {
public:
    explicit LinksWiring(shell::Server& server);
    LinksWiring(const LinksWiring&) = delete;
    LinksWiring& operator=(const LinksWiring&) = delete;

    // The orders interface and the inserter job file into the job builder's products.
    void bind(jobs::JobProducts& products);

    backoffice::OrdersClient& orders() { return *orders_; }
    backoffice::InserterJobFile& inserter() { return *inserter_; }
    backoffice::ProductionLogs& logs() { return *logs_; }

private:
    std::unique_ptr<backoffice::OrdersClient> orders_;
    std::unique_ptr<backoffice::InserterJobFile> inserter_;
    std::unique_ptr<backoffice::ProductionLogs> logs_;
};

} // namespace vorn::app
