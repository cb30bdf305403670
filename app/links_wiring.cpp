/*
 * Builds the back-office clients at construction, not on first use, and binds them into the
 * server's operations, where the inline forwards of the class rely on them being there.
 */
#include "app/links_wiring.h"

#include "shell/main_window_state.h"

namespace vorn::app {

LinksWiring::LinksWiring(shell::Server& server) : server_(server) {
    shell::Services& svc = server.services();
    const shell::Settings& settings = server.settings();

    orders_ = std::make_unique<backoffice::OrdersClient>(svc, &settings.limits);
    inserter_ = std::make_unique<backoffice::InserterJobFile>(svc, settings);
    logs_ = std::make_unique<backoffice::ProductionLogs>(svc, settings);
    // The panel needs the orders client and the print server's log needs the production logs, so
    // those are made first; binding comes last, when all five exist.
    panel_ = std::make_unique<backoffice::OrdersPanel>(svc, *orders_, *this);
    kyo_ = std::make_unique<backoffice::PrintServerLog>(svc, settings, *logs_, *this);
    server.operations().links = this;
}

void LinksWiring::formBackCOLOR(uint32_t colour) { server_.window().formBackCOLOR(colour); }

LinksWiring::~LinksWiring() {
    if (server_.operations().links == this)
        server_.operations().links = nullptr;
}

} // namespace vorn::app
