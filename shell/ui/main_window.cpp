/*
 * Draws the main window from state kept elsewhere, in the server's window state, its command bar
 * and the dialogs object, and passes the operator's actions back to them. Handlers do not update
 * the other widgets themselves: they change the state or run a command, and queueSync() asks for
 * one later sync(), which copies the state to the widgets. Geometry takes its own path: a resize
 * of the central widget makes layoutCentral() hand the size to the state in twips and place the
 * widgets from the result in pixels. Closing runs the shut-down from closeEvent(), and a confirmed
 * close that comes too early is kept in pendingClose_ until it can be served.
 */
#include "shell/ui/main_window.h"

#include "platform/dialogs.h"
#include "platform/vb_format.h"
#include "shell/server.h"
#include "shell/shutdown.h"
#include "shell/ui/list_model.h"
#include "shell/ui/progress_bar_widget.h"
#include "shell/ui/qt_dialogs.h"
#include "shell/ui/qt_text.h"
#include "shell/ui/splash.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QFrame>
#include <QGuiApplication>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>

namespace vorn::shell::ui {

namespace {

// Integer division: a remainder smaller than one pixel is dropped, so a width below kTwipsPerPixel
// becomes 0.
int px(int twips) { return twips / kTwipsPerPixel; }
// Position and size are rounded separately, so a right or bottom edge can fall one pixel short of
// the converted edge.
QRect px(const TwipRect& r) { return QRect(px(r.left), px(r.top), px(r.width), px(r.height)); }

// Starts from the widget's current font, so family and style are kept.
void setPointSize(QWidget* w, double size) {
    QFont f = w->font();
    f.setPointSizeF(size);
    w->setFont(f);
}

// The accent title of a floating panel: white on &H3478FF.
void accent(QLabel* l) {
    // Without this the label would not paint the Window colour set below.
    l->setAutoFillBackground(true);
    QPalette pal = l->palette();
    pal.setColor(QPalette::Window, bgrColor(ProgressBar::kAccent, Qt::darkYellow));
    pal.setColor(QPalette::WindowText, Qt::white);
    l->setPalette(pal);
}

} // namespace

// The widgets are built before the callbacks are connected and before the first sync(), because
// that pass touches nearly all of them through their pointers.
MainWindow::MainWindow(Server& server, QtDialogs& dialogs)
    : server_(server), dialogs_(dialogs), state_(server.window()), timAUTO_(this), timALL_(this),
      clock_(this) {
    setObjectName("frmMAIN");
    resize(17130 / kTwipsPerPixel, 10800 / kTwipsPerPixel);
    // Needs the size set just above, which it may reduce to fit the screen.
    placeOnScreen();
    // The application font is changed before the widgets are built, so they start out with the
    // state's size.
    QFont f = QApplication::font();
    f.setPointSizeF(state_.fontSize);
    QApplication::setFont(f);
    dialogs_.setOwner(this);

    buildMenus();
    buildToolbar();
    buildCentral();

    // The state reckons in twips, so the pixel width is converted: a text 40 pixels wide is
    // reported as 40 * kTwipsPerPixel. The list's own font is measured, so list_ must exist.
    state_.measure = [this](std::string_view text) {
        return list_->fontMetrics().horizontalAdvance(qs(text)) * kTwipsPerPixel;
    };
    // The callbacks queue a pass rather than run it, so a series of changes is drawn once and a
    // change made during a pass does not re-enter sync().
    state_.onChange = [this] { queueSync(); };
    state_.drawnControls = [this] { return drawnControls(); };
    server_.commands().onChange = [this] { queueSync(); };
    dialogs_.onStatusText = [this](int) { queueSync(); };
    dialogs_.onProgressPanel = [this](bool) { queueSync(); };
    server_.operations().window = this;

    // A tick that comes during start-up, while a box is open or without a scheduler is dropped,
    // not kept for later; the timer goes on and the next tick checks again.
    connect(&timAUTO_, &QTimer::timeout, this, [this] {
        if (state_.startupDone && dialogs_.openBoxes() == 0 && server_.operations().scheduler)
            server_.operations().scheduler->timAUTO_Timer();
    });
    connect(&timALL_, &QTimer::timeout, this, [this] {
        if (state_.startupDone && dialogs_.openBoxes() == 0 && server_.operations().scheduler)
            server_.operations().scheduler->timALL_Timer();
    });
    // The date and time panels change without any change of state, so they need a timer of their
    // own.
    connect(&clock_, &QTimer::timeout, this, [this] { syncPanels(); });
    clock_.start(1000);
    sync();
}

// The callbacks cleared here capture this window, while the objects holding them are only
// referenced and can outlive it. The operations' window pointer is cleared only if it still points
// here, so that a successor's is left alone.
MainWindow::~MainWindow() {
    state_.onChange = nullptr;
    state_.drawnControls = nullptr;
    server_.commands().onChange = nullptr;
    dialogs_.onStatusText = nullptr;
    dialogs_.onProgressPanel = nullptr;
    if (server_.operations().window == this)
        server_.operations().window = nullptr;
}

void MainWindow::buildMenus() {
    // Needed only while building, to find an entry's menu by name; at() below throws if an entry
    // names a menu that is not in the table.
    std::map<std::string, QMenu*> menus;
    for (const MenuSpec& m : shell::menus())
        menus[m.name] = menuBar()->addMenu(qs(m.caption));
    for (const MenuEntrySpec& e : menuEntries()) {
        QMenu* menu = menus.at(e.menu);
        if (e.kind == EntryKind::Separator) {
            menu->addSeparator();
            continue;
        }
        QAction* a = menu->addAction(qs(e.caption));
        a->setObjectName(e.name);
        if (e.shortcut[0])
            a->setShortcut(QKeySequence(QString::fromLatin1(e.shortcut)));
        a->setCheckable(e.kind != EntryKind::Action);
        // Copied into the handler and used as the key in entries_, where sync() finds the action
        // again.
        const std::string name = e.name;
        // Clicking a checkable action flips its mark before the command runs. The queued pass then
        // sets the mark from the command bar, so it is right even when the command changed
        // nothing.
        connect(a, &QAction::triggered, this, [this, name] {
            server_.commands().trigger(name);
            queueSync();
        });
        entries_[name] = a;
    }
}

void MainWindow::buildToolbar() {
    toolbar_ = addToolBar(qs("tBAR"));
    toolbar_->setObjectName("tBAR");
    toolbar_->setMovable(false);
    toolbar_->setToolButtonStyle(Qt::ToolButtonTextOnly);
    for (const ToolButtonSpec& b : toolbarButtons()) {
        QAction* a = nullptr;
        if (b.style == ButtonStyle::Separator) {
            a = toolbar_->addSeparator();
        } else {
            a = toolbar_->addAction(qs(b.caption));
            if (b.toolTip[0])
                a->setToolTip(qs(b.toolTip));
            a->setCheckable(b.style == ButtonStyle::Check || b.style == ButtonStyle::Group);
            // The handler needs a copy of the number, since the loop's variable is gone when the
            // button is clicked.
            const int index = b.index;
            connect(a, &QAction::triggered, this, [this, index] {
                server_.commands().click(index);
                queueSync();
            });
            if (b.style == ButtonStyle::DropDown && index == 9) {
                auto* menu = new QMenu(this);
                // The caption shows the job number that jobOfDropDown() gives for the position,
                // but the command gets the position k itself, from 1 to 36.
                for (int k = 1; k <= 36; ++k) {
                    const int job = jobOfDropDown(k);
                    QAction* d = menu->addAction(qs("job " + std::to_string(job)));
                    connect(d, &QAction::triggered, this,
                            [this, k] { server_.commands().dropDown(k); });
                }
                a->setMenu(menu);
            }
        }
        // Separators are stored too, because sync() shows and hides them like buttons.
        buttons_[b.index] = a;
    }
}

void MainWindow::buildCentral() {
    central_ = new QWidget(this);
    central_->setObjectName("central");
    setCentralWidget(central_);

    tMON_ = new QLabel(central_);
    tMON_->setObjectName("tMON");
    tMON_->setAutoFillBackground(true);
    tMON_->setIndent(8);

    list_ = new QTableView(central_);
    list_->setObjectName("lvwFILE");
    list_->setSelectionBehavior(QAbstractItemView::SelectRows);
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list_->verticalHeader()->hide();
    list_->setWordWrap(false);
    // Mouse presses on an item view arrive at its viewport, not at the view, so the filter goes
    // there.
    list_->viewport()->installEventFilter(this);
    // The one view shows whichever list is visible through one model that switches its source:
    // switching the view itself between models would leave receivers on each model every time
    // it is shown again, and the signals of the lists' changes reach ever more of them.
    shownModel_ = new QIdentityProxyModel(this);
    list_->setModel(shownModel_);
    connect(list_->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int section) {
        // shownList_ is null while no list is visible, and a header click then does nothing.
        if (shownList_)
            state_.columnClick(*shownList_, static_cast<size_t>(section));
    });

