// Start-up on a whole server in a scratch program folder: the splash lines, the steps of the
// other subsystems in their places, the scratch folder, the window state it leaves, and the
// ways it ends the program at once.
#include "platform/db/sqlite_db.h"
#include "server_fixture.h"

#include "shell/commands.h"
#include "shell/operations_recorder.h"
#include "support/null_shell_hosts.h"
#include "support/splash_lines.h"
#include "support/tools.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <regex>

namespace fs = std::filesystem;
using namespace vorn;
using vorn::test::ServerFolder;

namespace {

// A missing string gives v.size(), which is larger than any real index. Where a test needs the
// string to be there, it has to compare the result with size() first.
size_t indexOf(const std::vector<std::string>& v, const std::string& s) {
    return static_cast<size_t>(std::find(v.begin(), v.end(), s) - v.begin());
}

} // namespace

TEST(Startup, SplashLinesInOrderAndTheRunningState) {
    ServerFolder f;
    f.clockPtr->advanceMilliseconds(0);
    const auto r = f.start();
    ASSERT_TRUE(r.running);
    EXPECT_EQ(f.view.lines(), vorn::test::kSplashLines);
    // Every line: elapsed seconds "0000.0", a blank, the text; the splash opens before its
    // lines, the main window shows before the first scan, the splash closes last.
    const std::regex prefix(R"(^line:\d{4},\d .+)");
    // The events mix "show", "main" and "close" with the "line:" entries, so the others are passed
    // over. The decimal mark is a comma, as in "line:0000,0 carica files in attesa di
    // lavorazione".
    for (const auto& e : f.view.events) {
        if (e.rfind("line:", 0) == 0) {
            EXPECT_TRUE(std::regex_match(e, prefix)) << e;
        }
    }
    EXPECT_EQ(f.view.events.front(), "show");
    EXPECT_EQ(f.view.events.back(), "close");
    const size_t main = indexOf(f.view.events, "main");
    // The full event text is searched, time included, so this also relies on the test clock still
    // standing at zero seconds when the scan line is written.
    EXPECT_LT(main, indexOf(f.view.events, "line:0000,0 carica files in attesa di lavorazione"));
    EXPECT_TRUE(f.srv().window().startupDone);

    // The toolbar shows what the catalogue says once start-up has ended.
    for (const auto& b : shell::toolbarButtons())
        EXPECT_EQ(f.srv().commands().button(b.index).visible, b.shown) << b.index;
    EXPECT_FALSE(f.srv().commands().button(24).pressed);
    EXPECT_TRUE(f.srv().pdfCOMPRIMI);
    EXPECT_FALSE(f.srv().noBC);
    EXPECT_FALSE(f.srv().modoTEST);

    // Status panels: 2, 3, 5, 6, 9 empty; 4 the timer interval; 10 the waiting documents.
    auto& d = f.svc().dialogs();
    for (int p : {2, 3, 5, 6, 9})
        EXPECT_EQ(d.statusText(p), "") << p;
    EXPECT_EQ(d.statusText(4), "10.000");
    EXPECT_EQ(d.statusText(10), "0");
    EXPECT_EQ(d.statusText(1), "...");
    EXPECT_EQ(f.srv().window().lblTMON, " tutti i documenti in attesa");
    EXPECT_EQ(f.srv().window().cmdEXPCaption, shell::kNotInContext);
    EXPECT_FALSE(f.srv().window().cmdEXPEnabled);
    EXPECT_EQ(f.srv().window().cmbJOBSDropHeight, 600);
    EXPECT_EQ(f.srv().window().hBAR.barValue(), 0);
    EXPECT_EQ(f.svc().window().lvwDATA.backColor(), 0x0000FFFFu);
    // at() throws when the key is absent, so this line also demands that lvwPT has an entry. The
    // next one uses count() because there the entry must not exist.
    EXPECT_FALSE(f.srv().window().headers.at("lvwPT").buttons);
    EXPECT_EQ(f.srv().window().headers.count("lvwK1"), 0u);

    // The configuration report starts with the program folder, the scratch folder, the INI.
    const auto& info = f.svc().window().lvwINFO;
    // A fatal check, because the cells of rows 0 to 2 are read right after it.
    ASSERT_GE(info.count(), 3u);
    EXPECT_EQ(info.cell(0, 0), "peRC");
    EXPECT_EQ(info.cell(0, 1), f.svc().peRC());
    EXPECT_EQ(info.cell(1, 0), "tempPERC");
    // The program folder text ends in its own backslash, which is why "temp\\" and the INI name
    // are appended without a separator.
    EXPECT_EQ(info.cell(1, 1), f.svc().peRC() + "temp\\");
    EXPECT_EQ(info.cell(2, 0), "fileINI");
    EXPECT_EQ(info.cell(2, 1), f.svc().peRC() + "VornSERVER_ZIRA.ini");

    // The log: the reader's end marker comes before start-up's own start marker.
    const auto log = f.log();
    const size_t fine = indexOf(log, "INIZIALIZZA: FINE");
    const size_t avvio = indexOf(log, "INIZIALIZZA: AVVIO");
    // Both markers must really be in the log before their order means anything: a missing one
    // would have the index log.size() and could still satisfy the comparison.
    ASSERT_LT(fine, log.size());
    ASSERT_LT(avvio, log.size());
    EXPECT_LT(fine, avvio);
    EXPECT_LT(indexOf(log, "    tempPERC: " + f.svc().peRC() + "temp\\"),
              indexOf(log, "    cancello *.TEMP"));
    // No box was needed.
    EXPECT_EQ(f.transcript(), "");
}

