/*
 * Holds what the main window displays and changes it without drawing anything: routines write
 * plain members, the hidden tables of the services or the status texts, and those that alter
 * members end in changed(), which tells the attached window. The constructor loads the designed
 * values and a first layout; Form_Resize later recomputes that layout through the same function,
 * formLayout. Operator clicks enter through the callbacks set in registerControls and go through
 * runOperation to the bound operations, whose pointers may be null. Mode changes requested
 * elsewhere come back through MainWindowView to showMode, which swaps the two timers and the look
 * of the window together.
 */
#include "shell/main_window_state.h"

#include "platform/codec.h"
#include "platform/vb_format.h"
#include "platform/vb_text.h"
#include "shell/daily_log.h"
#include "shell/services.h"
#include "shell/settings_readers.h"

#include <algorithm>
#include <cstdio>

namespace vorn::shell {

namespace {

// Status-bar panel widths in twips (panel 1 takes the rest of the bar).
constexpr std::array<int, 13> kPanelWidths{0,    0,   600,  600, 1100, 1800, 1200,
                                           1300, 900, 1500, 900, 700,  900};

// Common starting values of the bars; the constructor copies them and changes only what differs
// per bar.
ProgressBar::Saved mainBarSaved() {
    ProgressBar::Saved s;
    s.barForeColor = ProgressBar::kAccent;
    s.barBorderStyle = 0;
    s.barShowPercent = false;
    s.textFont = "Segoe UI";
    s.textFontSize = 9.75;
    return s;
}

// The per-job lists that keep their widths: the lists of jobs 40 to 45 and lvwZ6.
bool keepsWidths(std::string_view name) {
    for (const char* n : {"lvwK2", "lvwK1", "lvwV1", "lvwV2", "lvwM1", "lvwM2", "lvwZ6"})
        if (name == n)
            return true;
    return false;
}

// Fixed three decimals, so 43200.5 becomes "43200.500".
std::string secondsText(double seconds) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.3f", seconds);
    return buf;
}

} // namespace

// The limit itself still counts as low: 96 and 100 give 10 points, 120 gives 9.
double dpiREAD(double logicalDpi) { return logicalDpi > 100 ? 9 : 10; }

