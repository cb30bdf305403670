// bench_letter_files: what this machine's file system charges for the file work one letter of a
// job run needs, with no PDF work at all (default 1,000 letters; the first argument sets N): the
// work of letter_files.h, every second letter duplex-padded, every letter with a cover sheet,
// the files of bench_jobrun's sizes. Second argument "nosync" leaves every flush out.
//
// The figures bound what bench_jobrun can reach on the same machine: its letters do all of this
// and build the PDFs besides (bench_jobrun runs the same work for its own letters beside it).
#include "bench/letter_files.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace fs = std::filesystem;

int main(int argc, char** argv) {
    const size_t count = argc > 1 ? static_cast<size_t>(std::atol(argv[1])) : 1000;
    const bool flushes = !(argc > 2 && std::string(argv[2]) == "nosync");
    std::vector<vorn::bench::FloorLetter> letters(count);
    for (size_t i = 1; i < count; i += 2)
        letters[i].paddedBytes = 16900;
    const fs::path root =
        fs::temp_directory_path() / ("bench_letter_files_" + std::to_string(getpid()));
    const vorn::bench::FloorResult r = vorn::bench::LetterFiles(root, flushes).run(letters);
    fs::remove_all(root);
    const double n = static_cast<double>(count);
    std::printf("letters %zu\n", count);
    std::printf("flushes %s\n", flushes ? "on" : "off");
    std::printf("run_seconds %.2f\n", r.wallSeconds);
    std::printf("cpu_seconds %.2f\n", r.cpuSeconds);
    std::printf("cpu_ms_per_letter %.3f\n", r.cpuSeconds * 1000 / n);
    std::printf("letters_per_second_cpu %.0f\n", n / r.cpuSeconds);
    std::printf("letters_per_second %.0f\n", n / r.wallSeconds);
    vorn::bench::printPerLetter("", r.io, n);
    return 0;
}