TEST(Startup, ScratchFilesOfAnyCaseAreGone) {
    ServerFolder f;
    // Three names end in .temp in some letter case and must go. In "a.temp.txt" the last extension
    // is .txt, so it stays, which rules out a match anywhere in the name.
    for (const char* n : {"x.TEMP", "y.Temp", "z.temp", "keep.txt", "a.temp.txt"})
        test::TestFolder::write(f.dir / "temp" / n, "old");
    ASSERT_TRUE(f.start().running);
    std::vector<std::string> left;
    for (const auto& e : fs::directory_iterator(f.dir / "temp"))
        left.push_back(e.path().filename().string());
    // A directory iterator gives its entries in no fixed order, so the names are sorted before the
    // comparison.
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{"a.temp.txt", "keep.txt"}));
}

TEST(Startup, TheScratchFolderIsMadeWhenMissing) {
    ServerFolder f;
    // Shows that the fixture does not create the folder, so finding it after the start proves that
    // start-up made it.
    ASSERT_FALSE(fs::exists(f.dir / "temp"));
    ASSERT_TRUE(f.start().running);
    EXPECT_TRUE(fs::is_directory(f.dir / "temp"));
}

TEST(Startup, MissingIniEndsAtOnceWithItsBox) {
    ServerFolder f(ServerFolder::Config().noIni());
    const auto r = f.start();
    EXPECT_FALSE(r.running);
    EXPECT_EQ(r.exitCode, shell::kStartupEndedCode);
    // Exactly one box: the missing INI ends the start before another step can complain about
    // values that could not be read.
    ASSERT_EQ(f.dialogsPtr->entries().size(), 1u);
    const auto& box = f.dialogsPtr->entries()[0].box;
    EXPECT_EQ(box.title, "Il file INI non esiste!");
    EXPECT_EQ(box.text,
              "iniSharedPATH=\t[" + f.svc().peRC() + "]\r\niniSharedFILE=\t[VornSERVER_ZIRA.ini]");
    // The end comes before the splash opens and before the scratch folder is made, so a folder
    // without an INI gets neither. The log loop then checks that no shut-down line was written
    // either.
    EXPECT_TRUE(f.view.events.empty());
    EXPECT_FALSE(fs::exists(f.dir / "temp"));
    for (const auto& l : f.log())
        EXPECT_EQ(l.find("ESCO"), std::string::npos) << l;
}

