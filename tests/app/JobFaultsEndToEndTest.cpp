// Job runs of the real program (test mode, scripted operator, fake clock) meeting a failing
// environment: the hot folder gone while the documents are built, the hot folder full, the
// output share full while the job closes, the production database locked while documents are
// built. Each run must leave no document half-way and report no failure as success; the job
// is finished, and handed off once, when the fault has gone and the server starts again.
#include "tests/app/job_documents.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <set>
#include <sys/mount.h>
#include <thread>

using vorn::test::TestFolder;
using namespace vorn::test::e2e;

namespace {

struct Site {
    TestFolder dir;
    fs::path shares = dir / "shares";
    fs::path intake = shares / "intake" / "qmz_ftp";
    fs::path hot = shares / "job" / "Produzione_DaStampare";
    fs::path log = dir / "2025-12-16_VornServer_ZIRA.log";
    fs::path transcript = dir / "transcript.txt";
    fs::path db = dir / "VornSERVER_ZIRA.mdb";
    std::vector<WaitingDocument> docs;
    int minute = 7 * 60;

    // `smart` SMART documents (client OX, no cover) and `jolb` JOLB MARKET ones (cover sheets).
    Site(int smart, int jolb) {
        jobProgramFolder(dir, {"NA", "JO", "OX"});
        const std::string schema =
            std::string(VORN_SOURCE_DIR) + "/backoffice/schema/production_db.sql";
        if (std::system(("sqlite3 '" + db.string() + "' < '" + schema + "'").c_str()) != 0)
            throw std::runtime_error("sqlite3 could not make the production database");
        for (int n = 1; n <= smart + jolb; ++n)
            docs.push_back({n, n <= smart ? "SM" : "JK", n <= smart ? "OX" : "JO", 12, 0, 0,
                            n <= smart ? 0 : 1, "CLIENTE", "", "VIA ROMA 1", ""});
        for (const WaitingDocument& d : docs)
            d.write(intake);
    }
    // A start of the server under a running clock, four minutes after the one before; `stop`,
    // when given, preloads the kill library with these settings (tests/tools/kill_at).
    std::unique_ptr<Program> start(const std::string& actions, const std::string& answers,
                                   const std::vector<std::string>& stop = {}) {
        char at[32];
        std::snprintf(at, sizeof at, "@2025-12-16 %02d:%02d:00", minute / 60, minute % 60);
        minute += 4;
        std::vector<std::string> env = operatorRun(dir, actions, answers, at);
        if (!stop.empty()) {
            for (std::string& e : env)
                if (e.rfind("LD_PRELOAD=", 0) == 0)
                    e += ":" + std::string(VORN_BINARY_DIR) + "/tests/tools/libvorn_kill_at.so";
            env.insert(env.end(), stop.begin(), stop.end());
        }
        auto p = std::make_unique<Program>(dir / "vornserver", env);
        EXPECT_TRUE(p->started());
        return p;
    }
    size_t printFilesBelow(const fs::path& root) const {
        size_t n = 0;
        for (const fs::path& p : regularFilesBelow(root)) {
            const std::string name = p.filename().string();
            n += name.size() > 7 && name[6] == '_' && name.ends_with("_doc.pdf");
        }
        return n;
    }
    std::string logText() const { return TestFolder::read(log); }
    bool journals() const {
        return fs::exists(dir / "____lavori") && !fs::is_empty(dir / "____lavori");
    }
    bool produced(const WaitingDocument& d) const {
        return !fs::exists(intake / (d.stem() + ".txt")) &&
               !fs::exists(intake / (d.stem() + ".pdf"));
    }
    bool waitingUntouched(const WaitingDocument& d) const {
        return fs::exists(intake / (d.stem() + ".txt")) &&
               fs::exists(intake / (d.stem() + ".pdf")) &&
               fs::exists(intake / (d.clsid() + ".001")) &&
               !fs::exists(intake / (d.clsid() + ".002"));
    }
    // Handed off: one folder per job in the hot folder, none under a scratch name, each
    // document's print file in exactly one of them.
    std::string handedOffOnce(size_t jobs) const {
        std::string bad;
        size_t sets = 0;
        for (const auto& e : fs::directory_iterator(hot)) {
            ++sets;
            if (e.path().filename().string().starts_with("~"))
                bad += "scratch copy " + e.path().filename().string() + "\n";
        }
        if (sets != jobs)
            bad += std::to_string(sets) + " folders in the hot folder\n";
        for (const WaitingDocument& d : docs) {
            size_t n = 0;
            for (const fs::path& p : regularFilesBelow(hot))
                n += p.filename().string().ends_with("_" + d.stem() + ".pdf");
            if (n != 1 || !produced(d))
                bad += d.stem() + ": " + std::to_string(n) + " print files handed off\n";
        }
        if (journals())
            bad += "journal left\n";
        return bad;
    }
};

const std::string kRun = "menu sTEST\nmenu f_JOBS\n";
// Each wait of a run: a sanitizer build on a loaded machine takes minutes where a quiet main
// build takes seconds; a passing run waits only for what it needs.
constexpr auto kLimit = 480s;

// A run once the production database takes rows again: every document built once, with one
// row, and `sets` job folders handed off in all.
void finishOnceTheDatabaseTakesRows(Site& site, size_t sets) {
    auto p = site.start(kRun + "dump " + (site.dir / "d2.txt").string() + "\n", "text:dmo\nOK\n");
    ASSERT_TRUE(waitFor(*p, site.dir / "d2.txt", "panel1=", kLimit)) << site.logText();
    EXPECT_EQ(p->stop(20s), 0);
    EXPECT_EQ(site.handedOffOnce(sets), "");
    const std::string after = vorn::test::sqlite3(site.db, "SELECT clsid FROM Posta");
    for (const WaitingDocument& d : site.docs)
        EXPECT_EQ(countOf(after, d.clsid()), 1u) << d.stem();
}

// Another writer's exclusive lock on the database, taken while the program is held (SIGSTOP), so
// that the run cannot reach its last document first however the two are scheduled. When the
// held program is itself in the middle of a row, the lock is refused: the program goes on a
// moment and the lock is tried again. The sqlite3 shell keeps the lock while its input stays
// open; nullptr when it could not be taken.
FILE* holdDatabase(const fs::path& db, Program& p) {
    const fs::path said = db.parent_path() / "lock.out";
    for (int attempt = 0; attempt < 50; ++attempt) {
        if (!p.hold(true))
            return nullptr;
        fs::remove(said);
        FILE* lock = ::popen(
            ("sqlite3 -bail '" + db.string() + "' > '" + said.string() + "' 2>&1").c_str(), "w");
        if (!lock)
            break;
        std::fputs(".timeout 200\nBEGIN EXCLUSIVE;\nSELECT 'HELD';\n", lock);
        std::fflush(lock);
        std::string out;
        waitFor(
            [&] {
                out = TestFolder::read(said);
                return out.find("HELD") != std::string::npos ||
                       out.find("error") != std::string::npos ||
                       out.find("Error") != std::string::npos;
            },
            30s);
        p.hold(false);
        if (out.find("HELD") != std::string::npos)
            return lock;
        ::pclose(lock);
        std::this_thread::sleep_for(20ms);
    }
    p.hold(false);
    return nullptr;
}

} // namespace