// commands is built from the parameter ops because ops_ is declared last in the class and is not
// bound yet at that point. The order in the body matters too: panelWidth must be filled before
// panelRects() is called, and the layout must exist before the bars are resized from it.
MainWindowState::MainWindowState(Services& services, const ServerOperations& ops)
    : commands(ops), hBAR("hBAR"), aBAR("aBAR"), pBAR("pBAR"), mBAR("mBAR"), myPBA0("myPBA0"),
      myPBA1("myPBA1"), myPBA2("myPBA2"), pMERGE("pMERGE"), svc_(services), ops_(ops) {
    panelWidth = kPanelWidths;
    panelToolTip[2] = "trk cod racc buste";
    panelToolTip[3] = "trk cod racc bustoni";
    panelToolTip[4] = "timer interval (msec)";
    panelToolTip[5] = "barre timers";
    panelToolTip[6] = "attività";
    panelToolTip[7] = "data";
    panelToolTip[8] = "ora";
    panelToolTip[10] = "numero di lavori presenti";
    panelToolTip[11] = "trk cod SMART";
    panelToolTip[12] = "ultimo numero GU usato";
    registerControls();
    // Indexed by panel number, so entry 0 is a filler. Panels 7 and 8, whose tool tips are date
    // and time, get no designed text and are skipped by the loop.
    const char* designed[13] = {"", "...", "2", "3",   "timer", "5",   "6",
                                "", "",    "9", "pez", "tSM",   "tsmo"};
    for (int p = 1; p <= 12; ++p)
        if (p != 7 && p != 8)
            svc_.dialogs().setStatusText(p, designed[p]);

    platform::Dialogs* d = &svc_.dialogs();
    for (ProgressBar* b : {&hBAR, &aBAR, &pBAR, &mBAR, &myPBA0, &myPBA1, &myPBA2, &pMERGE})
        b->setDialogs(d);
    // s stays the untouched base; h, a, p, m and st are separate copies, so a value set for one
    // bar does not reach the others.
    ProgressBar::Saved s = mainBarSaved();
    ProgressBar::Saved h = s;
    h.barValue = 1;
    h.barOffset = "6";
    hBAR.load(h);
    ProgressBar::Saved a = s;
    a.barValue = 100;
    a.barOffset = "6";
    a.wipInterval = 110;
    a.wipSTEP = 12;
    a.barMode = 1;
    aBAR.load(a);
    ProgressBar::Saved p = s;
    p.barOffset = "6";
    p.barMode = 1;
    pBAR.load(p);
    ProgressBar::Saved m = s;
    m.barValue = 10;
    m.barOffset = "6";
    mBAR.load(m);
    ProgressBar::Saved st = s;
    st.wipInterval = 60;
    st.wipSTEP = 20;
    for (ProgressBar* b : {&myPBA0, &myPBA1, &myPBA2, &pMERGE})
        b->load(st);

    // The document lists: twelve columns; the per-job lists name their code in the brackets.
    auto columns = [](platform::ListTable& t, const std::string& code) {
        // Other routines rely on these positions, counted from 0: lvwFILE_MouseDown reads the file
        // name from column 1, and columnClick replaces column 3 by column 10. Moving a column
        // means changing them as well.
        t.setColumns({"#", "[" + code + "] file name", "fac", "file date", "tar", "cli", "id",
                      "trk", "CAP|BAC", "CAP", "DATA", "PAG|PAG"});
    };
    columns(svc_.window().lvwFILE, "FILE");
    svc_.window().lvwFILE.setToolTip("shift click SX vedi txt |  shift click DX vedi pdf");
    // Cutting three characters leaves the code for the heading: "lvwK2" gives "[K2] file name". A
    // list name must therefore have at least three characters, or substr throws.
    for (platform::ListTable* t : svc_.window().jobLists())
        columns(*t, t->name().substr(3));

    dtpJOB = svc_.clock().today();
    // Estimate used until a window binds its font metrics: 105 twips per byte, so a 10-letter
    // ASCII name measures 1050. An accented letter in UTF-8 counts as two bytes.
    measure = [](std::string_view text) { return static_cast<int>(text.size()) * 105; };
    layout = formLayout(metrics, panelRects());
    // The bars have their designed sizes from the start, so values set before the window is
    // laid out are drawn.
    hBAR.resize(layout.hBAR.width, layout.hBAR.height);
    pBAR.resize(layout.pBAR.width, layout.pBAR.height);
    aBAR.resize(layout.aBAR.width, layout.aBAR.height);
    mBAR.resize(layout.mBAR.width, layout.mBAR.height);
    for (ProgressBar* b : {&myPBA0, &myPBA1, &myPBA2})
        b->resize(layout.myPBA0.width, layout.myPBA0.height);
    // The merge bar has no rectangle in WindowLayout, so it gets a fixed size here and Form_Resize
    // leaves it alone.
    pMERGE.resize(4500, 300);
    for (ProgressBar* b : {&hBAR, &aBAR, &pBAR, &mBAR, &myPBA0, &myPBA1, &myPBA2, &pMERGE})
        b->refresh();
}

// Lays the panels side by side from the left. With the designed widths, panels 2 to 12 take 11500
// twips, so an inner width of 17010 leaves 5510 for panel 1. Entry 0 stays an empty rectangle so
// that the index equals the panel number.
std::array<TwipRect, 13> MainWindowState::panelRects() const {
    std::array<TwipRect, 13> r{};
    int others = 0;
    for (int p = 2; p <= 12; ++p)
        others += panelWidth[p];
    // Panel 1 never gets narrower than 1500 twips; when the window is too small for that, the row
    // of panels extends past its right edge instead.
    const int first = std::max(1500, metrics.innerWidth - others);
    int left = 0;
    for (int p = 1; p <= 12; ++p) {
        const int w = p == 1 ? first : panelWidth[p];
        r[p] = {left, 0, w, metrics.sBARHeight};
        left += w;
    }
    return r;
}

