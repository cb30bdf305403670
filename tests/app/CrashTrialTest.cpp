// Crash trials of the intake: the real program in one scratch program folder, killed with
// SIGKILL at random moments while its first scan takes documents over (production database
// rows and the codes of a pool: the MARKET file pool, or a database pool on the test MariaDB
// server), restarted in the same folder with new documents waiting. After every kill the folder
// must hold: every code in at most one receipt, every receipt's code equal to its metadata and
// its database row, no receipt without its row; for the MARKET pool every receipt's code in
// exactly one used-codes line, for the database pool every receipt's code gone from the pool
// table and no more codes gone without a receipt than documents waiting. A last run that ends
// normally takes every document over, and then no code is both in the pool file and in a
// used-codes line, and the database pool lost exactly the codes of the receipts: no code is
// used on no document and no PDF has two codes.
//
// VORN_CRASH_TRIALS sets the number of trials (20 by default); scripts/crash-trials.sh runs
// more. Each trial prints one line: its kill delay and the documents still waiting after it.
#include "support/program_folder.h"

#include "platform/db/mariadb_test_env.h"

#include <gtest/gtest.h>

#include <csignal>
#include <map>
#include <random>
#include <set>
#include <sys/wait.h>

using namespace vorn::test::e2e;
using vorn::test::TestFolder;

namespace {

std::string clsid(int n) {
    char b[16];
    std::snprintf(b, sizeof b, "%012d", n);
    return std::string("D0000000-0000-0000-0000-") + b;
}

// The kind of pool the trials' documents draw from: JA/JO documents take MARKET codes, RS
// documents the insurer group's database pool.
enum class Pool { Market, Database };

std::string stem(int n, Pool pool) {
    return clsid(n) +
           (pool == Pool::Market ? "_20251216070000_JA_JO_doc" : "_20251216070000_RS_NA_doc");
}

void newPair(const fs::path& intake, int n, Pool pool) {
    std::string names = "data_invio", record = "07/04/2025";
    for (int i = 1; i < 28; ++i) {
        names += ";c" + std::to_string(i);
        record += ";f" + std::to_string(i);
    }
    TestFolder::write(intake / (stem(n, pool) + ".pdf"),
                      "%PDF-1.4\n1 0 obj\n<< /Type /Catalog /Pages 2 0 R >>\nendobj\n2 0 obj\n"
                      "<< /Type /Pages /Kids [3 0 R] /Count 1 >>\nendobj\n3 0 obj\n<< /Type "
                      "/Page /Parent 2 0 R /MediaBox [0 0 595 842] >>\nendobj\ntrailer\n<< "
                      "/Root 1 0 R >>\n%%EOF\n");
    TestFolder::write(intake / (stem(n, pool) + ".txt"), names + "\r\n" + record + "\r\n");
}

std::vector<std::string> split(const std::string& text, char sep) {
    std::vector<std::string> out;
    size_t at = 0;
    while (true) {
        const size_t end = text.find(sep, at);
        out.push_back(text.substr(at, end == std::string::npos ? std::string::npos : end - at));
        if (end == std::string::npos)
            return out;
        at = end + 1;
    }
}

std::string sqlite(const fs::path& db, const std::string& sql) {
    return vorn::test::sqlite3(db, sql);
}

// The insurer group's pool table in a scratch database, and the settings that point the
// program at it.
struct DatabasePool {
    vorn::testenv::ScratchDatabase db{"crash"};
    std::set<std::string> codes; // every code the table held at the start

