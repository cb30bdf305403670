/*
 * Tests the code that hands out tracking codes, GU numbers and parent ids from MariaDB tables,
 * along with the settings and code-format helpers around it. The fixture builds fresh scratch
 * databases for each test and points one configuration at them; a test fills the tables, calls
 * CodePoolsDb, then reads the tables back over a connection of its own to see what was really
 * taken. Restart tests add a journal file: the CodeReservations object is rebuilt from it and
 * attached to the pools with setReservations before the next take. Helper hosts, closed ports and
 * dropped tables produce the failures, and the tests check that a failed take leaves the pool as
 * it was.
 */
#include "jobs/code_pools_db.h"
#include "platform/db/mariadb_test_env.h"
#include "platform/file_layer.h"
#include "support/pointer_dialogs.h"
#include "support/test_folder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <arpa/inet.h>
#include <atomic>
#include <netinet/in.h>
#include <poll.h>
#include <set>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

using namespace vorn;
using namespace vorn::jobs;
using vorn::testenv::ScratchDatabase;

namespace {

// The port travels as text because the link configuration holds a string. The driver is a bare
// name without key=value pairs, so server, port, user and password come from the fields set here.
MysqlLinkConfig testLink() {
    const platform::db::MariaDbEndpoint ep = testenv::testMariaDb();
    MysqlLinkConfig link;
    link.server = ep.host;
    link.port = std::to_string(ep.port);
    link.user = ep.user;
    link.password = ep.password;
    link.driver = "MySQL ODBC 8.0 Unicode Driver";
    return link;
}

// Reads the first column of each row and ignores the others, so a query may select more than is
// compared. NULL becomes the text "<NULL>", which keeps it apart from an empty string.
std::vector<std::string> column(platform::db::MariaDbConnection& c, const std::string& sql) {
    std::vector<std::string> out;
    for (const auto& row : c.query(sql).rows)
        out.push_back(row[0].value_or("<NULL>"));
    return out;
}

// Three scratch databases: the fixed pools and the GU counter, and one per DU contract.
class CodePools : public ::testing::Test {
protected:
    ScratchDatabase main{"pools"};
    ScratchDatabase duqe{"duqe"};
    ScratchDatabase duvm{"duvm"};
    // The pools read this through a callback, so changing it also affects a CodePoolsDb that
    // already exists.
    bool testMode = false;
    // Tests that need other tables, hosts or times change this first and call pools() afterwards.
    CodePoolsConfig cfg;

    void SetUp() override {
        cfg.mysql5 = testLink();
        cfg.mysql8 = testLink();
        cfg.duQE.link = testLink();
        cfg.duVM.link = testLink();
        // The SM pool, the QE pool and the GU counters share one scratch database, so a single
        // connection can check them together.
        cfg.smDatabase = cfg.qeDatabase = cfg.guDatabase = main.name();
        cfg.duQE.duDATABASE = duqe.name();
        cfg.duVM.duDATABASE = duvm.name();
        cfg.connectTimeoutSec = 60;

        platform::db::MariaDbConnection m(main.endpoint());
        // The id column sets the order in which codes are handed out; numracc holds the code as a
        // plain number without leading zeros.
        for (const char* pool : {"codici_racc_smart", "numracc_qemar"})
            m.exec(std::string("CREATE TABLE ") + pool +
                   " (id INT PRIMARY KEY, numracc BIGINT) ENGINE=InnoDB");
        // The auto-increment n keeps the order of recording, so a test can compare used codes in
        // the order taken. The text column preserves leading zeros such as "00000000123".
        for (const char* used : {"codici_racc_smart_usati", "numracc_usati"})
            m.exec(std::string("CREATE TABLE ") + used +
                   " (n INT AUTO_INCREMENT PRIMARY KEY, numracc VARCHAR(20)) ENGINE=InnoDB");
        // SMALLINT is a signed 16-bit type, so the counter cannot go past 32767. The limit test
        // depends on this column type.
        for (const char* counter : {"progr_sped", "progr_sped_market"})
            m.exec(std::string("CREATE TABLE ") + counter + " (progr_sped SMALLINT) ENGINE=InnoDB");

        platform::db::MariaDbConnection q(duqe.endpoint());
        q.exec("CREATE TABLE codici_racc (id INT PRIMARY KEY, numracc BIGINT) ENGINE=InnoDB");
        // Parent ids come in pairs of tables: the second, with the _TEST suffix, is the one read
        // when the caller passes true.
        q.exec("CREATE TABLE market_fendrasi_padri (idpadre INT) ENGINE=InnoDB");
        q.exec("CREATE TABLE market_fendrasi_padri_TEST (idpadre INT) ENGINE=InnoDB");
        platform::db::MariaDbConnection v(duvm.endpoint());
        // This has the same table name as the SM pool in the main database; the two stay apart
        // because each sits in its own database.
        v.exec("CREATE TABLE codici_racc_smart (id INT PRIMARY KEY, numracc BIGINT) ENGINE=InnoDB");
        v.exec("CREATE TABLE padri (idpadre INT) ENGINE=InnoDB");
        v.exec("CREATE TABLE padri_TEST (idpadre INT) ENGINE=InnoDB");
    }

