/*
 * Checks the settings readers end to end: an INI text goes in, and what comes out is compared with
 * the values in the settings object, the rows of the on-screen report, the log lines, the calls on
 * the host window and the message boxes. A SettingsFolder holds the INI, the share folders and the
 * recorded output of one run; readAll() runs the readers over it, while some tests call a single
 * reader to isolate its effect. The readers share one settings object and one report, so several
 * tests fix their order, either by comparing whole sequences or by showing what is absent after a
 * start-up that was cut short. The last tests cover the small text helpers and the password type
 * on their own.
 */
#include "shell/settings.h"
#include "shell/settings_readers.h"

#include "settings_fixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>

using namespace vorn;
using test::IniLines;
using test::SettingsFolder;
using test::TestFolder;
using testing::Contains;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::Not;
using Row = std::pair<std::string, std::string>;

namespace {

// Third argument of the setAUTO call. It is compared word for word inside the recorded host calls,
// so a change of the text in the program shows up there.
const std::string kCaption = "** NON ATTIVO IN QUESTO CONTESTO **";
// The bracketed parts are literal text at this stage: the reader stores and reports the pattern as
// it stands, without filling in a time or a booking.
const std::string kDuPattern = "temp_VornSERVER_DU_[yyyymmddhhmmss]_[prenotazione].[prenotazione]";

// Matches by prefix because the end of such a line varies, as in "    locFTP: " followed by True
// or False. rfind with position 0 can only match at the start, so a marker in the middle of a line
// does not count.
bool hasLineStarting(const std::vector<std::string>& lines, const std::string& prefix) {
    for (const auto& l : lines)
        if (l.rfind(prefix, 0) == 0)
            return true;
    return false;
}

// Looks at the row's name only and needs it whole, including leading blanks such as those of "
// test LAN map". The value is ignored, so this serves to prove that a row was or was not written.
bool hasRow(const std::vector<Row>& rows, const std::string& name) {
    for (const auto& r : rows)
        if (r.first == name)
            return true;
    return false;
}

// TEMP for one test.
class TempEnv {
public:
    // The old value is copied before setenv runs, because the pointer from getenv may no longer be
    // valid once the environment changes.
    explicit TempEnv(const std::string& value) {
        if (const char* old = std::getenv("TEMP"))
            old_ = old, had_ = true;
        ::setenv("TEMP", value.c_str(), 1);
    }
    // Runs at the end of the test's scope, also when an assertion leaves it early, so that later
    // tests in the same process see the TEMP they started with. A variable that was unset before
    // is removed again and not left as an empty text.
    ~TempEnv() {
        if (had_)
            ::setenv("TEMP", old_.c_str(), 1);
        else
            ::unsetenv("TEMP");
    }

private:
    std::string old_;
    // Tells a TEMP that was unset from one that was set to an empty text; old_ is empty in both
    // cases.
    bool had_ = false;
};

} // namespace

// --- every key's default, the report and the log of a run without optional keys -----------