TEST(Startup, ASecondServerInTheSameFolderIsRefused) {
    ServerFolder f;
    ASSERT_TRUE(f.start().running);
    auto second = f.makeServer({});
    test::RecordingView view2;
    // The second start gets a view of its own, so its empty event list is not mixed up with the
    // splash lines of the first server.
    const auto r = shell::runStartup(*second, view2);
    EXPECT_FALSE(r.running);
    ASSERT_FALSE(f.dialogsPtr->entries().empty());
    const auto& box = f.dialogsPtr->entries().back().box;
    EXPECT_EQ(box.text, "Applicazione già attiva.");
    EXPECT_EQ(box.title, "Vorn Server ZIRA");
    EXPECT_EQ(box.icon, platform::Icon::Information);
    EXPECT_TRUE(view2.events.empty());
    // The first still holds the folder; another folder is free.
    EXPECT_TRUE(f.srv().instanceLock().held());
    test::TestFolder other;
    shell::InstanceLock lock;
    EXPECT_TRUE(lock.acquire(other.path()));
    // The lock name depends on the program folder, which is what lets servers in different folders
    // run side by side.
    EXPECT_NE(shell::InstanceLock::nameFor(other.path()),
              shell::InstanceLock::nameFor(f.dir.path()));
}

TEST(Startup, UnreachableMainServerShareEndsWithoutShutdownSteps) {
    ServerFolder f(ServerFolder::Config().line("MainSERVER", "srvPATH=\\\\srv\\missing"));
    const auto r = f.start();
    EXPECT_FALSE(r.running);
    EXPECT_TRUE(f.logHas("        **ERROR** testPATH: mount Z:|\\\\srv\\missing|"));
    // The last splash line tells how far start-up got. The splash must still be closed on this
    // failing path, or it would stay on the screen.
    EXPECT_EQ(f.view.lines().back(), "apertura percorso server");
    EXPECT_EQ(f.view.events.back(), "close");
    // Shut-down writes "elimino" for drives and scratch files, while start-up's own clean-up
    // writes "cancello". A hit on "elimino" or "ESCO" would therefore mean that shut-down steps
    // ran on a start that had failed.
    for (const auto& l : f.log()) {
        EXPECT_EQ(l.find("elimino"), std::string::npos) << l;
        EXPECT_EQ(l.find("ESCO"), std::string::npos) << l;
    }
}

TEST(Startup, RequiredShareOfTheReadersEndsAtOnce) {
    ServerFolder f(ServerFolder::Config().line("Impostazioni", "jobDIR=\\\\srv\\gone"));
    const auto r = f.start();
    EXPECT_FALSE(r.running);
    // Here the start stops while the main INI file is being read, since that is where the job
    // share is opened.
    EXPECT_EQ(f.view.lines().back(), "lettura file INI principale");
    EXPECT_EQ(f.transcript().find("Percorso non raggiungibile") != std::string::npos, true);
}