    // Builds a new object over the same databases, so a second call can stand for a program
    // restart. The callback captures the fixture, which must outlive the object.
    CodePoolsDb pools() {
        return CodePoolsDb(cfg, [this] { return testMode; });
    }
    // A connection separate from those inside CodePoolsDb, so what it reads back is what the takes
    // have committed.
    platform::db::MariaDbConnection connMain() {
        return platform::db::MariaDbConnection(main.endpoint());
    }
};

TEST_F(CodePools, CodesComeOutInIdOrderAndLandInTheUsedTables) {
    // A pointer to member lets one test body drive both pools, since the two take methods share a
    // signature.
    struct Pool {
        const char* table;
        const char* used;
        std::string (CodePoolsDb::*take)(int, const std::string&, const std::string&);
    };
    const Pool cases[] = {
        {"codici_racc_smart", "codici_racc_smart_usati", &CodePoolsDb::codTrackNEW_SM},
        {"numracc_qemar", "numracc_usati", &CodePoolsDb::codTrackNEW_QE},
    };
    for (const Pool& p : cases) {
        SCOPED_TRACE(p.table);
        auto m = connMain();
        // Inserted out of order: the lowest id goes first, whatever its value.
        m.exec(std::string("INSERT INTO ") + p.table +
               " VALUES (2, 124), (1, 123), (3, 7), (10, 123456789012)");
        CodePoolsDb cp = pools();
        // The stored number 123 is padded with zeros to eleven digits. The twelve-digit
        // 123456789012 further down is longer than the padding and comes out whole.
        EXPECT_EQ((cp.*p.take)(3, "16-12-2025 07:00:00", "X:\\a.pdf"), "00000000123");
        EXPECT_EQ((cp.*p.take)(3, "", ""), "00000000124");
        EXPECT_EQ((cp.*p.take)(3, "", ""), "00000000007");
        EXPECT_EQ((cp.*p.take)(3, "", ""), "123456789012");
        EXPECT_EQ((cp.*p.take)(3, "", ""), ""); // the pool is empty now
        // The used table receives the padded form that was handed to the caller, not the number
        // stored in the pool, and in the order of the takes.
        EXPECT_EQ(column(m, std::string("SELECT numracc FROM ") + p.used + " ORDER BY n"),
                  (std::vector<std::string>{"00000000123", "00000000124", "00000000007",
                                            "123456789012"}));
        // A take deletes its row from the pool, so four takes leave the four-row table empty.
        EXPECT_TRUE(column(m, std::string("SELECT id FROM ") + p.table).empty());
    }
}

TEST_F(CodePools, DuContractPoolsTakeWithoutRecording) {
    platform::db::MariaDbConnection q(duqe.endpoint());
    // Id 4 is inserted after id 5, so answering 444 first proves the order goes by id. Neither
    // contract database has a table of used codes, so a take that tried to record could not
    // succeed here.
    q.exec("INSERT INTO codici_racc VALUES (5, 555), (4, 444)");
    platform::db::MariaDbConnection v(duvm.endpoint());
    v.exec("INSERT INTO codici_racc_smart VALUES (1, 98765432109)");
    CodePoolsDb cp = pools();
    EXPECT_EQ(cp.codTrackNEW(1, "", ""), "00000000444");
    EXPECT_EQ(column(q, "SELECT numracc FROM codici_racc"), std::vector<std::string>{"555"});
    EXPECT_EQ(cp.codTrackNEW_VM(1, "", ""), "98765432109");
    // The single row is gone after the first take; an empty pool answers an empty string, which
    // differs from the failure sentinel.
    EXPECT_EQ(cp.codTrackNEW_VM(1, "", ""), "");
    // The code column is a setting; the row goes by that column.
    q.exec("CREATE TABLE altri_codici (id INT PRIMARY KEY, codice VARCHAR(20))");
    q.exec("INSERT INTO altri_codici VALUES (1, '31'), (2, '32')");
    // Table and column are both switched before a second object is built. The text '31' is then
    // found under "codice" and padded like a number.
    cfg.duQE.tkTABELLA = "altri_codici";
    cfg.duQE.tkCAMPO = "codice";
    CodePoolsDb other = pools();
    EXPECT_EQ(other.codTrackNEW(1, "", ""), "00000000031");
    EXPECT_EQ(column(q, "SELECT codice FROM altri_codici"), std::vector<std::string>{"32"});
}

TEST_F(CodePools, TestModeReadsWithoutTaking) {
    auto m = connMain();
    m.exec("INSERT INTO codici_racc_smart VALUES (1, 123), (2, 124)");
    m.exec("INSERT INTO numracc_qemar VALUES (1, 77)");
    m.exec("INSERT INTO progr_sped VALUES (41)");
    platform::db::MariaDbConnection q(duqe.endpoint());
    q.exec("INSERT INTO codici_racc VALUES (1, 11)");
    const std::string before =
        *m.query("CHECKSUM TABLE codici_racc_smart, codici_racc_smart_usati, numracc_qemar, "
                 "numracc_usati, progr_sped")
             .rows[0][1];
    // Set before the reads below, which must leave pools and counter as they are; the repeated
    // calls show that the same code comes back each time.
    testMode = true;
    CodePoolsDb cp = pools();
    EXPECT_EQ(cp.codTrackNEW_SM(1, "", ""), "00000000123");
    EXPECT_EQ(cp.codTrackNEW_SM(1, "", ""), "00000000123");
    EXPECT_EQ(cp.codTrackNEW_QE(1, "", ""), "00000000077");
    EXPECT_EQ(cp.codTrackNEW(1, "", ""), "00000000011");
    EXPECT_EQ(cp.codTrackNEW(1, "", ""), "00000000011");
    // The VM pool is empty in this test, so the answer is a fixed constant and not a row.
    EXPECT_EQ(cp.codTrackNEW_VM(1, "", ""), kVmTestCode);
    // The counter value 41 is shown with four digits, and the second call gives 0041 again because
    // test mode does not advance it.
    EXPECT_EQ(cp.guCodeOBTAIN(true), "0041");
    EXPECT_EQ(cp.guCodeOBTAIN(true), "0041");
    // These two read the first code of the SM pool and of the QE pool, giving the same values as
    // the test-mode takes above.
    EXPECT_EQ(cp.testMYSQL5(), "00000000123");
    EXPECT_EQ(cp.testMYSQL8(), "00000000077");

    const platform::db::DbResult after =
        m.query("CHECKSUM TABLE codici_racc_smart, "
                "codici_racc_smart_usati, numracc_qemar, numracc_usati, "
                "progr_sped");
    EXPECT_EQ(*after.rows[0][1], before);
    EXPECT_EQ(column(m, "SELECT COUNT(*) FROM codici_racc_smart_usati"),
              std::vector<std::string>{"0"});
    EXPECT_EQ(column(m, "SELECT progr_sped FROM progr_sped"), std::vector<std::string>{"41"});
    EXPECT_EQ(column(q, "SELECT COUNT(*) FROM codici_racc"), std::vector<std::string>{"1"});
}

TEST_F(CodePools, ConcurrentTakersNeverShareACode) {
    // Four takers with 25 takes each need 100 codes, exactly as many as are inserted below, so one
    // code given twice would leave another in the pool.
    constexpr int kThreads = 4;
    constexpr int kPerThread = 25;
    {
        auto m = connMain();
        std::string values;
        // Builds rows (1,1001) to (100,1100) as one INSERT. Ids and codes rise together, which the
        // sortedness check later relies on.
        for (int i = 1; i <= kThreads * kPerThread; ++i)
            values += (i > 1 ? "," : "") + std::string("(") + std::to_string(i) + "," +
                      std::to_string(1000 + i) + ")";
        m.exec("INSERT INTO codici_racc_smart VALUES " + values);
    }
    // Sized before the threads start and never resized, so each thread appends to its own inner
    // vector without a lock.
    std::vector<std::vector<std::string>> got(kThreads);
    std::vector<std::thread> threads;
    // A starting gate: the threads build their pools first and then spin here, so that the takes
    // overlap as much as possible.
    std::atomic<bool> go{false};
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            CodePoolsDb cp = pools(); // each taker its own server connections
            while (!go)
                std::this_thread::yield();
            for (int i = 0; i < kPerThread; ++i)
                got[t].push_back(cp.codTrackNEW_SM(1, "", ""));
        });
    }
    go = true;
    // The results may be read only after these joins, because the threads write to them without
    // locking.
    for (auto& th : threads)
        th.join();

    // A multiset keeps duplicates, so failed or empty answers can be counted; the set built from
    // it further down reveals any code given twice.
    std::multiset<std::string> all;
    for (const auto& g : got) {
        all.insert(g.begin(), g.end());
        // Comparing as text works because the codes have the same length after padding:
        // "00000001001" to "00000001100" sort as their numbers do.
        EXPECT_TRUE(std::is_sorted(g.begin(), g.end())); // each taker sees rising codes
    }
    EXPECT_EQ(all.count(kCodeFailed), 0u);
    EXPECT_EQ(all.count(""), 0u);
    EXPECT_EQ(std::set<std::string>(all.begin(), all.end()).size(),
              static_cast<std::size_t>(kThreads * kPerThread));
    auto m = connMain();
    EXPECT_EQ(column(m, "SELECT COUNT(*) FROM codici_racc_smart"), std::vector<std::string>{"0"});
    // The helper reads the first column, so the value compared with 100 is the number of distinct
    // codes recorded.
    EXPECT_EQ(column(m, "SELECT COUNT(DISTINCT numracc), COUNT(*) FROM codici_racc_smart_usati"),
              std::vector<std::string>{std::to_string(kThreads * kPerThread)});
}

