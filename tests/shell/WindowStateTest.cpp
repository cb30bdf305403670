// The main window's routines and helpers without Qt: the progress-bar control's geometry, the
// status-bar placement, column sizing, the progress panel, the header sort, the mouse on the
// intake list, the layout with its timers, allENABLE and the interface font size.
#include "server_fixture.h"
#include "shell_fixture.h"

#include "shell/operations_recorder.h"
#include "shell/progress_bar.h"
#include "shell/window_helpers.h"

#include <gtest/gtest.h>

using namespace vorn;
using shell::ProgressBar;
using shell::TwipRect;
using vorn::test::ServerFolder;

TEST(ProgressBar, BarWidthFollowsTheValue) {
    ProgressBar b;
    b.resize(2000, 300);
    b.setBarMin(0);
    b.setBarMax(200);
    struct Case {
        int value;
        int width;
        bool visible;
        const char* percent;
    };
    // The width is the track times the value's share of the range: 2000 * 50 / 200 = 500. A value
    // above the maximum is held at the full track and 100%. Zero hides the bar but keeps its
    // label, and the 20 that follows shows that the bar comes back.
    for (const Case c :
         {Case{50, 500, true, "25%"}, Case{200, 2000, true, "100%"}, Case{201, 2000, true, "100%"},
          Case{0, 0, false, "0%"}, Case{20, 200, true, "10%"}}) {
        SCOPED_TRACE(c.value);
        b.setBarValue(c.value);
        EXPECT_EQ(b.barVisible(), c.visible);
        // The rectangle is compared only for a visible bar, so the test sets no rule for the
        // geometry of a hidden one.
        if (c.visible) {
            EXPECT_EQ(b.bar(), (TwipRect{0, 0, c.width, 300}));
        }
        EXPECT_TRUE(b.labelVisible());
        EXPECT_EQ(b.labelText(), c.percent);
    }
    // Max = Min = 0 draws the full track whatever the value; BarText replaces the percentage.
    b.setBarMax(0);
    // Minimum and maximum are now equal, so the share cannot be computed by dividing by the range;
    // this case needs its own path.
    b.setBarValue(0);
    EXPECT_EQ(b.bar().width, 2000);
    b.setBarText("quasi");
    EXPECT_EQ(b.labelText(), "quasi");
    // Switching the percentage off hides the label even while a text of its own is set.
    b.setBarShowPercent(false);
    EXPECT_FALSE(b.labelVisible());
}

TEST(ProgressBar, OffsetModeAndRunningBlock) {
    test::ShellFixture fx;
    ProgressBar b("t", &fx.services->dialogs());
    b.setBarOffset("6");
    b.resize(3012, 312);
    // The offset, given as text, is taken off on every side: 3012 - 2 * 6 = 3000 and 312 - 2 * 6 =
    // 300.
    EXPECT_EQ(b.track(), (TwipRect{6, 6, 3000, 300}));
    // A value of 2 shows the warning box and leaves mode 0.
    b.setBarMode(2);
    EXPECT_EQ(b.barMode(), 0);
    ASSERT_EQ(fx.dialogs().entries().size(), 1u);
    EXPECT_EQ(fx.dialogs().entries()[0].box.title, "Proprietà BarMode");
    EXPECT_EQ(fx.dialogs().entries()[0].box.text,
              "Valori accettati:\r\n\r\n0:\tprogress bar\r\n1:\tinfinite bar");
    // Mode 1: a third of the track runs in WipSTEP ticks and starts again left of the track.
    b.setBarMode(1);
    b.setWipSTEP(20);
    // Choosing mode 1 and a step starts nothing; the timer follows setWipRun, both on here and off
    // at the end.
    EXPECT_FALSE(b.timerEnabled());
    b.setWipRun(true);
    EXPECT_TRUE(b.timerEnabled());
    EXPECT_TRUE(b.blockVisible());
    EXPECT_FALSE(b.barVisible());
    EXPECT_EQ(b.block().width, 1000);
    // The block is 3000 / 3 = 1000 wide and waits just outside the left end, so it slides into
    // view.
    EXPECT_EQ(b.block().left, -1000);
    b.tick();
    EXPECT_EQ(b.block().left, -900);
    // Each tick moves the block by 100, so it lands exactly on 3000, wholly past the right end.
    // The following tick restarts and moves at once, which is why the position is then -900 and
    // not -1000.
    while (b.block().left < 3000)
        b.tick();
    EXPECT_EQ(b.block().left, 3000);
    b.tick();
    EXPECT_EQ(b.block().left, -900);
    const int before = fx.dialogs().eventsRun();
    b.setBarValue(3);
    EXPECT_EQ(fx.dialogs().eventsRun(), before + 1); // every redraw lets the loop run
    b.setWipRun(false);
    EXPECT_FALSE(b.timerEnabled());
}

