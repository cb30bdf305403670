// bench_jobrun: a test-mode daily run of the real server wiring over N waiting three-page
// documents of several product families (default 1,000; the first argument sets N), taken
// over already, in a scratch program folder with its shares as local folders, a production
// database and logos. The run goes through every output the build binds (receipts, GU files,
// CSVs, covers and marks, volumes, listings, labels, postcards, hand-off to a local hot folder).
// Beside the run, in the same process, the floor: the file work of the same letters with no PDF
// made (letter_files.h), once before the run and once after it. Prints one "name value" line per
// figure, ending with floor_fraction (the floor's CPU per letter over the run's) and failures:
// the run's outputs are read back and checked, and the exit status is 1 when any is wrong.
//
// Jobs that share a backup folder (the two JOLB jobs) wait for the next minute; the run's clock
// is the system's moved on by every wait without waiting (skipped_wait_s), so the figures
// measure the work and not the waits.
#include "app/wiring.h"
#include "bench/io_counts.h"
#include "bench/job_site.h"
#include "bench/letter_files.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;
using namespace vorn;
using namespace vorn::bench;

namespace {

// The floor's letters with the sizes of a first guess.
std::vector<bench::FloorLetter> guessedLetters(size_t documents, std::uintmax_t sourceBytes) {
    std::vector<bench::FloorLetter> guess(documents);
    for (size_t n = 1; n <= documents; ++n) {
        const Family& f = family(n);
        bench::FloorLetter& l = guess[n - 1];
        l.sourceBytes = sourceBytes;
        l.paddedBytes = f.duplex ? sourceBytes + 700 : 0;
        l.printBytes = sourceBytes * 5 / 2;
        l.cover = f.cover;
    }
    return guess;
}

// The floor's letters with the sizes the run's own files have.
std::vector<bench::FloorLetter> measuredLetters(std::vector<bench::FloorLetter> letters,
                                                const Outputs& out) {
    for (size_t n = 1; n <= letters.size(); ++n) {
        bench::FloorLetter& l = letters[n - 1];
        if (const auto it = out.printBytes.find(clsid(n)); it != out.printBytes.end())
            l.printBytes = it->second;
        if (const auto it = out.paddedBytes.find(clsid(n));
            l.paddedBytes && it != out.paddedBytes.end())
            l.paddedBytes = it->second;
    }
    return letters;
}

// What the run cost.
struct RunCost {
    double seconds = 0, selfSeconds = 0, selfUserSeconds = 0, toolSeconds = 0, peakRssMb = 0;
    bench::IoCounts io;     // the server's own file calls (not those of the tools it runs)
    uint64_t nameReads = 0; // folders read for the letter-case look-ups of names
};

RunCost runJobs(shell::Server& server) {
    RunCost c;
    const bench::IoCounts io0 = bench::ioCounts();
    const bench::CpuTimes self0 = bench::processCpuTimes();
    const double tools0 = cpuSeconds(RUSAGE_CHILDREN);
    const platform::FoldedNames& names = server.services().paths().foldedNames();
    const uint64_t reads0 = names.reads();
    const auto t0 = std::chrono::steady_clock::now();
    server.operations().jobs->jobMakeALL(false);
    c.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    const bench::CpuTimes self = bench::processCpuTimes() - self0;
    c.selfSeconds = self.total();
    c.selfUserSeconds = self.user;
    c.toolSeconds = cpuSeconds(RUSAGE_CHILDREN) - tools0;
    c.io = bench::ioCounts() - io0;
    c.nameReads = names.reads() - reads0;
    c.peakRssMb = peakRssMb();
    return c;
}

void printFigures(size_t documents, double prepSeconds, const Outputs& out, const RunCost& run,
                  double skippedWaitS, const bench::FloorResult& floorBefore,
                  const bench::FloorResult& floorAfter, size_t failures) {
    const double letters = static_cast<double>(out.built);
    const double cpu = run.selfSeconds + run.toolSeconds;
    const double runMs = letters > 0 ? cpu * 1000 / letters : 0;
    const double floorMs = (floorBefore.cpuSeconds + floorAfter.cpuSeconds) * 1000 /
                           (2 * static_cast<double>(documents));

    std::printf("documents %zu\n", documents);
    std::printf("prepare_seconds %.2f\n", prepSeconds);
    std::printf("built %zu\n", out.built);
    std::printf("volumes %zu\n", out.volumes);
    std::printf("hot_folder_files %zu\n", out.handed);
    std::printf("pages %lld\n", static_cast<long long>(out.pages));
    std::printf("run_seconds %.2f\n", run.seconds);
    // The run's clock moves on by every wait for the next minute (the jobs that share a
    // backup folder) without waiting: run_seconds leaves them out.
    std::printf("skipped_wait_s %.0f\n", skippedWaitS);
    // CPU time of the server itself and of the outside tools it ran (the hand-off's repairs);
    // the rest of run_seconds is waiting, mostly for the disk.
    std::printf("server_cpu_seconds %.2f\n", run.selfSeconds);
    std::printf("tool_cpu_seconds %.2f\n", run.toolSeconds);
    std::printf("pages_per_second %.0f\n",
                run.seconds > 0 ? static_cast<double>(out.pages) / run.seconds : 0.0);
    std::printf("peak_rss_mb %.1f\n", run.peakRssMb);
    std::printf("cpu_ms_per_letter %.3f\n", runMs);
    std::printf("floor_before_cpu_ms_per_letter %.3f\n",
                floorBefore.cpuSeconds * 1000 / static_cast<double>(documents));
    std::printf("floor_after_cpu_ms_per_letter %.3f\n",
                floorAfter.cpuSeconds * 1000 / static_cast<double>(documents));
    // The same split into the program's own work (user mode) and the kernel's: the kernel's
    // share moves with the file system's state (its search for free inodes grows with the
    // files deleted recently, by this run or by anything else on the disk); the user share is
    // the program's.
    std::printf("user_ms_per_letter %.3f\n",
                letters > 0 ? run.selfUserSeconds * 1000 / letters : 0.0);
    std::printf("system_ms_per_letter %.3f\n",
                letters > 0 ? (run.selfSeconds - run.selfUserSeconds) * 1000 / letters : 0.0);
    std::printf("floor_user_ms_per_letter %.3f\n",
                (floorBefore.userSeconds + floorAfter.userSeconds) * 1000 /
                    (2 * static_cast<double>(documents)));
    std::printf("letters_per_second %.0f\n", run.seconds > 0 ? letters / run.seconds : 0.0);
    // What one core does when the machine is shared with other work: letters per second of
    // the run's CPU time (server and tools), and of the floor's: the same file work for the
    // same letters with no PDF made (letter_files.h), the mean of the two floor runs.
    std::printf("letters_per_second_cpu %.0f\n", runMs > 0 ? 1000 / runMs : 0.0);
    std::printf("floor_letters_per_second_cpu %.0f\n", floorMs > 0 ? 1000 / floorMs : 0.0);
    std::printf("floor_fraction %.2f\n", runMs > 0 ? floorMs / runMs : 0.0);
    // The file calls per letter of the run (its intake scan, build, closing steps and hand-off)
    // and of the floor (after the run, with the run's sizes): a new cost per letter shows here
    // whatever the load of the machine.
    bench::printPerLetter("", run.io, letters);
    bench::printPerLetter("floor_", floorAfter.io, static_cast<double>(documents));
    // Folders read whole to find a name in another letter case (the intake folder among them):
    // a few per run, however many letters it makes.
    std::printf("name_folder_reads %llu\n", static_cast<unsigned long long>(run.nameReads));
    std::printf("failures %zu\n", failures);
}

} // namespace