TEST(SettingsReaders, EveryDefaultWhenTheKeysAreMissing) {
    // No optional key is given, so each value below is either a built-in default or one derived
    // from another default.
    SettingsFolder f({});
    f.readAll();
    const shell::Settings& s = f.s;
    const shell::GeneralSettings& g = s.general;
    EXPECT_EQ(g.timerMS, 10000);
    EXPECT_EQ(g.timerMIN, 0);
    EXPECT_FALSE(g.usaCSV);
    EXPECT_TRUE(g.avviARE);
    EXPECT_TRUE(g.autoSFTP);
    EXPECT_FALSE(g.autoJOB);
    EXPECT_EQ(g.bustePerSCATOLA, 250);
    EXPECT_EQ(g.mapDRV, "X:");
    // Built from mapDRV and the default folder: with mapDRV=Y: the same setting becomes
    // Y:\qmz_ftp\. The broadcast, database and tracking folders below hang under it, so a change
    // of this default moves them too.
    EXPECT_EQ(g.pathFTP, "X:\\qmz_ftp\\");
    EXPECT_EQ(g.folder_BROADCAST, "X:\\qmz_ftp\\broadcast\\");
    EXPECT_EQ(g.dbPERC, "X:\\qmz_ftp\\____db\\");
    EXPECT_EQ(g.pathTRACKING, "X:\\qmz_ftp\\tracking\\");
    EXPECT_EQ(g.pathTRACKING_temp, "X:\\qmz_ftp\\tracking\\temp\\");
    EXPECT_EQ(g.pathTRACKING_log, "X:\\qmz_ftp\\tracking\\log\\");
    EXPECT_EQ(g.jobPATH, "J:\\Produzione_DaStampare\\");
    EXPECT_EQ(g.vornBASE, "W:\\qmz_ftp");
    EXPECT_EQ(g.masPAT, "\\qmz_ftp");
    EXPECT_EQ(g.srvUNIT, "z:");
    EXPECT_EQ(g.srvPERC, "\\");
    EXPECT_EQ(g.ptBACINI, "____db\\OXEL_PT_BaciniDestinazione.mdb");
    EXPECT_FALSE(g.logGeneraleCSV_UsaXLSX);
    EXPECT_TRUE(g.locFTP);
    EXPECT_TRUE(g.testPSWD.empty());
    // The file name is appended straight to peRC(), which therefore has to end with a separator.
    EXPECT_EQ(g.sharesFILE, f.svc().peRC() + "VornSERVER_ZIRA_shares.ini");

    // Times are kept as four-digit text and not as numbers; "0600" would lose its leading zero as
    // an integer.
    EXPECT_EQ(s.orari.timeRESET, "2200");
    EXPECT_EQ(s.orari.timeSFTP, "2300");
    EXPECT_EQ(s.orari.timeMAIL, "0600");
    EXPECT_EQ(s.orari.timeJOBS, "0700");
    EXPECT_FALSE(s.orari.festIVI);
    EXPECT_FALSE(s.orari.weekEND);
    EXPECT_EQ(s.orari.busteMIN, 30);
    EXPECT_EQ(s.orari.dayToSEND, "2121200");

    const shell::MailSettings& m = s.notifiche;
    // Only the first recipient has a built-in address. The test asks that it is filled without
    // repeating it, and the slots checked after it stay empty.
    EXPECT_FALSE(m.mailNOT[1].empty());
    EXPECT_EQ(m.mailNOT[2], "");
    EXPECT_EQ(m.mailNOT[5], "");
    EXPECT_EQ(m.mailWNG, 1);
    // The warning recipients take their address from the notification recipients: with mailWNG at
    // 1, slot 1 mirrors mailNOT[1].
    EXPECT_EQ(m.mailWNGto[1], m.mailNOT[1]);
    EXPECT_FALSE(m.notifySTOP);
    EXPECT_FALSE(m.notifyALL);
    EXPECT_TRUE(m.senderPSWD.empty());
    EXPECT_EQ(m.senderPORT, 25);
    EXPECT_EQ(m.senderTLS, "try");
    EXPECT_EQ(m.senderUSER, m.senderMAIL);
    EXPECT_EQ(m.pathJOBMAKER, "\\\\srv\\job");

    EXPECT_EQ(s.sftp.IdleTimeoutMs, 30000);
    EXPECT_EQ(s.sftp.ConnectTimeoutMs, 30000);
    EXPECT_EQ(s.sftp.knownHOSTS, f.svc().peRC() + "VornSERVER_ZIRA_known_hosts");
    EXPECT_EQ(s.sftp.rmPORT, 2222);
    EXPECT_EQ(s.sftp.ptPORT, 22);

    EXPECT_EQ(s.multi.pathMULTI, "\\");
    // The index is the number in the key: pathMASSI000003 fills pathMASSI[3]. An empty value there
    // leaves the built-in folder in place.
    EXPECT_EQ(s.multi.pathMASSI[1], "\\Norvesta");
    EXPECT_EQ(s.multi.pathMASSI[12], "\\VeldraM");
    EXPECT_EQ(s.multi.eqRACC, "\\eq_energia\\raccomandate\\");
    EXPECT_EQ(s.multi.qeSPOT, "\\Qemar\\04_Lettere_Spot\\01_DaElaborare\\");
    EXPECT_EQ(s.multi.baSOLLname, "Vorn_Bavrelli_SOLLECITI.zip");

    const shell::PrintSettings& p = s.print;
    // Exact comparison of floats works here because the layout defaults in this test are whole
    // numbers, which a float holds without rounding.
    EXPECT_EQ(p.logoLEFT, 18.0f);
    EXPECT_EQ(p.dmLEFT, 197.0f);
    EXPECT_EQ(p.rkLEFT, 0.0f);
    EXPECT_EQ(p.indINTERLINEA, 4.0f);
    EXPECT_EQ(p.omoCAR, "Arial");
    EXPECT_EQ(p.omoSM9, "XXXXXXXXX");
    EXPECT_EQ(p.omoC6, p.omoC4);
    // \xA7 is one byte, as in the Windows code page, not a UTF-8 sequence. The escape ends before
    // the M because M is no hexadecimal digit; a following A to F would be swallowed into it.
    EXPECT_EQ(p.etiMKTdescrizione, "RACCOMANDATA\xA7MARKET A/R");
    EXPECT_EQ(p.etiCMP, "VERONA");
    EXPECT_EQ(p.etiMODULO, "OXEL_ModuloEtichette.jpg");
    // The same file name as etiMODULO with the ____misc folder in front.
    EXPECT_EQ(p.etiMODULO2, "____misc\\OXEL_ModuloEtichette.jpg");
    EXPECT_EQ(p.bc11, "____misc\\Code39_Pg1_IMBUSTA.jpg");
    // The last-page image follows the second-page one: setting only bc02=mid.jpg also gives bcUL
    // the value mid.jpg. The OMR image on the next line follows om02 in the same way.
    EXPECT_EQ(p.bcUL, "____misc\\Code39_Pg2_PROSEGUI.jpg");
    EXPECT_EQ(p.omUL, "____misc\\OMR_Pg2_PROSEGUI.jpg");
    EXPECT_EQ(p.bcTOP, 105.0f);
    EXPECT_EQ(p.bcLEFT, 0.0f);
    EXPECT_EQ(p.bcHEIGHT, 34.0f);
    EXPECT_EQ(p.cartSMART_2, "____misc\\AR-SMART_210x302_P2.jpg");

    EXPECT_EQ(s.mysql.mySQL5id, "drevamont");
    EXPECT_EQ(s.mysql.mySQL8cs, "MySQL ODBC 8.0 Unicode Driver");
    // The port is asked of the connection made from the settings, so this covers the conversion to
    // a number as well. A port text that is no number, such as mySQL5po=x, also ends as 3306.
    EXPECT_EQ(s.mysql.mysql8().portNumber(), 3306);
    EXPECT_EQ(s.mysql.mySQL8users, "Z1|Z2|Z3|Z4|Z5|QE|QC|QS|Z7|Z8|Z9|ZA|ZB");

    // Compared with the program's own function, since the system's temporary folder differs
    // between machines.
    EXPECT_EQ(s.du.duTempFOLDER, shell::tempDIR());
    EXPECT_EQ(s.du.duTempNAME, kDuPattern);
    EXPECT_EQ(s.du.duTARI, "AR|RS|V1|V2");
    EXPECT_EQ(s.duQE.duSQLcs, "MySQL ODBC 8.0 Unicode Driver");
    EXPECT_EQ(s.duVM.duSQLcs, "MySQL ODBC 5.3 Unicode Driver");
    EXPECT_EQ(s.duQE.duDATABASE, "norvesta");
    EXPECT_EQ(s.duVM.duDATABASE, "veldra_merso");
    EXPECT_EQ(s.duVM.tkTABELLA, "codici_racc_smart");
    EXPECT_EQ(s.duQE.duTABELLA_test, "market_fendrasi_padri_TEST");

    EXPECT_EQ(s.counters.guFileNAME, "posta_market.mdb");
    EXPECT_EQ(s.counters.smFileNAME, "posta_racc_smart.mdb");
    EXPECT_EQ(s.counters.guSMART, "____XV_GU\\XV_ProgressivoGU.dat");

    EXPECT_EQ(s.backup.bakDIR, "d:\\_BACKUP_VornServer\\");
    EXPECT_EQ(s.backup.bakZipDIR, "d:\\_BACKUP_VornServer_ZIP\\");
    EXPECT_FALSE(s.backup.faiBAK);
    // Two-digit text, not a number: bakTIM=05 is taken as written, while bakTIM=5 is refused and
    // leaves 45.
    EXPECT_EQ(s.backup.bakTIM, "45");
    EXPECT_EQ(s.backup.bakDayTIM, "2000");
    // Put together from the daily-backup drive and folder, which the report lists apart: N: and
    // \_BACKUP_VornServer, plus a closing backslash.
    EXPECT_EQ(s.backup.bakDayPATH, "N:\\_BACKUP_VornServer\\");

    const shell::Industria40Settings& i = s.i40;
    EXPECT_EQ(i.kyoUSR, "admin");
    EXPECT_TRUE(i.kyoPSW.empty());
    EXPECT_TRUE(i.kyoKEY.empty());
    EXPECT_EQ(i.i40ROOT, "r:\\ARCHIVI DREVAMONT\\PROJECT_I40\\");
    EXPECT_EQ(i.kyoIDIR, "i40_Kyocera\\");
    EXPECT_EQ(i.vornIDIR, "i40_VornSERVER\\");
    EXPECT_TRUE(i.logKYO && i.logQUA && i.logTAC);
    EXPECT_EQ(i.kyoDALLE, 7);
    EXPECT_EQ(i.kyoALLE, 19);
    EXPECT_EQ(i.drive, "L:");
    // Only the closing backslash is checked, since code that appends a file name depends on it. A
    // value given without one, such as \\tacpc\log, gets it added.
    EXPECT_EQ(i.tac.back(), '\\');

    EXPECT_EQ(s.report.dest0000, "");
    EXPECT_EQ(s.ip.runAUTO, 0);
    EXPECT_EQ(s.tools.cmdPAGINE, "qpdf --no-warn --show-pages {pdf}");
    EXPECT_EQ(s.tools.cmdTIMEOUT, 300);
    const shell::PeerLimitSettings& l = s.limits;
    EXPECT_EQ(l.maxUNZIPFILES, 10000);
    // Twice the default maxUNZIPMB of 1024. The total keeps following that key, so maxUNZIPMB=100
    // gives 200, until maxUNZIPTOTMB is set itself.
    EXPECT_EQ(l.maxUNZIPTOTMB, 2048);
    EXPECT_EQ(l.RunTimeoutMs, 600000);
    EXPECT_EQ(l.kyoMAXSEC, 120);
    EXPECT_EQ(l.ordMAXSEC, 120);
    EXPECT_EQ(l.ftpPORT, 21);
    EXPECT_TRUE(l.ftpPSWD.empty());
    EXPECT_EQ(l.ftpTLS, "try");
    EXPECT_EQ(l.ftpMAXMIN, 10);

    // A fresh object holds the same defaults.
    EXPECT_EQ(shell::Settings{}.limits.maxUNZIPTOTMB, 2048);
    // The defaults must be in the object before any reader has run. Other tests here build a plain
    // Settings and take expected values from it, which holds only while both sources agree.
    const shell::Settings fresh;
    EXPECT_EQ(fresh.general.timerMS, 10000);
    EXPECT_EQ(fresh.orari.dayToSEND, "2121200");
    EXPECT_EQ(fresh.print.bcUL, fresh.print.bc02);
    EXPECT_EQ(fresh.backup.bakDIR, s.backup.bakDIR);
}