    explicit DatabasePool(int size) {
        vorn::platform::db::MariaDbConnection c(db.endpoint());
        c.exec("CREATE TABLE codici_racc (id INT PRIMARY KEY, numracc BIGINT) ENGINE=InnoDB");
        std::string values;
        for (int i = 0; i < size; ++i) {
            const std::string code = std::to_string(50000000000LL + i);
            values += (i ? ",(" : "(") + std::to_string(i + 1) + "," + code + ")";
            codes.insert(code);
        }
        c.exec("INSERT INTO codici_racc VALUES " + values);
    }
    std::string ini() const {
        const auto ep = vorn::testenv::testMariaDb();
        return "[DU_QE]\r\nduSQL8=127.0.0.1\r\nduSQL8po=" + std::to_string(ep.port) +
               "\r\nduSQL8id=" + ep.user + "\r\nduSQL8pw=" + ep.password +
               "\r\nduDATABASE=" + db.name() + "\r\n";
    }
    // The codes no longer in the table.
    std::set<std::string> gone() const {
        vorn::platform::db::MariaDbConnection c(db.endpoint());
        std::set<std::string> left;
        for (const auto& row : c.query("SELECT numracc FROM codici_racc").rows)
            left.insert(row[0].value_or(""));
        std::set<std::string> out;
        for (const std::string& code : codes)
            if (!left.count(code))
                out.insert(code);
        return out;
    }
};

struct Folder {
    Pool kind;
    std::unique_ptr<DatabasePool> dbPool;
    ProgramFolder f;
    fs::path intake = f.dir / "shares" / "intake" / "qmz_ftp";
    fs::path pool = f.dir / "____trk_MARKET_JO" / "VornServer_ZIRA_Track_JO_BUSTE.dat";
    fs::path used = f.dir / "____trk_MARKET_JO" / "VornServer_ZIRA_Track_JO_BUSTE_USATI.dat";
    // The file a take writes first: the used-codes file, or the reservations of the database
    // pools.
    fs::path firstWrite = kind == Pool::Market
                              ? used
                              : f.dir / "____trk_DB" / "VornServer_ZIRA_Track_DB_RISERVATI.dat";
    fs::path db = f.dir / "VornSERVER_ZIRA.mdb";
    int pairs = 0;

    Folder(Pool k, int poolSize)
        : kind(k), dbPool(k == Pool::Database ? std::make_unique<DatabasePool>(poolSize) : nullptr),
          f(true, dbPool ? dbPool->ini() : "", "avviARE=0\r\n") {
        std::string codes;
        for (int i = 0; i < poolSize; ++i)
            codes += std::to_string(40000000000LL + i) + "\r\n";
        TestFolder::write(pool, codes);
        const std::string schema =
            std::string(VORN_SOURCE_DIR) + "/backoffice/schema/production_db.sql";
        if (std::system(("sqlite3 '" + db.string() + "' < '" + schema + "'").c_str()) != 0)
            throw std::runtime_error("sqlite3 could not make the production database");
    }
    void add(int count) {
        for (int i = 0; i < count; ++i)
            newPair(intake, ++pairs, kind);
    }
    int waiting() const {
        int n = 0;
        for (int i = 1; i <= pairs; ++i)
            n += fs::exists(intake / (clsid(i) + ".001")) ? 0 : 1;
        return n;
    }