int main(int argc, char** argv) {
    const size_t documents = argc > 1 ? static_cast<size_t>(std::atol(argv[1])) : 1000;
    const Folders folders = makeFolders();
    if (!fillProgramFolder(folders))
        return 1;
    writeSource(folders.source);
    const auto prep0 = std::chrono::steady_clock::now();
    for (size_t n = 1; n <= documents; ++n)
        writeWaitingDocument(folders, n);
    const double prepSeconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - prep0).count();

    const SteppingClock* steps = nullptr;
    const auto server = std::make_unique<shell::Server>(serverOptions(folders, steps));
    configureServer(*server, folders);
    app::Wiring wiring(*server);

    // The floor before the run, with the sizes of a first guess; after the run again with the
    // sizes the run's own files have. Both in this process, so the load of the machine is the
    // same for run and floor within a few seconds.
    const std::vector<bench::FloorLetter> guess =
        guessedLetters(documents, fs::file_size(folders.source));
    const bench::FloorResult floorBefore =
        bench::LetterFiles(folders.root / "floor_before", true).run(guess);
    const RunCost run = runJobs(*server);

    Checks checks;
    const Outputs out =
        readOutputs(checks, folders.w, folders.j, folders.intake, folders.db, documents);
    const bench::FloorResult floorAfter =
        bench::LetterFiles(folders.root / "floor_after", true).run(measuredLetters(guess, out));

    printFigures(documents, prepSeconds, out, run, static_cast<double>(steps->waited()) / 1000.0,
                 floorBefore, floorAfter, checks.failures);
    // "--keep" as second argument leaves the scratch folder for a look at the outputs.
    if (argc > 2 && std::string(argv[2]) == "--keep")
        std::printf("kept %s\n", folders.root.c_str());
    else
        fs::remove_all(folders.root);
    return checks.failures == 0 ? 0 : 1;
}
