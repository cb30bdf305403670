// The real program against database code pools that misbehave: a server that drips its answer
// or floods an endless result, one that cannot be reached while scans go on, a close request
// while a take-over waits, and a server without TLS when TLS is required. Each take-over fails
// its own way with its log lines, within the statement or connect limit and the memory bound;
// an unreachable server is asked once per back-off time; nothing follows the closing lines.
#include "platform/db/mariadb_test_env.h"
#include "platform/net/mail_sink.h"
#include "support/daily_log.h"
#include "support/program_folder.h"
#include "support/stalling_mariadb.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdio>

using namespace vorn::test::e2e;
using vorn::test::TestFolder;

namespace {

using vorn::test::joinedLines;

size_t countLines(const std::vector<std::string>& lines, const std::string& part) {
    return vorn::test::linesContaining(lines, part).size();
}

const char* const kDocClsid = "F0000000-0000-0000-0000-00000000000";
// "_RS_": its code comes from the insurer group's database pool ([DU_QE]).
std::string docName(int n) { return kDocClsid + std::to_string(n) + "_20251216070000_RS_NA_doc"; }

// The INI sections of a [DU_QE] pool on 127.0.0.1:port, and the [mySQL] keys given.
std::string poolIni(unsigned port, const std::string& mysqlKeys, const std::string& user = "vorn",
                    const std::string& password = "pool-pw", const std::string& db = "pool") {
    return std::string(kClosedMail) + "[mySQL]\r\n" + mysqlKeys +
           "[DU_QE]\r\nduSQL8=127.0.0.1\r\n" + "duSQL8po=" + std::to_string(port) +
           "\r\nduSQL8id=" + user + "\r\nduSQL8pw=" + password + "\r\nduDATABASE=" + db + "\r\n";
}

// A started server, its start-up over; the pairs `docs` written into the intake folder.
struct ServerRun {
    ProgramFolder& f;
    std::unique_ptr<vorn::platform::RunningProcess> p;
    ServerRun(ProgramFolder& folder, const std::string& actions, int docs) : f(folder) {
        TestFolder::write(f.dir / "actions.txt", actions);
        p = f.start("t.txt", "", {{"VORN_ACTIONS", (f.dir / "actions.txt").string()}});
        EXPECT_TRUE(waitFor(
            [&] {
                return f.read("t.txt").find("frmINTRO |  | Splash | unload") != std::string::npos ||
                       p->poll();
            },
            120s))
            << f.read("t.txt");
        for (int n = 1; n <= docs; ++n)
            writeWaitingPair(intake(), docName(n));
    }
    ~ServerRun() {
        if (p && !p->poll())
            p->kill();
    }
    fs::path intake() const { return f.dir / "shares" / "intake" / "qmz_ftp"; }
    // SIGTERM; true when the server ended normally within 10 s.
    bool close() {
        ::kill(p->pid(), SIGTERM);
        const auto end = waitExit(*p, 10s);
        return end && end->exited && end->exitCode == 0;
    }
};

// No code was used on the document: no receipt, the record as it came.
void expectNoTakeOver(const ServerRun& run, int n) {
    const std::string clsid = kDocClsid + std::to_string(n);
    EXPECT_FALSE(fs::exists(run.intake() / (clsid + ".001")));
    EXPECT_EQ(TestFolder::read(run.intake() / (docName(n) + ".txt")).find("vorn_TRACKCODE"),
              std::string::npos);
}

// The closing lines are the last of the log.
void expectClosedLast(const std::vector<std::string>& log) {
    ASSERT_GE(log.size(), 2u);
    EXPECT_NE(log[log.size() - 2].find("***** ESCO "), std::string::npos) << joinedLines(log);
    EXPECT_NE(log[log.size() - 2].find("[END]"), std::string::npos) << joinedLines(log);
    EXPECT_EQ(log.back(), "******************************************");
}

} // namespace