    // Status bar: twelve panels; panel 5 holds pBAR and aBAR, panel 6 holds mBAR.
    sBAR_ = new QWidget(central_);
    sBAR_->setObjectName("sBAR");
    // Panels are numbered from 1, as in the state and the dialogs; element 0 of the array stays
    // unused.
    for (int p = 1; p <= 12; ++p) {
        auto* l = new QLabel(sBAR_);
        l->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        l->setIndent(3);
        panels_[static_cast<size_t>(p)] = l;
    }
    picBAR_ = new QWidget(sBAR_);
    picBAR_->setObjectName("picBAR");
    // Each bar is bound to its part of the state here; this class afterwards only sets its
    // position.
    pBAR_ = new ProgressBarWidget(state_.pBAR, picBAR_);
    aBAR_ = new ProgressBarWidget(state_.aBAR, picBAR_);
    mBAR_ = new ProgressBarWidget(state_.mBAR, sBAR_);
    hBAR_ = new ProgressBarWidget(state_.hBAR, central_);

    // Progress panel picWIP.
    picWIP_ = new QFrame(central_);
    picWIP_->setObjectName("picWIP");
    picWIP_->setFrameStyle(QFrame::Panel | QFrame::Raised);
    picWIP_->setAutoFillBackground(true);
    wipTitle_ = new QLabel(qs(" attendere la fine dell'elaborazione dei dati"), picWIP_);
    accent(wipTitle_);
    // Both the title and the panel are watched, so that a press on either starts a drag.
    wipTitle_->installEventFilter(this);
    picWIP_->installEventFilter(this);
    wipClose_ = new QPushButton(qs("\xD7"), picWIP_);
    wipClose_->setObjectName("no_cmdHIDE");
    // The button does not hide the panel itself: it reports the close, and the next sync() follows
    // progressPanelVisible().
    connect(wipClose_, &QPushButton::clicked, this, [this] {
        dialogs_.progressPanelClosed();
        queueSync();
    });
    // The progress list gets about ten lines a letter during a job: its rows all of one
    // height, and drawn and scrolled to its last line at most four times a second.
    lisWIP_ = new QListView(picWIP_);
    lisWIP_->setUniformItemSizes(true);
    auto* wipModel = new FollowedListModel(server_.services().window().lisWIP, 250, this);
    lisWIP_->setModel(wipModel);
    connect(wipModel, &FollowedListModel::shown, lisWIP_, [this] { lisWIP_->scrollToBottom(); });
    picWIP_->hide();