TEST_F(CodePools, AFailedRecordKeepsTheCodeInThePool) {
    auto m = connMain();
    m.exec("INSERT INTO codici_racc_smart VALUES (1, 123), (2, 124)");
    // Without the used table the take fails after it has chosen its row, so the removal from the
    // pool must not stay in force.
    m.exec("DROP TABLE codici_racc_smart_usati");
    CodePoolsDb cp = pools();
    EXPECT_EQ(cp.codTrackNEW_SM(1, "", ""), kCodeFailed);
    // Both rows remain: the deletion and the recording succeed or fail together, so a code cannot
    // vanish without a record.
    EXPECT_EQ(column(m, "SELECT numracc FROM codici_racc_smart ORDER BY id"),
              (std::vector<std::string>{"123", "124"}));
    // A pool whose code column holds text loses the row taken as well.
    m.exec("CREATE TABLE codici_racc_smart_usati (numracc VARCHAR(20))");
    m.exec("DROP TABLE numracc_qemar");
    m.exec("CREATE TABLE numracc_qemar (id INT PRIMARY KEY, numracc VARCHAR(20))");
    m.exec("INSERT INTO numracc_qemar VALUES (1, '555'), (2, '556')");
    // Here numracc is text. Had the delete missed the row, the second take would answer 555 again
    // instead of 556.
    EXPECT_EQ(cp.codTrackNEW_QE(1, "", ""), "00000000555");
    EXPECT_EQ(cp.codTrackNEW_QE(1, "", ""), "00000000556");
    EXPECT_EQ(cp.codTrackNEW_QE(1, "", ""), "");
}

TEST_F(CodePools, UnreachableServerGivesTheSentinels) {
    MysqlLinkConfig off = testLink();
    off.port = std::to_string(testenv::closedPort());
    // One unreachable link is given to the four configured hosts, so each method below meets a
    // failed connection.
    cfg.mysql5 = cfg.mysql8 = cfg.duQE.link = cfg.duVM.link = off;
    CodePoolsDb cp = pools();
    std::vector<std::string> lines;
    cp.setLog([&](const std::string& l) { lines.push_back(l); });
    EXPECT_EQ(cp.codTrackNEW_SM(1, "", ""), kCodeFailed);
    EXPECT_EQ(cp.codTrackNEW_QE(1, "", ""), kCodeFailed);
    EXPECT_EQ(cp.codTrackNEW(1, "", ""), kCodeFailed);
    EXPECT_EQ(cp.codTrackNEW_VM(1, "", ""), kCodeFailed);
    // The counter has a failure value of its own, kCounterFailed, separate from the kCodeFailed of
    // the code pools.
    EXPECT_EQ(cp.guCodeOBTAIN(false), kCounterFailed);
    // The delete methods answer with a number: 0 for a row deleted, 1 for no such row, and 2 for a
    // server that refused or could not be reached.
    EXPECT_EQ(cp.idPadreDEL_QE("7", false), 2);
    EXPECT_EQ(cp.idPadreDEL_VM("7", false), 2);
    // The counter and the parent ids that could not be reached are logged with the client's
    // text, never with the password.
    for (const std::string& failed :
         {"lettura del contatore " + main.name() + ".progr_sped_market non riuscito (ERR [200",
          std::string("cancellazione dell'id padre 7 da ")}) {
        // Searches for the text anywhere in the collected lines, because other failures are logged
        // as well and their order is not part of the check.
        EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [&](const std::string& l) {
            return l.find(failed) != std::string::npos;
        })) << failed;
    }
    for (const std::string& l : lines)
        EXPECT_EQ(l.find(off.password), std::string::npos) << l;
    // The methods that read a value return the error text itself in place of the value, so the
    // caller can tell it by the leading "ERR [".
    for (const std::string& err :
         {cp.idPadreGET_QE(false), cp.idPadreGET_VM(false), cp.peekCodeMYSQL5("x", "y")}) {
        EXPECT_EQ(err.rfind("ERR [200", 0), 0u) << err; // 2002/2003: cannot connect
        EXPECT_NE(err.find("] "), std::string::npos);
        EXPECT_EQ(err.find(off.password), std::string::npos);
    }
    // Test mode answers the energy group's fixed code without connecting at all.
    testMode = true;
    EXPECT_EQ(cp.codTrackNEW_VM(1, "", ""), "123456789012");
    // The other pools still read their table in test mode, so an unreachable server makes them
    // fail as before.
    EXPECT_EQ(cp.codTrackNEW_SM(1, "", ""), kCodeFailed);
}

// A host that takes connections and drops them at once (a server that is down behind its
// port), counting how often it was asked; once told to, it passes its connections on to a
// real server instead (the server is back).
class DroppingHost {
public:
    // The address is zero-filled, so bind gets port 0 and the system picks a free port;
    // getsockname then reads back which one. The accept thread starts last, once the socket and
    // the port are set.
    DroppingHost() {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof a;
        if (fd_ < 0 || ::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
            ::listen(fd_, 16) != 0 ||
            ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len) != 0)
            throw std::runtime_error("cannot listen");
        port_ = ntohs(a.sin_port);
        thread_ = std::thread([this] {
            while (true) {
                // Blocks until a client connects. The destructor shuts the socket down, which
                // makes accept return a negative value and ends the thread.
                const int c = ::accept(fd_, nullptr, nullptr);
                if (c < 0)
                    return;
                // Counted before the choice below, so connections passed on to the real server
                // count as well as dropped ones.
                ++accepted_;
                // Zero means drop. Any other value is the port to pass the connection to, copied
                // into the new thread so that a later change does not affect a running pipe.
                if (const unsigned to = forwardTo_.load())
                    pipes_.emplace_back([c, to] { forward(c, to); });
                else
                    ::close(c);
            }
        });
    }
    ~DroppingHost() {
        ::shutdown(fd_, SHUT_RDWR);
        ::close(fd_);
        // The accept thread must be joined before the pipes, because it is the one that adds to
        // pipes_; after that the list can no longer change.
        thread_.join();
        for (std::thread& t : pipes_)
            t.join();
    }
    unsigned port() const { return port_; }
    int accepted() const { return accepted_; }
    // Takes effect for the next connection accepted; ones already dropped or running stay as they
    // are.
    void forwardTo(unsigned port) { forwardTo_ = port; }

private:
    // Both directions copied until either side closes.
    static void forward(int c, unsigned port) {
        // Runs on its own thread and owns the client socket c, which is closed on each way out,
        // also when the real server cannot be reached.
        const int s = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        a.sin_port = htons(static_cast<uint16_t>(port));
        if (s >= 0 && ::connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0) {
            // Entry 0 is the client and entry 1 the server, so p[1 - i] below is the opposite end
            // of whichever side has data.
            pollfd p[2] = {{c, POLLIN, 0}, {s, POLLIN, 0}};
            char buf[16384];
            // Ten seconds without traffic make poll return 0 and end the copy. That also bounds
            // how long the destructor waits for an idle pipe.
            for (bool open = true; open && ::poll(p, 2, 10000) > 0;)
                for (int i = 0; i < 2 && open; ++i)
                    if (p[i].revents) {
                        const ssize_t n = ::read(p[i].fd, buf, sizeof buf);
                        // A closed side gives 0 and an error a negative count; both end the loop,
                        // and so does a write that takes fewer bytes than were read.
                        open = n > 0 && ::write(p[1 - i].fd, buf, static_cast<size_t>(n)) == n;
                    }
        }
        if (s >= 0)
            ::close(s);
        ::close(c);
    }

    int fd_ = -1;
    unsigned port_ = 0;
    // Atomic because the accept thread counts while the test thread reads.
    std::atomic<int> accepted_{0};
    std::atomic<unsigned> forwardTo_{0};
    // Filled by the accept thread alone and read by the destructor after that thread has ended, so
    // it needs no lock.
    std::vector<std::thread> pipes_;
    std::thread thread_;
};

