// The scheduler over simulated days: a manual clock moved 20 seconds per tick (three passes a
// minute), every task recording the day and minute at which it runs.
#include "scheduler_fixture.h"

#include "shell/backups.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <set>

using vorn::platform::DateTime;
using vorn::test::SchedulerSite;
using vorn::test::TaskCall;
using vorn::test::TestFolder;

namespace {

const std::set<std::string> kMinuteTasks = {"mailSEND_MULTI", "mailSEND_superALERT", "kyolOGGA",
                                            "backupTAC"};

// The calls of the once-a-day tasks (everything but the minute-pattern tasks).
std::vector<TaskCall> dailyCalls(const SchedulerSite& site) {
    std::vector<TaskCall> out;
    for (const auto& c : site.calls)
        if (!kMinuteTasks.count(c.what))
            out.push_back(c);
    return out;
}

std::string hhmm(int h, int m) {
    char b[8];
    std::snprintf(b, sizeof b, "%02d:%02d", h, m);
    return b;
}

const char* kTracking = "mailSEND_WARNING([PT SFTP]|Vorn Server ZIRA\r\ntracking data updated!|3)";
const char* kJobMaker =
    "mailSEND_WARNING([JOB MAKER]|Vorn® SERVER ZIRA\r\n\r\nJOBS SENDED TO \\\\print\\hotfolder|3)";

} // namespace

TEST(Scheduler, ADayFromStartUpToTheNextEvening) {
    // Started on Monday at 21:00: the six daily latches are set until the reset at 22:00.
    SchedulerSite site(DateTime::ymd(2025, 4, 7, 21, 0, 5));
    site.scheduler->setStartupLatches();
    site.runUntil(DateTime::ymd(2025, 4, 8, 21, 0, 5));

    const std::vector<TaskCall> expected = {
        {"Mon 22:45", "backupALL(false)"},
        {"Mon 23:00", "trackUPDATEALL"},
        {"Mon 23:00", kTracking},
        {"Tue 06:00", "mailSEND_2"},
        {"Tue 07:00", "jobMakeALL(false)"},
        {"Tue 07:00", kJobMaker},
        {"Tue 07:00", "inviaMDB"},
        // The daily backup runs before the archive in a pass that opens both.
        {"Tue 20:00", "backupDAY(false)"},
        {"Tue 20:00", "zipFOLDER(false)"},
    };
    EXPECT_EQ(dailyCalls(site), expected);

    // The reset sets the job date on every pass of 22:00 to 22:10: 11 minutes, 3 passes each.
    EXPECT_EQ(site.view.jobDates, 33);

    // Bulk requests at the minutes ending in 2 and 7; inside the reset window its latch is
    // cleared on every pass, so 22:02 and 22:07 send on each of their three passes.
    std::vector<TaskCall> bulk;
    for (int d = 0; d < 2; ++d) {
        const std::string day = d == 0 ? "Mon " : "Tue ";
        for (int h = d == 0 ? 21 : 0; h < (d == 0 ? 24 : 21); ++h)
            for (int m = 0; m < 60; ++m) {
                if (m % 10 != 2 && m % 10 != 7)
                    continue;
                const int times = (d == 0 && h == 22 && (m == 2 || m == 7)) ? 3 : 1;
                for (int k = 0; k < times; ++k)
                    bulk.push_back({day + hhmm(h, m), "mailSEND_MULTI"});
            }
    }
    EXPECT_EQ(site.callsOf("mailSEND_MULTI"), bulk);
    EXPECT_TRUE(site.callsOf("mailSEND_superALERT").empty()); // lvwFILE never changed

    // The print-server log at the minutes whose hhmm number is a multiple of 15: 00, 15, 30,
    // 45 in hours 0, 3, 6 ...; 05, 20, 35, 50 in hours 1, 4, 7 ...; 10, 25, 40, 55 in hours
    // 2, 5, 8 ... Once in each such minute.
    std::vector<TaskCall> kyo;
    auto kyoHour = [&](const std::string& day, int h) {
        static const int minutes[3][4] = {{0, 15, 30, 45}, {5, 20, 35, 50}, {10, 25, 40, 55}};
        for (int m : minutes[h % 3])
            kyo.push_back({day + hhmm(h, m), "kyolOGGA"});
    };
    for (int h = 21; h < 24; ++h)
        kyoHour("Mon ", h);
    for (int h = 0; h < 21; ++h)
        kyoHour("Tue ", h);
    EXPECT_EQ(site.callsOf("kyolOGGA"), kyo);
    EXPECT_EQ(kyo[12], (TaskCall{"Tue 00:00", "kyolOGGA"}));
    EXPECT_EQ(kyo[16], (TaskCall{"Tue 01:05", "kyolOGGA"})); // 01:05, not 01:00

    // The TAC copy works once at :00, :20 and :40, on the first pass of the minute; at 22:00
    // the reset clears its latch on every pass, so it works on all three.
    std::vector<TaskCall> tac;
    for (int h = 21; h < 24; ++h)
        for (int m : {0, 20, 40})
            for (int k = 0; k < (h == 22 && m == 0 ? 3 : 1); ++k)
                tac.push_back({"Mon " + hhmm(h, m), "backupTAC"});
    for (int h = 0; h < 21; ++h)
        for (int m : {0, 20, 40})
            tac.push_back({"Tue " + hhmm(h, m), "backupTAC"});
    // Each call is noted: the copy is asked once per such minute, not on every pass.
    EXPECT_EQ(site.callsOf("backupTAC"), tac);

    // The heartbeat once an hour, on the first pass of minute 30.
    auto beats = [&](const std::string& day) {
        std::vector<std::string> out;
        for (const auto& l : site.logLines(day))
            if (l.find("I'M STILL ALIVE!") != std::string::npos)
                out.push_back(l);
        return out;
    };
    EXPECT_EQ(beats("2025-04-07"),
              (std::vector<std::string>{"2025-04-07 21:30:05 \xA6   I'M STILL ALIVE!: TIMER",
                                        "2025-04-07 22:30:05 \xA6   I'M STILL ALIVE!: TIMER",
                                        "2025-04-07 23:30:05 \xA6   I'M STILL ALIVE!: TIMER"}));
    const auto tuesday = beats("2025-04-08");
    ASSERT_EQ(tuesday.size(), 21u);
    for (int h = 0; h < 21; ++h)
        EXPECT_EQ(tuesday[h], "2025-04-08 " + hhmm(h, 30) + ":05 \xA6   I'M STILL ALIVE!: TIMER");
}

