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
void readDuScratch(Settings& s, shell::Services& svc, const KeyIo& io) {
    DuSettings& du = s.du;
    std::string folder = shell::tempDIR();
    du.duTempFOLDER.clear();
    readKeys(kDu, "duTempFOLDER", "duTempFOLDER", du, io);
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
    readKeys(kDu, "duTARI", "duTARI", du, io);
}

// [Industria40] print-server and production-log keys, with the switches and the
// check of the collection hours.
void readI40Print(Settings& s, shell::Services& svc, SettingsHost& host, const KeyIo& io) {
    Industria40Settings& i = s.i40;
    readKeys(kI40, "kyoEFI", "i40PERC", i, io);
    i.i40ROOT = withBackslash(joinPath(i.i40UNIT, i.i40PERC));
    readKeys(kI40, "kyoIDIR", "vornIDIR", i, io);
    readKeys(kI40, "logKYO", "logKYO", i, io);
    host.setSwitch(Switch::KYO, i.logKYO);
    readKeys(kI40, "logQUA", "logQUA", i, io);
    host.setSwitch(Switch::QUA, i.logQUA);
    readKeys(kI40, "logTAC", "logTAC", i, io);
    host.setSwitch(Switch::TAC, i.logTAC);
    readKeys(kI40, "kyoDALLE", "kyoALLE", i, io);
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
void readTimersAndModes(GeneralSettings& g, SettingsHost& host, const KeyIo& io) {
    readKeys(kGeneral, "timerMS", "timerMIN", g, io);
    host.setTimerInterval(g.timerMS, vb::Format(g.timerMS, "#,##0"));
    host.setPanel4ToolTip(vb::Format(g.timerMIN, "00"));
    readKeys(kGeneral, "usaCSV", "avviARE", g, io);
    host.setAUTO(g.avviARE, true, kNotInContext);
    readKeys(kGeneral, "autoSFTP", "autoSFTP", g, io);
    host.setSwitch(Switch::SFTP, g.autoSFTP);
    readKeys(kGeneral, "autoJOB", "autoJOB", g, io);
    host.setSwitch(Switch::JAUTO, g.autoJOB);
    readKeys(kGeneral, "bustePerSCATOLA", "bustePerSCATOLA", g, io);
}

// The intake share and the folders derived from it, the hand-off and job-output shares.
void readSharesAndFolders(GeneralSettings& g, const KeyIo& io) {
    readKeys(kGeneral, "mapDRV", "PathFTP", g, io);
    g.pathFTP = withBackslash(joinPath(g.mapDRV, g.PathFTP));
    g.folder_BROADCAST = g.pathFTP + "broadcast\\";
    g.dbPERC = g.pathFTP + "____db\\";
    io.info("impostazioni|pathFTP", g.pathFTP);
    io.info("impostazioni|folder_BROADCAST", g.folder_BROADCAST);
    io.info("impostazioni|dbPERC", g.dbPERC);
    readKeys(kGeneral, "pathTRACKING", "pathTRACKING", g, io);
    const std::string tracking =
        g.pathTRACKING.empty() ? g.pathFTP + "tracking" : joinPath(g.mapDRV, g.pathTRACKING);
    io.info("impostazioni|pathTRACKING", tracking);
    g.pathTRACKING = withBackslash(tracking);
    g.pathTRACKING_temp = g.pathTRACKING + "temp\\";
    g.pathTRACKING_log = g.pathTRACKING + "log\\";
    io.info("impostazioni|pathTRACKING_temp", g.pathTRACKING_temp);
    io.info("impostazioni|pathTRACKING_log", g.pathTRACKING_log);
    readKeys(kGeneral, "jobDRV", "jobPATH", g, io);
    g.jobPATH = withBackslash(joinPath(g.jobDRV, g.jobPATH));
    io.info("impostazioni|jobPATH", g.jobPATH);
    readKeys(kGeneral, "vornDRV", "vornPAT", g, io);
    g.vornBASE = joinPath(g.vornDRV, g.vornPAT);
    io.info("impostazioni|bakDIR", g.vornBASE);
    readKeys(kGeneral, "masPAT", "masPAT", g, io);
}

// Times, notifications, the SFTP accounts, the counters and the print module.
void readSchedulesAndAccounts(Settings& s, shell::Services& svc, SettingsHost& host,
                              const KeyIo& io) {
    readKeys(kOrari, "timeRESET", "dayToSEND", s.orari, io);
    readKeys(kNotifiche, "mailNOT1", "notifySTOP", s.notifiche, io);
    host.setSwitch(Switch::RUNSTOP, s.notifiche.notifySTOP);
    readKeys(kSftp, "IdleTimeoutMs", "ConnectTimeoutMs", s.sftp, io);
    s.sftp.knownHOSTS = svc.peRC() + "VornSERVER_ZIRA_known_hosts";
    readKeys(kSftp, "TransferTimeoutMs", "guPSWD", s.sftp, io);
    readKeys(kCounters, "guDRV", "smFieldNAME", s.counters, io);
    readKeys(kGeneral, "ptBACINI", "ptBACINI", s.general, io);
    readKeys(kPrint, "etiMODULO", "etiPAGINABIANCA", s.print, io);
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
void readMultiAndPrintKeys(Settings& s, const KeyIo& io) {
    readKeys(kMulti, "pathMULTI", "pathMASSI000012", s.multi, io);
    PrintSettings& p = s.print;
    readKeys(kPrint, "bcUSA", "bc02", p, io);
    p.bcUL = p.bc02;
    readKeys(kPrint, "bcUL", "om02", p, io);
    p.omUL = p.om02;
    readKeys(kPrint, "omUL", "omHEIGHT", p, io);
    readKeys(kCounters, "guSMART", "guSMART", s.counters, io);
    readKeys(kPrint, "logoNAME", "etiMODULO", p, io);
}

// The alert switch and the multi-send customers.
void readAlertAndCustomers(Settings& s, shell::Services& svc, SettingsHost& host, const KeyIo& io) {
    svc.logWRITE("    ", "INI params", "");
    svc.logWRITE("    ", "TRACK codes", "");
    readKeys(kNotifiche, "notifyALL", "mailALL", s.notifiche, io);
    host.setSwitch(Switch::ALERT, s.notifiche.notifyALL);
    svc.logWRITE("    ", "super NOTIFY", "");
    readKeys(kMulti, "eqRACC", "qeSPOTname", s.multi, io);
}

// Site settings (no report rows, no log lines).
void readSiteSettings(Settings& s, const KeyIo& io) {
    GeneralSettings& g = s.general;
    MailSettings& m = s.notifiche;
    readKeys(kNotifiche, "senderPORT", "senderTLS", m, io);
    m.senderUSER = m.senderMAIL;
    readKeys(kNotifiche, "senderUSER", "senderFROM", m, io);
    m.pathJOBMAKER = g.jobDIR;
    readKeys(kNotifiche, "pathJOBMAKER", "pathJOBMAKER", m, io);
    readKeys(kGeneral, "testPSWD", "trkLOG_ZB", g, io);
    s.i40.kyoCAFILE = g.tlsCAFILE;
    readKeys(kI40, "kyoCAFILE", "kyoCAFILE", s.i40, io);
    readKeys(kTools, "cmdPAGINE", "cmdLOG", s.tools, io);
    s.limits.maxUNZIPTOTMB = twiceOf(g.maxUNZIPMB);
    readKeys(kLimits, "maxUNZIPFILES", "ftpMAXMIN", s.limits, io);
}

} // namespace

void initINI(Settings& s, shell::Services& svc, SettingsHost& host) {
    const KeyIo io = keyIo(svc);
    GeneralSettings& g = s.general;
    g.sharesFILE = svc.peRC() + platform::PathLayer::kShareTableFile;
    readTimersAndModes(g, host, io);
    readSharesAndFolders(g, io);
    readSchedulesAndAccounts(s, svc, host, io);
    mountShares(svc, g, io);
    checkIntakeFolder(g, svc, host);
    readMultiAndPrintKeys(s, io);
    readAlertAndCustomers(s, svc, host, io);
    // The print server and the rest of the general keys.
    readI40Print(s, svc, host, io);
    readKeys(kGeneral, "srvUNIT", "logGeneraleCSV_UsaXLSX", g, io);
    // DU scratch folder and the two DU contracts.
    readDuScratch(s, svc, io);
    readKeys(kDuQE, "duSftpTYPE", "duAuthCODE", s.duQE, io);
    readKeys(kDuVM, "duSftpTYPE", "duAuthCODE", s.duVM, io);
    // The mail account.
    readKeys(kNotifiche, "senderSMTP", "senderPSWD", s.notifiche, io);
    readSiteSettings(s, io);
}

} // namespace vorn::shell
