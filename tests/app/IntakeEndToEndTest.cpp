// The intake of the real program in a scratch program folder, scans started by the scripted
// operator (F2, "Aggiorna i documenti in attesa"): a document whose take-over cannot finish (its
// metadata file cannot be replaced) keeps the one code it took, with one log line and one alert
// mail; a name holding "\" stays where it is with one log line; partner pools without a code file
// raise nothing at start-up; the SMTP login without TLS is logged once; a production database that
// cannot be written holds new documents back, said once, until it can; a metadata file over its
// limit is refused once without being read; a FIFO or a link planted at a metadata file or a PDF is
// refused once before a code is taken, and SIGTERM still ends the server; a letter whose page
// tree's /Count lies is listed and recorded with the pages it has. Mails go to the loopback sink.
#include "support/program_folder.h"

#include "platform/list_table.h"
#include "platform/net/mail_sink.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <sys/stat.h>

using namespace vorn::test::e2e;
using vorn::test::TestFolder;
namespace vt = vorn::testing;

namespace {

std::string clsid(int n) {
    char b[16];
    std::snprintf(b, sizeof b, "%012d", n);
    return std::string("C0000000-0000-0000-0000-") + b;
}

// NAME of a pair whose characters 52 to 58 are "_TT_CC_".
std::string pairName(int n, const std::string& tariff, const std::string& client) {
    return clsid(n) + "_20251216070000_" + tariff + "_" + client + "_doc";
}

std::string marketPool(int count) {
    std::string out;
    for (int i = 0; i < count; ++i)
        out += std::to_string(30000000000LL + i) + "\r\n";
    return out;
}

size_t countLines(const std::vector<std::string>& lines, const std::string& part) {
    return static_cast<size_t>(std::count_if(lines.begin(), lines.end(), [&](const auto& l) {
        return l.find(part) != std::string::npos;
    }));
}

// A program folder whose mails go to the sink, addressed with a tag of the test, in manual
// mode (no timer scans) unless `impostazioni` says otherwise, with a MARKET pool of 150 codes.
struct IntakeProgram {
    vt::MailSink sink = vt::mailSinkFromEnv();
    std::string tag = vt::uniqueTag("intake");
    ProgramFolder f;
    fs::path intake = f.dir / "shares" / "intake" / "qmz_ftp";

    explicit IntakeProgram(const std::string& impostazioni = "avviARE=0\r\n")
        : f(true,
            "[Notifiche]\r\nsenderSMTP=127.0.0.1\r\nsenderPORT=" + std::to_string(sink.port) +
                "\r\nsenderMAIL=" + sink.user + "\r\nsenderPSWD=" + sink.pass + "\r\nmailNOT1=" +
                tag + "@test.invalid\r\nmailWNG1=" + tag + "@test.invalid\r\nnotifySTOP=1\r\n",
            impostazioni) {
        TestFolder::write(f.dir / "____trk_MARKET_JO" / "VornServer_ZIRA_Track_JO_BUSTE.dat",
                          marketPool(150));
    }
    // Runs the actions (then "close"), answering the close question.
    void run(const std::string& actions) {
        TestFolder::write(f.dir / "actions.txt", actions + "close\n");
        TestFolder::write(f.dir / "answers.txt", "OK\n");
        auto p = f.start("t.txt", "", {{"VORN_ACTIONS", (f.dir / "actions.txt").string()}});
        Reaper r{p.get()};
        const auto end = waitExit(*p, 120s);
        ASSERT_TRUE(end.has_value()) << f.read("t.txt");
        ASSERT_EQ(end->exitCode, 0) << f.read("t.txt");
    }
    std::string used() const {
        return f.read("____trk_MARKET_JO/VornServer_ZIRA_Track_JO_BUSTE_USATI.dat");
    }
    std::string pool() const {
        return f.read("____trk_MARKET_JO/VornServer_ZIRA_Track_JO_BUSTE.dat");
    }
    std::vector<std::string> subjects() const {
        std::vector<std::string> out;
        for (const auto& m : vt::readMails(sink, tag))
            out.push_back(m["subject"].get<std::string>());
        return out;
    }
};

} // namespace

