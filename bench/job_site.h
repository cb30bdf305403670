// The site of a test-mode daily run of the real server wiring over N waiting three-page documents
// of several product families, taken over already: the scratch program folder with its shares as
// local folders, a production database and logos, the server's options and settings, and the
// read-back of every output of the run. bench_jobrun runs it on the bare wiring, bench_window
// through the real window.
#pragma once

#include "bench/qpdf_pages.h"
#include "pdf/vbpdf.h"
#include "platform/db/sqlite_db.h"
#include "platform/vb_format.h"
#include "platform/vb_text.h"
#include "shell/server.h"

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

namespace vorn::bench {

namespace fs = std::filesystem;

inline void write(const fs::path& p, const std::string& bytes) {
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
inline const Family kFamilies[] = {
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

inline double cpuSeconds(int who) {
    rusage u{};
    getrusage(who, &u);
    return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

inline double peakRssMb() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return static_cast<double>(u.ru_maxrss) / 1024.0;
}

inline std::string clsid(size_t n) {
    return "C0000000-0000-0000-0000-" + vb::Format(static_cast<int64_t>(n), "000000000000");
}

inline const Family& family(size_t n) {
    return kFamilies[n % (sizeof kFamilies / sizeof kFamilies[0])];
}

struct Checks {
    size_t failures = 0;
    void fail(const std::string& what) {
        if (failures++ < 20)
            std::fprintf(stderr, "check failed: %s\n", what.c_str());
    }
    void expect(bool ok, const std::string& what) {
        if (!ok)
            fail(what);
    }
};

// The engine's reading of a file: its page count, and every page measured; -1 when a page
// cannot be.
inline int enginePages(const fs::path& p) {
    try {
        pdf::vbPDF doc;
        const int n = doc.GetInfo(p.string());
        for (int k = 1; k <= n; ++k) {
            float width = 0, height = 0;
            std::int16_t rotation = 0;
            if (!doc.GetInfoPage(p.string(), k, width, height, rotation) || width <= 0)
                return -1;
        }
        return n;
    } catch (const std::exception&) {
        return -1;
    }
}

inline std::string readFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline bool isBatch(const fs::path& folder) {
    const std::string b = folder.filename().string();
    return b == "008" || b == "009";
}

struct Outputs {
    size_t built = 0, volumes = 0, handed = 0;
    int64_t pages = 0;
    std::map<std::string, std::uintmax_t> printBytes, paddedBytes; // by CLSID
};

// Reads back what the run wrote and checks it: every print file and volume through the
// engine, a sample and every volume through qpdf; one general-CSV row per document whose page
// total is its print file's; the volumes of a batch holding its print files' pages; one
// database row per document; the ".002" left for each document without cover sheet (a
// cover-sheet document loses its receipts); nothing left waiting; the hand-off's copies.
inline Outputs readOutputs(Checks& checks, const fs::path& w, const fs::path& j,
                           const fs::path& intake, const fs::path& db, size_t documents) {
    Outputs out;
    std::map<std::string, int> printPages;      // "job\batch\file" -> pages
    std::map<std::string, int64_t> batchPages;  // "job\batch" -> pages of its print files
    std::map<std::string, int64_t> volumePages; // the same, of its volumes
    size_t sample = 0;
    for (const auto& e : fs::recursive_directory_iterator(w)) {
        const fs::path& p = e.path();
        if (!e.is_regular_file() || p.extension() != ".pdf")
            continue;
        const std::string job = p.parent_path().filename().string();
        if (isBatch(p.parent_path())) {
            const std::string batch =
                p.parent_path().parent_path().filename().string() + "\\" + job;
            const std::string name = p.filename().string();
            const int n = enginePages(p);
            checks.expect(n > 0, "print file read back: " + p.string());
            if (sample++ % 97 == 0)
                checks.expect(bench::qpdfPages(p) == n, "qpdf page count: " + p.string());
            printPages[batch + "\\" + name] = n;
            batchPages[batch] += n;
            if (name.size() > 7 + 36)
                out.printBytes[name.substr(7, 36)] = e.file_size();
            ++out.built;
        } else if (p.string().find("_doc_00") != std::string::npos) {
            const std::string name = p.filename().string();
            const std::string batch = job + "\\" + name.substr(name.size() - 11, 3);
            const int n = enginePages(p);
            checks.expect(n > 0 && bench::qpdfPages(p) == n, "volume read back: " + p.string());
            volumePages[batch] += n;
            ++out.volumes;
        }
    }
    // The sources a cover sheet moved to the backup folders, padded where duplex.
    for (const auto& e : fs::recursive_directory_iterator(intake))
        if (e.is_regular_file() && e.path().extension() == ".pdf" &&
            e.path().filename().string().size() > 36)
            out.paddedBytes[e.path().filename().string().substr(0, 36)] = e.file_size();
    checks.expect(out.built == documents,
                  "print files " + std::to_string(out.built) + " of " + std::to_string(documents));
    checks.expect(volumePages == batchPages, "the volumes hold every print file's pages");

    // The general CSVs: one row per document, its page total that of its print file.
    std::map<std::string, int> rows;
    for (const auto& e : fs::recursive_directory_iterator(w)) {
        if (e.path().filename() != "VornServerZIRA_DaStampare_CsvGenerale.csv")
            continue;
        std::ifstream in(e.path(), std::ios::binary);
        std::string line;
        std::getline(in, line); // the header
        while (std::getline(in, line)) {
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            const std::vector<std::string> f = vb::Split(line, ";");
            if (f.size() < 51) {
                checks.fail("short CSV row: " + line.substr(0, 80));
                continue;
            }
            const int pages = static_cast<int>(vb::Val(f[5]));
            out.pages += pages;
            ++rows[f[34]];
            const std::vector<std::string> folder = vb::Split(f[40], "\\");
            const std::string key = folder.size() >= 3 ? folder[folder.size() - 3] + "\\" +
                                                             folder[folder.size() - 2] + "\\" + f[6]
                                                       : f[6];
            const auto it = printPages.find(key);
            checks.expect(it != printPages.end() && it->second == pages,
                          "CSV page total of " + key);
        }
    }
    checks.expect(rows.size() == documents, "CSV rows for " + std::to_string(rows.size()) +
                                                " documents of " + std::to_string(documents));
    for (const auto& [id, count] : rows)
        checks.expect(count == 1, "one CSV row for " + id);

    // One database row per document.
    platform::db::SqliteDatabase database(db, platform::db::SqliteOpen::ReadOnly);
    const platform::db::DbResult r =
        database.query("SELECT COUNT(*), COUNT(DISTINCT clsid) FROM Posta");
    const std::string expected = std::to_string(documents);
    checks.expect(!r.rows.empty() && r.rows[0].size() == 2 && r.rows[0][0] == expected &&
                      r.rows[0][1] == expected,
                  "one database row per document");

    // Receipts and what is left in the intake folder.
    for (size_t n = 1; n <= documents; ++n) {
        const std::string id = clsid(n);
        const bool cover = family(n).cover;
        const std::string receipt = readFile(intake / (id + ".002"));
        if (cover) {
            checks.expect(!fs::exists(intake / (id + ".001")) && receipt.empty(),
                          "receipts removed: " + id);
        } else {
            const std::vector<std::string> lines = vb::Split(receipt, "\r\n");
            checks.expect(lines.size() >= 3 && lines[1] == "98765432109" + std::to_string(n % 10) &&
                              lines[2] == "CONSEGNATO ALLE POSTE",
                          ".002 of " + id);
        }
    }
    for (const auto& e : fs::directory_iterator(intake))
        checks.expect(!e.is_regular_file() ||
                          (e.path().extension() != ".pdf" && e.path().extension() != ".txt"),
                      "left waiting: " + e.path().string());

    // The hand-off: a copy of every print file in the hot folder.
    size_t copies = 0;
    for (const auto& e : fs::recursive_directory_iterator(j)) {
        if (!e.is_regular_file())
            continue;
        ++out.handed;
        if (e.path().extension() == ".pdf" && isBatch(e.path().parent_path()))
            ++copies;
    }
    checks.expect(copies == out.built, "hand-off copies " + std::to_string(copies));
    return out;
}

// The scratch folders of one run.
struct Folders {
    fs::path root, prog, x, w, j, intake, source;
    std::string db;
};

inline Folders makeFolders() {
    Folders f;
    f.root = fs::temp_directory_path() / ("bench_jobrun_" + std::to_string(getpid()));
    fs::remove_all(f.root);
    f.prog = f.root / "prog";
    f.x = f.root / "x";
    f.w = f.root / "w";
    f.j = f.root / "j";
    f.intake = f.x / "qmz_ftp";
    f.source = f.root / "source.pdf";
    f.db = (f.prog / "VornSERVER_ZIRA.mdb").string();
    for (const fs::path& p :
         {f.prog, f.prog / "temp", f.intake, f.w / "qmz_ftp", f.w / "Norvesta", f.j / "hot"})
        fs::create_directories(p);
    return f;
}

// Logos of every family's company code, colour and black and white; the pictures the settings
// name by default (inserter marks, postcard fronts, the box-label form), so every page carries
// what a bureau's would; the production database from the shipped schema; the settings file.
inline bool fillProgramFolder(const Folders& f) {
    const std::string logo =
        std::string(VORN_SOURCE_DIR) + "/tests/pdf/fixtures/images/jpeg_600x300.jpg";
    fs::create_directories(f.prog / "_norv");
    for (const Family& family : kFamilies)
        for (const char* kind : {"z_", "z_bn_"})
            fs::copy_file(logo, f.prog / "_norv" / (std::string(kind) + family.client + ".jpg"),
                          fs::copy_options::overwrite_existing);
    for (const char* picture :
         {"____misc/Code39_Pg1_IMBUSTA.jpg", "____misc/Code39_Pg2_PROSEGUI.jpg",
          "____misc/OMR_Pg1_IMBUSTA.jpg", "____misc/OMR_Pg2_PROSEGUI.jpg",
          "____misc/AR-MARKET_210x302_P1.jpg", "____misc/AR-MARKET_210x302_P2.jpg",
          "____misc/AR-SMART_210x302_P1.jpg", "____misc/AR-SMART_210x302_P2.jpg",
          "____misc/OXEL_ModuloEtichette.jpg", "OXEL_ModuloEtichette.jpg"}) {
        fs::create_directories((f.prog / picture).parent_path());
        fs::copy_file(logo, f.prog / picture, fs::copy_options::overwrite_existing);
    }
    if (std::system(
            ("sqlite3 '" + f.db + "' < '" VORN_SOURCE_DIR "/backoffice/schema/production_db.sql'")
                .c_str()) != 0) {
        std::fprintf(stderr, "sqlite3 failed\n");
        return false;
    }
    write(f.prog / "VornSERVER_ZIRA.ini", "[Impostazioni]\r\n");
    return true;
}

// One three-page source, copied for every document.
inline void writeSource(const fs::path& source) {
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

// Document n waiting in the intake folder, taken over already: its PDF, its metadata and its
// ".001" receipt.
inline void writeWaitingDocument(const Folders& folders, size_t n) {
    const Family& f = family(n);
    const std::string id = clsid(n);
    const std::string base = id + "_20251216070000_" + f.tariff + "_" + f.client + "_doc";
    fs::copy_file(folders.source, folders.intake / (base + ".pdf"));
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
    write(folders.intake / (base + ".txt"), "names\r\n" + line + "\r\n\r\n\r\n\r\n\r\n\r\n");
    write(folders.intake / (id + ".001"),
          "16-12-2025 07:00:00\r\n" + r[29] + "\r\nPRESO IN CARICO\r\n");
}

// The options of the server of a run: the scratch program folder, the stepping clock (`steps`
// set to it) and scripted dialogs that answer nothing.
inline shell::Server::Options serverOptions(const Folders& f, const SteppingClock*& steps) {
    shell::Server::Options o;
    o.programFolder = f.prog;
    auto clock = std::make_unique<SteppingClock>();
    steps = clock.get();
    o.clock = std::move(clock);
    o.dialogs = std::make_unique<platform::ScriptedDialogs>(std::vector<std::string>{}, "",
                                                            [](int code) { std::exit(code); });
    return o;
}

// The server in test mode over the scratch folders, its shares bound to local folders.
inline void configureServer(shell::Server& server, const Folders& f) {
    shell::Services& svc = server.services();
    svc.ini().setFileINI(svc.peRC() + "VornSERVER_ZIRA.ini");
    svc.paths().bindFixedDrive('X', f.x);
    svc.paths().bindFixedDrive('W', f.w);
    svc.paths().bindFixedDrive('J', f.j);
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
}

} // namespace vorn::bench
