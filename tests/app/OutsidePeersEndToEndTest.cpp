// The real program against peers that misbehave: a MariaDB code pool that goes silent while a
// document is taken over, and the close request that must not wait for it; a print server
// whose answer inflates far past its limit; a timed-mail archive whose entry is larger than
// its limit. Each step fails its own way with its log line, holds no more memory than the
// limit allows, parses nothing half-read, and the program goes on.
#include "backoffice/http_stub.h"
#include "support/gzip_bomb.h"
#include "support/stalling_mariadb.h"
#include "tests/app/program_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstdio>

using namespace vorn::test::e2e;
using vorn::test::TestFolder;

namespace {

size_t countLines(const std::vector<std::string>& lines, const std::string& part) {
    return static_cast<size_t>(std::count_if(lines.begin(), lines.end(), [&](const auto& l) {
        return l.find(part) != std::string::npos;
    }));
}

} // namespace

TEST(OutsidePeersEndToEnd, TheCloseRequestEndsATakeOverWaitingOnASilentCodePool) {
    // "silent": the server never greets (the connect limit is 10 s); "login": it takes the login
    // and never answers the code's query (the read limit is 30 s).
    for (const char* mode : {"silent", "login"}) {
        SCOPED_TRACE(mode);
        vorn::test::StallingMariaDbPeer peer(mode);
        ProgramFolder f(true,
                        std::string(kClosedMail) +
                            "[DU_QE]\r\nduSQL8=127.0.0.1\r\nduSQL8po=" + std::to_string(peer.port) +
                            "\r\nduSQL8id=vorn\r\nduSQL8pw=pool-pw\r\nduDATABASE=pool\r\n",
                        "avviARE=0\r\n");
        const fs::path intake = f.dir / "shares" / "intake" / "qmz_ftp";
        // The operator's scan, a while after start-up, takes the pair written meanwhile.
        TestFolder::write(f.dir / "actions.txt", "wait 3\nmenu f_LEGGI\n");
        auto run = f.start("t.txt", "", {{"VORN_ACTIONS", (f.dir / "actions.txt").string()}});
        Reaper reaper{run.get()};
        ASSERT_TRUE(waitFor(
            [&] {
                return f.read("t.txt").find("frmINTRO |  | Splash | unload") != std::string::npos ||
                       run->poll();
            },
            120s))
            << f.read("t.txt");
        // The scan takes the new pair over and waits on the pool.
        const std::string clsid = "F0000000-0000-0000-0000-000000000001";
        // "_RS_": its code comes from the insurer group's database pool.
        writeWaitingPair(intake, clsid + "_20251216070000_RS_NA_doc");
        ASSERT_TRUE(waitFor([&] { return peer.silentConnections() > 0 || run->poll(); }, 60s))
            << vorn::test::joinedLines(f.log());

        // Well within the pool's own limits.
        ASSERT_GE(closeWithin(*run, 10s), 0) << "still running 10 s after the close request";

        // The take-over failed its own way, once; the document is still waiting, with no code.
        const auto log = f.log();
        EXPECT_EQ(countLines(log, "nessun codice di tracciamento dal "), 1u);
        EXPECT_FALSE(fs::exists(intake / (clsid + ".001")));
        EXPECT_EQ(TestFolder::read(intake / (clsid + "_20251216070000_RS_NA_doc.txt"))
                      .find("vorn_TRACKCODE"),
                  std::string::npos);
        // Then the confirmed close ran to its end.
        EXPECT_EQ(countLines(log, "***** ESCO **************** ???"), 1u);
        ASSERT_FALSE(log.empty());
        EXPECT_EQ(log.back(), "******************************************");
    }
}

namespace {

// An answer held whole (512 MiB) exceeds the bound on the peak memory (kPeakLimit).

// Runs the program's actions with the fake clock frozen at 2026-03-10 10:00:00, answering from
// `answers`; the peak memory once the state dump after the actions is written, then SIGTERM.
// The program must still be running then and close normally.
uint64_t runActions(ProgramFolder& f, const std::string& actions, const std::string& answers) {
    const fs::path dump = f.dir / "dump.txt";
    auto run =
        startFrozen(f, "2026-03-10 10:00:00", actions + "dump " + dump.string() + "\n", answers);
    Reaper reaper{run.get()};
    EXPECT_TRUE(dumpWritten(*run, dump, 180s)) << f.read("t.txt");
    EXPECT_TRUE(fs::exists(dump)) << f.read("t.txt");
    EXPECT_FALSE(run->poll().has_value()) << "the program ended by itself";
    const uint64_t peak = peakMemory(run->pid());
    std::printf("peak resident memory: %llu MB\n", static_cast<unsigned long long>(peak >> 20));
    EXPECT_GE(closeWithin(*run, 60s), 0) << "still running 60 s after SIGTERM";
    return peak;
}

} // namespace