namespace {

// Makes a file unwritable even for root (the immutable attribute) until destruction.
struct ImmutableFile {
    fs::path file;
    explicit ImmutableFile(fs::path f) : file(std::move(f)) { set(true); }
    ~ImmutableFile() { set(false); }
    void set(bool on) const {
        const auto r = vorn::test::runTool({"chattr", on ? "+i" : "-i", file.string()},
                                           vorn::test::Stderr::Merge);
        if (r.exitCode != 0)
            ADD_FAILURE() << "chattr failed: " << r.out;
    }
};

size_t countFiles(const fs::path& folder, const std::string& ending) {
    size_t n = 0;
    for (const auto& e : fs::directory_iterator(folder))
        n += e.path().filename().string().ends_with(ending) ? 1 : 0;
    return n;
}

} // namespace

TEST(IntakeEndToEnd, AStuckTakeOverUsesOneCodeHoweverManyScansPass) {
    IntakeProgram p;
    const std::string stuck = pairName(1, "JA", "JO");
    writeWaitingPair(p.intake, stuck);
    const std::string asWritten = p.f.read("shares/intake/qmz_ftp/" + stuck + ".txt");
    {
        // The metadata file cannot be replaced (immutable, even for root).
        const ImmutableFile held(p.intake / (stuck + ".txt"));
        // Start-up scans once, the operator four times more.
        p.run("menu f_LEGGI\nmenu f_LEGGI\nmenu f_LEGGI\nmenu f_LEGGI\ndump " +
              (p.f.dir / "dump.txt").string() + "\n");
    }

    const std::string used = p.used(), pool = p.pool();
    EXPECT_EQ(std::count(used.begin(), used.end(), '\n'), 1) << used;
    EXPECT_EQ(used.substr(0, 13), "300000000003;") << used;
    EXPECT_EQ(std::count(pool.begin(), pool.end(), '\n'), 149);
    // No receipt claims the code; the record is as it came.
    EXPECT_EQ(p.f.read("shares/intake/qmz_ftp/" + stuck + ".txt"), asWritten);
    EXPECT_FALSE(fs::exists(p.intake / (clsid(1) + ".001")));
    const auto log = p.f.log();
    EXPECT_EQ(countLines(log, "NON PRESO IN CARICO, impossibile riscrivere il file dei metadati "
                              "(codice |300000000003|)"),
              1u);
    const auto subjects = p.subjects();
    EXPECT_EQ(std::count_if(subjects.begin(), subjects.end(),
                            [](const std::string& s) {
                                return s.find("DOCUMENTO NON PRESO IN CARICO") != std::string::npos;
                            }),
              1)
        << subjects.size();
    EXPECT_NE(p.f.read("dump.txt").find("[lvwFILE] rows=0\n"), std::string::npos);
}