TEST(ProgressBar, ResizeKeepsTheBarsShare) {
    ProgressBar b;
    b.resize(1000, 200);
    b.setBarValue(5); // of 10
    EXPECT_EQ(b.bar().width, 500);
    b.resize(2000, 200);
    // The share is worked out again from the value: 5 of 10 is 500 in a track of 1000 and 1000 in
    // a track of 2000.
    EXPECT_EQ(b.bar().width, 1000);
    // The running block is laid out on resize too, even in mode 0, and parked one full width to
    // the left.
    EXPECT_EQ(b.block().left, -b.block().width);
}

TEST(WindowHelpers, StatusBarPanelPlacement) {
    const TwipRect panel{3000, 30, 1200, 300};
    const TwipRect ctl{0, 0, 400, 100};
    // Mode 3 fills the panel inside the margin: 3000 + 15, 30 + 15, 1200 - 2 * 15 and 300 - 2 *
    // 15. Mode 0 keeps the control's size at the left edge and centres it vertically: 30 + (300 -
    // 100) / 2 = 130.
    EXPECT_EQ(shell::sbarCTLINPANEL(panel, ctl, 3, 15), (TwipRect{3015, 45, 1170, 270}));
    EXPECT_EQ(shell::sbarCTLINPANEL(panel, ctl, 0, 0), (TwipRect{3000, 130, 400, 100}));
    // Mode 1 places the control at the right, 16 units short of the panel's edge: 3000 + 1200 -
    // 400 - 16 = 3784. Mode 2 centres it: 3000 + (1200 - 400) / 2 = 3400.
    EXPECT_EQ(shell::sbarCTLINPANEL(panel, ctl, 1, 0), (TwipRect{3784, 130, 400, 100}));
    EXPECT_EQ(shell::sbarCTLINPANEL(panel, ctl, 2, 0), (TwipRect{3400, 130, 400, 100}));
    // Mode 4 stretches the width as mode 3 does but keeps the control's height of 100.
    EXPECT_EQ(shell::sbarCTLINPANEL(panel, ctl, 4, 15), (TwipRect{3015, 45, 1170, 100}));
    // An unknown mode gives the control's rectangle back unchanged, whereas a panel without width
    // gives no rectangle, so callers have to test the result before using it.
    EXPECT_EQ(shell::sbarCTLINPANEL(panel, ctl, 9, 0), ctl);
    EXPECT_FALSE(shell::sbarCTLINPANEL({3000, 30, 0, 300}, ctl, 3, 15).has_value());
}

TEST(WindowHelpers, AutosizeLeavesHiddenColumnsHidden) {
    platform::ListTable t("lvwX");
    t.setColumns({"#", "nascosta", "nome lungo"});
    t.setColumnWidth(1, 0);
    t.add({"1", "segreto lunghissimo", "ab"});
    t.add({"22", "x", "abcdefghijkl"});
    // A fixed 100 per character replaces font metrics, which makes the expected widths exact.
    auto measure = [](std::string_view s) { return static_cast<int>(s.size()) * 100; };
    shell::lvwAUTOSIZE(t, measure, false);
    // The widest text decides: "22" gives 200 in the first column, and in the third the 12-letter
    // cell beats the 10-letter header. Width 0 marks a hidden column, so the 19 letters in the
    // second one must not open it.
    EXPECT_EQ(t.columns()[0].width, 200 + shell::kAutosizeMargin);
    EXPECT_EQ(t.columns()[1].width, 0);
    EXPECT_EQ(t.columns()[2].width, 1200 + shell::kAutosizeMargin);
    EXPECT_TRUE(t.visible());
}

