#include "shell/startup.h"

#include "platform/db/sqlite_db.h"
#include "platform/vb_format.h"
#include "platform/vb_text.h"
#include "shell/info_report.h"
#include "shell/needed_settings.h"
#include "shell/server.h"
#include "shell/settings_readers.h"
#include "shell/temp_files.h"

#include <cstdio>
#include <exception>

namespace vorn::shell {

namespace {

// The per-job lists that get flat, normal-weight headers in the main view.
constexpr const char* kFlatHeaderLists[] = {
    "lvwPT", "lvwRS", "lvwAR", "lvwPC", "lvwPE", "lvwSM", "lvwAV", "lvwTB",
    "lvwPS", "lvwJO", "lvwJA", "lvwPL", "lvwEQ", "lvwXM", "lvwSR", "lvwQA",
    "lvwQR", "lvwKA", "lvwKB", "lvwKC", "lvwKD", "lvwZ1", "lvwZ2", "lvwZ3",
    "lvwZ4", "lvwZ5", "lvwZ7", "lvwZ8", "lvwZ9", "lvwZA", "lvwZB"};

class Sequence {
public:
    Sequence(Server& server, StartupView& view)
        : server_(server), svc_(server.services()), w_(server.window()), view_(view),
          ops_(server.operations()), s_(server.settings()) {}

    StartupResult run();

private:
    bool acquireInstance();
    bool locateConfiguration();
    void resetToolbar();
    void showSplash();
    void prepareFontAndColours();
    void noteProgramFolder();
    void prepareScratchFolder();
    void readConfiguration();
    void loadBasinsAndLinks();
    void noteUnboundOperations();
    void loadPoolsAndLatches();
    bool openServerShare();
    void showMainView();
    void showMainWindow();
    void firstScanAndStartNotice();
    void settleStatusPanels();
    StartupResult finish();

    void splash(const std::string& text) {
        platform::ListTable& lis = svc_.window().intro_lisWIP;
        wipADD(lis, text, true, svc_.clock(), svc_.dialogs());
        view_.splashLine(lis.row(lis.count() - 1).text());
    }
    // A step of another subsystem: run it when its interface is bound, else say in the log
    // that it is missing.
    template <typename G, typename F> void step(G* group, const char* name, const F& f) {
        if (group)
            f(*group);
        else
            svc_.logWRITE("    ", "NON DISPONIBILE: ", name);
    }
    StartupResult ended() {
        view_.splashClose();
        return {false, kStartupEndedCode};
    }