// Compares the complete list of rows, so a missing, extra, repeated or moved row fails. The three
// mail keys are set to give the sender rows known contents, and the password to show that its row
// carries the mask.
TEST(SettingsReaders, TheReportRowsInTheirOrder) {
    SettingsFolder f({{"Notifiche", "senderSMTP=smtp.example.test"},
                      {"Notifiche", "senderMAIL=server@example.test"},
                      {"Notifiche", "senderPSWD=Zq7-not-shown"}});
    f.readAll();
    // Taken from the program's function because the row shows whatever temporary folder this
    // machine has.
    const std::string tmp = shell::tempDIR();
    // Two rows need care. pathTRACKING appears without its closing backslash although the setting
    // itself has one, and impostazioni|bakDIR comes here and once more in the closing rows, both
    // times with W:\qmz_ftp. Leading blanks in the "test ... map" names are part of the name.
    std::vector<Row> expected = {
        {"impostazioni|mapDRV", "X:"},
        {"impostazioni|mapDIR", "\\\\srv\\intake"},
        {"impostazioni|pathFTP", "X:\\qmz_ftp\\"},
        {"impostazioni|folder_BROADCAST", "X:\\qmz_ftp\\broadcast\\"},
        {"impostazioni|dbPERC", "X:\\qmz_ftp\\____db\\"},
        {"impostazioni|pathTRACKING", "X:\\qmz_ftp\\tracking"},
        {"impostazioni|pathTRACKING_temp", "X:\\qmz_ftp\\tracking\\temp\\"},
        {"impostazioni|pathTRACKING_log", "X:\\qmz_ftp\\tracking\\log\\"},
        {"impostazioni|jobDRV", "J:"},
        {"impostazioni|jobDIR", "\\\\srv\\job"},
        {"impostazioni|jobPATH", "J:\\Produzione_DaStampare\\"},
        {"impostazioni|vornDRV", "W:"},
        {"impostazioni|vornDIR", "\\\\srv\\vorn"},
        {"impostazioni|vornPAT", "\\qmz_ftp"},
        {"impostazioni|bakDIR", "W:\\qmz_ftp"},
        {"impostazioni|masPAT", "\\qmz_ftp"},
        {"  test LAN map", "X: | \\\\srv\\intake"},
        {"  test VORN map", "W: | \\\\srv\\vorn"},
        {"  test JOB map", "J: | \\\\srv\\job"},
        {"DU Directory Temporanea", tmp},
        {"DU Nome File Temporaneo", kDuPattern},
        {"DU Tariffe", "AR|RS|V1|V2"},
    };
    // The two contracts write the same set of rows, QE first, and differ in driver, database,
    // tables and the label of the last row. Addresses and codes that are not spelled out come from
    // a default object, so a change of those defaults does not touch this test.
    for (const std::string c : {"QE", "VM"}) {
        const shell::Settings d;
        const shell::DuContract& k = c == "QE" ? d.duQE : d.duVM;
        const std::vector<Row> rows = {
            {"Tipo Server", "SFTP"},
            {"URL Server", k.duSftpADDR},
            {"Porta Server", "2222"},
            {"Server [Main]", "/DISTINTA"},
            {"Server [Failed]", "/DISTINTA/FAILED"},
            {"Server [Esiti]", "/ESITI_DISTINTA"},
            {"Server [Rendicontazione]", "/RENDICONTAZIONE"},
            {"Server PADRI [IP]", k.duSQL},
            {"Server PADRI [USER]", "drevamont"},
            {"Server PADRI [PORT]", "3306"},
            {"Server PADRI [DRIVER]",
             c == "QE" ? "MySQL ODBC 8.0 Unicode Driver" : "MySQL ODBC 5.3 Unicode Driver"},
            {"Server PADRI [DB]", c == "QE" ? "norvesta" : "veldra_merso"},
            {"Server PADRI [TABLE]", c == "QE" ? "market_fendrasi_padri" : "padri"},
            {"Server PADRI [TABLE TEST]", c == "QE" ? "market_fendrasi_padri_TEST" : "padri_TEST"},
            {"Server PADRI [FIELD]", "idpadre"},
            {"Server PADRI [TK TABLE]", c == "QE" ? "codici_racc" : "codici_racc_smart"},
            {"Server PADRI [TK FIELD]", "numracc"},
            {c == "QE" ? "AuthCode MARKET [FENDRASI_autCODE]" : "AuthCode SMART [VELDRAM_AuthCODE]",
             k.duAuthCODE},
        };
        // The contract's prefix goes in front of each name, for example "QE DU Tipo Server";
        // without it the rows of the two contracts could not be told apart.
        for (const auto& [name, value] : rows)
            expected.push_back({c + " DU " + name, value});
    }
    const shell::Settings d;
    // Rows written after the DU part: mail sender, backup, inserter shares and address check. A
    // start-up that ends in the DU part must show none of the sender rows, which a later test
    // relies on.
    const std::vector<Row> tail = {
        {"senderSMTP", "smtp.example.test"},
        {"senderMAIL", "server@example.test"},
        {"senderPSWD", "**********"},
        {"impostazioni|bakDIR", "W:\\qmz_ftp"},
        {"impostazioni|bakDataAFOLDER", "d:\\_BACKUP_VornServer\\"},
        {"impostazioni|bakZipAFOLDER", "d:\\_BACKUP_VornServer_ZIP\\"},
        {"backup|bakDaYDRV", "N:"},
        {"backup|bakDaYSRV", "\\\\srv\\bak"},
        {"backup|bakDaYDIR", "\\_BACKUP_VornServer"},
        {"backup|bakDaYPATH", "N:\\_BACKUP_VornServer\\"},
        {"backup|dbREPLAYDIR", "d:\\BACKUP_VornServer"},
        {"impostazioni|i40DRV", "L:"},
        {"impostazioni|i40QUAD", d.i40.quadient},
        {"impostazioni|i40KYOC", d.i40.kyocera},
        {"impostazioni|i40TAC", d.i40.tac},
        {"impostazioni|ipURL", d.ip.pageURL},
        {"impostazioni|ipTEXT", d.ip.pageTEXT},
        {"impostazioni|ipDNS", d.ip.ipGOOD},
    };
    expected.insert(expected.end(), tail.begin(), tail.end());
    // Vector equality, so position and number of rows count as much as their contents.
    EXPECT_EQ(f.info(), expected);
    // One column for the name and one for the value; each row compared above is such a pair.
    EXPECT_EQ(f.svc().window().lvwINFO.columns().size(), 2u);
}

// The markers show which reader ran and in which order, so moving a reader or dropping its marker
// fails here. The tests that count log lines before a host call depend on this same sequence of
// twenty lines.
TEST(SettingsReaders, TheLogMarkersInTheirOrder) {
    SettingsFolder f({});
    f.readAll();
    // ElementsAre wants the whole log and nothing besides it. "autoFTP" is the wording for the
    // autoSFTP switch, and "TRACK codes" is expected twice, at two different points of the pass.
    EXPECT_THAT(f.log(),
                ElementsAre("    timTIME: 10.000", "    pathFTP: X:\\qmz_ftp\\", "    locFTP: True",
                            "    autoFTP: True", "INIZIALIZZA: FINE", "    INI params",
                            "    TRACK codes", "    super NOTIFY", "    INI SQL params",
                            "    INI END SQL params", "    TCODES LOAD params", "    TRACK codes",
                            "    INI PDF params", "    INI PDF paramsEND", "    INI REP params",
                            "    INI REP paramsEND", "    INI BAK params", "        HOURLY values",
                            "    INI I40 params", "    INI IP params"));
    // Each line as the log writes it.
    EXPECT_THAT(f.logText(), HasSubstr("2025-04-07 09:05:03 \xA6     timTIME: 10.000\r\n"));
    // An empty transcript means that no message box came up during a normal start-up.
    EXPECT_EQ(f.fx.transcript(), "");
}

TEST(SettingsReaders, SwitchesAndPanelsAreSetInTheirPlaceInThePass) {
    // Values are chosen away from their defaults where the call should differ: timerMS=5000
    // arrives as the number and as the text 5.000, timerMIN=5 as the padded 05, and each switch as
    // 0 or 1.
    SettingsFolder f({{"Impostazioni", "timerMS=5000"},
                      {"Impostazioni", "timerMIN=5"},
                      {"Impostazioni", "avviARE=0"},
                      {"Impostazioni", "autoSFTP=0"},
                      {"Impostazioni", "autoJOB=1"},
                      {"Notifiche", "notifySTOP=1"},
                      {"Notifiche", "notifyALL=1"},
                      {"Industria40", "logQUA=0"},
                      {"Backup", "faiBAK=1"},
                      {"IPtest", "runAUTO=1"}});
    // The counts can be placed against the twenty log markers. @2 lies between the pathFTP and
    // locFTP lines, @7 just before "super NOTIFY", @8 just before "INI SQL params", @18 after
    // "HOURLY values" and @20 after the last marker. A call that moves past a log line changes its
    // count even when the order of calls stays the same.
    f.readAll();
    // "@n": the number of log lines written before the call.
    EXPECT_THAT(f.host.calls,
                ElementsAre("setTimerInterval(5000,5.000)@0", "setPanel4ToolTip(05)@0",
                            "setAUTO(0,1," + kCaption + ")@0", "setSFTP(0)@0", "setJAUTO(1)@0",
                            "setRUNSTOP(1)@0", "setListButtons(1)@2", "setALERT(1)@7",
                            "setKYO(1)@8", "setQUA(0)@8", "setTAC(1)@8", "setBACKUP(1)@18",
                            "resetIpCheck()@20", "releaseDiskButton()@20",
                            "releaseDiskButton()@20"));
    EXPECT_THAT(f.log(), Contains("    autoFTP: False"));

    // Automatic mode on: switched on before the shares are mapped and again after the test.
    SettingsFolder on({});
    // The indexes below count from the first host call. The second setAUTO comes eighth, right
    // after setListButtons, and at @4, so the four lines up to autoFTP are already written. With
    // avviARE=0 that second call does not happen and setALERT takes its place.
    on.readAll();
    EXPECT_EQ(on.host.calls[2], "setAUTO(1,1," + kCaption + ")@0");
    EXPECT_EQ(on.host.calls[7], "setAUTO(1,1," + kCaption + ")@4");
}