TEST(Startup, StepsOfOtherSubsystemsRunInTheirPlaces) {
    ServerFolder f(
        ServerFolder::Config().line("Notifiche", "notifySTOP=1").line("Notifiche", "mailWNG=3"));
    std::vector<std::string> calls;
    test::OperationsRecorder rec;
    rec.bind(f.srv().operations());
    // A reference, not a copy: the lambdas below must land in the recorder that the server is
    // bound to.
    auto& ops = rec.calls;
    // Each call is stored with the splash line showing at that moment, for example
    // "initJSON@inizializzazione JSON". One list thus checks both the order of the steps and their
    // place in start-up. It needs a splash line to exist already, because back() on an empty list
    // is undefined.
    auto note = [&](const std::string& c) { calls.push_back(c + "@" + f.view.lines().back()); };
    ops.baciniLEGGI = [&](const std::string& p) { note("baciniLEGGI(" + p + ")"); };
    ops.initJSON = [&] { note("initJSON"); };
    ops.i40logINIT = [&] { note("i40logINIT"); };
    ops.codTrackLOAD_JO = [&](const std::string& a, const std::string& u) {
        note("codTrackLOAD_JO(" + a + "," + u + ")");
    };
    ops.initJOBS = [&] { note("initJOBS"); };
    ops.setStartupLatches = [&] { note("latches"); };
    ops.initSTAT = [&] { note("initSTAT"); };
    ops.updateLIST = [&] { note("updateLIST"); };
    ops.jobMOSTRA = [&](int j) { note("jobMOSTRA(" + std::to_string(j) + ")"); };
    ops.etichettaINIZIALIZZA_ALL = [&] { note("etichetta"); };
    ops.leggiNEWMAIL = [&] { note("leggiNEWMAIL"); };
    ops.mailSEND_WARNING = [&](const std::string& s, const std::string& b, int n) {
        note("mail(" + s + "," + b + "," + std::to_string(n) + ")");
    };
    // Not noted in the list of calls; its effect is checked through status panel 12, where 42
    // becomes "S0042": an S and the number padded to four digits.
    ops.guXaVuOBTAIN = [] { return 42; };
    ASSERT_TRUE(f.start().running);
    const std::string peRC = f.svc().peRC();
    // The whole list is compared, so an extra, missing or moved call fails. Steps that share a
    // suffix, such as initJOBS and latches, ran without a new splash line between them. The 3 in
    // the mail entry is the mailWNG value from the configuration.
    EXPECT_EQ(
        calls,
        (std::vector<std::string>{
            "baciniLEGGI(" + peRC +
                "____db\\OXEL_PT_BaciniDestinazione.mdb)"
                "@inizializzazione BACINI",
            "initJSON@inizializzazione JSON", "i40logINIT@inizializzazione JSON",
            "codTrackLOAD_JO(" + peRC + "____trk_MARKET_JO\\VornServer_ZIRA_Track_JO_BUSTE.dat," +
                peRC +
                "____trk_MARKET_JO\\VornServer_ZIRA_Track_JO_BUSTE_USATI.dat)"
                "@    MARKET BUSTE Jolb",
            "initJOBS@    MARKET BUSTE Jolb", "latches@    MARKET BUSTE Jolb",
            "initSTAT@inizializzazione variabili stato", "updateLIST@mostra lista file in giacenza",
            "jobMOSTRA(4)@mostra lista file in giacenza", "etichetta@mostra lista file in giacenza",
            "leggiNEWMAIL@carica files in attesa di lavorazione",
            "mail(RUN SERVER,Avvio del server,3)@server avviato e funzionante"}));
    EXPECT_EQ(f.svc().dialogs().statusText(12), "S0042");
    for (const auto& l : f.log())
        EXPECT_EQ(l.find("NON DISPONIBILE"), std::string::npos) << l;
}

TEST(Startup, ThePostcardLayoutIsReadAfterTheMainFile) {
    // The section and key names in other letter cases; a decimal comma keeps the integer part.
    ServerFolder f(ServerFolder::Config()
                       .line("CARTOLINEmarket", "MKDESTTOP=4.5")
                       .line("CartolineMarket", "mkCartDIM=3,5")
                       .line("CartolineSMART", "smRefTOP=abc")
                       .line("CartolineSMART", "cartSMART_1=____misc\\smart_front.jpg"));
    ASSERT_TRUE(f.start().running);
    const shell::PostcardSettings& c = f.srv().settings().cartoline;
    // With a point the fraction is kept, 4.5. With a comma reading stops there, so "3,5" gives
    // 3.0. DMtxHEIGHT is not set by the test and shows the value that applies without a key.
    EXPECT_FLOAT_EQ(c.market.DestTOP, 4.5f);
    EXPECT_FLOAT_EQ(c.market.CartDIM, 3.0f);
    EXPECT_FLOAT_EQ(c.market.DMtxHEIGHT, -14.0f);
    // The text "abc" holds no number, yet the result is 20 and not 0: an unreadable value does not
    // wipe out the position.
    EXPECT_FLOAT_EQ(c.smart.RefTOP, 20.0f);
    // Setting the first card's picture leaves the second on its usual file, so each key can be
    // replaced on its own.
    EXPECT_EQ(c.smart.cart_1, "____misc\\smart_front.jpg");
    EXPECT_EQ(c.smart.cart_2, "____misc\\AR-SMART_210x302_P2.jpg");
    EXPECT_EQ(c.market.cart_1, "____misc\\AR-MARKET_210x302_P1.jpg");
    EXPECT_FALSE(f.logHas("    NON DISPONIBILE: initCartolineAR"));
}

