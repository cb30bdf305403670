// The real program in a scratch program folder, without a display and with scripted dialogs,
// under libfaketime: the clock is put just before 21:30 (the heartbeat), then just before the
// daily reset of 21:59 and the backups of 22:00; the log and the backup folders on disk show
// what the scheduler did. The program is stopped with SIGTERM, its confirmed close.
#include "tests/app/program_fixture.h"

#include <gtest/gtest.h>

using vorn::test::TestFolder;
using namespace vorn::test::e2e;

TEST(SchedulerEndToEnd, HeartbeatAndBackupsOfTheRunningProgram) {
    ASSERT_TRUE(fs::exists(kFaketime)) << "libfaketime is missing";

    TestFolder dir;
    const ProgramIni settings{.impostazioni = "timerMS=2500\r\n"
                                              "avviARE=1\r\n",
                              .backup = "faiBAK=1\r\n"
                                        "bakTIM=00\r\n"
                                        "bakDayTIM=2200\r\n"
                                        "bakDIR=B:\\full\r\n"
                                        "bakZipDIR=B:\\zip\\\r\n",
                              .industria40 = kProductionLogsOff,
                              .sections = std::string("[Orari]\r\n"
                                                      "timeRESET=2159\r\n") +
                                          kClosedMail + kDuTemp};
    const fs::path exe = installProgram(dir, settings.text(), {"backup", "prodlog/logs"},
                                        "[Drives]\r\n"
                                        "B:=backup\r\n"
                                        "P:=prodlog\r\n");
    const fs::path intake = dir / "shares" / "intake" / "qmz_ftp";
    TestFolder::write(intake / "0001.txt", "meta\r\n");
    TestFolder::write(intake / "0001.pdf", "%PDF-1.4");
    TestFolder::write(intake / ".hidden", "h");
    TestFolder::write(intake / "tracking" / "log" / "t.log", "t");
    fs::create_directories(intake / "empty");
    const fs::path clock = dir / "faketime.txt";
    setClock(clock, utc(2026, 3, 10, 21, 29, 56)); // a Tuesday

    Program program(exe, faketimeEnv(dir.path(), clock));
    ASSERT_TRUE(program.started());
    const fs::path log = dir / "2026-03-10_VornServer_ZIRA.log";

    // The heartbeat at 21:30, once.
    ASSERT_TRUE(waitFor(program, log, "I'M STILL ALIVE!: TIMER", 120s))
        << TestFolder::read(log) << TestFolder::read(dir / "transcript.txt")
        << TestFolder::read(dir / "stdout.txt") << shell("ls -la '" + dir.path().string() + "'")
        << "exit " << program.stop(1s);
    // Start-up set the daily latches: nothing of the backups yet.
    EXPECT_EQ(TestFolder::read(log).find("backupALL"), std::string::npos);

    // Inside the reset window (21:59), twenty seconds of passes before 22:00, when
    // both backups run.
    setClock(clock, utc(2026, 3, 10, 21, 59, 40));
    ASSERT_TRUE(waitFor(program, log, "backupDAY: COPIA OK", 120s)) << TestFolder::read(log);
    ASSERT_TRUE(waitFor(program, log, "backupALL: COPIA OK", 60s)) << TestFolder::read(log);
    const std::string text = TestFolder::read(log);
    EXPECT_EQ(countOf(text, "\xA6   I'M STILL ALIVE!: TIMER\r\n"), 1u);
    EXPECT_NE(text.find("2026-03-10 21:30:0"), std::string::npos);
    EXPECT_EQ(countOf(text, "\xA6 backupALL: AVVIO\r\n"), 1u);
    EXPECT_EQ(countOf(text, "\xA6 backupDAY: AVVIO\r\n"), 1u);
    EXPECT_NE(text.find("2026-03-10 22:00:0"), std::string::npos);
    EXPECT_NE(text.find("    dstPATH: |P:\\logs\\i40_VornSERVER\\20260310_AUTO\\|"),
              std::string::npos);
    // The warning mail after the copy (the SMTP port is closed: its failure is logged).
    EXPECT_LT(text.find("backupDAY: COPIA OK"), text.find("MAIL SEND WARNING: AVVIO"));

    // On disk: both copies equal the intake tree, hidden and empty entries included.
    int status = -1;
    const std::string full = shell(
        "diff -r '" + intake.string() + "' '" + (dir / "backup" / "full").string() + "'", &status);
    EXPECT_EQ(status, 0) << full;
    const fs::path daily = dir / "prodlog" / "logs" / "i40_VornSERVER" / "20260310_AUTO";
    const std::string day =
        shell("diff -r '" + intake.string() + "' '" + daily.string() + "'", &status);
    EXPECT_EQ(status, 0) << day;
    EXPECT_TRUE(fs::is_directory(daily / "empty"));
    EXPECT_TRUE(fs::exists(daily / ".hidden"));

    // The production-log switches were written back by start-up.
    const std::string ini = TestFolder::read(dir / "VornSERVER_ZIRA.ini");
    EXPECT_NE(ini.find("logKYO=0"), std::string::npos);
    EXPECT_NE(ini.find("logQUA=1"), std::string::npos);

    // SIGTERM: the shut-down runs as a confirmed close.
    EXPECT_EQ(program.stop(60s), 0);
    EXPECT_NE(TestFolder::read(log).find("[END]"), std::string::npos);
    // No box asked for a choice the script did not have.
    EXPECT_EQ(TestFolder::read(dir / "transcript.txt").find("(none)"), std::string::npos);
}
