// bench_jobrun: a test-mode daily run of the real server wiring over N waiting three-page
// documents of several product families (default 1,000; the first argument sets N), taken
// over already, in a scratch program folder with its shares as local folders, a production
// database and logos. The run goes through every output the build binds (receipts, GU files,
// CSVs, covers and marks, volumes, listings, labels, postcards, hand-off to a local hot folder).
// Prints one "name value" line per figure, ending with letters_per_second.
//
// Jobs that share a backup folder (the two JOLB jobs) wait for the next minute; the run's clock
// is the system's moved on by every wait, so the figures measure the work and not the waits.
#include "app/wiring.h"
#include "pdf/vbpdf.h"
#include "platform/vb_format.h"
#include "platform/vb_text.h"
#include "shell/server.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;
using namespace vorn;

namespace {

void write(const fs::path& p, const std::string& bytes) {
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << bytes;
}

struct Family {
    const char* tariff;
    const char* client;
    bool cover;
    bool duplex;
};

// The families of the run: insurer, SMART, foreign, JOLB MARKET and A/R, KEZO, partner,
// QEMAR, XALVUDO, energy group.
const Family kFamilies[] = {
    {"PT", "NA", false, false}, {"RS", "NA", true, true},  {"AR", "NA", true, false},
    {"SM", "OX", true, true},   {"PE", "OX", false, true}, {"JK", "JO", true, false},
    {"JA", "JO", true, true},   {"KA", "KE", true, false}, {"ZX", "Z1", true, true},
    {"QA", "QS", true, false},  {"XM", "XV", true, true},  {"V2", "MP", true, false},
};

// The system clock plus the time the run has waited.
class SteppingClock final : public platform::Clock {
public:
    platform::DateTime now() const override { return system_.now().addMilliseconds(waited_); }
    void sleepFor(int64_t ms) override { waited_ += ms; }
    int64_t waited() const { return waited_; }

private:
    platform::SystemClock system_;
    int64_t waited_ = 0;
};

double cpuSeconds(int who) {
    rusage u{};
    getrusage(who, &u);
    return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

double peakRssMb() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return static_cast<double>(u.ru_maxrss) / 1024.0;
}

std::string clsid(size_t n) {
    return "C0000000-0000-0000-0000-" + vb::Format(static_cast<int64_t>(n), "000000000000");
}

} // namespace

