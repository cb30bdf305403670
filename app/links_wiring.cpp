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

namespace {

backoffice::OrderRecord orderRecord(const jobs::OrderRecord& r) {
    return {r.customer, r.sla, r.operatore, r.descrizione, r.lavoro};
}

backoffice::PrintRecord printRecord(const jobs::PrintRecord& r) {
    return {r.idCommessa, r.operatore,  r.note,   r.quantita,
            r.unita,      r.tipoColore, r.colore, r.soloFronte};
}

} // namespace

void LinksWiring::bind(jobs::JobProducts& p) {
    // Before each job: the settings read again, then the production endpoint in use.
    p.initJSON = [this] {
        orders_->initJSON();
        orders_->useProduction();
    };
    p.jsonGETDATALIST = [this] { panel_->jsonGETDATALIST(); };
    p.jsonFINDCUSTOMER = [this](const std::string& firm) { return panel_->jsonFINDCUSTOMER(firm); };
    p.jsonCOMMESSA = [this](const jobs::OrderRecord& r) {
        return orders_->jsonCOMMESSA(orderRecord(r));
    };
    p.jsonSTAMPA = [this](const jobs::OrderRecord& r, const jobs::PrintRecord& st) {
        orders_->jsonSTAMPA(orderRecord(r), printRecord(st));
    };
    p.I40nomeJAF = [this](const std::string& order) { return inserter_->I40nomeJAF(order); };
    p.i40ExpQUAD = [this] { inserter_->i40ExpQUAD(); };
}

} // namespace vorn::app