TEST_F(CodePools, AHostThatFailsIsAskedOncePerBackOffWithALineWhenItFailsAndWhenItAnswers) {
    DroppingHost down;
    MysqlLinkConfig off = testLink();
    off.port = std::to_string(down.port());
    // Two pools with different databases point at the same host and port, which shows that the
    // back-off belongs to the server and not to the pool.
    cfg.mysql8 = cfg.duQE.link = off;
    // Short enough to wait out in a test, yet long enough for the loop below to finish within it.
    cfg.downFor = std::chrono::seconds(2);
    CodePoolsDb cp = pools();
    std::vector<std::string> lines;
    cp.setLog([&](const std::string& l) { lines.push_back(l); });
    // Every waiting document of every scan within the back-off asks; only the first connects.
    for (int scan = 0; scan < 3; ++scan) {
        // Starting a new scan does not end the back-off: three scans of five documents with two
        // takes each make 30 requests, and the host sees one connection.
        cp.beginScan();
        for (int doc = 0; doc < 5; ++doc) {
            EXPECT_EQ(cp.codTrackNEW_QE(1, "", ""), kCodeFailed);
            EXPECT_EQ(cp.codTrackNEW(1, "", ""), kCodeFailed);
        }
    }
    EXPECT_EQ(down.accepted(), 1);
    // An ASSERT, because the next checks index lines[0] and would read past the end if nothing had
    // been logged.
    ASSERT_EQ(lines.size(), 1u);
    const std::string host = "127.0.0.1:" + off.port;
    // Matches just the start, up to "(ERR [20", since the exact client error for a dropped
    // connection may differ within the 2000 range.
    EXPECT_EQ(lines[0].rfind(
                  "codici di tracciamento: il server MySQL " + host + " non risponde (ERR [20", 0),
              0u)
        << lines[0];
    EXPECT_NE(lines[0].find("non viene interrogato per 2 s"), std::string::npos) << lines[0];
    // Another host is asked as usual meanwhile.
    platform::db::MariaDbConnection m(main.endpoint());
    m.exec("INSERT INTO codici_racc_smart VALUES (1, 12345678901)");
    // The SM pool uses the mysql5 link, which still points at the real test server, so the
    // back-off of the other host does not hold it up.
    EXPECT_EQ(cp.codTrackNEW_SM(1, "", ""), "12345678901");
    // After the back-off it is asked again, once, and still failing says nothing new.
    std::this_thread::sleep_for(std::chrono::milliseconds(2100));
    // This take makes the second connection, fails and starts a new back-off, so the take after it
    // fails without connecting. The host has then seen two connections in all.
    EXPECT_EQ(cp.codTrackNEW_QE(1, "", ""), kCodeFailed);
    EXPECT_EQ(cp.codTrackNEW(1, "", ""), kCodeFailed);
    EXPECT_EQ(down.accepted(), 2);
    EXPECT_EQ(lines.size(), 1u);
    // The server back: once the back-off is over, it answers and that is said once.
    down.forwardTo(static_cast<unsigned>(std::stoul(testLink().port)));
    // The failed attempt above began a fresh two-second pause, so a recovered server goes
    // unnoticed until that has passed too.
    std::this_thread::sleep_for(std::chrono::milliseconds(2100));
    m.exec("INSERT INTO numracc_qemar VALUES (1, '555'), (2, '556')");
    EXPECT_EQ(cp.codTrackNEW_QE(1, "", ""), "00000000555");
    // A second success adds no line: the recovery is reported when the state changes, not for each
    // answer.
    EXPECT_EQ(cp.codTrackNEW_QE(1, "", ""), "00000000556");
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[1], "codici di tracciamento: il server MySQL " + host + " risponde di nuovo");
}

TEST_F(CodePools, GuCounterAdvancesOnceAndStopsAtItsLimit) {
    auto m = connMain();
    m.exec("INSERT INTO progr_sped VALUES (41)");
    m.exec("INSERT INTO progr_sped_market VALUES (7), (7)");
    // Stands in for the dialogs and notes each switch of the pointer as true or false, in order.
    test::PointerDialogs dialogs;
    std::vector<bool>& pointer = dialogs.pointer;
    CodePoolsDb cp(
        cfg, [this] { return testMode; }, &dialogs);
    // The number answered is the one stored, and the counter then moves on by one: 41 is answered
    // and 42 stored, then 42 is answered and 43 stored.
    EXPECT_EQ(cp.guCodeOBTAIN(true), "0041");
    EXPECT_EQ(cp.guCodeOBTAIN(true), "0042");
    EXPECT_EQ(column(m, "SELECT progr_sped FROM progr_sped"), std::vector<std::string>{"43"});
    // Each take switches the pointer on and off again, so two takes leave two pairs.
    EXPECT_EQ(pointer, (std::vector<bool>{true, false, true, false}));
    // Every row of the table gets the next number.
    EXPECT_EQ(cp.guCodeOBTAIN(false), "0007");
    EXPECT_EQ(column(m, "SELECT progr_sped FROM progr_sped_market"),
              (std::vector<std::string>{"8", "8"}));
    // 32767 is the last number a 16-bit counter holds: answered, not advanced.
    m.exec("UPDATE progr_sped SET progr_sped = 32767");
    // Adding one would leave the range of the column, so the value is returned and the row is not
    // updated.
    EXPECT_EQ(cp.progrNEXT(main.name(), "progr_sped", "progr_sped", true), "32767");
    EXPECT_EQ(column(m, "SELECT progr_sped FROM progr_sped"), std::vector<std::string>{"32767"});
    // Empty table, missing table, a column name that is not a plain name; the server's refusal
    // is logged with its text.
    std::vector<std::string> lines;
    cp.setLog([&](const std::string& l) { lines.push_back(l); });
    m.exec("DELETE FROM progr_sped_market");
    // An empty table gives the failure value but no log line, because the server did not refuse
    // anything.
    EXPECT_EQ(cp.guCodeOBTAIN(false), kCounterFailed);
    EXPECT_TRUE(lines.empty());
    EXPECT_EQ(cp.progrNEXT(main.name(), "missing", "progr_sped", true), kCounterFailed);
    ASSERT_EQ(lines.size(), 1u);
    // 1146 is the server's error for a table that does not exist. The line names database and
    // table, so the wrong setting can be found.
    EXPECT_EQ(lines[0].rfind("codici di tracciamento: lettura del contatore " + main.name() +
                                 ".missing non riuscito (ERR [1146] ",
                             0),
              0u)
        << lines[0];
    // The backtick would close a quoted column name and let the rest run as SQL. The counter still
    // at 32767 afterwards shows that it did not.
    EXPECT_EQ(cp.progrNEXT(main.name(), "progr_sped", "progr_sped` = 0 --", true), kCounterFailed);
    EXPECT_EQ(column(m, "SELECT progr_sped FROM progr_sped"), std::vector<std::string>{"32767"});
}

