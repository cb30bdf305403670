// frmABOUT on screen: four tabs (about, system information, INI editor, version notes) drawn
// from the AboutBox behaviour. Esc or the hidden default button "&Ok" closes it from any tab.
#pragma once

#include "shell/about.h"

#include <QDialog>

class QLabel;
class QPlainTextEdit;
class QTabWidget;
class QTreeWidget;

namespace vorn::shell {
class BusyGuard;
}

namespace vorn::shell::ui {

class AboutDialog final : public QDialog {
    Q_OBJECT
public:
    AboutDialog(AboutBox& box, QWidget* parent = nullptr);

    // Modal over the parent: load, show, wait; the busy guard (when given) is held meanwhile.
    static void showModal(Services& services, QWidget* parent, BusyGuard* guard = nullptr,
                          ProgramVersion version = {});

protected:
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    QWidget* aboutTab();
    QWidget* infoTab();
    QWidget* iniTab();
    QWidget* notesTab();
    void underline(QLabel* label, bool on);
    void resetLinks();

    AboutBox& box_;
    QTabWidget* tabs_ = nullptr;
    QPlainTextEdit* txtINI_ = nullptr;
    QLabel* lnk_ = nullptr;
    QLabel* mail_ = nullptr;
    QLabel* logo_ = nullptr;
    QPoint logoHome_;
    QPoint dragFrom_;
    bool dragging_ = false;
};

} // namespace vorn::shell::ui