// The strips at the top and bottom are placed first and the lists get what remains. With the
// default metrics hBAR starts at 10200 - 120 = 10080, sBAR at 10080 - 330 = 9750, and the lists
// run from 420 for 9330 twips. Nothing is clamped, so a very low window can give the lists a
// negative height.
WindowLayout formLayout(const WindowMetrics& m, const std::array<TwipRect, 13>& panels) {
    WindowLayout l;
    const int w = m.innerWidth, h = m.innerHeight;
    l.tMON = {0, m.toolbarHeight, w, m.tMONHeight};
    l.hBAR = {0, h - m.hBARHeight, w, m.hBARHeight};
    l.sBAR = {0, l.hBAR.top - m.sBARHeight, w, m.sBARHeight};
    const int listTop = m.toolbarHeight + m.tMONHeight;
    l.lists = {0, listTop, w, l.sBAR.top - listTop};

    // Statistics panel: the title at the top, the three bars stacked up from the bottom.
    l.lblTIT = {0, 0, m.statWidth, m.statTitleHeight};
    l.myPBA0 = {0, m.statHeight - m.statBarHeight, m.statWidth, m.statBarHeight};
    l.myPBA1 = {0, l.myPBA0.top - m.statBarHeight, m.statWidth, m.statBarHeight};
    l.myPBA2 = {0, l.myPBA1.top - m.statBarHeight, m.statWidth, m.statBarHeight};

    // Progress panel: three fifths of the window, centred.
    const int pw = w * 3 / 5, ph = h * 3 / 5;
    // Default metrics give a panel of 10206 by 6120 at left 3402, top 2040. The three rectangles
    // that follow are relative to this panel, not to the window.
    l.picWIP = {(w - pw) / 2, (h - ph) / 2, pw, ph};
    l.no_cmdHIDE = {pw - m.wipCloseWidth - 32, 0, m.wipCloseWidth, m.wipCloseHeight};
    l.wipTitle = {0, 0, l.no_cmdHIDE.left, m.wipTitleHeight};
    // A margin of 150 on each side: the list starts 150 below the title, and the 300 taken from
    // the height covers the top and bottom margins.
    l.lisWIP = {150, m.wipTitleHeight + 150, pw - 300, ph - (m.wipTitleHeight + 300)};

    // The bars of panels 5 and 6 (placement code 3, no margin).
    const TwipRect none{};
    // When sbarCTLINPANEL yields no rectangle, the bar falls back to an empty one at the origin,
    // so the sizes derived from it below become zero too.
    l.picBAR = sbarCTLINPANEL(panels[5], none, 3, 0).value_or(none);
    l.mBAR = sbarCTLINPANEL(panels[6], none, 3, 0).value_or(none);
    l.pBAR = {0, 0, l.picBAR.width, l.picBAR.height / 2};
    // Takes the remainder rather than a second half, so an odd height loses nothing: 331 splits
    // into 165 for pBAR and 166 for aBAR.
    l.aBAR = {0, l.picBAR.height / 2, l.picBAR.width, l.picBAR.height - l.picBAR.height / 2};

    // Job panel: 32 twips from the top and from the right edge.
    l.picEXP = {w - 32 - m.expWidth, 32, m.expWidth, m.expHeight};
    return l;
}

