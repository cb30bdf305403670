/*
 * Builds the merge and statistics panels over the main window and enters their controls in the
 * window's button, text and date maps as callbacks that capture this object. The broadcast editor
 * is made on demand by frmANN, but its controls are registered at once behind editorOpen, which
 * holds them back until the dialog is shown. Panel runs that must not overlap other operations go
 * through runGuarded. The destructor takes the entries out again, so the server must outlive this
 * object.
 */
#include "app/office_wiring.h"

#include "backoffice/mail_statistics.h"
#include "backoffice/ui/broadcast_editor_dialog.h"
#include "backoffice/ui/stats_panel_widget.h"
#include "platform/vb_text.h"
#include "print/merge_folder.h"
#include "print/print_context.h"
#include "print/ui/merge_panel_widget.h"
#include "shell/main_window_state.h"
#include "shell/ui/about_dialog.h"

namespace vorn::app {

OfficeWiring::OfficeWiring(shell::Server& server, print::PrintContext& context, QWidget* window,
                           shell::BusyGuard* busy)
    : server_(server), window_(window), busy_(busy) {
    shell::MainWindowState& w = server.window();

    // The merge panel over the main window; its merge holds the busy guard as the menu
    // operations do.
    mergePanel_ = std::make_unique<print::MergePanel>(
        context, w,
        [this](const std::string& proposed, const std::string& filter, const std::string& folder) {
            return print::ui::nameToSAVE(window_, server_.services().dialogs(), proposed, filter,
                                         folder);
        },
        [this](const std::function<void()>& run) { runGuarded(run); });
    mergeWidget_ = std::make_unique<print::ui::MergePanelWidget>(*mergePanel_, w, window);

    // The widgets are built over the objects they show, so stat_ comes before statPanel_. The
    // class declares them in that order too, so the widget is destroyed first.
    stat_ = std::make_unique<backoffice::MailingStatistics>(context, w);
    statPanel_ = std::make_unique<backoffice::ui::StatsPanelWidget>(
        *stat_, w, window, [this](const std::function<void()>& run) { runGuarded(run); });

    shell::FormControls& c = w.controls;
    auto statPanel = [this] { return stat_->picSTATVisible; };
    c.buttons["cmdStatDO"] = {
        statPanel, {}, [this] { runGuarded([this] { stat_->cmdStatDO_Click(); }); }};
    c.buttons["cmdStatCANCEL"] = {statPanel, {}, [this] { stat_->cmdStatCANCEL_Click(); }};
    c.texts["cmbNOME"] = {statPanel, [this] { return stat_->cmbNOME.at(stat_->cmbNOMEIndex); },
                          [this](const std::string& entry) { stat_->chooseCompany(entry); }};
    c.dates["mtvDEL"] = {statPanel, [this] { return stat_->mtvDEL; },
                         [this](const platform::DateTime& d) { stat_->statMESE(d); }};

    auto editor = [this] { return editorOpen(); };
    // editor_ is still null here; the callback reads it when it runs, after the editor test. The
    // name is captured by value because the loop's string is gone by then.
    for (const std::string& name : backoffice::ui::BroadcastEditorDialog::commandNames())
        c.buttons[name] = {editor, {}, [this, name] { editor_->command(name); }};
    // A scripted value has its line breaks as a backslash and an n: the four characters a\nb are
    // typed as a, CR LF, b.
    c.texts["rtfMSG"] = {
        editor, [this] { return editor_->box().content().plainText(); },
        [this](const std::string& text) { editor_->box().type(vb::Replace(text, "\\n", "\r\n")); }};
    // Reads and writes the selection as "start length": "5 3" selects three characters from
    // position 5. A value that does not split into exactly two parts is ignored.
    c.texts["rtfSEL"] = {editor,
                         [this] {
                             return std::to_string(editor_->box().selStart()) + " " +
                                    std::to_string(editor_->box().selLength());
                         },
                         [this](const std::string& text) {
                             const auto parts = vb::Split(vb::Trim(text), " ");
                             if (parts.size() == 2)
                                 try {
                                     // std::stoul throws on a part that is not a number or is too
                                     // large. Both parts are converted before select is called, so
                                     // such a value leaves the selection as it was.
                                     editor_->box().select(std::stoul(parts[0]),
                                                           std::stoul(parts[1]));
                                 } catch (const std::exception&) {
                                 }
                         }};
    c.texts["cmbOLD"] = {editor, [this] { return editor_->editor().cmbOLDText; },
                         [this](const std::string& entry) { editor_->chooseMessage(entry); }};
    server.operations().office = this;
}

void OfficeWiring::initSTAT() { stat_->initSTAT(); }

void OfficeWiring::statPARAMS() { stat_->statPARAMS(); }

void OfficeWiring::sMERGE() { mergePanel_->sMERGE_Click(); }

void OfficeWiring::frmABOUT() {
    shell::ui::AboutDialog::showModal(server_.services(), window_, busy_);
}

// A QPointer turns null by itself when the dialog is deleted. The visibility test covers the time
// between closing and the deferred deletion, when the object still exists but is hidden.
bool OfficeWiring::editorOpen() const { return editor_ && editor_->isVisible(); }

void OfficeWiring::frmANN() {
    if (editor_) {
        editor_->raise();
        return;
    }
    const shell::MainWindowState& w = server_.window();
    auto* d = new backoffice::ui::BroadcastEditorDialog(
        server_.services(), server_.settings().general.folder_BROADCAST, w.fontSize, window_);
    editor_ = d;
    // No timer tick starts an operation while the editor is open.
    if (busy_)
        editorBusy_.emplace(*busy_);
    // The dialog is also the context object, so the connection ends with it. deleteLater puts the
    // deletion off until control is back in the event loop, as the dialog is still emitting its
    // signal here.
    QObject::connect(d, &QDialog::finished, d, [this, d] {
        editorBusy_.reset();
        d->deleteLater();
    });
    d->open();
}

OfficeWiring::~OfficeWiring() {
    // The editor's parent is the window, which may outlive this object, so it is deleted here; a
    // null pointer is harmless. Deleting a dialog does not emit finished, so the guard has to be
    // released by hand on the next line.
    delete editor_.data();
    editorBusy_.reset();
    if (server_.operations().office == this)
        server_.operations().office = nullptr;
    shell::FormControls& c = server_.window().controls;
    // The callbacks capture this and would dangle if they stayed in the maps. A control added in
    // the constructor must be erased here as well.
    for (const char* b : {"cmdStatDO", "cmdStatCANCEL"})
        c.buttons.erase(b);
    for (const std::string& name : backoffice::ui::BroadcastEditorDialog::commandNames())
        c.buttons.erase(name);
    for (const char* t : {"cmbNOME", "rtfMSG", "rtfSEL", "cmbOLD"})
        c.texts.erase(t);
    c.dates.erase("mtvDEL");
}

void OfficeWiring::runGuarded(const std::function<void()>& run) {
    server_.operations().runAction(run);
}

} // namespace vorn::app
