#include "shell/startup.h"

#include "platform/vb_format.h"
#include "shell/info_report.h"
#include "shell/server.h"
#include "shell/settings_readers.h"
#include "shell/temp_files.h"

#include <cstdio>
#include <exception>

namespace vorn::shell {

namespace {

// The per-job lists that get flat, normal-weight headers at step 30.
constexpr const char* kFlatHeaderLists[] = {
    "lvwPT", "lvwRS", "lvwAR", "lvwPC", "lvwPE", "lvwSM", "lvwAV", "lvwTB", "lvwPS", "lvwJO",
    "lvwJA", "lvwPL", "lvwEQ", "lvwXM", "lvwSR", "lvwQA", "lvwQR", "lvwKA", "lvwKB", "lvwKC",
    "lvwKD", "lvwZ1", "lvwZ2", "lvwZ3", "lvwZ4", "lvwZ5", "lvwZ7", "lvwZ8", "lvwZ9", "lvwZA",
    "lvwZB"};

class Sequence {
public:
    Sequence(Server& server, StartupView& view)
        : server_(server), svc_(server.services()), w_(server.window()), view_(view) {}

    StartupResult run();

private:
    void splash(const std::string& text) {
        platform::ListTable& lis = svc_.window().intro_lisWIP;
        wipADD(lis, text, true, svc_.clock(), svc_.dialogs());
        view_.splashLine(lis.row(lis.count() - 1).text());
    }
    // A step of another subsystem: run it when bound, else say in the log that it is missing.
    template <typename F, typename... A>
    void step(const F& f, const char* name, A&&... args) {
        if (f)
            f(std::forward<A>(args)...);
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
};

StartupResult Sequence::run() {
    const ServerOperations& ops = server_.operations();
    Settings& s = server_.settings();
    CommandBar& cmd = w_.commands;

    // 1. One server per program folder.
    if (!server_.instanceLock().acquire(server_.programFolder())) {
        svc_.dialogs().msgBox(kAlreadyRunning, platform::Buttons::OK, platform::Icon::Information,
                              kAppTitle);
        return {false, kStartupEndedCode};
    }

    // 2.-3. The program folder and the configuration file.
    const std::string peRC = svc_.peRC();
    if (!svc_.ini().locate(peRC, svc_.drives()))
        return {false, kStartupEndedCode};

    // 4. Toolbar.
    for (int b : {3, 9, 10, 18, 21, 24, 25})
        cmd.setButtonVisible(b, false);
    cmd.setButtonPressed(24, false);
    server_.pdfCOMPRIMI = true;
    server_.noBC = false;

    // 5. The splash window.
    platform::ListTable& intro = svc_.window().intro_lisWIP;
    intro.clear();
    char start[32];
    std::snprintf(start, sizeof start, "%.3f", svc_.clock().timer());
    intro.setTag(start);
    view_.splashShow();
    w_.picBARBackColor = ProgressBar::kButtonFace;

    try {
        // 6.-7.
        splash("inizializzazione caratteri");
        w_.changed(); // the interface font size applies to the window
        splash("inizializzazione COLORI DI TEST");
        w_.initTestCOLORS();
        for (int b : {4, 5, 6, 7, 8, 11})
            cmd.setButtonVisible(b, false);

        // 8. The program folder again, and the production database flag.
        splash("inizializzazione percorso di default");
        platform::ListTable& info = svc_.window().lvwINFO;
        addINFO(info, "peRC", peRC, true);
        server_.dbPresent = isTrue(svc_.fileEXISTS(server_.dbPOSTA()));

        // 9.-10. The scratch folder.
        splash("inizializzazione percorso temporaneo");
        const std::string tempPERC = svc_.tempPERC();
        if (!isTrue(svc_.folderEXISTS(tempPERC)) && !svc_.files().createFolder(tempPERC))
            throw std::runtime_error("impossibile creare la cartella temporanea " + tempPERC);
        svc_.logWRITE("    ", "tempPERC: ", tempPERC);
        addINFO(info, "tempPERC", tempPERC, false);
        splash("pulizia files temporanei precedenti");
        delTEMPFILES(svc_);
        svc_.logWRITE("    ", "", "cancello *.TEMP");
        w_.hBAR.setBarValue(w_.pBAR.barMax());

        // 11.-20. The configuration.
        splash("inizializzazione file INI");
        svc_.logWRITE("    ", "fileINI: ", svc_.ini().fileINI());
        addINFO(info, "fileINI", svc_.ini().fileINI(), false);
        splash("inizializzo liste aziende/tariffe");
        initLISTE(svc_);
        splash("lettura file INI principale");
        initINI(s, svc_, server_.host());
        splash("lettura file INI SQL");
        initINI_SQL(s, svc_);
        splash("lettura file INI CARTOLINE A/R");
        initCartolineAR(s, svc_);
        splash("lettura file INI PDF");
        initINI_PDF(s, svc_);
        splash("lettura file INI REPORT");
        initINI_REP(s, svc_);
        splash("lettura file INI BACKUP");
        initINI_BAK(s, svc_, server_.host());
        splash("lettura file INI INDUSTRIA 4.0");
        initINI_I40(s, svc_);
        splash("lettura file INI IP");
        initINI_IP(s, svc_, server_.host());

        // 21.-22. Basins, orders interface, production-log root.
        splash("inizializzazione BACINI");
        step(ops.baciniLEGGI, "baciniLEGGI", joinPath(peRC, s.general.ptBACINI));
        splash("inizializzazione JSON");
        step(ops.initJSON, "initJSON");
        step(ops.i40logINIT, "i40logINIT");

        // 23.
        svc_.logWRITE("INIZIALIZZA", ": ", "AVVIO");

        // 24.-26. Code pool, job combo, latches, statistics.
        splash("inizializzazione nomi files track code");
        splash("    MARKET BUSTE Jolb");
        step(ops.codTrackLOAD_JO, "codTrackLOAD_JO",
             peRC + "____trk_MARKET_JO\\VornServer_ZIRA_Track_JO_BUSTE.dat",
             peRC + "____trk_MARKET_JO\\VornServer_ZIRA_Track_JO_BUSTE_USATI.dat");
        step(ops.initJOBS, "initJOBS");
        step(ops.setStartupLatches, "setStartupLatches");
        if (ops.setDaZIPPARE)
            ops.setDaZIPPARE(false);
        splash("inizializzazione variabili stato");
        step(ops.initSTAT, "initSTAT");

        // 27. The main-server share.
        splash("apertura percorso server");
        if (!svc_.drives().mountTEST(s.general.srvUNIT, s.general.srvPATH, "", "", true))
            return ended();

        // 28.-31.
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

        // 32. The main window.
        svc_.dialogs().processEvents();
        view_.mainWindowShow();
        svc_.dialogs().processEvents();

        // 33.-34. First scan and start notice.
        splash("carica files in attesa di lavorazione");
        if (!server_.modoTEST)
            step(ops.leggiNEWMAIL, "leggiNEWMAIL");
        splash("server avviato e funzionante");
        if (!server_.modoTEST && s.notifiche.notifySTOP)
            step(ops.mailSEND_WARNING, "mailSEND_WARNING", std::string("RUN SERVER"),
                 std::string("Avvio del server"), s.notifiche.mailWNG);

        // 35.
        for (int p : {2, 3, 5, 6, 9})
            svc_.dialogs().setStatusText(p, "");
        w_.cmbJOBSDropHeight = 600;
        w_.hBAR.setBarValue(0);
        w_.dtpJOB = svc_.clock().today();
        if (ops.guXaVuOBTAIN)
            svc_.dialogs().setStatusText(12, "S" + vb::Format(ops.guXaVuOBTAIN(), "0000"));
        else
            svc_.logWRITE("    ", "NON DISPONIBILE: ", "guXaVuOBTAIN");
        w_.lblTMONFontSize = 8.5;
        w_.cmbJOBSFontSize = 8;
        w_.dtpJOBFontSize = 8;
    } catch (const StartupAbort&) {
        // The reader has shown its box and written its log line.
        return ended();
    } catch (const std::exception& e) {
        svc_.dialogs().msgBox(std::string("Avvio interrotto: ") + e.what(), platform::Buttons::OK,
                              platform::Icon::Critical, kAppTitle);
        return ended();
    }

    // 36.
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