TEST(Startup, UnboundStepsAreSkippedWithALogLine) {
    ServerFolder f;
    ASSERT_TRUE(f.start().running);
    // The server is already known to be running here: a step with nothing bound costs a log line
    // and does not stop the start.
    for (const char* name : {"baciniLEGGI", "initJSON", "i40logINIT", "codTrackLOAD_JO", "initJOBS",
                             "setStartupLatches", "initSTAT", "leggiNEWMAIL", "guXaVuOBTAIN"})
        EXPECT_TRUE(f.logHas(std::string("    NON DISPONIBILE: ") + name)) << name;
    // The start notice is off by default, so its step is not even reached.
    EXPECT_FALSE(f.logHas("    NON DISPONIBILE: mailSEND_WARNING"));
}

// The switch setters of a scheduler side that only takes them.
class WindowSettingsRecorder final : public test::NullSettingsHost {};

TEST(Startup, OneLineNamesTheUnboundOperations) {
    struct Case {
        // One letter for each interface. The scheduler is c, because s stands for the switches.
        const char* binds; // the interfaces the test binds: i ntake, j obs, n otices ...
        const char* line;
    };
    // Each row leaves out some letters and names what is lost. Without w only requestClose is
    // missing; without o, w and s the list joins the five office operations, requestClose and
    // switches, in that order.
    const Case cases[] = {
        {"ijnltcows", "    operazioni collegate: tutte"},
        {"ijnltcow", "    operazioni NON COLLEGATE: switches"},
        {"ijnltcos", "    operazioni NON COLLEGATE: requestClose"},
        {"ijltcows", "    operazioni NON COLLEGATE: mailSEND_WARNING, mailSEND_STOP, mailNOTIFICA, "
                     "sendREPORT_TEST, mailSEND_2, mailSEND_MULTI, mailSEND_superALERT"},
        {"ijnltc", "    operazioni NON COLLEGATE: initSTAT, statPARAMS, frmANN, sMERGE, "
                   "frmABOUT, requestClose, switches"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.binds);
        // A fresh server for each row, since the line is written during start-up and reflects what
        // was bound at that time.
        ServerFolder f;
        test::OperationsRecorder rec;
        WindowSettingsRecorder sw;
        shell::ServerOperations& ops = f.srv().operations();
        const std::string b = c.binds;
        auto has = [&b](char k) { return b.find(k) != std::string::npos; };
        // A null pointer leaves the interface unbound. One recorder stands in for eight
        // interfaces; the switches have a separate host type and so need their own object.
        ops.intake = has('i') ? &rec : nullptr;
        ops.jobs = has('j') ? &rec : nullptr;
        ops.notices = has('n') ? &rec : nullptr;
        ops.links = has('l') ? &rec : nullptr;
        ops.tracking = has('t') ? &rec : nullptr;
        ops.scheduler = has('c') ? &rec : nullptr;
        ops.office = has('o') ? &rec : nullptr;
        ops.window = has('w') ? &rec : nullptr;
        ops.switches = has('s') ? &sw : nullptr;
        ASSERT_TRUE(f.start().running);
        std::vector<std::string> lines;
        // The shorter text "operazioni " is found in both forms of the line, "collegate" and "NON
        // COLLEGATE", so a run that wrote both would be counted as two.
        for (const std::string& l : f.log())
            if (l.find("operazioni ") != std::string::npos)
                lines.push_back(l);
        // One line, right after the start of the initialisation.
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_NE(lines[0].find(c.line), std::string::npos) << lines[0];
        const auto all = f.log();
        const auto at = std::find(all.begin(), all.end(), lines[0]);
        // std::prev on the first element is undefined, so the line must have a predecessor before
        // that one is read.
        ASSERT_NE(at, all.begin());
        EXPECT_NE(std::prev(at)->find("INIZIALIZZA: AVVIO"), std::string::npos) << *std::prev(at);
    }
    // With nothing bound, every operation is named, in the order of the interfaces.
    ServerFolder none;
    ASSERT_TRUE(none.start().running);
    EXPECT_TRUE(
        none.logHas("    operazioni NON COLLEGATE: baciniLEGGI, codTrackLOAD_JO, initJOBS, "
                    "leggiNEWMAIL, guXaVuOBTAIN, getDaZIPPARE, setDaZIPPARE, updateLIST, "
                    "jobMOSTRA, cmbJOBS_Click, cmdMakeDU_Click, jobMakeALL, "
                    "cmdEXP_MouseDown, giornoDiINVIO, etichettaINIZIALIZZA_ALL, resumeJobs, "
                    "mailSEND_WARNING, mailSEND_STOP, mailNOTIFICA, sendREPORT_TEST, mailSEND_2, "
                    "mailSEND_MULTI, mailSEND_superALERT, initJSON, i40logINIT, "
                    "productionLogRoot, kyolOGGA, kyolOGGAhelp, backupTAC, "
                    "trackFULLUPDATE, trackUPDATEALL, dbTrackingUPDATE, "
                    "track2DCOMMUPDATE, trackRACCMARKET, trackPOSTATIME, "
                    "trackAGGIORNAESITI, trackBROWSEPARSED, inviaMDB, timAUTO_Timer, "
                    "timALL_Timer, setStartupLatches, backupALL, backupDAY, zipFOLDER, "
                    "runAction, initSTAT, statPARAMS, frmANN, sMERGE, frmABOUT, requestClose, "
                    "switches"));
}