TEST(WindowHelpers, FolderPickerAnswersEmptyWhenCancelled) {
    // The scripted answers are used up in order, one per dialog: the first call is cancelled, the
    // second picks the folder.
    test::ShellFixture fx({"Cancel", "folder:/srv/dati"});
    EXPECT_EQ(shell::browseFOLDER(fx.services->dialogs(), "/srv", "Scegli"), "");
    EXPECT_EQ(shell::browseFOLDER(fx.services->dialogs(), "/srv", "Scegli"), "/srv/dati");
}

TEST(MainWindow, ProgressLinesOnlyWhileThePanelIsVisible) {
    ServerFolder f;
    auto& w = f.srv().window();
    auto& lis = f.svc().window().lisWIP;
    // Taken before the call, so a hidden panel can be shown to cost neither a line nor a turn of
    // the event loop.
    const int events = f.dialogsPtr->eventsRun();
    w.wipWARN("nascosto");
    EXPECT_EQ(lis.count(), 0u);
    EXPECT_EQ(f.dialogsPtr->eventsRun(), events); // no yield either
    w.wipSIGN(true);
    f.clockPtr->advanceMilliseconds(2500);
    w.wipWARN("primo passo");
    ASSERT_EQ(lis.count(), 1u);
    // The prefix is the time since wipSIGN(true) in seconds, padded to five digits, with a decimal
    // comma: 2500 ms gives 00002,5.
    EXPECT_EQ(lis.row(0).text(), "00002,5 primo passo");
    EXPECT_EQ(lis.selected(), 0u);
    for (int i = 0; i < 1001; ++i)
        w.wipWARN("riga " + std::to_string(i));
    // One line was there and 1001 more were added, but the list holds 1001. New lines go to the
    // end and the oldest leaves from the top, so "primo passo" is gone and "riga 0" is first.
    EXPECT_EQ(lis.count(), 1001u);
    EXPECT_EQ(lis.row(0).text(), "00002,5 riga 0");
    // An operation that crosses midnight keeps counting up.
    f.clockPtr->set(platform::DateTime::ymd(2025, 4, 7, 23, 59, 59));
    // Opening the panel again restarts the count. From 23:59:59 to 00:00:01 two seconds pass,
    // although the time of day has become smaller.
    w.wipSIGN(true);
    f.clockPtr->set(platform::DateTime::ymd(2025, 4, 8, 0, 0, 1));
    w.wipWARN("dopo mezzanotte");
    EXPECT_EQ(lis.row(lis.count() - 1).text(), "00002,0 dopo mezzanotte");
    w.wipSIGN(false);
    EXPECT_FALSE(f.svc().dialogs().progressPanelVisible());
}