TEST(Scheduler, ARestartAt2330WaitsForTheNextReset) {
    SchedulerSite site(DateTime::ymd(2025, 4, 7, 23, 30, 5));
    site.scheduler->setStartupLatches();
    site.runUntil(DateTime::ymd(2025, 4, 8, 23, 20, 5));
    // Nothing of Tuesday's morning or evening: mail, job run, daily backup and archive wait.
    const std::vector<TaskCall> expected = {
        {"Tue 22:45", "backupALL(false)"},
        {"Tue 23:00", "trackUPDATEALL"},
        {"Tue 23:00", kTracking},
    };
    EXPECT_EQ(dailyCalls(site), expected);
    // The minute patterns are not latched at start-up: the TAC copy works at 23:40 at once.
    EXPECT_EQ(site.callsOf("backupTAC").front(), (TaskCall{"Mon 23:40", "backupTAC"}));
    EXPECT_EQ(site.callsOf("mailSEND_MULTI").front(), (TaskCall{"Mon 23:32", "mailSEND_MULTI"}));
}

TEST(Scheduler, EasterMondayHasTheMailButNoJobRun) {
    // Easter 2025 is on 20 April; Easter Monday is a holiday, Tuesday a working day.
    SchedulerSite site(DateTime::ymd(2025, 4, 20, 21, 0, 5));
    site.scheduler->setStartupLatches();
    site.runUntil(DateTime::ymd(2025, 4, 21, 7, 0, 5));
    const int askedBefore = site.sendDayAsked;
    site.runUntil(DateTime::ymd(2025, 4, 22, 8, 0, 5));
    const std::vector<TaskCall> expected = {
        {"Sun 22:45", "backupALL(false)"},  {"Sun 23:00", "trackUPDATEALL"},
        {"Sun 23:00", kTracking},           {"Mon 06:00", "mailSEND_2"},
        {"Mon 20:00", "backupDAY(false)"},  {"Mon 20:00", "zipFOLDER(false)"},
        {"Mon 22:45", "backupALL(false)"},  {"Mon 23:00", "trackUPDATEALL"},
        {"Mon 23:00", kTracking},           {"Tue 06:00", "mailSEND_2"},
        {"Tue 07:00", "jobMakeALL(false)"}, {"Tue 07:00", kJobMaker},
        {"Tue 07:00", "inviaMDB"},
    };
    EXPECT_EQ(dailyCalls(site), expected);
    // On Easter Monday the latch stays clear, so the test repeats on all 33 passes of
    // 07:00 to 07:10; on Tuesday the first pass runs the jobs and sets it.
    EXPECT_EQ(askedBefore, 0);
    EXPECT_EQ(site.sendDayAsked, 33 + 1);
}