    Server& server_;
    Services& svc_;
    MainWindowState& w_;
    StartupView& view_;
    const ServerOperations& ops_;
    Settings& s_;
    std::string peRC_;
};

StartupResult Sequence::run() {
    if (!acquireInstance() || !locateConfiguration())
        return {false, kStartupEndedCode};
    resetToolbar();
    showSplash();
    try {
        prepareFontAndColours();
        noteProgramFolder();
        prepareScratchFolder();
        readConfiguration();
        loadBasinsAndLinks();
        svc_.logWRITE("INIZIALIZZA", ": ", "AVVIO");
        noteUnboundOperations();
        logEmptyNeededSettings(svc_, s_);
        loadPoolsAndLatches();
        if (!openServerShare())
            return ended();
        showMainView();
        showMainWindow();
        firstScanAndStartNotice();
        settleStatusPanels();
    } catch (const StartupAbort&) {
        // The reader has shown its box and written its log line.
        return ended();
    } catch (const std::exception& e) {
        svc_.dialogs().msgBox(std::string("Avvio interrotto: ") + e.what(), platform::Buttons::OK,
                              platform::Icon::Critical, kAppTitle);
        return ended();
    }
    return finish();
}

// One server per program folder.
bool Sequence::acquireInstance() {
    if (server_.instanceLock().acquire(server_.programFolder()))
        return true;
    svc_.dialogs().msgBox(kAlreadyRunning, platform::Buttons::OK, platform::Icon::Information,
                          kAppTitle);
    return false;
}

// The program folder and the configuration file in it (the locator shows its own box).
bool Sequence::locateConfiguration() {
    peRC_ = svc_.peRC();
    return svc_.ini().locate(peRC_, svc_.drives());
}

// The buttons that never show, and the switches of the output back to their defaults.
void Sequence::resetToolbar() {
    CommandBar& cmd = w_.commands;
    for (int b : {3, 9, 10, 18, 21, 24, 25})
        cmd.setButtonVisible(b, false);
    cmd.setButtonPressed(24, false);
    server_.pdfCOMPRIMI = true;
    server_.noBC = false;
}

// The splash window, its list stamped with the time it opened.
void Sequence::showSplash() {
    platform::ListTable& intro = svc_.window().intro_lisWIP;
    intro.clear();
    char start[32];
    std::snprintf(start, sizeof start, "%.3f", svc_.clock().timer());
    intro.setTag(start);
    view_.splashShow();
    w_.picBARBackColor = ProgressBar::kButtonFace;
}

// The interface font size and the test colours; the buttons of the test tools hidden.
void Sequence::prepareFontAndColours() {
    splash("inizializzazione caratteri");
    w_.changed();
    splash("inizializzazione COLORI DI TEST");
    w_.initTestCOLORS();
    for (int b : {4, 5, 6, 7, 8, 11})
        w_.commands.setButtonVisible(b, false);
}

// The program folder in the information list, and whether the production database is there.
void Sequence::noteProgramFolder() {
    splash("inizializzazione percorso di default");
    addINFO(svc_.window().lvwINFO, "peRC", peRC_, true);
    server_.dbPresent = isTrue(svc_.fileEXISTS(server_.dbPOSTA()));
    // Rows that a run killed during a job left in the database's write-ahead log go into the
    // file now, so that whatever copies the file finds them there.
    if (server_.dbPresent)
        if (const auto file = svc_.files().native(server_.dbPOSTA()))
            platform::db::settleWriteAheadLog(*file);
}

// The scratch folder made when missing, and the scratch files of the last run removed.
void Sequence::prepareScratchFolder() {
    splash("inizializzazione percorso temporaneo");
    const std::string tempPERC = svc_.tempPERC();
    if (!isTrue(svc_.folderEXISTS(tempPERC)) && !svc_.files().createFolder(tempPERC))
        throw std::runtime_error("impossibile creare la cartella temporanea " + tempPERC);
    svc_.logWRITE("    ", "tempPERC: ", tempPERC);
    addINFO(svc_.window().lvwINFO, "tempPERC", tempPERC, false);
    splash("pulizia files temporanei precedenti");
    delTEMPFILES(svc_);
    svc_.logWRITE("    ", "", "cancello *.TEMP");
    w_.hBAR.setBarValue(w_.pBAR.barMax());
}

// Every settings reader, in order; a reader that finds a required share missing ends start-up.
void Sequence::readConfiguration() {
    splash("inizializzazione file INI");
    svc_.logWRITE("    ", "fileINI: ", svc_.ini().fileINI());
    addINFO(svc_.window().lvwINFO, "fileINI", svc_.ini().fileINI(), false);
    splash("inizializzo liste aziende/tariffe");
    initLISTE(svc_);
    splash("lettura file INI principale");
    initINI(s_, svc_, server_.host());
    splash("lettura file INI SQL");
    initINI_SQL(s_, svc_);
    splash("lettura file INI CARTOLINE A/R");
    initCartolineAR(s_, svc_);
    splash("lettura file INI PDF");
    initINI_PDF(s_, svc_);
    splash("lettura file INI REPORT");
    initINI_REP(s_, svc_);
    splash("lettura file INI BACKUP");
    initINI_BAK(s_, svc_, server_.host());
    splash("lettura file INI INDUSTRIA 4.0");
    initINI_I40(s_, svc_);
    splash("lettura file INI IP");
    initINI_IP(s_, svc_, server_.host());
}

// The basins, the orders interface's settings and the production-log root.
void Sequence::loadBasinsAndLinks() {
    splash("inizializzazione BACINI");
    step(ops_.intake, "baciniLEGGI",
         [this](IntakeOperations& in) { in.baciniLEGGI(joinPath(peRC_, s_.general.ptBACINI)); });
    splash("inizializzazione JSON");
    step(ops_.links, "initJSON", [](LinkOperations& l) { l.initJSON(); });
    step(ops_.links, "i40logINIT", [](LinkOperations& l) { l.i40logINIT(); });
}

// One line naming every operation of the other subsystems that this build left unbound.
void Sequence::noteUnboundOperations() {
    const std::vector<std::string> unbound = ops_.unbound();
    if (unbound.empty())
        svc_.logWRITE("    ", "operazioni collegate: ", "tutte");
    else
        svc_.logWRITE("    ", "operazioni NON COLLEGATE: ", vb::Join(unbound, ", "));
}

// The MARKET code pool, the job combo, the once-a-day latches, the archive flag cleared and
// the statistics selectors.
void Sequence::loadPoolsAndLatches() {
    splash("inizializzazione nomi files track code");
    splash("    MARKET BUSTE Jolb");
    step(ops_.intake, "codTrackLOAD_JO", [this](IntakeOperations& in) {
        in.codTrackLOAD_JO(peRC_ + "____trk_MARKET_JO\\VornServer_ZIRA_Track_JO_BUSTE.dat",
                           peRC_ + "____trk_MARKET_JO\\VornServer_ZIRA_Track_JO_BUSTE_USATI.dat");
    });
    step(ops_.intake, "initJOBS", [](IntakeOperations& in) { in.initJOBS(); });
    step(ops_.scheduler, "setStartupLatches",
         [](SchedulerOperations& sc) { sc.setStartupLatches(); });
    step(ops_.intake, "setDaZIPPARE", [](IntakeOperations& in) { in.setDaZIPPARE(false); });
    splash("inizializzazione variabili stato");
    step(ops_.office, "initSTAT", [](OfficeOperations& o) { o.initSTAT(); });
}

// The main-server share, mounted when missing; without it the program ends.
bool Sequence::openServerShare() {
    splash("apertura percorso server");
    return svc_.drives().mountTEST(s_.general.srvUNIT, s_.general.srvPATH, "", "", true);
}

// The waiting files in the lists, the flat headers of the per-job lists and the merge panel's
// defaults.
void Sequence::showMainView() {
    splash("pulizia file temporanei");
    killTempFILES(svc_);
    splash("ridimensionamento liste");
    lvwAUTOSIZE(svc_.window().lvwFILE, w_.measure, false);
    splash("mostra lista file in giacenza");
    w_.primoACCESSO();
    for (const char* name : kFlatHeaderLists)
        lvwHEADERSTYLE(w_.headers[name], false, false, false);
    if (server_.modoTEST) {
        w_.txtMergePATH = "d:\\_Temp05\\pdf\\";
        w_.txtMergeFILE = "d:\\_Temp05\\testtest.pdf";
        w_.txtMergeFILETag = "testtest.pdf";
        w_.txtMergeFILEToolTip = "d:\\_Temp05";
    } else {
        w_.txtMergePATH.clear();
        w_.txtMergeFILE.clear();
    }
    w_.pMERGE.setBarMin(0);
    w_.pMERGE.setBarValue(0);
}

void Sequence::showMainWindow() {
    svc_.dialogs().processEvents();
    view_.mainWindowShow();
    svc_.dialogs().processEvents();
}

// The unfinished jobs; outside test mode the first scan of the intake, and the start notice when
// notices are on.
void Sequence::firstScanAndStartNotice() {
    // A job a stop left unfinished is finished before the intake is read again.
    step(ops_.jobs, "resumeJobs", [](JobOperations& j) { j.resumeJobs(); });
    splash("carica files in attesa di lavorazione");
    if (!server_.modoTEST)
        step(ops_.intake, "leggiNEWMAIL", [](IntakeOperations& in) { in.leggiNEWMAIL(); });
    splash("server avviato e funzionante");
    if (!server_.modoTEST && s_.notifiche.notifySTOP)
        step(ops_.notices, "mailSEND_WARNING", [this](NoticeOperations& n) {
            n.mailSEND_WARNING("RUN SERVER", "Avvio del server", s_.notifiche.mailWNG);
        });
}

// The status panels cleared, the job date today, the XalVudo progressive in panel 12 and the
// fonts of the job panel.
void Sequence::settleStatusPanels() {
    for (int p : {2, 3, 5, 6, 9})
        svc_.dialogs().setStatusText(p, "");
    w_.cmbJOBSDropHeight = 600;
    w_.hBAR.setBarValue(0);
    w_.dtpJOB = svc_.clock().today();
    step(ops_.intake, "guXaVuOBTAIN", [this](IntakeOperations& in) {
        svc_.dialogs().setStatusText(12, "S" + vb::Format(in.guXaVuOBTAIN(), "0000"));
    });
    w_.lblTMONFontSize = 8.5;
    w_.cmbJOBSFontSize = 8;
    w_.dtpJOBFontSize = 8;
}

// The splash window closed; the timers may tick from now on.
StartupResult Sequence::finish() {
    view_.splashClose();
    w_.startupDone = true;
    w_.changed();
    return {true, 0};
}

} // namespace

StartupResult runStartup(Server& server, StartupView& view) {
    Sequence seq(server, view);
    return seq.run();
}

} // namespace vorn::shell