    // Job panel picEXP.
    picEXP_ = new QFrame(central_);
    picEXP_->setObjectName("picEXP");
    picEXP_->setFrameStyle(QFrame::Panel | QFrame::Raised);
    picEXP_->setAutoFillBackground(true);
    cmbJOBS_ = new QComboBox(picEXP_);
    cmbJOBS_->setObjectName("cmbJOBS");
    cmdEXP_ = new QPushButton(picEXP_);
    cmdEXP_->setObjectName("cmdEXP");
    cmdMakeDU_ = new QPushButton(qs("DU"), picEXP_);
    cmdMakeDU_->setObjectName("cmdMakeDU");
    dtpJOB_ = new QDateEdit(picEXP_);
    dtpJOB_->setObjectName("dtpJOB");
    dtpJOB_->setDisplayFormat("dd/MM/yyyy");
    // The operator's picks go to the state's controls; the state's changes come back by sync().
    connect(cmbJOBS_, qOverload<int>(&QComboBox::activated), this, [this](int index) {
        if (index >= 0)
            state_.cmbJOBSPick(static_cast<size_t>(index));
        queueSync();
    });
    // A button without an enabled function counts as enabled. The test is made at the moment of
    // the press, because the widget's own state may date from the last sync(). An unknown control
    // name makes at() throw.
    auto press = [this](const std::string& control) {
        const FormControls::Button& b = state_.controls.buttons.at(control);
        if (!b.enabled || b.enabled())
            b.click();
        queueSync();
    };
    // The manual run starts on the press of the button, as its MouseDown handler.
    connect(cmdEXP_, &QPushButton::pressed, this, [press] { press("cmdEXP"); });
    connect(cmdMakeDU_, &QPushButton::clicked, this, [press] { press("cmdMakeDU"); });
    // Sent when the operator leaves the field or presses Enter, not by the setDate() call in
    // sync(). A date that make() cannot build is ignored.
    connect(dtpJOB_, &QDateEdit::editingFinished, this, [this] {
        const QDate d = dtpJOB_->date();
        if (auto day = platform::DateTime::make(d.year(), d.month(), d.day()))
            state_.controls.dates.at("dtpJOB").set(*day);
    });
    picEXP_->hide();
    // Installed last, because a resize runs layoutCentral(), which needs every widget created
    // above.
    central_->installEventFilter(this);
}