TEST(Scheduler, TheSendDayPatternChoosesTheJobRunDays) {
    // "2121200" with busteMIN 5: Monday, Wednesday and Friday always; Tuesday and Thursday
    // only with five documents waiting; the weekend is no working day anyway.
    SchedulerSite site(DateTime::ymd(2025, 4, 6, 21, 0, 5));
    const std::string pattern = "2121200";
    const size_t busteMIN = 5;
    site.sendDay = [&] {
        const char c = pattern[site.svc().clock().now().weekdayFromMonday() - 1];
        if (c == '2')
            return true;
        return c == '1' && site.svc().window().lvwFILE.count() >= busteMIN;
    };
    site.scheduler->setStartupLatches();
    site.runUntil(DateTime::ymd(2025, 4, 9, 21, 0, 5));
    // Six documents arrive on Wednesday evening.
    for (int i = 0; i < 6; ++i)
        site.svc().window().lvwFILE.add("doc" + std::to_string(i));
    site.runUntil(DateTime::ymd(2025, 4, 13, 21, 0, 5));
    EXPECT_EQ(site.callsOf("jobMakeALL"),
              (std::vector<TaskCall>{{"Mon 07:00", "jobMakeALL(false)"},
                                     {"Wed 07:00", "jobMakeALL(false)"},
                                     {"Thu 07:00", "jobMakeALL(false)"},
                                     {"Fri 07:00", "jobMakeALL(false)"}}));
    EXPECT_EQ(site.callsOf("inviaMDB").size(), 4u);
    // The change notice follows the new count once, at the next bulk minute.
    EXPECT_EQ(site.callsOf("mailSEND_superALERT"),
              (std::vector<TaskCall>{{"Wed 21:02", "mailSEND_superALERT"}}));
    EXPECT_EQ(site.scheduler->rememberedCount(), 6u);
}

TEST(Scheduler, AFirstPassInsideAWindow) {
    // Latches clear (as after the reset) and one pass at the given minute.
    struct Case {
        int h, m;
        std::vector<std::string> runs;
    };
    const std::vector<Case> cases = {
        {20, 9, {"backupDAY(false)", "zipFOLDER(false)"}},
        {20, 10, {"zipFOLDER(false)"}}, // daily backup: upper end excluded; archive: included
        {20, 11, {}},
        {7, 10, {"jobMakeALL(false)", kJobMaker, "inviaMDB"}},
        {7, 11, {}},
        {6, 10, {"mailSEND_2"}},
        {23, 10, {"trackUPDATEALL", kTracking}},
        {23, 11, {}},
        {21, 45, {"backupALL(false)"}}, // the first minute 45 after the reset
        {19, 59, {}},
    };
    for (const Case& c : cases) {
        SchedulerSite site(DateTime::ymd(2025, 4, 8, c.h, c.m, 5));
        site.pass();
        std::vector<std::string> ran;
        for (const auto& call : dailyCalls(site))
            ran.push_back(call.what);
        EXPECT_EQ(ran, c.runs) << c.h << ":" << c.m;
    }
}

