// The Qt face of the merge panel picMERGE: a floating frame over the main window with its title
// " unisci PDF" (drag it to move the panel), the folder and target boxes with their labels,
// their "..." buttons and the whole path as their tool tips, the four check boxes, the "default",
// "unisci" and "chiudi" buttons and the progress bar pMERGE. Everything it does goes through
// MergePanel.
#pragma once

#include "print/merge_folder.h"

#include <QFrame>
#include <QPoint>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace vorn::platform {
class Dialogs;
}
namespace vorn::shell::ui {
class ProgressBarWidget;
}

namespace vorn::print::ui {

class MergePanelWidget final : public QFrame {
    Q_OBJECT
public:
    MergePanelWidget(MergePanel& panel, shell::MainWindowState& window, QWidget* parent);
    // Shows the state: the boxes, the check boxes and the panel's visibility (centred in its
    // parent when it appears).
    void sync();

    QCheckBox* chkPARI = nullptr;
    QCheckBox* chkBCODE = nullptr;
    QCheckBox* chkISOMR = nullptr;
    QCheckBox* chkCONTA = nullptr;
    QPushButton* cmdMergeDO = nullptr;
    QPushButton* cmdMergeDEFAULT = nullptr;
    QPushButton* cmdMergeCLOSE = nullptr;
    QPushButton* cmdMergePATH = nullptr;
    QPushButton* cmdMergeFILE = nullptr;
    QLineEdit* txtMergePATH = nullptr;
    QLineEdit* txtMergeFILE = nullptr;

protected:
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    MergePanel& panel_;
    shell::MainWindowState& w_;
    QLabel* title_ = nullptr;
    shell::ui::ProgressBarWidget* bar_ = nullptr;
    QPoint dragFrom_;
    bool dragging_ = false;
    bool wasVisible_ = false;
};

// The save dialog of nameToSAVE: default extension "pdf", the file-type text, the proposed
// name in the start folder, the title "Nome del file da salvare", confirmation before
// overwriting; "" when cancelled. With scripted dialogs (VORN_DIALOGS) it is answered as an
// input box with the same title.
std::string nameToSAVE(QWidget* owner, platform::Dialogs& dialogs, const std::string& proposed,
                       const std::string& filter, const std::string& folder);

} // namespace vorn::print::ui