// One model for each list, made the first time the list is shown and then reused. The key is the
// list's address, so a list must not move while the window lives.
ListTableModel* MainWindow::modelFor(platform::ListTable& t) {
    auto it = models_.find(&t);
    if (it != models_.end())
        return it->second;
    auto* m = new ListTableModel(t, this);
    models_[&t] = m;
    // A reset follows a change of the list's own properties (its back colour among them).
    connect(m, &QAbstractItemModel::modelReset, this, [this] { queueSync(); });
    // A reset gives the columns their default widths again, and the horizontal scroll goes
    // back to the left: the position before the first reset is put back once the list's widths
    // are (a rebuild of the shown list keeps the columns the operator scrolled to).
    connect(m, &QAbstractItemModel::modelAboutToBeReset, this, [this, m] {
        // A negative keptScroll_ means that nothing is kept. With the view at 120, the first reset
        // stores 120; a second one before the next sync() leaves it, though the bar may already be
        // back at 0. Resets of lists not on show are ignored.
        if (shownModel_->sourceModel() == m && keptScroll_ < 0)
            keptScroll_ = list_->horizontalScrollBar()->value();
    });
    return m;
}

// lvwFILE takes precedence; after it, the first visible list in the order of jobLists() is chosen.
// Null means that no list is to be shown.
platform::ListTable* MainWindow::visibleList() const {
    platform::WindowState& w = server_.services().window();
    if (w.lvwFILE.visible())
        return &w.lvwFILE;
    for (platform::ListTable* t : w.jobLists())
        if (t->visible())
            return t;
    return nullptr;
}