TEST_F(CodePools, DuParentIdsAreReadLowestFirstAndDeleted) {
    platform::db::MariaDbConnection q(duqe.endpoint());
    // Inserted with the higher id first, so answering 7 shows that the lowest is chosen and not
    // the first stored.
    q.exec("INSERT INTO market_fendrasi_padri VALUES (9), (7)");
    q.exec("INSERT INTO market_fendrasi_padri_TEST VALUES (3)");
    CodePoolsDb cp = pools();
    // Reading does not remove an id. It stays until it is deleted by its value, so the caller
    // reads, uses and then deletes.
    EXPECT_EQ(cp.idPadreGET_QE(false), "7");
    EXPECT_EQ(cp.idPadreGET_QE(true), "3");
    EXPECT_EQ(cp.idPadreDEL_QE("7", false), 0);
    EXPECT_EQ(column(q, "SELECT idpadre FROM market_fendrasi_padri"),
              std::vector<std::string>{"9"});
    EXPECT_EQ(cp.idPadreGET_QE(false), "9");
    EXPECT_EQ(cp.idPadreDEL_QE("9", false), 0);
    EXPECT_EQ(cp.idPadreGET_QE(false), kNoParentId);
    // The id was already removed, so there is no row to delete; this answers 1, apart from the 2
    // given for a server error.
    EXPECT_EQ(cp.idPadreDEL_QE("9", false), 1);
    // The flag also chooses the table for deletes: with false, the row in the _TEST table stays.
    EXPECT_EQ(column(q, "SELECT idpadre FROM market_fendrasi_padri_TEST"),
              std::vector<std::string>{"3"});

    // The energy group's contract reads its own tables.
    platform::db::MariaDbConnection v(duvm.endpoint());
    v.exec("INSERT INTO padri VALUES (12), (10), (11)");
    EXPECT_EQ(cp.idPadreGET_VM(false), "10");
    EXPECT_EQ(cp.idPadreGET_VM(true), kNoParentId);
    EXPECT_EQ(cp.idPadreDEL_VM("10", false), 0);
    EXPECT_EQ(cp.idPadreGET_VM(false), "11");

    // A missing table answers the server's error; a table name that is not a plain name never
    // reaches the server.
    v.exec("DROP TABLE padri");
    const std::string err = cp.idPadreGET_VM(false);
    EXPECT_EQ(err.rfind("ERR [1146] ", 0), 0u) << err;
    EXPECT_EQ(cp.idPadreDEL_VM("11", false), 2);
    cfg.duQE.duTABELLA = "market_fendrasi_padri; DROP TABLE market_fendrasi_padri_TEST";
    CodePoolsDb evil = pools();
    // Just the "ERR [" prefix is checked, since the refusal comes from the name check and carries
    // no server error to compare.
    EXPECT_EQ(evil.idPadreGET_QE(false).rfind("ERR [", 0), 0u);
    EXPECT_EQ(evil.idPadreDEL_QE("3", false), 2);
    // The setting above carries a second statement that would drop this table; its row still being
    // there proves that the statement never ran.
    EXPECT_EQ(column(q, "SELECT idpadre FROM market_fendrasi_padri_TEST"),
              std::vector<std::string>{"3"});
}

TEST_F(CodePools, PeekReadsTheFirstCode) {
    auto m = connMain();
    CodePoolsDb cp = pools();
    // An empty pool has its own answer here, unlike the empty string that a take returns.
    EXPECT_EQ(cp.peekCodeMYSQL5(main.name(), "codici_racc_smart"), kPeekEmpty);
    m.exec("INSERT INTO codici_racc_smart VALUES (4, 40), (3, 30)");
    // Id 3 comes before id 4, so the code is 30, padded to eleven digits; the count at the end
    // shows that both rows are still there.
    EXPECT_EQ(cp.peekCodeMYSQL5(main.name(), "codici_racc_smart"), "00000000030");
    EXPECT_EQ(cp.peekCodeMYSQL5(main.name(), "nope").rfind("ERR [1146] ", 0), 0u);
    EXPECT_EQ(column(m, "SELECT COUNT(*) FROM codici_racc_smart"), std::vector<std::string>{"2"});
}

// The reservation journal of the takes, in a scratch folder; each "restart" reads it anew.
struct Journal {
    // The order of these members matters: the path layer is built from the folder, the file layer
    // from the path layer, and the file name from the folder.
    vorn::test::TestFolder dir;
    platform::PathLayer paths{dir.path()};
    platform::FileLayer files{paths};
    std::string file = (dir.path() / "trk" / "riservati.dat").string();
    // Each call builds a new object from the file on disk, which is how the tests imitate a
    // restart; text() shows the raw file for comparison.
    std::unique_ptr<CodeReservations> open() {
        return std::make_unique<CodeReservations>(files, file);
    }
    std::string text() const { return vorn::test::TestFolder::read(file); }
};

TEST_F(CodePools, AReservedCodeGoesToItsPdfAgainAfterARestartAndToNoOther) {
    auto m = connMain();
    m.exec("INSERT INTO codici_racc_smart VALUES (1, 123), (2, 124), (3, 125)");
    Journal j;
    auto journal = j.open();
    CodePoolsDb cp = pools();
    // The pools receive a plain pointer and the test keeps ownership, so the journal must live as
    // long as the pools use it.
    cp.setReservations(journal.get());
    EXPECT_EQ(cp.codTrackNEW_SM(1, "16-12-2025 07:00:00", "X:\\a.pdf"), "00000000123");
    // The R line holds pool, padded code, code as stored, time and PDF; the C line marks the take
    // as committed. An R line without its C line therefore means a take that was interrupted.
    EXPECT_EQ(j.text(), "R;" + main.name() +
                            ".codici_racc_smart;00000000123;123;16-12-2025 07:00:00;X:\\a.pdf\r\n"
                            "C;" +
                            main.name() + ".codici_racc_smart;X:\\a.pdf\r\n");

    // A restart before the document got its receipt: the same PDF (letter case ignored) gets
    // the same code without touching the pool; another PDF the next code.
    journal = j.open();
    // The assignment above destroyed the journal that cp pointed to, so a new object is made and
    // cp is not used again.
    CodePoolsDb again = pools();
    again.setReservations(journal.get());
    EXPECT_EQ(again.codTrackNEW_SM(1, "16-12-2025 07:05:00", "X:\\A.PDF"), "00000000123");
    EXPECT_EQ(again.codTrackNEW_SM(1, "16-12-2025 07:05:00", "X:\\b.pdf"), "00000000124");
    // Codes 123 and 124 have left the pool once each. The repeated request for the first PDF took
    // no further row.
    EXPECT_EQ(column(m, "SELECT numracc FROM codici_racc_smart"), std::vector<std::string>{"125"});
    EXPECT_EQ(column(m, "SELECT numracc FROM codici_racc_smart_usati ORDER BY n"),
              (std::vector<std::string>{"00000000123", "00000000124"}));

    // Once its receipt is written the reservation is closed: the journal keeps only b's at the
    // next start, and a new document of a's name draws a new code.
    again.release("X:\\a.pdf");
    journal = j.open();
    EXPECT_FALSE(journal->find(main.name() + ".codici_racc_smart", "X:\\a.pdf"));
    // Opening the journal also tidies the file: the entries of a released reservation are no
    // longer in it.
    EXPECT_EQ(j.text().find("a.pdf"), std::string::npos) << j.text();
    EXPECT_NE(j.text().find("b.pdf"), std::string::npos) << j.text();
    CodePoolsDb third = pools();
    third.setReservations(journal.get());
    // The old reservation is closed, so the same file name counts as a new document and draws the
    // next free code.
    EXPECT_EQ(third.codTrackNEW_SM(1, "", "X:\\a.pdf"), "00000000125");
}

TEST_F(CodePools, ATakeKilledBeforeItsCommitMarkIsFinishedForItsPdf) {
    // The two moments of a kill after the reservation: before the pool committed (the code is
    // still in the pool) and after it (the code is gone and recorded, the mark is missing).
    for (const bool committed : {false, true}) {
        SCOPED_TRACE(committed ? "committed" : "not committed");
        auto m = connMain();
        // Both rounds use the same database, so the tables are reset before each one.
        m.exec("DELETE FROM codici_racc_smart");
        m.exec("DELETE FROM codici_racc_smart_usati");
        m.exec("INSERT INTO codici_racc_smart VALUES (1, 123), (2, 124), (3, 125)");
        if (committed) {
            // Imitates a take that committed: the code has left the pool and is recorded, but the
            // journal written below lacks its C line.
            m.exec("DELETE FROM codici_racc_smart WHERE numracc = 123");
            m.exec("INSERT INTO codici_racc_smart_usati (numracc) VALUES ('00000000123')");
        }
        Journal j;
        // Writes an R line alone, the state left by a program that stopped between reserving and
        // marking the commit.
        vorn::test::TestFolder::write(j.file, "R;" + main.name() +
                                                  ".codici_racc_smart;00000000123;123;16-12-2025 "
                                                  "07:00:00;X:\\a.pdf\r\n");
        auto journal = j.open();
        CodePoolsDb cp = pools();
        cp.setReservations(journal.get());
        // Another document never gets the code reserved for a.
        EXPECT_EQ(cp.codTrackNEW_SM(1, "", "X:\\b.pdf"), "00000000124");
        // Without the commit, this take removes 123 from the pool and records it; with it, the
        // code is handed out again. The repeat below gives the same answer.
        EXPECT_EQ(cp.codTrackNEW_SM(1, "", "X:\\a.pdf"), "00000000123");
        EXPECT_EQ(cp.codTrackNEW_SM(1, "", "X:\\a.pdf"), "00000000123");
        EXPECT_EQ(column(m, "SELECT numracc FROM codici_racc_smart"),
                  std::vector<std::string>{"125"});
        std::vector<std::string> used =
            column(m, "SELECT numracc FROM codici_racc_smart_usati ORDER BY numracc");
        // One record per code in both rounds: finishing a take that had already committed must not
        // record 123 a second time.
        EXPECT_EQ(used, (std::vector<std::string>{"00000000123", "00000000124"}));
    }
}

