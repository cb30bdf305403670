// The scheduler's job run in the real program under libfaketime: with the shipping pattern
// "2121200" and no waiting documents, one daily run on a Wednesday inside the job window and
// none on a Tuesday (a "1" day below busteMIN), outside the window, or on a holiday. The
// heartbeats of minute 30 show that the scheduler passed the reset window and the job window.
#include "tests/app/job_documents.h"

#include <gtest/gtest.h>

using vorn::test::TestFolder;
using namespace vorn::test::e2e;

namespace {

fs::path logOf(const TestFolder& dir, const char* day) {
    return dir / (std::string(day) + "_VornServer_ZIRA.log");
}

} // namespace

TEST(JobRunEndToEnd, TheSchedulerStartsOneRunOnShippingDaysOnly) {
    ASSERT_TRUE(fs::exists(kFaketime)) << "libfaketime is missing";

    TestFolder dir;
    const fs::path exe = dir / "vornserver";
    jobProgramFolder(dir, {}, "avviARE=1\r\n",
                     "[Orari]\r\ntimeRESET=2025\r\ntimeJOBS=2130\r\ndayToSEND=2121200\r\n");
    const fs::path clock = dir / "faketime.txt";
    setClock(clock, utc(2026, 12, 21, 20, 31, 0)); // inside the reset window

    Program program(exe, faketimeEnv(dir.path(), clock));
    ASSERT_TRUE(program.started());
    ASSERT_TRUE(waitFor(program, dir / "transcript.txt", "Splash | unload", 120s))
        << TestFolder::read(dir / "stdout.txt") << TestFolder::read(logOf(dir, "2026-12-21"));

    // The heartbeats of a day's log: one at 20:30, one at 21:30. Each needs a pass at minute 29
    // before it, which clears the heartbeat's latch: the clock is set ten seconds ahead.
    auto heartbeats = [&](const char* date, size_t n) {
        return waitFor(
            [&] { return countOf(TestFolder::read(logOf(dir, date)), "I'M STILL ALIVE!") >= n; },
            60s);
    };
    // One day: the passes of 20:29 clear the heartbeat's latch, and the pass of 20:30, inside
    // the reset window (20:25 to 20:35), logs the heartbeat: its line shows that a pass cleared
    // the day's latches. Then the clock goes to `at`.
    auto day = [&](const char* date, int y, int mo, int d, int h, int mi, int s) {
        setClock(clock, utc(y, mo, d, 20, 29, 50));
        const bool reset = heartbeats(date, 1);
        setClock(clock, utc(y, mo, d, h, mi, s));
        return reset;
    };

    // Tuesday: a "1" day without waiting documents.
    ASSERT_TRUE(day("2026-12-22", 2026, 12, 22, 21, 29, 50));
    ASSERT_TRUE(heartbeats("2026-12-22", 2))
        << TestFolder::read(logOf(dir, "2026-12-22")) << TestFolder::read(dir / "stdout.txt");
    std::this_thread::sleep_for(3000ms);
    EXPECT_EQ(countOf(TestFolder::read(logOf(dir, "2026-12-22")), "jobMakeALL"), 0u);

    // Christmas, a Friday ("2"): a holiday.
    ASSERT_TRUE(day("2026-12-25", 2026, 12, 25, 21, 29, 50));
    ASSERT_TRUE(heartbeats("2026-12-25", 2));
    std::this_thread::sleep_for(3000ms);
    EXPECT_EQ(countOf(TestFolder::read(logOf(dir, "2026-12-25")), "jobMakeALL"), 0u);

    // Wednesday: nothing after the window; inside it exactly one run, however many passes the
    // window sees.
    ASSERT_TRUE(day("2026-12-30", 2026, 12, 30, 21, 41, 0));
    std::this_thread::sleep_for(3000ms);
    const fs::path wed = logOf(dir, "2026-12-30");
    EXPECT_EQ(countOf(TestFolder::read(wed), "jobMakeALL"), 0u);
    setClock(clock, utc(2026, 12, 30, 21, 29, 58));
    ASSERT_TRUE(waitFor(program, wed, "jobMakeALL: END", 120s)) << TestFolder::read(wed);
    std::this_thread::sleep_for(5500ms);
    const std::string text = TestFolder::read(wed);
    EXPECT_EQ(countOf(text, "\xA6 jobMakeALL: START **************\r\n"), 1u) << text;
    EXPECT_EQ(countOf(text, "\xA6     lvwFILE: Count [0]\r\n"), 1u);
    EXPECT_EQ(countOf(text, "\xA6 jobMakeALL: END   **************\r\n"), 1u);
    EXPECT_EQ(countOf(text, "extractCSV"), 0u); // no documents, no job
    // The warning of the run follows it.
    EXPECT_LT(text.find("jobMakeALL: END"), text.find("MAIL SEND WARNING: AVVIO"));

    EXPECT_EQ(program.stop(60s), 0);
    EXPECT_EQ(TestFolder::read(dir / "transcript.txt").find("(none)"), std::string::npos);
}