// Works on a copy of the state's metrics. The two measured heights can only raise the given ones,
// so a large font is not cut off.
void MainWindow::layoutCentral() {
    WindowMetrics m = state_.metrics;
    m.innerWidth = central_->width() * kTwipsPerPixel;
    m.innerHeight = central_->height() * kTwipsPerPixel;
    // The toolbar lies outside the central widget, whose height already excludes it.
    m.toolbarHeight = 0;
    m.tMONHeight = std::max(m.tMONHeight, (tMON_->sizeHint().height() + 6) * kTwipsPerPixel);
    m.sBARHeight = std::max(m.sBARHeight, (panels_[1]->sizeHint().height() + 4) * kTwipsPerPixel);
    // Fills state_.layout, so it must run before the layout and the panel rectangles are read.
    state_.Form_Resize(m);
    const WindowLayout& l = state_.layout;
    tMON_->setGeometry(px(l.tMON));
    list_->setGeometry(px(l.lists));
    sBAR_->setGeometry(px(l.sBAR));
    hBAR_->setGeometry(px(l.hBAR));
    const auto rects = state_.panelRects();
    for (int p = 1; p <= 12; ++p)
        panels_[static_cast<size_t>(p)]->setGeometry(px(rects[static_cast<size_t>(p)]));
    picBAR_->setGeometry(px(l.picBAR));
    // The bars share their parent with the panel labels and would otherwise risk being covered by
    // them.
    picBAR_->raise();
    pBAR_->setGeometry(px(l.pBAR));
    aBAR_->setGeometry(px(l.aBAR));
    mBAR_->setGeometry(px(l.mBAR));
    mBAR_->raise();
    // Puts the panel back in its computed place, so a position the operator dragged it to lasts
    // until the next layout.
    picWIP_->setGeometry(px(l.picWIP));
    wipClose_->setGeometry(px(l.no_cmdHIDE));
    wipTitle_->setGeometry(px(l.wipTitle));
    lisWIP_->setGeometry(px(l.lisWIP));
    picEXP_->setGeometry(px(l.picEXP));
    // From here on the numbers are pixels. With w = 300 the combo is 284 wide, cmdEXP runs from 8
    // to 232 and cmdMakeDU from 240 to 292, which leaves gaps and margins of 8.
    const int w = picEXP_->width(), h = picEXP_->height();
    cmbJOBS_->setGeometry(8, 8, w - 16, 26);
    cmdEXP_->setGeometry(8, 40, w - 16 - 60, 30);
    cmdMakeDU_->setGeometry(w - 8 - 52, 40, 52, 30);
    // Normally at 76, but moved up in a low panel: with h = 90 it sits at 60, so its 24 pixels
    // still end 6 above the bottom edge.
    dtpJOB_->setGeometry(8, std::min(h - 30, 76), 130, 24);
}

bool MainWindow::eventFilter(QObject* o, QEvent* e) {
    // Returning false lets the central widget handle the resize as well.
    if (o == central_ && e->type() == QEvent::Resize) {
        QtDialogs::Hold hold(dialogs_);
        layoutCentral();
        return false;
    }
    if (o == list_->viewport() && e->type() == QEvent::MouseButtonPress && shownList_ &&
        shownList_ == &server_.services().window().lvwFILE) {
        auto* me = static_cast<QMouseEvent*>(e);
        const QModelIndex idx = list_->indexAt(me->position().toPoint());
        // Stays empty when the press falls below the last row or beside the columns.
        std::optional<size_t> row;
        if (idx.isValid())
            row = static_cast<size_t>(idx.row());
        const auto mods = me->modifiers();
        // Anything other than the left or right button is passed on as the middle one.
        const MouseButton b = me->button() == Qt::RightButton  ? MouseButton::Right
                              : me->button() == Qt::LeftButton ? MouseButton::Left
                                                               : MouseButton::Middle;
        state_.lvwFILE_MouseDown(row, b, mods & Qt::ShiftModifier, mods & Qt::ControlModifier,
                                 mods & Qt::AltModifier, server_.settings().general.pathFTP);
        // The press is consumed, so Qt does not select a row by itself; syncList() marks the row
        // the list reports. The job lists do not come this way and keep Qt's own handling.
        return true;
    }
    // The progress panel is dragged by its title or by itself.
    if ((o == wipTitle_ || o == picWIP_) && e->type() == QEvent::MouseButtonPress) {
        auto* me = static_cast<QMouseEvent*>(e);
        // Keeps the distance between pointer and panel corner. Pressed at (500, 300) with the
        // panel at (200, 100), it is (300, 200); a move to (520, 310) then puts the panel at (220,
        // 110). Global coordinates give the same result for title and panel.
        if (me->button() == Qt::LeftButton)
            dragFrom_ = me->globalPosition().toPoint() - picWIP_->pos();
        return false;
    }
    if ((o == wipTitle_ || o == picWIP_) && e->type() == QEvent::MouseMove) {
        auto* me = static_cast<QMouseEvent*>(e);
        // A move event has no button of its own, so the set of buttons held down is tested.
        if (me->buttons() & Qt::LeftButton)
            picWIP_->move(me->globalPosition().toPoint() - dragFrom_);
        return false;
    }
    return QMainWindow::eventFilter(o, e);
}

