/*
 * Writes log lines and splash progress lines under a clock the tests move by hand, and compares
 * the exact text that results. A log line is the time, a bar and the three arguments joined as
 * given; it goes to the file of the clock's day and to an in-memory mirror, with standard error as
 * the way out when the file refuses it. Progress lines begin instead with the seconds elapsed
 * since the start time in the list's tag.
 */
#include "shell/daily_log.h"

#include "shell_fixture.h"

#include <gtest/gtest.h>

using vorn::platform::DateTime;
using vorn::test::ShellFixture;
using vorn::test::TestFolder;

// The file is single-byte text with CRLF ends: the bar is \xA6 and È is \xC8.
TEST(DailyLog, ExactLineBytesInTheFileOfTheDay) {
    ShellFixture s({}, DateTime::ymd(2025, 4, 7, 23, 59, 59, 900));
    s.services->logWRITE("    ", "tempPERC: ", "/opt/vorn/temp\\");
    s.services->logWRITE("ATTENZIONE", " ******************** ",
                         "LA CARTELLA CONDIVISA FTP NON È ACCESSIBILE!");
    // 900 ms plus 100 ms leaves 23:59:59, so the next write alone must switch both the timestamp
    // and the file name.
    s.clock().advanceMilliseconds(100); // midnight
    s.services->logWRITE("  I'M STILL ALIVE!", ": ", "TIMER");
    EXPECT_EQ(TestFolder::read(s.dir / "2025-04-07_VornServer_ZIRA.log"),
              "2025-04-07 23:59:59 \xA6     tempPERC: /opt/vorn/temp\\\r\n"
              "2025-04-07 23:59:59 \xA6 ATTENZIONE ******************** LA CARTELLA CONDIVISA "
              "FTP NON \xC8 ACCESSIBILE!\r\n");
    EXPECT_EQ(TestFolder::read(s.dir / "2025-04-08_VornServer_ZIRA.log"),
              "2025-04-08 00:00:00 \xA6   I'M STILL ALIVE!: TIMER\r\n");
    EXPECT_EQ(s.services->log().fileFor(DateTime::ymd(2025, 4, 8)),
              s.services->peRC() + "2025-04-08_VornServer_ZIRA.log");
}

TEST(DailyLog, TheMirrorSettlesAt501Lines) {
    ShellFixture s;
    auto& mirror = s.services->window().no_lstLOG;
    for (int i = 1; i <= 500; ++i)
        s.services->logWRITE("    ", ": ", std::to_string(i));
    EXPECT_EQ(mirror.count(), 500u);
    s.services->logWRITE("    ", ": ", "501");
    EXPECT_EQ(mirror.count(), 501u);
    s.services->logWRITE("    ", ": ", "502");
    EXPECT_EQ(mirror.count(), 501u);
    EXPECT_EQ(mirror.row(0).text(), "2025-04-07 09:05:03 \xA6     : 2");
    EXPECT_EQ(*mirror.selected(), 500u);
    EXPECT_EQ(mirror.row(500).text(), "2025-04-07 09:05:03 \xA6     : 502");
}

TEST(DailyLog, ALineTheFileRefusesGoesToStandardError) {
    ShellFixture s;
    vorn::platform::FileLayer& files = s.services->files();
    vorn::platform::ManualClock clock(DateTime::ymd(2025, 1, 2, 3, 4, 5));
    vorn::platform::ListTable mirror;
    // The folder gone/ does not exist and the log must not create it. The mirror still gets the
    // line, and standard error gets it as UTF-8: \xE9 becomes \xC3\xA9.
    vorn::shell::DailyLog log(files, clock, s.dir.text() + "gone/", &mirror);
    testing::internal::CaptureStderr();
    log.logWRITE("    ", ": ", "perch\xE9");
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(err, "2025-01-02 03:04:05 \xC2\xA6     : perch\xC3\xA9\n");
    EXPECT_EQ(mirror.count(), 1u);
    EXPECT_FALSE(std::filesystem::exists(s.dir / "gone"));
}

TEST(DailyLog, SplashProgressLines) {
    ShellFixture s({}, DateTime::ymd(2025, 4, 7, 10, 0, 12, 250));
    auto& list = s.services->window().intro_lisWIP;
    // 36000 seconds is 10:00:00, so 10:00:12.250 gives 12.25, rounded half up to 12,3. The true
    // below selects the new row; calls with false leave the selection alone.
    list.setTag("36000");
    vorn::shell::wipADD(list, "inizializzazione caratteri", true, s.clock(), s.dialogs());
    EXPECT_EQ(list.row(0).text(), "0012,3 inizializzazione caratteri");
    EXPECT_EQ(*list.selected(), 0u);
    EXPECT_EQ(s.dialogs().eventsRun(), 1);
    s.clock().advanceSeconds(10000);
    vorn::shell::wipADD(list, "x", false, s.clock(), s.dialogs());
    EXPECT_EQ(list.row(1).text(), "10012,3 x");
    EXPECT_EQ(*list.selected(), 0u);
    for (int i = 0; i < 1100; ++i)
        vorn::shell::wipADD(list, "n", false, s.clock(), s.dialogs());
    EXPECT_EQ(list.count(), 1001u);
}

TEST(DailyLog, AProgressLineAcrossMidnightKeepsCountingUp) {
    ShellFixture s({}, DateTime::ymd(2025, 4, 7, 0, 0, 20, 0));
    auto& list = s.services->window().lisWIP;
    list.setTag("86390"); // started at 23:59:50
    // 20 - 86390 is negative, so a day of 86400 seconds is added, giving 30.
    vorn::shell::wipADD(list, "dopo mezzanotte", true, s.clock(), s.dialogs(), "00000.0");
    EXPECT_EQ(list.row(0).text(), "00030,0 dopo mezzanotte");
}

// A name or an answer from outside stays within its line: control bytes are escaped, whichever
// part of the line brings them, so that every line of the file begins with its time.
TEST(DailyLog, ControlBytesFromOutsideAreEscaped) {
    ShellFixture s({}, DateTime::ymd(2025, 4, 7, 10, 0, 0));
    s.services->logWRITE("ATTENZIONE", " ******************** ",
                         "nome |a\r\n2025-04-07 10:00:00 \xA6 finta\x1B[2J\x7F|");
    // The tag and the separator are escaped too, tab included.
    s.services->logWRITE("tag\n", "\t", "ok");
    EXPECT_EQ(TestFolder::read(s.dir / "2025-04-07_VornServer_ZIRA.log"),
              "2025-04-07 10:00:00 \xA6 ATTENZIONE ******************** nome "
              "|a\\x0D\\x0A2025-04-07 10:00:00 \xA6 finta\\x1B[2J\\x7F|\r\n"
              "2025-04-07 10:00:00 \xA6 tag\\x0A\\x09ok\r\n");
}