namespace {

// Three waiting documents into the store, listed in `t` and shown by it.
void fillIntake(shell::Services& svc, platform::ListTable& t) {
    // The order has to match the cells documentRow builds: the tests rely on the file date in
    // column 3 and its sortable key in column 10.
    t.setColumns({"#", "[FILE] file name", "fac", "file date", "tar", "cli", "id", "trk", "CAP|BAC",
                  "CAP", "DATA", "PAG|PAG"});
    struct Doc {
        const char *number, *name;
        int pages;
        const char *date, *tariff, *dateKey, *pageKey;
    };
    // Sorting the displayed dates as text would put 15/12/2024 after 07/04/2025, while the keys
    // put it first in ascending order, so the two ways of sorting cannot be mistaken for each
    // other. The page counts 3, 12 and 2 do the same for text against numbers.
    for (const Doc& d : {Doc{"1", "b.txt", 3, "07/04/2025", "PT", "20250407", "0003"},
                         Doc{"2", "a.txt", 12, "01/03/2025", "RS", "20250301", "0012"},
                         Doc{"3", "c.txt", 2, "15/12/2024", "AR", "20241215", "0002"}}) {
        records::WaitingDocument w;
        w.metaName = d.name;
        w.pages = d.pages;
        w.fileTime = d.date;
        w.tariff = d.tariff;
        w.client = "NF";
        w.dateKey = d.dateKey;
        w.pageKey = d.pageKey;
        // The document is moved into the store, so w must not be read afterwards; the row is built
        // from the stored one through the entry.
        const shell::ListedDocument e{svc.waiting().add(std::move(w)), d.number, ""};
        t.add(shell::documentRow(svc.waiting().document(e), e));
        // Row and entry are appended together, so the same position in the table and in its list
        // means the same document.
        svc.waiting().list(t.name()).entries.push_back(e);
    }
}

std::vector<std::string> column(const platform::ListTable& t, size_t c) {
    std::vector<std::string> out;
    for (const auto& r : t.rows())
        out.push_back(r.cell(c));
    return out;
}

} // namespace

TEST(MainWindow, HeaderClickSortsAndFlipsTheOrder) {
    ServerFolder f;
    auto& w = f.srv().window();
    auto& t = f.svc().window().lvwFILE;
    fillIntake(f.svc(), t);
    // The file date sorts by its date key: descending first, then ascending.
    ASSERT_TRUE(w.columnClick(t, 3));
    // The date key column is compared instead of the clicked one, since its text order is also the
    // order in time.
    EXPECT_EQ(column(t, 10), (std::vector<std::string>{"20250407", "20250301", "20241215"}));
    ASSERT_TRUE(w.columnClick(t, 3));
    EXPECT_EQ(column(t, 10), (std::vector<std::string>{"20241215", "20250301", "20250407"}));
    // "fac" then sorts the page counts as text, opposite to the last order.
    ASSERT_TRUE(w.columnClick(t, 2));
    // The flip works on the last order used, even when another column is clicked: ascending
    // becomes descending. As text "12" is the smallest, because '1' comes before '2' and '3'.
    EXPECT_EQ(column(t, 2), (std::vector<std::string>{"3", "2", "12"}));
    // Per-job lists other than PT, RS and AR do not sort.
    auto& jo = f.svc().window().lvwJO;
    fillIntake(f.svc(), jo);
    // A refused click returns false and leaves the rows in the order they were added; the AR list
    // accepts its click even though it is empty.
    EXPECT_FALSE(w.columnClick(jo, 3));
    EXPECT_EQ(column(jo, 1), (std::vector<std::string>{"b.txt", "a.txt", "c.txt"}));
    EXPECT_TRUE(w.columnClick(f.svc().window().lvwAR, 1));
}

TEST(MainWindow, ShiftClickOpensTheDocumentThatExists) {
    ServerFolder f;
    ASSERT_TRUE(f.start().running);
    auto& w = f.srv().window();
    auto& t = f.svc().window().lvwFILE;
    fillIntake(f.svc(), t);
    // Only the text file of row 0 exists, with no PDF beside it, so the right-button click below
    // has nothing to open.
    test::TestFolder::write(f.dir / "shares/intake/qmz_ftp/b.txt", "meta");
    const std::string pathFTP = f.srv().settings().general.pathFTP;
    // Right button with Shift and the PDF missing: only the selection.
    w.lvwFILE_MouseDown(0, shell::MouseButton::Right, true, false, false, pathFTP);
    EXPECT_EQ(t.selected(), 0u);
    EXPECT_TRUE(f.runnerPtr->started.empty());
    // Shift with another modifier, or no Shift: only the selection.
    w.lvwFILE_MouseDown(1, shell::MouseButton::Left, true, true, false, pathFTP);
    w.lvwFILE_MouseDown(0, shell::MouseButton::Left, false, false, false, pathFTP);
    EXPECT_TRUE(f.runnerPtr->started.empty());
    // Beside the rows nothing happens.
    w.lvwFILE_MouseDown(std::nullopt, shell::MouseButton::Left, true, false, false, pathFTP);
    // An empty row index stands for a click outside the rows; it leaves the earlier selection of
    // row 0 in place.
    EXPECT_EQ(t.selected(), 0u);
    // Left with Shift opens the .txt.
    w.lvwFILE_MouseDown(0, shell::MouseButton::Left, true, false, false, pathFTP);
    ASSERT_EQ(f.runnerPtr->started.size(), 1u);
    // The document's full path is the last element of the recorded command.
    EXPECT_EQ(f.runnerPtr->started[0].back(), (f.dir / "shares/intake/qmz_ftp/b.txt").string());
}

