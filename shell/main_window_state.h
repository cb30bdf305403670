// The main window frmMAIN without Qt: its caption, the toolbar and menus (CommandBar), the
// timers, the status-bar panels' tool tips, the top panel, the job panel, the merge panel, the
// eight progress bars, the header styles of the lists and the computed layout; and the routines
// of the window that other subsystems call (wipSIGN, wipWARN, primoACCESSO, allENABLE, the list
// helpers, the header sort and the mouse on lvwFILE). The hidden tables themselves live in the
// services' WindowState; panel texts and the progress panel's visibility go through Dialogs.
// The Qt window listens to onChange and to the tables and draws what it finds here.
#pragma once

#include "platform/datetime.h"
#include "platform/list_table.h"
#include "shell/automode.h"
#include "shell/commands.h"
#include "shell/progress_bar.h"
#include "shell/server_operations.h"
#include "shell/window_helpers.h"

#include <array>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace vorn::shell {

class Services;

inline constexpr const char* kCaption = "Vorn® SERVER ZIRA";
inline constexpr const char* kCaptionTestMode = "Vorn® SERVER ZIRA - MODALITÀ DI TEST LOCALE";

struct TimerState {
    int interval = 5000; // ms
    bool enabled = false;
};

// What Form_Resize needs to know of the window, in twips (the toolbar height counts from the
// top of the area the layout fills).
struct WindowMetrics {
    int innerWidth = 17010, innerHeight = 10200;
    int toolbarHeight = 0, tMONHeight = 420, hBARHeight = 120, sBARHeight = 330;
    int wipTitleHeight = 330, wipCloseWidth = 330, wipCloseHeight = 300;
    int expWidth = 5400, expHeight = 1500;
    int statWidth = 6000, statHeight = 2400, statTitleHeight = 330, statBarHeight = 300;
};

struct WindowLayout {
    TwipRect tMON, hBAR, sBAR, lists;
    TwipRect picWIP, wipTitle, no_cmdHIDE, lisWIP; // the progress panel and, inside it, its parts
    TwipRect picEXP;                               // the job panel
    TwipRect lblTIT, myPBA0, myPBA1, myPBA2;       // inside the statistics panel
    TwipRect picBAR, mBAR;                         // inside the status bar (panels 5 and 6)
    TwipRect pBAR, aBAR;                           // inside picBAR
};

// The layout of Form_Resize for the given metrics (no state involved).
WindowLayout formLayout(const WindowMetrics& m, const std::array<TwipRect, 13>& panels);

enum class MouseButton { Left, Right, Middle };

// The controls of the window's forms and panels that the operator clicks, types into or sets
// (command buttons, text boxes, check boxes, date pickers), by their control names. The Qt
// window and the scripted operator reach them through here; a subsystem that owns a form adds
// its own controls.
struct FormControls {
    struct Button {
        std::function<bool()> visible;
        std::function<bool()> enabled;
        std::function<void()> click;
    };
    struct Text {
        std::function<bool()> visible;
        std::function<std::string()> get;
        std::function<void(const std::string&)> set;
    };
    struct Check {
        std::function<bool()> visible;
        std::function<bool()> get;
        std::function<void(bool)> set;
    };
    struct Date {
        std::function<bool()> visible;
        std::function<platform::DateTime()> get;
        std::function<void(const platform::DateTime&)> set;
    };
    std::map<std::string, Button, std::less<>> buttons;
    std::map<std::string, Text, std::less<>> texts;
    std::map<std::string, Check, std::less<>> checks;
    std::map<std::string, Date, std::less<>> dates;
};

class MainWindowState {
public:
    MainWindowState(Services& services, const ServerOperations& ops);
    MainWindowState(const MainWindowState&) = delete;
    MainWindowState& operator=(const MainWindowState&) = delete;

    Services& services() { return svc_; }

    // --- visible state ---
    std::string caption = kCaption;
    CommandBar commands;
    TimerState timAUTO{5000, false}, timALL{5000, true}, timOUT{1000, false}, timDRIVE{250, false};
    std::array<std::string, 13> panelToolTip{}; // panels 1..12
    std::array<int, 13> panelWidth{};           // twips; panel 1 takes what the others leave
    std::string lblTMON = "documenti in attesa";
    double lblTMONFontSize = 9.75;
    std::string lblEND; // the end-of-run label (the cover routine clears it)
    uint32_t formBackColor = ProgressBar::kButtonFace;
    uint32_t tMONBackColor = ProgressBar::kButtonFace;
    uint32_t picBARBackColor = ProgressBar::kButtonFace;
    double fontSize = 10; // interface font size (setFONTS)

    // Job panel picEXP.
    bool picEXPVisible = false;
    std::string cmdEXPCaption = "** MANUAL JOB **";
    std::string cmdEXPTag;
    bool cmdEXPEnabled = true;
    std::string cmdMakeDUTag;
    bool cmdMakeDUEnabled = false;
    platform::DateTime dtpJOB;
    double dtpJOBFontSize = 9.75;
    // The combo's family is fixed-pitch, so that the count prefix of its entries lines up.
    std::string cmbJOBSFont = "Fira Code";
    double cmbJOBSFontSize = 8.25;
    int cmbJOBSDropHeight = 0; // pixels (comboDROPHEIGHT)
    std::string txtTOTTag;     // number of waiting documents, plain digits

    // The form controls, with the job panel's (cmdEXP, cmdMakeDU, dtpJOB) and the merge
    // panel's text boxes registered by the constructor.
    FormControls controls;

