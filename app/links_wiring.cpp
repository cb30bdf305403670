#include "app/links_wiring.h"

#include "shell/main_window_state.h"

namespace vorn::app {

LinksWiring::LinksWiring(shell::Server& server) : server_(server) {
    shell::Services& svc = server.services();
    const shell::Settings& settings = server.settings();

    orders_ = std::make_unique<backoffice::OrdersClient>(svc);
    inserter_ = std::make_unique<backoffice::InserterJobFile>(svc, settings);
    // The scheduler's latch is tested where the TAC step is bound (app/scheduling.cpp).
    logs_ = std::make_unique<backoffice::ProductionLogs>(svc, settings);

    // The orders panel colours the main window while its requests run.
    shell::MainWindowState& w = server.window();
    panel_ = std::make_unique<backoffice::OrdersPanel>(svc, *orders_, [&w](uint32_t c) {
        w.formBackCOLOR(c);
        w.changed();
    });
    kyo_ = std::make_unique<backoffice::PrintServerLog>(svc, settings, *this);
    server.operations().links = this;
}

LinksWiring::~LinksWiring() {
    if (server_.operations().links == this)
        server_.operations().links = nullptr;
}

} // namespace vorn::app
