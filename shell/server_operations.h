// What the running server calls in the subsystems above the shell, as one small interface per
// subsystem: the start-up steps that load their tables and pools, the first scan, the notices,
// the main-view routing, the timer handlers and the operations the toolbar and menus start.
// app/ implements each interface and binds it into ServerOperations; tests bind recorders.
// Every member is pure: a bound subsystem answers every operation of its interface. A subsystem
// left unbound is named at start-up (ServerOperations::unbound(), one daily-log line), its
// start-up steps are skipped with a log line and its toolbar buttons and menu entries show
// disabled.
#pragma once

#include <array>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace vorn::shell {
class SettingsHost;
}

namespace vorn::shell {

// The intake, its code pools and basins, and the job catalogue's lists.
class IntakeOperations {
public:
    virtual ~IntakeOperations() = default;
    // The basin table from peRC + ptBACINI.
    virtual void baciniLEGGI(const std::string& basinDatabase) = 0;
    // The MARKET file pool (available-codes file, used-codes file), with its low-pool alerts.
    virtual void codTrackLOAD_JO(const std::string& available, const std::string& used) = 0;
    virtual void initJOBS() = 0;     // the job combo
    virtual void leggiNEWMAIL() = 0; // the intake refresh (first scan, F2, Refresh)
    virtual int guXaVuOBTAIN() = 0;  // the XalVudo progressive for status panel 12
    // The documents-to-archive flag daZIPPARE: set by every scan that lists a document, read
    // and cleared by the intake archive, cleared at start-up.
    virtual bool getDaZIPPARE() = 0;
    virtual void setDaZIPPARE(bool on) = 0;
    virtual void updateLIST() = 0;       // route lvwFILE into the per-job lists
    virtual void jobMOSTRA(int job) = 0; // show one job's list (4: all)
    virtual void cmbJOBS_Click() = 0;    // the combo's selected entry shown (its job's list)
    virtual void cmdMakeDU_Click() = 0;  // the DU list of the job shown
    // The PDFs of the intake folder that the last scan could not list (not taken over, or not
    // readable yet): status panel 10 counts them beside the list's rows.
    virtual size_t heldBackCount() { return 0; }

    static constexpr std::array<std::string_view, 11> kOperations = {
        "baciniLEGGI",  "codTrackLOAD_JO", "initJOBS",       "leggiNEWMAIL",
        "guXaVuOBTAIN", "getDaZIPPARE",    "setDaZIPPARE",   "updateLIST",
        "jobMOSTRA",    "cmbJOBS_Click",   "cmdMakeDU_Click"};
};

// The job runs and the box labels of the main view.
class JobOperations {
public:
    virtual ~JobOperations() = default;
    virtual void jobMakeALL(bool interactive) = 0;
    virtual void cmdEXP_MouseDown() = 0;         // the job panel's manual run
    virtual bool giornoDiINVIO() = 0;            // the shipping-day rule
    virtual void etichettaINIZIALIZZA_ALL() = 0; // the box-label table reset from lvwFILE
    virtual void resumeJobs() = 0;               // the jobs a stop left unfinished, finished

    static constexpr std::array<std::string_view, 5> kOperations = {
        "jobMakeALL", "cmdEXP_MouseDown", "giornoDiINVIO", "etichettaINIZIALIZZA_ALL",
        "resumeJobs"};
};

// The mails of the running server.
class NoticeOperations {
public:
    virtual ~NoticeOperations() = default;
    // The start and stop notices and every other warning mail.
    virtual void mailSEND_WARNING(const std::string& subject, const std::string& body,
                                  int count) = 0;
    // The stop notice of a close: a warning mail whose whole exchange (connection, login,
    // sending) ends within `limitSeconds`, however slowly the server answers; a failure is
    // logged as any warning mail's is.
    virtual void mailSEND_STOP(const std::string& subject, const std::string& body, int count,
                               int limitSeconds) = 0;
    virtual void mailNOTIFICA() = 0;
    virtual void sendREPORT_TEST() = 0;
    // The scheduler's mails: the job notification (06:00 window), the bulk requests and the
    // change notice (every five minutes).
    virtual void mailSEND_2() = 0;
    virtual void mailSEND_MULTI() = 0;
    virtual void mailSEND_superALERT() = 0;

    static constexpr std::array<std::string_view, 7> kOperations = {
        "mailSEND_WARNING", "mailSEND_STOP",  "mailNOTIFICA",       "sendREPORT_TEST",
        "mailSEND_2",       "mailSEND_MULTI", "mailSEND_superALERT"};
};

// The back-office links: orders interface, production logs and the print server's log.
class LinkOperations {
public:
    virtual ~LinkOperations() = default;
    virtual void initJSON() = 0;   // orders-interface settings
    virtual void i40logINIT() = 0; // production-log drive and root
    // The production-log root that i40logINIT noted ("" when the share or folder was missing).
    virtual std::string productionLogRoot() = 0;
    virtual void kyolOGGA() = 0;
    virtual void kyolOGGAhelp() = 0;
    // The TAC log copy of the scheduler (its latch is tested where it is bound).
    virtual void backupTAC() = 0;

