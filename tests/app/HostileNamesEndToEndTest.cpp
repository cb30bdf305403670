// A customer's names and files are data: through the real program, started with the file-creation
// mask 077, a table of planted names and files in the intake folder, each with what must happen
// (scanned at start-up and twice by the operator): two pairs whose names differ only in letter
// case give one code to one of them and hold the other back with one line naming both; a ";" or
// a control byte in the CLSID, a line break in a name, and anything but a regular file at a
// receipt's name hold the pair back with one line before a code is taken; every line of the
// daily log begins with its time; the receipts are readable as the intake folder is. A job run
// whose repair tool finds the document's name swapped for a link to a file outside the intake
// prints the document it checked, never the file outside, and its .002 is readable as the
// folder is.
#include "tests/app/job_documents.h"
#include "tests/app/program_fixture.h"

#include "pdf/vbpdf.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <functional>
#include <poll.h>
#include <regex>
#include <sys/inotify.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

using namespace vorn::test::e2e;
using vorn::test::TestFolder;

namespace {

std::string clsid(int n) {
    char b[16];
    std::snprintf(b, sizeof b, "%012d", n);
    return std::string("C0000000-0000-0000-0000-") + b;
}

std::string pairOf(const std::string& clsidText) { return clsidText + "_20251216070000_JA_JO_doc"; }

std::string lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

size_t linesWith(const std::vector<std::string>& lines, const std::string& part) {
    return static_cast<size_t>(std::count_if(lines.begin(), lines.end(), [&](const auto& l) {
        return l.find(part) != std::string::npos;
    }));
}

// A socket bound at the path, left there when the test's descriptor closes.
void plantSocket(const fs::path& at) {
    const int s = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(s, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    ASSERT_LT(at.string().size(), sizeof addr.sun_path);
    std::snprintf(addr.sun_path, sizeof addr.sun_path, "%s", at.c_str());
    ASSERT_EQ(::bind(s, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    ::close(s);
}

// The process's file-creation mask set for a scope (the program started inside it inherits it).
struct Umask {
    mode_t before;
    explicit Umask(mode_t m) : before(::umask(m)) {}
    ~Umask() { ::umask(before); }
};

mode_t modeOf(const fs::path& p) {
    struct stat st {};
    return ::lstat(p.c_str(), &st) == 0 ? st.st_mode : 0;
}

} // namespace

TEST(HostileNamesEndToEnd, EachPlantedNameOrFileGetsWhatItMust) {
    ProgramFolder f(true, "", "avviARE=0\r\n");
    std::string pool;
    for (int i = 0; i < 50; ++i)
        pool += std::to_string(30000000000LL + i) + "\r\n";
    TestFolder::write(f.dir / "____trk_MARKET_JO" / "VornServer_ZIRA_Track_JO_BUSTE.dat", pool);
    const fs::path intake = f.dir / "shares" / "intake" / "qmz_ftp";
    const fs::path outside = f.dir / "private";
    TestFolder::write(outside / "secret.txt", "secret");
    ::chmod(intake.c_str(), 0755);

    enum class Expect { TakenOver, HeldBack };
    const struct Case {
        const char* what;
        std::string clsid;                          // the first 36 characters of the name
        std::string name;                           // NAME of NAME.pdf and NAME.txt
        std::function<void(const fs::path&)> plant; // at the receipt's name (clsid + ".001")
        Expect expect;
        std::string line; // the one line that says why it waits
    } cases[] = {
        {"plain pair", clsid(51), pairOf(clsid(51)), {}, Expect::TakenOver, ""},
        {"plain pair", clsid(52), pairOf(clsid(52)), {}, Expect::TakenOver, ""},
        {"\";\" in the CLSID",
         "C0000000;0000-0000-0000-000000000054",
         pairOf("C0000000;0000-0000-0000-000000000054"),
         {},
         Expect::HeldBack,
         "leggiFILES_LOC: CLSID non valido |C0000000;0000-0000-0000-000000000054| (contiene "
         "\";\", il separatore dei campi del record)"},
        {"DEL in the CLSID",
         "C0000000-0000-0000-0000-00000000005\x7F",
         pairOf("C0000000-0000-0000-0000-00000000005\x7F"),
         {},
         Expect::HeldBack,
         "leggiFILES_LOC: CLSID non valido |C0000000-0000-0000-0000-00000000005\\x7F| (contiene un "
         "carattere di controllo)"},
        {"line feed in the name",
         clsid(56),
         clsid(56) + "_20251216070000_JA_JO_do\nc",
         {},
         Expect::HeldBack,
         "leggiFILES_LOC: nome di file non gestibile |" + clsid(56) +
             "_20251216070000_JA_JO_do\\x0Ac.pdf|"},
        {"carriage return in the name",
         clsid(57),
         clsid(57) + "_20251216070000_JA_JO_do\r\nc",
         {},
         Expect::HeldBack,
         "leggiFILES_LOC: nome di file non gestibile |" + clsid(57) +
             "_20251216070000_JA_JO_do\\x0D\\x0Ac.pdf|"},
        {"folder at the .001", clsid(58), pairOf(clsid(58)),
         [](const fs::path& at) { fs::create_directories(at); }, Expect::HeldBack,
         "leggiFILES_LOC: file della ricevuta non letto (cartella rifiutata: non un file "
         "regolare)"},
        {"FIFO at the .001", clsid(59), pairOf(clsid(59)),
         [](const fs::path& at) { ASSERT_EQ(::mkfifo(at.c_str(), 0666), 0); }, Expect::HeldBack,
         "leggiFILES_LOC: file della ricevuta non letto (FIFO rifiutata: non un file regolare)"},
        {"socket at the .001", clsid(60), pairOf(clsid(60)), plantSocket, Expect::HeldBack,
         "leggiFILES_LOC: file della ricevuta non letto (socket rifiutato: non un file regolare)"},
        {"device at the .001", clsid(61), pairOf(clsid(61)),
         [](const fs::path& at) {
             ASSERT_EQ(::mknod(at.c_str(), S_IFCHR | 0666, makedev(1, 3)), 0);
         },
         Expect::HeldBack,
         "leggiFILES_LOC: file della ricevuta non letto (dispositivo rifiutato: non un file "
         "regolare)"},
        {"link at the .001", clsid(62), pairOf(clsid(62)),
         [&](const fs::path& at) { fs::create_symlink(outside / "secret.txt", at); },
         Expect::HeldBack,
         "leggiFILES_LOC: file della ricevuta non letto (collegamento simbolico rifiutato: non "
         "seguito)"},
    };
    std::map<std::string, std::string> records;
    for (const Case& c : cases) {
        writeWaitingPair(intake, c.name);
        records[c.name] = TestFolder::read(intake / (c.name + ".txt"));
        if (c.plant)
            c.plant(intake / (c.clsid + ".001"));
    }
    // Two pairs whose names differ only in letter case.
    const std::string upper = pairOf(clsid(53)), lowerName = lower(pairOf(clsid(53)));
    writeWaitingPair(intake, upper);
    writeWaitingPair(intake, lowerName);
    const std::string unextended = TestFolder::read(intake / (upper + ".txt"));

    const fs::path dump = f.dir / "dump.txt";
    TestFolder::write(f.dir / "actions.txt",
                      "menu f_LEGGI\nmenu f_LEGGI\ndump " + dump.string() + "\nclose\n");
    TestFolder::write(f.dir / "answers.txt", "OK\n");
    std::unique_ptr<vorn::platform::RunningProcess> run;
    {
        const Umask strict(077);
        run = f.start("t.txt", "", {{"VORN_ACTIONS", (f.dir / "actions.txt").string()}});
    }
    Reaper reaper{run.get()};
    const auto end = waitExit(*run, 120s);
    ASSERT_TRUE(end.has_value()) << f.read("t.txt");
    ASSERT_EQ(end->exitCode, 0) << f.read("t.txt");

    const std::string used = f.read("____trk_MARKET_JO/VornServer_ZIRA_Track_JO_BUSTE_USATI.dat");
    const auto log = f.log();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path receipt = intake / (c.clsid + ".001");
        EXPECT_TRUE(fs::exists(intake / (c.name + ".pdf")));
        if (c.expect == Expect::TakenOver) {
            EXPECT_EQ(TestFolder::read(receipt).substr(21, 10), "3000000000")
                << TestFolder::read(receipt);
            EXPECT_EQ(countOf(used, c.clsid), 1u) << used;
            // Readable by whoever may read the folder, whatever the server's own mask.
            EXPECT_EQ(modeOf(receipt) & 0777, 0644u);
            EXPECT_EQ(readAsAnotherAccount(f.dir.path(), receipt), TestFolder::read(receipt));
            continue;
        }
        // Held back: no code, the record as the customer wrote it, the planted file as it was,
        // one line (three scans).
        EXPECT_EQ(countOf(used, c.clsid), 0u) << used;
        EXPECT_EQ(TestFolder::read(intake / (c.name + ".txt")), records[c.name]);
        if (!c.plant)
            EXPECT_FALSE(fs::exists(fs::symlink_status(receipt)));
        else
            EXPECT_FALSE(fs::is_regular_file(fs::symlink_status(receipt)));
        EXPECT_EQ(linesWith(log, c.line), 1u) << ::testing::PrintToString(log);
    }
    EXPECT_EQ(TestFolder::read(outside / "secret.txt"), "secret");

    // The letter-case pair: one of the two takes the one code and the receipt; the other keeps
    // its record as it came, and one line names both.
    const bool upperKept = fs::exists(intake / (clsid(53) + ".001"));
    const std::string kept = upperKept ? upper : lowerName, held = upperKept ? lowerName : upper;
    EXPECT_NE(upperKept, fs::exists(intake / (lower(clsid(53)) + ".001")));
    EXPECT_EQ(countOf(lower(used), lower(clsid(53))), 1u) << used;
    EXPECT_NE(TestFolder::read(intake / (kept + ".txt")), unextended);
    EXPECT_EQ(TestFolder::read(intake / (held + ".txt")), unextended);
    EXPECT_TRUE(fs::exists(intake / (held + ".pdf")));
    EXPECT_EQ(linesWith(log, "leggiFILES_LOC: documento non preso in carico |" + held +
                                 ".pdf|: il suo CLSID \xE8 quello di |" + kept + ".pdf|"),
              1u)
        << ::testing::PrintToString(log);
    // Three codes in all; three documents listed.
    EXPECT_EQ(std::count(used.begin(), used.end(), '\n'), 3) << used;
    EXPECT_NE(TestFolder::read(dump).find("[lvwFILE] rows=3\n"), std::string::npos);

    // No name began a line of its own: every line of the file begins with its time.
    const std::string text = TestFolder::read(vorn::test::newestDailyLog(f.dir.path()));
    const std::regex stamped("^\\d{4}-\\d{2}-\\d{2} \\d{2}:\\d{2}:\\d{2} ");
    size_t lines = 0;
    for (const std::string& line : splitOn(text, "\r\n")) {
        if (line.empty())
            continue;
        ++lines;
        EXPECT_TRUE(std::regex_search(line, stamped)) << line;
        EXPECT_EQ(line.find_first_of("\r\n"), std::string::npos) << line;
    }
    EXPECT_GT(lines, 10u);
}

namespace {

// A PDF of two pages that say `text`.
std::string pdfSaying(const fs::path& scratch, const std::string& text) {
    vorn::pdf::vbPDF doc;
    doc.BeginDoc(scratch.string());
    for (int p = 1; p <= 2; ++p) {
        doc.BeginPage();
        doc.SetFont("Arial", 24);
        doc.DrawText(50, 100, text + " " + std::to_string(p));
        doc.EndPage();
    }
    doc.EndDoc();
    return TestFolder::read(scratch);
}

// The PDFs below the shares but those in the intake folder itself (the job folders, the backup,
// the hot folder): none may hold a page of the file outside ("ESTERNO"); answers how many hold
// the documents' own pages ("ORIGINALE").
size_t checkedPdfsMade(const fs::path& shares, const fs::path& intake) {
    size_t holding = 0;
    for (const fs::path& file : regularFilesBelow(shares)) {
        if (file.extension() != ".pdf" || file.parent_path() == intake)
            continue;
        const auto text = vorn::test::runTool({"pdftotext", file.string(), "-"});
        EXPECT_EQ(text.out.find("ESTERNO"), std::string::npos) << file;
        holding += text.out.find("ORIGINALE 2") != std::string::npos ? 1 : 0;
    }
    return holding;
}

} // namespace

TEST(HostileNamesEndToEnd, ASwapDuringTheRepairPrintsTheCheckedFileNeverTheOneOutside) {
    ASSERT_TRUE(fs::exists(kFaketime)) << "libfaketime is missing";
    TestFolder dir;
    // The repair tool, run on the document the engine cannot read (encrypted with an empty
    // password), is a script that makes the document's name a link to a PDF outside the intake
    // (as many pages, other text) while the real repair runs on its argument, then puts the
    // name back: the tool must have been handed the checked file, not its name.
    const fs::path intake = dir / "shares" / "intake" / "qmz_ftp";
    const WaitingDocument doc{71, "PE", "OX", 2, 0, 0, 0, "CLIENTE 71", "", "VIA ROMA 71", ""};
    const fs::path pdf = intake / (doc.stem() + ".pdf");
    const fs::path outsidePdf = dir / "private" / "outside.pdf";
    const fs::path script = dir / "swap.sh";
    jobProgramFolder(dir, {}, "avviARE=0\r\ntestPSWD=dmo\r\n",
                     "[Programmi]\r\ncmdRIPARA=/bin/sh " + script.string() +
                         " {in} {out}\r\ncmdRIPARA2=/bin/false\r\n");
    doc.write(intake);
    fs::create_directories(dir / "private");
    pdfSaying(outsidePdf, "ESTERNO");
    pdfSaying(dir / "plain.pdf", "ORIGINALE");
    ASSERT_EQ(vorn::test::runTool({"qpdf", "--encrypt", "", "owner", "256", "--",
                                   (dir / "plain.pdf").string(), pdf.string()})
                  .exitCode,
              0);
    TestFolder::write(script, "mv '" + pdf.string() + "' '" + pdf.string() + ".real'\nln -s '" +
                                  outsidePdf.string() + "' '" + pdf.string() +
                                  "'\nqpdf --decrypt \"$1\" \"$2\"\nrc=$?\nrm '" + pdf.string() +
                                  "'\nmv '" + pdf.string() + ".real' '" + pdf.string() +
                                  "'\necho swapped >> '" + (dir / "swaps.txt").string() +
                                  "'\nexit $rc\n");

    const fs::path dump = dir / "dump.txt";
    std::unique_ptr<Program> program;
    {
        const Umask strict(077);
        program = std::make_unique<Program>(
            dir / "vornserver",
            operatorRun(dir, "menu sTEST\nmenu f_JOBS\ndump " + dump.string() + "\n",
                        "text:dmo\nOK\n", "2025-12-16 07:02:00"));
    }
    ASSERT_TRUE(program->started());
    const fs::path log = dir / "2025-12-16_VornServer_ZIRA.log";
    ASSERT_TRUE(waitFor(*program, dump, "panel1=", 240s))
        << TestFolder::read(log) << TestFolder::read(dir / "transcript.txt");
    stopWithin10s(*program, "swapped source", 20s);

    // The swap happened while the tool ran, and the document was built.
    EXPECT_FALSE(TestFolder::read(dir / "swaps.txt").empty()) << TestFolder::read(log);
    EXPECT_NE(TestFolder::read(dump).find("[lvwFILE] rows=0\n"), std::string::npos)
        << TestFolder::read(log);
    // Every PDF the run made holds the checked document's text, none the outside file's.
    EXPECT_GE(checkedPdfsMade(dir / "shares", intake), 1u) << TestFolder::read(log);
    // The .002 is readable by whoever may read the folder, whatever the server's own mask.
    const fs::path posted = intake / (doc.clsid() + ".002");
    EXPECT_EQ(TestFolder::read(posted).rfind("16-12-2025", 0), 0u);
    EXPECT_EQ(modeOf(posted) & 0044, modeOf(intake) & 0044);
    EXPECT_NE(modeOf(posted) & 0044, 0u);
    EXPECT_EQ(readAsAnotherAccount(dir.path(), posted), TestFolder::read(posted));
}

namespace {

// A customer who swaps each document's PDF between the file itself and a link to a PDF outside
// the intake (one the server's account may read), while the server scans and builds: blind
// (the name a file for 2 ms, a link for 2 ms, round and round), or timed to the server's own
// opens (inotify on the share: at each open of a document's PDF the name becomes a link for
// 0.2 s). A document whose metadata file has gone (the job moved it) is left alone.
class Swapper {
public:
    enum class Mode { Blind, Timed };
    struct Doc {
        fs::path name, held, metadata;
        bool done = false;
    };

    Swapper(Mode mode, std::vector<Doc> docs, fs::path outside, fs::path scratch)
        : mode_(mode), docs_(std::move(docs)), outside_(std::move(outside)),
          scratch_(std::move(scratch)) {
        for (const Doc& d : docs_)
            fs::create_hard_link(d.name, d.held);
        thread_ = std::thread([this] { mode_ == Mode::Blind ? blind() : timed(); });
    }
    ~Swapper() { stop(); }

    // Stops and leaves every document's name the file itself again.
    void stop() {
        if (!thread_.joinable())
            return;
        stop_ = true;
        thread_.join();
        for (Doc& d : docs_)
            if (!d.done)
                toFile(d);
    }
    long swaps() const { return swaps_; }

private:
    bool gone(Doc& d) {
        if (!d.done && !fs::exists(d.metadata)) {
            d.done = true;
            if (fs::is_symlink(d.name))
                fs::remove(d.name);
        }
        return d.done;
    }
    void toLink(const Doc& d) {
        const fs::path tmp = scratch_ / "swap.link";
        fs::remove(tmp);
        fs::create_symlink(outside_, tmp);
        fs::rename(tmp, d.name);
        ++swaps_;
    }
    void toFile(const Doc& d) {
        const fs::path tmp = scratch_ / "swap.file";
        fs::remove(tmp);
        fs::create_hard_link(d.held, tmp);
        fs::rename(tmp, d.name);
    }
    void blind() {
        while (!stop_) {
            for (Doc& d : docs_)
                if (!gone(d))
                    toLink(d);
            std::this_thread::sleep_for(2ms);
            for (Doc& d : docs_)
                if (!gone(d))
                    toFile(d);
            std::this_thread::sleep_for(2ms);
        }
    }
    void timed() {
        const int in = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        ASSERT_GE(in, 0);
        ASSERT_GE(::inotify_add_watch(in, docs_.front().name.parent_path().c_str(), IN_OPEN), 0);
        alignas(inotify_event) char buffer[8192];
        while (!stop_) {
            pollfd p{in, POLLIN, 0};
            if (::poll(&p, 1, 50) <= 0)
                continue;
            const ssize_t n = ::read(in, buffer, sizeof buffer);
            for (ssize_t at = 0; at < n;) {
                const auto* e = reinterpret_cast<const inotify_event*>(buffer + at);
                at += static_cast<ssize_t>(sizeof(inotify_event) + e->len);
                for (Doc& d : docs_)
                    if (e->len && d.name.filename() == e->name && !gone(d)) {
                        toLink(d);
                        std::this_thread::sleep_for(200ms);
                        if (!gone(d))
                            toFile(d);
                    }
            }
        }
        ::close(in);
    }

    Mode mode_;
    std::vector<Doc> docs_;
    fs::path outside_, scratch_;
    std::atomic<bool> stop_{false};
    std::atomic<long> swaps_{0};
    std::thread thread_;
};

// Counts the opens of one file by anyone (inotify), from now until destruction.
class OpensOf {
public:
    explicit OpensOf(const fs::path& file) : fd_(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
        EXPECT_GE(::inotify_add_watch(fd_, file.c_str(), IN_OPEN | IN_ACCESS), 0);
    }
    ~OpensOf() { ::close(fd_); }
    long count() {
        alignas(inotify_event) char buffer[4096];
        for (ssize_t n; (n = ::read(fd_, buffer, sizeof buffer)) > 0;)
            for (ssize_t at = 0; at < n;) {
                ++events_;
                at +=
                    static_cast<ssize_t>(sizeof(inotify_event) +
                                         reinterpret_cast<const inotify_event*>(buffer + at)->len);
            }
        return events_;
    }

private:
    int fd_;
    long events_ = 0;
};

// How long each swap trial runs: a few seconds in the suite, VORN_SWAP_SECONDS by hand.
int swapSeconds() {
    const char* s = std::getenv("VORN_SWAP_SECONDS");
    return s && std::atoi(s) > 0 ? std::atoi(s) : 3;
}

} // namespace

// While the documents' PDFs are swapped between the files and links to a PDF outside the intake
// (blind, or timed to the server's own opens), the server scans and runs the job again and
// again: the file outside is never opened through a link, and no PDF it makes holds a page of
// it; the documents it built hold their own pages.
TEST(HostileNamesEndToEnd, SwappingThePdfsForLinksNeverReadsTheFileOutside) {
    ASSERT_TRUE(fs::exists(kFaketime)) << "libfaketime is missing";
    for (const Swapper::Mode mode : {Swapper::Mode::Blind, Swapper::Mode::Timed}) {
        SCOPED_TRACE(mode == Swapper::Mode::Blind ? "blind" : "timed");
        TestFolder dir;
        jobProgramFolder(dir, {});
        const fs::path intake = dir / "shares" / "intake" / "qmz_ftp";
        fs::create_directories(dir / "private");
        fs::create_directories(dir / "hold");
        const fs::path outsidePdf = dir / "private" / "outside.pdf";
        pdfSaying(outsidePdf, "ESTERNO");
        ::chmod(outsidePdf.c_str(), 0600);
        const std::string plain = pdfSaying(dir / "plain.pdf", "ORIGINALE");
        std::vector<Swapper::Doc> docs;
        for (int n = 81; n <= 86; ++n) {
            const WaitingDocument doc{n, "PE", "OX", 2, 0, 0, 0, "CLIENTE", "", "VIA ROMA 1", ""};
            doc.write(intake);
            const fs::path pdf = intake / (doc.stem() + ".pdf");
            // Half of them encrypted: the engine cannot read those, the outside tools count and
            // repair them.
            if (n % 2)
                TestFolder::write(pdf, plain);
            else
                ASSERT_EQ(vorn::test::runTool({"qpdf", "--encrypt", "", "owner", "256", "--",
                                               (dir / "plain.pdf").string(), pdf.string()})
                              .exitCode,
                          0);
            docs.push_back(
                {pdf, dir / "hold" / (std::to_string(n) + ".pdf"), intake / (doc.stem() + ".txt")});
        }
        const int seconds = swapSeconds();
        // A scan every second and a job run every minute (a job waits for a minute of its own)
        // over the trial, then the state dumped; the clock runs.
        std::string actions = "menu sTEST\n", answers = "text:dmo\n";
        for (int s = 0; s < seconds; ++s) {
            actions += "menu f_LEGGI\n";
            if (s % 60 == 1) {
                actions += "menu f_JOBS\n";
                answers += "OK\n";
            }
            actions += "wait 1\n";
        }
        const fs::path dump = dir / "dump.txt";
        actions += "dump " + dump.string() + "\n";
        OpensOf outsideOpens(outsidePdf);
        Swapper swapper(mode, docs, outsidePdf, dir / "hold");
        auto env = operatorRun(dir, actions, answers + "OK\n", "2025-12-16 07:02:00");
        setClock(dir / "faketime.txt", utc(2025, 12, 16, 7, 2, 0));
        Program program(dir / "vornserver", env);
        ASSERT_TRUE(program.started());
        const fs::path log = dir / "2025-12-16_VornServer_ZIRA.log";
        ASSERT_TRUE(waitFor(program, dump, "panel1=", std::chrono::seconds(240 + 2 * seconds)))
            << TestFolder::read(log) << TestFolder::read(dir / "transcript.txt");
        swapper.stop();
        stopWithin10s(program, "swapped sources", 20s);
        std::printf("%s swap trial: %d s, %ld swaps to a link\n",
                    mode == Swapper::Mode::Blind ? "blind" : "timed", seconds, swapper.swaps());
        EXPECT_GT(swapper.swaps(), 0);

        EXPECT_EQ(outsideOpens.count(), 0);
        const size_t built = checkedPdfsMade(dir / "shares", intake);
        std::printf("print files and products holding the documents' pages: %zu\n", built);
    }
}