TEST(Scheduler, WindowsAreCutAtTheFullHour) {
    // On a day that is no sending day the job window asks on every pass: so the asked minutes
    // show the window.
    struct Case {
        std::string timeJOBS;
        std::string first, last;
        int minutes;
    };
    for (const Case& c : std::vector<Case>{{"0700", "Tue 07:00", "Tue 07:10", 11},
                                           {"0755", "Tue 07:55", "Tue 07:59", 5},
                                           {"2355", "Tue 23:55", "Tue 23:59", 5}}) {
        SchedulerSite site(DateTime::ymd(2025, 4, 8, 0, 0, 5));
        site.s.orari.timeJOBS = c.timeJOBS;
        site.sendDay = [&] {
            site.note("asked");
            return false;
        };
        site.runUntil(DateTime::ymd(2025, 4, 9, 0, 30, 5));
        const auto asked = site.callsOf("asked");
        ASSERT_EQ(asked.size(), static_cast<size_t>(c.minutes) * 3) << c.timeJOBS;
        EXPECT_EQ(asked.front().when, c.first);
        EXPECT_EQ(asked.back().when, c.last);
        EXPECT_TRUE(site.callsOf("jobMakeALL").empty());
    }
    EXPECT_TRUE(vorn::shell::Scheduler::inWindow("0755", 759));
    EXPECT_FALSE(vorn::shell::Scheduler::inWindow("0755", 800));
    EXPECT_TRUE(vorn::shell::Scheduler::inWindow("2200", 2210));
    EXPECT_FALSE(vorn::shell::Scheduler::inWindow("2200", 2211));
}

TEST(Scheduler, ASwitchOffSetsTheLatchAnyway) {
    SchedulerSite site(DateTime::ymd(2025, 4, 7, 21, 0, 5));
    site.scheduler->setStartupLatches();
    site.s.backup.faiBAK = false;
    site.s.general.autoSFTP = false;
    site.runUntil(DateTime::ymd(2025, 4, 7, 22, 50, 5));
    // Turned on after 22:45 and before 23:00: the full backup waits until the next day, the
    // tracking run happens.
    site.switches->setSwitch(vorn::shell::Switch::BACKUP, true);
    site.switches->setSwitch(vorn::shell::Switch::SFTP, true);
    site.runUntil(DateTime::ymd(2025, 4, 8, 23, 0, 5));
    EXPECT_EQ(site.callsOf("backupALL"),
              (std::vector<TaskCall>{{"Tue 22:45", "backupALL(false)"}}));
    EXPECT_EQ(site.callsOf("trackUPDATEALL"),
              (std::vector<TaskCall>{{"Mon 23:00", "trackUPDATEALL"}}));
    // Off at 23:00 on Tuesday: no run, no mail, and turning it on in the window is too late.
    site.switches->setSwitch(vorn::shell::Switch::SFTP, false);
    site.runUntil(DateTime::ymd(2025, 4, 8, 23, 2, 5));
    site.switches->setSwitch(vorn::shell::Switch::SFTP, true);
    site.runUntil(DateTime::ymd(2025, 4, 8, 23, 20, 5));
    EXPECT_EQ(site.callsOf("trackUPDATEALL").size(), 1u);
    EXPECT_EQ(site.callsOf("mailSEND_WARNING([PT SFTP]").size(), 1u);
}

TEST(Scheduler, TheTrackingWarningTellsHowTheRunEnded) {
    struct Case {
        std::string failure; // what the run answers
        std::string body;    // of the "[PT SFTP]" warning
    };
    for (const Case& c : std::vector<Case>{
             {"", "Vorn Server ZIRA\r\ntracking data updated!"},
             {"sftpRACCMARKET: autenticate to SFTP (authenticate: access denied)",
              "Vorn Server ZIRA\r\ntracking data NOT updated, the download stopped at:\r\n"
              "sftpRACCMARKET: autenticate to SFTP (authenticate: access denied)"}}) {
        SchedulerSite site(DateTime::ymd(2025, 4, 7, 22, 55, 5));
        site.trackingFailure = c.failure;
        site.runUntil(DateTime::ymd(2025, 4, 7, 23, 20, 5));
        // One run, its warning right after it, and the latch set for the rest of the window.
        EXPECT_EQ(
            dailyCalls(site),
            (std::vector<TaskCall>{{"Mon 23:00", "trackUPDATEALL"},
                                   {"Mon 23:00", "mailSEND_WARNING([PT SFTP]|" + c.body + "|3)"}}))
            << c.failure;
        EXPECT_TRUE(site.scheduler->latches().tracking);
    }
}

