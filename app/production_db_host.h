// The production database's side of the running server: the main window's progress bar.
#pragma once

#include "backoffice/production_db.h"
#include "shell/server.h"

namespace vorn::app {

class ServerProductionDbHost final : public backoffice::ProductionDbHost {
public:
    explicit ServerProductionDbHost(shell::Server& server) : server_(server) {}

    void progress(int min, int max, int value) override;

private:
    shell::Server& server_;
};

} // namespace vorn::app
