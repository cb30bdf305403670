// Crash trials of the job runs: the real program in one scratch program folder, in test mode,
// its daily run killed with SIGKILL at random moments (while the documents are built, while a
// job closes, during start-up), restarted under a later clock with more documents waiting, and
// at last run once to its end. Then every document must have been produced exactly once: not
// in the intake folder any more, its metadata (and with a cover sheet its PDF) in one backup
// job folder, its receipts as the cover rule has them, one print file in the output roots and
// one in the hot folder, one row in "Posta", one row in the general CSV and one in a batch CSV
// that was handed off; every job folder handed off once, no copy left under its scratch name,
// no journal left.
//
// VORN_JOB_CRASH_TRIALS sets the number of kills (2 by default) and VORN_JOB_CRASH_DOCS the
// documents waiting at the start (16); scripts/crash-trials.sh jobs N runs more. Print
// production takes every folder handed off within a few milliseconds, as it does. Each trial
// prints one line: where it was killed and the documents still waiting after it.
#include "tests/app/job_documents.h"

#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <random>
#include <set>
#include <thread>

using vorn::test::TestFolder;
using namespace vorn::test::e2e;

namespace {

// The families of the trials: (tariff, client, cover sheet).
struct Family {
    const char* tariff;
    const char* client;
    int cover, duplex;
};
constexpr Family kFamilies[] = {
    {"PT", "NA", 0, 0}, // insurer, Posta Time: no cover
    {"SM", "OX", 0, 0}, // SMART, SMART postcards
    {"JK", "JO", 1, 0}, // JOLB MARKET, cover sheets
    {"QA", "QS", 1, 1}, // QEMAR, cover sheets, duplex, MARKET postcards
};

// A print file: "000001_" + the document's PDF name, in a batch folder.
bool isPrintFile(const fs::path& p) {
    const std::string n = p.filename().string();
    return n.size() > 7 && n[6] == '_' && n.ends_with(".pdf") &&
           n.find_first_not_of("0123456789") == 6;
}

struct Trials {
    TestFolder dir;
    fs::path shares = dir / "shares";
    fs::path intake = shares / "intake" / "qmz_ftp";
    fs::path outputs = shares / "vorn";
    fs::path hot = shares / "job" / "Produzione_DaStampare";
    fs::path taken = shares / "job" / "presi"; // what print production took
    fs::path db = dir / "VornSERVER_ZIRA.mdb";
    fs::path log = dir / "2025-12-16_VornServer_ZIRA.log";
    std::vector<WaitingDocument> docs;
    std::vector<std::string> names, streets;
    int minute = 60; // the fake clock of the next start, in minutes after midnight

    Trials() {
        names.reserve(4000);
        streets.reserve(4000);
        jobProgramFolder(dir, {"NA", "JO", "QS", "OX"});
        fs::create_directories(taken);
        const std::string schema =
            std::string(VORN_SOURCE_DIR) + "/backoffice/schema/production_db.sql";
        if (std::system(("sqlite3 '" + db.string() + "' < '" + schema + "'").c_str()) != 0)
            throw std::runtime_error("sqlite3 could not make the production database");
    }
    void add(int count) {
        for (int i = 0; i < count; ++i) {
            const int n = static_cast<int>(docs.size()) + 1;
            const Family& f = kFamilies[n % 4];
            names.push_back("CLIENTE " + std::to_string(n));
            streets.push_back("VIA ROMA " + std::to_string(n));
            // Every seventh document has more than 16 pages: batch 009.
            const int pages = n % 7 == 0 ? 17 : 1 + n % 3;
            docs.push_back({n, f.tariff, f.client, pages, 0, f.duplex, f.cover,
                            names.back().c_str(), "", streets.back().c_str(), ""});
            docs.back().write(intake);
        }
    }
    bool waiting(const WaitingDocument& d) const {
        return fs::exists(intake / (d.stem() + ".txt"));
    }
    int waitingCount() const {
        int n = 0;
        for (const WaitingDocument& d : docs)
            n += waiting(d) ? 1 : 0;
        return n;
    }
    size_t printFiles() const {
        size_t n = 0;
        for (const fs::path& p : regularFilesBelow(outputs))
            n += isPrintFile(p) ? 1 : 0;
        return n;
    }
    // `kill`: the placed kill's variables (VORN_KILL_*), the kill library preloaded with them;
    // `run` off: start-up only (the jobs a kill left are finished), then the dump.
    std::unique_ptr<Program> start(bool dump, const std::vector<std::string>& kill = {},
                                   bool run = true) {
        char at[32];
        std::snprintf(at, sizeof at, "@2025-12-16 %02d:%02d:00", minute / 60, minute % 60);
        minute += 4;
        std::string actions = run ? "menu sTEST\nmenu f_JOBS\n" : "menu sTEST\n";
        if (dump)
            actions += "dump " + (dir / "dump.txt").string() + "\n";
        fs::remove(dir / "dump.txt");
        std::vector<std::string> env = operatorRun(dir, actions, "text:dmo\nOK\n", at);
        if (!kill.empty()) {
            for (std::string& e : env)
                if (e.rfind("LD_PRELOAD=", 0) == 0)
                    e += ":" + std::string(VORN_BINARY_DIR) + "/tests/tools/libvorn_kill_at.so";
            env.insert(env.end(), kill.begin(), kill.end());
        }
        return std::make_unique<Program>(dir / "vornserver", env);
    }