TEST(Scheduler, PrintServerAndTacStepsFollowTheirSwitches) {
    SchedulerSite site(DateTime::ymd(2025, 4, 8, 0, 0, 5));
    site.s.i40.logKYO = false;
    site.runUntil(DateTime::ymd(2025, 4, 8, 0, 40, 5));
    EXPECT_TRUE(site.callsOf("kyolOGGA").empty());
    EXPECT_EQ(site.callsOf("backupTAC").size(), 2u); // 00:00 and 00:20
    // Switched on within a qualifying minute: it runs in that minute.
    site.runUntil(DateTime::ymd(2025, 4, 8, 0, 45, 5));
    site.s.i40.logKYO = true;
    site.s.i40.logTAC = false;
    site.runUntil(DateTime::ymd(2025, 4, 8, 1, 10, 5));
    EXPECT_EQ(site.callsOf("kyolOGGA"),
              (std::vector<TaskCall>{{"Tue 00:45", "kyolOGGA"}, {"Tue 01:05", "kyolOGGA"}}));
    EXPECT_EQ(site.callsOf("backupTAC").size(), 3u); // 00:00, 00:20, 00:40; then off
}

TEST(Scheduler, TheArchiveRunsOnlyAfterAScanListedDocuments) {
    // The real backups: an intake folder with two files at its top and one below.
    SchedulerSite site(DateTime::ymd(2025, 4, 7, 21, 0, 5));
    namespace fs = std::filesystem;
    const fs::path intake = site.fx.dir / "intake";
    TestFolder::write(intake / "a.txt", "a");
    TestFolder::write(intake / "a.pdf", "%PDF");
    TestFolder::write(intake / "sub" / "b.txt", "b");
    site.s.general.pathFTP = (intake).string() + "/";
    site.s.backup.bakZipDIR = (site.fx.dir / "zip").string() + "/";
    site.s.backup.faiBAK = false;
    // The flag belongs to the intake: the scan sets it, the archive reads and clears it.
    bool& listed = site.daZIPPARE;
    // A scan lists documents at 14:00 on Tuesday (the scan sets daZIPPARE when it does).
    site.scan = [&] {
        if (site.when() == "Tue 14:00")
            listed = true;
    };
    site.scheduler->setStartupLatches();
    auto archives = [&] {
        std::vector<std::string> names;
        if (fs::exists(site.fx.dir / "zip"))
            for (const auto& e : fs::directory_iterator(site.fx.dir / "zip"))
                names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    };
    // Automatic-mode ticks (scan, then the scheduler) until Wednesday night.
    while (site.clock().now() < DateTime::ymd(2025, 4, 9, 21, 0, 5)) {
        site.autoTick();
        site.clock().advanceSeconds(20);
    }
    EXPECT_EQ(site.callsOf("zipFOLDER"),
              (std::vector<TaskCall>{{"Tue 20:00", "zipFOLDER(false)"},
                                     {"Wed 20:00", "zipFOLDER(false)"}}));
    // Tuesday's archive only: on Wednesday no scan had listed documents since.
    EXPECT_EQ(archives(), std::vector<std::string>{"BAK_20250408_200005_VornSERVER_FTP.zip"});
    EXPECT_FALSE(site.backups->daZIPPARE());
}

TEST(Scheduler, TheJobRunIsAnnouncedThenTheDatabaseExported) {
    SchedulerSite site(DateTime::ymd(2025, 4, 8, 6, 59, 45));
    site.runUntil(DateTime::ymd(2025, 4, 8, 7, 12, 5));
    // One run in the window's first pass, the "[JOB MAKER]" mail and the export after it.
    EXPECT_EQ(dailyCalls(site), (std::vector<TaskCall>{{"Tue 07:00", "jobMakeALL(false)"},
                                                       {"Tue 07:00", kJobMaker},
                                                       {"Tue 07:00", "inviaMDB"}}));
    EXPECT_TRUE(site.scheduler->latches().jobRun);
    EXPECT_EQ(site.sendDayAsked, 1);
}