TEST(MainWindow, ResizeGivesTheTimersBackAndLaysOut) {
    ServerFolder f;
    ASSERT_TRUE(f.start().running);
    auto& w = f.srv().window();
    ASSERT_TRUE(w.timAUTO.enabled);
    bool timersDuring = true;
    w.onChange = [&] {
        if (w.layout.lists.width == 12000)
            timersDuring = timersDuring && (w.timAUTO.enabled || w.timALL.enabled);
    };
    shell::WindowMetrics m;
    m.innerWidth = 12000;
    m.innerHeight = 9000;
    m.toolbarHeight = 600;
    w.Form_Resize(m);
    // The cycle timer was running before the resize and must be running after it, while timALL
    // must end up off.
    EXPECT_TRUE(w.timAUTO.enabled);
    EXPECT_FALSE(w.timALL.enabled);
    const auto& l = w.layout;
    // The areas are stacked without gaps: toolbar height 600, then tMON, the lists, sBAR, and hBAR
    // ending at 9000. The lists take whatever height is left, which the checks below follow from
    // edge to edge.
    EXPECT_EQ(l.tMON, (TwipRect{0, 600, 12000, m.tMONHeight}));
    EXPECT_EQ(l.hBAR, (TwipRect{0, 9000 - m.hBARHeight, 12000, m.hBARHeight}));
    EXPECT_EQ(l.sBAR.top + l.sBAR.height, l.hBAR.top);
    EXPECT_EQ(l.lists.top, 600 + m.tMONHeight);
    EXPECT_EQ(l.lists.top + l.lists.height, l.sBAR.top);
    // The progress panel takes 60% of each side and is centred: 12000 * 0.6 = 7200 with 2400 on
    // either side, and 9000 * 0.6 = 5400 with 1800 above and below.
    EXPECT_EQ(l.picWIP, (TwipRect{2400, 1800, 7200, 5400}));
    // Positions inside the panel are relative to it, so the button's right edge is measured
    // against 7200 and not against the window.
    EXPECT_EQ(l.no_cmdHIDE.left + l.no_cmdHIDE.width, 7200 - 32);
    // A margin of 150 on both sides leaves 7200 - 300 = 6900; the height loses the title as well
    // as the two margins.
    EXPECT_EQ(l.lisWIP,
              (TwipRect{150, m.wipTitleHeight + 150, 6900, 5400 - m.wipTitleHeight - 300}));
    EXPECT_EQ(l.picEXP.top, 32);
    EXPECT_EQ(l.picEXP.left + l.picEXP.width, 12000 - 32);
    // The two bars share the full height of picBAR. In the status area below, myPBA2 ends where
    // myPBA1 begins and myPBA0 reaches the bottom edge.
    EXPECT_EQ(l.pBAR.height + l.aBAR.height, l.picBAR.height);
    EXPECT_EQ(l.myPBA0.top + l.myPBA0.height, m.statHeight);
    EXPECT_EQ(l.myPBA2.top + l.myPBA2.height, l.myPBA1.top);
}