TEST(IntakeEndToEnd, ABackslashNameAbsentPartnerFilesAndTheLoginWithoutTls) {
    IntakeProgram p;
    const std::string odd = clsid(2) + "\\x_20251216070000_JA_JO_doc";
    writeWaitingPair(p.intake, odd);
    const std::string plain = pairName(3, "JA", "JO");
    writeWaitingPair(p.intake, plain);
    p.run("menu f_LEGGI\nmenu f_LEGGI\ndump " + (p.f.dir / "dump.txt").string() + "\n");

    // The plain pair is taken over once; the "\" pair is left where it is, said once.
    EXPECT_TRUE(fs::is_regular_file(p.intake / (clsid(3) + ".001")));
    const std::string used = p.used();
    EXPECT_EQ(std::count(used.begin(), used.end(), '\n'), 1) << used;
    std::vector<std::string> names;
    for (const auto& e : fs::recursive_directory_iterator(p.f.dir / "shares"))
        names.push_back(e.path().filename().string());
    EXPECT_EQ(std::count_if(names.begin(), names.end(),
                            [](const std::string& n) { return n.ends_with(".001"); }),
              1);
    EXPECT_TRUE(fs::exists(p.intake / (odd + ".pdf")));
    EXPECT_TRUE(fs::exists(p.intake / (odd + ".txt")));
    const auto log = p.f.log();
    EXPECT_EQ(countLines(log, "nome di file non gestibile |" + odd + ".pdf|"), 1u);

    // No partner pool has a code file: no count line, no alert, the list keeps its colour.
    EXPECT_EQ(countLines(log, "Tavorgano"), 0u);
    const std::string dump = p.f.read("dump.txt");
    EXPECT_NE(dump.find("[lvwFILE] rows=1\n"), std::string::npos);
    const size_t at = dump.find("[lvwFILE] rows=1\n");
    ASSERT_NE(at, std::string::npos);
    EXPECT_EQ(
        dump.substr(dump.find("backcolor=", at))
            .substr(0, dump.find('\n', dump.find("backcolor=", at)) - dump.find("backcolor=", at)),
        "backcolor=" + std::to_string(vorn::platform::ListTable::kWindowBackground));
    for (const auto& s : p.subjects())
        EXPECT_EQ(s.find("MANCANO CODICI"), std::string::npos) << s;

    // The sink offers no TLS: the start and stop notices went, and the log said so once.
    EXPECT_GE(p.subjects().size(), 2u);
    EXPECT_EQ(countLines(log, "SMTP: il server 127.0.0.1 non offre TLS, l'accesso " + p.sink.user +
                                  " viaggia in chiaro"),
              1u);
}

TEST(IntakeEndToEnd, AnUnwritableProductionDatabaseHoldsTheDocumentsBackUntilItIsWritable) {
    // Automatic mode: the timer scans every 2.5 s besides the start-up scan and the operator's.
    IntakeProgram p("timerMS=2500\r\navviARE=1\r\nautoSFTP=0\r\n");
    const fs::path db = p.f.dir / "VornSERVER_ZIRA.mdb";
    ASSERT_EQ(vorn::test::shell("sqlite3 '" + db.string() +
                                "' < '" VORN_SOURCE_DIR
                                "/backoffice/schema/production_db.sql' && echo ok"),
              "ok\n");
    for (int n = 11; n <= 13; ++n)
        writeWaitingPair(p.intake, pairName(n, "JA", "JO"));
    auto readOnly = std::make_unique<ImmutableFile>(db);

    const fs::path clock = p.f.dir / "faketime.txt";
    freezeClock(clock, "2026-03-10 10:00:00");
    const fs::path dump = p.f.dir / "dump.txt";
    TestFolder::write(p.f.dir / "actions.txt",
                      "menu f_LEGGI\nmenu f_LEGGI\nmenu f_LEGGI\ndump " + dump.string() + "\n");
    auto run = p.f.start("t.txt", "",
                         {{"VORN_ACTIONS", (p.f.dir / "actions.txt").string()},
                          {"LD_PRELOAD", kFaketime},
                          {"FAKETIME_TIMESTAMP_FILE", clock.string()},
                          {"FAKETIME_NO_CACHE", "1"},
                          {"FAKETIME_DONT_FAKE_MONOTONIC", "1"}});
    Reaper reaper{run.get()};
    ASSERT_TRUE(waitFor([&] { return fs::exists(dump) || run->poll(); }, 90s)) << p.f.read("t.txt");
    ASSERT_TRUE(fs::exists(dump)) << p.f.read("t.txt");
    const auto warnings = [&] {
        const auto s = p.subjects();
        return std::count_if(s.begin(), s.end(), [](const std::string& subject) {
            return subject.find("DATABASE DI PRODUZIONE NON SCRIVIBILE") != std::string::npos;
        });
    };
    ASSERT_TRUE(waitFor([&] { return warnings() >= 1; }, 60s))
        << TestFolder::read(vorn::test::newestDailyLog(p.f.dir.path())) << p.f.read("t.txt");

    // Held back: no receipt, no code spent, nothing listed; said once for all the scans.
    EXPECT_EQ(countFiles(p.intake, ".001"), 0u);
    EXPECT_EQ(p.used(), "");
    const std::string pool = p.pool();
    EXPECT_EQ(std::count(pool.begin(), pool.end(), '\n'), 150);
    EXPECT_NE(p.f.read("dump.txt").find("[lvwFILE] rows=0\n"), std::string::npos);
    EXPECT_EQ(countLines(p.f.log(), "database di produzione non scrivibile"), 1u);
    EXPECT_EQ(countOf(p.f.read("t.txt"), "Il database di produzione non si pu"), 1u)
        << p.f.read("t.txt");

    // Writable again: the next scans take each document over once, with its row.
    readOnly.reset();
    ASSERT_TRUE(waitFor(
        [&] {
            return countFiles(p.intake, ".001") == 3 &&
                   countLines(p.f.log(), "database di produzione di nuovo scrivibile") == 1;
        },
        60s))
        << p.f.read("t.txt");
    ::kill(run->pid(), SIGTERM);
    ASSERT_TRUE(waitExit(*run, 60s).has_value());

    const std::string used = p.used();
    EXPECT_EQ(std::count(used.begin(), used.end(), '\n'), 3) << used;
    EXPECT_EQ(vorn::test::sqlite3(db, "SELECT COUNT(*), COUNT(DISTINCT clsid), COUNT(DISTINCT "
                                      "trackcode) FROM Posta_BACKUP"),
              "3|3|3\n");
    for (int n = 11; n <= 13; ++n) {
        const std::string receipt = p.f.read("shares/intake/qmz_ftp/" + clsid(n) + ".001");
        const std::string code = receipt.substr(receipt.find("\r\n") + 2, 12);
        EXPECT_EQ(vorn::test::sqlite3(db, "SELECT trackcode FROM Posta_BACKUP WHERE clsid = '" +
                                              clsid(n) + "'"),
                  code + "\n");
    }
    const auto all = p.f.log();
    EXPECT_EQ(countLines(all, "database di produzione non scrivibile"), 1u);
    EXPECT_EQ(countLines(all, "database di produzione di nuovo scrivibile"), 1u);
    EXPECT_EQ(warnings(), 1);
}

