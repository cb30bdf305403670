// bench_intake [N]: the intake rescan of a folder of N (default 10,000) waiting pairs that are all
// taken over already (PDF, extended metadata, receipt .001), against a basin table of 400 rows.
// Every rescan lists the folder, asks the size and time of every PDF and metadata file and builds
// every row, as the scan does at each tick; the figure is the time of one rescan as a fraction of
// the default timer interval (10 s). Prints "name value" lines; the last one is rescan_fraction.
//
// bench_intake --flood [FILES...] (default 10000 100000): a flooded intake, FILES files dropped at
// once (a quarter of them pairs not taken over yet, the other half receipts ".002" of documents
// gone), taken over by the scans: pairs taken over per CPU second and per second, and the longest
// stretch between two turns of the event loop (how long a menu waits at most).
//
// bench_intake --receipts [R...] (default 1000 5000 20000): the idle rescan of 5,000 waiting
// pairs beside R receipts ".002" of documents gone: CPU per rescan and per file in the folder.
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
#include <memory>
#include <optional>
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

// Dialogs that answer nothing and note the longest stretch between two turns of the event loop
// (the scan's calls of processEvents, the only moments a menu can open while it runs).
class GapDialogs final : public platform::Dialogs {
public:
    platform::Answer msgBox(const platform::MessageBox& box) override { return inner_.msgBox(box); }
    std::optional<std::string> inputBox(std::string_view p, std::string_view t, std::string_view d,
                                        platform::Echo e) override {
        return inner_.inputBox(p, t, d, e);
    }
    std::string browseFolder(std::string_view t, std::string_view f) override {
        return inner_.browseFolder(t, f);
    }
    bool answersFromScript() const override { return true; }
    void processEvents() override {
        const auto now = Clock::now();
        longest_ = std::max(longest_, seconds(last_, now));
        last_ = now;
    }
    void setStatusText(int panel, std::string_view text) override {
        inner_.setStatusText(panel, text);
    }
    std::string statusText(int panel) const override { return inner_.statusText(panel); }
    void showProgressPanel(bool visible) override { inner_.showProgressPanel(visible); }
    bool progressPanelVisible() const override { return inner_.progressPanelVisible(); }
    void setBusyCursor(bool) override {}

    // Starts a stretch of measuring.
    void start() {
        last_ = Clock::now();
        longest_ = 0;
    }
    double longest() {
        processEvents();
        return longest_;
    }

private:
    platform::ScriptedDialogs inner_{{}, "", [](int code) { std::exit(code); }};
    Clock::time_point last_ = Clock::now();
    double longest_ = 0;
};

// The window's side of the scan as far as the event loop goes: the progress bar lets it turn at
// every value it is given, as the window's bar does.
class BarHost final : public vorn::test::NullIntakeHost {
public:
    platform::Dialogs* dialogs = nullptr;
    void hBAR(int, int, int) override {
        if (dialogs)
            dialogs->processEvents();
    }
};

// A scratch intake folder X:\qmz_ftp\ and the intake scan of a server over it, with a basin
// table of 400 rows.
struct Rig {
    fs::path root, intakeDir;
    GapDialogs* dialogs = nullptr;
    std::unique_ptr<shell::Services> svc;
    shell::Settings settings;
    vorn::test::NullSettingsHost settingsHost;
    BarHost host;
    vorn::test::DownDbCodePools dbPools; // the products used here need no code from them
    std::unique_ptr<jobs::FilePools> pools;
    std::unique_ptr<backoffice::BasinTable> basins;
    shell::ServerOperations ops;
    std::unique_ptr<shell::MainWindowState> window;
    std::unique_ptr<jobs::JobCatalogue> catalogue;
    std::unique_ptr<jobs::Intake> intake;
    std::string pdfBytes;

    Rig() {
        std::string tmpl = (fs::temp_directory_path() / "vorn-bench-intake-XXXXXX").string();
        if (!mkdtemp(tmpl.data())) {
            std::perror("mkdtemp");
            std::exit(1);
        }
        root = tmpl;
        intakeDir = root / "x" / "qmz_ftp";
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
        pdfBytes = readFile(sample);
    }
    ~Rig() {
        intake.reset();
        std::error_code ec;
        fs::remove_all(root, ec);
    }

