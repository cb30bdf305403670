// The real program against peers that flood or drip: a timed-mail archive of 100,000 entries
// (refused whole by its entry count, and stopped by the close request when the count allows
// it), the production database's upload to the suite's FTP server and to one that reads the
// upload a few bytes a second (the close request ends it), and a print server whose every
// answer comes late (the reading ends at its own time limit). Each ends its own way with one
// log line, and SIGTERM ends the program within 10 s.
#include "backoffice/http_stub.h"
#include "support/dripping_ftp.h"
#include "tests/app/program_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <thread>

using namespace vorn::test::e2e;
using vorn::test::TestFolder;

namespace {

std::string env(const char* name) {
    const char* v = std::getenv(name);
    return v ? v : "";
}

using vorn::test::joinedLines;
using vorn::test::linesContaining;

// The moment the fake clock stands at in every run.
constexpr const char* kAt = "2026-03-10 10:00:00";

// A zip of `count` empty-ish entries ("e000000.csv" ...) at `zip`.
void manyEntryZip(const fs::path& zip, int count) {
    const std::string make = "import sys, zipfile\n"
                             "with zipfile.ZipFile(sys.argv[1], 'w') as z:\n"
                             "    for i in range(int(sys.argv[2])):\n"
                             "        z.writestr('e%06d.csv' % i, b'h\\n')\n";
    ASSERT_EQ(
        vorn::test::runTool({"/usr/bin/python3", "-c", make, zip.string(), std::to_string(count)})
            .exitCode,
        0);
}

// The timed-mail endpoint on the peer, and the archive limits of [Impostazioni].
struct TimedMailSite {
    TestFolder root;
    std::unique_ptr<vorn::test::StallingSftpPeer> peer;
    std::unique_ptr<ProgramFolder> f;
    fs::path temp;

    explicit TimedMailSite(const std::string& limits) {
        fs::create_directories(root / "out");
        manyEntryZip(root / "out" / "20260310_many.zip", 100000);
        peer = std::make_unique<vorn::test::StallingSftpPeer>(root.path(), 1L << 40);
        f = std::make_unique<ProgramFolder>(
            true, std::string(kClosedMail) + kDuTemp + timedMailSftpIni(*peer), limits);
        temp = f->dir / "shares" / "intake" / "qmz_ftp" / "tracking" / "temp";
    }
    size_t csvFiles() const {
        size_t n = 0;
        std::error_code ec;
        for (const auto& e : fs::directory_iterator(temp, ec))
            n += e.path().extension() == ".csv";
        return n;
    }
};

} // namespace

TEST(PeerLimitsEndToEnd, AnArchiveOfAHundredThousandEntriesIsRefusedWholeByItsEntryCount) {
    ASSERT_TRUE(fs::exists(kFaketime)) << "libfaketime is missing";
    TimedMailSite site("");
    const fs::path dump = site.f->dir / "dump.txt";
    auto run = startFrozen(*site.f, kAt, "menu t_PTIME\ndump " + dump.string() + "\n", "OK\n");
    Reaper reaper{run.get()};
    ASSERT_TRUE(dumpWritten(*run, dump, 180s)) << site.f->read("t.txt");
    ASSERT_FALSE(run->poll().has_value()) << "the program ended by itself";

    const auto log = site.f->log();
    const auto refused = linesContaining(log, "unzippaFILE|ERRORE");
    ASSERT_EQ(refused.size(), 1u) << joinedLines(log);
    EXPECT_NE(refused[0].find("|the archive has 100000 entries, more than the limit of 10000|"),
              std::string::npos)
        << refused[0];
    const std::string trackingLog =
        TestFolder::read(site.temp.parent_path() / "log" / "20260310_VornServer_ZIRA.log");
    EXPECT_NE(trackingLog.find("20260310_many.zip] FAILED\r\n"), std::string::npos) << trackingLog;
    EXPECT_EQ(site.csvFiles(), 0u);
    const double took = closeWithin(*run, 10s);
    std::printf("close after the refused archive: %.1f s\n", took);
    EXPECT_GE(took, 0) << "still running 10 s after SIGTERM";
}

