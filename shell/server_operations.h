// What the running server calls in the subsystems above the shell: the start-up steps that load
// their tables and pools, the first scan, the notices, the main-view routing, the mode and
// switch setters, the timer handlers, and the operations the toolbar and menus start. app/
// binds each one to its implementation; tests bind fakes. An unbound start-up step is skipped
// with a log line; a toolbar button or menu entry whose operation is unbound shows disabled.
#pragma once

#include <functional>
#include <string>

namespace vorn {
class SettingsHost;
}

namespace vorn::shell {

struct ServerOperations {
    // --- start-up, in the order of its steps ---
    std::function<void(const std::string& basinDatabase)> baciniLEGGI; // peRC + ptBACINI
    std::function<void()> initJSON;                                   // orders-interface settings
    std::function<void()> i40logINIT;                                 // production-log drive and root
    // The production-log root that i40logINIT noted ("" when the share or folder was missing).
    std::function<std::string()> productionLogRoot;
    // The MARKET file pool (available-codes file, used-codes file), with its low-pool alerts.
    std::function<void(const std::string& available, const std::string& used)> codTrackLOAD_JO;
    std::function<void()> initJOBS;         // the job combo
    std::function<void()> setStartupLatches; // six once-a-day latches done, the others clear
    std::function<void()> initSTAT;         // statistics selectors
    std::function<void()> leggiNEWMAIL;     // the intake refresh (first scan, F2, Refresh)
    std::function<void(const std::string& subject, const std::string& body, int count)>
        mailSEND_WARNING;                   // start and stop notices
    std::function<int()> guXaVuOBTAIN;      // the XalVudo progressive for status panel 12
    // The intake's documents-to-archive flag daZIPPARE: set by every scan that lists a
    // document, read and cleared by the intake archive, cleared at start-up.
    std::function<bool()> getDaZIPPARE;
    std::function<void(bool)> setDaZIPPARE;

    // --- the main view (primoACCESSO) ---
    std::function<void()> updateLIST;               // route lvwFILE into the per-job lists
    std::function<void(int job)> jobMOSTRA;          // show one job's list (4: all)
    std::function<void()> etichettaINIZIALIZZA_ALL; // box-label rows of lvwFILE into lvwDATA

    // --- the job panel picEXP ---
    std::function<void()> cmbJOBS_Click;   // the combo's selected entry shown (its job's list)
    std::function<void()> cmdMakeDU_Click; // the DU list of the job shown

    // --- modes and switches ---
    // setAUTO and the switch setters of the scheduler side. Unbound, the server shows the
    // modes and switches on the window only (timers, buttons, check marks, job panel).
    SettingsHost* switches = nullptr;

    // --- timers (ticks come only after start-up has ended) ---
    std::function<void()> timAUTO_Timer;
    std::function<void()> timALL_Timer;

    // --- operations of the toolbar and the menus ---
    std::function<void(bool interactive)> jobMakeALL;
    std::function<void()> cmdEXP_MouseDown; // the job panel's manual run
    std::function<bool()> giornoDiINVIO;    // the shipping-day rule (scheduler, notification)
    std::function<void(bool confirm)> backupALL;
    std::function<void(bool confirm)> backupDAY;
    std::function<void(bool forced)> zipFOLDER;
    std::function<void()> inviaMDB;
    std::function<void()> mailNOTIFICA;
    std::function<void()> sendREPORT_TEST;
    std::function<void()> statPARAMS;
    std::function<void()> kyolOGGA;
    std::function<void()> kyolOGGAhelp;
    // The TAC log copy of the scheduler (its latch is tested where it is bound).
    std::function<void()> backupTAC;
    std::function<void()> frmABOUT;  // the about box, modal
    std::function<void()> frmANN;    // the broadcast editor, modal
    std::function<void()> sMERGE;    // opens the merge panel
    std::function<void()> trackFULLUPDATE;
    // The scheduler's nightly tracking run; answers its failed downloads ("" when complete).
    std::function<std::string()> trackUPDATEALL;
    std::function<void()> dbTrackingUPDATE;
    std::function<void()> track2DCOMMUPDATE;
    std::function<void()> trackRACCMARKET;
    std::function<void()> trackPOSTATIME;
    std::function<void()> trackAGGIORNAESITI;
    std::function<void()> trackBROWSEPARSED;
};

} // namespace vorn::shell
