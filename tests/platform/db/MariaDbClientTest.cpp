/*
 * Exercises the MariaDB client against a live server and against scripted peers that misbehave.
 * The fixture gives each test its own connection and a fresh table t, used for binding, statement
 * reuse, transactions and row limits. The tests outside the fixture build their own
 * MariaDbEndpoint, because the endpoint's settings (TLS, timeouts, stop request, waiting callback)
 * are what they vary. Failures are expected as DbError, checked by code or message, and where a
 * password is involved also by its absence.
 */
#include "platform/db/mariadb_client.h"
#include "platform/db/mariadb_test_env.h"

#include "platform/process.h"
#include "support/program.h"
#include "support/stalling_mariadb.h"
#include "support/test_folder.h"
#include "support/tools.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <thread>

using namespace vorn::platform::db;
using vorn::testenv::ScratchDatabase;

namespace {

// The member order matters: scratch must exist before conn can take its endpoint, and in reverse
// order conn is destroyed before scratch.
class MariaDbClient : public ::testing::Test {
protected:
    ScratchDatabase scratch{"client"};
    MariaDbConnection conn{scratch.endpoint()};

    void SetUp() override {
        // InnoDB is named because the rollback test needs an engine with transactions.
        conn.exec("CREATE TABLE t (id INT AUTO_INCREMENT PRIMARY KEY, txt TEXT, num BIGINT, "
                  "real_v DOUBLE, big LONGTEXT) ENGINE=InnoDB");
    }
    // Runs a statement of its own on the shared connection, which the reuse test needs while
    // another result is still open. Values arrive as text, hence the conversion.
    std::int64_t count() { return std::stoll(*conn.query("SELECT COUNT(*) FROM t").scalar()); }
};

TEST_F(MariaDbClient, BoundValuesComeBackByteForByte) {
    // CP1252 bytes (à, €, §), a quote-laden injection attempt and a value longer than the
    // client's first column buffer.
    const std::string cp1252 = "Citt\xE0 di Forl\xEC \x80 \xA7";
    // Bound as a value, this is only text. Had it run as SQL, the table would be gone and the
    // SELECT below would fail.
    const std::string injection = "O'Brien'); DROP TABLE t; --";
    const std::string longText(5000, 'x');
    conn.exec("INSERT INTO t (txt, num, real_v, big) VALUES (?, ?, ?, ?)",
              {cp1252, std::int64_t{-9000000000}, 2.5, longText});
    // A bound nullptr is stored as NULL and comes back as an optional without a value, which
    // differs from an empty text.
    conn.exec("INSERT INTO t (txt, num, real_v, big) VALUES (?, ?, ?, ?)",
              {injection, nullptr, nullptr, nullptr});

    const DbResult r = conn.query("SELECT txt, num, real_v, big FROM t ORDER BY id");
    ASSERT_EQ(r.rows.size(), 2u);
    EXPECT_EQ(r.columns, (std::vector<std::string>{"txt", "num", "real_v", "big"}));
    EXPECT_EQ(*r.rows[0][0], cp1252);
    // Numbers are returned as text whatever the column type. This one does not fit in 32 bits, so
    // a narrower binding would show here.
    EXPECT_EQ(*r.rows[0][1], "-9000000000");
    EXPECT_EQ(*r.rows[0][2], "2.5");
    EXPECT_EQ(*r.rows[0][3], longText);
    EXPECT_EQ(*r.rows[1][0], injection);
    EXPECT_FALSE(r.rows[1][1].has_value());
    EXPECT_FALSE(r.rows[1][3].has_value());

    // Stored as real characters, not as the raw bytes: the server sees "à" and "€".
    const DbResult len = conn.query("SELECT CHAR_LENGTH(txt), HEX(CONVERT(txt USING utf8mb4)) "
                                    "FROM t WHERE id = 1");
    // 18 counts characters: the same text takes 23 bytes in UTF-8, because three of its characters
    // need two bytes and the euro sign needs three.
    EXPECT_EQ(*len.rows[0][0], "18");
    EXPECT_NE(len.rows[0][1]->find("E282AC"), std::string::npos); // € in UTF-8
}

TEST_F(MariaDbClient, StatementCanBeRunAgainWithOtherParameters) {
    // Prepared once and executed three times; each run must report its own affected row and a new
    // id.
    MariaDbStatement ins = conn.prepare("INSERT INTO t (txt) VALUES (?)");
    for (const char* v : {"a", "b", "c"}) {
        ins.execute({std::string(v)});
        EXPECT_EQ(ins.affectedRows(), 1u);
        EXPECT_GT(ins.insertId(), 0u);
    }
    MariaDbStatement sel = conn.prepare("SELECT txt FROM t WHERE txt >= ? ORDER BY txt");
    sel.execute({std::string("b")});
    DbRow row;
    ASSERT_TRUE(sel.fetch(row));
    EXPECT_EQ(*row[0], "b");
    // A second statement while the first result is still open.
    EXPECT_EQ(count(), 3);
    // The first result goes on where it stopped: the count in between must not have disturbed its
    // remaining row.
    ASSERT_TRUE(sel.fetch(row));
    EXPECT_EQ(*row[0], "c");
    EXPECT_FALSE(sel.fetch(row));
    // Once its rows are used up, the statement can be executed again with another value; only "c"
    // itself is left from there on.
    sel.execute({std::string("c")});
    EXPECT_EQ(sel.fetchAll().rows.size(), 1u);
}

TEST_F(MariaDbClient, TransactionsCommitAndRollBack) {
    {
        MariaDbTransaction tx(conn);
        conn.exec("INSERT INTO t (txt) VALUES ('kept')");
        tx.commit();
    }
    {
        // Leaving the block without a commit has to undo the insert, so the destructor does the
        // rollback.
        MariaDbTransaction tx(conn); // destroyed without commit
        conn.exec("INSERT INTO t (txt) VALUES ('dropped')");
    }
    // The missing table throws before commit is reached. Unwinding destroys tx, which rolls back
    // the first insert before the handler is entered.
    try {
        MariaDbTransaction tx(conn);
        conn.exec("INSERT INTO t (txt) VALUES ('dropped too')");
        conn.exec("INSERT INTO missing_table VALUES (1)");
        tx.commit();
    } catch (const DbError&) {
    }
    // Read on the same connection, so it also shows that the connection is usable after both
    // rollbacks.
    const DbResult r = conn.query("SELECT txt FROM t");
    ASSERT_EQ(r.rows.size(), 1u);
    EXPECT_EQ(*r.rows[0][0], "kept");
}

TEST_F(MariaDbClient, ErrorsCarryTheServerNumber) {
    try {
        conn.query("SELECT * FROM no_such_table");
        // FAIL returns from the test instead of throwing, so the handler below cannot swallow it.
        FAIL() << "no error";
    } catch (const DbError& e) {
        EXPECT_EQ(e.code(), mariadb_errors::kNoSuchTable);
        EXPECT_EQ(e.sqlState(), "42S02");
    }
    try {
        // The statement has one placeholder and gets no value. The message names the expected
        // number of parameters.
        conn.exec("INSERT INTO t (txt) VALUES (?)", {});
        FAIL() << "no error";
    } catch (const DbError& e) {
        EXPECT_NE(std::string(e.what()).find("expects 1 parameters"), std::string::npos);
    }
}

TEST(MariaDbConnect, UnreachableServerAndWrongPasswordThrow) {
    MariaDbEndpoint ep = vorn::testenv::testMariaDb();
    const std::string secret = ep.password;
    MariaDbEndpoint closed = ep;
    // Only the port differs from the working endpoint, so the failure can come from nothing else.
    closed.port = vorn::testenv::closedPort();
    try {
        MariaDbConnection c(closed);
        FAIL() << "connected to a closed port";
    } catch (const DbError& e) {
        // Connector/C reports a refused TCP connection as 2002, older clients as 2003.
        EXPECT_TRUE(e.code() == mariadb_errors::kSocketConnectError ||
                    e.code() == mariadb_errors::kHostConnectError)
            << e.code() << " " << e.what();
        // Error texts may end up in logs, so the password must not appear in them.
        EXPECT_EQ(std::string(e.what()).find(secret), std::string::npos);
    }
    MariaDbEndpoint wrong = ep;
    wrong.password = secret + "-wrong";
    try {
        MariaDbConnection c(wrong);
        FAIL() << "logged in with a wrong password";
    } catch (const DbError& e) {
        EXPECT_EQ(e.code(), 1045); // access denied
        EXPECT_EQ(std::string(e.what()).find(wrong.password), std::string::npos);
    }
}

// A name of letters, digits, underscore and dollar passes, with at most 64 characters. Digits may
// lead, but digits alone are refused, and so are an empty name and bytes outside ASCII.
TEST(Identifiers, OnlyPlainNamesAreQuoted) {
    struct Case {
        const char* name;
        bool valid;
    };
    const Case cases[] = {
        {"codici_racc_smart", true},
        {"market_fendrasi_padri_TEST", true},
        {"t$1", true},
        {"2024data", true},
        {"", false},
        {"12345", false},
        {"a b", false},
        {"a`b", false},
        {"a\"b", false},
        {"x;DROP", false},
        {"db.table", false},
        {"na\xEFve", false},
        {"a-b", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(isValidIdentifier(c.name), c.valid) << c.name;
        if (c.valid) {
            // The quote sign depends on the engine: backticks for MariaDB, double quotes for
            // SQLite.
            EXPECT_EQ(quoteIdentifier(DbEngine::MariaDb, c.name), "`" + std::string(c.name) + "`");
            EXPECT_EQ(quoteIdentifier(DbEngine::Sqlite, c.name), "\"" + std::string(c.name) + "\"");
        } else {
            // A name that is not plain is refused with an error rather than escaped.
            EXPECT_THROW(quoteIdentifier(DbEngine::MariaDb, c.name), DbError) << c.name;
        }
    }
    EXPECT_TRUE(isValidIdentifier(std::string(64, 'a')));
    EXPECT_FALSE(isValidIdentifier(std::string(65, 'a')));
}

} // namespace

namespace {

// The hostile peer of clear_password_peer.py, recording what the client sends.
struct ClearPasswordPeer {
    // Holds the two files shared with the peer process, port and record. It is declared first, so
    // it outlives the process that uses them.
    vorn::test::TestFolder dir;
    vorn::platform::ProcessRunner runner;
    std::unique_ptr<vorn::platform::RunningProcess> process;
    unsigned port = 0;