// However many changes come before the event loop runs again, they share one pass. The flag stays
// set until sync() starts.
void MainWindow::queueSync() {
    if (syncQueued_)
        return;
    syncQueued_ = true;
    QMetaObject::invokeMethod(
        this, [this] { sync(); }, Qt::QueuedConnection);
}

void MainWindow::syncList() {
    platform::ListTable* t = visibleList();
    if (t != shownList_) {
        shownList_ = t;
        // Also reached with no list, when the source becomes null. modelFor() creates the model on
        // first use.
        shownModel_->setSourceModel(t ? modelFor(*t) : nullptr);
        // The kept position belonged to the list shown before and means nothing for the new one.
        keptScroll_ = -1;
    }
    list_->setVisible(t != nullptr);
    if (!t)
        return;
    list_->setToolTip(qs(t->toolTip()));
    showBackColor(*list_, t->backColor());
    const auto& cols = t->columns();
    for (size_t c = 0; c < cols.size(); ++c) {
        const int col = static_cast<int>(c);
        // A width of 0 or 1 twip marks a hidden column. The test is made in twips, before
        // rounding.
        list_->setColumnHidden(col, cols[c].width <= 1);
        if (cols[c].width > 1)
            list_->setColumnWidth(col, px(cols[c].width));
    }
    // Must follow the widths: until they are laid out the scroll range is that of the default
    // columns, and the bar would cut the value down to it.
    if (keptScroll_ >= 0) {
        list_->doItemsLayout(); // the scroll range of the widths just set
        list_->horizontalScrollBar()->setValue(keptScroll_);
        keptScroll_ = -1;
    }
    auto it = state_.headers.find(t->name());
    // A list without an entry in headers counts as having header buttons.
    const bool flat = it != state_.headers.end() && !it->second.buttons;
    list_->horizontalHeader()->setHighlightSections(!flat);
    if (t->selected())
        list_->selectRow(static_cast<int>(*t->selected()));
}

// Runs on every sync() and once a second from clock_. Panels 7 and 8 show date and time in place
// of the text from the dialogs.
void MainWindow::syncPanels() {
    const auto now = server_.services().clock().now();
    for (int p = 1; p <= 12; ++p) {
        QLabel* l = panels_[static_cast<size_t>(p)];
        std::string text = dialogs_.statusText(p);
        if (p == 7)
            text = vb::Format(now, "dd/mm/yyyy");
        else if (p == 8)
            text = vb::Format(now, "hh:mm");
        l->setText(qs(text));
        l->setToolTip(qs(state_.panelToolTip[static_cast<size_t>(p)]));
    }
}

void MainWindow::syncTimers() {
    // Neither timer runs before start-up is done or after the server has ended; closeEvent()
    // relies on this to stop them.
    const bool live = state_.startupDone && !server_.ended;
    timAUTO_.setInterval(state_.timAUTO.interval);
    timALL_.setInterval(state_.timALL.interval);
    if (live && state_.timAUTO.enabled) {
        if (!timAUTO_.isActive())
            timAUTO_.start();
    } else {
        timAUTO_.stop();
    }
    if (live && state_.timALL.enabled) {
        if (!timALL_.isActive())
            timALL_.start();
    } else {
        timALL_.stop();
    }
}