TEST(PeerLimitsEndToEnd, TheCloseRequestStopsTheExtractionOfAnArchiveOfAHundredThousandEntries) {
    ASSERT_TRUE(fs::exists(kFaketime)) << "libfaketime is missing";
    // The count allows the archive: only the close request ends its extraction.
    TimedMailSite site("maxUNZIPFILES=200000\r\n");
    auto run = startFrozen(*site.f, kAt, "menu t_PTIME\n", "OK\n");
    Reaper reaper{run.get()};
    ASSERT_TRUE(waitFor([&] { return site.csvFiles() >= 20 || run->poll(); }, 180s))
        << joinedLines(site.f->log());
    const double took = closeWithin(*run, 10s);
    std::printf("close during the extraction: %.1f s\n", took);
    ASSERT_GE(took, 0) << "still running 10 s after SIGTERM";

    const auto log = site.f->log();
    const auto stopped = linesContaining(log, "unzippaFILE|ERRORE");
    ASSERT_EQ(stopped.size(), 1u) << joinedLines(log);
    EXPECT_NE(stopped[0].find("|stopped by the close request|"), std::string::npos) << stopped[0];
    // What was written of the archive is gone, and no report was parsed from it.
    EXPECT_EQ(site.csvFiles(), 0u);
    EXPECT_EQ(linesContaining(log, "***** ESCO **************** ???").size(), 1u)
        << joinedLines(log);
}

namespace {

// A program folder whose [FTP] settings name the peer, with a production database of the
// schema (padded by `padBytes` of a table of its own).
std::unique_ptr<ProgramFolder> ftpSite(int port, const std::string& user,
                                       const std::string& password, const std::string& site,
                                       size_t padBytes) {
    auto f = std::make_unique<ProgramFolder>(
        true, std::string(kClosedMail) + kDuTemp + "[FTP]\r\nftpHOST=127.0.0.1\r\nftpPORT=" +
                  std::to_string(port) + "\r\nftpUSER=" + user + "\r\nftpPSWD=" + password +
                  "\r\nftpSITE=" + site + "\r\n");
    const fs::path db = f->dir / "VornSERVER_ZIRA.mdb";
    int rc = 0;
    const std::string out = shell("sqlite3 '" + db.string() + "' < '" + VORN_SOURCE_DIR +
                                      "/backoffice/schema/production_db.sql' && sqlite3 '" +
                                      db.string() + "' \"CREATE TABLE pad(x); INSERT INTO pad " +
                                      "VALUES (randomblob(" + std::to_string(padBytes) + "))\"",
                                  &rc);
    EXPECT_EQ(rc, 0) << out;
    return f;
}

} // namespace

TEST(PeerLimitsEndToEnd, TheDatabaseGoesUpToTheFtpServerOfItsSettingsAndThePasswordStaysHidden) {
    ASSERT_TRUE(fs::exists(kFaketime)) << "libfaketime is missing";
    for (const char* v : {"TEST_FTP_PORT", "TEST_FTP_USER", "TEST_FTP_PASS", "TEST_FTP_ROOT"})
        ASSERT_FALSE(env(v).empty()) << v << " is not set";
    const std::string site = "mdb" + std::to_string(::getpid());
    auto f = ftpSite(std::stoi(env("TEST_FTP_PORT")), env("TEST_FTP_USER"), env("TEST_FTP_PASS"),
                     site, 200000);
    const fs::path dump = f->dir / "dump.txt";
    auto run = startFrozen(*f, kAt, "menu b_MDB\ndump " + dump.string() + "\n", "");
    Reaper reaper{run.get()};
    ASSERT_TRUE(dumpWritten(*run, dump, 180s)) << f->read("t.txt");
    EXPECT_GE(closeWithin(*run, 10s), 0);

    const fs::path uploaded =
        fs::path(env("TEST_FTP_ROOT")) / site / "mdb-database" / "VornSERVER_ZIRA.mdb";
    const std::string original = TestFolder::read(f->dir / "VornSERVER_ZIRA.mdb");
    EXPECT_GT(original.size(), 200000u);
    EXPECT_TRUE(TestFolder::read(uploaded) == original);
    const auto log = f->log();
    EXPECT_EQ(linesContaining(log, "ftpVORNCODE     FILE SENDED/" + site +
                                       "/mdb-database/VornSERVER_ZIRA.mdb")
                  .size(),
              1u)
        << joinedLines(log);
    // The password is in no log line, no box, no dump.
    for (const char* file : {"t.txt", "dump.txt"})
        EXPECT_EQ(f->read(file).find(env("TEST_FTP_PASS")), std::string::npos) << file;
    EXPECT_EQ(joinedLines(log).find(env("TEST_FTP_PASS")), std::string::npos);
    std::error_code ec;
    fs::remove_all(fs::path(env("TEST_FTP_ROOT")) / site, ec);
}