// A GU number is reserved for its take (job and batch) before the counter commits: a kill
// before or after the commit gives the same number to the same take at the next start, another
// take never gets it, and the counter advances once for it.
TEST_F(CodePools, AGuNumberReservedForItsTakeIsGivenToItAgainAndToNoOther) {
    // The journal names a counter by database and table, the same form it uses for the code pools.
    const std::string pool = main.name() + ".progr_sped";
    for (const bool committed : {false, true}) {
        SCOPED_TRACE(committed ? "committed" : "not committed");
        auto m = connMain();
        m.exec("DELETE FROM progr_sped");
        m.exec(committed ? "INSERT INTO progr_sped VALUES (42)"
                         : "INSERT INTO progr_sped VALUES (41)");
        Journal j;
        // A GU entry uses the same line form, with the time left empty and the take's key in the
        // place of the PDF.
        vorn::test::TestFolder::write(j.file, "R;" + pool + ";0041;41;;GU|SM|OX||008\r\n");
        auto journal = j.open();
        CodePoolsDb cp = pools();
        cp.setReservations(journal.get());
        // In the uncommitted round the counter still stands at 41, yet that number is reserved for
        // the other take, so this one gets 42. In the committed round 42 is simply the next value.
        EXPECT_EQ(cp.guCodeOBTAIN(true, "GU|PT|NA||008"), "0042");
        EXPECT_EQ(cp.guCodeOBTAIN(true, "GU|SM|OX||008"), "0041");
        EXPECT_EQ(cp.guCodeOBTAIN(true, "GU|SM|OX||008"), "0041");
        // Both rounds end at 43: numbers 41 and 42 have each been counted once, whichever side of
        // the commit the kill fell on.
        EXPECT_EQ(column(m, "SELECT progr_sped FROM progr_sped"), std::vector<std::string>{"43"});
        // Kept by its job: the next take of the same job draws a new number.
        cp.guNumberKept("GU|SM|OX||008", "0041");
        EXPECT_EQ(cp.guCodeOBTAIN(true, "GU|SM|OX||008"), "0043");
        journal = j.open();
        // value_or supplies an empty entry when nothing is found, so a missing reservation fails
        // the comparison and does not throw.
        EXPECT_EQ(journal->find(pool, "GU|SM|OX||008").value_or(CodeReservations::Entry{}).code,
                  "0043");
    }
    // A new take: reserved, then committed, before the number is answered.
    auto m = connMain();
    m.exec("INSERT INTO progr_sped_market VALUES (0)");
    Journal j;
    auto journal = j.open();
    CodePoolsDb cp = pools();
    cp.setReservations(journal.get());
    // Zero is a valid number and comes out as "0000"; it must not be mistaken for an empty or
    // failed counter.
    EXPECT_EQ(cp.guCodeOBTAIN(false, "GU|QA|QS||009"), "0000");
    EXPECT_EQ(j.text(), "R;" + main.name() + ".progr_sped_market;0000;0;;GU|QA|QS||009\r\nC;" +
                            main.name() + ".progr_sped_market;GU|QA|QS||009\r\n");
    EXPECT_EQ(column(m, "SELECT progr_sped FROM progr_sped_market"), std::vector<std::string>{"1"});
}

// A number given back by a job dropped without documents goes to the next take of that job (once,
// the counter unmoved), after a restart too; another take never gets it, nor does a take that
// holds a number already get a second one.
TEST_F(CodePools, AGuNumberGivenBackGoesToTheNextTakeOfItsJob) {
    auto m = connMain();
    m.exec("DELETE FROM progr_sped");
    m.exec("INSERT INTO progr_sped VALUES (51)");
    Journal j;
    auto journal = j.open();
    CodePoolsDb cp = pools();
    cp.setReservations(journal.get());
    EXPECT_EQ(cp.guCodeOBTAIN(true, "GU|SM|OX||008"), "0051");
    // Keeping the number closes its reservation. This must come before the return below, since a
    // take that still holds a number ignores one given back.
    cp.guNumberKept("GU|SM|OX||008", "0051");
    cp.guNumberReturned("GU|SM|OX||008", true, "0051");
    // Held already: a second number given back for the take changes nothing.
    cp.guNumberReturned("GU|SM|OX||008", true, "0049");
    journal = j.open();
    // The old journal was destroyed by the assignment, so the same pools object needs the new
    // pointer before its next call.
    cp.setReservations(journal.get());
    // Another job draws 52 from the counter, although 51 is free again for the job that gave it
    // back.
    EXPECT_EQ(cp.guCodeOBTAIN(true, "GU|PT|NA||008"), "0052");
    EXPECT_EQ(cp.guCodeOBTAIN(true, "GU|SM|OX||008"), "0051");
    // The counter started at 51 and moved for 51 and 52. Handing 51 out a second time did not move
    // it.
    EXPECT_EQ(column(m, "SELECT progr_sped FROM progr_sped"), std::vector<std::string>{"53"});
    cp.guNumberKept("GU|SM|OX||008", "0051");
    EXPECT_EQ(cp.guCodeOBTAIN(true, "GU|SM|OX||008"), "0053");
    // Not a number: nothing is held.
    cp.guNumberReturned("GU|QA|QS||008", true, "***");
    // Opens a fresh journal from the file, so the check covers what was written to disk and not
    // just what is held in memory.
    EXPECT_FALSE(j.open()->find(main.name() + ".progr_sped", "GU|QA|QS||008"));
}

TEST_F(CodePools, ATakeWhoseReservationCannotBeWrittenTakesNothing) {
    auto m = connMain();
    m.exec("INSERT INTO codici_racc_smart VALUES (1, 123)");
    vorn::test::TestFolder dir;
    platform::PathLayer paths{dir.path()};
    platform::FileLayer files{paths};
    // An ordinary file under this name makes it impossible to create a folder of the same name.
    vorn::test::TestFolder::write(dir.path() / "file", "");
    // The journal's folder cannot be made: a file stands in its place.
    CodeReservations journal(files, (dir.path() / "file" / "riservati.dat").string());
    CodePoolsDb cp = pools();
    cp.setReservations(&journal);
    // The reservation is written before the pool commits, so a failed write stops the take while
    // the code is still in the pool.
    EXPECT_EQ(cp.codTrackNEW_SM(1, "", "X:\\a.pdf"), kCodeFailed);
    EXPECT_EQ(column(m, "SELECT numracc FROM codici_racc_smart"), std::vector<std::string>{"123"});
    EXPECT_EQ(column(m, "SELECT COUNT(*) FROM codici_racc_smart_usati"),
              std::vector<std::string>{"0"});
}