// The first changed() lets the window see both timers off and the new layout before processEvents
// runs other handlers. The saved states are then put back, which replaces whatever those handlers
// set on timALL or timAUTO.
void MainWindowState::Form_Resize(const WindowMetrics& m) {
    const bool all = timALL.enabled, autoOn = timAUTO.enabled;
    timALL.enabled = false;
    timAUTO.enabled = false;
    // Must come before panelRects(), which reads the inner width from the stored metrics and not
    // from the parameter.
    metrics = m;
    layout = formLayout(m, panelRects());
    hBAR.resize(layout.hBAR.width, layout.hBAR.height);
    pBAR.resize(layout.pBAR.width, layout.pBAR.height);
    aBAR.resize(layout.aBAR.width, layout.aBAR.height);
    mBAR.resize(layout.mBAR.width, layout.mBAR.height);
    myPBA0.resize(layout.myPBA0.width, layout.myPBA0.height);
    myPBA1.resize(layout.myPBA1.width, layout.myPBA1.height);
    myPBA2.resize(layout.myPBA2.width, layout.myPBA2.height);
    changed();
    svc_.dialogs().processEvents();
    timALL.enabled = all;
    timAUTO.enabled = autoOn;
    changed();
}

// Only showing writes the start time, as text in the tag of lisWIP; hiding leaves the last one
// there.
void MainWindowState::wipSIGN(bool show) {
    if (show)
        svc_.window().lisWIP.setTag(secondsText(svc_.clock().timer()));
    svc_.dialogs().showProgressPanel(show);
    changed();
}

// A line sent while the panel is hidden is dropped, not kept for later.
void MainWindowState::wipWARN(std::string_view text, bool select) {
    platform::Dialogs& d = svc_.dialogs();
    if (!d.progressPanelVisible())
        return;
    wipADD(svc_.window().lisWIP, text, select, svc_.clock(), d, "00000.0");
}

void MainWindowState::listeVISIBLE(bool visible) {
    svc_.window().lvwFILE.setVisible(visible);
    for (platform::ListTable* t : svc_.window().jobLists())
        t->setVisible(visible);
}

void MainWindowState::listeAUTOSIZE() {
    lvwAUTOSIZE(svc_.window().lvwFILE, measure, false);
    for (platform::ListTable* t : svc_.window().jobLists())
        if (!keepsWidths(t->name()))
            lvwAUTOSIZE(*t, measure, false);
}

// Clearing goes through the waiting store as well as the table, because the documents behind a
// list are kept there under the list's name.
void MainWindowState::initLVWCLEAR() {
    for (platform::ListTable* t : svc_.window().jobLists())
        clearList(svc_.waiting(), *t);
}

// The headings add up as 6 fixed ones, 7 groups of 4, 7 more fixed ones and 10 numbered ones, 51
// in all. The numbered ones match their position counted from 0: "#41" is column 41, after 6 + 28
// + 7 others. Adding a heading before them breaks that match.
void MainWindowState::initLVWDATA(platform::ListTable& list) {
    list.clear();
    std::vector<std::string> h{"#", "prodotto", "CMP", "mittente", "SAP", "data spediz"};
    for (int k = 1; k <= 7; ++k) {
        const std::string n = std::to_string(k);
        for (const char* c : {"scagl #", "AM #", "CP #", "EU #"})
            h.push_back(c + n);
    }
    for (const char* c : {"tot #1", "da CAP a CAP", "bacino", "destin", "bcod primo inv",
                          "bcod ult inv", "id scatola"})
        h.emplace_back(c);
    for (int k = 41; k <= 50; ++k)
        h.push_back("#" + std::to_string(k));
    list.setColumns(h);
}

void MainWindowState::initTestCOLORS() {
    platform::WindowState& w = svc_.window();
    // In BGR order the two low bytes are green and red, both full here, which gives yellow.
    for (platform::ListTable* t : {&w.lvwDATA, &w.lvwDA8, &w.lvwDA9})
        t->setBackColor(0x0000FFFF);
}

