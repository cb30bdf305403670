// The back-office links in the real program under libfaketime: start-up runs initJSON and
// i40logINIT (no "NON DISPONIBILE" line for them); at 12:00, a minute that is a multiple of
// 15 and of 20, the scheduler reads the print server (a recording HTTP stub) into the daily
// block under the production-log root and collects the TAC logs, each once in the minute.
#include "support/program_folder.h"

#include "backoffice/http_stub.h"

#include <gtest/gtest.h>

using vorn::test::HttpStub;
using vorn::test::RecordedRequest;
using vorn::test::StubAnswer;
using vorn::test::TestFolder;
using namespace vorn::test::e2e;

TEST(LinksEndToEnd, StartupAndTheSchedulerStepsOfThePrintServerAndTac) {
    ASSERT_TRUE(fs::exists(kFaketime)) << "libfaketime is missing";

    HttpStub kyo([](const RecordedRequest& r) {
        StubAnswer a;
        if (r.path == "/live/api/v5/login") {
            a.headers = {{"Set-Cookie", "_session_id=0123456789abcdef0123456789abcdef; path=/"}};
            a.body = "{}";
        } else if (r.path == "/live/api/v5/status") {
            a.body = R"({"item":{"fiery":"x","runningStatus":"idle","ss_state":"ok"}})";
        } else {
            a.body = R"({"items":[]})";
        }
        return a;
    });

    TestFolder dir;
    const ProgramIni settings{.impostazioni = "timerMS=2500\r\n"
                                              "avviARE=0\r\n",
                              .backup = "faiBAK=0\r\n",
                              .industria40 = "i40PERC=\\I40\\\r\n"
                                             "tac=\\\\srv\\tac\r\n"
                                             "kyoEFI=" +
                                             kyo.url() +
                                             "\r\n"
                                             "kyoPSW=segreto\r\n"
                                             "kyoKEY=chiave\r\n",
                              .sections = std::string("[Orari]\r\n"
                                                      "timeRESET=2100\r\n"
                                                      "[Commessa]\r\n"
                                                      "url=http://127.0.0.1:9/\r\n") +
                                          kClosedMail + kDuTemp};
    const fs::path exe =
        installProgram(dir, settings.text(), {"shares/prod/I40/i40_Kyocera", "shares/tac"},
                       "\\\\srv\\tac=shares/tac\r\n");
    TestFolder::write(dir / "shares/tac/run1.csv", "1;2;3\r\n");
    TestFolder::write(dir / "shares/tac/notes.txt", "x");
    const fs::path clock = dir / "faketime.txt";
    setClock(clock, utc(2026, 12, 14, 12, 0, 0));

    Program program(exe, faketimeEnv(dir.path(), clock));
    ASSERT_TRUE(program.started());
    const fs::path log = dir / "2026-12-14_VornServer_ZIRA.log";
    ASSERT_TRUE(waitFor(program, dir / "transcript.txt", "Splash | unload", 120s))
        << TestFolder::read(dir / "stdout.txt") << TestFolder::read(log);

    const fs::path block = dir / "shares/prod/I40/i40_Kyocera/i40_Kyocera_LOG_2026-12-14.log";
    ASSERT_TRUE(waitFor(program, block, "  [archived  ]\r\n", 120s)) << TestFolder::read(log);
    const fs::path tac = dir / "shares/prod/I40/i40_TAC/run1.csv";
    ASSERT_TRUE(waitFor(program, tac, "1;2;3\r\n", 60s)) << TestFolder::read(log);
    // Back to the start of the minute, so the next passes fall in it however long start-up
    // took. The TAC log started afresh would replace the copy (keeping the longer one) at
    // the next collection; the scheduler's latch keeps the collection to once in the minute.
    setClock(clock, utc(2026, 12, 14, 12, 0, 5));
    TestFolder::write(dir / "shares/tac/run1.csv", "4\r\n");
    std::this_thread::sleep_for(3s); // at least one more pass within the same minute

    const std::string text = TestFolder::read(block);
    EXPECT_EQ(text.rfind("-- 2026-12-14 12:00:", 0), 0u) << text;
    EXPECT_NE(text.find("\r\n  [status    ][x|idle|ok]\r\n"), std::string::npos) << text;
    EXPECT_EQ(countOf(text, "-- 2026-12-14"), 1u); // once in the minute
    EXPECT_EQ(kyo.requests().size(), 13u);
    EXPECT_FALSE(fs::exists(dir / "shares/prod/I40/i40_TAC/notes.txt"));
    EXPECT_EQ(TestFolder::read(tac), "1;2;3\r\n");
    EXPECT_EQ(std::distance(fs::directory_iterator(tac.parent_path()), fs::directory_iterator()),
              1);

    const std::string daily = TestFolder::read(log);
    EXPECT_EQ(daily.find("NON DISPONIBILE: initJSON"), std::string::npos);
    EXPECT_EQ(daily.find("NON DISPONIBILE: i40logINIT"), std::string::npos);
    EXPECT_EQ(daily.find("segreto"), std::string::npos);
    EXPECT_EQ(daily.find("chiave"), std::string::npos);

    EXPECT_EQ(program.stop(60s), 0);
}
