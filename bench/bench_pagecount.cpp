// bench_pagecount: the engine's page count (GetInfo on a fresh instance, as the intake scan
// runs it) against libqpdf in the same process (open the file, count its pages), on letters of
// 1 to 10 pages written by the engine and rewritten by Ghostscript, cairo and qpdf (object
// streams); every count is checked against libqpdf's. Then the reader fixtures and 2,000-page
// files against a `qpdf --show-npages` process, as a second figure. Prints "name value" lines;
// the last one is speed_ratio_libqpdf, libqpdf's total time on the letters divided by ours.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "pdf/vbpdf.h"

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>

// Works in a fresh folder under /tmp and makes two timed passes over PDF files. MakeLetters and
// MakeLargeFiles fill that folder, starting the outside tools through Run, whose exit status
// decides whether a produced file joins the list. The first pass counts each letter in process
// with LibqpdfPages and then with new engine instances, adding the times up overall and by
// producer. The second pass times the engine against a spawned qpdf for each larger file or
// fixture and keeps the lowest ratio. Disagreements from both passes are added together and decide
// the exit status.
extern char** environ;

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

// Runs a program with its arguments, no shell; returns its standard output.
std::string Run(const std::vector<std::string>& argv, int* status = nullptr) {
    int pipefd[2];
    if (pipe(pipefd) != 0)
        return {};
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_adddup2(&fa, pipefd[1], 1);
    posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addclose(&fa, pipefd[0]);
    // These pointers borrow the strings in argv, which outlive the spawn call, so nothing is
    // copied.
    std::vector<char*> args;
    for (const auto& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    // posix_spawnp finds the end of the argument list by this null pointer.
    args.push_back(nullptr);
    pid_t pid = 0;
    const int rc = posix_spawnp(&pid, args[0], &fa, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&fa);
    // The parent must drop its own write end before reading: while it stays open, read never
    // reports end of file and the loop below would hang.
    close(pipefd[1]);
    std::string out;
    char buf[4096];
    ssize_t n;
    // The output is drained before waitpid. A child that fills the pipe blocks until someone
    // reads, so waiting first could leave both processes stuck.
    while ((n = read(pipefd[0], buf, sizeof buf)) > 0)
        out.append(buf, static_cast<std::size_t>(n));
    close(pipefd[0]);
    int st = -1;
    if (rc == 0)
        waitpid(pid, &st, 0);
    // A program that could not be started or was ended by a signal gives -1, so callers testing
    // for 0 treat both like a failed run.
    if (status)
        *status = (rc == 0 && WIFEXITED(st)) ? WEXITSTATUS(st) : -1;
    return out;
}

double Seconds(Clock::time_point a, Clock::time_point b) {
    return std::chrono::duration<double>(b - a).count();
}

// The 2,000-page files.
std::vector<fs::path> MakeLargeFiles(const fs::path& dir) {
    std::vector<fs::path> files;
    const fs::path ps = dir / "big.ps";
    {
        std::ofstream o(ps);
        // The PostScript loop runs its body for n = 1 to 2000 and ends each turn with showpage,
        // which makes 2,000 pages.
        o << "%!PS\n/Helvetica findfont 14 scalefont setfont\n"
             "1 1 2000 { /n exch def 72 720 moveto (Pagina ) show n 10 string cvs show\n"
             "72 700 moveto (Vorn SERVER ZIRA - documento di prova) show showpage } for\n";
    }
    const fs::path gs = dir / "gs_2000.pdf";
    int st = 0;
    Run({"gs", "-q", "-dNOPAUSE", "-dBATCH", "-dSAFER", "-sDEVICE=pdfwrite",
         "-sOutputFile=" + gs.string(), ps.string()},
        &st);
    // The three files below are all derived from this one, so without it the list stays empty.
    // Each of those is optional by itself.
    if (st != 0)
        return files;
    files.push_back(gs);
    const fs::path objstm = dir / "qpdf_objstm_2000.pdf";
    Run({"qpdf", "--object-streams=generate", gs.string(), objstm.string()}, &st);
    if (st == 0)
        files.push_back(objstm);
    const fs::path linear = dir / "qpdf_linear_2000.pdf";
    Run({"qpdf", "--linearize", gs.string(), linear.string()}, &st);
    if (st == 0)
        files.push_back(linear);
    const fs::path cairo = dir / "cairo_2000.pdf";
    Run({"pdftocairo", "-pdf", gs.string(), cairo.string()}, &st);
    if (st == 0)
        files.push_back(cairo);
    return files;
}

// A letter of `pages` pages written by the engine.
void MakeLetter(const fs::path& file, int pages) {
    vorn::pdf::vbPDF doc;
    doc.BeginDoc(file.string());
    for (int p = 1; p <= pages; ++p) {
        doc.BeginPage();
        doc.SetFont("Arial", 11);
        doc.DrawText(20, 20, "Spett.le Ditta Esempio S.r.l.");
        doc.DrawText(20, 26, "Via Roma 1, 40100 Bologna BO");
        for (int l = 0; l < 30; ++l)
            doc.DrawText(20, static_cast<float>(50 + l * 6),
                         "Riga " + std::to_string(l + 1) + " della pagina " + std::to_string(p) +
                             " della lettera di prova.");
        doc.EndPage();
    }
    doc.EndDoc();
}

// The letters: 1..10 pages from each producer.
std::vector<fs::path> MakeLetters(const fs::path& dir) {
    std::vector<fs::path> files;
    for (int n = 1; n <= 10; ++n) {
        const std::string stem = "letter_" + std::to_string(n);
        // The part after the last underscore names the producer; main cuts it out again to group
        // the times, so new variants must keep this form.
        const fs::path ours = dir / (stem + "_vorn.pdf");
        // The engine's letter has to be written first, because the three tools below read it as
        // their input.
        MakeLetter(ours, n);
        files.push_back(ours);
        int st = 0;
        const fs::path gs = dir / (stem + "_gs.pdf");
        Run({"gs", "-q", "-dNOPAUSE", "-dBATCH", "-dSAFER", "-sDEVICE=pdfwrite",
             "-sOutputFile=" + gs.string(), ours.string()},
            &st);
        if (st == 0)
            files.push_back(gs);
        const fs::path cairo = dir / (stem + "_cairo.pdf");
        Run({"pdftocairo", "-pdf", ours.string(), cairo.string()}, &st);
        if (st == 0)
            files.push_back(cairo);
        const fs::path objstm = dir / (stem + "_qpdf.pdf");
        Run({"qpdf", "--object-streams=generate", ours.string(), objstm.string()}, &st);
        if (st == 0)
            files.push_back(objstm);
    }
    return files;
}

int LibqpdfPages(const fs::path& f) {
    // A new QPDF object for each call means every count opens and parses the file again, with no
    // page list kept from the round before.
    QPDF q;
    q.processFile(f.c_str());
    return static_cast<int>(QPDFPageDocumentHelper(q).getAllPages().size());
}

} // namespace