// --- checks --------------------------------------------------------------------------------

struct KeyCase {
    // Section and line are written to the INI as they stand, so a line can carry odd input such as
    // a missing value or text after a number.
    const char* section;
    const char* line;
    // Gives the checked value as text, which lets one table hold numbers, switches, floats and
    // strings. The key that is set and the field that is read may differ, as where mapDRV is set
    // and pathFTP is read.
    std::function<std::string(const shell::Settings&)> get;
    std::string expected;
};

std::string n(int v) { return std::to_string(v); }
std::string b(bool v) { return v ? "on" : "off"; }
// vb::Str leaves a blank where the sign would stand, so 18 is expected as " 18" but -5 as "-5".
std::string fl(float v) { return vb::Str(v); }

// Each case sets a single key in an otherwise empty INI and reads one field. Accepted values stand
// beside refused ones so that both sides of a limit are fixed: for timerMS, 2500 and 60000 pass
// while 1000 and 90000 fall back to 10000. Not every check falls back, though: mailWNG=9 is cut to
// 5.
TEST(SettingsReaders, EachKeyKeepsItsDefaultWhenItsCheckFails) {
    // Switches do not share one rule. usaCSV, notifyALL and faiBAK are on only for 1, so 2 leaves
    // them off. festIVI and notifySTOP are on for 2 as well, while x leaves notifySTOP off.
    // autoJOB is on for any text tried here but 0, yet off when the key is missing. Numbers may be
    // rounded, 120.6 to 121 and 8.4 to 8, and 99999999999, too large for an int, gives the default
    // 250.
    const std::vector<KeyCase> cases = {
        // timerMS: 2,500..60,000, else 10,000; the numeric value of the leading characters.
        {"Impostazioni", "timerMS=1000", [](auto& s) { return n(s.general.timerMS); }, "10000"},
        {"Impostazioni", "timerMS=90000", [](auto& s) { return n(s.general.timerMS); }, "10000"},
        {"Impostazioni", "timerMS=abc", [](auto& s) { return n(s.general.timerMS); }, "10000"},
        {"Impostazioni", "timerMS=2500", [](auto& s) { return n(s.general.timerMS); }, "2500"},
        {"Impostazioni", "timerMS=60000", [](auto& s) { return n(s.general.timerMS); }, "60000"},
        {"Impostazioni", "timerMS=7500ms", [](auto& s) { return n(s.general.timerMS); }, "7500"},
        {"Impostazioni", "timerMIN=10", [](auto& s) { return n(s.general.timerMIN); }, "10"},
        {"Impostazioni", "timerMIN=3", [](auto& s) { return n(s.general.timerMIN); }, "0"},
        {"Impostazioni", "usaCSV=1", [](auto& s) { return b(s.general.usaCSV); }, "on"},
        {"Impostazioni", "usaCSV=yes", [](auto& s) { return b(s.general.usaCSV); }, "off"},
        {"Impostazioni", "avviARE=no", [](auto& s) { return b(s.general.avviARE); }, "on"},
        {"Impostazioni", "autoJOB=0", [](auto& s) { return b(s.general.autoJOB); }, "off"},
        {"Impostazioni", "autoJOB=x", [](auto& s) { return b(s.general.autoJOB); }, "on"},
        {"Impostazioni", "bustePerSCATOLA=0", [](auto& s) { return n(s.general.bustePerSCATOLA); },
         "250"},
        {"Impostazioni", "bustePerSCATOLA=120.6",
         [](auto& s) { return n(s.general.bustePerSCATOLA); }, "121"},
        {"Impostazioni", "bustePerSCATOLA=99999999999",
         [](auto& s) { return n(s.general.bustePerSCATOLA); }, "250"},
        // Folders from a drive and a folder: one closing "\", never two.
        {"Impostazioni", "PathFTP=\\in\\", [](auto& s) { return s.general.pathFTP; }, "X:\\in\\"},
        {"Impostazioni", "PathFTP=\\in", [](auto& s) { return s.general.pathFTP; }, "X:\\in\\"},
        {"Impostazioni", "pathTRACKING=\\trk", [](auto& s) { return s.general.pathTRACKING_log; },
         "X:\\trk\\log\\"},
        {"Impostazioni", "jobPATH=\\hot\\", [](auto& s) { return s.general.jobPATH; }, "J:\\hot\\"},
        {"Impostazioni", "mapDRV=Y:", [](auto& s) { return s.general.pathFTP; }, "Y:\\qmz_ftp\\"},
        {"Impostazioni", "pathTRACKING=\\trk\\", [](auto& s) { return s.general.pathTRACKING; },
         "X:\\trk\\"},
        // Times, the minute and the send-day pattern: exactly their digits.
        {"Orari", "timeJOBS=07:30", [](auto& s) { return s.orari.timeJOBS; }, "0700"},
        {"Orari", "timeJOBS=730", [](auto& s) { return s.orari.timeJOBS; }, "0700"},
        {"Orari", "timeJOBS=07300", [](auto& s) { return s.orari.timeJOBS; }, "0700"},
        {"Orari", "timeJOBS=7.30", [](auto& s) { return s.orari.timeJOBS; }, "0700"},
        {"Orari", "timeJOBS=0730", [](auto& s) { return s.orari.timeJOBS; }, "0730"},
        {"Orari", "timeRESET=2130 ", [](auto& s) { return s.orari.timeRESET; }, "2130"},
        {"Orari", "dayToSEND=21212", [](auto& s) { return s.orari.dayToSEND; }, "2121200"},
        {"Orari", "dayToSEND=1111100", [](auto& s) { return s.orari.dayToSEND; }, "1111100"},
        {"Orari", "festIVI=2", [](auto& s) { return b(s.orari.festIVI); }, "on"},
        {"Orari", "weekEND=x", [](auto& s) { return b(s.orari.weekEND); }, "off"},
        {"Orari", "busteMIN=-4", [](auto& s) { return n(s.orari.busteMIN); }, "30"},
        {"Backup", "bakTIM=5", [](auto& s) { return s.backup.bakTIM; }, "45"},
        {"Backup", "bakTIM=05", [](auto& s) { return s.backup.bakTIM; }, "05"},
        {"Backup", "bakDayTIM=20:30", [](auto& s) { return s.backup.bakDayTIM; }, "2000"},
        {"Backup", "bakDayTIM=2030", [](auto& s) { return s.backup.bakDayTIM; }, "2030"},
        {"Backup", "bakDIR=e:\\bk", [](auto& s) { return s.backup.bakDIR; }, "e:\\bk\\"},
        {"Backup", "faiBAK=2", [](auto& s) { return b(s.backup.faiBAK); }, "off"},
        // Warning recipients: 1..5.
        {"Notifiche", "mailWNG=0", [](auto& s) { return n(s.notifiche.mailWNG); }, "1"},
        {"Notifiche", "mailWNG=abc", [](auto& s) { return n(s.notifiche.mailWNG); }, "1"},
        {"Notifiche", "mailWNG=3", [](auto& s) { return n(s.notifiche.mailWNG); }, "3"},
        {"Notifiche", "mailWNG=9", [](auto& s) { return n(s.notifiche.mailWNG); }, "5"},
        {"Notifiche", "notifySTOP=x", [](auto& s) { return b(s.notifiche.notifySTOP); }, "off"},
        {"Notifiche", "notifySTOP=2", [](auto& s) { return b(s.notifiche.notifySTOP); }, "on"},
        {"Notifiche", "notifyALL=2", [](auto& s) { return b(s.notifiche.notifyALL); }, "off"},
        {"Notifiche", "senderTLS=STARTTLS", [](auto& s) { return s.notifiche.senderTLS; }, "try"},
        {"Notifiche", "senderTLS=Try", [](auto& s) { return s.notifiche.senderTLS; }, "try"},
        {"Notifiche", "senderMAIL=u@example.test", [](auto& s) { return s.notifiche.senderUSER; },
         "u@example.test"},
        {"Notifiche", "senderPORT=0", [](auto& s) { return n(s.notifiche.senderPORT); }, "25"},
        {"SFTP", "IdleTimeoutMs=abc", [](auto& s) { return n(s.sftp.IdleTimeoutMs); }, "30000"},
        {"SFTP", "ConnectTimeoutMs=1500", [](auto& s) { return n(s.sftp.ConnectTimeoutMs); },
         "1500"},
        // Layout numbers: [Frontespizio] greater than 0, the inserter marks not 0.
        {"Frontespizio", "logoLEFT=0", [](auto& s) { return fl(s.print.logoLEFT); }, " 18"},
        {"Frontespizio", "logoLEFT=-3", [](auto& s) { return fl(s.print.logoLEFT); }, " 18"},
        {"Frontespizio", "logoLEFT=12.5", [](auto& s) { return fl(s.print.logoLEFT); }, " 12.5"},
        {"Frontespizio", "rkLEFT=0", [](auto& s) { return fl(s.print.rkLEFT); }, " 0"},
        {"Frontespizio", "rkLEFT=4", [](auto& s) { return fl(s.print.rkLEFT); }, " 4"},
        {"Frontespizio", "omoCAR=Courier", [](auto& s) { return s.print.omoCAR; }, "Courier"},
        {"Frontespizio", "omoC4=C4C4C4C4C", [](auto& s) { return s.print.omoC6; },
         shell::Settings().print.omoC4},
        {"BarCodeImbustatrice", "bcTOP=0", [](auto& s) { return fl(s.print.bcTOP); }, " 105"},
        {"BarCodeImbustatrice", "bcTOP=-5", [](auto& s) { return fl(s.print.bcTOP); }, "-5"},
        {"BarCodeImbustatrice", "bc02=mid.jpg", [](auto& s) { return s.print.bcUL; }, "mid.jpg"},
        {"BarCodeImbustatrice", "bcUSA=0", [](auto& s) { return b(s.print.bcUSA); }, "off"},
        {"OmrCodeImbustatrice", "om02=omr.jpg", [](auto& s) { return s.print.omUL; }, "omr.jpg"},
        {"ModuloEtichette", "etiCMP=MILANO", [](auto& s) { return s.print.etiCMP; }, "MILANO"},
        // Production log and inserter shares.
        {"Industria40", "kyoEFI=https://printsrv.example.test/",
         [](auto& s) { return s.i40.kyoEFI; }, "https://printsrv.example.test"},
        {"Industria40", "kyoEFI=https://printsrv.example.test",
         [](auto& s) { return s.i40.kyoEFI; }, "https://printsrv.example.test"},
        {"Industria40", "tac=\\\\tacpc\\log", [](auto& s) { return s.i40.tac; },
         "\\\\tacpc\\log\\"},
        {"Industria40", "i40PERC=\\I40", [](auto& s) { return s.i40.i40ROOT; }, "r:\\I40\\"},
        {"Industria40", "kyoIDIR=kyo", [](auto& s) { return s.i40.kyoIDIR; }, "kyo\\"},
        {"Industria40", "kyoALLE=0", [](auto& s) { return n(s.i40.kyoALLE); }, "19"},
        {"Industria40", "kyoDALLE=8.4", [](auto& s) { return n(s.i40.kyoDALLE); }, "8"},
        {"Industria40", "logTAC=", [](auto& s) { return b(s.i40.logTAC); }, "on"},
        {"Industria40", "logTAC=0", [](auto& s) { return b(s.i40.logTAC); }, "off"},
        // Databases and the rest.
        {"DU_VM", "duSQL=db.example.test", [](auto& s) { return s.duVM.duSQLcs; },
         "MySQL ODBC 5.3 Unicode Driver"},
        {"DU_QE", "duSQL8po=33306", [](auto& s) { return n(s.duQE.connection().portNumber()); },
         "33306"},
        {"mySQL", "mySQL5po=x", [](auto& s) { return n(s.mysql.mysql5().portNumber()); }, "3306"},
        {"Redirect", "baSOLL=\\luf\\B", [](auto& s) { return s.multi.baSOLL; }, "\\luf\\B\\"},
        {"Impostazioni", "pathMASSI000003=", [](auto& s) { return s.multi.pathMASSI[3]; },
         "\\Oxel"},
        {"IPtest", "runAUTO=1", [](auto& s) { return n(s.ip.runAUTO); }, "1"},
        {"Programmi", "cmdTIMEOUT=30", [](auto& s) { return n(s.tools.cmdTIMEOUT); }, "30"},
        // The archive limits: the total follows maxUNZIPMB unless it is set itself.
        {"Impostazioni", "maxUNZIPMB=100", [](auto& s) { return n(s.limits.maxUNZIPTOTMB); },
         "200"},
        {"Impostazioni", "maxUNZIPTOTMB=50", [](auto& s) { return n(s.limits.maxUNZIPTOTMB); },
         "50"},
        {"Impostazioni", "maxUNZIPFILES=-1", [](auto& s) { return n(s.limits.maxUNZIPFILES); },
         "10000"},
        {"Impostazioni", "maxUNZIPMB=-3", [](auto& s) { return n(s.general.maxUNZIPMB); }, "1024"},
        {"SFTP", "RunTimeoutMs=0", [](auto& s) { return n(s.limits.RunTimeoutMs); }, "600000"},
        {"FTP", "ftpTLS=Required", [](auto& s) { return s.limits.ftpTLS; }, "required"},
        {"FTP", "ftpTLS=ssl", [](auto& s) { return s.limits.ftpTLS; }, "try"},
        {"FTP", "ftpPSWD=secret-1", [](auto& s) { return s.limits.ftpPSWD.reveal(); }, "secret-1"},
        {"FTP", "ftpMAXMIN=45", [](auto& s) { return n(s.limits.ftpMAXMIN); }, "45"},
    };
    // A new folder and settings object for each case, so no value is carried over from the case
    // before.
    for (const auto& c : cases) {
        // Names the INI line in a failure message; without it a failed comparison would not tell
        // which row of the table it belongs to.
        SCOPED_TRACE(std::string("[") + c.section + "] " + c.line);
        SettingsFolder f(IniLines{{c.section, c.line}});
        f.readAll();
        EXPECT_EQ(c.get(f.s), c.expected);
    }
}