TEST(OutsidePeersEndToEnd, APrintServerAnswerInflatingPastItsLimitIsRefusedAndTheNextReadingWorks) {
    ASSERT_TRUE(fs::exists(kFaketime)) << "libfaketime is missing";
    // 512 MiB once decoded, against a limit of 1 MiB; the first reading's status gets it.
    const std::string bomb = vorn::test::gzipBomb(size_t{512} << 20);
    std::atomic<int> statusAnswers{0};
    vorn::test::HttpStub stub([&](const vorn::test::RecordedRequest& r) {
        vorn::test::StubAnswer a;
        a.body = "{}";
        if (r.path == "/live/api/v5/login") {
            a.headers = {{"Set-Cookie", "_session_id=0123456789abcdef0123456789ABCDEF; path=/"}};
        } else if (r.path == "/live/api/v5/status" && statusAnswers++ == 0) {
            a.body = bomb;
            a.headers = {{"Content-Encoding", "gzip"}};
        }
        return a;
    });
    const ProgramIni settings{.impostazioni = "maxHTTPMB=1\r\n",
                              .industria40 = printServerIni(stub.url()),
                              .sections = std::string(kClosedMail) + kDuTemp};
    ProgramFolder f(settings, {"prodlog/logs/i40_Kyocera"}, "[Drives]\r\nP:=prodlog\r\n");
    const uint64_t peak = runActions(f, "menu s_KYO\nmenu s_KYO\n", "");

    // The whole answer would be 512 MB; the limit keeps the program's own size (more under the
    // sanitizers).
    EXPECT_GT(peak, 0u);
    EXPECT_LT(peak, kPeakLimit) << peak;
    const auto log = f.log();
    EXPECT_EQ(countLines(log, "kyoLOGGAErrore durante la connessione a [" + stub.url() +
                                  "/live/api/v5/status]"),
              1u);
    // The refused reading wrote nothing; the next one wrote its block.
    const std::string written = TestFolder::read(f.dir / "prodlog" / "logs" / "i40_Kyocera" /
                                                 "i40_Kyocera_LOG_2026-03-10.log");
    size_t blocks = 0;
    for (size_t at = 0; (at = written.find("-- 2026-03-10 ", at)) != std::string::npos; ++at)
        ++blocks;
    EXPECT_EQ(blocks, 1u) << written;
    EXPECT_EQ(statusAnswers.load(), 2);
}

TEST(OutsidePeersEndToEnd, ATimedMailEntryLargerThanItsLimitIsNotExtractedNorParsed) {
    ASSERT_TRUE(fs::exists(kFaketime)) << "libfaketime is missing";
    TestFolder root;
    fs::create_directories(root / "out");
    // One archive whose report is 8 MiB against a limit of 1 MiB, its first record a code the
    // outcomes must never see; and one small archive beside it.
    const std::string code = "PI0300999999999";
    const std::string make = "import sys, zipfile\n"
                             "with zipfile.ZipFile(sys.argv[1], 'w', zipfile.ZIP_DEFLATED) as z:\n"
                             "    with z.open('20260310_big.csv', 'w') as e:\n"
                             "        e.write(b'HEADER\\n" +
                             code +
                             ";20260309;CONSEGNATO\\n')\n"
                             "        for _ in range(8):\n"
                             "            e.write(b'x' * (1 << 20))\n";
    ASSERT_EQ(
        vorn::test::runTool({"python3", "-c", make, (root / "out" / "20260310_big.zip").string()})
            .exitCode,
        0);
    vorn::test::StallingSftpPeer peer(root.path(), 1L << 40);
    ProgramFolder f(true, std::string(kClosedMail) + kDuTemp + timedMailSftpIni(peer),
                    "maxUNZIPMB=1\r\n");
    const uint64_t peak = runActions(f, "menu t_PTIME\n", "OK\n");

    EXPECT_GT(peak, 0u);
    EXPECT_LT(peak, kPeakLimit) << peak;
    const auto log = f.log();
    EXPECT_EQ(countLines(log, "unzippaFILE|ERRORE: |entry 20260310_big.csv is larger than the "
                              "limit of 1048576 bytes|"),
              1u)
        << ::testing::PrintToString(log);
    const fs::path tracking = f.dir / "shares" / "intake" / "qmz_ftp" / "tracking";
    const std::string trackingLog =
        TestFolder::read(tracking / "log" / "20260310_VornServer_ZIRA.log");
    EXPECT_NE(trackingLog.find("] FAILED\r\n"), std::string::npos) << trackingLog;
    // Nothing of the entry is left to parse, and nothing of it was parsed.
    for (const auto& e : fs::directory_iterator(tracking / "temp"))
        EXPECT_EQ(e.path().extension(), ".zip") << e.path();
    const fs::path parsed = tracking / "PostaTime.PARSED";
    if (fs::exists(parsed)) {
        EXPECT_EQ(TestFolder::read(parsed).find(code), std::string::npos);
    }
}
