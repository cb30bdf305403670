// The operator's office tools on the running server: the mailing statistics with their panel
// picSTAT ("&Mostra statistiche...", toolbar button "Report", start-up step initSTAT). The
// panel's controls are registered for the scripted operator: the buttons cmdStatDO and
// cmdStatCANCEL, the text cmbNOME (an entry of the company combo by its text) and the date
// mtvDEL (a day of the month to count).
#pragma once

#include "shell/server.h"

#include <memory>

class QWidget;

namespace vorn::print {
struct PrintContext;
}
namespace vorn::backoffice {
class MailingStatistics;
}
namespace vorn::backoffice::ui {
class StatsPanelWidget;
}

namespace vorn::app {

class OfficeWiring {
public:
    // Binds the operations; the caller binds the server's commands afterwards.
    OfficeWiring(shell::Server& server, print::PrintContext& context, QWidget* window);
    ~OfficeWiring();
    OfficeWiring(const OfficeWiring&) = delete;
    OfficeWiring& operator=(const OfficeWiring&) = delete;

private:
    void runGuarded(const std::function<void()>& run);

    shell::Server& server_;
    std::unique_ptr<backoffice::MailingStatistics> stat_;
    std::unique_ptr<backoffice::ui::StatsPanelWidget> statPanel_;
};

} // namespace vorn::app