TEST(SettingsReaders, SectionNamesInAnyCaseBlanksAndQuotes) {
    // Each line bends the syntax in one or more ways: lower- or upper-case section names, a key in
    // other capitals (KYODALLE), blanks or a tab around the value, and quotes. The quotes are
    // taken off but the blank inside "\ftp in" must stay.
    SettingsFolder f({{"impostazioni", "  timerMS =  \"5000\"  "},
                      {"impostazioni", "PathFTP = \"\\ftp in\" "},
                      {"ORARI", "timeJOBS=\t0730 "},
                      {"notifiche", "mailNOT2=\"ops@example.test\""},
                      {"cartolinesmart", "cartSMART_1 = smart1.jpg"},
                      {"industria40", "KYODALLE = 9"},
                      {"report", "subj0000 = \"Report $data$ $tot$\""}});
    // The fixture's shares/intake folder stands for the share behind X:. The folder with a blank
    // in its name has to exist there, or locFTP would be False below.
    std::filesystem::create_directories(f.fx.dir / "shares" / "intake" / "ftp in");
    f.readAll();
    EXPECT_EQ(f.s.general.timerMS, 5000);
    EXPECT_EQ(f.s.general.pathFTP, "X:\\ftp in\\");
    EXPECT_TRUE(f.s.general.locFTP);
    EXPECT_EQ(f.s.orari.timeJOBS, "0730");
    EXPECT_EQ(f.s.notifiche.mailNOT[2], "ops@example.test");
    EXPECT_EQ(f.s.print.cartSMART_1, "smart1.jpg");
    EXPECT_EQ(f.s.i40.kyoDALLE, 9);
    // The $...$ marks come through unchanged: the reader stores the subject as a template and
    // fills nothing in.
    EXPECT_EQ(f.s.report.subj0000, "Report $data$ $tot$");
    EXPECT_THAT(f.log(), Contains("    timTIME: 5.000"));
}