TEST(JobFaultsEndToEnd, AHotFolderGoneMidRunIsHandedOffOnceWhenItIsBack) {
    ASSERT_TRUE(fs::exists(kFaketime)) << "libfaketime is missing";
    Site site(4, 0);
    const fs::path gone = site.shares / "job" / "gone";
    {
        // Two runs: the hot folder goes once the first print file is there; the second run
        // tries the hand-off again and fails again, without a second box.
        auto p = site.start(kRun + "dump " + (site.dir / "d1.txt").string() +
                                "\nmenu f_JOBS\ndump " + (site.dir / "d2.txt").string() + "\n",
                            "text:dmo\nOK\nOK\n");
        ASSERT_TRUE(waitFor([&] { return site.printFilesBelow(site.shares / "vorn") > 0; }, kLimit))
            << site.logText();
        fs::rename(site.hot, gone);
        ASSERT_TRUE(waitFor(*p, site.dir / "d2.txt", "panel1=", kLimit)) << site.logText();
        EXPECT_EQ(p->stop(20s), 0);
    }
    const std::string log = site.logText();
    // The first run reports the job not sent; the second tries again before its scan.
    EXPECT_EQ(countOf(log, "             : SM (TrelPRINT) commessa non inviata!"), 1u) << log;
    EXPECT_EQ(countOf(log, "_OXEL non inviata!"), 2u) << log;
    EXPECT_EQ(countOf(log, "dati esportati correttamente"), 0u) << log;
    const std::string t = TestFolder::read(site.transcript);
    EXPECT_EQ(countOf(t, "Invio commessa | La commessa 000000 non "), 1u) << t;
    // The documents are produced and their job waits to be handed off.
    for (const WaitingDocument& d : site.docs)
        EXPECT_TRUE(site.produced(d)) << d.stem();
    EXPECT_TRUE(site.journals());

    // The hot folder back, the server started: the job is handed off at start-up.
    fs::rename(gone, site.hot);
    auto p = site.start("dump " + (site.dir / "d3.txt").string() + "\n", "");
    ASSERT_TRUE(waitFor(*p, site.dir / "d3.txt", "panel1=", kLimit)) << site.logText();
    EXPECT_EQ(p->stop(20s), 0);
    EXPECT_EQ(site.handedOffOnce(1), "");
    EXPECT_EQ(countOf(site.logText(), " completato e inviato (4 documenti)"), 1u) << site.logText();
}

