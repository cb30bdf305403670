// A server's intake on a scratch program folder: drive X: bound to a local folder holding the
// intake folder X:\qmz_ftp\, a clock that stands still at 07/04/2025 09:05:03, a host that
// records what the scan asks of the window and of the mails, the file pools, the basin table
// and database pools answering from lists. PDF fixtures are written by our own engine.
#pragma once

#include "backoffice/basins.h"
#include "backoffice/mail_send.h"
#include "backoffice/production_db.h"
#include "jobs/catalogue.h"
#include "jobs/code_pools_db.h"
#include "jobs/code_pools_file.h"
#include "jobs/intake_host.h"
#include "jobs/intake_scan.h"
#include "pdf/vbpdf.h"
#include "quiet_db_host.h"
#include "shell/main_window_state.h"
#include "shell/server_operations.h"
#include "shell/settings_readers.h"
#include "shell/shell_fixture.h"
#include "support/daily_log.h"
#include "support/null_shell_hosts.h"

#include <deque>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace vorn::test {

namespace fs = std::filesystem;

// Writes a PDF of `pages` pages, each with one line of text.
inline void makePdf(const fs::path& file, int pages) {
    fs::create_directories(file.parent_path());
    pdf::vbPDF doc;
    doc.BeginDoc(file.string());
    for (int p = 1; p <= pages; ++p) {
        doc.BeginPage();
        doc.SetFont("Arial", 12);
        doc.DrawText(20, 30, "pagina " + std::to_string(p));
        doc.EndPage();
    }
    doc.EndDoc();
}

class RecordingIntakeHost : public jobs::IntakeHost, public backoffice::MailNotices {
public:
    std::vector<std::string> calls;    // every call but the progress bar, in order
    std::vector<std::string> progress; // wipWARN texts ("*" before a selected one)
    std::vector<std::pair<std::string, std::string>> mails;    // alert mails
    std::vector<std::pair<std::string, std::string>> warnings; // warning mails
    bool timer = false;
    int hBARcalls = 0;

    bool timAUTOrunning() override { return timer; }
    void setTimAUTO(bool on) override {
        timer = on;
        calls.push_back(std::string("setTimAUTO(") + (on ? "1" : "0") + ")");
    }
    void primoACCESSO() override { calls.push_back("primoACCESSO"); }
    void setToolbarEnabled(bool on) override {
        calls.push_back(std::string("toolbar(") + (on ? "1" : "0") + ")");
    }
    void listeVISIBLE(bool on) override {
        calls.push_back(std::string("listeVISIBLE(") + (on ? "1" : "0") + ")");
    }
    void listeAUTOSIZE() override { calls.push_back("listeAUTOSIZE"); }
    void wipSIGN(bool open) override {
        calls.push_back(std::string("wipSIGN(") + (open ? "1" : "0") + ")");
    }
    void wipWARN(const std::string& text, bool select) override {
        progress.push_back((select ? "*" : "") + text);
        calls.push_back("wipWARN");
    }
    void hBAR(int, int, int) override { ++hBARcalls; }
    void allENABLE(int a, int b, int c) override {
        calls.push_back("allENABLE(" + std::to_string(a) + std::to_string(b) + std::to_string(c) +
                        ")");
    }
    void jobPanelToFront() override { calls.push_back("jobPanelToFront"); }
    void mailSEND_ALERT(const std::string& subject, const std::string& body) override {
        mails.emplace_back(subject, body);
        calls.push_back("mailSEND_ALERT");
    }
    void mailSEND_WARNING(const std::string& subject, const std::string& body) override {
        warnings.emplace_back(subject, body);
        calls.push_back("mailSEND_WARNING");
    }
};

// A database pool answering from a list; every call is recorded as "pages|time|pdf".
struct ListPool {
    std::deque<std::string> answers;
    std::vector<std::string> calls;
    std::string take(int pages, const std::string& time, const std::string& pdf) {
        calls.push_back(std::to_string(pages) + "|" + time + "|" + pdf);
        if (answers.empty())
            return std::string();
        std::string a = answers.front();
        answers.pop_front();
        return a;
    }
};

// The four database pools, each a list.
struct ListPools final : jobs::DbCodePools {
    ListPool insurer, smart, utility, energy;
    int scans = 0;
    std::string codTrackNEW(int p, const std::string& t, const std::string& f) override {
        return insurer.take(p, t, f);
    }
    std::string codTrackNEW_SM(int p, const std::string& t, const std::string& f) override {
        return smart.take(p, t, f);
    }
    std::string codTrackNEW_QE(int p, const std::string& t, const std::string& f) override {
        return utility.take(p, t, f);
    }
    std::string codTrackNEW_VM(int p, const std::string& t, const std::string& f) override {
        return energy.take(p, t, f);
    }
    void beginScan() override { ++scans; }
    void release(const std::string& pdf) override { released.push_back(pdf); }
    std::vector<jobs::BadPoolRow> takeBadRows() override { return std::exchange(badRows, {}); }
    std::vector<std::string> released;
    std::vector<jobs::BadPoolRow> badRows; // handed to the next take's report
};

