// The operator's office tools on the running server: the merge panel picMERGE (menu sMERGE),
// the mailing statistics with their panel
// picSTAT ("&Mostra statistiche...", toolbar button "Report", start-up step initSTAT) and the
// broadcast editor frmANN ("Crea un messaggio &broadcast (WIP)", toolbar button "BrCast"),
// modal over the main window, holding the busy guard while it is open; and the about box frmABOUT
// (toolbar button "Info", "Informazioni su..."), modal, holding the busy guard too.
//
// Their controls are registered for the scripted operator: the panel's buttons cmdStatDO and
// cmdStatCANCEL, the text cmbNOME (an entry of the company combo by its text) and the date
// mtvDEL (a day of the month to count); the editor's commands as buttons (its toolbar captions
// "nuovo", "salva", "pubblica", "ripristina", the side toolbar's "carattere", "colore",
// "ingrandisci", "riduci", "grassetto", "corsivo", "sottolinea", "barrato", "allinea",
// "maiuscole", the menu's "mnuNUOVO" and "mnuCHIUDI"), the texts rtfMSG (the operator types
// the value over the selection; "\n" in it is a line break), rtfSEL ("start length", the
// selection) and cmbOLD (a saved message picked by its description).
#pragma once

#include "shell/server.h"

#include "shell/automode.h"

#include <QPointer>

#include <memory>
#include <optional>

class QWidget;

namespace vorn::print {
struct PrintContext;
class MergePanel;
} // namespace vorn::print
namespace vorn::print::ui {
class MergePanelWidget;
}
namespace vorn::backoffice {
class MailingStatistics;
}
namespace vorn::backoffice::ui {
class StatsPanelWidget;
class BroadcastEditorDialog;
} // namespace vorn::backoffice::ui

namespace vorn::app {

class OfficeWiring final : public shell::OfficeOperations {
public:
    // Binds itself into the server's operations (the office tools); the caller binds the
    // server's commands afterwards.
    OfficeWiring(shell::Server& server, print::PrintContext& context, QWidget* window,
                 shell::BusyGuard* busy);
    // True while the broadcast editor is open: the scripted operator's actions go on into it.
    bool editorOpen() const;
    ~OfficeWiring() override;

    void initSTAT() override;
    void statPARAMS() override;
    void frmANN() override;
    void sMERGE() override;
    void frmABOUT() override;
    OfficeWiring(const OfficeWiring&) = delete;
    OfficeWiring& operator=(const OfficeWiring&) = delete;

private:
    void runGuarded(const std::function<void()>& run);

    shell::Server& server_;
    std::unique_ptr<backoffice::MailingStatistics> stat_;
    std::unique_ptr<backoffice::ui::StatsPanelWidget> statPanel_;
    std::unique_ptr<print::MergePanel> mergePanel_;
    std::unique_ptr<print::ui::MergePanelWidget> mergeWidget_;
    QWidget* window_;
    shell::BusyGuard* busy_;
    QPointer<backoffice::ui::BroadcastEditorDialog> editor_;
    std::optional<shell::BusyGuard::Scope> editorBusy_;
};

} // namespace vorn::app