int main(int argc, char** argv) {
    const size_t documents = argc > 1 ? static_cast<size_t>(std::atol(argv[1])) : 1000;
    const fs::path root = fs::temp_directory_path() / ("bench_jobrun_" + std::to_string(getpid()));
    fs::remove_all(root);
    const fs::path prog = root / "prog", x = root / "x", w = root / "w", j = root / "j";
    const fs::path intake = x / "qmz_ftp";
    for (const fs::path& p :
         {prog, prog / "temp", intake, w / "qmz_ftp", w / "Norvesta", j / "hot"})
        fs::create_directories(p);

    // Logos of every family's company code, colour and black and white.
    const std::string logo =
        std::string(VORN_SOURCE_DIR) + "/tests/pdf/fixtures/images/jpeg_600x300.jpg";
    fs::create_directories(prog / "_norv");
    for (const Family& f : kFamilies)
        for (const char* kind : {"z_", "z_bn_"})
            fs::copy_file(logo, prog / "_norv" / (std::string(kind) + f.client + ".jpg"),
                          fs::copy_options::overwrite_existing);
    // The pictures the settings name by default: inserter marks (Code 39 and OMR), postcard
    // fronts and the box-label form, so every page carries what a bureau's would.
    for (const char* picture :
         {"____misc/Code39_Pg1_IMBUSTA.jpg", "____misc/Code39_Pg2_PROSEGUI.jpg",
          "____misc/OMR_Pg1_IMBUSTA.jpg", "____misc/OMR_Pg2_PROSEGUI.jpg",
          "____misc/AR-MARKET_210x302_P1.jpg", "____misc/AR-MARKET_210x302_P2.jpg",
          "____misc/AR-SMART_210x302_P1.jpg", "____misc/AR-SMART_210x302_P2.jpg",
          "____misc/OXEL_ModuloEtichette.jpg", "OXEL_ModuloEtichette.jpg"}) {
        fs::create_directories((prog / picture).parent_path());
        fs::copy_file(logo, prog / picture, fs::copy_options::overwrite_existing);
    }
    // The production database from the shipped schema.
    const std::string db = (prog / "VornSERVER_ZIRA.mdb").string();
    if (std::system(
            ("sqlite3 '" + db + "' < '" VORN_SOURCE_DIR "/backoffice/schema/production_db.sql'")
                .c_str()) != 0) {
        std::fprintf(stderr, "sqlite3 failed\n");
        return 1;
    }
    write(prog / "VornSERVER_ZIRA.ini", "[Impostazioni]\r\n");

    // One three-page source, copied for every document.
    const fs::path source = root / "source.pdf";
    {
        pdf::vbPDF doc;
        doc.BeginDoc(source.string());
        for (int p = 1; p <= 3; ++p) {
            doc.BeginPage();
            doc.SetFont("Arial", 11);
            for (int l = 0; l < 40; ++l)
                doc.DrawText(20, static_cast<float>(20 + l * 6),
                             "Gentile cliente, riga " + std::to_string(l) + " della pagina " +
                                 std::to_string(p));
            doc.EndPage();
        }
        doc.EndDoc();
    }
    const auto prep0 = std::chrono::steady_clock::now();
    for (size_t n = 1; n <= documents; ++n) {
        const Family& f = kFamilies[n % (sizeof kFamilies / sizeof kFamilies[0])];
        const std::string id = clsid(n);
        const std::string base = id + "_20251216070000_" + f.tariff + "_" + f.client + "_doc";
        fs::copy_file(source, intake / (base + ".pdf"));
        std::vector<std::string> r(30);
        r[0] = "16/12/2025";
        r[4] = "Sig.";
        r[5] = "CLIENTE NUMERO " + std::to_string(n);
        r[7] = "VIA DELLE PROVE " + std::to_string(n);
        r[9] = vb::Format(static_cast<int64_t>(10000 + n % 90000), "00000");
        r[10] = "MILANO";
        r[11] = "MI";
        r[12] = "IT";
        r[13] = base + ".pdf";
        r[14] = f.tariff;
        r[15] = f.client;
        r[16] = "Spett.";
        r[17] = "MITTENTE SRL";
        r[19] = "VIA VERDI 2";
        r[21] = "10121";
        r[22] = "TORINO";
        r[23] = "TO";
        r[24] = "IT";
        r[25] = n % 3 == 0 ? "1" : "0";
        r[26] = f.duplex ? "1" : "0";
        r[27] = f.cover ? "1" : "0";
        r[28] = id;
        r[29] = "98765432109" + std::to_string(n % 10);
        std::string line;
        for (size_t i = 0; i < r.size(); ++i)
            line += (i ? ";" : "") + r[i];
        write(intake / (base + ".txt"), "names\r\n" + line + "\r\n\r\n\r\n\r\n\r\n\r\n");
        write(intake / (id + ".001"),
              "16-12-2025 07:00:00\r\n" + r[29] + "\r\nPRESO IN CARICO\r\n");
    }
    const double prepSeconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - prep0).count();

    shell::Server::Options o;
    o.programFolder = prog;
    auto clock = std::make_unique<SteppingClock>();
    const SteppingClock* steps = clock.get();
    o.clock = std::move(clock);
    o.dialogs = std::make_unique<platform::ScriptedDialogs>(std::vector<std::string>{}, "",
                                                            [](int code) { std::exit(code); });
    shell::Server server(std::move(o));
    shell::Services& svc = server.services();
    svc.ini().setFileINI(svc.peRC() + "VornSERVER_ZIRA.ini");
    svc.paths().bindFixedDrive('X', x);
    svc.paths().bindFixedDrive('W', w);
    svc.paths().bindFixedDrive('J', j);
    shell::Settings& s = server.settings();
    s.general.pathFTP = "X:\\qmz_ftp\\";
    s.general.vornDRV = "W:";
    s.general.vornPAT = "\\qmz_ftp";
    s.general.jobPATH = "J:\\hot\\";
    s.general.bustePerSCATOLA = 250;
    s.general.usaCSV = true;
    // BENCH_NO_REPAIR=1 leaves the hand-off's repair tool out, to see what it costs.
    if (const char* v = std::getenv("BENCH_NO_REPAIR"); v && std::string(v) == "1")
        s.tools.cmdRIPARA = s.tools.cmdRIPARA2 = "false";
    server.modoTEST = true;
    server.dbPresent = true;
    app::Wiring wiring(server);

    const double self0 = cpuSeconds(RUSAGE_SELF), tools0 = cpuSeconds(RUSAGE_CHILDREN);
    const auto t0 = std::chrono::steady_clock::now();
    server.operations().jobs->jobMakeALL(false);
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    const double selfSeconds = cpuSeconds(RUSAGE_SELF) - self0;
    const double toolSeconds = cpuSeconds(RUSAGE_CHILDREN) - tools0;

    // What the run built: print files in the batch folders, their pages.
    size_t built = 0, handed = 0;
    int64_t pages = 0;
    for (const auto& e : fs::recursive_directory_iterator(w)) {
        const fs::path& p = e.path();
        if (!e.is_regular_file() || p.extension() != ".pdf")
            continue;
        const std::string batch = p.parent_path().filename().string();
        if (batch == "008" || batch == "009")
            ++built;
    }
    for (const auto& e : fs::recursive_directory_iterator(j))
        if (e.is_regular_file())
            ++handed;
    // Page totals from the general CSVs (field 5 of every row).
    for (const fs::path& csv :
         {w / "qmz_ftp" / "VornSeRVer" / "VornServerZIRA_DaStampare_CsvGenerale.csv",
          w / "Norvesta" / "VornSeRVer" / "VornServerZIRA_DaStampare_CsvGenerale.csv",
          w / "qmz_ftp" / "Zirvan" / "VornServerZIRA_DaStampare_CsvGenerale.csv"}) {
        std::ifstream in(csv, std::ios::binary);
        std::string line;
        bool header = true;
        while (std::getline(in, line)) {
            if (header) {
                header = false;
                continue;
            }
            const std::vector<std::string> f = vb::Split(line, ";");
            if (f.size() > 5)
                pages += static_cast<int64_t>(vb::Val(f[5]));
        }
    }

    std::printf("documents %zu\n", documents);
    std::printf("prepare_seconds %.2f\n", prepSeconds);
    std::printf("built %zu\n", built);
    std::printf("hot_folder_files %zu\n", handed);
    std::printf("pages %lld\n", static_cast<long long>(pages));
    std::printf("run_seconds %.2f\n", seconds);
    // CPU time of the server itself and of the outside tools it ran (the hand-off's repairs);
    // the rest of run_seconds is waiting, mostly for the disk.
    std::printf("server_cpu_seconds %.2f\n", selfSeconds);
    std::printf("tool_cpu_seconds %.2f\n", toolSeconds);
    std::printf("clock_waited_seconds %.0f\n", static_cast<double>(steps->waited()) / 1000.0);
    std::printf("pages_per_second %.0f\n",
                seconds > 0 ? static_cast<double>(pages) / seconds : 0.0);
    std::printf("peak_rss_mb %.1f\n", peakRssMb());
    // The same figure on the CPU time the run took (server and tools): what one core does when
    // the machine is shared with other work.
    const double cpu = selfSeconds + toolSeconds;
    std::printf("letters_per_second_cpu %.0f\n", cpu > 0 ? static_cast<double>(built) / cpu : 0.0);
    std::printf("letters_per_second %.0f\n",
                seconds > 0 ? static_cast<double>(built) / seconds : 0.0);
    // "--keep" as second argument leaves the scratch folder for a look at the outputs.
    if (argc > 2 && std::string(argv[2]) == "--keep")
        std::printf("kept %s\n", root.c_str());
    else
        fs::remove_all(root);
    return 0;
}