TEST(IntakeEndToEnd, AnOversizedMetadataFileIsRefusedOnceWithoutReadingIt) {
    IntakeProgram p;
    const std::string big = pairName(21, "JA", "JO");
    writeWaitingPair(p.intake, big);
    // 2 GiB that read whole would fill the memory; sparse, so they cost no disk.
    fs::resize_file(p.intake / (big + ".txt"), uint64_t{2} << 30);
    writeWaitingPair(p.intake, pairName(22, "JA", "JO"));
    writeWaitingPair(p.intake, pairName(23, "JA", "JO"));

    const fs::path dump = p.f.dir / "dump.txt";
    TestFolder::write(p.f.dir / "actions.txt",
                      "menu f_LEGGI\nmenu f_LEGGI\ndump " + dump.string() + "\n");
    auto run = p.f.start("t.txt", "", {{"VORN_ACTIONS", (p.f.dir / "actions.txt").string()}});
    Reaper reaper{run.get()};
    ASSERT_TRUE(waitFor([&] { return fs::exists(dump) || run->poll(); }, 60s)) << p.f.read("t.txt");
    ASSERT_TRUE(fs::exists(dump)) << p.f.read("t.txt");
    const uint64_t peak = peakMemory(run->pid());
    ::kill(run->pid(), SIGTERM);
    ASSERT_TRUE(waitExit(*run, 60s).has_value());

    // A whole read would hold the 2 GiB; the limit leaves the program's own size (more under
    // the sanitizers).
    std::printf("peak resident memory: %llu MB\n", static_cast<unsigned long long>(peak >> 20));
    EXPECT_GT(peak, 0u);
    EXPECT_LT(peak, uint64_t{400} << 20) << peak;
    // The other pairs are taken over; the large one takes no code and stays as it is.
    EXPECT_TRUE(fs::exists(p.intake / (clsid(22) + ".001")));
    EXPECT_TRUE(fs::exists(p.intake / (clsid(23) + ".001")));
    EXPECT_FALSE(fs::exists(p.intake / (clsid(21) + ".001")));
    EXPECT_EQ(fs::file_size(p.intake / (big + ".txt")), uint64_t{2} << 30);
    const std::string used = p.used();
    EXPECT_EQ(std::count(used.begin(), used.end(), '\n'), 2) << used;
    EXPECT_EQ(used.find(clsid(21)), std::string::npos);
    EXPECT_NE(p.f.read("dump.txt").find("[lvwFILE] rows=2\n"), std::string::npos);
    // Three scans (start-up and two by the operator), one line.
    const auto log = p.f.log();
    EXPECT_EQ(countLines(log, "ATTENZIONE ******************** leggiFILES_LOC: file dei metadati "
                              "oltre il limite di 1.048.576 byte (metaMAXKB)"),
              1u);
    EXPECT_EQ(countLines(log, big + ".txt"), 1u);
}

