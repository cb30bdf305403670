// The whole program on one server, as vornserver runs it: the wiring of the other subsystems,
// the Qt main window with the orders panel, the scheduler side, the office tools and the merge
// panel, every operation of shell/server_operations.h bound. main() builds one over the Qt
// dialogs and runs start-up; a test builds one in a scratch program folder (a QApplication must
// exist first).
#pragma once

#include "app/office_wiring.h"
#include "app/wiring.h"
#include "backoffice/ui/orders_panel_form.h"
#include "shell/main_window_state.h"
#include "shell/scheduler_side.h"
#include "shell/server.h"
#include "shell/ui/main_window.h"

#include <memory>

namespace vorn::shell::ui {
class QtDialogs;
}

namespace vorn::app {

class Program {
public:
    // `dialogs` is the Qt dialogs object of `options.dialogs` (the window shows its boxes).
    Program(shell::Server::Options options, shell::ui::QtDialogs& dialogs);
    ~Program();
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    shell::Server& server() { return server_; }
    shell::ui::MainWindow& window() { return window_; }
    shell::SchedulerSide& scheduling() { return scheduling_; }
    OfficeWiring& office() { return office_; }

private:
    shell::Server server_;
    Wiring wiring_;
    shell::ui::MainWindow window_;
    // The orders panel frmCOM, a hidden form on the main window.
    backoffice::ui::OrdersPanelForm frmCOM_;
    // Automatic mode, switches, scheduler and backups on the main window's state (after the
    // Wiring, whose operations they call).
    shell::MainWindowView schedulingView_;
    shell::SchedulerSide scheduling_;
    // The merge panel, the statistics panel, the broadcast editor and the about box.
    OfficeWiring office_;
};

} // namespace vorn::app