TEST(CodePoolsConfigTest, EndpointFromSettingsOrFromAConnectionText) {
    MysqlLinkConfig link;
    link.server = "db5.local";
    link.user = "drevamont";
    link.password = "secret";
    link.port = "3307";
    link.driver = "MySQL ODBC 5.3 Unicode Driver"; // a driver name only: reported, not used
    platform::db::MariaDbEndpoint ep = mysqlEndpoint(link, "zirvan");
    EXPECT_EQ(ep.host, "db5.local");
    EXPECT_EQ(ep.port, 3307u);
    EXPECT_EQ(ep.user, "drevamont");
    EXPECT_EQ(ep.password, "secret");
    EXPECT_EQ(ep.database, "zirvan");

    // Here the driver setting holds a whole connection text, and its values win over the separate
    // fields. The braces around the password protect the semicolon: {pa;ss} is read as pa;ss.
    link.driver = "DRIVER={MySQL ODBC 8.0 Unicode Driver};SERVER=db8.local;DATABASE=other;"
                  "UID=reader;PWD={pa;ss};PORT=3310;";
    ep = mysqlEndpoint(link, "zirvan");
    EXPECT_EQ(ep.host, "db8.local");
    EXPECT_EQ(ep.port, 3310u);
    EXPECT_EQ(ep.user, "reader");
    EXPECT_EQ(ep.password, "pa;ss");
    EXPECT_EQ(ep.database, "zirvan"); // the operation names its database

    // With the driver cleared, the port comes from the field again.
    link.driver.clear();
    // A port that is empty, not a number, zero or above 65535 falls back to 3306, the usual MySQL
    // port.
    for (const char* bad : {"", "port", "0", "70000"}) {
        link.port = bad;
        EXPECT_EQ(mysqlEndpoint(link, "x").port, 3306u) << bad;
    }
}

TEST(XalVudo, ShownInPanelTwelve) {
    // The process id in the folder name keeps test runs at the same time from sharing a folder.
    const auto dir =
        std::filesystem::temp_directory_path() / ("vorn_xalvudo_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    struct Case {
        const char* ini; // nullptr: no key
        int value;
        const char* panel;
    };
    // Values from 0 to 32767 are accepted, with surrounding blanks ignored; anything else counts
    // as 0. The panel shows S and at least four digits, so 57 gives S0057 and 32767 gives S32767.
    const Case cases[] = {{"57", 57, "S0057"}, {nullptr, 0, "S0000"},      {"", 0, "S0000"},
                          {"abc", 0, "S0000"}, {"32767", 32767, "S32767"}, {"40000", 0, "S0000"},
                          {"-3", 0, "S0000"},  {" 12 ", 12, "S0012"}};
    for (const Case& c : cases) {
        shell::Services::Options o;
        o.programFolder = dir;
        o.dialogs = std::make_unique<platform::ScriptedDialogs>(std::vector<std::string>{}, "");
        shell::Services s(std::move(o));
        const std::string ini = s.peRC() + "VornSERVER_ZIRA.ini";
        // Removes the file of the previous case; otherwise its key would still be there for the
        // case that has none.
        std::filesystem::remove(dir / "VornSERVER_ZIRA.ini");
        s.ini().setFileINI(ini);
        // Writes an unrelated key, so the file exists even when the tested key is missing.
        s.ini().iniWRITE("Impostazioni", "altro", "1");
        if (c.ini)
            s.ini().iniWRITE("ProgressivoSM", "XalVudo", c.ini);
        EXPECT_EQ(guXaVuOBTAIN(s), c.value) << (c.ini ? c.ini : "(none)");
        EXPECT_EQ(s.dialogs().statusText(12), c.panel) << (c.ini ? c.ini : "(none)");
    }
    std::filesystem::remove_all(dir);
}

} // namespace

namespace {

TEST(CodePoolsConfigTest, FilledFromTheSettings) {
    shell::Settings s;
    // The built-in defaults of both sides agree.
    const CodePoolsConfig defaults;
    const CodePoolsConfig fromDefaults = codePoolsConfig(s);
    // Pairs of pointers let one loop compare both contracts field by field without copying them.
    for (auto [a, b] : {std::pair{&defaults.duQE, &fromDefaults.duQE},
                        std::pair{&defaults.duVM, &fromDefaults.duVM}}) {
        EXPECT_EQ(a->duDATABASE, b->duDATABASE);
        EXPECT_EQ(a->tkTABELLA, b->tkTABELLA);
        EXPECT_EQ(a->tkCAMPO, b->tkCAMPO);
        EXPECT_EQ(a->duTABELLA, b->duTABELLA);
        EXPECT_EQ(a->duTABELLA_test, b->duTABELLA_test);
        EXPECT_EQ(a->duCAMPO, b->duCAMPO);
    }
    s.mysql.mySQL5 = "db5.local";
    s.mysql.mySQL5pw = shell::Secret("pw5");
    s.mysql.mySQL8 = "db8.local";
    s.mysql.mySQL8po = "3307";
    s.duVM.duSQL = "du.local";
    s.duVM.duSQLid = "veldra";
    s.duVM.duSQLpw = shell::Secret("pwvm");
    s.duVM.tkTABELLA = "altri";
    const CodePoolsConfig c = codePoolsConfig(s);
    EXPECT_EQ(c.mysql5.server, "db5.local");
    EXPECT_EQ(c.mysql5.password, "pw5");
    EXPECT_EQ(c.mysql8.server, "db8.local");
    // The port stays text in the settings and in the configuration; it becomes a number when the
    // endpoint is built.
    EXPECT_EQ(mysqlEndpoint(c.mysql8, "import_file").port, 3307u);
    EXPECT_EQ(c.duVM.link.server, "du.local");
    EXPECT_EQ(c.duVM.link.user, "veldra");
    EXPECT_EQ(c.duVM.link.password, "pwvm");
    EXPECT_EQ(c.duVM.tkTABELLA, "altri");
    // The contract's connection text setting is passed on as the driver, the field that
    // mysqlEndpoint also reads as a connection text.
    EXPECT_EQ(c.duQE.link.driver, s.duQE.duSQLcs);
}

} // namespace