// The close request during the upload to a peer that reads it slowly, that stops reading it
// (nothing moves, the connection stays open), that reads it whole and never confirms it, that
// never answers at all, or that never answers the QUIT after the upload: the wait ends at once,
// as with every other peer, and the log says what became of the upload in one line.
TEST(PeerLimitsEndToEnd, TheCloseRequestEndsAnUploadToAPeerThatStallsAndTheFailureIsLogged) {
    ASSERT_TRUE(fs::exists(kFaketime)) << "libfaketime is missing";
    struct Case {
        const char* site;
        long bytesPerSecond; // dripping_ftp_server.py: 0 stalls, -1 silent, -2 and -3 mute
        size_t padBytes;     // of the database
    };
    // 2,000 bytes a second: the 1 MB database would take more than eight minutes.
    for (const Case& c :
         {Case{"drip", 2000, 1000000}, Case{"stall", 0, 8000000}, Case{"mute", -2, 1000000},
          Case{"silent", -1, 1000}, Case{"quit", -3, 1000000}}) {
        SCOPED_TRACE(c.site);
        const bool sent = c.bytesPerSecond == -3;
        TestFolder root;
        vorn::test::DrippingFtpPeer peer(root.path(), c.bytesPerSecond);
        auto f = ftpSite(peer.port, peer.user, peer.password, c.site, c.padBytes);
        auto run = startFrozen(*f, kAt, "menu b_MDB\n", "");
        Reaper reaper{run.get()};
        // The upload under way (the silent peer gets no byte; the last peer has it whole), then
        // well into its stall.
        const fs::path target = root / c.site / "mdb-database" / "VornSERVER_ZIRA.mdb";
        ASSERT_TRUE(waitFor(
            [&] {
                if (sent)
                    return !linesContaining(f->log(), "FILE SENDED").empty() || run->poll();
                std::error_code ec;
                const auto size = fs::file_size(target, ec);
                return (!ec && size > 0) || c.bytesPerSecond == -1 || run->poll();
            },
            120s))
            << joinedLines(f->log());
        std::this_thread::sleep_for(c.bytesPerSecond > 0 ? 0s : 5s);
        const double took = closeWithin(*run, 10s);
        std::printf("close during the %s upload: %.1f s\n", c.site, took);
        ASSERT_GE(took, 0) << "still running 10 s after SIGTERM";
        const auto log = f->log();
        const auto failed = linesContaining(log, "ftpVORNCODE     ERR: '");
        EXPECT_EQ(linesContaining(log, "FILE SENDED").size(), sent ? 1u : 0u) << joinedLines(log);
        ASSERT_EQ(failed.size(), sent ? 0u : 1u) << joinedLines(log);
        if (!sent) {
            EXPECT_NE(failed[0].find("stopped by the close request"), std::string::npos)
                << failed[0];
        }
        EXPECT_EQ(joinedLines(log).find(peer.password), std::string::npos);
    }
}

TEST(PeerLimitsEndToEnd, APrintServerThatAnswersLateEndsTheReadingAtItsTimeLimit) {
    ASSERT_TRUE(fs::exists(kFaketime)) << "libfaketime is missing";
    // Every answer whole, but 2 s late: the thirteen requests would take 26 s.
    std::atomic<int> requests{0};
    vorn::test::HttpStub stub([&](const vorn::test::RecordedRequest& r) {
        ++requests;
        std::this_thread::sleep_for(2s);
        vorn::test::StubAnswer a;
        a.body = "{}";
        if (r.path == "/live/api/v5/login")
            a.headers = {{"Set-Cookie", "_session_id=0123456789abcdef0123456789ABCDEF; path=/"}};
        return a;
    });
    const ProgramIni settings{.industria40 = printServerIni(stub.url(), "kyoMAXSEC=5\r\n"),
                              .sections = std::string(kClosedMail) + kDuTemp};
    ProgramFolder f(settings, {"prodlog/logs/i40_Kyocera"}, "[Drives]\r\nP:=prodlog\r\n");
    const fs::path dump = f.dir / "dump.txt";
    auto run = startFrozen(f, kAt, "menu s_KYO\ndump " + dump.string() + "\n", "");
    Reaper reaper{run.get()};
    ASSERT_TRUE(dumpWritten(*run, dump, 120s)) << f.read("t.txt");
    EXPECT_FALSE(run->poll().has_value());
    EXPECT_GE(closeWithin(*run, 10s), 0);

    const auto log = f.log();
    const auto failed =
        linesContaining(log, "kyoLOGGAErrore durante la connessione a [" + stub.url());
    ASSERT_EQ(failed.size(), 1u) << joinedLines(log);
    EXPECT_NE(failed[0].find("]lettura oltre il tempo massimo di 5 s"), std::string::npos)
        << failed[0];
    // The reading stopped after the requests its time allowed; it wrote no block.
    std::printf("print-server requests made: %d of 13\n", requests.load());
    EXPECT_LE(requests.load(), 4);
    EXPECT_FALSE(
        fs::exists(f.dir / "prodlog" / "logs" / "i40_Kyocera" / "i40_Kyocera_LOG_2026-03-10.log"));
}