// The three arguments are applied in order, and a later one can override an earlier one: disabling
// the commands also stops timAUTO and switches to manual mode, even if timers was 2. With the
// commands disabled, any non-zero value of lists also rebuilds the main view through primoACCESSO.
void MainWindowState::allENABLE(int timers, int commandsState, int lists) {
    if (timers != 0)
        timAUTO.enabled = timers == 2;
    if (commandsState != 0) {
        commands.setButtonEnabled(1, commandsState == 2);
        commands.setButtonEnabled(2, commandsState == 2);
        if (commandsState == 1) {
            timAUTO.enabled = false;
            commands.setButtonPressed(2, false);
            setAUTO(false, true, kNotInContext);
        }
    }
    if (lists != 0) {
        for (int b = 5; b <= 7; ++b)
            commands.setButtonEnabled(b, lists == 2);
        if (commandsState == 1)
            primoACCESSO();
    }
    changed();
}

void MainWindowState::formBackCOLOR(uint32_t colour) {
    formBackColor = colour;
    tMONBackColor = colour;
    changed();
}

// Compares by .txt name in both directions. If the list holds A.txt and the folder holds only the
// pair B.txt and B.pdf, A.txt goes to lis2DEL, B.txt to lis2ADD, and the answer is true. A
// document whose .pdf has gone counts as missing from the folder. The four tables are emptied
// first, so they keep the result of the latest call only.
bool MainWindowState::needToUPDATE(const std::string& folder) {
    platform::WindowState& w = svc_.window();
    svc_.window().lisJOB.clear();
    w.lisPDF.clear();
    w.lis2ADD.clear();
    w.lis2DEL.clear();
    const WaitingStore& store = svc_.waiting();
    if (const DocumentList* listed = store.find(w.lvwFILE.name()))
        for (const ListedDocument& e : listed->entries)
            w.lisJOB.add(store.document(e).metaName);
    std::string base = folder;
    if (!base.empty() && !platform::isSeparator(base.back()))
        base += "\\";
    for (const platform::FileInfo& f : svc_.files().list(base, "*.txt")) {
        // The "*.txt" pattern guarantees a four-character ending to cut off, so the subtraction
        // cannot go below zero.
        const std::string pdf = base + f.name.substr(0, f.name.size() - 4) + ".pdf";
        if (svc_.files().isFile(pdf))
            w.lisPDF.add(f.name);
    }
    auto contains = [](const platform::ListTable& t, const std::string& s) {
        return t.findText(s).has_value();
    };
    for (const platform::ListRow& r : w.lisJOB.rows())
        if (!contains(w.lisPDF, r.text()))
            w.lis2DEL.add(r.text());
    for (const platform::ListRow& r : w.lisPDF.rows())
        if (!contains(w.lisJOB, r.text()))
            w.lis2ADD.add(r.text());
    return !w.lis2DEL.empty() || !w.lis2ADD.empty();
}

// Hides the lists, lets the intake refresh them, and then shows lvwFILE alone; the per-job lists
// stay hidden. The counts for panel 10, txtTOTTag and the label must be read after updateLIST, or
// they would show the state before the scan. Without a bound intake the refresh is skipped and the
// held-back count is 0.
void MainWindowState::primoACCESSO() {
    platform::WindowState& w = svc_.window();
    cmdEXPTag = "4";
    cmdEXPEnabled = true;
    listeVISIBLE(false);
    w.no_lstLOG.setVisible(false);
    if (ops_.intake) {
        ops_.intake->updateLIST();
        ops_.intake->jobMOSTRA(4);
    }
    const size_t heldBack = ops_.intake ? ops_.intake->heldBackCount() : 0;
    svc_.dialogs().setStatusText(10, waitingCountText(w.lvwFILE.count(), heldBack));
    txtTOTTag = std::to_string(w.lvwFILE.count());
    if (ops_.jobs)
        ops_.jobs->etichettaINIZIALIZZA_ALL();
    lblTMON = " tutti i documenti in attesa" + heldBackText(heldBack);
    w.lvwFILE.setVisible(true);
    cmdEXPCaption = kNotInContext;
    cmdEXPEnabled = false;
    changed();
}

bool MainWindowState::sortsOnHeaderClick(std::string_view n) {
    return n == "lvwFILE" || n == "lvwPT" || n == "lvwRS" || n == "lvwAR";
}