TEST(CodePoolPeersEndToEnd, ADrippingOrFloodingPoolEndsTheTakeOverWithinItsLimits) {
    for (const char* mode : {"drip", "flood"}) {
        SCOPED_TRACE(mode);
        vorn::test::StallingMariaDbPeer peer(mode);
        ProgramFolder f(true, poolIni(peer.port, "mySQLLIMITSEC=3\r\n"), "avviARE=0\r\n");
        const fs::path dump = f.dir / "dump.txt";
        ServerRun run(f, "wait 3\nmenu f_LEGGI\ndump " + dump.string() + "\n", 1);
        ASSERT_TRUE(waitFor([&] { return peer.silentConnections() > 0 || run.p->poll(); }, 60s))
            << joinedLines(f.log());
        const auto start = std::chrono::steady_clock::now();
        ASSERT_TRUE(waitFor([&] { return fs::exists(dump) || run.p->poll(); }, 60s));
        const auto took = std::chrono::steady_clock::now() - start;
        const uint64_t peak = peakMemory(run.p->pid());
        std::printf("%s: take-over ended %lld ms after the peer began, peak memory %llu MB\n", mode,
                    static_cast<long long>(
                        std::chrono::duration_cast<std::chrono::milliseconds>(took).count()),
                    static_cast<unsigned long long>(peak >> 20));
        EXPECT_LT(took, 30s);
        EXPECT_GT(peak, 0u);
        EXPECT_LT(peak, kPeakLimit);
        ASSERT_TRUE(run.close());

        const auto log = f.log();
        EXPECT_EQ(countLines(log, "nessun codice di tracciamento dal pool NORVESTA (database) "),
                  1u)
            << joinedLines(log);
        EXPECT_EQ(countLines(log, "non risponde ("), 1u) << joinedLines(log);
        EXPECT_EQ(peer.silentConnections(), 1);
        expectNoTakeOver(run, 1);
        expectClosedLast(log);
    }
}

TEST(CodePoolPeersEndToEnd, AnUnreachablePoolIsAskedOncePerBackOffAndTheWindowAnswers) {
    // The server accepts and never greets: each ask costs the connect limit (10 s).
    vorn::test::StallingMariaDbPeer peer("silent");
    ProgramFolder f(true, poolIni(peer.port, ""), "avviARE=0\r\n");
    const fs::path first = f.dir / "first.txt";
    const fs::path last = f.dir / "last.txt";
    ServerRun run(f,
                  "wait 3\nmenu f_LEGGI\ndump " + first.string() +
                      "\nmenu f_LEGGI\nmenu f_LEGGI\nmenu f_LEGGI\ndump " + last.string() + "\n",
                  2);
    ASSERT_TRUE(waitFor([&] { return fs::exists(first) || run.p->poll(); }, 60s))
        << joinedLines(f.log());
    // Three more scans, each with two documents of that pool, ask the server no more.
    const auto start = std::chrono::steady_clock::now();
    ASSERT_TRUE(waitFor([&] { return fs::exists(last) || run.p->poll(); }, 60s));
    const auto took = std::chrono::steady_clock::now() - start;
    std::printf("three scans after the failed one took %lld ms\n",
                static_cast<long long>(
                    std::chrono::duration_cast<std::chrono::milliseconds>(took).count()));
    EXPECT_LT(took, 8s);
    EXPECT_EQ(peer.silentConnections(), 1);
    ASSERT_TRUE(run.close());

    const auto log = f.log();
    EXPECT_EQ(countLines(log, "il server MySQL 127.0.0.1:" + std::to_string(peer.port) +
                                  " non risponde ("),
              1u)
        << joinedLines(log);
    EXPECT_EQ(countLines(log, "non viene interrogato per 300 s"), 1u);
    // Each document's failure is said once, however many scans find it waiting.
    EXPECT_EQ(countLines(log, "nessun codice di tracciamento dal pool NORVESTA (database) "), 2u)
        << joinedLines(log);
    expectNoTakeOver(run, 1);
    expectNoTakeOver(run, 2);
    // Every action was answered.
    EXPECT_EQ(actionLines(f.read("t.txt")).size(), 7u) << f.read("t.txt");
}

TEST(CodePoolPeersEndToEnd, ACloseDuringAPoolWaitEndsTheScanAndNothingFollowsTheClosingLines) {
    vorn::test::StallingMariaDbPeer peer("silent");
    ProgramFolder f(true, poolIni(peer.port, ""), "avviARE=0\r\n");
    // Three documents of the pool: the scan waits on the first one when the close comes.
    ServerRun run(f, "wait 3\nmenu f_LEGGI\n", 3);
    ASSERT_TRUE(waitFor([&] { return peer.silentConnections() > 0 || run.p->poll(); }, 60s))
        << joinedLines(f.log());
    const auto start = std::chrono::steady_clock::now();
    ASSERT_TRUE(run.close()) << "not ended 10 s after the close request";
    std::printf("the close took %lld ms\n",
                static_cast<long long>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                           std::chrono::steady_clock::now() - start)
                                           .count()));
    const auto log = f.log();
    expectClosedLast(log);
    EXPECT_EQ(countLines(log, "***** ESCO **************** ???"), 1u);
    EXPECT_EQ(countLines(log, "illeggibile"), 0u) << joinedLines(log);
    // The close is no server failure.
    EXPECT_EQ(countLines(log, "non risponde ("), 0u) << joinedLines(log);
    EXPECT_EQ(peer.silentConnections(), 1);
    for (int n = 1; n <= 3; ++n)
        expectNoTakeOver(run, n);
}

