// The close of the real program with a mail server that answers every line 20 s late: SIGTERM
// ends the server within 10 s, at rest and while a mail is under way, because the stop notice
// goes within the close's own limit ([Notifiche] stopTIMEOUT, 5 s). Its failure is logged as
// a failure, and the closing lines are written.
#include "support/program_folder.h"
#include "support/tarpit_smtp.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <thread>

using namespace vorn::test::e2e;
using vorn::test::TarpitSmtp;
using vorn::test::TestFolder;

namespace {

std::string marketPool(int count) {
    std::string out;
    for (int i = 0; i < count; ++i)
        out += std::to_string(30000000000LL + i) + "\r\n";
    return out;
}

std::vector<std::string> linesAfter(const std::vector<std::string>& log, const std::string& from) {
    const auto at = std::find(log.begin(), log.end(), from);
    return at == log.end() ? std::vector<std::string>{} : std::vector<std::string>(at, log.end());
}

// The program with no display, its boxes answered from answers.txt and written to t.txt.
std::vector<std::string> serverEnv(const ProgramFolder& f) {
    return {"QT_QPA_PLATFORM=offscreen", "XDG_RUNTIME_DIR=" + (f.dir / "xdg").string(),
            "VORN_DIALOGS=" + (f.dir / "answers.txt").string(),
            "VORN_TRANSCRIPT=" + (f.dir / "t.txt").string()};
}

// The program folder of a server whose mails go to the tarpit, with `more` [Notifiche] lines
// and sections.
std::unique_ptr<ProgramFolder> tarpitFolder(const TarpitSmtp& tarpit, const std::string& more) {
    auto f = std::make_unique<ProgramFolder>(
        true,
        "[Notifiche]\r\nsenderSMTP=127.0.0.1\r\nsenderPORT=" + std::to_string(tarpit.port()) +
            "\r\nsenderTLS=none\r\nmailWNG1=staff@test.invalid\r\nnotifySTOP=1\r\n" + more,
        "avviARE=0\r\n");
    TestFolder::write(f->dir / "____trk_MARKET_JO" / "VornServer_ZIRA_Track_JO_BUSTE.dat",
                      marketPool(150));
    return f;
}

} // namespace

TEST(StopNoticeEndToEnd, ASlowMailServerDoesNotHoldTheClose) {
    struct Case {
        const char* name;
        int slowFrom;         // the tarpit's first slow connection
        bool startNoticeSent; // the start notice got through before the close
    };
    for (const Case c : {Case{"at rest", 2, true}, Case{"mid-mail", 1, false}}) {
        SCOPED_TRACE(c.name);
        TarpitSmtp tarpit(std::chrono::seconds(20), c.slowFrom);
        const auto folder = tarpitFolder(tarpit, "");
        ProgramFolder& f = *folder;
        Program program(f.dir / "vornserver", serverEnv(f));
        ASSERT_TRUE(program.started());
        if (c.startNoticeSent) {
            // Start-up has ended and its notice has gone: the server is at rest.
            ASSERT_TRUE(waitFor(program, f.dir / "t.txt", "frmINTRO |  | Splash | unload\n", 120s))
                << f.read("stdout.txt");
            ASSERT_TRUE(waitFor(
                [&] {
                    const auto log = f.log();
                    return std::find(log.begin(), log.end(),
                                     "MAIL SEND WARNING: FINE, email inviate") != log.end();
                },
                60s));
        } else {
            // The start notice is under way: the tarpit holds its greeting.
            ASSERT_TRUE(waitFor([&] { return tarpit.connections() == 1; }, 120s));
            std::this_thread::sleep_for(1s);
        }
        const auto asked = std::chrono::steady_clock::now();
        EXPECT_EQ(program.stop(10s), 0) << f.read("stdout.txt");
        const auto took = std::chrono::steady_clock::now() - asked;
        EXPECT_LT(took, 10s);

        // The close's lines: its stop notice failed and is logged so, then the closing lines.
        const auto log = linesAfter(f.log(), "***** ESCO **************** ???");
        ASSERT_GE(log.size(), 5u) << TestFolder::read(f.dir / "t.txt");
        EXPECT_EQ(log[1], "MAIL SEND WARNING: AVVIO");
        EXPECT_EQ(log[2], "    ***** ERRORE [mailMAN.SendEmail(eMAIL)]");
        EXPECT_EQ(log[3].rfind("MAIL SEND WARNING: FINE, email NON inviate: ", 0), 0u) << log[3];
        EXPECT_EQ(std::count(log.begin(), log.end(), "MAIL SEND WARNING: FINE, email inviate"), 0);
        EXPECT_EQ(log[log.size() - 2], "***** ESCO ******************************* [END]");
        EXPECT_EQ(log.back(), "******************************************");
        // The stop notice reached the tarpit (a connection of its own) and was given up there.
        EXPECT_EQ(tarpit.connections(), 2);
    }
}

// The close's limit is the INI's own ([Notifiche] stopTIMEOUT, the last row of its section), and
// a limit the INI sets to what would be no limit ([Programmi] cmdTIMEOUT=-5) keeps its default,
// named in one line of the start-up.
TEST(StopNoticeEndToEnd, TheStopTimeoutOfTheIniHoldsAndARefusedLimitIsNamedOnce) {
    TarpitSmtp tarpit(std::chrono::seconds(20), 2);
    const auto folder = tarpitFolder(tarpit, "stopTIMEOUT=1\r\n[Programmi]\r\ncmdTIMEOUT=-5\r\n");
    ProgramFolder& f = *folder;
    Program program(f.dir / "vornserver", serverEnv(f));
    ASSERT_TRUE(program.started());
    ASSERT_TRUE(waitFor(
        [&] {
            const auto log = f.log();
            return std::find(log.begin(), log.end(), "MAIL SEND WARNING: FINE, email inviate") !=
                   log.end();
        },
        120s));
    const auto asked = std::chrono::steady_clock::now();
    EXPECT_EQ(program.stop(10s), 0) << f.read("stdout.txt");
    const auto took = std::chrono::steady_clock::now() - asked;
    // The stop notice was given up after 1 s, not after the default 5 s.
    EXPECT_LT(took, 4s);
    const auto log = f.log();
    EXPECT_EQ(std::count(log.begin(), log.end(),
                         "ATTENZIONE impostazione rifiutata: [Programmi] cmdTIMEOUT=-5, resta il "
                         "valore predefinito 300"),
              1);
    EXPECT_EQ(tarpit.connections(), 2);
}