class IntakeRig {
public:
    ShellFixture fx;
    fs::path x = fx.dir / "x";
    fs::path intakeDir = x / "qmz_ftp";
    shell::Settings settings;
    NullSettingsHost settingsHost;
    RecordingIntakeHost host;
    ListPools dbPools;
    ListPool &insurer = dbPools.insurer, &smart = dbPools.smart, &utility = dbPools.utility,
             &energy = dbPools.energy;
    std::unique_ptr<jobs::FilePools> pools;
    std::unique_ptr<backoffice::BasinTable> basins;
    std::unique_ptr<QuietDbHost> dbHost;
    std::unique_ptr<backoffice::ProductionDb> db;
    // The job catalogue whose job selector every refresh rebuilds, on the main window's state.
    shell::ServerOperations ops;
    std::unique_ptr<shell::MainWindowState> window;
    std::unique_ptr<jobs::JobCatalogue> catalogue;
    std::unique_ptr<jobs::Intake> intake;

    static constexpr const char* kPathFTP = "X:\\qmz_ftp\\";

    IntakeRig() {
        fs::create_directories(intakeDir);
        svc().paths().bindFixedDrive('X', x);
        settings.general.pathFTP = kPathFTP;
        settings.general.trkFILE[1] = "____trk_PARTNER_ZI\\z1.dat";
        settings.general.trkLOG[1] = "____trk_PARTNER_ZI\\z1_usati.dat";
    }

    shell::Services& svc() { return *fx.services; }
    platform::ListTable& lvwFILE() { return svc().window().lvwFILE; }

    // Builds the intake's objects (after the pool files and the folder are prepared).
    void start(bool withDatabase = false) {
        pools = std::make_unique<jobs::FilePools>(svc(), settings, host, host);
        basins = std::make_unique<backoffice::BasinTable>(svc());
        if (withDatabase) {
            backoffice::ProductionDbConfig c;
            c.dbPOSTA = svc().peRC() + "VornSERVER_ZIRA.mdb";
            c.pathFTP = kPathFTP;
            c.dbPERC = std::string(kPathFTP) + "____db\\";
            dbHost = std::make_unique<QuietDbHost>();
            db = std::make_unique<backoffice::ProductionDb>(c, svc(), settingsHost, *dbHost);
        }
        window = std::make_unique<shell::MainWindowState>(svc(), ops);
        catalogue =
            std::make_unique<jobs::JobCatalogue>(svc(), *window, jobs::approvalCodesFromIni(svc()));
        intake = std::make_unique<jobs::Intake>(svc(), settings, settingsHost, host, host, *pools,
                                                *basins, db.get(), dbPools, *catalogue);
    }

    // --- files ---
    fs::path prog(const std::string& rel) const { return fx.dir / rel; }
    // A file of the intake folder by its name in the program's code page (UTF-8 on disk).
    fs::path inIntake(const std::string& name) const {
        return intakeDir / platform::PathLayer::toNative(name);
    }
    static std::string read(const fs::path& p) { return TestFolder::read(p); }
    static void write(const fs::path& p, const std::string& b) { TestFolder::write(p, b); }

    void writeMarketPool(const std::vector<std::string>& codes) {
        std::string text;
        for (const auto& c : codes)
            text += c + "\r\n";
        write(prog("____trk_MARKET_JO/VornServer_ZIRA_Track_JO_BUSTE.dat"), text);
    }
    void writePartnerPool(const std::vector<std::string>& codes) {
        std::string text;
        for (const auto& c : codes)
            text += c + "\r\n";
        write(prog("____trk_PARTNER_ZI/z1.dat"), text);
    }

    // The metadata file name of a document: CLSID, 15 characters, "_TT_CC_", a text.
    static std::string docName(const std::string& clsid, const std::string& tariff,
                               const std::string& client, const std::string& rest = "lettera") {
        return clsid + "_20250407090000_" + tariff + "_" + client + "_" + rest;
    }
    // A record of `count` fields: field i is "f<i>" unless set.
    static std::vector<std::string> fields(size_t count,
                                           const std::map<size_t, std::string>& set = {}) {
        std::vector<std::string> f(count);
        for (size_t i = 0; i < count; ++i)
            f[i] = "f" + std::to_string(i);
        for (const auto& [i, v] : set)
            if (i < count)
                f[i] = v;
        return f;
    }
    static std::string join(const std::vector<std::string>& f) {
        std::string out;
        for (size_t i = 0; i < f.size(); ++i)
            out += (i ? ";" : "") + f[i];
        return out;
    }
    static std::string names(size_t count) {
        std::vector<std::string> n(count);
        for (size_t i = 0; i < count; ++i)
            n[i] = "col" + std::to_string(i);
        return join(n);
    }
    // A pair in the intake folder: NAME.pdf of `pages` pages and NAME.txt with the column
    // names and the record.
    void writePair(const std::string& name, const std::vector<std::string>& record, int pages = 1) {
        makePdf(inIntake(name + ".pdf"), pages);
        write(inIntake(name + ".txt"), names(record.size()) + "\r\n" + join(record) + "\r\n");
    }

    // --- log ---
    // The daily log's lines without their time stamp and " ¦ ".
    std::vector<std::string> log() const {
        return vorn::test::dailyLogLines(fx.dir / "2025-04-07_VornServer_ZIRA.log");
    }
    std::vector<std::string> logContaining(const std::string& part) const {
        return vorn::test::linesContaining(log(), part);
    }

    // Every file below a folder with its bytes and modification time.
    static std::map<std::string, std::pair<std::string, fs::file_time_type>>
    snapshot(const fs::path& root) {
        std::map<std::string, std::pair<std::string, fs::file_time_type>> out;
        for (const auto& e : fs::recursive_directory_iterator(root))
            if (e.is_regular_file())
                out[fs::relative(e.path(), root).string()] = {read(e.path()),
                                                              fs::last_write_time(e.path())};
        return out;
    }
};

} // namespace vorn::test