    ClearPasswordPeer() {
        vorn::platform::ProcessRequest rq;
        rq.argv = {"/usr/bin/python3",
                   std::string(VORN_SOURCE_DIR) + "/tests/platform/db/clear_password_peer.py",
                   (dir / "port").string(), (dir / "record").string()};
        process = runner.start(rq);
        // The peer chooses its port and reports it through a file, so the appearance of that file
        // is the sign that it can be reached. Without it within 60 seconds the constructor throws
        // and the test fails at once.
        if (!process || !vorn::test::waitFor([&] { return std::filesystem::exists(dir / "port"); },
                                             std::chrono::seconds(60)))
            throw std::runtime_error("the MariaDB peer does not listen");
        port = static_cast<unsigned>(std::stoul(vorn::test::TestFolder::read(dir / "port")));
    }
    // Kills the peer only if it has not ended by itself.
    ~ClearPasswordPeer() {
        if (process && !process->poll())
            process->kill();
    }
    // Gives an empty text as long as nothing was recorded, so a search for the password simply
    // finds nothing.
    std::string received() const {
        return std::filesystem::exists(dir / "record")
                   ? vorn::test::TestFolder::read(dir / "record")
                   : std::string();
    }
};

} // namespace

// Runs a control first: a command-line client told to allow clear text must be seen giving the
// password away. Without that, an empty record later could just mean that the peer does not work.
TEST(MariaDbAuth, APeerThatAsksForTheClearTextPasswordIsRefusedAndNeverGetsIt) {
    ClearPasswordPeer peer;
    const std::string password = "Pool-Secret-4711";
    // Without the restriction the password goes out as it stands: the client of the package
    // shows what the peer is after.
    const auto cli = vorn::test::runTool({"mariadb", "--skip-ssl", "--enable-cleartext-plugin",
                                          "-h127.0.0.1", "-P" + std::to_string(peer.port), "-uvorn",
                                          "-p" + password, "-e", "select 1"},
                                         vorn::test::Stderr::Merge);
    EXPECT_NE(cli.exitCode, 0);
    ASSERT_NE(peer.received().find(password), std::string::npos) << cli.out;
    // Clears what the control left, so from here on the record can hold only what
    // MariaDbConnection sent.
    std::filesystem::remove(peer.dir / "record");

    struct Case {
        const char* what;
        bool tlsRequired;
    };
    // Neither case has a CA file, so the server's identity cannot be checked; requiring TLS alone
    // must not be enough to release the password.
    for (const Case c : {Case{"TLS offered, not required", false},
                         Case{"TLS required, no CA to check it", true}}) {
        MariaDbEndpoint ep;
        ep.host = "127.0.0.1";
        ep.port = peer.port;
        ep.user = "vorn";
        ep.password = password;
        ep.tlsRequired = c.tlsRequired;
        EXPECT_THROW(MariaDbConnection conn(ep), DbError) << c.what;
        EXPECT_EQ(peer.received().find(password), std::string::npos) << c.what;
        // Searches for a part of the plugin name, so no clear-text variant may be on the list.
        EXPECT_EQ(allowedAuthPlugins(ep).find("clear"), std::string::npos) << c.what;
    }
    // With a CA file and TLS required the clear-text plugin is allowed. This endpoint is never
    // connected; only the list is looked at.
    MariaDbEndpoint checked;
    checked.tlsCaFile = "/etc/ssl/certs/ca-certificates.crt";
    checked.tlsRequired = true;
    EXPECT_NE(allowedAuthPlugins(checked).find("mysql_clear_password"), std::string::npos);
}

// The first two cases set limits of 120 seconds, so an early end can come only from the stop
// request. The third sets no stop and 2 seconds, so the limit itself has to end the wait.
TEST(MariaDbStall, TheCloseRequestEndsTheWaitOnASilentServerAndTheLimitsStillHold) {
    struct Case {
        const char* mode;     // how the peer goes silent
        bool stop;            // the close request is set once it has
        unsigned timeoutSec;  // connect, read and write limits
        const char* endsWith; // what ends the wait
    };
    for (const Case c : {Case{"silent", true, 120, "the close request"},
                         Case{"login", true, 120, "the close request"},
                         Case{"login", false, 2, "the read limit"}}) {
        SCOPED_TRACE(std::string(c.mode) + ", ended by " + c.endsWith);
        vorn::test::StallingMariaDbPeer peer(c.mode);
        vorn::platform::StopRequest stop;
        MariaDbEndpoint ep;
        ep.host = "127.0.0.1";
        ep.port = peer.port;
        ep.user = "vorn";
        ep.password = "pw";
        ep.connectTimeoutSec = ep.readTimeoutSec = ep.writeTimeoutSec = c.timeoutSec;
        ep.stop = &stop;
        // Asks for the stop from another thread, because this one is blocked in the client. It
        // waits until the peer has gone silent, so the request arrives during the wait and not
        // before it. In the case without a stop the thread ends at once.
        std::thread setter([&] {
            if (c.stop && vorn::test::waitFor([&] { return peer.silentConnections() > 0; }))
                stop.request();
        });
        const auto start = std::chrono::steady_clock::now();
        // Login and query are both inside, since the mode decides which of them meets the silence.
        EXPECT_THROW(
            {
                MariaDbConnection conn(ep);
                conn.query("SELECT 1");
            },
            DbError);
        // Taken before the join, so the time of the helper thread is not counted.
        const auto took = std::chrono::steady_clock::now() - start;
        // The thread uses peer, stop and c by reference and has to end before they leave scope.
        setter.join();
        // One silent connection means that the client did not try again after the failure.
        EXPECT_EQ(peer.silentConnections(), 1);
        // Ended by the close request, not by the far limits; or by its own limit, not before.
        if (c.stop)
            EXPECT_LT(took, std::chrono::seconds(60));
        else
            EXPECT_GE(took, std::chrono::seconds(c.timeoutSec) - std::chrono::milliseconds(100));
    }
}

TEST_F(MariaDbClient, AResultOfMoreRowsThanTheStatementCanGiveEndsIt) {
    for (const char* v : {"a", "b", "c"})
        conn.exec("INSERT INTO t (txt) VALUES (?)", {std::string(v)});
    // A result of exactly as many rows as the limit is accepted; only a row beyond it is an error.
    EXPECT_EQ(conn.query("SELECT txt FROM t", {}, 3).rows.size(), 3u);
    try {
        conn.query("SELECT txt FROM t ORDER BY id", {}, 2);
        FAIL() << "three rows taken as two";
    } catch (const DbError& e) {
        // Too many rows are reported as a broken answer from the server, not cut down to the limit
        // without notice.
        EXPECT_EQ(e.code(), mariadb_errors::kMalformedPacket);
        EXPECT_NE(std::string(e.what()).find("more than the 2 rows"), std::string::npos);
    }
    // The connection is given up with the rest of the result unread.
    EXPECT_THROW(conn.query("SELECT 1"), DbError);
}

TEST(MariaDbConnect, TlsRequiredRefusesAServerWithoutTlsAlsoWithoutACaFile) {
    MariaDbEndpoint ep = vorn::testenv::testMariaDb();
    ep.tlsRequired = true;
    try {
        MariaDbConnection c(ep);
        FAIL() << "logged in to a server without TLS";
    } catch (const DbError& e) {
        EXPECT_EQ(e.code(), 2026) << e.what(); // the TLS error, before any login
    }
    // The same server accepts the login once TLS is no longer required, so the refusal above came
    // from that setting alone.
    ep.tlsRequired = false;
    EXPECT_NO_THROW(MariaDbConnection c(ep));
}

// A peer that keeps sending a little restarts each single wait, so the limits on one wait do not
// end it. The statement limit covers the whole exchange, and the row limit stops a peer that sends
// without end.
TEST(MariaDbStall, ADrippingOrFloodingPeerEndsWithinTheStatementLimitWithTheWindowServed) {
    struct Case {
        const char* mode;
        std::size_t maxRows;
        const char* says; // what the failure says
    };
    constexpr unsigned kLimitSec = 2;
    // The flood runs with a limit of one row and with the default, which the message shows to be
    // 100000, so both the smallest and the usual setting are covered.
    for (const Case c :
         {Case{"drip", 1, "within the statement limit"}, Case{"flood", 1, "more than the 1 rows"},
          Case{"flood", kDefaultRowLimit, "more than the 100000 rows"}}) {
        SCOPED_TRACE(std::string(c.mode) + ", rows " + std::to_string(c.maxRows));
        vorn::test::StallingMariaDbPeer peer(c.mode);
        MariaDbEndpoint ep;
        ep.host = "127.0.0.1";
        ep.port = peer.port;
        ep.user = "vorn";
        ep.password = "pw";
        // The per-wait limits are far: only the statement limit can end a drip.
        ep.readTimeoutSec = ep.writeTimeoutSec = 120;
        ep.statementTimeoutSec = kLimitSec;
        int served = 0;
        // Counts how often the client calls back during a wait, which is the chance for a window
        // to handle its events.
        ep.whileWaiting = [&] { ++served; };
        const auto start = std::chrono::steady_clock::now();
        try {
            MariaDbConnection conn(ep);
            conn.query("SELECT `numracc` FROM `t` ORDER BY `id` LIMIT 1", {}, c.maxRows);
            FAIL() << "a result from a broken peer";
        } catch (const DbError& e) {
            EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos) << e.what();
        }
        const auto took = std::chrono::steady_clock::now() - start;
        EXPECT_EQ(peer.silentConnections(), 1);
        // The ten extra seconds leave room for a slow machine and for reading up to 100000 rows,
        // and are still far below the 120 seconds of a single wait.
        EXPECT_LT(took, std::chrono::seconds(kLimitSec + 10));
        // Only the drip has to last for the whole limit, since a flood ends as soon as it has one
        // row too many. Two seconds at 50 ms make about 40 calls, so asking for 10 leaves a wide
        // margin.
        if (std::string(c.mode) == "drip") {
            EXPECT_GE(took, std::chrono::seconds(kLimitSec) - std::chrono::milliseconds(100));
            // The window's events were served all along: about every 50 ms of the wait.
            EXPECT_GE(served, 10);
        }
    }
}