    static std::string clsid(int n) {
        char id[40];
        std::snprintf(id, sizeof id, "0A1B2C3D-0000-4000-8000-%012d", n);
        return id;
    }
    // Pair n: its PDF and metadata file, with the receipt ".001" of its take-over when `taken`.
    void writePair(int n, const char* product, bool taken) {
        const std::string id = clsid(n);
        const std::string name = id + "_20250407090000" + product + "documento_di_prova";
        const std::string code = std::to_string(100000000000LL + n);
        writeFile(intakeDir / (name + ".pdf"), pdfBytes);
        if (!taken) {
            std::string names, record;
            for (int i = 0; i < 28; ++i) {
                names += (i ? ";" : "") + std::string("campo") + std::to_string(i);
                record += (i ? ";" : "") + (i == 9 ? std::to_string(10000 + (n * 37) % 89999)
                                                   : "valore " + std::to_string(i));
            }
            writeFile(intakeDir / (name + ".txt"), names + "\r\n" + record + "\r\n");
            return;
        }
        writeFile(intakeDir / (name + ".txt"), metadata(n, id, code));
        writeFile(intakeDir / (id + ".001"),
                  "07-04-2025 09:05:03\r\n" + code + "\r\nPRESO IN CARICO\r\n\r\n\r\n\r\n\r\n\r\n");
    }
    // The receipt ".002" of a document that has gone (its pair taken into a job long ago).
    void writeOldReceipt(int n) {
        writeFile(intakeDir / (clsid(n) + ".002"), "07-04-2025 09:05:03\r\n" +
                                                       std::to_string(200000000000LL + n) +
                                                       "\r\nCONSEGNATO ALLE POSTE\r\n");
    }

    // The server's services and the intake over the folder as it is now.
    void start() {
        shell::Services::Options o;
        o.programFolder = root;
        auto d = std::make_unique<GapDialogs>();
        dialogs = d.get();
        host.dialogs = dialogs;
        o.dialogs = std::move(d);
        svc = std::make_unique<shell::Services>(std::move(o));
        svc->paths().bindFixedDrive('X', root / "x");
        settings.general.pathFTP = "X:\\qmz_ftp\\";
        pools = std::make_unique<jobs::FilePools>(*svc, settings, host, host);
        basins = std::make_unique<backoffice::BasinTable>(*svc);
        // 400 basin rows of 200 CAPs each over 10000..89999, the last holding the CAPs above.
        std::vector<backoffice::BasinRow> rows;
        for (int r = 0; r < 400; ++r) {
            const int from = 10000 + r * 200;
            rows.push_back({vb::Format(r + 1, "0000"), "B" + std::to_string(r), "CENTRO", "PR",
                            "PR", r % 3 ? "CP" : "AM", std::to_string(from),
                            std::to_string(from + 199), "EU", "", ""});
        }
        basins->load(rows);
        // The job selector that every refresh rebuilds.
        window = std::make_unique<shell::MainWindowState>(*svc, ops);
        catalogue =
            std::make_unique<jobs::JobCatalogue>(*svc, *window, jobs::approvalCodesFromIni(*svc));
        intake = std::make_unique<jobs::Intake>(*svc, settings, settingsHost, host, host, *pools,
                                                *basins, nullptr, dbPools, *catalogue);
    }
    uint64_t nameReads() const { return svc->paths().foldedNames().reads(); }
};

const char* const kProducts[] = {"_JA_JO_", "_SM_NA_", "_PT_NA_", "_RS_NA_", "_PE_OX_"};

