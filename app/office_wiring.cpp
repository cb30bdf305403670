#include "app/office_wiring.h"

#include "backoffice/mail_statistics.h"
#include "backoffice/ui/stats_panel_widget.h"
#include "print/print_context.h"
#include "shell/main_window_state.h"

namespace vorn::app {

OfficeWiring::OfficeWiring(shell::Server& server, print::PrintContext& context, QWidget* window)
    : server_(server) {
    shell::MainWindowState& w = server.window();
    shell::ServerOperations& ops = server.operations();

    stat_ = std::make_unique<backoffice::MailingStatistics>(context, w);
    statPanel_ = std::make_unique<backoffice::ui::StatsPanelWidget>(
        *stat_, w, window, [this](const std::function<void()>& run) { runGuarded(run); });
    ops.initSTAT = [this] { stat_->initSTAT(); };
    ops.statPARAMS = [this] { stat_->statPARAMS(); };

    shell::FormControls& c = w.controls;
    auto statPanel = [this] { return stat_->picSTATVisible; };
    c.buttons["cmdStatDO"] = {statPanel, {},
                              [this] { runGuarded([this] { stat_->cmdStatDO_Click(); }); }};
    c.buttons["cmdStatCANCEL"] = {statPanel, {}, [this] { stat_->cmdStatCANCEL_Click(); }};
    c.texts["cmbNOME"] = {statPanel,
                          [this] { return stat_->cmbNOME.at(stat_->cmbNOMEIndex); },
                          [this](const std::string& entry) { stat_->chooseCompany(entry); }};
    c.dates["mtvDEL"] = {statPanel, [this] { return stat_->mtvDEL; },
                         [this](const platform::DateTime& d) { stat_->statMESE(d); }};
}

OfficeWiring::~OfficeWiring() {
    shell::ServerOperations& ops = server_.operations();
    ops.initSTAT = nullptr;
    ops.statPARAMS = nullptr;
    shell::FormControls& c = server_.window().controls;
    for (const char* b : {"cmdStatDO", "cmdStatCANCEL"})
        c.buttons.erase(b);
    c.texts.erase("cmbNOME");
    c.dates.erase("mtvDEL");
}

void OfficeWiring::runGuarded(const std::function<void()>& run) {
    if (server_.commands().runAction)
        server_.commands().runAction(run);
    else
        run();
}

} // namespace vorn::app
