/*
 * Shows a MailingStatistics object as a floating, draggable frame and hands the operator's picks
 * to it. Combo and calendar signals write into the statistics, whose onChange callback runs sync()
 * to copy the state back into the controls. The syncing_ flag keeps those writes from returning as
 * fresh picks. sync() also compares the wanted visibility with the last one applied, so the frame
 * is placed and shown only when it goes from hidden to visible.
 */
#include "backoffice/ui/stats_panel_widget.h"

#include "backoffice/mail_statistics.h"
#include "shell/main_window_state.h"
#include "shell/ui/progress_bar_widget.h"
#include "shell/ui/qt_text.h"

#include <QCalendarWidget>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QMouseEvent>
#include <QPushButton>
#include <QToolBar>
#include <QVBoxLayout>

namespace vorn::backoffice::ui {

using shell::ui::cp;
using shell::ui::qs;

namespace {

// 75 twips at the screen's 15 twips to the pixel.
constexpr int kGap = 5;

QDate qdate(const platform::DateTime& d) { return QDate(d.year(), d.month(), d.day()); }

} // namespace

StatsPanelWidget::StatsPanelWidget(MailingStatistics& stat, shell::MainWindowState& window,
                                   QWidget* parent,
                                   std::function<void(const std::function<void()>&)> runGuarded)
    : QFrame(parent), stat_(stat), w_(window), runGuarded_(std::move(runGuarded)) {
    setObjectName("picSTAT");
    setFrameStyle(QFrame::Panel | QFrame::Raised);
    setAutoFillBackground(true);
    auto* v = new QVBoxLayout(this);
    lblTIT_ = new QLabel(qs(" calcola le statistiche di invio"), this);
    lblTIT_->setObjectName("lblTIT");
    lblTIT_->setStyleSheet("background: palette(highlight); color: palette(highlighted-text);");
    lblTIT_->installEventFilter(this);
    v->addWidget(lblTIT_);

    cmbNOME = new QComboBox(this);
    cmbNOME->setObjectName("cmbNOME");
    cmbNOME->setEditable(false);
    v->addWidget(cmbNOME);
    mtvDEL = new QCalendarWidget(this);
    mtvDEL->setObjectName("mtvDEL");
    // The Italian installation's month and day names, whatever the machine's locale.
    mtvDEL->setLocale(QLocale(QLocale::Italian, QLocale::Italy));
    mtvDEL->setFirstDayOfWeek(Qt::Monday);
    v->addWidget(mtvDEL);
    dtpDEL = new QLabel(this);
    dtpDEL->setObjectName("dtpDEL");
    dtpDEL->hide();

    auto* buttons = new QHBoxLayout;
    cmdStatDO = new QPushButton(qs("&Calcola"), this);
    cmdStatDO->setObjectName("cmdStatDO");
    cmdStatCANCEL = new QPushButton(qs("C&hiudi"), this);
    cmdStatCANCEL->setObjectName("cmdStatCANCEL");
    buttons->addWidget(cmdStatDO);
    buttons->addWidget(cmdStatCANCEL);
    v->addLayout(buttons);
    // Stacked upwards from the bottom edge: myPBA0 last.
    shell::ProgressBar* models[3] = {&w_.myPBA2, &w_.myPBA1, &w_.myPBA0};
    for (int i = 0; i < 3; ++i) {
        bars_[i] = new shell::ui::ProgressBarWidget(*models[i], this);
        bars_[i]->setMinimumHeight(14);
        v->addWidget(bars_[i]);
    }

    connect(cmbNOME, &QComboBox::activated, this, [this](int i) {
        if (!syncing_ && i >= 0 && static_cast<size_t>(i) < stat_.cmbNOME.size())
            stat_.cmbNOMEIndex = static_cast<size_t>(i);
    });
    // A click reports the exact day, while turning the page below reports the first of the month
    // shown: paging to March 2026 passes 2026-03-01.
    connect(mtvDEL, &QCalendarWidget::clicked, this, [this](QDate d) {
        if (!syncing_)
            stat_.statMESE(platform::DateTime::ymd(d.year(), d.month(), d.day()));
    });
    // setSelectedDate() in sync() can turn the page and raise this signal, so without the syncing_
    // test a refresh would call statMESE again from inside itself.
    connect(mtvDEL, &QCalendarWidget::currentPageChanged, this, [this](int y, int m) {
        if (!syncing_)
            stat_.statMESE(platform::DateTime::ymd(y, m, 1));
    });
    // The guard is optional and defaults to an empty function, which would throw if called, so the
    // calculation then runs directly.
    connect(cmdStatDO, &QPushButton::clicked, this, [this] {
        auto run = [this] { stat_.cmdStatDO_Click(); };
        if (runGuarded_)
            runGuarded_(run);
        else
            run();
    });
    connect(cmdStatCANCEL, &QPushButton::clicked, this, [this] { stat_.cmdStatCANCEL_Click(); });
    stat_.onChange = [this] { sync(); };
    // Hidden first to match wasVisible_, which starts false; the sync() that follows then shows
    // the panel at once if the state already asks for it.
    hide();
    sync();
}

void StatsPanelWidget::sync() {
    syncing_ = true;
    // Entries are rebuilt only when their number differs from the combo's.
    if (cmbNOME->count() != static_cast<int>(stat_.cmbNOME.size())) {
        cmbNOME->clear();
        for (const std::string& e : stat_.cmbNOME)
            cmbNOME->addItem(qs(e));
    }
    // An index past the end leaves the combo's choice as it is.
    if (stat_.cmbNOMEIndex < stat_.cmbNOME.size())
        cmbNOME->setCurrentIndex(static_cast<int>(stat_.cmbNOMEIndex));
    // A date in 1900 or earlier is not passed on, and the calendar keeps its current selection.
    if (stat_.mtvDEL.year() > 1900)
        mtvDEL->setSelectedDate(qdate(stat_.mtvDEL));
    dtpDEL->setText(qs(stat_.dtpDEL));
    for (auto* b : bars_)
        b->follow();
    syncing_ = false;
    // Acting only on a change of visibility leaves a panel the operator has dragged where it is
    // during later refreshes. adjustSize() comes before place() because the position is worked out
    // from the final width.
    if (stat_.picSTATVisible && !wasVisible_) {
        adjustSize();
        place();
        show();
        raise();
    } else if (!stat_.picSTATVisible && wasVisible_) {
        hide();
    }
    wasVisible_ = stat_.picSTATVisible;
}

// Falls back to the parent's top right corner when there is no toolbar, and to its right edge when
// the toolbar has fewer than 17 actions or the 17th has no widget. With the toolbar at (0, 24),
// that button's right edge at 600 and a panel 200 wide, right is 595 and the panel goes to (395,
// 29).
void StatsPanelWidget::place() {
    // 75 twips below the toolbar's top, the right edge 75 twips left of button 17's right edge.
    QWidget* p = parentWidget();
    if (!p)
        return;
    int top = kGap, right = p->width() - kGap;
    if (auto* bar = p->window()->findChild<QToolBar*>("tBAR")) {
        // mapTo() requires the toolbar to be a descendant of the panel's parent.
        const QPoint origin = bar->mapTo(p, QPoint(0, 0));
        top = origin.y() + kGap;
        const QList<QAction*> actions = bar->actions();
        if (actions.size() >= 17)
            if (QWidget* b17 = bar->widgetForAction(actions[16]))
                right = origin.x() + b17->geometry().right() - kGap;
    }
    // A panel wider than the room to its left is held at x = 0 instead of starting outside the
    // parent.
    move(std::max(0, right - width()), top);
}

bool StatsPanelWidget::eventFilter(QObject* o, QEvent* e) {
    // The title drags the panel as the panel itself does.
    if (o == lblTIT_) {
        if (e->type() == QEvent::MouseButtonPress)
            mousePressEvent(static_cast<QMouseEvent*>(e));
        else if (e->type() == QEvent::MouseMove)
            mouseMoveEvent(static_cast<QMouseEvent*>(e));
        else if (e->type() == QEvent::MouseButtonRelease)
            mouseReleaseEvent(static_cast<QMouseEvent*>(e));
    }
    // The event is still passed on after the drag handling, so the filter does not swallow it.
    return QFrame::eventFilter(o, e);
}

void StatsPanelWidget::mousePressEvent(QMouseEvent* e) {
    if (e->button() == Qt::LeftButton) {
        dragging_ = true;
        // Keeps the distance between the pointer and the panel's corner. Pressed at global (500,
        // 300) with the panel at (400, 250), it is (100, 50); moving to (520, 310) then puts the
        // panel at (420, 260). Global coordinates make this hold for events from the title and
        // from the frame alike.
        dragFrom_ = e->globalPosition().toPoint() - pos();
    }
}

void StatsPanelWidget::mouseMoveEvent(QMouseEvent* e) {
    if (dragging_)
        move(e->globalPosition().toPoint() - dragFrom_);
}

void StatsPanelWidget::mouseReleaseEvent(QMouseEvent*) { dragging_ = false; }

} // namespace vorn::backoffice::ui