int rescan(int pairs) {
    Rig rig;
    const auto makeStart = Clock::now();
    for (int n = 0; n < pairs; ++n)
        rig.writePair(n, kProducts[n % 5], true);
    const double makeSeconds = seconds(makeStart, Clock::now());
    rig.start();
    jobs::Intake& intake = *rig.intake;

    // The first scan reads the folder into the system's caches; the rescans are timed.
    const auto firstStart = Clock::now();
    intake.leggiNEWMAIL();
    const double firstSeconds = seconds(firstStart, Clock::now());
    if (intake.waitingCount() != static_cast<size_t>(pairs)) {
        std::fprintf(stderr, "listed %zu documents instead of %d\n", intake.waitingCount(), pairs);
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
    if (intake.waitingCount() != static_cast<size_t>(pairs) ||
        rig.svc->window().lvwFILE.row(static_cast<size_t>(pairs) - 1).cell(2) != "2") {
        std::fprintf(stderr, "the rescan lost documents or page counts\n");
        return 1;
    }
    std::sort(times.begin(), times.end());
    const double median = times[times.size() / 2];

    std::printf("pairs %d\n", pairs);
    std::printf("fixture_seconds %.3f\n", makeSeconds);
    std::printf("first_scan_seconds %.3f\n", firstSeconds);
    std::printf("rescan_best_seconds %.3f\n", times.front());
    std::printf("rescan_worst_seconds %.3f\n", times.back());
    std::printf("rescan_median_seconds %.3f\n", median);
    std::printf("rescan_cpu_seconds %.3f\n", cpuPerRescan);
    std::printf("microseconds_per_pair %.1f\n", median * 1e6 / pairs);
    std::printf("rescan_fraction %.4f\n", median / kTimerSeconds);
    return 0;
}

// FILES files dropped at once: a quarter pairs to take over, half old receipts.
int flood(int files) {
    Rig rig;
    const int pairs = files / 4;
    for (int n = 0; n < pairs; ++n)
        rig.writePair(n, "_PT_NA_", false);
    for (int n = 0; n < files - 2 * pairs; ++n)
        rig.writeOldReceipt(1000000 + n);
    rig.start();
    const double cpu0 = cpuSeconds();
    const uint64_t reads0 = rig.nameReads();
    const auto t0 = Clock::now();
    rig.dialogs->start();
    int scans = 0;
    while (rig.intake->waitingCount() < static_cast<size_t>(pairs) && scans < 20) {
        rig.intake->leggiNEWMAIL();
        ++scans;
    }
    const double longest = rig.dialogs->longest();
    const double wall = seconds(t0, Clock::now());
    const double cpu = cpuSeconds() - cpu0;
    size_t receipts = 0;
    for (const auto& e : fs::directory_iterator(rig.intakeDir))
        receipts += e.path().extension() == ".001";
    const std::string p = "flood_" + std::to_string(files) + "_";
    std::printf("%sfiles %d\n", p.c_str(), files);
    std::printf("%spairs %d\n", p.c_str(), pairs);
    std::printf("%staken_over %zu\n", p.c_str(), receipts);
    std::printf("%sscans %d\n", p.c_str(), scans);
    std::printf("%sname_folder_reads %llu\n", p.c_str(),
                static_cast<unsigned long long>(rig.nameReads() - reads0));
    std::printf("%spairs_per_cpu_second %.1f\n", p.c_str(),
                cpu > 0 ? static_cast<double>(receipts) / cpu : 0.0);
    std::printf("%spairs_per_second %.1f\n", p.c_str(),
                wall > 0 ? static_cast<double>(receipts) / wall : 0.0);
    std::printf("%slongest_event_wait_ms %.1f\n", p.c_str(), longest * 1000);
    return receipts == static_cast<size_t>(pairs) &&
                   rig.intake->waitingCount() == static_cast<size_t>(pairs)
               ? 0
               : 1;
}

// The idle rescan of 5,000 waiting pairs beside R old receipts.
int receiptsBeside(int receipts) {
    constexpr int kWaiting = 5000;
    Rig rig;
    for (int n = 0; n < kWaiting; ++n)
        rig.writePair(n, "_PT_NA_", true);
    for (int n = 0; n < receipts; ++n)
        rig.writeOldReceipt(1000000 + n);
    rig.start();
    rig.intake->leggiNEWMAIL();
    if (rig.intake->waitingCount() != static_cast<size_t>(kWaiting)) {
        std::fprintf(stderr, "listed %zu documents instead of %d\n", rig.intake->waitingCount(),
                     kWaiting);
        return 1;
    }
    const uint64_t reads0 = rig.nameReads();
    std::vector<double> cpu;
    for (int i = 0; i < kRescans; ++i) {
        const double c0 = cpuSeconds();
        rig.intake->leggiNEWMAIL();
        cpu.push_back(cpuSeconds() - c0);
    }
    std::sort(cpu.begin(), cpu.end());
    const double median = cpu[cpu.size() / 2];
    const int files = 3 * kWaiting + receipts;
    const std::string p = "receipts_" + std::to_string(receipts) + "_";
    std::printf("%sfiles %d\n", p.c_str(), files);
    std::printf("%srescan_cpu_ms %.1f\n", p.c_str(), median * 1000);
    std::printf("%scpu_us_per_file %.2f\n", p.c_str(), median * 1e6 / files);
    std::printf("%sname_folder_reads %llu\n", p.c_str(),
                static_cast<unsigned long long>(rig.nameReads() - reads0));
    return 0;
}

std::vector<int> counts(int argc, char** argv, std::vector<int> defaults) {
    std::vector<int> out;
    for (int i = 2; i < argc; ++i)
        out.push_back(std::atoi(argv[i]));
    return out.empty() ? defaults : out;
}

} // namespace

int main(int argc, char** argv) {
    const std::string mode = argc > 1 ? argv[1] : "";
    int failures = 0;
    if (mode == "--flood") {
        for (const int files : counts(argc, argv, {10000, 100000}))
            failures += flood(files);
    } else if (mode == "--receipts") {
        for (const int receipts : counts(argc, argv, {1000, 5000, 20000}))
            failures += receiptsBeside(receipts);
    } else {
        const int pairs = argc > 1 ? std::atoi(argv[1]) : 10000;
        if (pairs <= 0) {
            std::fprintf(stderr,
                         "usage: bench_intake [pairs] | --flood [files...] | --receipts [r...]\n");
            return 2;
        }
        return rescan(pairs);
    }
    std::printf("failures %d\n", failures);
    return failures == 0 ? 0 : 1;
}
