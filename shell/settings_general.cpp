// initINI: the one start-up pass over the main INI file. It reads the general sections and the
// domain keys that belong to this pass, maps the intake, job-output and hand-off shares, tests
// the intake folder and sets the switches' initial states.

#include "shell/info_report.h"
#include "shell/services.h"
#include "shell/settings_io.h"

#include "platform/vb_format.h"
#include "platform/vb_text.h"

namespace vorn::shell {

using namespace settings_detail;

namespace {

// initINI's pass over each of its tables: every row of each is read once, in table order.
struct Passes {
    RowReader<GeneralSettings> general;
    RowReader<ScheduleSettings> orari;
    RowReader<MailSettings> notifiche;
    RowReader<SftpSettings> sftp;
    RowReader<MultiSendSettings> multi;
    RowReader<CounterSettings> counters;
    RowReader<PrintSettings> print;
    RowReader<Industria40Settings> i40;
    RowReader<DuSettings> du;
    RowReader<DuContract> duQE;
    RowReader<DuContract> duVM;
    RowReader<ToolSettings> tools;
    RowReader<PeerLimitSettings> limits;
};

// A folder value given as an absolute path: a drive letter, a UNC path or a native root.
bool isAbsolute(const std::string& path) {
    return platform::driveLetter(path) != 0 || platform::isUncPath(path) ||
           (!path.empty() && path.front() == '/');
}

const char* trueFalse(bool v) { return v ? "True" : "False"; }

// The folder above a path, its closing separators left aside.
std::string parentOf(std::string path) {
    while (!path.empty() && platform::isSeparator(path.back()))
        path.pop_back();
    return shell::filePATH(path);
}

// [DU] scratch folder: the system's temporary folder, or the configured folder below
// the program folder, created there when missing. Without it the program cannot go on.
void readDuScratch(Settings& s, shell::Services& svc, const KeyIo& io, Passes& rows) {
    DuSettings& du = s.du;
    std::string folder = shell::tempDIR();
    du.duTempFOLDER.clear();
    rows.du.through("duTempFOLDER");
    const std::string value = du.duTempFOLDER;
    if (!value.empty()) {
        if (isAbsolute(value)) {
            // A folder named in full is made where it is named, one level, as a folder below
            // the program folder is.
            folder = withBackslash(value);
            std::string leaf = folder;
            while (!leaf.empty() && platform::isSeparator(leaf.back()))
                leaf.pop_back();
            const std::string parent = parentOf(folder);
            if (parent != leaf)
                pathVERIFY(svc, parent, shell::fileNAME(leaf), true);
        } else {
            folder = withBackslash(joinPath(svc.peRC(), value));
            pathVERIFY(svc, svc.peRC(), value, true);
        }
    }
    if (!shell::isTrue(svc.folderEXISTS(folder))) {
        svc.dialogs().msgBox("Impossibile individuare la cartella\r\ntemporanea di Windows!",
                             platform::Buttons::OK, platform::Icon::Critical,
                             "Impossibile continuare");
        throw StartupAbort(StartupAbort::Reason::ScratchFolderMissing, "", folder);
    }
    du.duTempFOLDER = folder;
    du.duTempNAME = kDuTempName;
    io.info("DU Directory Temporanea", du.duTempFOLDER);
    io.info("DU Nome File Temporaneo", du.duTempNAME);
    rows.du.rest();
}

// [Industria40] print-server and production-log keys, with the switches and the
// check of the collection hours.
void readI40Print(Settings& s, shell::Services& svc, SettingsHost& host, Passes& rows) {
    Industria40Settings& i = s.i40;
    rows.i40.through("i40PERC");
    i.i40ROOT = withBackslash(joinPath(i.i40UNIT, i.i40PERC));
    rows.i40.through("logKYO");
    host.setSwitch(Switch::KYO, i.logKYO);
    rows.i40.through("logQUA");
    host.setSwitch(Switch::QUA, i.logQUA);
    rows.i40.through("logTAC");
    host.setSwitch(Switch::TAC, i.logTAC);
    rows.i40.through("kyoALLE");
    if (i.kyoDALLE >= i.kyoALLE && i.logKYO) {
        svc.dialogs().msgBox("ATTENZIONE: kyoDALLE => kyoDLLE!\r\nUso default kyoDALLE=7 e "
                             "kyoALLE=19",
                             platform::Buttons::OK, platform::Icon::Exclamation,
                             "intervallo non corretto");
        i.kyoDALLE = 7;
        i.kyoALLE = 19;
    }
}

} // namespace

StartupAbort::StartupAbort(Reason reason, std::string drive, std::string share)
    : std::runtime_error(reason == Reason::ShareUnreachable
                             ? "required share not reachable: " + drive + " " + share
                             : "DU scratch folder missing: " + share),
      reason_(reason), drive_(std::move(drive)), share_(std::move(share)) {}

std::string joinPath(std::string_view a, std::string_view b) {
    std::string out(a);
    if (!out.empty() && !b.empty() && platform::isSeparator(out.back()) &&
        platform::isSeparator(b.front()))
        b.remove_prefix(1);
    out += b;
    return out;
}

std::string withBackslash(std::string text) {
    shell::addBACKSLASH(text);
    return text;
}

bool pathVERIFY(shell::Services& svc, const std::string& base, const std::string& sub,
                bool create) {
    const std::string folder = joinPath(withBackslash(base), sub);
    if (shell::isTrue(svc.folderEXISTS(folder)))
        return true;
    if (create) {
        // One level: the folder's parent must exist already.
        if (shell::isTrue(svc.folderEXISTS(parentOf(folder))))
            svc.files().createFolder(folder);
        if (shell::isTrue(svc.folderEXISTS(folder)))
            return true;
        svc.dialogs().msgBox("[" + folder + "]", platform::Buttons::OK, platform::Icon::Critical,
                             "impossibile creare il percorso");
        return false;
    }
    svc.dialogs().msgBox("[" + folder + "]", platform::Buttons::OK, platform::Icon::Critical,
                         "percorso non trovato");
    return false;
}

bool testPATHFTP(shell::Services& svc, SettingsHost& host, const std::string& folder) {
    const bool exists = shell::isTrue(svc.folderEXISTS(folder));
    host.setListButtons(exists);
    if (!exists)
        svc.logWRITE("ATTENZIONE", shell::kStars, "LA CARTELLA CONDIVISA FTP NON È ACCESSIBILE!");
    return exists;
}

namespace {

// Timers and panel 4, the modes and the switches.
void readTimersAndModes(GeneralSettings& g, SettingsHost& host, Passes& rows) {
    rows.general.through("timerMIN");
    host.setTimerInterval(g.timerMS, vb::Format(g.timerMS, "#,##0"));
    host.setPanel4ToolTip(vb::Format(g.timerMIN, "00"));
    rows.general.through("avviARE");
    host.setAUTO(g.avviARE, true, kNotInContext);
    rows.general.through("autoSFTP");
    host.setSwitch(Switch::SFTP, g.autoSFTP);
    rows.general.through("autoJOB");
    host.setSwitch(Switch::JAUTO, g.autoJOB);
    rows.general.through("bustePerSCATOLA");
}

// The intake share and the folders derived from it, the hand-off and job-output shares.
void readSharesAndFolders(GeneralSettings& g, const KeyIo& io, Passes& rows) {
    rows.general.through("PathFTP");
    g.pathFTP = withBackslash(joinPath(g.mapDRV, g.PathFTP));
    g.folder_BROADCAST = g.pathFTP + "broadcast\\";
    g.dbPERC = g.pathFTP + "____db\\";
    io.info("impostazioni|pathFTP", g.pathFTP);
    io.info("impostazioni|folder_BROADCAST", g.folder_BROADCAST);
    io.info("impostazioni|dbPERC", g.dbPERC);
    rows.general.through("pathTRACKING");
    const std::string tracking =
        g.pathTRACKING.empty() ? g.pathFTP + "tracking" : joinPath(g.mapDRV, g.pathTRACKING);
    io.info("impostazioni|pathTRACKING", tracking);
    g.pathTRACKING = withBackslash(tracking);
    g.pathTRACKING_temp = g.pathTRACKING + "temp\\";
    g.pathTRACKING_log = g.pathTRACKING + "log\\";
    io.info("impostazioni|pathTRACKING_temp", g.pathTRACKING_temp);
    io.info("impostazioni|pathTRACKING_log", g.pathTRACKING_log);
    rows.general.through("jobPATH");
    g.jobPATH = withBackslash(joinPath(g.jobDRV, g.jobPATH));
    io.info("impostazioni|jobPATH", g.jobPATH);
    rows.general.through("vornPAT");
    g.vornBASE = joinPath(g.vornDRV, g.vornPAT);
    io.info("impostazioni|bakDIR", g.vornBASE);
    rows.general.through("masPAT");
}

// Times, notifications, the SFTP accounts, the counters and the print module.
void readSchedulesAndAccounts(Settings& s, shell::Services& svc, SettingsHost& host, Passes& rows) {
    rows.orari.rest();
    rows.notifiche.through("notifySTOP");
    host.setSwitch(Switch::RUNSTOP, s.notifiche.notifySTOP);
    rows.sftp.before("knownHOSTS");
    s.sftp.knownHOSTS = svc.peRC() + "VornSERVER_ZIRA_known_hosts";
    rows.sftp.rest();
    rows.counters.through("smFieldNAME");
    rows.general.through("ptBACINI");
    rows.print.through("etiPAGINABIANCA");
}

// The shares the server cannot work without.
void mountShares(shell::Services& svc, const GeneralSettings& g, const KeyIo& io) {
    mountRequired(svc, g.mapDRV, g.mapDIR);
    io.info("  test LAN map", g.mapDRV + " | " + g.mapDIR);
    mountRequired(svc, g.vornDRV, g.vornDIR);
    io.info("  test VORN map", g.vornDRV + " | " + g.vornDIR);
    mountRequired(svc, g.jobDRV, g.jobDIR);
    io.info("  test JOB map", g.jobDRV + " | " + g.jobDIR);
}

// The intake folder looked for and logged; the automatic mode set again when it is on.
void checkIntakeFolder(GeneralSettings& g, shell::Services& svc, SettingsHost& host) {
    svc.logWRITE("    ", "timTIME: ", vb::Format(g.timerMS, "#,##0"));
    svc.logWRITE("    ", "pathFTP: ", g.pathFTP);
    g.locFTP = testPATHFTP(svc, host, g.pathFTP);
    svc.logWRITE("    ", "locFTP: ", trueFalse(g.locFTP));
    svc.logWRITE("    ", "autoFTP: ", trueFalse(g.avviARE));
    if (g.avviARE)
        host.setAUTO(true, true, kNotInContext);
    svc.logWRITE("INIZIALIZZA", ": ", "FINE");
}

// Multi-send folders, inserter marks and the print keys of this pass.
void readMultiAndPrintKeys(Settings& s, Passes& rows) {
    rows.multi.through("pathMASSI000012");
    PrintSettings& p = s.print;
    rows.print.before("bcUL");
    p.bcUL = p.bc02;
    rows.print.before("omUL");
    p.omUL = p.om02;
    rows.print.through("omHEIGHT");
    rows.counters.rest();
    rows.print.rest();
}

// The alert switch and the multi-send customers.
void readAlertAndCustomers(Settings& s, shell::Services& svc, SettingsHost& host, Passes& rows) {
    svc.logWRITE("    ", "INI params", "");
    svc.logWRITE("    ", "TRACK codes", "");
    rows.notifiche.through("mailALL");
    host.setSwitch(Switch::ALERT, s.notifiche.notifyALL);
    svc.logWRITE("    ", "super NOTIFY", "");
    rows.multi.rest();
}

// Site settings (no report rows, no log lines).
void readSiteSettings(Settings& s, Passes& rows) {
    GeneralSettings& g = s.general;
    MailSettings& m = s.notifiche;
    rows.notifiche.before("senderUSER");
    m.senderUSER = m.senderMAIL;
    rows.notifiche.before("pathJOBMAKER");
    m.pathJOBMAKER = g.jobDIR;
    rows.notifiche.rest();
    rows.general.rest();
    rows.i40.before("kyoCAFILE");
    s.i40.kyoCAFILE = g.tlsCAFILE;
    rows.i40.rest();
    rows.tools.rest();
    rows.limits.before("maxUNZIPTOTMB");
    s.limits.maxUNZIPTOTMB = twiceOf(g.maxUNZIPMB);
    rows.limits.rest();
}

} // namespace

void initINI(Settings& s, shell::Services& svc, SettingsHost& host) {
    const KeyIo io = keyIo(svc);
    GeneralSettings& g = s.general;
    g.sharesFILE = svc.peRC() + platform::PathLayer::kShareTableFile;
    Passes rows{{kGeneral, g, io},      {kOrari, s.orari, io}, {kNotifiche, s.notifiche, io},
                {kSftp, s.sftp, io},    {kMulti, s.multi, io}, {kCounters, s.counters, io},
                {kPrint, s.print, io},  {kI40, s.i40, io},     {kDu, s.du, io},
                {kDuQE, s.duQE, io},    {kDuVM, s.duVM, io},   {kTools, s.tools, io},
                {kLimits, s.limits, io}};
    readTimersAndModes(g, host, rows);
    readSharesAndFolders(g, io, rows);
    readSchedulesAndAccounts(s, svc, host, rows);
    mountShares(svc, g, io);
    checkIntakeFolder(g, svc, host);
    readMultiAndPrintKeys(s, rows);
    readAlertAndCustomers(s, svc, host, rows);
    // The print server and the rest of the general keys.
    readI40Print(s, svc, host, rows);
    rows.general.through("logGeneraleCSV_UsaXLSX");
    // DU scratch folder and the two DU contracts.
    readDuScratch(s, svc, io, rows);
    rows.duQE.rest();
    rows.duVM.rest();
    // The mail account.
    rows.notifiche.through("senderPSWD");
    readSiteSettings(s, rows);
}

} // namespace vorn::shell