TEST(JobFaultsEndToEnd, AFullHotFolderTakesNoPartOfAJob) {
    ASSERT_TRUE(fs::exists(kFaketime)) << "libfaketime is missing";
    Site site(3, 0);
    // A hot folder with room for much less than the job.
    ASSERT_EQ(::mount("tmpfs", site.hot.c_str(), "tmpfs", 0, "size=64k"), 0)
        << "mount a tmpfs (as root): " << std::strerror(errno);
    struct Unmount {
        fs::path at;
        ~Unmount() { ::umount2(at.c_str(), MNT_DETACH); }
    } unmount{site.hot};
    {
        auto p =
            site.start(kRun + "dump " + (site.dir / "d1.txt").string() + "\n", "text:dmo\nOK\n");
        ASSERT_TRUE(waitFor(*p, site.dir / "d1.txt", "panel1=", kLimit)) << site.logText();
        EXPECT_EQ(p->stop(20s), 0);
    }
    EXPECT_EQ(countOf(site.logText(), "             : SM (TrelPRINT) commessa non inviata!"), 1u)
        << site.logText();
    // Nothing of the job stands in the hot folder, not even under its scratch name.
    EXPECT_TRUE(fs::is_empty(site.hot));
    EXPECT_TRUE(site.journals());

    // Room again: the job goes at the next start.
    ASSERT_EQ(::umount2(site.hot.c_str(), 0), 0);
    auto p = site.start("dump " + (site.dir / "d2.txt").string() + "\n", "");
    ASSERT_TRUE(waitFor(*p, site.dir / "d2.txt", "panel1=", kLimit)) << site.logText();
    EXPECT_EQ(p->stop(20s), 0);
    EXPECT_EQ(site.handedOffOnce(1), "");
}

