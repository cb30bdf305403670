// The Qt main window in-process over a whole server in a scratch program folder: the toolbar
// and menus drawn from the catalogue, a click that goes back to the command bar, the header
// sort, the status panels, the progress panel's close button, and the close button with the
// exit question (Cancel keeps the window, OK ends it).
#include "shell/server_fixture.h"

#include "shell/about.h"
#include "shell/commands.h"
#include "shell/ui/about_dialog.h"
#include "shell/ui/main_window.h"
#include "shell/ui/qt_dialogs.h"
#include "shell/ui/qt_text.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScrollBar>
#include <QTableView>
#include <QToolBar>

#include <gtest/gtest.h>

using namespace vorn;
using vorn::shell::ui::qs;

namespace {

struct WindowSite {
    explicit WindowSite(std::vector<std::string> answers = {}) {
        auto scripted = std::make_unique<platform::ScriptedDialogs>(
            std::move(answers), (folder.dir / "transcript.txt").string(),
            [](int code) { throw test::ServerExit{code}; });
        auto qt = std::make_unique<shell::ui::QtDialogs>(std::move(scripted));
        dialogs = qt.get();
        shell::Server::Options o;
        o.programFolder = folder.dir.path();
        o.clock =
            std::make_unique<platform::ManualClock>(platform::DateTime::ymd(2025, 4, 7, 9, 5, 3));
        o.dialogs = std::move(qt);
        server = std::make_unique<shell::Server>(std::move(o));
        window = std::make_unique<shell::ui::MainWindow>(*server, *dialogs);
        result = shell::runStartup(*server, *window);
        QApplication::processEvents();
    }
    ~WindowSite() {
        window.reset();
        server.reset();
    }

    QAction* button(const char* caption) {
        for (QAction* a : window->findChild<QToolBar*>("tBAR")->actions())
            if (a->text() == qs(caption))
                return a;
        return nullptr;
    }
    QAction* entry(const char* name) { return window->findChild<QAction*>(name); }
    bool hasLabel(const std::string& text) {
        for (QLabel* l : window->findChildren<QLabel*>())
            if (l->text() == qs(text))
                return true;
        return false;
    }

    test::ServerFolder folder;
    shell::ui::QtDialogs* dialogs = nullptr;
    std::unique_ptr<shell::Server> server;
    std::unique_ptr<shell::ui::MainWindow> window;
    shell::StartupResult result;
};

} // namespace

TEST(Window, ToolbarAndMenusFollowTheCatalogueAndTheState) {
    WindowSite s;
    ASSERT_TRUE(s.result.running);
    EXPECT_EQ(s.window->windowTitle(), qs("Vorn® SERVER ZIRA"));
    EXPECT_TRUE(s.window->isVisible());
    for (const auto& b : shell::toolbarButtons()) {
        if (b.style == shell::ButtonStyle::Separator)
            continue;
        QAction* a = s.button(b.caption);
        ASSERT_NE(a, nullptr) << b.caption;
        EXPECT_EQ(a->isVisible(), b.shown) << b.caption;
    }
    // Automatic mode is on (avviARE's default): button 2 pressed, F3 checked.
    QAction* autoButton = s.button("Auto");
    EXPECT_TRUE(autoButton->isChecked());
    EXPECT_TRUE(s.entry("f_AUTO")->isChecked());
    EXPECT_EQ(s.entry("f_AUTO")->shortcut(), QKeySequence("F3"));
    // A click goes through the command bar: manual mode, the job panel shows.
    autoButton->trigger();
    QApplication::processEvents();
    EXPECT_FALSE(s.server->window().timAUTO.enabled);
    EXPECT_FALSE(autoButton->isChecked());
    EXPECT_FALSE(s.entry("f_AUTO")->isChecked());
    EXPECT_TRUE(s.window->findChild<QWidget*>("picEXP")->isVisible());
    // The hidden report-test entry is present but never shown; the menus carry their captions.
    ASSERT_NE(s.entry("f_REPORT"), nullptr);
    EXPECT_FALSE(s.entry("f_REPORT")->isVisible());
    QStringList menus;
    for (QAction* m : s.window->menuBar()->actions())
        menus << m->text();
    EXPECT_EQ(menus, (QStringList{"&File", "&Tracciatura", "&Backup", "&Strumenti", "&?"}));
    // Status panels: the timer interval and the waiting documents.
    EXPECT_TRUE(s.hasLabel("10.000"));
    EXPECT_TRUE(s.hasLabel("0"));
    EXPECT_TRUE(s.hasLabel(" tutti i documenti in attesa"));
}