TEST(CodePoolPeersEndToEnd, TlsRequiredRefusesTheTestServerWithoutTls) {
    const vorn::platform::db::MariaDbEndpoint db = vorn::testenv::testMariaDb();
    vorn::testenv::ScratchDatabase pool("tls");
    {
        vorn::platform::db::MariaDbConnection c(pool.endpoint());
        c.exec("CREATE TABLE codici_racc (id INT AUTO_INCREMENT PRIMARY KEY, numracc BIGINT)");
        c.exec("INSERT INTO codici_racc (numracc) VALUES (12345678901)");
    }
    ProgramFolder f(true, poolIni(db.port, "mySQLTLS=1\r\n", db.user, db.password, pool.name()),
                    "avviARE=0\r\n");
    const fs::path dump = f.dir / "dump.txt";
    ServerRun run(f, "wait 3\nmenu f_LEGGI\ndump " + dump.string() + "\n", 1);
    ASSERT_TRUE(waitFor([&] { return fs::exists(dump) || run.p->poll(); }, 60s));
    ASSERT_TRUE(run.close());
    const auto log = f.log();
    EXPECT_EQ(countLines(log, "non risponde (ERR [2026]"), 1u) << joinedLines(log);
    EXPECT_EQ(countLines(log, "nessun codice di tracciamento dal pool NORVESTA (database) "), 1u);
    expectNoTakeOver(run, 1);
    // The code is still in the pool.
    vorn::platform::db::MariaDbConnection c(pool.endpoint());
    EXPECT_EQ(c.query("SELECT COUNT(*) FROM codici_racc").scalar(), "1");
}

namespace vt = vorn::testing;

// The INI of a server whose alert mails go to the sink for `tag`, with a [DU_QE] pool in the
// database `db` of the test MariaDB.
std::string mailedPoolIni(const vt::MailSink& sink, const std::string& tag, const std::string& db) {
    const vorn::platform::db::MariaDbEndpoint ep = vorn::testenv::testMariaDb();
    return "[Notifiche]\r\nsenderSMTP=127.0.0.1\r\nsenderPORT=" + std::to_string(sink.port) +
           "\r\nsenderMAIL=" + sink.user + "\r\nsenderPSWD=" + sink.pass + "\r\nmailNOT1=" + tag +
           "@test.invalid\r\n[DU_QE]\r\nduSQL8=127.0.0.1\r\nduSQL8po=" + std::to_string(ep.port) +
           "\r\nduSQL8id=" + ep.user + "\r\nduSQL8pw=" + ep.password + "\r\nduDATABASE=" + db +
           "\r\n";
}

// The alert mails for `tag` that name a bad pool row or column.
size_t badRowMails(const vt::MailSink& sink, const std::string& tag) {
    size_t mails = 0;
    for (const auto& m : vt::readMails(sink, tag))
        mails += m["subject"].get<std::string>().find(
                     "CODICE DI TRACCIAMENTO NON VALIDO NEL POOL") != std::string::npos;
    return mails;
}