void MainWindow::sync() {
    // Cleared first, so that a change made during this pass queues another one instead of being
    // lost.
    syncQueued_ = false;
    setWindowTitle(qs(state_.caption));
    CommandBar& c = server_.commands();
    for (const ToolButtonSpec& b : toolbarButtons()) {
        QAction* a = buttons_.at(b.index);
        a->setVisible(c.button(b.index).visible);
        // Separators have visibility only.
        if (b.style != ButtonStyle::Separator) {
            a->setEnabled(c.buttonUsable(b.index));
            a->setChecked(c.button(b.index).pressed);
        }
    }
    for (auto& [name, a] : entries_) {
        const auto& e = c.entry(name);
        a->setVisible(e.visible);
        a->setEnabled(c.entryUsable(name));
        // setChecked() does not emit triggered(), so copying the marks does not run the commands
        // again.
        a->setChecked(e.checked);
    }
    tMON_->setText(qs(state_.lblTMON));
    setPointSize(tMON_, state_.lblTMONFontSize);
    QPalette pal = tMON_->palette();
    // The window's normal background is handed over as the fallback colour.
    pal.setColor(QPalette::Window,
                 bgrColor(state_.tMONBackColor, palette().color(QPalette::Window)));
    tMON_->setPalette(pal);
    syncList();
    syncPanels();

    if (dialogs_.progressPanelVisible()) {
        picWIP_->show();
        picWIP_->raise();
    } else {
        picWIP_->hide();
    }
    // Raised after picWIP_, so the job panel lies on top when both are visible.
    picEXP_->setVisible(state_.picEXPVisible);
    if (state_.picEXPVisible)
        picEXP_->raise();
    cmdEXP_->setText(qs(state_.cmdEXPCaption));
    cmdEXP_->setEnabled(state_.cmdEXPEnabled);
    cmdMakeDU_->setEnabled(state_.cmdMakeDUEnabled);
    syncCombo();
    // Counts 20 pixels for a row and shows at least one: 250 gives 12 rows, 10 gives 1 instead of
    // 0.
    cmbJOBS_->setMaxVisibleItems(std::max(1, state_.cmbJOBSDropHeight / 20));
    QFont comboFont(qs(state_.cmbJOBSFont));
    // If the named family is missing, the hint steers Qt to another fixed-pitch one.
    comboFont.setStyleHint(QFont::Monospace);
    comboFont.setFixedPitch(true);
    comboFont.setPointSizeF(state_.cmbJOBSFontSize);
    cmbJOBS_->setFont(comboFont);
    setPointSize(dtpJOB_, state_.dtpJOBFontSize);
    const auto d = state_.dtpJOB;
    dtpJOB_->setDate(QDate(d.year(), d.month(), d.day()));
    syncTimers();
}

void MainWindow::syncCombo() {
    // The entries keep their number while their counts change: compare the texts.
    const auto& combo = server_.services().window().cmbJOBS;
    // The counts are compared first, so the loop reads only rows that exist in both. Refilling
    // only on a difference spares the combo a loss of its current entry at each pass.
    bool same = cmbJOBS_->count() == static_cast<int>(combo.count());
    for (size_t i = 0; same && i < combo.count(); ++i)
        same = cmbJOBS_->itemText(static_cast<int>(i)) == qs(combo.row(i).text());
    if (!same) {
        cmbJOBS_->clear();
        for (const auto& r : combo.rows())
            cmbJOBS_->addItem(qs(r.text()));
    }
    // Set after the refill, because clear() drops the current index and the first item added
    // becomes current.
    if (combo.selected())
        cmbJOBS_->setCurrentIndex(static_cast<int>(*combo.selected()));
}

std::string MainWindow::drawnControls() {
    // What the window shows once the change it has been told of is drawn.
    if (syncQueued_)
        sync();
    std::string out = "[widget cmbJOBS] rows=" + std::to_string(cmbJOBS_->count()) + "\n";
    for (int i = 0; i < cmbJOBS_->count(); ++i)
        out += platform::transcriptField(cp(cmbJOBS_->itemText(i))) + "\n";
    out += "selected=" + std::to_string(cmbJOBS_->currentIndex()) + "\n";
    // The font the combo is drawn in, and where the window stands on its screen.
    const QFontInfo font(cmbJOBS_->font());
    out += "cmbJOBS font=" + cp(font.family()) + " " + vb::Format(font.pointSizeF(), "0.##") +
           " fixed=" + (font.fixedPitch() ? "1" : "0") + "\n";
    const QRect frame = frameGeometry();
    const QScreen* screen = this->screen();
    // Without a screen the rectangle is empty and is reported as "0,0 0x0".
    const QRect room = screen ? screen->availableGeometry() : QRect();
    const auto rect = [](const QRect& r) {
        return std::to_string(r.x()) + "," + std::to_string(r.y()) + " " +
               std::to_string(r.width()) + "x" + std::to_string(r.height());
    };
    out += "frmMAIN frame=" + rect(frame) + " screen=" + rect(room) + "\n";
    return out;
}