TEST(SettingsReaders, AnOutOfRangeTimerAndAMissingIntakeFolder) {
    // Two refusals of different kinds: 90000 is above the limit of 60,000 and is replaced by the
    // default, while the folder setting is kept as given and only the test for its existence
    // fails.
    SettingsFolder f({{"Impostazioni", "timerMS=90000"}, {"Impostazioni", "PathFTP=\\in\\"}});
    f.readAll();
    const auto log = f.log();
    EXPECT_THAT(log, Contains("    timTIME: 10.000"));
    EXPECT_THAT(log, Contains("    pathFTP: X:\\in\\"));
    // The share is there, the folder on it is not: the warning, and start-up goes on.
    EXPECT_THAT(log, Contains("ATTENZIONE ******************** LA CARTELLA CONDIVISA FTP NON "
                              "\xC8 ACCESSIBILE!"));
    // Logged after the warning's cause is known, and the later marker on the next line proves that
    // the pass ran to its last reader.
    EXPECT_THAT(log, Contains("    locFTP: False"));
    EXPECT_THAT(log, Contains("    INI IP params"));
    EXPECT_FALSE(f.s.general.locFTP);
    // The refused timer is named first.
    EXPECT_EQ(log.at(0), "ATTENZIONE impostazione rifiutata: [Impostazioni] timerMS=90000, resta "
                         "il valore predefinito 10000");
    // One higher than the @2 of a normal run, because the refusal of the timer adds a line at the
    // top of the log. The 0 is the outcome of the missing intake folder.
    EXPECT_THAT(f.host.calls, Contains("setListButtons(0)@3"));
}

// --- secrets --------------------------------------------------------------------------------

TEST(SettingsReaders, NoSecretInTheReportTheLogOrTheTranscript) {
    // Each key here is read into a setting that must not be shown. A new password key belongs in
    // this list, since the loops below check only what it names.
    const std::vector<std::pair<std::string, std::string>> secrets = {
        {"Notifiche", "senderPSWD"}, {"mySQL", "mySQL5pw"},     {"mySQL", "mySQL8pw"},
        {"DU_QE", "duSftpPSWD"},     {"DU_QE", "duSQL8pw"},     {"DU_VM", "duSftpPSWD"},
        {"DU_VM", "duSQLpw"},        {"Industria40", "kyoPSW"}, {"Industria40", "kyoKEY"},
        {"SFTP", "rmPSWD"},          {"SFTP", "ptPSWD"},        {"SFTP", "guPSWD"},
        {"Impostazioni", "testPSWD"}};
    IniLines lines;
    // The value contains the key's own name, so each one is unique and a match in the output
    // points to the key it came from.
    for (const auto& [section, key] : secrets)
        lines.push_back({section, key + "=S3cr3t" + key});
    // A run that shows boxes too: the hour check and an unreachable daily-backup share.
    lines.push_back({"Industria40", "kyoDALLE=20"});
    // The share does not exist in the fixture, so mapping it fails and shows a box with the path.
    lines.push_back({"Backup", "bakDaySRV=\\\\srv\\nowhere"});
    SettingsFolder f(lines);
    // The pass stops in the backup part, before the readers of the inserter shares and the address
    // check. Those two are called by hand next, so that their rows, log lines and the hour box are
    // examined as well.
    EXPECT_THROW(f.readAll(), shell::StartupAbort);
    shell::initINI_I40(f.s, f.svc());
    shell::initINI_IP(f.s, f.svc(), f.host);

    std::string report;
    for (const auto& [name, value] : f.info())
        report += name + "=" + value + "\n";
    const std::string log = f.logText();
    const std::string transcript = f.fx.transcript();
    // Fatal assertions on purpose: if the boxes had not come up, finding no secret in the
    // transcript would prove nothing.
    ASSERT_THAT(transcript, HasSubstr("intervallo non corretto"));
    ASSERT_THAT(transcript, HasSubstr("Percorso non raggiungibile"));
    for (const auto& [section, key] : secrets) {
        const std::string value = "S3cr3t" + key;
        EXPECT_THAT(report, Not(HasSubstr(value))) << key;
        EXPECT_THAT(log, Not(HasSubstr(value))) << key;
        EXPECT_THAT(transcript, Not(HasSubstr(value))) << key;
        // The sender's password is the only one with a row in the report, and that row is masked.
        // For the others not even a row under the key's name may exist.
        if (key != "senderPSWD") {
            EXPECT_THAT(report, Not(HasSubstr(key + "="))) << "a row of its own";
        }
    }
    // The leading line break ties the match to the start of a row, and the closing one makes sure
    // that nothing follows the ten asterisks.
    EXPECT_THAT(report, HasSubstr("\nsenderPSWD=**********\n"));
    // The values themselves are there for the code that hands them to their peers.
    EXPECT_EQ(f.s.notifiche.senderPSWD.reveal(), "S3cr3tsenderPSWD");
    // Read through the connection object, which shows that the password also reaches the place
    // where it is used and not just the settings field.
    EXPECT_EQ(f.s.mysql.mysql8().password.reveal(), "S3cr3tmySQL8pw");
    EXPECT_EQ(f.s.duQE.connection().password.reveal(), "S3cr3tduSQL8pw");
    EXPECT_EQ(f.s.duVM.duSQLpw.reveal(), "S3cr3tduSQLpw");
    EXPECT_EQ(f.s.i40.kyoKEY.reveal(), "S3cr3tkyoKEY");
    EXPECT_EQ(f.s.sftp.guPSWD.reveal(), "S3cr3tguPSWD");
    EXPECT_EQ(f.s.general.testPSWD.reveal(), "S3cr3ttestPSWD");
}

// Empty, one character or long: the row is the same, so the report gives away neither the
// password's length nor whether one is set.
TEST(SettingsReaders, ThePasswordRowIsAlwaysTenAsterisks) {
    for (const char* line : {"senderPSWD=", "senderPSWD=x", "senderPSWD=a much longer one"}) {
        SettingsFolder f(IniLines{{"Notifiche", line}});
        f.readAll();
        const auto rows = f.info();
        EXPECT_THAT(rows, Contains(Row{"senderPSWD", "**********"})) << line;
    }
}

// --- shares that start-up cannot do without -------------------------------------------------

TEST(SettingsReaders, AnUnreachableRequiredShareEndsStartUp) {
    struct ShareCase {
        const char* folder; // the share's folder that is missing
        // Drive and share are what the exception and the log line must name, so the operator can
        // tell which mapping failed.
        const char* drive;
        const char* share;
        bool afterIntakeTest; // the pass had tested the intake folder already
    };
    // The first three are mapped before the intake folder is tested, the backup share only in the
    // later backup part. That is why it alone expects the "locFTP" line in the log.
    const ShareCase cases[] = {
        {"intake", "X:", "\\\\srv\\intake", false},
        {"vorn", "W:", "\\\\srv\\vorn", false},
        {"job", "J:", "\\\\srv\\job", false},
        {"bak", "N:", "\\\\srv\\bak", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.folder);
        SettingsFolder f({});
        // Deleting the folder that stands for the share is what makes it unreachable; the INI
        // itself stays at its defaults.
        std::filesystem::remove_all(f.fx.dir / "shares" / c.folder);
        try {
            f.readAll();
            // Does not leave the test, so the log checks below still run and show how far the pass
            // got.
            ADD_FAILURE() << "start-up went on";
        } catch (const shell::StartupAbort& e) {
            // Caught by hand and not with EXPECT_THROW, because the reason, drive and share inside
            // the exception matter as much as the throw.
            EXPECT_EQ(e.reason(), shell::StartupAbort::Reason::ShareUnreachable);
            EXPECT_EQ(e.drive(), c.drive);
            EXPECT_EQ(e.share(), c.share);
        }
        const auto log = f.log();
        EXPECT_THAT(log, Contains(std::string("        **ERROR** testPATH: mount ") + c.drive +
                                  "|" + c.share + "|"));
        EXPECT_THAT(f.fx.transcript(), HasSubstr("Percorso non raggiungibile"));
        // Comparing two truth values checks both directions: the line must be there for the backup
        // share and must be missing for the other three.
        EXPECT_EQ(hasLineStarting(log, "    locFTP: "), c.afterIntakeTest);
        // Nothing after the failing mapping was read.
        EXPECT_FALSE(hasLineStarting(log, "    INI I40 params"));
        EXPECT_FALSE(hasRow(f.info(), "impostazioni|i40DRV"));
    }
}