TEST(Window, HeaderClickSortsTheShownList) {
    WindowSite s;
    ASSERT_TRUE(s.result.running);
    auto& t = s.server->services().window().lvwFILE;
    t.add({"1", "b.txt", "3", "07/04/2025", "PT", "NF", "", "", "", "", "20250407", "0003"});
    t.add({"2", "a.txt", "12", "01/03/2025", "RS", "NF", "", "", "", "", "20250301", "0012"});
    QApplication::processEvents();
    auto* view = s.window->findChild<QTableView*>("lvwFILE");
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->model()->rowCount(), 2);
    EXPECT_EQ(view->model()->headerData(1, Qt::Horizontal).toString(), "[FILE] file name");
    emit view->horizontalHeader()->sectionClicked(3); // "file date": by the date key, descending
    EXPECT_EQ(view->model()->index(0, 1).data().toString(), "b.txt");
    emit view->horizontalHeader()->sectionClicked(3);
    EXPECT_EQ(view->model()->index(0, 1).data().toString(), "a.txt");
}

// A rebuild of the shown list (its rows and columns made again, as every scan does) keeps the
// columns the operator scrolled to: the horizontal scroll stays where it was.
TEST(Window, ARebuildOfTheListKeepsItsHorizontalScroll) {
    WindowSite s;
    ASSERT_TRUE(s.result.running);
    auto& t = s.server->services().window().lvwFILE;
    const std::vector<std::string> headers{
        "#",   "[FILE] file name", "fac", "file date", "tar",    "cli", "id",
        "trk", "CAP|BAC",          "CAP", "DATA",      "PAG|PAG"};
    const std::vector<std::string> row{"1", "b.txt", "3", "07/04/2025", "PT",       "NF",
                                       "",  "",      "",  "",           "20250407", "0003"};
    auto rebuild = [&] {
        t.clear();
        t.clearColumns();
        t.setColumns(headers, 2400);
        t.add(row);
        QApplication::processEvents();
    };
    rebuild();
    auto* view = s.window->findChild<QTableView*>("lvwFILE");
    ASSERT_NE(view, nullptr);
    QScrollBar* bar = view->horizontalScrollBar();
    ASSERT_GT(bar->maximum(), 0) << "the columns are wider than the list";
    bar->setValue(bar->maximum());
    const int scrolled = bar->value();
    rebuild();
    EXPECT_EQ(bar->value(), scrolled);
    // Scrolled back to the left, a rebuild keeps it there.
    bar->setValue(0);
    rebuild();
    EXPECT_EQ(bar->value(), 0);
}

TEST(Window, TheOperatorClosesTheProgressPanel) {
    WindowSite s;
    ASSERT_TRUE(s.result.running);
    s.server->window().wipSIGN(true);
    QApplication::processEvents();
    auto* panel = s.window->findChild<QWidget*>("picWIP");
    ASSERT_TRUE(panel->isVisible());
    s.window->findChild<QPushButton*>("no_cmdHIDE")->click();
    QApplication::processEvents();
    EXPECT_FALSE(panel->isVisible());
    s.server->window().wipWARN("dopo la chiusura");
    EXPECT_EQ(s.server->services().window().lisWIP.count(), 0u);
}

// A line added to the progress list costs no signal to the view and no layout of the list: the
// view is given the lines at most four times a second, all at once, and then shows the last.
// What it shows then is the list's lines, in their order, with its bound of 1,001.
TEST(Window, TheProgressListShowsItsLinesAFewTimesASecond) {
    WindowSite s;
    ASSERT_TRUE(s.result.running);
    s.server->window().wipSIGN(true);
    QApplication::processEvents();
    auto* view = s.window->findChild<QWidget*>("picWIP")->findChild<QListView*>();
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(view->uniformItemSizes());
    int shown = 0;
    QObject::connect(view->model(), &QAbstractItemModel::modelReset, [&shown] { ++shown; });
    int inserted = 0;
    QObject::connect(view->model(), &QAbstractItemModel::rowsInserted, [&inserted] { ++inserted; });
    QElapsedTimer clock;
    clock.start();
    for (int i = 0; i < 3000; ++i)
        s.server->window().wipWARN("riga " + std::to_string(i)); // each runs the event loop
    const qint64 elapsed = clock.elapsed();
    EXPECT_EQ(inserted, 0);
    EXPECT_LE(shown, elapsed / 250 + 1);
    // Within the interval the view has them all.
    QElapsedTimer wait;
    wait.start();
    const auto& lines = s.server->services().window().lisWIP;
    ASSERT_EQ(lines.count(), 1001u);
    while (view->model()->rowCount() != 1001 && wait.elapsed() < 5000)
        QApplication::processEvents(QEventLoop::AllEvents, 50);
    QApplication::processEvents();
    ASSERT_EQ(view->model()->rowCount(), 1001);
    for (int r = 0; r < 1001; ++r)
        ASSERT_EQ(view->model()->index(r, 0).data().toString(),
                  qs(lines.row(static_cast<size_t>(r)).text()))
            << r;
    EXPECT_TRUE(view->model()->index(1000, 0).data().toString().endsWith("riga 2999"));
    const QRect last = view->visualRect(view->model()->index(1000, 0));
    EXPECT_TRUE(view->viewport()->rect().contains(last.center())) << "the last line is shown";
}

