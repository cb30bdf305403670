#pragma once
// The settings readers: they fill Settings from the main INI file, write the configuration
// report rows (lvwINFO) and their log lines, map the shares the server cannot work without, and
// set the initial state of the switches through SettingsHost.
//
// Start-up calls them in this order: initLISTE, initINI, initINI_SQL, initCartolineAR,
// initINI_PDF, initINI_REP, initINI_BAK, initINI_I40, initINI_IP. The job builder calls
// initINI_PDF and, outside test mode, initINI_I40 again before every job.
//
// A reader that must end the program throws StartupAbort after its box and log line; start-up
// catches it and ends the program at once, without any shut-down step (no stop notice, no
// unmapping, no scratch clean-up).

#include "platform/list_table.h"
#include "shell/settings.h"

#include <array>
#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>

namespace vorn::shell {

class Services;

// The switches of the running server (switches.h lists their flags).
enum class Switch { SFTP, JAUTO, RUNSTOP, ALERT, BACKUP, KYO, QUA, TAC };

// A switch's setter name (also its command action), its toolbar check button (0: none), its
// menu entry, and the [Industria40] key that keeps its state (nullptr: none).
struct SwitchControl {
    Switch which;
    const char* setter;
    int button;
    const char* entry;
    const char* i40Key;
};
// clang-format off
inline constexpr std::array<SwitchControl, 8> kSwitchControls = {{
    {Switch::SFTP,    "setSFTP",    15, "f_aSFTP",   nullptr},
    {Switch::JAUTO,   "setJAUTO",   14, "f_AJOB",    nullptr},
    {Switch::RUNSTOP, "setRUNSTOP", 0,  "f_RUNSTOP", nullptr},
    {Switch::ALERT,   "setALERT",   26, "f_ALERT",   nullptr},
    {Switch::BACKUP,  "setBACKUP",  16, "f_Bak",     nullptr},
    {Switch::KYO,     "setKYO",     27, "lKYO",      "logKYO"},
    {Switch::QUA,     "setQUA",     28, "lQUA",      "logQUA"},
    {Switch::TAC,     "setTAC",     29, "lTAC",      "logTAC"},
}};
// clang-format on
constexpr const SwitchControl& switchControl(Switch which) {
    return kSwitchControls[static_cast<std::size_t>(which)];
}

// What the readers set outside the settings object: timers, panels, switches and buttons of the
// main window and the scheduler. The server's window host (WindowSettingsHost) implements it and
// hands the mode and switch setters on to the scheduler side's Switches.
class SettingsHost {
public:
    virtual ~SettingsHost() = default;
    // Interval of timAUTO and timALL; `panelText` (the interval as "#,##0") goes to panel 4.
    virtual void setTimerInterval(int ms, const std::string& panelText) = 0;
    virtual void setPanel4ToolTip(const std::string& text) = 0;
    virtual void setAUTO(bool on, bool showJobPanel, const std::string& caption) = 0;
    // One switch on or off (RUNSTOP: the check mark of f_RUNSTOP).
    virtual void setSwitch(Switch which, bool on) = 0;
    // Toolbar buttons 5 "P.Time", 6 "R.Mrkt" and 7 "R.M. a/r", enabled or disabled.
    virtual void setListButtons(bool enabled) = 0;
    // The public-address check back to its initial state.
    virtual void resetIpCheck() = 0;
    // Toolbar button 22 "Dischi" shown released.
    virtual void releaseDiskButton() = 0;
};

class StartupAbort : public std::runtime_error {
public:
    enum class Reason {
        ShareUnreachable,    // a required share could not be mapped: drive() and share()
        ScratchFolderMissing // the DU scratch folder is missing: share() holds the folder
    };
    StartupAbort(Reason reason, std::string drive, std::string share);
    Reason reason() const { return reason_; }
    const std::string& drive() const { return drive_; }
    const std::string& share() const { return share_; }

private:
    Reason reason_;
    std::string drive_;
    std::string share_;
};

// The readers (each reads its sections in one pass; see settings.h for what they fill).
// The code lists lisCLI and lisTAR of the window state ("code|name" rows in text order).
void initLISTE(shell::Services& svc);
// The name of a two-letter code in one of those lists, or "NON TROVATO (" + code + ")".
std::string z_descriZIONE(const platform::ListTable& list, std::string_view code);
void initINI(Settings& s, shell::Services& svc, SettingsHost& host);
void initINI_SQL(Settings& s, shell::Services& svc);
void initINI_PDF(Settings& s, shell::Services& svc);
// The postcard layout of [CartolineSmart] and [CartolineMarket]; no box, no log line. Run at
// start-up and again before every job build.
void initCartolineAR(Settings& s, shell::Services& svc);
void initINI_REP(Settings& s, shell::Services& svc);
void initINI_BAK(Settings& s, shell::Services& svc, SettingsHost& host);
void initINI_I40(Settings& s, shell::Services& svc);
void initINI_IP(Settings& s, shell::Services& svc, SettingsHost& host);

// Makes sure the folder base + sub exists (base gets a closing "\" first); with `create` it
// makes that one folder. Reports only through its error boxes "impossibile creare il percorso"
// and "percorso non trovato"; answers whether the folder exists afterwards.
bool pathVERIFY(shell::Services& svc, const std::string& base, const std::string& sub, bool create);

// The intake-folder test: true when the folder exists. Enables or disables the three list
// buttons accordingly and, when it is missing, writes the "ATTENZIONE" warning line.
bool testPATHFTP(shell::Services& svc, SettingsHost& host, const std::string& folder);

// `a` + `b` with one separator where `a` ends and `b` begins with one ("X:\" + "\in" gives
// "X:\in"); otherwise the plain concatenation.
std::string joinPath(std::string_view a, std::string_view b);
// The text with a closing "\" unless it ends in a separator already (trailing blanks dropped).
std::string withBackslash(std::string text);

} // namespace vorn::shell