    static constexpr std::array<std::string_view, 6> kOperations = {
        "initJSON", "i40logINIT", "productionLogRoot", "kyolOGGA", "kyolOGGAhelp", "backupTAC"};
};

// Delivery-outcome tracking and the production database.
class TrackingOperations {
public:
    virtual ~TrackingOperations() = default;
    virtual void trackFULLUPDATE() = 0;
    // The scheduler's nightly tracking run; answers its failed downloads ("" when complete).
    virtual std::string trackUPDATEALL() = 0;
    virtual void dbTrackingUPDATE() = 0;
    virtual void track2DCOMMUPDATE() = 0;
    virtual void trackRACCMARKET() = 0;
    virtual void trackPOSTATIME() = 0;
    virtual void trackAGGIORNAESITI() = 0;
    virtual void trackBROWSEPARSED() = 0;
    virtual void inviaMDB() = 0; // the production database's export

    static constexpr std::array<std::string_view, 9> kOperations = {
        "trackFULLUPDATE",    "trackUPDATEALL",    "dbTrackingUPDATE",
        "track2DCOMMUPDATE",  "trackRACCMARKET",   "trackPOSTATIME",
        "trackAGGIORNAESITI", "trackBROWSEPARSED", "inviaMDB"};
};

// The unattended side: the scheduler's timers and latches, the backups, the busy guard.
class SchedulerOperations {
public:
    virtual ~SchedulerOperations() = default;
    // Ticks come only after start-up has ended.
    virtual void timAUTO_Timer() = 0;
    virtual void timALL_Timer() = 0;
    virtual void setStartupLatches() = 0; // six once-a-day latches done, the others clear
    virtual void backupALL(bool confirm) = 0;
    virtual void backupDAY(bool confirm) = 0;
    virtual void zipFOLDER(bool forced) = 0;
    // Runs an operation started from the toolbar, a menu or a form holding the busy guard, so
    // no timer tick starts an operation inside it.
    virtual void runAction(const std::function<void()>& run) = 0;

    static constexpr std::array<std::string_view, 7> kOperations = {
        "timAUTO_Timer", "timALL_Timer", "setStartupLatches", "backupALL",
        "backupDAY",     "zipFOLDER",    "runAction"};
};

// The operator's office tools over the main window, and the about box.
class OfficeOperations {
public:
    virtual ~OfficeOperations() = default;
    virtual void initSTAT() = 0; // statistics selectors
    virtual void statPARAMS() = 0;
    virtual void frmANN() = 0;   // the broadcast editor, modal
    virtual void sMERGE() = 0;   // the merge panel shown or hidden
    virtual void frmABOUT() = 0; // the about box, modal

    static constexpr std::array<std::string_view, 5> kOperations = {"initSTAT", "statPARAMS",
                                                                    "frmANN", "sMERGE", "frmABOUT"};
};

// The main window on screen.
class WindowOperations {
public:
    virtual ~WindowOperations() = default;
    // f_END: the window closes as by its close button, which runs the shut-down.
    virtual void requestClose() = 0;

    static constexpr std::array<std::string_view, 1> kOperations = {"requestClose"};
};

struct ServerOperations {
    IntakeOperations* intake = nullptr;
    JobOperations* jobs = nullptr;
    NoticeOperations* notices = nullptr;
    LinkOperations* links = nullptr;
    TrackingOperations* tracking = nullptr;
    SchedulerOperations* scheduler = nullptr;
    OfficeOperations* office = nullptr;
    WindowOperations* window = nullptr;
    // setAUTO and the switch setters of the scheduler side. Unbound, the server shows the
    // modes and switches on the window only (timers, buttons, check marks, job panel).
    SettingsHost* switches = nullptr;

    // The operations of every interface left unbound, in the order of the members above
    // ("switches" for the switch setters); empty when everything is bound.
    std::vector<std::string> unbound() const {
        std::vector<std::string> names;
        auto add = [&names](const void* bound, const auto& operations) {
            if (!bound)
                names.insert(names.end(), operations.begin(), operations.end());
        };
        add(intake, IntakeOperations::kOperations);
        add(jobs, JobOperations::kOperations);
        add(notices, NoticeOperations::kOperations);
        add(links, LinkOperations::kOperations);
        add(tracking, TrackingOperations::kOperations);
        add(scheduler, SchedulerOperations::kOperations);
        add(office, OfficeOperations::kOperations);
        add(window, WindowOperations::kOperations);
        if (!switches)
            names.emplace_back("switches");
        return names;
    }

    // An operation the operator started, inside the scheduler side's busy guard; directly
    // while the scheduler side is unbound (then no timer starts anything either).
    void runAction(const std::function<void()>& run) const {
        if (scheduler)
            scheduler->runAction(run);
        else
            run();
    }
};

} // namespace vorn::shell