    // The invariants that hold at every moment; "" when they all do, else what broke.
    std::string check(bool settled) const {
        std::string bad;
        auto fail = [&](const std::string& s) { bad += s + "\n"; };
        // Used-codes lines: code -> its PDF (by CLSID); each code once.
        std::map<std::string, std::string> usedBy;
        for (const std::string& line : split(TestFolder::read(used), '\n')) {
            if (line.empty())
                continue;
            const auto f = split(line.substr(0, line.size() - (line.back() == '\r')), ';');
            if (f.size() != 3 || f[0].size() != 12)
                fail("malformed used-codes line |" + line + "|");
            else if (!usedBy.emplace(f[0], f[2].substr(f[2].rfind('\\') + 1, 36)).second)
                fail("code in two used-codes lines: " + f[0]);
        }
        // Database rows: CLSID -> code.
        std::map<std::string, std::string> rows;
        for (const std::string& line :
             split(sqlite(db, "SELECT clsid, trackcode FROM Posta_BACKUP"), '\n'))
            if (!line.empty()) {
                const auto f = split(line, '|');
                if (f.size() != 2 || !rows.emplace(f[0], f[1]).second)
                    fail("database row |" + line + "|");
            }
        const std::set<std::string> gone = dbPool ? dbPool->gone() : std::set<std::string>();
        std::set<std::string> inReceipts;
        for (int i = 1; i <= pairs; ++i) {
            const fs::path receipt = intake / (clsid(i) + ".001");
            const std::string meta = TestFolder::read(intake / (stem(i, kind) + ".txt"));
            if (!fs::exists(receipt))
                continue;
            const auto r = split(TestFolder::read(receipt), '\n');
            const std::string code = r.size() > 1 ? r[1].substr(0, r[1].size() - 1) : "";
            const std::string who = clsid(i) + " |" + code + "| ";
            if (!inReceipts.insert(code).second)
                fail(who + "code in two receipts");
            if (kind == Pool::Market) {
                auto u = usedBy.find(code);
                if (u == usedBy.end() || u->second != clsid(i))
                    fail(who + "receipt without its used-codes line");
            } else if (!gone.count(code)) {
                fail(who + "receipt whose code is still in the pool table");
            }
            auto row = rows.find(clsid(i));
            if (row == rows.end() || row->second != code)
                fail(who + "receipt without its database row");
            if (meta.find(";" + clsid(i) + ";" + code + "\r\n") == std::string::npos)
                fail(who + "receipt beside metadata without the code");
        }
        if (dbPool) {
            // A code gone from the pool without a receipt is held for a waiting document.
            size_t held = 0;
            for (const std::string& code : gone)
                held += inReceipts.count(code) ? 0 : 1;
            if (held > static_cast<size_t>(waiting()))
                fail(std::to_string(held) + " codes gone from the pool for " +
                     std::to_string(waiting()) + " waiting documents");
            if (settled && held != 0)
                fail(std::to_string(held) + " codes used on no document");
        }
        if (settled) {
            if (waiting() != 0)
                fail(std::to_string(waiting()) + " documents still waiting");
            // A used code's pool entry is its first 11 digits.
            std::set<std::string> entries;
            for (const auto& [code, owner] : usedBy)
                entries.insert(code.substr(0, 11));
            for (const std::string& line : split(TestFolder::read(pool), '\n'))
                if (line.size() >= 11 && entries.count(line.substr(0, 11)))
                    fail("code " + line.substr(0, 11) + " both in the pool and used");
        }
        return bad;
    }
};

void runTrials(Pool kind) {
    const char* env = std::getenv("VORN_CRASH_TRIALS");
    const int trials = env && *env ? std::atoi(env) : 20;
    std::mt19937 random(std::random_device{}());
    // Enough codes for every document and more than 100, so no pool alert gets in the way.
    Folder folder(kind, 200 + 3 * trials);
    folder.add(12);
    int hits = 0, violations = 0;
    // The kills land at a random moment within the time a run's take-overs last, whatever the
    // machine's speed: the bound shrinks after a kill that found every document taken over
    // and grows after one that found documents waiting.
    int bound = 120;
    for (int trial = 1; trial <= trials; ++trial) {
        const uintmax_t before =
            fs::exists(folder.firstWrite) ? fs::file_size(folder.firstWrite) : 0;
        auto p = folder.f.start("t.txt");
        Reaper r{p.get()};
        // Kill a random moment after the first code of this run was reserved.
        waitFor(
            [&] {
                return (fs::exists(folder.firstWrite) &&
                        fs::file_size(folder.firstWrite) != before) ||
                       p->poll().has_value();
            },
            120s);
        const int delay = std::uniform_int_distribution<int>(0, bound)(random);
        std::this_thread::sleep_for(std::chrono::milliseconds(delay));
        ::kill(p->pid(), SIGKILL);
        int status = 0;
        ::waitpid(p->pid(), &status, 0);
        r.p = nullptr;
        const int waiting = folder.waiting();
        hits += waiting > 0 ? 1 : 0;
        bound = waiting > 0 ? std::min(bound * 5 / 4 + 1, 2000) : std::max(bound * 2 / 3, 4);
        const std::string bad = folder.check(false);
        violations += bad.empty() ? 0 : 1;
        std::printf("trial %d: killed %d ms after the first take, %d waiting%s\n", trial, delay,
                    waiting, bad.empty() ? "" : ", VIOLATION");
        std::fflush(stdout);
        EXPECT_EQ(bad, "") << "trial " << trial;
        folder.add(3);
    }
    // A last run that ends normally takes every document over. Its start-up takes over every
    // waiting document, which under the sanitizers on a busy machine takes well over 20 s.
    auto p = folder.f.start("last.txt");
    Reaper r{p.get()};
    ASSERT_TRUE(waitFor(
        [&] {
            return folder.f.read("last.txt").find("frmINTRO |  | Splash | unload") !=
                   std::string::npos;
        },
        240s));
    ::kill(p->pid(), SIGTERM);
    ASSERT_TRUE(waitExit(*p).has_value());
    const std::string bad = folder.check(true);
    violations += bad.empty() ? 0 : 1;
    EXPECT_EQ(bad, "");
    std::printf("crash trials: %d, killed during a scan: %d, violations: %d\n", trials, hits,
                violations);
    // The kills must have hit take-overs, or the trial proved nothing.
    EXPECT_GT(hits, trials / 4);
}

} // namespace

TEST(CrashTrial, SigkillDuringTakeOversLosesAndDoublesNothing) { runTrials(Pool::Market); }

TEST(CrashTrial, SigkillDuringDatabasePoolTakeOversUsesNoCodeOnNoDocument) {
    runTrials(Pool::Database);
}