TEST(Window, CloseAsksAndCancelKeepsTheWindowInItsMode) {
    WindowSite s({"Cancel", "OK"});
    ASSERT_TRUE(s.result.running);
    ASSERT_TRUE(s.server->window().timAUTO.enabled);
    EXPECT_FALSE(s.window->close());
    QApplication::processEvents();
    EXPECT_TRUE(s.window->isVisible());
    EXPECT_FALSE(s.server->ended);
    EXPECT_TRUE(s.server->window().timAUTO.enabled);
    EXPECT_FALSE(s.server->window().timALL.enabled);
    EXPECT_TRUE(s.button("Auto")->isChecked());
    // f_END asks the window to close; OK ends the server.
    s.entry("f_END")->trigger();
    QApplication::processEvents();
    EXPECT_TRUE(s.server->ended);
    EXPECT_FALSE(s.window->isVisible());
    const std::string t = test::TestFolder::read(s.folder.dir / "transcript.txt");
    EXPECT_NE(t.find("Vuoi davvero uscire? | Stai per chiudere Vorn Server ZIRA\\n\\nSe non sei "
                     "certo di quello che stai\\nfacendo premi annulla. | OKCancel | Cancel"),
              std::string::npos)
        << t;
    EXPECT_NE(t.find("| OKCancel | OK"), std::string::npos);
}

TEST(Window, ThePoolAlertColourIsTheBackgroundOfTheWholeList) {
    WindowSite s;
    ASSERT_TRUE(s.result.running);
    auto& t = s.server->services().window().lvwFILE;
    auto* view = s.window->findChild<QTableView*>("lvwFILE");
    ASSERT_NE(view, nullptr);
    // A pixel of the list's empty area, below every row.
    auto emptyArea = [&] {
        QApplication::processEvents();
        const QImage image = view->viewport()->grab().toImage();
        return image.pixelColor(image.width() / 2, image.height() - 4);
    };
    const QColor plain = emptyArea();
    // The empty pool's red, with no document in the list: the alert shows all the same.
    t.setBackColor(255);
    EXPECT_EQ(emptyArea(), QColor(255, 0, 0));
    EXPECT_EQ(view->palette().color(QPalette::Base), QColor(255, 0, 0));
    // With documents the rows carry no colour of their own and their text stays readable.
    t.add({"1", "b.txt", "3", "07/04/2025", "PT", "NF", "", "", "", "", "20250407", "0003"});
    EXPECT_EQ(emptyArea(), QColor(255, 0, 0));
    EXPECT_FALSE(view->model()->index(0, 1).data(Qt::BackgroundRole).isValid());
    EXPECT_EQ(view->palette().color(QPalette::Text), QColor(Qt::black));
    // The low pool's orange (&H3478FF), then the window colour again.
    t.setBackColor(0x3478FF);
    EXPECT_EQ(emptyArea(), QColor(255, 120, 52));
    t.setBackColor(platform::ListTable::kWindowBackground);
    EXPECT_EQ(emptyArea(), plain);
}

TEST(Window, TheAboutBoxWritesAtTheWindowsTextSize) {
    WindowSite site;
    const double size = site.server->window().fontSize;
    EXPECT_EQ(site.window->font().pointSizeF(), size);
    shell::AboutBox box(site.server->services());
    box.load();
    shell::ui::AboutDialog dialog(box, site.window.get());
    EXPECT_EQ(dialog.font().pointSizeF(), size);
    // The tab captions and the lists inherit it.
    for (QWidget* w : dialog.findChildren<QWidget*>("lvwINFO"))
        EXPECT_EQ(w->font().pointSizeF(), size);
}