TEST(IntakeEndToEnd, PlantedLinksAndFifosAreRefusedOnceBeforeACodeIsTaken) {
    IntakeProgram p;
    // A pair outside the intake that the links point at: a record and a PDF the server must
    // neither read nor take over.
    const fs::path outside = p.f.dir / "private";
    const struct Case {
        int n;
        const char* what;
        const char* ending;
        bool fifo;
        const char* line; // the refusal, before the path
    } cases[] = {
        {31, "FIFO at the metadata file", ".txt", true,
         "leggiFILES_LOC: file dei metadati non letto (FIFO rifiutata: non un file regolare)"},
        {32, "link at the metadata file", ".txt", false,
         "leggiFILES_LOC: file dei metadati non letto (collegamento simbolico rifiutato: non "
         "seguito)"},
        {33, "FIFO at the PDF", ".pdf", true,
         "leggiFILES_LOC: PDF non letto (FIFO rifiutata: non un file regolare)"},
        {34, "link at the PDF", ".pdf", false,
         "leggiFILES_LOC: PDF non letto (collegamento simbolico rifiutato: non seguito)"},
    };
    for (const Case& c : cases) {
        const std::string name = pairName(c.n, "JA", "JO");
        writeWaitingPair(p.intake, name);
        writeWaitingPair(outside, name);
        const fs::path planted = p.intake / (name + c.ending);
        fs::remove(planted);
        if (c.fifo)
            ASSERT_EQ(::mkfifo(planted.c_str(), 0666), 0);
        else
            fs::create_symlink(outside / (name + c.ending), planted);
    }
    const std::string plain = pairName(35, "JA", "JO");
    writeWaitingPair(p.intake, plain);
    const std::string outsideRecord =
        TestFolder::read(outside / (pairName(32, "JA", "JO") + ".txt"));

    // Start-up scans once, the operator three times more; the server then waits for SIGTERM.
    const fs::path dump = p.f.dir / "dump.txt";
    TestFolder::write(p.f.dir / "actions.txt",
                      "menu f_LEGGI\nmenu f_LEGGI\nmenu f_LEGGI\ndump " + dump.string() + "\n");
    auto run = p.f.start("t.txt", "", {{"VORN_ACTIONS", (p.f.dir / "actions.txt").string()}});
    Reaper reaper{run.get()};
    ASSERT_TRUE(waitFor([&] { return fs::exists(dump) || run->poll(); }, 90s)) << p.f.read("t.txt");
    ASSERT_TRUE(fs::exists(dump)) << p.f.read("t.txt");
    const auto stopping = std::chrono::steady_clock::now();
    ::kill(run->pid(), SIGTERM);
    const auto end = waitExit(*run, 60s);
    const auto stopped = std::chrono::steady_clock::now() - stopping;
    ASSERT_TRUE(end.has_value());
    EXPECT_EQ(end->exitCode, 0);
    EXPECT_LT(stopped, 10s);
    std::printf("exit after SIGTERM (planted intake names): %.2f s\n",
                std::chrono::duration<double>(stopped).count());

    // One code, for the plain pair; the planted ones take none and stay as they are.
    const std::string used = p.used();
    EXPECT_EQ(std::count(used.begin(), used.end(), '\n'), 1) << used;
    EXPECT_TRUE(fs::exists(p.intake / (clsid(35) + ".001")));
    EXPECT_NE(p.f.read("dump.txt").find("[lvwFILE] rows=1\n"), std::string::npos);
    const auto log = p.f.log();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string name = pairName(c.n, "JA", "JO");
        const fs::path planted = p.intake / (name + c.ending);
        EXPECT_FALSE(fs::exists(p.intake / (clsid(c.n) + ".001")));
        EXPECT_EQ(used.find(clsid(c.n)), std::string::npos);
        EXPECT_EQ(fs::symlink_status(planted).type(),
                  c.fifo ? fs::file_type::fifo : fs::file_type::symlink);
        // Four scans, one line naming the planted file; no other complaint about it.
        EXPECT_EQ(countLines(log, c.line), 1u) << ::testing::PrintToString(log);
        EXPECT_EQ(countLines(log, name + c.ending), 1u) << ::testing::PrintToString(log);
        EXPECT_EQ(countLines(log, clsid(c.n)), 1u) << ::testing::PrintToString(log);
    }
    // The file a link names was neither read into the list nor replaced.
    EXPECT_EQ(TestFolder::read(outside / (pairName(32, "JA", "JO") + ".txt")), outsideRecord);
}