// The rows are written one by one as each mapping succeeds, in the order LAN, VORN, JOB. With the
// job share gone, the first two remain in the report to show how far start-up came.
TEST(SettingsReaders, TheReportShowsEachShareMappedBeforeTheFailingOne) {
    SettingsFolder f({});
    std::filesystem::remove_all(f.fx.dir / "shares" / "job");
    // initINI alone is enough here, since it does the mapping itself.
    EXPECT_THROW(shell::initINI(f.s, f.svc(), f.host), shell::StartupAbort);
    const auto rows = f.info();
    EXPECT_TRUE(hasRow(rows, "  test LAN map"));
    EXPECT_TRUE(hasRow(rows, "  test VORN map"));
    EXPECT_FALSE(hasRow(rows, "  test JOB map"));
    // The timer line is written after the mappings, so it cannot appear when one of them fails.
    EXPECT_FALSE(hasLineStarting(f.log(), "    timTIME: "));
}

// --- the DU scratch folder -----------------------------------------------------------------

TEST(SettingsReaders, ARelativeScratchFolderIsMadeInTheProgramFolder) {
    // A name without drive or leading separator is taken below peRC(), not below the process's
    // current folder.
    SettingsFolder f(IniLines{{"DU", "duTempFOLDER=dutmp"}});
    f.readAll();
    EXPECT_TRUE(std::filesystem::is_directory(f.fx.dir / "dutmp"));
    // Stored in full and with a closing backslash, so a file name can be appended to it directly.
    // The report row must show this resolved form and not the text from the INI.
    EXPECT_EQ(f.s.du.duTempFOLDER, f.svc().peRC() + "dutmp\\");
    EXPECT_THAT(f.info(), Contains(Row{"DU Directory Temporanea", f.svc().peRC() + "dutmp\\"}));
    EXPECT_EQ(f.fx.transcript(), "");
}

TEST(SettingsReaders, AScratchFolderNamedInFullIsMadeThere) {
    SettingsFolder f({});
    // The full path is known only once the fixture has its folder, so the INI is written
    // afterwards and the object starts without keys.
    const std::string folder = f.fx.dir.text() + "elsewhere";
    f.writeIni({{"DU", "duTempFOLDER=" + folder}});
    f.readAll();
    EXPECT_TRUE(std::filesystem::is_directory(f.fx.dir / "elsewhere"));
    EXPECT_EQ(f.s.du.duTempFOLDER, folder + "\\");
}

TEST(SettingsReaders, AScratchFolderThatCannotBeMadeEndsStartUpWithItsBox) {
    // The parents "no" and "no\such" do not exist, and the reader does not create them on the way,
    // so making "dir" fails.
    SettingsFolder f(IniLines{{"DU", "duTempFOLDER=no\\such\\dir"}});
    try {
        f.readAll();
        ADD_FAILURE() << "start-up went on";
    } catch (const shell::StartupAbort& e) {
        EXPECT_EQ(e.reason(), shell::StartupAbort::Reason::ScratchFolderMissing);
    }
    const std::string folder = f.svc().peRC() + "no\\such\\dir";
    // Two boxes in this order: first the path that could not be made, then the one that ends
    // start-up. The doubled backslash before the n stands for a line break inside a box as the
    // transcript writes it, while the single \n ends an entry.
    EXPECT_EQ(f.fx.transcript(),
              "impossibile creare il percorso | [" + folder +
                  "] | OK | OK\n"
                  "Impossibile continuare | Impossibile individuare la cartella\\ntemporanea di "
                  "Windows! | OK | OK\n");
    // Nothing is left half made on disk after the failure.
    EXPECT_FALSE(std::filesystem::exists(f.fx.dir / "no"));
    // The folder's row is written only once the folder is there. Since the pass stops at that
    // point, the rows of both contracts and of the mail sender are missing too.
    const auto rows = f.info();
    EXPECT_FALSE(hasRow(rows, "DU Directory Temporanea"));
    EXPECT_FALSE(hasRow(rows, "QE DU Tipo Server"));
    EXPECT_FALSE(hasRow(rows, "senderSMTP"));
}

TEST(SettingsReaders, AMissingSystemTempFolderEndsStartUp) {
    SettingsFolder f({});
    // Declared after the fixture because its value is built from the fixture's folder; it is
    // destroyed first, so TEMP is restored before the fixture goes. The folder "gone" is never
    // created.
    TempEnv temp(f.fx.dir.text() + "gone");
    EXPECT_THROW(shell::initINI(f.s, f.svc(), f.host), shell::StartupAbort);
    // Only the closing box appears: unlike the scratch folder from the INI, a missing system
    // folder is not created and gets no box about a failed attempt.
    EXPECT_EQ(f.fx.transcript(), "Impossibile continuare | Impossibile individuare la "
                                 "cartella\\ntemporanea di Windows! | OK | OK\n");
}

// The last argument decides what happens to a missing folder: true creates it, false reports it
// and returns false. An empty name, as in the second call, checks the base folder itself.
TEST(SettingsReaders, PathVerifyBoxes) {
    SettingsFolder f({});
    const std::string base = f.svc().peRC();
    EXPECT_TRUE(shell::pathVERIFY(f.svc(), base, "made", true));
    EXPECT_TRUE(std::filesystem::is_directory(f.fx.dir / "made"));
    EXPECT_TRUE(shell::pathVERIFY(f.svc(), base + "made", "", false));
    EXPECT_FALSE(shell::pathVERIFY(f.svc(), base, "absent", false));
    EXPECT_FALSE(std::filesystem::exists(f.fx.dir / "absent"));
    // The transcript covers all three calls, so this single line also proves that the two
    // successful ones showed nothing.
    EXPECT_EQ(f.fx.transcript(), "percorso non trovato | [" + base + "absent] | OK | OK\n");
}

// --- production-log hours -------------------------------------------------------------------

TEST(SettingsReaders, TheHourCheck) {
    struct HourCase {
        IniLines lines;
        // The hours expected after reading, not the ones written in the INI.
        int from, to;
        bool box;
    };
    // The start must be earlier than the end. A start of 20 or 19 against the default end of 19 is
    // refused, and both hours go back to 7 and 19 with a box. With logKYO=0 the check is skipped,
    // so 20 and 19 stay as they are.
    const std::vector<HourCase> cases = {
        {{{"Industria40", "kyoDALLE=20"}}, 7, 19, true},
        {{{"Industria40", "kyoDALLE=19"}}, 7, 19, true},
        {{{"Industria40", "kyoDALLE=8"}, {"Industria40", "kyoALLE=18"}}, 8, 18, false},
        {{{"Industria40", "kyoDALLE=20"}, {"Industria40", "logKYO=0"}}, 20, 19, false},
    };
    for (const auto& c : cases) {
        SettingsFolder f(c.lines);
        f.readAll();
        EXPECT_EQ(f.s.i40.kyoDALLE, c.from);
        EXPECT_EQ(f.s.i40.kyoALLE, c.to);
        EXPECT_EQ(f.fx.transcript(),
                  c.box ? "intervallo non corretto | ATTENZIONE: kyoDALLE => kyoDLLE!\\nUso "
                          "default kyoDALLE=7 e kyoALLE=19 | OK | OK\n"
                        : "");
    }
}

// --- code lists -----------------------------------------------------------------------------

std::vector<std::string> texts(const platform::ListTable& t) {
    // Keeps the table's own order, so the comparisons below also check the sorting.
    std::vector<std::string> out;
    for (const auto& r : t.rows())
        out.push_back(r.text());
    return out;
}

