// frmANN on screen: the menu "&File" ("&Nuovo", "&Chiudi"), the top toolbar tBAR ("nuovo",
// "salva", "pubblica", "ripristina"), the side toolbar bSID (font, colour, sizes, attributes,
// alignment, case), the rich-text box rtfMSG in its frame picRTF, the pop-up menu "&tools" on the
// right button and the combo cmbOLD of saved messages in status-bar panel 2. QtRichTextBox is the
// box over a QTextEdit; everything the window does goes through BroadcastEditor.
#pragma once

#include "backoffice/broadcast_editor.h"

#include <QDialog>

#include <functional>
#include <map>
#include <memory>
#include <string>

class QAction;
class QComboBox;
class QMenu;
class QTextEdit;
class QToolBar;
class QVBoxLayout;

namespace vorn::platform {
class Dialogs;
}

namespace vorn::backoffice::ui {

class QtRichTextBox final : public RichTextBox {
public:
    explicit QtRichTextBox(QTextEdit& edit);
    RichText content() const override;
    void setContent(const RichText& text) override;
    size_t textLength() const override;
    size_t selStart() const override;
    size_t selLength() const override;
    void select(size_t start, size_t length) override;
    std::string selText() const override;
    void replaceSelText(const std::string& sameLength) override;
    SelectionFormat selFormat() const override;
    void applyFormat(const SelectionFormat& f) override;
    // The operator's typing: the text replaces the selection in the format at the caret.
    void type(const std::string& text);

private:
    QTextEdit& edit_;
};

class BroadcastEditorDialog final : public QDialog {
    Q_OBJECT
public:
    // `folderBroadcast` is the broadcast folder of the intake share; `fontSize` the interface
    // font size of the main window.
    BroadcastEditorDialog(shell::Services& services, std::string folderBroadcast, double fontSize,
                          QWidget* parent);
    ~BroadcastEditorDialog() override;

    BroadcastEditor& editor() { return *editor_; }
    QtRichTextBox& box() { return *box_; }
    QTextEdit* rtfMSG = nullptr;
    QComboBox* cmbOLD = nullptr;
    QToolBar* tBAR = nullptr;
    QToolBar* bSID = nullptr;
    QMenu* mnuTOOLS = nullptr;

    // A command by its name: the toolbar captions "nuovo", "salva", "pubblica", "ripristina";
    // the side toolbar's "carattere", "colore", "ingrandisci", "riduci", "grassetto", "corsivo",
    // "sottolinea", "barrato", "allinea", "maiuscole"; the menu's "mnuNUOVO" and "mnuCHIUDI".
    // False for an unknown name.
    bool command(const std::string& name);
    static const std::vector<std::string>& commandNames();
    // The combo's entry chosen by its text, as the operator's pick; false when it has none.
    bool chooseMessage(const std::string& entry);
    // The window shows the editor's state (combo entries and choice).
    void sync();

protected:
    void closeEvent(QCloseEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void reject() override; // Esc

private:
    // The steps of the window's construction, in their order: the text box and its editor, the
    // commands by name, the menus (with the text's pop-up menu), the toolbar, the side toolbar
    // beside the framed text, the status bar with the combo of earlier messages, and the text's
    // and the combo's signals.
    void makeEditor(shell::Services& services, std::string folderBroadcast);
    void bindCommands();
    void buildMenus(QVBoxLayout& v);
    void buildToolBar(QVBoxLayout& v);
    void buildBody(QVBoxLayout& v);
    void buildStatusBar(QVBoxLayout& v);
    void connectText();
    // The action runs the command of that name.
    void bindAction(QAction* a, const std::string& name);
    void layoutFrame();
    std::optional<CharFormat> fontDialog(const CharFormat& initial);
    std::optional<uint32_t> colourDialog(uint32_t initial);

    shell::Services& svc_;
    platform::Dialogs& dialogs_;
    std::unique_ptr<QtRichTextBox> box_;
    std::unique_ptr<BroadcastEditor> editor_;
    std::map<std::string, std::function<void()>, std::less<>> commands_;
    QWidget* picRTF_ = nullptr;
    bool closing_ = false;
};

} // namespace vorn::backoffice::ui