bool MainWindowState::columnClick(platform::ListTable& list, size_t column) {
    if (!sortsOnHeaderClick(list.name()))
        return false;
    // The file date sorts by its date key in the hidden DATA column.
    const size_t key = column == 3 ? 10 : column;
    // The direction flips from the list's current order, whichever column was sorted before; any
    // order other than ascending turns into ascending.
    const platform::SortOrder order = list.sortOrder() == platform::SortOrder::Ascending
                                          ? platform::SortOrder::Descending
                                          : platform::SortOrder::Ascending;
    sortList(svc_.waiting(), list, key, order);
    return true;
}

void MainWindowState::lvwFILE_MouseDown(std::optional<size_t> row, MouseButton button, bool shift,
                                        bool ctrl, bool alt, const std::string& pathFTP) {
    platform::ListTable& list = svc_.window().lvwFILE;
    if (!row || *row >= list.count())
        return;
    // The row is selected on any press, before the modifier keys are looked at; only opening a
    // file depends on them.
    list.select(*row);
    const std::string& name = list.cell(*row, 1);
    if (name.size() < 4 || !shift || ctrl || alt)
        return;
    // Swaps the last four characters for the wanted extension: "A123.txt" with the right button
    // gives pathFTP + "A123.pdf". pathFTP is joined as it is, so it must already end in a
    // separator. The length test above keeps the subtraction from wrapping around.
    const std::string stem = pathFTP + name.substr(0, name.size() - 4);
    std::string file;
    if (button == MouseButton::Left)
        file = stem + ".txt";
    else if (button == MouseButton::Right)
        file = stem + ".pdf";
    else
        return;
    if (isTrue(svc_.fileEXISTS(file)))
        svc_.processes().openOrReport(file);
}

// Exactly one of timAUTO and timALL is on afterwards. The activity bar runs in both modes and
// differs only in colour. Manual mode with the job panel shown keeps the operator's pick in the
// combo; the other cases reset a non-empty combo to its first entry.
void MainWindowState::showMode(bool on, bool showJobPanel, const std::string& caption) {
    platform::ListTable& combo = svc_.window().cmbJOBS;
    if (on) {
        dtpJOB = svc_.clock().today();
        commands.setButtonPressed(2, true);
        commands.setButtonEnabled(9, false);
        commands.setButtonEnabled(10, false);
        cmdEXPCaption = caption;
        commands.setChecked("f_AUTO", true);
        aBAR.setBarForeColor(kAutoColour);
        aBAR.setWipRun(true);
        timAUTO.enabled = true;
        timALL.enabled = false;
        if (!combo.empty())
            combo.select(0);
        picEXPVisible = false;
    } else {
        commands.setButtonPressed(2, false);
        commands.setButtonEnabled(9, true);
        commands.setButtonEnabled(10, true);
        cmdEXPCaption = caption;
        commands.setChecked("f_AUTO", false);
        aBAR.setBarForeColor(kManualColour);
        aBAR.setWipRun(true);
        timAUTO.enabled = false;
        timALL.enabled = true;
        if (showJobPanel) {
            picEXPVisible = true;
        } else {
            if (!combo.empty())
                combo.select(0);
            picEXPVisible = false;
        }
    }
    changed();
}

void MainWindowState::setAUTO(bool on, bool showJobPanel, const std::string& caption) {
    if (ops_.switches)
        ops_.switches->setAUTO(on, showJobPanel, caption);
    else
        showMode(on, showJobPanel, caption);
}

// changed() follows the call whether or not runAction carried out the operation, so the window
// also redraws after a refusal.
void MainWindowState::runOperation(const std::function<void()>& op) {
    ops_.runAction(op);
    changed();
}