TEST(JobFaultsEndToEnd, AFullOutputShareKeepsTheJobBackUntilItsOutputsAreWritten) {
    ASSERT_TRUE(fs::exists(kFaketime)) << "libfaketime is missing";
    Site site(4, 0);
    // The SMART jobs' output root lies below shares/vorn/qmz_ftp.
    const fs::path share = site.shares / "vorn" / "qmz_ftp";
    ASSERT_EQ(::mount("tmpfs", share.c_str(), "tmpfs", 0, "size=8m"), 0)
        << "mount a tmpfs (as root): " << std::strerror(errno);
    struct Unmount {
        fs::path at;
        ~Unmount() { ::umount2(at.c_str(), MNT_DETACH); }
    } unmount{share};
    const fs::path filler = share / "filler.bin";
    {
        // The program is stopped right after the last document's journal line, when every print
        // file is there; the share fills up there, and the run goes on: the volume, the box
        // labels and the postcards cannot be written.
        const fs::path mark = site.dir / "stopped.mark";
        auto p = site.start(
            kRun + "dump " + (site.dir / "d1.txt").string() + "\n", "text:dmo\nOK\n",
            {"VORN_KILL_OP=line", "VORN_KILL_LINE=D", "VORN_KILL_N=4", "VORN_KILL_WHEN=after",
             "VORN_KILL_SIGNAL=STOP", "VORN_KILL_MARK=" + mark.string()});
        ASSERT_TRUE(waitFor([&] { return fs::exists(mark) || !p->running(); }, kLimit));
        ASSERT_TRUE(fs::exists(mark)) << site.logText();
        ASSERT_EQ(site.printFilesBelow(share), site.docs.size()) << site.logText();
        FILE* f = std::fopen(filler.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        const std::string block(4096, 'x');
        while (std::fwrite(block.data(), 1, block.size(), f) == block.size() && std::fflush(f) == 0)
            ;
        std::fclose(f);
        ::kill(p->pid(), SIGCONT);
        ASSERT_TRUE(waitFor(*p, site.dir / "d1.txt", "panel1=", kLimit)) << site.logText();
        EXPECT_EQ(p->stop(20s), 0);
    }
    const std::string log = site.logText();
    EXPECT_EQ(countOf(log, "dati esportati correttamente"), 0u) << log;
    EXPECT_EQ(countOf(log, "             : SM (uscite) file del lavoro non scritti"), 1u) << log;
    EXPECT_TRUE(fs::is_empty(site.hot));
    EXPECT_TRUE(site.journals());

    // Room again: at the next start the outputs are made again and the job goes, its
    // acceptance file and CSV naming every document once and a single set of volumes.
    fs::remove(filler);
    auto p = site.start("dump " + (site.dir / "d2.txt").string() + "\n", "");
    ASSERT_TRUE(waitFor(*p, site.dir / "d2.txt", "panel1=", kLimit)) << site.logText();
    EXPECT_EQ(p->stop(20s), 0);
    EXPECT_EQ(site.handedOffOnce(1), "");
    size_t volumes = 0;
    std::string gu, csv;
    for (const fs::path& f : regularFilesBelow(site.hot)) {
        const std::string n = f.filename().string();
        volumes += n.find("_doc_008_") != std::string::npos;
        if (n.ends_with(".GU"))
            gu += TestFolder::read(f);
        if (n.ends_with("_VornSeRVer.CSV"))
            csv += TestFolder::read(f);
    }
    EXPECT_EQ(volumes, 1u);
    for (const WaitingDocument& d : site.docs) {
        EXPECT_EQ(countOf(gu, d.code() + "|"), 1u) << d.stem() << "\n" << gu;
        size_t rows = 0;
        for (size_t at = csv.find(d.clsid()); at != std::string::npos;
             at = csv.find(d.clsid(), csv.find("\r\n", at)))
            ++rows;
        EXPECT_EQ(rows, 1u) << d.stem() << "\n" << csv;
    }
}

TEST(JobFaultsEndToEnd, ALockedProductionDatabaseStopsTheRunBeforeADocumentMoves) {
    ASSERT_TRUE(fs::exists(kFaketime)) << "libfaketime is missing";
    Site site(16, 2);
    FILE* lock = nullptr;
    {
        auto p =
            site.start(kRun + "dump " + (site.dir / "d1.txt").string() + "\n", "text:dmo\nOK\n");
        // Another writer holds the database once two documents are built.
        ASSERT_TRUE(
            waitFor([&] { return site.printFilesBelow(site.shares / "vorn") >= 2; }, kLimit))
            << site.logText();
        lock = holdDatabase(site.db, *p);
        ASSERT_NE(lock, nullptr) << "the database lock was never taken";
        ASSERT_TRUE(waitFor(*p, site.dir / "d1.txt", "panel1=", kLimit)) << site.logText();
        EXPECT_EQ(p->stop(20s), 0);
    }
    ::pclose(lock);
    const std::string log = site.logText();
    const std::string t = TestFolder::read(site.transcript);
    // One box and one log line; the run stops: the JOLB job is not built.
    EXPECT_EQ(countOf(t, "extractCSV | Impossibile scrivere nel database di produzione."), 1u) << t;
    EXPECT_EQ(countOf(log, "database di produzione non scrivibile"), 1u) << log;
    EXPECT_EQ(countOf(log, "             : SM (DB) impossibile scrivere nel database"), 1u) << log;
    EXPECT_EQ(countOf(log, "extractCSV: JO START"), 0u) << log;
    // Every document is produced with its row, or waiting untouched without one.
    const std::string rows = vorn::test::sqlite3(site.db, "SELECT clsid FROM Posta");
    size_t producedNow = 0;
    for (const WaitingDocument& d : site.docs) {
        const bool row = rows.find(d.clsid()) != std::string::npos;
        if (site.produced(d)) {
            ++producedNow;
            EXPECT_TRUE(row) << d.stem() << " produced without its row";
        } else {
            EXPECT_TRUE(site.waitingUntouched(d)) << d.stem();
        }
    }
    EXPECT_GE(producedNow, 1u);
    EXPECT_LT(producedNow, 16u);

    finishOnceTheDatabaseTakesRows(site, 3);
}

TEST(JobFaultsEndToEnd, AReadOnlyProductionDatabaseMovesNoDocument) {
    ASSERT_TRUE(fs::exists(kFaketime)) << "libfaketime is missing";
    Site site(3, 1);
    // The database on a file system mounted read-only (root writes through file modes).
    const fs::path mnt = site.dir / "rodb";
    fs::create_directories(mnt);
    ASSERT_EQ(::mount("tmpfs", mnt.c_str(), "tmpfs", 0, "size=4m"), 0)
        << "mount a tmpfs (as root): " << std::strerror(errno);
    struct Unmount {
        fs::path at;
        ~Unmount() { ::umount2(at.c_str(), MNT_DETACH); }
    } unmount{mnt};
    fs::copy_file(site.db, mnt / "db.mdb");
    fs::remove(site.db);
    fs::create_symlink(mnt / "db.mdb", site.db);
    ASSERT_EQ(::mount(nullptr, mnt.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, "size=4m"), 0)
        << std::strerror(errno);
    {
        auto p =
            site.start(kRun + "dump " + (site.dir / "d1.txt").string() + "\n", "text:dmo\nOK\n");
        ASSERT_TRUE(waitFor(*p, site.dir / "d1.txt", "panel1=", kLimit)) << site.logText();
        EXPECT_EQ(p->stop(20s), 0);
    }
    const std::string log = site.logText();
    EXPECT_EQ(countOf(TestFolder::read(site.transcript), "extractCSV | Impossibile "), 1u);
    EXPECT_EQ(countOf(log, "             : SM (DB) impossibile scrivere nel database"), 1u) << log;
    EXPECT_EQ(countOf(log, "extractCSV: JO START"), 0u) << log;
    for (const WaitingDocument& d : site.docs)
        EXPECT_TRUE(site.waitingUntouched(d)) << d.stem();
    EXPECT_TRUE(fs::is_empty(site.hot));

    // Writable again (a copy in its place): every document is built once.
    ASSERT_EQ(::mount(nullptr, mnt.c_str(), nullptr, MS_REMOUNT, "size=4m"), 0);
    finishOnceTheDatabaseTakesRows(site, 2);
}