// Rows that hold no code are passed over and left as they stand, each named once however many
// takes pass them; a row holding "" is spent; the codes come out as stored, never rounded.
TEST_F(CodePools, RowsThatHoldNoCodeAreLeftAndNamedOnceAndThePoolGoesOn) {
    platform::db::MariaDbConnection q(duqe.endpoint());
    // The numeric column is replaced by a text one, since the malformed values below could not be
    // stored otherwise.
    q.exec("DROP TABLE codici_racc");
    q.exec("CREATE TABLE codici_racc (id INT PRIMARY KEY, numracc VARCHAR(64)) ENGINE=InnoDB");
    // Ids 7 and 14 to 18 are left out here and inserted separately. Id 13 has thirteen digits, one
    // more than a code may have.
    const std::vector<std::pair<int, const char*>> bad = {
        {1, "abc"},     {2, "777|888"},    {3, "123456789012345678901234567890"},
        {4, "-5"},      {5, "12.75"},      {6, "1.5e10"},
        {8, "123;456"}, {9, "555\r\n666"}, {10, "+42"},
        {11, " 42"},    {12, "4 2"},       {13, "1234567890123"}};
    // The values are bound as parameters, so quotes, separators and line breaks reach the table
    // unchanged.
    for (const auto& [id, value] : bad)
        q.exec("INSERT INTO codici_racc VALUES (?, ?)", {std::int64_t{id}, std::string(value)});
    // In an ordinary MySQL comparison '42' can equal '42 ', so a delete by value could also remove
    // row 18. The sixteen-digit entry is long only through its leading zeros.
    q.exec("INSERT INTO codici_racc VALUES (7, NULL), (14, ''), (15, '42'), "
           "(16, '0000000000000043'), (17, '999999999999'), (18, '42 ')");
    CodePoolsDb cp = pools();
    EXPECT_EQ(cp.codTrackNEW(1, "", ""), "00000000042");
    std::vector<BadPoolRow> named = cp.takeBadRows();
    // The twelve malformed rows and the NULL row give 13. The empty row 14 is not reported, and
    // row 18 has not been reached yet.
    ASSERT_EQ(named.size(), bad.size() + 1);
    std::set<std::string> ids;
    for (const BadPoolRow& b : named) {
        EXPECT_EQ(b.pool, duqe.name() + ".codici_racc.numracc");
        ids.insert(b.id);
        if (b.id == "7") {
            EXPECT_EQ(b.value, "NULL");
        }
        if (b.id == "9") {
            EXPECT_EQ(b.value, "555\r\n666");
        }
    }
    EXPECT_EQ(ids.size(), named.size());
    // Leading zeros are dropped before the length is judged: 0000000000000043 becomes 43 and is
    // then padded to eleven digits.
    EXPECT_EQ(cp.codTrackNEW(1, "", ""), "00000000043");
    EXPECT_EQ(cp.codTrackNEW(1, "", ""), "999999999999");
    EXPECT_TRUE(cp.takeBadRows().empty()); // passed over again, named no more
    // "42 " is no code (the delete of "42" left it, byte for byte): the pool holds none now.
    EXPECT_EQ(cp.codTrackNEW(1, "", ""), "");
    // Row 18 is reached once the codes before it are gone, so it is named now and not with the
    // first batch.
    named = cp.takeBadRows();
    ASSERT_EQ(named.size(), 1u);
    EXPECT_EQ(named[0].id, "18");
    EXPECT_EQ(cp.codTrackNEW(1, "", ""), "");
    EXPECT_TRUE(cp.takeBadRows().empty());
    // Every bad row as it stood; the empty one spent.
    std::vector<std::string> left;
    for (const auto& row : q.query("SELECT id, numracc FROM codici_racc ORDER BY id").rows)
        left.push_back(*row[0] + "=" + row[1].value_or("<NULL>"));
    std::vector<std::string> expected;
    for (const auto& [id, value] : bad)
        expected.push_back(std::to_string(id) + "=" + value);
    expected.push_back("7=<NULL>");
    expected.push_back("18=42 ");
    // Compares by the number before the equals sign, where stoi stops. Compared as text, "10="
    // would come before "2=".
    std::sort(expected.begin(), expected.end(), [](const std::string& a, const std::string& b) {
        return std::stoi(a) < std::stoi(b);
    });
    EXPECT_EQ(left, expected);
}

TEST_F(CodePools, TestModeReadsPastRowsThatHoldNoCode) {
    auto m = connMain();
    // The pool column becomes text so that a fraction and an empty string can be stored in it.
    m.exec("ALTER TABLE codici_racc_smart MODIFY numracc VARCHAR(40)");
    m.exec("INSERT INTO codici_racc_smart VALUES (1, '12.5'), (2, ''), (3, '77')");
    testMode = true;
    CodePoolsDb cp = pools();
    EXPECT_EQ(cp.codTrackNEW_SM(1, "", ""), "00000000077");
    EXPECT_EQ(cp.testMYSQL5(), "00000000077");
    // The two reads both pass over '12.5' and it is named once; the empty string is skipped
    // without a report.
    EXPECT_EQ(cp.takeBadRows().size(), 1u);
    // In a real take the empty row would be spent; in test mode it stays, so the count is still
    // three.
    EXPECT_EQ(column(m, "SELECT COUNT(*) FROM codici_racc_smart"), std::vector<std::string>{"3"});
}

// A code column of a type that holds no code as written gives no code, however its values
// read, and takes nothing: no code goes to two documents, none is made of a date or a fraction.
TEST_F(CodePools, ACodeColumnOfAnotherTypeGivesNoCodeAndIsNamedOnce) {
    struct Case {
        const char* type;
        const char* value; // inserted as an SQL literal
        const char* code;  // "" for none
    };
    // The column type decides and not the value: 1275 is refused as DECIMAL(13,0) or FLOAT, but
    // taken from INT UNSIGNED and TEXT as 00000001275.
    const Case cases[] = {
        {"BIT(64)", "b'11000100110010'", ""},
        {"BLOB", "'12345'", ""},
        {"VARBINARY(20)", "'12345'", ""},
        {"DECIMAL(13,2)", "12.75", ""},
        {"DECIMAL(13,0)", "1275", ""},
        {"DATE", "'2025-12-16'", ""},
        {"TIME", "'12:34:56'", ""},
        {"YEAR", "2025", ""},
        {"DOUBLE", "15000000000", ""},
        {"FLOAT", "1275", ""},
        {"INT UNSIGNED", "1275", "00000001275"},
        {"CHAR(12)", "'001275'", "00000001275"},
        {"TEXT", "'1275'", "00000001275"},
    };
    platform::db::MariaDbConnection q(duqe.endpoint());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        q.exec("DROP TABLE IF EXISTS codici_racc");
        q.exec(std::string("CREATE TABLE codici_racc (id INT PRIMARY KEY, numracc ") + c.type +
               ") ENGINE=InnoDB");
        // Two rows with the same value, so that the count at the end would show a row taken by
        // either call.
        q.exec(std::string("INSERT INTO codici_racc VALUES (1, ") + c.value + "), (2, " + c.value +
               ")");
        CodePoolsDb cp = pools();
        if (*c.code) {
            EXPECT_EQ(cp.codTrackNEW(1, "", ""), c.code);
            EXPECT_TRUE(cp.takeBadRows().empty());
            continue;
        }
        // An unusable column counts as a failure, not as an empty pool, and the second call
        // answers the same.
        EXPECT_EQ(cp.codTrackNEW(1, "", ""), kCodeFailed);
        EXPECT_EQ(cp.codTrackNEW(1, "", ""), kCodeFailed);
        const std::vector<BadPoolRow> named = cp.takeBadRows();
        ASSERT_EQ(named.size(), 1u);
        // The report concerns the column as a whole, so it names the pool and leaves the row id
        // empty.
        EXPECT_EQ(named[0].id, "");
        EXPECT_EQ(named[0].pool, duqe.name() + ".codici_racc.numracc");
        EXPECT_EQ(column(q, "SELECT COUNT(*) FROM codici_racc"), std::vector<std::string>{"2"});
    }
}

TEST(StoredCodeForm, DigitsOnlyWithinTwelveAndPaddedToEleven) {
    // Leading zeros do not count towards the limit of twelve digits: sixteen characters ending in
    // 42 are accepted, thirteen real digits are not. A lone "0" is a valid code, while an empty
    // string, a sign or a blank is refused.
    const std::pair<const char*, const char*> cases[] = {
        {"0", "00000000000"},
        {"42", "00000000042"},
        {"00000000042", "00000000042"},
        {"0000000000000042", "00000000042"},
        {"12345678901", "12345678901"},
        {"123456789012", "123456789012"},
        {"1234567890123", ""},
        {"123456789012345678901234567890", ""},
        {"", ""},
        {"-5", ""},
        {"+5", ""},
        {"12.75", ""},
        {"1.5e10", ""},
        {"1e5", ""},
        {"777|888", ""},
        {"123;456", ""},
        {"555\r\n666", ""},
        {" 42", ""},
        {"42 ", ""},
        {"abc", ""},
        {"\xB9", ""},
    };
    for (const auto& [stored, code] : cases)
        EXPECT_EQ(storedCodeForm(stored), code) << stored;
    // The explicit length of 3 keeps the zero byte between 4 and 2 in the view. Without it the
    // text would end after the 4 and pass as a valid code.
    EXPECT_EQ(storedCodeForm(std::string_view("4\0002", 3)), "");
}
