// The readers of the database, report, backup, inserter-share and address-check sections.
// (The DU, counter and production-log keys belong to the pass of initINI.)

#include "shell/services.h"
#include "shell/settings_io.h"

namespace vorn::shell {

using namespace settings_detail;

void initINI_SQL(Settings& s, shell::Services& svc) {
    const KeyIo io = keyIo(svc);
    svc.logWRITE("    ", "INI SQL params", "");
    readRows(kMySql, s.mysql, io);
    svc.logWRITE("    ", "INI END SQL params", "");
    svc.logWRITE("    ", "TCODES LOAD params", "");
    svc.logWRITE("    ", "TRACK codes", "");
}

void initINI_REP(Settings& s, shell::Services& svc) {
    const KeyIo io = keyIo(svc);
    svc.logWRITE("    ", "INI REP params", "");
    readRows(kReport, s.report, io);
    svc.logWRITE("    ", "INI REP params", "END");
}

void initINI_BAK(Settings& s, shell::Services& svc, SettingsHost& host) {
    const KeyIo io = keyIo(svc);
    BackupSettings& b = s.backup;
    svc.logWRITE("    ", "INI BAK params", "");
    svc.logWRITE("    ", "    HOURLY values", "");
    io.info("impostazioni|bakDIR", s.general.vornBASE);
    RowReader<BackupSettings> rows(kBackup, b, io);
    rows.through("faiBAK");
    host.setSwitch(Switch::BACKUP, b.faiBAK);
    rows.through("bakDayDIR");
    b.bakDayPATH = withBackslash(joinPath(b.bakDayDRV, b.bakDayDIR));
    io.info("backup|bakDaYPATH", b.bakDayPATH);
    rows.rest();
    mountRequired(svc, b.bakDayDRV, b.bakDaySRV);
}

void initINI_I40(Settings& s, shell::Services& svc) {
    // Read again before every job: its report rows are updated, not added again.
    const KeyIo io = keyIo(svc, true);
    svc.logWRITE("    ", "INI I40 params", "");
    readRows(kI40Shares, s.i40, io);
}

void initINI_IP(Settings& s, shell::Services& svc, SettingsHost& host) {
    const KeyIo io = keyIo(svc);
    IpTestSettings& ip = s.ip;
    svc.logWRITE("    ", "INI IP params", "");
    host.resetIpCheck();
    RowReader<IpTestSettings> rows(kIpTest, ip, io);
    rows.through("ipGOOD");
    host.releaseDiskButton();
    rows.rest();
    if (ip.runAUTO == 1)
        host.releaseDiskButton();
}

} // namespace vorn::shell
