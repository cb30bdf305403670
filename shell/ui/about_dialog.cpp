/*
 * Draws the box from an AboutBox that is already loaded: the constructor builds the four tabs from
 * its texts and then installs the dialog as event filter on every child. From there the filter
 * handles Esc, the two links and the draggable logo, so the labels need no classes of their own.
 * The INI tab is the one that sends text back, through saveINI. showModal ties the order together:
 * hold the guard, load, show, wait.
 */
#include "shell/ui/about_dialog.h"

#include "platform/codec.h"
#include "shell/automode.h"
#include "shell/services.h"

#include <optional>

#include <QApplication>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>

namespace vorn::shell::ui {

namespace {

// Twips of the form's layout to pixels.
constexpr int px(int twips) { return twips / 15; }

// The program's texts are CP1252 and Qt's are UTF-16; q and cp convert at this border, both by way
// of UTF-8.
QString q(std::string_view cp1252) {
    return QString::fromUtf8(platform::cp1252ToUtf8(cp1252).c_str());
}
std::string cp(const QString& text) { return platform::utf8ToCp1252(text.toUtf8().toStdString()); }

QFont makeFont(const char* family, double points, bool bold = false) {
    QFont f(family);
    f.setPointSizeF(points);
    f.setBold(bold);
    return f;
}

QLabel* linkLabel(const char* text, const QFont& f, const char* address) {
    auto* l = new QLabel(q(text));
    l->setFont(f);
    l->setStyleSheet("color: blue;");
    l->setCursor(Qt::PointingHandCursor);
    // The address travels with the label, so the event filter can open either link without knowing
    // which one was clicked.
    l->setProperty("address", QString::fromUtf8(address));
    // Without tracking, a label gets mouse moves only while a button is held, and hovering would
    // not underline it.
    l->setMouseTracking(true);
    return l;
}

} // namespace

AboutDialog::AboutDialog(AboutBox& box, QWidget* parent) : QDialog(parent), box_(box) {
    setWindowTitle(q(kAboutCaption));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    // The text at the size of the window's own (9 or 10 points by the screen), not smaller.
    setFont(makeFont("Segoe UI", (parent ? parent->font() : QApplication::font()).pointSizeF()));
    // 13665 by 7440 twips become 911 by 496 pixels.
    setFixedSize(px(13665), px(7440));
    setMouseTracking(true);

    // The tabs and the button must exist before the loop at the end of the constructor: it
    // installs the filter only on widgets found at that moment, so a control added later would
    // miss the Esc handling.
    tabs_ = new QTabWidget(this);
    tabs_->addTab(aboutTab(), q("informazioni su Vorn® SERVER ZIRA"));
    tabs_->addTab(infoTab(), q("informazioni sul sistema"));
    tabs_->addTab(iniTab(), q("impostazione dei parametri di lavoro"));
    tabs_->addTab(notesTab(), q("note di versione"));
    tabs_->installEventFilter(this);

    // The hidden default button that closes the box (Enter outside the editor, Esc anywhere).
    auto* ok = new QPushButton(q("&Ok"), this);
    ok->setDefault(true);
    ok->setAutoDefault(true);
    // Shrunk to nothing instead of hidden, because QDialog presses its default button on Enter
    // only while that button counts as visible.
    ok->setFixedSize(0, 0);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(tabs_);
    layout->addWidget(ok);

    // Keyboard preview: the dialog sees every key first, so Esc closes from any control.
    for (QWidget* w : findChildren<QWidget*>())
        w->installEventFilter(this);
}

QWidget* AboutDialog::aboutTab() {
    auto* page = new QWidget;
    auto* title = new QLabel(q("Vorn® SERVER ZIRA"));
    title->setFont(makeFont("Segoe UI", 15.75, true));
    auto* version = new QLabel(q(box_.versionLabel()));
    version->setFont(makeFont("Segoe UI", 9.75));
    version->setToolTip(q("versione del programma"));

    // The white picture area with the two pictures centred on it.
    auto* picBAK = new QFrame;
    picBAK->setFixedSize(px(6300), px(6300));
    picBAK->setStyleSheet("background: white;");
    auto* picME = new QLabel(q("Vorn® APPS"), picBAK);
    picME->setFont(makeFont("Segoe UI", 12, true));
    picME->adjustSize();
    // The area is 420 pixels high (6300 / 15), so the caption starts at 420 / 2 + 40 = 250, below
    // the logo.
    picME->move((picBAK->width() - picME->width()) / 2, picBAK->height() / 2 + 40);
    logo_ = new QLabel(q("V"), picBAK);
    logo_->setFont(makeFont("Segoe UI", 72, true));
    logo_->setStyleSheet("color: #FF7834;");
    logo_->adjustSize();
    // The resting place, 30 pixels above the centre. It is measured after adjustSize, which gives
    // the label its real size, and is used again when a drag ends.
    logoHome_ = QPoint((picBAK->width() - logo_->width()) / 2,
                       (picBAK->height() - logo_->height()) / 2 - 30);
    logo_->move(logoHome_);
    logo_->setCursor(Qt::OpenHandCursor);

    lnk_ = linkLabel("Vorn® APPS", makeFont("Segoe UI", 18, true), kPublisherWeb);
    mail_ = linkLabel("contattaci", makeFont("Segoe UI Semibold", 12, true), kPublisherMail);

    auto* right = new QVBoxLayout;
    right->addWidget(title);
    right->addWidget(version);
    right->addStretch();
    right->addWidget(lnk_);
    right->addWidget(mail_);
    auto* row = new QHBoxLayout(page);
    row->addWidget(picBAK);
    row->addLayout(right);
    return page;
}

// The rows are copied into items once, while the dialog is being built; later changes in the box
// would not appear.
QWidget* AboutDialog::infoTab() {
    auto* list = new QTreeWidget;
    list->setObjectName("lvwINFO");
    list->setRootIsDecorated(false);
    list->setHeaderLabels({q("variable"), q("value")});
    for (const platform::ListRow& r : box_.info().rows())
        list->addTopLevelItem(new QTreeWidgetItem({q(r.cell(0)), q(r.cell(1))}));
    list->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    return list;
}

QWidget* AboutDialog::iniTab() {
    auto* page = new QWidget;
    txtINI_ = new QPlainTextEdit;
    txtINI_->setFont(makeFont("Courier New", 12));
    txtINI_->setLineWrapMode(QPlainTextEdit::NoWrap);
    // CR LF inside the program, line breaks in the editor.
    QString text = q(box_.iniText());
    text.replace("\r\n", "\n");
    txtINI_->setPlainText(text);
    auto* save = new QPushButton(q("Sal&va INI"));
    // The editor returns bare line feeds, so "a\nb" goes back to the box as "a\r\nb", in CP1252.
    // Nothing is saved unless this button is clicked; closing the dialog drops the edits.
    connect(save, &QPushButton::clicked, this, [this] {
        QString t = txtINI_->toPlainText();
        t.replace("\n", "\r\n");
        box_.saveINI(cp(t));
    });
    auto* col = new QVBoxLayout(page);
    col->addWidget(txtINI_);
    col->addWidget(save, 0, Qt::AlignRight);
    return page;
}

QWidget* AboutDialog::notesTab() {
    auto* notes = new QPlainTextEdit;
    notes->setFont(makeFont("Courier New", 12));
    notes->setReadOnly(true);
    notes->setLineWrapMode(QPlainTextEdit::NoWrap);
    QString text = q(box_.notesText());
    text.replace("\r\n", "\n");
    notes->setPlainText(text);
    return notes;
}

// Sets the font only on a real change, since mouse moves arrive in a stream and each setFont would
// lay out the label again.
void AboutDialog::underline(QLabel* label, bool on) {
    QFont f = label->font();
    if (f.underline() != on) {
        f.setUnderline(on);
        label->setFont(f);
    }
}

void AboutDialog::resetLinks() {
    underline(lnk_, false);
    underline(mail_, false);
}

// Sees the events of all child widgets before they do. True swallows the event, false passes it on
// to the widget.
bool AboutDialog::eventFilter(QObject* o, QEvent* e) {
    if (e->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(e)->key() == Qt::Key_Escape) {
        reject();
        return true;
    }
    // Returning here keeps the hovered link underlined: the reset at the end runs only for events
    // of other widgets.
    if (o == lnk_ || o == mail_) {
        auto* label = static_cast<QLabel*>(o);
        if (e->type() == QEvent::MouseMove || e->type() == QEvent::Enter)
            underline(label, true);
        if (e->type() == QEvent::MouseButtonRelease)
            box_.openLink(cp(label->property("address").toString()));
        return false;
    }
    if (o == logo_) {
        auto* m = static_cast<QMouseEvent*>(e);
        switch (e->type()) {
        case QEvent::MouseButtonPress:
            if (m->button() == Qt::LeftButton) {
                dragging_ = true;
                // The distance from the logo's corner to the pointer, kept for the whole drag.
                // Pressed at (500, 400) with the logo at (150, 120) it is (350, 280); a move to
                // (510, 400) then puts the logo at (160, 120).
                dragFrom_ = m->globalPosition().toPoint() - logo_->pos();
            }
            return true;
        case QEvent::MouseMove:
            if (dragging_) {
                // Within the picture area only.
                QPoint p = m->globalPosition().toPoint() - dragFrom_;
                const QWidget* area = logo_->parentWidget();
                // A logo 100 pixels wide in the 420 pixel area can go from x 0 to 320. clamp needs
                // the upper bound not below 0, so the logo must fit inside the area.
                p.setX(std::clamp(p.x(), 0, area->width() - logo_->width()));
                p.setY(std::clamp(p.y(), 0, area->height() - logo_->height()));
                logo_->move(p);
            }
            // The logo's moves end here and never reach the reset at the bottom, so it is done
            // here as well.
            resetLinks();
            return true;
        case QEvent::MouseButtonRelease:
            dragging_ = false;
            logo_->move(logoHome_); // the logo jumps back to its place
            return true;
        default:
            return false;
        }
    }
    if (e->type() == QEvent::MouseMove || e->type() == QEvent::Enter)
        resetLinks();
    return QDialog::eventFilter(o, e);
}

void AboutDialog::showModal(Services& services, QWidget* parent, BusyGuard* guard,
                            ProgramVersion version) {
    // While the box is open no timer tick starts an operation.
    std::optional<BusyGuard::Scope> busy;
    // Held in an optional outside the if, so that the guard lasts until the function returns, on
    // the scripted path too.
    if (guard)
        busy.emplace(*guard);
    // Loaded before the dialog exists, because the dialog's constructor already reads the texts.
    // The dialog keeps a reference to the box, so the box is declared first and destroyed last.
    AboutBox box(services, version);
    box.load();
    if (services.dialogs().answersFromScript()) {
        // No operator to close it: the box goes to the transcript as one that offers only OK.
        services.dialogs().msgBox(box.shownText(), platform::Buttons::OK,
                                  platform::Icon::Information, kAboutCaption);
        return;
    }
    AboutDialog dialog(box, parent);
    if (parent) {
        // Centres the dialog on the parent. A parent at (100, 100) sized 1200 by 800 has its
        // centre at (699, 499), which puts the 911 by 496 dialog at (244, 251).
        const QPoint c = parent->geometry().center();
        dialog.move(c.x() - dialog.width() / 2, c.y() - dialog.height() / 2);
    }
    dialog.exec();
}

} // namespace vorn::shell::ui
