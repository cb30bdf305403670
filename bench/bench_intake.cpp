// bench_intake [N]: the intake rescan of a folder of N (default 10,000) waiting pairs that are all
// taken over already (PDF, extended metadata, receipt .001), against a basin table of 400 rows.
// Every rescan lists the folder, asks the size and time of every PDF and metadata file and builds
// every row, as the scan does at each tick; the figure is the time of one rescan as a fraction of
// the default timer interval (10 s). Prints "name value" lines; the last one is rescan_fraction.
#include "backoffice/basins.h"
#include "jobs/catalogue.h"
#include "jobs/code_pools_file.h"
#include "jobs/intake_host.h"
#include "jobs/intake_scan.h"
#include "pdf/vbpdf.h"
#include "platform/vb_format.h"
#include "shell/main_window_state.h"
#include "shell/server_operations.h"
#include "shell/services.h"
#include "shell/settings_readers.h"
#include "tests/support/null_intake_host.h"
#include "tests/support/null_shell_hosts.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using namespace vorn;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int kRescans = 5;
constexpr double kTimerSeconds = 10.0;

void writeFile(const fs::path& p, const std::string& bytes) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out << bytes;
}

std::string readFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Processor time of this process (user and system), which a loaded machine disturbs less.
double cpuSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

double seconds(Clock::time_point a, Clock::time_point b) {
    return std::chrono::duration<double>(b - a).count();
}

// The 28 sender fields of a document and the two of the take-over.
std::string metadata(int n, const std::string& clsid, const std::string& code) {
    std::string names, record;
    for (int i = 0; i < 28; ++i) {
        names += (i ? ";" : "") + std::string("campo") + std::to_string(i);
        std::string v = "valore " + std::to_string(i);
        if (i == 9)
            v = std::to_string(10000 + (n * 37) % 89999);
        record += (i ? ";" : "") + v;
    }
    return names + ";vorn_CLSID;vorn_TRACKCODE\r\n" + record + ";" + clsid + ";" + code +
           "\r\n\r\n\r\n\r\n\r\n\r\n\r\n";
}

} // namespace

int main(int argc, char** argv) {
    const int kPairs = argc > 1 ? std::atoi(argv[1]) : 10000;
    if (kPairs <= 0) {
        std::fprintf(stderr, "usage: bench_intake [number of pairs]\n");
        return 2;
    }
    std::string tmpl = (fs::temp_directory_path() / "vorn-bench-intake-XXXXXX").string();
    if (!mkdtemp(tmpl.data())) {
        std::perror("mkdtemp");
        return 1;
    }
    const fs::path root = tmpl;
    const fs::path intakeDir = root / "x" / "qmz_ftp";
    fs::create_directories(intakeDir);

    // One PDF of two pages written by the engine, copied for every document.
    const fs::path sample = root / "sample.pdf";
    {
        pdf::vbPDF doc;
        doc.BeginDoc(sample.string());
        for (int p = 1; p <= 2; ++p) {
            doc.BeginPage();
            doc.SetFont("Arial", 12);
            doc.DrawText(20, 30, "pagina " + std::to_string(p));
            doc.EndPage();
        }
        doc.EndDoc();
    }
    const std::string pdfBytes = readFile(sample);
    const auto makeStart = Clock::now();
    const char* products[] = {"_JA_JO_", "_SM_NA_", "_PT_NA_", "_RS_NA_", "_PE_OX_"};
    for (int n = 0; n < kPairs; ++n) {
        char id[40];
        std::snprintf(id, sizeof id, "0A1B2C3D-0000-4000-8000-%012d", n);
        const std::string name =
            std::string(id) + "_20250407090000" + products[n % 5] + "documento_di_prova";
        const std::string code = std::to_string(100000000000LL + n);
        writeFile(intakeDir / (name + ".pdf"), pdfBytes);
        writeFile(intakeDir / (name + ".txt"), metadata(n, id, code));
        writeFile(intakeDir / (std::string(id) + ".001"),
                  "07-04-2025 09:05:03\r\n" + code + "\r\nPRESO IN CARICO\r\n\r\n\r\n\r\n\r\n\r\n");
    }
    const double makeSeconds = seconds(makeStart, Clock::now());

    shell::Services::Options o;
    o.programFolder = root;
    shell::Services svc(std::move(o));
    svc.paths().bindFixedDrive('X', root / "x");
    shell::Settings settings;
    settings.general.pathFTP = "X:\\qmz_ftp\\";
    vorn::test::NullSettingsHost settingsHost;
    vorn::test::NullIntakeHost host;
    jobs::FilePools pools(svc, settings, host, host);
    backoffice::BasinTable basins(svc);
    // 400 basin rows of 200 CAPs each over 10000..89999, the last holding the CAPs above.
    for (int r = 0; r < 400; ++r) {
        const int from = 10000 + r * 200;
        svc.window().lvwBACINI.add({vb::Format(r + 1, "0000"), "B" + std::to_string(r), "CENTRO",
                                    "PR", "PR", r % 3 ? "CP" : "AM", std::to_string(from),
                                    std::to_string(from + 199), "EU", "", ""});
    }
    basins.reindex();
    vorn::test::DownDbCodePools dbPools; // every pair has its receipt: nothing is taken over
    // The job selector that every refresh rebuilds.
    const shell::ServerOperations ops;
    shell::MainWindowState window(svc, ops);
    jobs::JobCatalogue catalogue(svc, window, jobs::approvalCodesFromIni(svc));
    jobs::Intake intake(svc, settings, settingsHost, host, host, pools, basins, nullptr, dbPools,
                        catalogue);

    // The first scan reads the folder into the system's caches; the rescans are timed.
    const auto firstStart = Clock::now();
    intake.leggiNEWMAIL();
    const double firstSeconds = seconds(firstStart, Clock::now());
    if (intake.waitingCount() != static_cast<size_t>(kPairs)) {
        std::fprintf(stderr, "listed %zu documents instead of %d\n", intake.waitingCount(), kPairs);
        return 1;
    }
    std::vector<double> times;
    const double cpu0 = cpuSeconds();
    for (int i = 0; i < kRescans; ++i) {
        const auto t0 = Clock::now();
        intake.leggiNEWMAIL();
        times.push_back(seconds(t0, Clock::now()));
    }
    const double cpuPerRescan = (cpuSeconds() - cpu0) / kRescans;
    if (intake.waitingCount() != static_cast<size_t>(kPairs) ||
        svc.window().lvwFILE.row(kPairs - 1).cell(2) != "2") {
        std::fprintf(stderr, "the rescan lost documents or page counts\n");
        return 1;
    }
    std::sort(times.begin(), times.end());
    const double median = times[times.size() / 2];

    std::printf("pairs %d\n", kPairs);
    std::printf("fixture_seconds %.3f\n", makeSeconds);
    std::printf("first_scan_seconds %.3f\n", firstSeconds);
    std::printf("rescan_best_seconds %.3f\n", times.front());
    std::printf("rescan_worst_seconds %.3f\n", times.back());
    std::printf("rescan_median_seconds %.3f\n", median);
    std::printf("rescan_cpu_seconds %.3f\n", cpuPerRescan);
    std::printf("microseconds_per_pair %.1f\n", median * 1e6 / kPairs);
    std::printf("rescan_fraction %.4f\n", median / kTimerSeconds);

    std::error_code ec;
    fs::remove_all(root, ec);
    return 0;
}