// The callbacks capture this and read the members when called, so operations bound after
// construction are picked up. It is also why the object must not be copied: the copy's callbacks
// would act on the original. The click callbacks use the operation pointer without a test, so a
// caller must ask enabled first.
void MainWindowState::registerControls() {
    auto jobPanel = [this] { return picEXPVisible; };
    controls.buttons["cmdEXP"] = {
        jobPanel, [this] { return cmdEXPEnabled && ops_.jobs != nullptr; },
        [this] { runOperation([this] { ops_.jobs->cmdEXP_MouseDown(); }); }};
    controls.buttons["cmdMakeDU"] = {
        jobPanel, [this] { return cmdMakeDUEnabled && ops_.intake != nullptr; },
        [this] { runOperation([this] { ops_.intake->cmdMakeDU_Click(); }); }};
    controls.dates["dtpJOB"] = {jobPanel, [this] { return dtpJOB; },
                                [this](const platform::DateTime& d) {
                                    dtpJOB = d;
                                    changed();
                                }};
    auto mergePanel = [this] { return picMERGEVisible; };
    controls.texts["txtMergePATH"] = {mergePanel, [this] { return txtMergePATH; },
                                      [this](const std::string& t) {
                                          txtMergePATH = t;
                                          changed();
                                      }};
    controls.texts["txtMergeFILE"] = {mergePanel, [this] { return txtMergeFILE; },
                                      [this](const std::string& t) {
                                          txtMergeFILE = t;
                                          changed();
                                      }};
}

// An index beyond the entries is ignored. The selection has to be set before cmbJOBS_Click is
// called, since that call receives no index, and it remains set even when no intake is bound.
void MainWindowState::cmbJOBSPick(size_t index) {
    platform::ListTable& combo = svc_.window().cmbJOBS;
    if (index >= combo.count())
        return;
    combo.select(index);
    if (ops_.intake)
        runOperation([this] { ops_.intake->cmbJOBS_Click(); });
}

// Returns the first match; an entry without text is passed over even if its itemData equals the
// job number.
std::optional<size_t> MainWindowState::comboEntryOf(int job) const {
    const platform::ListTable& combo = svc_.window().cmbJOBS;
    for (size_t i = 0; i < combo.count(); ++i)
        if (combo.row(i).itemData == job && !combo.row(i).text().empty())
            return i;
    return std::nullopt;
}

void MainWindowState::showSwitch(int button, std::string_view entry, bool on) {
    commands.setButtonPressed(button, on);
    commands.setChecked(entry, on);
    changed();
}

std::string waitingCountText(size_t listed, size_t heldBack) {
    std::string text = vb::Format(static_cast<int64_t>(listed), "#,##0");
    if (heldBack > 0)
        text += " +" + vb::Format(static_cast<int64_t>(heldBack), "#,##0");
    return text;
}

// The text begins with a blank because it is appended to the label, and it distinguishes singular
// from plural: 1 gives " (+1 non preso in carico: ...", 2 gives " (+2 non presi in carico: ...".
std::string heldBackText(size_t heldBack) {
    if (heldBack == 0)
        return "";
    return " (+" + vb::Format(static_cast<int64_t>(heldBack), "#,##0") +
           (heldBack == 1 ? " non preso" : " non presi") +
           " in carico: il motivo è nel log giornaliero)";
}

void MainWindowView::showMode(bool on, bool showJobPanel, const std::string& caption) {
    w_.showMode(on, showJobPanel, caption);
    w_.changed();
}

void MainWindowView::setJobDate(const platform::DateTime& day) {
    w_.dtpJOB = day;
    w_.changed();
}

// A button number of 0 or less stands for a switch without a toolbar button: only its menu entry
// is checked.
void MainWindowView::showSwitch(int button, std::string_view entry, bool on) {
    if (button > 0) {
        w_.showSwitch(button, entry, on);
    } else {
        w_.commands.setChecked(entry, on);
        w_.changed();
    }
}

void MainWindowView::setPanel4ToolTip(const std::string& text) {
    w_.panelToolTip[4] = text;
    w_.changed();
}

} // namespace vorn::shell