// A pool whose first rows hold no code (texts, a separator, a sign, a fraction, an exponent, a
// number of 30 digits, NULL, a line break) before its good ones: each document gets the next
// good code, each bad row is named in one line and one alert mail however many documents and
// scans pass it, and stays in the table as it stood.
TEST(CodePoolPeersEndToEnd, RowsThatHoldNoCodeAreNamedOnceAndThePoolGoesOn) {
    vorn::testenv::ScratchDatabase pool("badrows");
    const std::vector<std::string> bad = {"abc",     "777|888",   "123456789012345678901234567890",
                                          "-5",      "12.75",     "1.5e10",
                                          "123;456", "555\r\n666"};
    {
        vorn::platform::db::MariaDbConnection c(pool.endpoint());
        c.exec("CREATE TABLE codici_racc (id INT PRIMARY KEY, numracc VARCHAR(64))");
        int id = 1;
        for (const std::string& v : bad)
            c.exec("INSERT INTO codici_racc VALUES (?, ?)", {std::int64_t{id++}, v});
        c.exec("INSERT INTO codici_racc VALUES (9, NULL), (10, '')");
        for (int n = 0; n < 10; ++n)
            c.exec("INSERT INTO codici_racc VALUES (?, ?)",
                   {std::int64_t{20 + n}, std::to_string(4100000000LL + n)});
    }
    const vt::MailSink sink = vt::mailSinkFromEnv();
    const std::string tag = vt::uniqueTag("badrows");
    ProgramFolder f(true, mailedPoolIni(sink, tag, pool.name()), "avviARE=0\r\n");
    const fs::path dump = f.dir / "dump.txt";
    // Two documents in the first scan, a third one before the second scan.
    ServerRun run(f, "wait 3\nmenu f_LEGGI\nwait 5\nmenu f_LEGGI\ndump " + dump.string() + "\n", 2);
    ASSERT_TRUE(waitFor(
        [&] {
            return fs::exists(run.intake() / (kDocClsid + std::string("2.001"))) || run.p->poll();
        },
        60s))
        << joinedLines(f.log());
    writeWaitingPair(run.intake(), docName(3));
    ASSERT_TRUE(waitFor([&] { return fs::exists(dump) || run.p->poll(); }, 60s));
    ASSERT_TRUE(run.close());

    // Each document has its own good code, in the pool's order.
    for (int n = 1; n <= 3; ++n) {
        const std::string receipt =
            TestFolder::read(run.intake() / (kDocClsid + std::to_string(n) + ".001"));
        EXPECT_NE(receipt.find("\r\n0" + std::to_string(4100000000LL + n - 1) + "\r\n"),
                  std::string::npos)
            << receipt;
    }
    // One line and one mail per bad row, however many documents and scans passed it.
    const auto log = f.log();
    EXPECT_EQ(countLines(log, "non contiene un codice valido"), bad.size() + 1) << joinedLines(log);
    EXPECT_EQ(countLines(log, "(|555\\x0D\\x0A666|)"), 1u) << joinedLines(log);
    EXPECT_EQ(badRowMails(sink, tag), bad.size() + 1);
    EXPECT_EQ(countLines(log, "nessun codice di tracciamento"), 0u) << joinedLines(log);
    // The bad rows stand as they were; the empty one and the three codes are spent.
    vorn::platform::db::MariaDbConnection c(pool.endpoint());
    EXPECT_EQ(c.query("SELECT COUNT(*) FROM codici_racc WHERE id < 10").scalar(), "9");
    EXPECT_EQ(c.query("SELECT COUNT(*) FROM codici_racc WHERE id = 9 AND numracc IS NULL").scalar(),
              "1");
    EXPECT_EQ(c.query("SELECT numracc FROM codici_racc WHERE id = 8").scalar(), "555\r\n666");
    EXPECT_EQ(c.query("SELECT COUNT(*) FROM codici_racc WHERE id >= 10").scalar(), "7");
}

// A pool column of a type whose values are no codes as written (a BIT column, whose bytes the
// old take handed to two documents; a DECIMAL one): no document gets a code, the column is
// named in one line and one mail, and every row stays.
TEST(CodePoolPeersEndToEnd, APoolColumnOfAnotherTypeGivesNoCodeAndIsNamedOnce) {
    for (const char* type : {"BIT(64)", "DECIMAL(13,2)"}) {
        SCOPED_TRACE(type);
        vorn::testenv::ScratchDatabase pool("badtype");
        {
            vorn::platform::db::MariaDbConnection c(pool.endpoint());
            c.exec(std::string("CREATE TABLE codici_racc (id INT PRIMARY KEY, numracc ") + type +
                   ")");
            c.exec("INSERT INTO codici_racc VALUES (1, 12345), (2, 12346)");
        }
        const vt::MailSink sink = vt::mailSinkFromEnv();
        const std::string tag = vt::uniqueTag("badtype");
        ProgramFolder f(true, mailedPoolIni(sink, tag, pool.name()), "avviARE=0\r\n");
        const fs::path dump = f.dir / "dump.txt";
        ServerRun run(f, "wait 3\nmenu f_LEGGI\nmenu f_LEGGI\ndump " + dump.string() + "\n", 2);
        ASSERT_TRUE(waitFor([&] { return fs::exists(dump) || run.p->poll(); }, 60s));
        ASSERT_TRUE(run.close());
        const auto log = f.log();
        EXPECT_EQ(countLines(log, "la colonna " + pool.name() + ".codici_racc.numracc"), 1u)
            << joinedLines(log);
        EXPECT_EQ(badRowMails(sink, tag), 1u);
        expectNoTakeOver(run, 1);
        expectNoTakeOver(run, 2);
        vorn::platform::db::MariaDbConnection c(pool.endpoint());
        EXPECT_EQ(c.query("SELECT COUNT(*) FROM codici_racc").scalar(), "2");
    }
}
