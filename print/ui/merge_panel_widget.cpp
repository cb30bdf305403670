/*
 * Shows the PDF merge panel as a frame floating over its parent and ties it to MergePanel and the
 * main window's state. What the user does goes one way, into the state's texts, the panel's flags
 * or the panel's methods. Changes come back through the panel's onChange callback, which runs
 * sync() to copy paths, check marks, progress and visibility into the widgets. nameToSAVE stands
 * apart and asks for the name of a file to save.
 */
#include "print/ui/merge_panel_widget.h"

#include "platform/dialogs.h"
#include "shell/main_window_state.h"
#include "shell/ui/look.h"
#include "shell/ui/progress_bar_widget.h"
#include "shell/ui/qt_text.h"

#include <QCheckBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>

#include <cstdlib>

namespace vorn::print::ui {

using shell::ui::cp;
using shell::ui::qs;

// The panel and the window state are kept by reference and must outlive the widget. The child
// widgets belong to the frame through Qt's parent ownership.
MergePanelWidget::MergePanelWidget(MergePanel& panel, shell::MainWindowState& window,
                                   QWidget* parent)
    : QFrame(parent), panel_(panel), w_(window) {
    setObjectName("picMERGE");
    setFrameStyle(QFrame::Panel | QFrame::Raised);
    setAutoFillBackground(true);
    auto* v = new QVBoxLayout(this);
    title_ = new QLabel(qs(" unisci PDF"), this);
    title_->setObjectName("lblMERGE");
    title_->setStyleSheet("background: palette(highlight); color: palette(highlighted-text);");
    // The filter lets the frame see the label's mouse events, so the title can be dragged without
    // a label class of its own.
    title_->installEventFilter(this);
    v->addWidget(title_);

    auto* g = new QGridLayout;
    txtMergePATH = new QLineEdit(this);
    txtMergePATH->setObjectName("txtMergePATH");
    cmdMergePATH = new QPushButton(qs("..."), this);
    cmdMergePATH->setObjectName("cmdMergePATH");
    txtMergeFILE = new QLineEdit(this);
    txtMergeFILE->setObjectName("txtMergeFILE");
    cmdMergeFILE = new QPushButton(qs("..."), this);
    cmdMergeFILE->setObjectName("cmdMergeFILE");
    // Each box with its label; wide enough for a usual path, scrolled for a longer one, whose
    // whole text is the box's tool tip.
    auto label = [this](const char* name, const char* text, QLineEdit* buddy) {
        auto* l = new QLabel(qs(text), this);
        l->setObjectName(name);
        l->setBuddy(buddy);
        return l;
    };
    for (QLineEdit* box : {txtMergePATH, txtMergeFILE})
        box->setMinimumWidth(box->fontMetrics().averageCharWidth() * 60);
    g->addWidget(label("lblMergePATH", "Cartella dei PDF da unire:", txtMergePATH), 0, 0);
    g->addWidget(txtMergePATH, 0, 1);
    g->addWidget(cmdMergePATH, 0, 2);
    g->addWidget(label("lblMergeFILE", "File PDF di destinazione:", txtMergeFILE), 1, 0);
    g->addWidget(txtMergeFILE, 1, 1);
    g->addWidget(cmdMergeFILE, 1, 2);
    v->addLayout(g);

    // Each call also adds the box to the layout, so the order of the calls below is the order on
    // screen.
    auto box = [this, v](const char* name, const char* caption) {
        auto* c = new QCheckBox(qs(caption), this);
        c->setObjectName(name);
        v->addWidget(c);
        return c;
    };
    chkPARI = box("chkPARI", "impagina in fronteretro");
    chkBCODE = box("chkBCODE", "inserisci i codici per l'imbustatrice");
    chkISOMR = box("chkISOMR", "usa gli OMR invece dei codici a barre");
    chkCONTA = box("chkCONTA", "aggiungi un contatore sopra l'indirizzo");

    auto* buttons = new QHBoxLayout;
    cmdMergeDEFAULT = new QPushButton(qs("default"), this);
    cmdMergeDEFAULT->setObjectName("cmdMergeDEFAULT");
    cmdMergeDO = new QPushButton(qs("unisci"), this);
    cmdMergeDO->setObjectName("cmdMergeDO");
    cmdMergeCLOSE = new QPushButton(qs("chiudi"), this);
    cmdMergeCLOSE->setObjectName("cmdMergeCLOSE");
    buttons->addWidget(cmdMergeDEFAULT);
    buttons->addWidget(cmdMergeDO);
    buttons->addWidget(cmdMergeCLOSE);
    v->addLayout(buttons);
    bar_ = new shell::ui::ProgressBarWidget(w_.pMERGE, this);
    bar_->setMinimumHeight(16);
    v->addWidget(bar_);

    // textEdited fires for the user's typing but not for setText, so sync() can fill the box
    // without writing back into the state.
    connect(txtMergePATH, &QLineEdit::textEdited, this, [this](const QString& t) {
        w_.txtMergePATH = cp(t);
        txtMergePATH->setToolTip(t);
    });
    connect(txtMergeFILE, &QLineEdit::textEdited, this, [this](const QString& t) {
        w_.txtMergeFILE = cp(t);
        txtMergeFILE->setToolTip(t);
    });
    connect(cmdMergePATH, &QPushButton::clicked, this, [this] { panel_.cmdMergePATH_Click(); });
    connect(cmdMergeFILE, &QPushButton::clicked, this, [this] { panel_.mergeSAVE(); });
    // clicked, unlike toggled, is not emitted by setChecked, so sync() does not set off these
    // handlers. This box goes through a panel method, while the other three just set their flag.
    connect(chkBCODE, &QCheckBox::clicked, this, [this](bool on) { panel_.chkBCODE_Click(on); });
    connect(chkPARI, &QCheckBox::clicked, this, [this](bool on) { panel_.chkPARI = on; });
    connect(chkISOMR, &QCheckBox::clicked, this, [this](bool on) { panel_.chkISOMR = on; });
    connect(chkCONTA, &QCheckBox::clicked, this, [this](bool on) { panel_.chkCONTA = on; });
    connect(cmdMergeDEFAULT, &QPushButton::clicked, this,
            [this] { panel_.cmdMergeDEFAULT_Click(); });
    connect(cmdMergeDO, &QPushButton::clicked, this, [this] { panel_.unisciPDF(); });
    connect(cmdMergeCLOSE, &QPushButton::clicked, this, [this] { panel_.cmdMergeCLOSE_Click(); });
    // Set only once the widgets exist, because sync() touches nearly all of them.
    panel_.onChange = [this] { sync(); };
    // Hidden explicitly, so that showing the parent does not show the panel too; the sync() that
    // follows opens it if the state asks for that.
    hide();
    sync();
}

void MergePanelWidget::sync() {
    // The text is set only when it differs: setText moves the cursor to the end and clears the
    // undo history, which would disturb someone typing in the middle of a path.
    if (cp(txtMergePATH->text()) != w_.txtMergePATH)
        txtMergePATH->setText(qs(w_.txtMergePATH));
    if (cp(txtMergeFILE->text()) != w_.txtMergeFILE)
        txtMergeFILE->setText(qs(w_.txtMergeFILE));
    // The tool tips show the whole paths (the target's folder stays in the state's tool tip,
    // where the save dialog starts).
    txtMergePATH->setToolTip(qs(w_.txtMergePATH));
    txtMergeFILE->setToolTip(qs(w_.txtMergeFILE));
    chkPARI->setChecked(panel_.chkPARI);
    chkBCODE->setChecked(panel_.chkBCODE);
    chkISOMR->setChecked(panel_.chkISOMR);
    chkISOMR->setEnabled(panel_.chkISOMREnabled);
    chkCONTA->setChecked(panel_.chkCONTA);
    bar_->follow();
    // Acts only on the change from hidden to visible, so later syncs leave the panel where the
    // user dragged it.
    if (w_.picMERGEVisible && !wasVisible_) {
        // The size must be settled before centring, which uses it: a panel 600 wide in a parent
        // 1000 wide goes to x = 200.
        adjustSize();
        if (QWidget* p = parentWidget())
            move((p->width() - width()) / 2, (p->height() - height()) / 2);
        show();
        // Brings the panel above its sibling widgets, which could otherwise cover it.
        raise();
    } else if (!w_.picMERGEVisible && wasVisible_) {
        hide();
    }
    wasVisible_ = w_.picMERGEVisible;
}

bool MergePanelWidget::eventFilter(QObject* o, QEvent* e) {
    // The panel is dragged by its title with the left button.
    if (o == title_) {
        if (e->type() == QEvent::MouseButtonPress) {
            auto* m = static_cast<QMouseEvent*>(e);
            if (m->button() == Qt::LeftButton) {
                dragging_ = true;
                // Keeps the distance between the pointer and the panel's corner. Pressed at (500,
                // 300) with the panel at (100, 50) it is (400, 250); a move to (520, 310) then
                // puts the panel at (120, 60). pos() is relative to the parent, but the parent's
                // own offset cancels out.
                dragFrom_ = m->globalPosition().toPoint() - pos();
            }
        } else if (e->type() == QEvent::MouseMove && dragging_) {
            move(static_cast<QMouseEvent*>(e)->globalPosition().toPoint() - dragFrom_);
        } else if (e->type() == QEvent::MouseButtonRelease) {
            dragging_ = false;
        }
    }
    // The events are passed on rather than consumed, so the label still handles them as usual.
    return QFrame::eventFilter(o, e);
}

// Answers the chosen path, or an empty text when the user cancels.
std::string nameToSAVE(QWidget* owner, platform::Dialogs& dialogs, const std::string& proposed,
                       const std::string& filter, const std::string& folder) {
    const char* title = "Nome del file da salvare";
    // With VORN_DIALOGS set and not empty, the question goes to the input box of `dialogs` and no
    // Qt file dialog opens.
    if (const char* scripted = std::getenv("VORN_DIALOGS"); scripted && *scripted) {
        // Folder and name are joined as they stand, so the folder must end with its separator.
        const auto answer = dialogs.inputBox(title, title, folder + proposed);
        return answer ? *answer : "";
    }
    QFileDialog d(owner, qs(title), qs(folder), qs(filter));
    d.setAcceptMode(QFileDialog::AcceptSave);
    // Added to a name typed without an extension: "lettere" becomes "lettere.pdf".
    d.setDefaultSuffix("pdf");
    // AnyFile accepts a name that does not exist yet, as a save needs.
    d.setFileMode(QFileDialog::AnyFile);
    d.setOption(QFileDialog::ReadOnly, false);
    shell::ui::italianFileDialog(d);
    d.selectFile(qs(proposed));
    if (d.exec() != QDialog::Accepted || d.selectedFiles().isEmpty())
        return "";
    return cp(d.selectedFiles().front());
}

} // namespace vorn::print::ui