TEST(Startup, TestModeFromTheStartSkipsScanAndNoticeAndFillsTheMergePanel) {
    // The notice is switched on here too, so zero mails can be put down to test mode.
    ServerFolder f(ServerFolder::Config().line("Notifiche", "notifySTOP=1").ide());
    int scans = 0, mails = 0;
    test::OperationsRecorder rec;
    rec.bind(f.srv().operations());
    rec.calls.leggiNEWMAIL = [&] { ++scans; };
    rec.calls.mailSEND_WARNING = [&](const std::string&, const std::string&, int) { ++mails; };
    ASSERT_TRUE(f.start().running);
    EXPECT_EQ(scans, 0);
    EXPECT_EQ(mails, 0);
    EXPECT_TRUE(f.srv().modoTEST);
    EXPECT_EQ(f.srv().window().caption, shell::kCaptionTestMode);
    EXPECT_TRUE(f.srv().commands().checked("sTEST"));
    EXPECT_EQ(f.srv().window().txtMergePATH, "d:\\_Temp05\\pdf\\");
    EXPECT_EQ(f.srv().window().txtMergeFILE, "d:\\_Temp05\\testtest.pdf");
    // The panel keeps the target file in pieces: "d:\\_Temp05\\testtest.pdf" gives the bare name
    // in the tag and the folder, without its last backslash, in the tool tip.
    EXPECT_EQ(f.srv().window().txtMergeFILETag, "testtest.pdf");
    EXPECT_EQ(f.srv().window().txtMergeFILEToolTip, "d:\\_Temp05");
}