TEST(SettingsReaders, CodeListsFromTheIniOrBuiltIn) {
    // The numbering may start anywhere: Cli005 is found although 000 to 004 are missing. Blanks
    // around the value are cut, the one inside "Alpha Beta" stays.
    SettingsFolder one(IniLines{{"Liste", "Cli005=  AB|Alpha Beta  "}});
    shell::initLISTE(one.svc());
    EXPECT_THAT(texts(one.svc().window().lisCLI), ElementsAre("AB|Alpha Beta"));
    const auto products = texts(one.svc().window().lisTAR);
    // Each list falls back on its own: one customer row in the INI replaces all built-in
    // customers, while the products, which have no key here, keep their 25 built-in rows.
    ASSERT_EQ(products.size(), 25u);
    EXPECT_EQ(products.front(), "1A|OXEL PRO 1 A/R");
    EXPECT_EQ(products.back(), "ZY|ZIRV Raccomandata MARKET");
    // Checked with the comparison that ignores case, since a plain byte comparison puts every
    // capital before the small letters and could disagree with the list's order.
    EXPECT_TRUE(std::is_sorted(products.begin(), products.end(), [](const auto& a, const auto& b) {
        return vb::compareText(a, b) < 0;
    }));

    // The limits of the numbering: 000 and 256 are read, 257 is not, and a key without three
    // digits, such as Tar1, is passed over. The lists are ordered by text and not by key number,
    // so aa from Cli256 comes before ZZ from Cli000.
    SettingsFolder edges({{"Liste", "Cli000=ZZ|Last"},
                          {"Liste", "Cli256=aa|first"},
                          {"Liste", "Cli257=NO|never read"},
                          {"Liste", "Tar1=NO|not three digits"},
                          {"Liste", "Tar256=T1|Product"}});
    shell::initLISTE(edges.svc());
    EXPECT_THAT(texts(edges.svc().window().lisCLI), ElementsAre("aa|first", "ZZ|Last"));
    EXPECT_THAT(texts(edges.svc().window().lisTAR), ElementsAre("T1|Product"));

    SettingsFolder none({});
    shell::initLISTE(none.svc());
    const auto customers = texts(none.svc().window().lisCLI);
    EXPECT_EQ(customers.size(), 31u);
    EXPECT_THAT(customers, Contains("QE|Zirvan QEMAR GAS & LUCE S.P.A."));
    // A second call refills the lists instead of adding to them.
    shell::initLISTE(none.svc());
    // Still 31 and not 62, so the list is emptied before it is filled.
    EXPECT_EQ(none.svc().window().lisCLI.count(), 31u);
}

TEST(SettingsReaders, CodeListLookup) {
    platform::ListTable lisCLI("lisCLI");
    // Set before the rows are added, because it is the insertion that puts each row in its place.
    // The lookup of OX below depends on that order.
    lisCLI.setSortedInsert(true);
    for (const char* r :
         {"NA|NORVESTA ASSICURAZIONI", "kx|minuscolo", "OX|OXEL SRL", "OX|doppio", "Q|corto"})
        lisCLI.add(r);
    // Gives the text behind the "|" of the row whose code matches.
    EXPECT_EQ(shell::z_descriZIONE(lisCLI, "NA"), "NORVESTA ASSICURAZIONI");
    EXPECT_EQ(shell::z_descriZIONE(lisCLI, "na"),
              "NORVESTA ASSICURAZIONI");                     // the code is upper-cased
    // Two rows carry this code. "doppio" sorts before "OXEL SRL" when case is ignored, so it wins
    // although it was added later.
    EXPECT_EQ(shell::z_descriZIONE(lisCLI, "OX"), "doppio"); // the first row in the list's order
    // The search text becomes KX and the row's small-letter code no longer matches it. The message
    // repeats the code as the caller gave it.
    EXPECT_EQ(shell::z_descriZIONE(lisCLI, "kx"),
              "NON TROVATO (kx)"); // rows carry upper-case codes
    EXPECT_EQ(shell::z_descriZIONE(lisCLI, "NAX"),
              "NON TROVATO (NAX)"); // longer than two characters
    // An empty code matches no row, not even the one with a single-character code, and the message
    // then shows empty brackets.
    EXPECT_EQ(shell::z_descriZIONE(lisCLI, ""), "NON TROVATO ()");
    platform::ListTable empty;
    EXPECT_EQ(shell::z_descriZIONE(empty, "PT"), "NON TROVATO (PT)");
}

// --- readers that run again before every job -------------------------------------------------

TEST(SettingsReaders, LayoutAndInserterSharesAreReadAgainForEachJob) {
    SettingsFolder f({{"ModuloEtichette", "etiCMP=VERONA"}, {"Industria40", "drive=L:"}});
    f.readAll();
    // Taken before the repeat so that the comparison below notices rows added a second time.
    const size_t rows = f.info().size();
    // Changes the values on disk only; the settings object still holds the old ones until a reader
    // runs again. codDIM is new in this text, so a key that was missing at start-up must be picked
    // up as well.
    f.writeIni({{"ModuloEtichette", "etiCMP=BOLOGNA"},
                {"Frontespizio", "codDIM=9"},
                {"Industria40", "drive=M:"}});
    // Run on the same settings object as the first pass, which is how a change of the file reaches
    // the next job without a restart.
    shell::initINI_PDF(f.s, f.svc());
    shell::initINI_I40(f.s, f.svc());
    EXPECT_EQ(f.s.print.etiCMP, "BOLOGNA");
    EXPECT_EQ(f.s.print.codDIM, 9.0f);
    EXPECT_EQ(f.s.i40.drive, "M:");
    // The report keeps one row per setting, with the value now in force.
    EXPECT_EQ(f.info().size(), rows);
    // The existing row is overwritten in place: the new value must be there, the old one must be
    // gone, and the count above has not grown.
    EXPECT_THAT(f.info(), Contains(Row{"impostazioni|i40DRV", "M:"}));
    EXPECT_THAT(f.info(), Not(Contains(Row{"impostazioni|i40DRV", "L:"})));
    const auto log = f.log();
    // Once from the full pass and once from the repeated call. Unlike the report, the log keeps an
    // entry for each run.
    EXPECT_EQ(std::count(log.begin(), log.end(), "    INI PDF paramsEND"), 2);
}

// --- helpers --------------------------------------------------------------------------------

TEST(SettingsHelpers, ToolTemplatesBecomeArgv) {
    // The replaced value stays one argument even though the path contains a blank, because the
    // template is split into words before the placeholders are filled in.
    EXPECT_THAT(shell::toolArgv("qpdf --show-npages {pdf}", {{"pdf", "/in/a b.pdf"}}),
                ElementsAre("qpdf", "--show-npages", "/in/a b.pdf"));
    // Runs of blanks and tabs separate the words, and quotes hold "-sDEVICE=pdf write" together.
    // Values are put in once and not searched again, so the text {in} given for {out} survives as
    // it is. A value with blanks or a semicolon is still a single argument. The call after this
    // one shows that an empty pair of quotes gives an empty argument.
    EXPECT_THAT(shell::toolArgv("  gs  -o {out}\t\"-sDEVICE=pdf write\" {in}",
                                {{"in", "x;rm -rf ~"}, {"out", "{in}"}}),
                ElementsAre("gs", "-o", "{in}", "-sDEVICE=pdf write", "x;rm -rf ~"));
    // A placeholder inside a word stays as it is: only whole arguments are replaced.
    EXPECT_THAT(shell::toolArgv("tool --file={pdf} \"\"", {{"pdf", "p"}}),
                ElementsAre("tool", "--file={pdf}", ""));
}

TEST(SettingsHelpers, JoiningFolderTexts) {
    // Exactly one separator ends up between the parts, whether both sides bring one or only one
    // does.
    EXPECT_EQ(shell::joinPath("X:\\", "\\in"), "X:\\in");
    EXPECT_EQ(shell::joinPath("X:", "\\in"), "X:\\in");
    // A forward slash at the end of the base counts as a separator too, so no backslash is put in.
    EXPECT_EQ(shell::joinPath("/opt/vorn/", "dutmp"), "/opt/vorn/dutmp");
    // With an empty base the second part comes back unchanged.
    EXPECT_EQ(shell::joinPath("", "\\in"), "\\in");
    EXPECT_EQ(shell::withBackslash("X:\\in"), "X:\\in\\");
    EXPECT_EQ(shell::withBackslash("X:\\in\\"), "X:\\in\\");
    // Trailing blanks are cut before the backslash is added; otherwise they would end up inside
    // the path.
    EXPECT_EQ(shell::withBackslash("X:\\in  "), "X:\\in\\");
}

TEST(SettingsHelpers, SecretsShowOnlyTheirMask) {
    const shell::Secret s("hunter2");
    EXPECT_EQ(s.reveal(), "hunter2");
    // Belongs to the type and not to an object, so the mask cannot depend on the stored text.
    EXPECT_EQ(shell::Secret::masked(), "**********");
    EXPECT_FALSE(s.empty());
    EXPECT_TRUE(shell::Secret().empty());
    // Checked when compiling: a Secret must not turn into a string by itself, or it could slip
    // into a log line or a report row unnoticed. Code that needs the text has to call reveal().
    static_assert(!std::is_convertible_v<shell::Secret, std::string>);
}