    // Merge panel picMERGE.
    bool picMERGEVisible = false;
    std::string txtMergePATH, txtMergeFILE, txtMergeFILETag, txtMergeFILEToolTip;

    // The progress bars of the window.
    ProgressBar hBAR, aBAR, pBAR, mBAR, myPBA0, myPBA1, myPBA2, pMERGE;

    // Header styles of the lists that have been styled, by list name.
    std::map<std::string, HeaderStyle, std::less<>> headers;

    WindowMetrics metrics;
    WindowLayout layout;

    // True once start-up has ended: only then do the timers deliver ticks.
    bool startupDone = false;

    // Told after a change of the state above (not of the tables, which tell their views).
    std::function<void()> onChange;
    void changed() const {
        if (onChange)
            onChange();
    }
    // The texts the window draws for the controls that show a table (the job combo), for the
    // state dump; bound by the Qt window, null without one.
    std::function<std::string()> drawnControls;

    // The rectangle of status-bar panel n (1..12) within the status bar, in twips.
    std::array<TwipRect, 13> panelRects() const;

    // --- the window's routines ---
    // The progress panel: shown in front (storing the start time) or hidden.
    void wipSIGN(bool show);
    // A progress line, only while the progress panel is visible.
    void wipWARN(std::string_view text, bool select = true);
    // lvwFILE and all 39 per-job lists shown or hidden at once.
    void listeVISIBLE(bool visible);
    // Columns of lvwFILE and of the per-job lists sized to their contents, except the lists of
    // jobs 40 to 45 and lvwZ6.
    void listeAUTOSIZE();
    // Empties the 39 per-job lists.
    void initLVWCLEAR();
    // The box-label summary layout: 51 columns, no rows.
    static void initLVWDATA(platform::ListTable& list);
    // lvwDATA, lvwDA8 and lvwDA9 in yellow.
    void initTestCOLORS();
    // 0 = leave, 1 = disable, 2 = enable; see the window's description.
    void allENABLE(int timers, int commandsState, int lists);
    void formBackCOLOR(uint32_t colour);
    // True when lvwFILE and the folder's document pairs differ (fills lisJOB, lisPDF,
    // lis2ADD, lis2DEL).
    bool needToUPDATE(const std::string& folder);
    // Resets the main view after a scan: routes the documents, shows the full list.
    void primoACCESSO();
    // Header click on a list: only lvwFILE, lvwPT, lvwRS and lvwAR sort; answers whether it did.
    bool columnClick(platform::ListTable& list, size_t column);
    // Mouse press on lvwFILE over `row` (nullopt: beside the rows). Shift alone with the left
    // button opens the document's .txt, with the right button its .pdf, when it exists.
    void lvwFILE_MouseDown(std::optional<size_t> row, MouseButton button, bool shift, bool ctrl,
                           bool alt, const std::string& pathFTP);
    // Form_Resize: both timers held while the layout is computed, then given back.
    void Form_Resize(const WindowMetrics& m);
    // The window side of setAUTO: button 2, buttons 9 and 10, the cmdEXP caption, the check
    // mark of f_AUTO, the activity bar, the timers, the job combo and panel, the job date.
    void showMode(bool on, bool showJobPanel, const std::string& caption);
    // setAUTO: through the scheduler side's switches (ServerOperations::switches), which show
    // the mode here themselves; with the switches unbound (named at start-up), on the window
    // alone.
    void setAUTO(bool on, bool showJobPanel, const std::string& caption);
    // The window side of a switch setter: its button pressed and its menu entry checked.
    void showSwitch(int button, std::string_view entry, bool on);
    // The operator's pick of combo entry `index` (from 0) of cmbJOBS: selected, then shown.
    void cmbJOBSPick(size_t index);
    // The combo entry of job `job`, nullopt when the combo has none.
    std::optional<size_t> comboEntryOf(int job) const;

    // Width of a text in the lists' font, twips; the Qt window binds its font metrics.
    TextMeasure measure;

    // The names of the lists that sort on a header click.
    static bool sortsOnHeaderClick(std::string_view listName);

private:
    void registerControls();
    // An operation the operator starts, inside the command bar's busy guard.
    void runOperation(const std::function<void()>& op);

    Services& svc_;
    const ServerOperations& ops_;
};

// The view of the mode, the switches and the scheduler on the main window's state; each change
// is told to the window.
class MainWindowView final : public WindowView {
public:
    explicit MainWindowView(MainWindowState& window) : w_(window) {}
    void showMode(bool on, bool showJobPanel, const std::string& caption) override;
    std::optional<bool> timAUTOEnabled() const override { return w_.timAUTO.enabled; }
    void setJobDate(const platform::DateTime& day) override;
    void showSwitch(int button, std::string_view entry, bool on) override;
    void setPanel4ToolTip(const std::string& text) override;

private:
    MainWindowState& w_;
};

// Colours of the activity bar (BGR).
inline constexpr uint32_t kAutoColour = 0x3478FF;
inline constexpr uint32_t kManualColour = 0x2D6F13;

// Interface font size from the screen's logical DPI: 9 points above 100, else 10.
double dpiREAD(double logicalDpi);

// Status panel 10: the rows of the document list ("#,##0"), and the documents of the intake
// folder that wait unlisted beside them ("3 +1").
std::string waitingCountText(size_t listed, size_t heldBack);
// What the top label adds for those documents (empty for none).
std::string heldBackText(size_t heldBack);

} // namespace vorn::shell