TEST(Startup, AutomaticModeAndSwitchesShowAsConfigured) {
    // avviARE on (its default) and the production-log switches on: the window shows them.
    ServerFolder on;
    ASSERT_TRUE(on.start().running);
    const auto& w = on.srv().window();
    // The two timers exclude each other: timAUTO runs in automatic mode and timALL otherwise.
    // Button 2, the f_AUTO check mark and the hidden panel must agree with them.
    EXPECT_TRUE(w.timAUTO.enabled);
    EXPECT_FALSE(w.timALL.enabled);
    EXPECT_TRUE(on.srv().commands().button(2).pressed);
    EXPECT_TRUE(on.srv().commands().checked("f_AUTO"));
    EXPECT_FALSE(w.picEXPVisible);
    EXPECT_TRUE(on.srv().commands().button(27).pressed);
    EXPECT_TRUE(on.srv().commands().checked("lKYO"));

    // The second server turns the switches off, which shows that the states above follow the
    // settings and are not fixed values of the window.
    ServerFolder off(ServerFolder::Config()
                         .line("Impostazioni", "avviARE=0")
                         .line("Industria40", "logKYO=0")
                         .line("Notifiche", "notifySTOP=1"));
    ASSERT_TRUE(off.start().running);
    EXPECT_FALSE(off.srv().window().timAUTO.enabled);
    EXPECT_TRUE(off.srv().window().timALL.enabled);
    EXPECT_TRUE(off.srv().window().picEXPVisible);
    EXPECT_FALSE(off.srv().commands().button(27).pressed);
    EXPECT_TRUE(off.srv().commands().checked("f_RUNSTOP"));
}

TEST(Startup, ProductionDatabaseFlag) {
    ServerFolder without;
    ASSERT_TRUE(without.start().running);
    EXPECT_FALSE(without.srv().dbPresent);
    ServerFolder with;
    // An empty file is enough, because the flag asks whether the file exists. The size check then
    // makes sure start-up did not write anything into it.
    test::TestFolder::write(with.dir / "VornSERVER_ZIRA.mdb", "");
    ASSERT_TRUE(with.start().running);
    EXPECT_TRUE(with.srv().dbPresent);
    EXPECT_EQ(std::filesystem::file_size(with.dir / "VornSERVER_ZIRA.mdb"), 0u);

    // A database as a run killed during a job leaves it: rows committed to the write-ahead log
    // beside the file. Start-up writes them into the file and removes the log.
    ServerFolder killed;
    const std::filesystem::path db = killed.dir / "VornSERVER_ZIRA.mdb";
    {
        // The database is built elsewhere and copied while the writer is still open. SQLite folds
        // the log into the file and deletes it when the last connection closes, so copying after
        // this block would find no "-wal" file.
        test::TestFolder scratch;
        platform::db::SqliteDatabase writer(scratch / "p.mdb",
                                            platform::db::SqliteOpen::ReadWriteCreate);
        writer.query("PRAGMA journal_mode = WAL");
        writer.exec("CREATE TABLE Posta (clsid TEXT)");
        writer.exec("INSERT INTO Posta VALUES ('K-1')");
        std::filesystem::copy_file(scratch / "p.mdb", db);
        // SQLite looks for the log under the database name with "-wal" added, so the copy must
        // carry the new name and not that of p.mdb.
        std::filesystem::copy_file(scratch / "p.mdb-wal", db.string() + "-wal");
    }
    ASSERT_TRUE(killed.start().running);
    EXPECT_FALSE(std::filesystem::exists(db.string() + "-wal"));
    const std::string bytes = test::TestFolder::read(db);
    // Guards the read of byte 18, the write version in the SQLite file header: 2 stands for a
    // write-ahead log and 1 for a rollback journal.
    ASSERT_GT(bytes.size(), 18u);
    EXPECT_EQ(bytes[18], 1); // a rollback journal again
    // Read by a separate process once the log is gone, so the row can come from nowhere but the
    // database file itself.
    EXPECT_EQ(test::shell("sqlite3 '" + db.string() + "' 'SELECT clsid FROM Posta'"), "K-1\n");
}