int main() {
    const char* src = std::getenv("VORN_SOURCE_DIR");
    const fs::path fixtures =
        fs::path(src ? src : VORN_SOURCE_DIR) / "tests" / "pdf" / "fixtures" / "reader";
    // mkdtemp writes the final name over the X characters, so this must be a writable array and
    // not a pointer to a literal.
    char tmpl[] = "/tmp/bench-pagecount-XXXXXX";
    if (!mkdtemp(tmpl))
        return 1;
    const fs::path dir = tmpl;

    // The letters, in process.
    const std::vector<fs::path> letters = MakeLetters(dir);
    // Ten page counts times four producers make 40. A missing tool stops the run here, so the
    // totals always cover the same set.
    if (letters.size() != 40) {
        std::fprintf(stderr, "only %zu of the 40 letters could be made\n", letters.size());
        return 1;
    }
    int letterMismatches = 0;
    double oursTotal = 0, libqpdfTotal = 0;
    std::map<std::string, std::pair<double, double>> byProducer; // ours, libqpdf
    const int kRounds = 200;
    for (const fs::path& f : letters) {
        // Taken before the clock starts, this also reads the file once, so neither side's timing
        // bears the first read.
        const int expected = LibqpdfPages(f);
        const auto q0 = Clock::now();
        for (int i = 0; i < kRounds; ++i)
            if (LibqpdfPages(f) != expected)
                ++letterMismatches;
        const double theirs = Seconds(q0, Clock::now());
        libqpdfTotal += theirs;
        int ours = -1;
        const auto o0 = Clock::now();
        for (int i = 0; i < kRounds; ++i) {
            vorn::pdf::vbPDF pdf;
            ours = pdf.GetInfo(f.string());
        }
        const double mine = Seconds(o0, Clock::now());
        oursTotal += mine;
        const std::string stem = f.stem().string();
        // For "letter_10_gs" the last underscore is at index 9, so the key is "gs". A new key
        // starts with both times at zero.
        auto& p = byProducer[stem.substr(stem.rfind('_') + 1)];
        p.first += mine;
        p.second += theirs;
        if (ours != expected) {
            std::fprintf(stderr, "%s: %d pages, libqpdf says %d\n", f.filename().c_str(), ours,
                         expected);
            ++letterMismatches;
        }
    }
    // 40 letters times 200 rounds give 8,000 counts for each side; a total of 0.4 s would be 50
    // microseconds per letter.
    const double perLetter = static_cast<double>(letters.size()) * kRounds;

    std::vector<fs::path> files;
    for (const char* n : {"gs_mixed.pdf", "qpdf_objstm.pdf", "qpdf_linear.pdf", "cairo_mixed.pdf",
                          "mutool_pages.pdf", "hand_incremental.pdf", "hand_hybrid.pdf"})
        files.push_back(fixtures / n);
    for (const fs::path& f : MakeLargeFiles(dir))
        files.push_back(f);

    // Starts far above any expected ratio so that the first file replaces it.
    double worst = 1e9;
    int mismatches = 0;
    for (const fs::path& f : files) {
        const std::string name = f.stem().string();
        // qpdf: a few runs, the mean.
        int qpdfPages = -1, st = 0;
        const int qRuns = 5;
        const auto q0 = Clock::now();
        // The measured time includes starting the process and reading its output through the pipe,
        // as well as the count.
        for (int i = 0; i < qRuns; ++i)
            qpdfPages = std::atoi(Run({"qpdf", "--show-npages", f.string()}, &st).c_str());
        const double qpdf = Seconds(q0, Clock::now()) / qRuns;
        // Ours: a fresh instance per count, repeated for at least 0.2 s.
        int ours = -1, runs = 0;
        const auto o0 = Clock::now();
        // The body runs at least once, so the division by runs is always defined, however slow the
        // file is.
        do {
            vorn::pdf::vbPDF pdf;
            ours = pdf.GetInfo(f.string());
            ++runs;
        } while (Seconds(o0, Clock::now()) < 0.2);
        const double mine = Seconds(o0, Clock::now()) / runs;
        if (ours != qpdfPages)
            ++mismatches;
        // Above 1 the engine is faster: 10 ms for qpdf against 0.05 ms here gives 200.
        const double ratio = qpdf / mine;
        worst = std::min(worst, ratio);
        std::printf("pages_%s %d\n", name.c_str(), ours);
        std::printf("ours_us_%s %.1f\n", name.c_str(), mine * 1e6);
        std::printf("qpdf_us_%s %.1f\n", name.c_str(), qpdf * 1e6);
        std::printf("ratio_%s %.2f\n", name.c_str(), ratio);
    }
    // With an error code, a failed cleanup does not throw, and the figures below are still
    // printed.
    std::error_code ec;
    fs::remove_all(dir, ec);
    std::printf("page_count_mismatches %d\n", mismatches + letterMismatches);
    std::printf("speed_ratio_qpdf_process %.2f\n", worst);
    std::printf("letters %zu\n", letters.size());
    for (const auto& [producer, t] : byProducer)
        std::printf("ratio_letters_%s %.2f\n", producer.c_str(), t.second / t.first);
    std::printf("ours_us_per_letter %.1f\n", oursTotal / perLetter * 1e6);
    std::printf("libqpdf_us_per_letter %.1f\n", libqpdfTotal / perLetter * 1e6);
    std::printf("speed_ratio_libqpdf %.2f\n", libqpdfTotal / oursTotal);
    return mismatches + letterMismatches == 0 ? 0 : 1;
}
