// bench_volumes: 900 two-page letters (text, a logo, a barcode picture), made once by the
// engine, assembled by pdfASSEMBLA into volumes of 1800 pages, against
// "qpdf --empty --pages <files> -- out.pdf" on the same files in the same run.
// Prints "name value" lines, then speed_ratio (qpdf's time divided by ours) and failures: the
// volume's pages (and qpdf's output's) are counted by the engine and by qpdf, and the exit
// status is 1 when they are not the letters' 1800. The assembly runs in a child process,
// whose peak resident size is peak_rss_mb.
#include "bench/qpdf_pages.h"
#include "pdf/vbpdf.h"
#include "print/barcode_pictures.h"
#include "print/volumes.h"
#include "shell/services.h"
#include "tests/support/null_print_host.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <spawn.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

using namespace vorn;
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int kLetters = 900;

double seconds(Clock::time_point a, Clock::time_point b) {
    return std::chrono::duration<double>(b - a).count();
}

void makeLetters(shell::Services& svc, const fs::path& batch, const std::string& logo) {
    print::BarcodePictures pictures(svc);
    pictures.bcodeITFPICTURE("123456789012", pictures.picBCOD, svc.tempPERC() + "itf.bmp");
    const std::string itf = (fs::path(svc.peRC()) / "temp" / "itf.bmp").string();
    for (int i = 1; i <= kLetters; ++i) {
        char name[64];
        std::snprintf(name, sizeof name, "%06d_letter.pdf", i);
        pdf::vbPDF doc;
        doc.SetScale(2);
        doc.SetCompression(2, 4, 2);
        doc.BeginDoc((batch / name).string());
        for (int p = 1; p <= 2; ++p) {
            doc.BeginPage();
            doc.SetFont("Arial", 11);
            if (p == 1) {
                doc.DrawImage(logo, 18, 6, 40, 17);
                doc.DrawImage(itf, 10, 56, 50, 15);
                doc.DrawText(113, 57, "Destinatario numero " + std::to_string(i));
            }
            for (int line = 0; line < 40; ++line)
                doc.DrawText(20, static_cast<float>(90 + line * 5),
                             "Lettera " + std::to_string(i) + ", riga " + std::to_string(line) +
                                 ": testo della comunicazione al cliente.");
            doc.EndPage();
        }
        doc.EndDoc();
    }
}

} // namespace

int main() {
    char tmpl[] = "/tmp/bench_volumes-XXXXXX";
    if (!mkdtemp(tmpl))
        return 1;
    const fs::path root = tmpl;
    const fs::path job = root / "job";
    fs::create_directories(job / "008");
    fs::create_directories(root / "temp");

    shell::Services::Options options;
    options.programFolder = root;
    shell::Services svc(std::move(options));
    shell::Settings settings;
    vorn::test::NullPrintHost host;
    print::PrintContext ctx{svc, settings, host};

    const fs::path logo = fs::path(VORN_SOURCE_DIR) / "tests/pdf/fixtures/images/jpeg_600x300.jpg";
    auto t0 = Clock::now();
    makeLetters(svc, job / "008", logo.string());
    auto t1 = Clock::now();
    std::cout << "letters " << kLetters << "\n";
    std::cout << "make_s " << seconds(t0, t1) << "\n";

    // Ours, in a child process of its own so that its peak memory is its own.
    t0 = Clock::now();
    const pid_t child = fork();
    if (child == 0) {
        print::VolumeArgs a{(job).string(), "", "00047816", "QRST", 1800};
        const auto volumes = print::pdfASSEMBLA(ctx, a);
        _exit(volumes.size() == 1 ? 0 : 3);
    }
    int status = 0;
    rusage usage{};
    wait4(child, &status, 0, &usage);
    t1 = Clock::now();
    const double ours = seconds(t0, t1);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::cerr << "bench_volumes: the assembly failed\n";
        return 1;
    }

    // qpdf on the same files.
    std::vector<std::string> args = {"qpdf", "--empty", "--pages"};
    for (const auto& e : fs::directory_iterator(job / "008"))
        args.push_back(e.path().string());
    std::sort(args.begin() + 3, args.end());
    args.push_back("--");
    args.push_back((root / "qpdf.pdf").string());
    std::vector<char*> argv;
    for (auto& s : args)
        argv.push_back(s.data());
    argv.push_back(nullptr);
    t0 = Clock::now();
    pid_t q = 0;
    if (posix_spawnp(&q, "qpdf", nullptr, nullptr, argv.data(), environ) != 0) {
        std::cerr << "bench_volumes: qpdf cannot be started\n";
        return 1;
    }
    waitpid(q, &status, 0);
    t1 = Clock::now();
    const double theirs = seconds(t0, t1);

    // The volume holds every page of the letters, read back by the engine and by qpdf.
    std::uintmax_t volumeBytes = 0;
    int volumePages = 0, volumePagesQpdf = 0;
    for (const auto& e : fs::directory_iterator(job))
        if (e.is_regular_file()) {
            volumeBytes += e.file_size();
            pdf::vbPDF reader;
            volumePages += reader.GetInfo(e.path().string());
            volumePagesQpdf += bench::qpdfPages(e.path());
        }
    const int failures = (volumePages != 2 * kLetters) + (volumePagesQpdf != 2 * kLetters) +
                         (bench::qpdfPages(root / "qpdf.pdf") != 2 * kLetters);
    std::cout << "pages 1800\n";
    std::cout << "ours_s " << ours << "\n";
    std::cout << "qpdf_s " << theirs << "\n";
    std::cout << "ours_pages_per_s " << 1800 / ours << "\n";
    std::cout << "volume_mb " << static_cast<double>(volumeBytes) / 1048576.0 << "\n";
    std::cout << "qpdf_volume_mb "
              << static_cast<double>(fs::file_size(root / "qpdf.pdf")) / 1048576.0 << "\n";
    std::cout << "peak_rss_mb " << static_cast<double>(usage.ru_maxrss) / 1024.0 << "\n";
    std::cout << "volume_pages " << volumePages << "\n";
    std::cout << "volume_pages_qpdf " << volumePagesQpdf << "\n";
    std::cout << "speed_ratio " << theirs / ours << "\n";
    std::cout << "failures " << failures << "\n";
    if (std::getenv("BENCH_VOLUMES_KEEP"))
        std::cerr << "kept " << root << "\n";
    else
        fs::remove_all(root);
    return failures == 0 ? 0 : 1;
}
