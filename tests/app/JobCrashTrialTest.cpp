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
// documents waiting at the start (16); scripts/crash-trials.sh jobs N runs more. Each trial
// prints one line: where it was killed and the documents still waiting after it.
#include "tests/app/job_documents.h"

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <set>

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
    fs::path db = dir / "VornSERVER_ZIRA.mdb";
    fs::path log = dir / "2025-12-16_VornServer_ZIRA.log";
    std::vector<WaitingDocument> docs;
    std::vector<std::string> names, streets;
    int minute = 60; // the fake clock of the next start, in minutes after midnight

    Trials() {
        names.reserve(4000);
        streets.reserve(4000);
        jobProgramFolder(dir, {"NA", "JO", "QS", "OX"});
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
    std::unique_ptr<Program> start(bool dump) {
        char at[32];
        std::snprintf(at, sizeof at, "@2025-12-16 %02d:%02d:00", minute / 60, minute % 60);
        minute += 4;
        std::string actions = "menu sTEST\nmenu f_JOBS\n";
        if (dump)
            actions += "dump " + (dir / "dump.txt").string() + "\n";
        fs::remove(dir / "dump.txt");
        return std::make_unique<Program>(dir / "vornserver",
                                         operatorRun(dir, actions, "text:dmo\nOK\n", at));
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
        for (const auto& set : fs::directory_iterator(hot)) {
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