// Shrinks the window to the free area of the primary screen if needed, then centres it, frame
// included. Does nothing when there is no screen.
void MainWindow::placeOnScreen() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect room = screen->availableGeometry();
    // The window manager's frame (title bar, borders) comes on top of the window's own size;
    // before the first show it is not known yet: room for a usual one.
    QSize frame = frameGeometry().size() - geometry().size();
    if (frame.isEmpty())
        frame = QSize(16, 48);
    // In a room of 1024 x 768 with the estimated frame, the limit is 1008 x 720, so 1200 x 900 is
    // cut to that. The limit itself does not fall below 200 x 150.
    resize(size().boundedTo((room.size() - frame).expandedTo(QSize(200, 150))));
    QRect placed(QPoint(0, 0), size() + frame);
    placed.moveCenter(room.center());
    // If window and frame are still larger than the room, centring would push the title bar off
    // the screen; the top left corner is held inside instead.
    move(std::max(placed.left(), room.left()), std::max(placed.top(), room.top()));
}

void MainWindow::splashShow() {
    splash_ = new SplashWindow(server_.services().window().intro_lisWIP, state_.fontSize, this);
    // Centred over the main window.
    const QRect main = geometry();
    splash_->move(main.left() + main.width() / 2 - splash_->width() / 2,
                  main.top() + main.height() / 2 - splash_->height() / 2);
    {
        QtDialogs::Hold hold(dialogs_);
        splash_->show();
    }
    // Lets the splash be drawn now, without waiting for the caller to return to the event loop.
    QCoreApplication::processEvents();
}

// The line is not used here: the splash was given the intro_lisWIP list when it was created.
void MainWindow::splashLine(const std::string&) {}

// Can be called again without effect, as the pointer is cleared. deleteLater() leaves the deletion
// to the event loop, after events still under way.
void MainWindow::splashClose() {
    if (splash_) {
        splash_->close();
        splash_->deleteLater();
        splash_ = nullptr;
    }
}

void MainWindow::mainWindowShow() {
    QtDialogs::Hold hold(dialogs_);
    // Filled before it is shown, so the window does not first appear with old contents.
    sync();
    show();
    // Placed again once the window manager's frame is known.
    if (frameGeometry().size() != geometry().size())
        placeOnScreen();
    // Called directly because showing or placing the window need not change the central widget's
    // size, and then no resize would trigger the layout.
    layoutCentral();
}

void MainWindow::closeConfirmed() {
    // A close request that arrives while start-up runs is served when start-up has ended; one
    // that arrives while a shut-down runs (its question is open), when that one has returned.
    if (!state_.startupDone || shuttingDown_) {
        pendingClose_ = true;
        return;
    }
    // Read by closeEvent(), which close() calls before it returns, and handed to runShutdown().
    confirmedClose_ = true;
    close();
}

// Must be called after startupDone is set; otherwise closeConfirmed() would just put the request
// back in pendingClose_.
void MainWindow::startupEnded() {
    if (pendingClose_) {
        pendingClose_ = false;
        closeConfirmed();
    }
}

void MainWindow::closeEvent(QCloseEvent* e) {
    // The shut-down has already been done, so it is not run a second time.
    if (server_.ended) {
        e->accept();
        return;
    }
    // No shut-down in the middle of start-up; a close request while the shut-down itself runs
    // (its question is open) waits for it.
    if (shuttingDown_ || !state_.startupDone) {
        // The event itself is refused; only closeConfirmed() records a request to be served later.
        e->ignore();
        return;
    }
    // Events can still arrive while runShutdown() has its question open; the flag keeps a second
    // close from starting another shut-down inside the first.
    shuttingDown_ = true;
    const bool ended = runShutdown(server_, confirmedClose_);
    shuttingDown_ = false;
    // Holds for one attempt only, so a later ordinary close does not count as confirmed.
    confirmedClose_ = false;
    if (!ended) {
        e->ignore();
        queueSync();
        if (pendingClose_) {
            pendingClose_ = false;
            // Starts from the event loop, once this handler has returned, so close() is not called
            // from within closeEvent().
            QTimer::singleShot(0, this, [this] { closeConfirmed(); });
        }
        return;
    }
    // Stops the timers once the server is marked as ended, before the event loop is told to quit.
    syncTimers();
    e->accept();
    QCoreApplication::quit();
}

} // namespace vorn::shell::ui
