// The production database's side of the running server: the customer and product names of the
// intake's code lists, the intake folder's test and the main window's progress bar.
#pragma once

#include "backoffice/production_db.h"
#include "shell/server.h"

namespace vorn::app {

class ServerProductionDbHost final : public backoffice::ProductionDbHost {
public:
    explicit ServerProductionDbHost(shell::Server& server) : server_(server) {}

    std::string customerName(const std::string& code) override;
    std::string productName(const std::string& code) override;
    bool testPATHFTP(const std::string& folder) override;
    void progress(int min, int max, int value) override;

private:
    shell::Server& server_;
};

} // namespace vorn::app