TEST(MainWindow, AllEnableStopsTheCycleOnAnEmptyPool) {
    ServerFolder f;
    int routed = 0;
    test::OperationsRecorder rec;
    // The recorder is plugged in before start(), so start-up already goes through it; the counter
    // is set back to 0 afterwards to leave those calls out.
    f.srv().operations().intake = &rec;
    rec.calls.updateLIST = [&] { ++routed; };
    ASSERT_TRUE(f.start().running);
    auto& w = f.srv().window();
    auto& c = f.srv().commands();
    routed = 0;
    // Across the three calls 1 switches a group off, 2 switches it on and 0 leaves it alone. The
    // third argument governs buttons 5 to 7.
    w.allENABLE(1, 1, 1);
    EXPECT_FALSE(w.timAUTO.enabled);
    EXPECT_FALSE(c.buttonUsable(1));
    EXPECT_FALSE(c.button(2).enabled);
    EXPECT_FALSE(c.button(2).pressed);
    for (int b = 5; b <= 7; ++b)
        EXPECT_FALSE(c.button(b).enabled);
    EXPECT_EQ(routed, 1); // the view is reset
    w.allENABLE(0, 0, 2);
    for (int b = 5; b <= 7; ++b)
        EXPECT_TRUE(c.button(b).enabled);
    // Switching only buttons 5 to 7 on does not refresh the list again, so the count stays at 1.
    EXPECT_EQ(routed, 1);
    w.allENABLE(2, 2, 0);
    EXPECT_TRUE(w.timAUTO.enabled);
    EXPECT_TRUE(c.button(2).enabled);
}

TEST(MainWindow, BoxLabelTableAndFontSize) {
    platform::ListTable t;
    shell::MainWindowState::initLVWDATA(t);
    // Columns 6 to 33 form seven groups of four, which puts "EU #1" at 9 and "EU #7" at 9 + 6 * 4
    // = 33. The totals begin at 34, and from 41 the header is the column's own index.
    ASSERT_EQ(t.columns().size(), 51u);
    EXPECT_EQ(t.columns()[5].header, "data spediz");
    EXPECT_EQ(t.columns()[6].header, "scagl #1");
    EXPECT_EQ(t.columns()[9].header, "EU #1");
    EXPECT_EQ(t.columns()[33].header, "EU #7");
    EXPECT_EQ(t.columns()[34].header, "tot #1");
    EXPECT_EQ(t.columns()[40].header, "id scatola");
    EXPECT_EQ(t.columns()[41].header, "#41");
    EXPECT_EQ(t.columns()[50].header, "#50");
    // Up to 100 dpi the size is 10 and from 120 it is 9; the test leaves open where between them
    // it changes.
    for (const auto& [dpi, size] :
         {std::pair{96.0, 10.0}, {100.0, 10.0}, {120.0, 9.0}, {144.0, 9.0}})
        EXPECT_EQ(shell::dpiREAD(dpi), size) << dpi;
}

TEST(MainWindow, NeedToUpdateComparesTheListWithTheFolder) {
    ServerFolder f;
    auto& w = f.srv().window();
    auto& t = f.svc().window().lvwFILE;
    fillIntake(f.svc(), t); // b.txt, a.txt, c.txt
    const auto folder = f.dir / "cmp";
    // A document counts only when both its .txt and its .pdf are present. The d pair is therefore
    // new, while e.txt without a PDF is not reported.
    for (const char* n : {"a.txt", "a.pdf", "b.txt", "b.pdf", "d.txt", "d.pdf", "e.txt"})
        test::TestFolder::write(folder / n, "");
    EXPECT_TRUE(w.needToUPDATE(f.svc().peRC() + "cmp"));
    // c.txt is listed but has no files in the folder, so it goes to the removals; a difference in
    // either direction is enough for the answer true.
    EXPECT_EQ(column(f.svc().window().lis2DEL, 0), std::vector<std::string>{"c.txt"});
    EXPECT_EQ(column(f.svc().window().lis2ADD, 0), std::vector<std::string>{"d.txt"});
    test::TestFolder::write(folder / "c.txt", "");
    test::TestFolder::write(folder / "c.pdf", "");
    std::filesystem::remove(folder / "d.txt");
    // With its pair written, c matches the list again. Removing d.txt leaves a lone d.pdf, which
    // counts no more than the lone e.txt, so both sides agree.
    EXPECT_FALSE(w.needToUPDATE(f.svc().peRC() + "cmp"));
}