    // Print production: every folder that takes its name in the hot folder is taken away
    // within a few milliseconds.
    std::atomic<bool> consuming{false};
    std::thread consumer;
    void startConsumer() {
        consuming = true;
        consumer = std::thread([this] {
            while (consuming) {
                std::error_code ec;
                for (auto it = fs::directory_iterator(hot, ec);
                     !ec && it != fs::directory_iterator(); it.increment(ec)) {
                    const std::string name = it->path().filename().string();
                    if (!name.starts_with("~"))
                        fs::rename(it->path(), taken / name, ec);
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
        });
    }
    ~Trials() {
        consuming = false;
        if (consumer.joinable())
            consumer.join();
    }

    // A waiting document has no row in the production database.
    std::string rowsOfWaiting() const {
        std::string bad;
        const std::string rows = vorn::test::sqlite3(db, "SELECT clsid FROM Posta");
        for (const WaitingDocument& d : docs)
            if (waiting(d) && rows.find(d.clsid()) != std::string::npos)
                bad += d.stem() + ": waiting, with a Posta row\n";
        return bad;
    }
    size_t runStarts() const { return countOf(TestFolder::read(log), "jobMakeALL: START"); }

    // The invariant once the last run has ended; "" when it holds, else what broke.
    std::string check() const {
        std::string bad;
        auto fail = [&](const std::string& s) { bad += s + "\n"; };
        std::map<std::string, int> inOutputs, inHot, backupMeta, backupPdf;
        std::map<std::string, int> batchRows;
        std::set<std::string> handedJobs;
        std::string leftovers;
        for (const fs::path& p : regularFilesBelow(outputs))
            if (isPrintFile(p))
                ++inOutputs[p.filename().string().substr(7)];
        std::vector<fs::path> sets;
        for (const fs::path& folder : {hot, taken})
            for (const auto& set : fs::directory_iterator(folder))
                sets.push_back(set.path());
        for (const fs::path& setPath : sets) {
            const fs::directory_entry set(setPath);
            const std::string name = set.path().filename().string();
            if (name.starts_with("~"))
                fail("copy left under its scratch name: " + name);
            for (const fs::path& p : regularFilesBelow(set.path())) {
                const std::string n = p.filename().string();
                if (isPrintFile(p))
                    ++inHot[n.substr(7)];
                if (n.ends_with("_VornSeRVer.CSV")) {
                    // The batch CSV names its job; each batch folder holds its own.
                    const std::string job = p.parent_path().filename().string() + "/" + n;
                    if (!handedJobs.insert(job).second)
                        fail("job handed off twice: " + job);
                    const auto lines = splitOn(TestFolder::read(p), "\r\n");
                    for (size_t i = 1; i < lines.size(); ++i)
                        if (!lines[i].empty())
                            ++batchRows[splitOn(lines[i], ";").at(34)];
                }
            }
        }
        for (const fs::path& p : regularFilesBelow(intake / "_backup")) {
            const std::string n = p.filename().string();
            ++(n.ends_with(".txt") ? backupMeta : backupPdf)[n];
        }
        std::map<std::string, int> generalRows;
        for (const fs::path& p : regularFilesBelow(outputs))
            if (p.filename() == "VornServerZIRA_DaStampare_CsvGenerale.csv")
                for (const std::string& l : splitOn(TestFolder::read(p), "\r\n"))
                    if (!l.empty() && l.rfind("dest:", 0) != 0 && splitOn(l, ";").size() > 34)
                        ++generalRows[splitOn(l, ";").at(34)];
        std::set<std::string> rows;
        for (const std::string& l :
             splitOn(vorn::test::sqlite3(db, "SELECT clsid FROM Posta"), "\n"))
            if (!l.empty() && !rows.insert(l).second)
                fail("two Posta rows: " + l);
        for (const WaitingDocument& d : docs) {
            const std::string who = d.stem() + ": ";
            const std::string pdf = d.stem() + ".pdf";
            if (fs::exists(intake / pdf) || fs::exists(intake / (d.stem() + ".txt")))
                fail(who + "still in the intake folder");
            if (backupMeta[d.stem() + ".txt"] != 1)
                fail(who + std::to_string(backupMeta[d.stem() + ".txt"]) + " backup metadata");
            if (backupPdf[pdf] != (d.cover ? 1 : 0))
                fail(who + std::to_string(backupPdf[pdf]) + " backup PDFs");
            const bool receipts = fs::exists(intake / (d.clsid() + ".001")) ||
                                  fs::exists(intake / (d.clsid() + ".002"));
            if (d.cover ? receipts : !receipts)
                fail(who + "receipts not as the cover rule has them");
            if (!d.cover) {
                const auto r = splitOn(TestFolder::read(intake / (d.clsid() + ".002")), "\r\n");
                if (r.size() < 3 || r[1] != d.code() || r[2] != "CONSEGNATO ALLE POSTE")
                    fail(who + "no .002");
            }
            if (inOutputs[pdf] != 1 || inHot[pdf] != 1)
                fail(who + std::to_string(inOutputs[pdf]) + " print files, " +
                     std::to_string(inHot[pdf]) + " handed off");
            if (!rows.count(d.clsid()))
                fail(who + "no Posta row");
            if (generalRows[d.clsid()] != 1 || batchRows[d.clsid()] != 1)
                fail(who + std::to_string(generalRows[d.clsid()]) + " general CSV rows, " +
                     std::to_string(batchRows[d.clsid()]) + " batch CSV rows handed off");
        }
        // Every job folder of the output roots was handed off.
        for (const fs::path& p : regularFilesBelow(outputs))
            if (p.filename().string().ends_with("_VornSeRVer.CSV") &&
                !handedJobs.count(p.parent_path().filename().string() + "/" +
                                  p.filename().string()))
                fail("job never handed off: " + p.string());
        // One log line per job finished after a stop.
        std::map<std::string, int> resumed;
        for (const std::string& l : splitOn(TestFolder::read(log), "\n"))
            if (const size_t at = l.find("lavoro interrotto ");
                at != std::string::npos && l.find(" completato e inviato (") != std::string::npos)
                if (++resumed[splitOn(l.substr(at + 18), " ").at(0)] == 2)
                    fail("job resumed twice: " + l);
        if (fs::exists(dir / "____lavori"))
            for (const auto& e : fs::directory_iterator(dir / "____lavori"))
                fail("journal left in ____lavori: " + e.path().filename().string() + "\n" +
                     TestFolder::read(e.path()));
        return bad;
    }
};

int envInt(const char* name, int fallback) {
    const char* v = std::getenv(name);
    return v && *v ? std::atoi(v) : fallback;
}

} // namespace

TEST(JobCrashTrial, SigkillDuringJobRunsLosesAndDoublesNothing) {
    ASSERT_TRUE(fs::exists(kFaketime)) << "libfaketime is missing";
    const int trials = envInt("VORN_JOB_CRASH_TRIALS", 2);
    Trials t;
    // Print production takes every handed-off folder at once (VORN_JOB_CRASH_CONSUMER=0: never).
    if (envInt("VORN_JOB_CRASH_CONSUMER", 1))
        t.startConsumer();
    t.add(envInt("VORN_JOB_CRASH_DOCS", 16));
    std::mt19937 random(std::random_device{}());
    const auto uniform = [&](int lo, int hi) {
        return std::uniform_int_distribution<int>(lo, hi)(random);
    };
    int duringDocuments = 0, duringClose = 0, duringStartup = 0;
    for (int trial = 1; trial <= trials; ++trial) {
        const size_t starts = t.runStarts();
        auto p = t.start(false);
        ASSERT_TRUE(p->started());
        std::string where;
        const int kind = uniform(0, 9);
        if (kind == 0) {
            // During start-up, where the jobs an earlier kill left are finished.
            std::this_thread::sleep_for(std::chrono::milliseconds(uniform(200, 2500)));
            where = "start-up";
            ++duringStartup;
        } else {
            ASSERT_TRUE(waitFor([&] { return t.runStarts() > starts || !p->running(); }, 120s));
            // Counted once start-up has taken back what an earlier kill left half-way.
            const size_t before = t.printFiles();
            const int waitingBefore = t.waitingCount();
            const size_t target = static_cast<size_t>(uniform(1, std::max(1, waitingBefore)));
            if (kind <= 7) {
                waitFor([&] { return t.printFiles() >= before + target || !p->running(); }, 300s);
                std::this_thread::sleep_for(std::chrono::milliseconds(uniform(0, 150)));
                where = "after " + std::to_string(t.printFiles() - before) + " print files";
                ++duringDocuments;
            } else {
                // Once the documents are built: while the jobs close and are handed off.
                waitFor(
                    [&] {
                        return t.printFiles() >= before + static_cast<size_t>(waitingBefore) ||
                               !p->running();
                    },
                    300s);
                std::this_thread::sleep_for(std::chrono::milliseconds(uniform(0, 4000)));
                where = "while closing";
                ++duringClose;
            }
        }
        ASSERT_TRUE(p->running()) << "the run ended before its kill\n" << TestFolder::read(t.log);
        p->kill();
        std::printf("trial %d: killed %s, %d waiting\n", trial, where.c_str(), t.waitingCount());
        std::fflush(stdout);
        t.add(4);
    }
    // The last run, to its end.
    auto p = t.start(true);
    ASSERT_TRUE(waitFor(*p, t.dir / "dump.txt", "panel1=", 600s)) << TestFolder::read(t.log);
    EXPECT_EQ(p->stop(30s), 0);
    const std::string bad = t.check();
    EXPECT_EQ(bad, "") << TestFolder::read(t.log);
    std::printf("job crash trials: %d kills (%d while building, %d while closing, %d at "
                "start-up), %zu documents, violations: %zu\n",
                trials, duringDocuments, duringClose, duringStartup, t.docs.size(),
                bad.empty() ? size_t{0} : countOf(bad, "\n"));
}

namespace {

// A kill placed at one operation of the real program (tests/tools/kill_at/kill_at.c).
struct Placement {
    const char* name;
    const char* op;   // open, rename, unlink or line
    const char* path; // a text of the path
    const char* line; // for line: its kind
    int n;            // the n-th matching call
    const char* when; // before or after it
};
constexpr Placement kPlacements[] = {
    // The copy renamed and taken by print production before the "handed off" line.
    {"renamed", "rename", "Produzione_DaStampare/~", "", 1, "after"},
    // The copy whole under its scratch name.
    {"whole", "line", ".lavoro", "K", 1, "after"},
    // A document's row written, its line not yet.
    {"row", "line", ".lavoro", "D", 3, "before"},
    // The closing outputs written.
    {"closed", "line", ".lavoro", "C", 1, "after"},
    // Handed off, the steps after it not yet done.
    {"sent", "line", ".lavoro", "X", 1, "after"},
    // The journal of a finished job about to go.
    {"removal", "unlink", ".lavoro", "", 1, "before"},
    // The resume's log line and mail given, its journal about to go: the second kill of a pair.
    {"resumed", "line", ".lavoro", "L", 1, "after"},
};

std::vector<std::string> killEnv(const Placement& p, const fs::path& mark) {
    return {std::string("VORN_KILL_OP=") + p.op,     std::string("VORN_KILL_PATH=") + p.path,
            std::string("VORN_KILL_LINE=") + p.line, "VORN_KILL_N=" + std::to_string(p.n),
            std::string("VORN_KILL_WHEN=") + p.when, "VORN_KILL_MARK=" + mark.string()};
}

// Runs the program with the kill placed; answers whether it was killed there.
bool killAt(Trials& t, const Placement& p, bool run) {
    const fs::path mark = t.dir / "killed.mark";
    fs::remove(mark);
    auto prog = t.start(false, killEnv(p, mark), run);
    if (!prog->started())
        return false;
    waitFor([&] { return !prog->running(); }, 300s);
    if (prog->running())
        prog->kill();
    return fs::exists(mark);
}

} // namespace

// The placements a run of the tests takes: VORN_JOB_PLACEMENTS names them (comma-separated, or
// "all"); the suite takes three, scripts/crash-trials.sh placed takes them all.
std::vector<Placement> chosenPlacements() {
    const char* chosen = std::getenv("VORN_JOB_PLACEMENTS");
    const std::string names = chosen && *chosen ? chosen : "renamed,row,resumed";
    std::vector<Placement> out;
    for (const Placement& p : kPlacements)
        if (names == "all" ||
            ("," + names + ",").find("," + std::string(p.name) + ",") != std::string::npos)
            out.push_back(p);
    return out;
}

class JobCrashPlacement : public ::testing::TestWithParam<Placement> {};

// A kill placed at one step of a job's closing and hand-off, in test mode, with print
// production taking every handed-off folder at once: after the restart every document is
// produced and handed off once, no waiting document has a row, each resumed job has one log
// line.
TEST_P(JobCrashPlacement, LosesAndDoublesNothing) {
    ASSERT_TRUE(fs::exists(kFaketime)) << "libfaketime is missing";
    const Placement& p = GetParam();
    Trials t;
    t.startConsumer();
    t.add(5);
    if (std::string_view(p.name) == "resumed") {
        // The first kill leaves a job to finish; the second comes within its resume.
        ASSERT_TRUE(killAt(t, kPlacements[3], true)) << TestFolder::read(t.log);
        ASSERT_TRUE(killAt(t, p, false)) << TestFolder::read(t.log);
    } else {
        ASSERT_TRUE(killAt(t, p, true)) << "not killed at " << p.name << "\n"
                                        << TestFolder::read(t.log);
    }
    // Start-up alone: what the kill left is finished or taken back.
    auto up = t.start(true, {}, false);
    ASSERT_TRUE(waitFor(*up, t.dir / "dump.txt", "panel1=", 300s)) << TestFolder::read(t.log);
    EXPECT_EQ(up->stop(30s), 0);
    EXPECT_EQ(t.rowsOfWaiting(), "");
    auto last = t.start(true);
    ASSERT_TRUE(waitFor(*last, t.dir / "dump.txt", "panel1=", 600s)) << TestFolder::read(t.log);
    EXPECT_EQ(last->stop(30s), 0);
    const std::string bad = t.check();
    EXPECT_EQ(bad, "") << TestFolder::read(t.log);
    std::printf("placed kill %s: %zu documents, violations: %zu\n", p.name, t.docs.size(),
                bad.empty() ? size_t{0} : countOf(bad, "\n"));
    std::fflush(stdout);
}

INSTANTIATE_TEST_SUITE_P(Closing, JobCrashPlacement, ::testing::ValuesIn(chosenPlacements()),
                         [](const ::testing::TestParamInfo<Placement>& i) {
                             return std::string(i.param.name);
                         });
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(JobCrashPlacement);

namespace {

// The journal folder or the backup folders stop taking changes in the middle of a run (made
// immutable) and are mended before the next one: the run says so, nothing is made twice, nothing
// is lost, and no later start-up finishes a job again.
void failingFolderTrial(bool journalFolder) {
    ASSERT_TRUE(fs::exists(kFaketime)) << "libfaketime is missing";
    Trials t;
    t.add(6);
    const fs::path folder = journalFolder ? t.dir / "____lavori" : t.intake / "_backup";
    const auto chattr = [&](const char* flag) {
        const std::string cmd =
            std::string("chattr -R ") + flag + " '" + folder.string() + "' 2>/dev/null";
        return std::system(cmd.c_str()) == 0;
    };
    auto p = t.start(true);
    ASSERT_TRUE(p->started());
    // Once the first print file is there, the folder and everything in it stop changing.
    ASSERT_TRUE(waitFor([&] { return t.printFiles() > 0 || !p->running(); }, 300s));
    ASSERT_TRUE(fs::exists(folder));
    if (!chattr("+i"))
        GTEST_SKIP() << "no immutable files here";
    const bool ended = waitFor(*p, t.dir / "dump.txt", "panel1=", 600s);
    chattr("-i");
    ASSERT_TRUE(ended) << TestFolder::read(t.log);
    EXPECT_EQ(p->stop(30s), 0);
    EXPECT_NE(TestFolder::read(t.log).find(journalFolder ? "giornale del lavoro non scritto"
                                                         : "documenti non spostati"),
              std::string::npos)
        << TestFolder::read(t.log);
    auto last = t.start(true);
    ASSERT_TRUE(waitFor(*last, t.dir / "dump.txt", "panel1=", 600s)) << TestFolder::read(t.log);
    EXPECT_EQ(last->stop(30s), 0);
    const std::string bad = t.check();
    EXPECT_EQ(bad, "") << TestFolder::read(t.log);
}

} // namespace

TEST(JobCrashTrial, AJournalFolderThatFailsMidRunIsMendedWithoutDoubles) {
    failingFolderTrial(true);
}

TEST(JobCrashTrial, ABackupFolderThatFailsMidRunIsMendedWithoutDoubles) {
    failingFolderTrial(false);
}