// Letters whose page tree's /Count lies (8 and 2 for three pages) and one whose /Count is no
// number: the engine refuses the count, the default page-count tool counts the pages it walks,
// and the intake lists and records each letter with the three pages it has, without a word of
// disagreement (the tool agrees with the engine's walk).
TEST(IntakeEndToEnd, ALetterWhoseCountLiesIsRecordedWithThePagesItHas) {
    IntakeProgram p;
    const fs::path db = p.f.dir / "VornSERVER_ZIRA.mdb";
    ASSERT_EQ(vorn::test::shell("sqlite3 '" + db.string() +
                                "' < '" VORN_SOURCE_DIR
                                "/backoffice/schema/production_db.sql' && echo ok"),
              "ok\n");
    const fs::path fixtures = fs::path(VORN_SOURCE_DIR) / "tests/pdf/fixtures/reader";
    const struct {
        int n;
        const char* fixture;
    } letters[] = {{41, "bad_tree_count_high.pdf"},
                   {42, "bad_tree_count_low.pdf"},
                   {43, "bad_tree_count_string.pdf"}};
    for (const auto& l : letters) {
        const std::string name = pairName(l.n, "JA", "JO");
        writeWaitingPair(p.intake, name);
        fs::copy_file(fixtures / l.fixture, p.intake / (name + ".pdf"),
                      fs::copy_options::overwrite_existing);
    }
    const fs::path dump = p.f.dir / "dump.txt";
    p.run("menu f_LEGGI\ndump " + dump.string() + "\n");

    const std::vector<std::string> rows = dumpBlock(p.f.read("dump.txt"), "lvwFILE");
    for (const auto& l : letters) {
        SCOPED_TRACE(l.fixture);
        const std::string name = pairName(l.n, "JA", "JO");
        const auto row = std::find_if(rows.begin(), rows.end(), [&](const std::string& r) {
            return r.find("\t" + name) != std::string::npos;
        });
        ASSERT_NE(row, rows.end()) << ::testing::PrintToString(rows);
        // Columns: number, metadata name, pages, ...
        const std::size_t a = row->find('\t'), b = row->find('\t', a + 1);
        EXPECT_EQ(row->substr(b + 1, row->find('\t', b + 1) - b - 1), "3") << *row;
        EXPECT_EQ(vorn::test::sqlite3(db, "SELECT pagine FROM Posta_BACKUP WHERE clsid = '" +
                                              clsid(l.n) + "'"),
                  "3\n");
    }
    EXPECT_EQ(countLines(p.f.log(), "PAGINE DISCORDI"), 0u) << ::testing::PrintToString(p.f.log());
}
