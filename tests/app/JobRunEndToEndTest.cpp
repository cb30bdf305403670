// The scheduler's job run in the real program under libfaketime: with the shipping pattern
// "2121200" and no waiting documents, one daily run on a Wednesday inside the job window and
// none on a Tuesday (a "1" day below busteMIN), outside the window, or on a holiday. The
// heartbeat of minute 30 shows that the scheduler passed the window.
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
                     "[Orari]\r\ntimeRESET=2100\r\ntimeJOBS=2130\r\ndayToSEND=2121200\r\n");
    const fs::path clock = dir / "faketime.txt";
    setClock(clock, utc(2026, 12, 21, 21, 5, 0)); // inside the reset window

    Program program(exe, faketimeEnv(dir.path(), clock));
    ASSERT_TRUE(program.started());
    ASSERT_TRUE(waitFor(program, dir / "transcript.txt", "Splash | unload", 120s))
        << TestFolder::read(dir / "stdout.txt") << TestFolder::read(logOf(dir, "2026-12-21"));

    // One day: a pass in the reset window clears the latches, then the clock goes to `at`.
    auto day = [&](int y, int mo, int d, int h, int mi, int s) {
        setClock(clock, utc(y, mo, d, 21, 5, 0));
        std::this_thread::sleep_for(3500ms);
        setClock(clock, utc(y, mo, d, h, mi, s));
    };

    // Tuesday: a "1" day without waiting documents.
    day(2026, 12, 22, 21, 29, 58);
    ASSERT_TRUE(waitFor(program, logOf(dir, "2026-12-22"), "I'M STILL ALIVE!", 60s))
        << TestFolder::read(logOf(dir, "2026-12-22")) << TestFolder::read(dir / "stdout.txt");
    std::this_thread::sleep_for(3000ms);
    EXPECT_EQ(countOf(TestFolder::read(logOf(dir, "2026-12-22")), "jobMakeALL"), 0u);

    // Christmas, a Friday ("2"): a holiday.
    day(2026, 12, 25, 21, 29, 58);
    ASSERT_TRUE(waitFor(program, logOf(dir, "2026-12-25"), "I'M STILL ALIVE!", 60s));
    std::this_thread::sleep_for(3000ms);
    EXPECT_EQ(countOf(TestFolder::read(logOf(dir, "2026-12-25")), "jobMakeALL"), 0u);

    // Wednesday: nothing after the window; inside it exactly one run, however many passes the
    // window sees.
    day(2026, 12, 30, 21, 41, 0);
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
