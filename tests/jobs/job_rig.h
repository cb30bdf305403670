// A job builder and the job runs on a scratch program folder: drive X: holds the intake folder
// X:\qmz_ftp\, W: the job outputs, J: the hot folder; a clock that stands still on Tuesday
// 16/12/2025 07:02; waiting pairs written by our own PDF engine and listed as the scan lists
// them; the real intake over that folder, which the job runs read again; a host that records
// what the builder asks of the server; the products' stand-ins of recording_products.h, whose
// covers draw one logo file X:\loghi\logo.jpg.
#pragma once

#include "backoffice/mail_send.h"
#include "backoffice/production_db.h"
#include "jobs/catalogue.h"
#include "jobs/gu_numbers.h"
#include "jobs/job_builder.h"
#include "jobs/job_files.h"
#include "jobs/job_runs.h"
#include "platform/codec.h"
#include "platform/vb_format.h"
#include "platform/vb_text.h"
#include "print/page_count.h"
#include "quiet_db_host.h"
#include "recording_products.h"
#include "shell/main_window_state.h"
#include "shell/server_operations.h"
#include "shell/shell_fixture.h"
#include "support/daily_log.h"
#include "support/listed_documents.h"
#include "support/null_shell_hosts.h"
#include "tests/jobs/intake_fixture.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace vorn::test {

// The host, and the GU counters answering from a list.
class RecordingJobHost : public jobs::JobHost,
                         public jobs::GuNumbers,
                         public NullSettingsHost,
                         public backoffice::MailNotices {
public:
    // Tests start in test mode with automatic off; they flip these fields directly, since the
    // overrides below just answer what is stored here.
    bool test = true;
    bool autoOn = false;
    std::vector<std::string> calls;
    // Handed out front first: the first request gets "47", the second "48", and later ones "****"
    // unless a test refills the list.
    std::vector<std::string> guAnswers = {"47", "48"};
    // Here `mails` holds the warnings and `alerts` the alerts, whereas in RecordingIntakeHost
    // `mails` holds the alerts.
    std::vector<std::pair<std::string, std::string>> mails, alerts;
    // While this is null, pause() is still recorded but no time passes.
    platform::ManualClock* clock = nullptr;

    bool modoTEST() override { return test; }
    bool automatic() override { return autoOn; }
    // The new state is stored as well as recorded, so the next automatic() answers it. The other
    // two arguments are dropped and can't be checked from `calls`.
    void setAUTO(bool on, bool, const std::string&) override {
        autoOn = on;
        calls.push_back(std::string("setAUTO(") + (on ? "1" : "0") + ")");
    }
    void setTimALL(bool on) override {
        calls.push_back(std::string("timALL(") + (on ? "1" : "0") + ")");
    }
    // Each entry is "take=number". A returned number also carries its kind: take "T" with number
    // 47 gives "T=smart 47" when smart and "T=47" otherwise.
    std::vector<std::string> guKept, guReturned;
    // The request is recorded before the list is looked at, so a refused one shows in `calls` too.
    // An empty list gives "****" instead of a number.
    std::string guCodeOBTAIN(bool smart, const std::string&) override {
        calls.push_back(std::string("gu(") + (smart ? "SM" : "MK") + ")");
        if (guAnswers.empty())
            return "****";
        std::string a = guAnswers.front();
        guAnswers.erase(guAnswers.begin());
        return a;
    }
    void guNumberKept(const std::string& take, const std::string& number) override {
        guKept.push_back(take + "=" + number);
    }
    void guNumberReturned(const std::string& take, bool smart, const std::string& number) override {
        guReturned.push_back(take + (smart ? "=smart " : "=") + number);
    }
    void mailSEND_WARNING(const std::string& s, const std::string& b) override {
        mails.emplace_back(s, b);
    }
    void mailSEND_ALERT(const std::string& s, const std::string& b) override {
        alerts.emplace_back(s, b);
    }
    // Moves the standing clock forward by the requested time instead of sleeping, so code that
    // waits for the time to change gets on at once and the test stays fast.
    void pause(int ms) override {
        calls.push_back("pause");
        if (clock)
            clock->advanceMilliseconds(ms);
    }
};

// Member order matters here. The folders are derived from `fx.dir`, and `products` calls svc(),
// which reads `fx.services`, and takes `settings`; `fx` and `settings` must therefore stay
// declared above them.
class JobRig {
public:
    ShellFixture fx{{}, platform::DateTime::ymd(2025, 12, 16, 7, 2, 0)};
    fs::path x = fx.dir / "x", wDrive = fx.dir / "w", jDrive = fx.dir / "j";
    fs::path intakeDir = x / "qmz_ftp";
    shell::Settings settings;
    shell::ServerOperations ops;
    std::unique_ptr<shell::MainWindowState> window;
    std::unique_ptr<jobs::JobCatalogue> catalogue;
    // The intake: its window steps recorded, no code pools (every document has its receipt).
    NullSettingsHost settingsHost;
    RecordingIntakeHost intakeHost;
    ListPools dbPools;
    std::unique_ptr<jobs::FilePools> filePools;
    std::unique_ptr<backoffice::BasinTable> basins;
    std::unique_ptr<jobs::Intake> intake;
    RecordingJobHost host;
    RecordingJobProducts products{svc(), settings};
    std::unique_ptr<jobs::JobBuilder> builder;
    std::unique_ptr<jobs::JobRuns> runs;
    std::unique_ptr<QuietDbHost> dbHost;
    std::unique_ptr<backoffice::ProductionDb> db;

    static constexpr const char* kPathFTP = "X:\\qmz_ftp\\";
    // Has to agree with vornDRV "W:" and vornPAT "\qmz_ftp" set in the constructor; change them
    // together.
    static constexpr const char* kMainRoot = "W:\\qmz_ftp\\VornSeRVer";

    // `answers` goes to the shell fixture. The start time given here is the one in force, because
    // a constructor's initializer replaces the default written at the member.
    explicit JobRig(std::vector<std::string> answers = {})
        : fx(std::move(answers), platform::DateTime::ymd(2025, 12, 16, 7, 2, 0)) {
        fs::create_directories(intakeDir);
        fs::create_directories(wDrive / "qmz_ftp");
        fs::create_directories(jDrive / "hot");
        svc().paths().bindFixedDrive('X', x);
        svc().paths().bindFixedDrive('W', wDrive);
        svc().paths().bindFixedDrive('J', jDrive);
        svc().ini().setFileINI(svc().peRC() + "VornSERVER_ZIRA.ini");
        // An ini with just its section header, in place before the catalogue below asks for the
        // approval codes. A test that needs other entries has to add them itself.
        TestFolder::write(fx.dir / "VornSERVER_ZIRA.ini", "[Impostazioni]\r\n");
        settings.general.pathFTP = kPathFTP;
        settings.general.vornDRV = "W:";
        settings.general.vornPAT = "\\qmz_ftp";
        settings.general.jobPATH = "J:\\hot\\";
        settings.general.bustePerSCATOLA = 250;
        window = std::make_unique<shell::MainWindowState>(svc(), ops);
        // The same day as the standing clock; a test that moves one of the two may have to move
        // the other.
        window->dtpJOB = platform::DateTime::ymd(2025, 12, 16);
        catalogue =
            std::make_unique<jobs::JobCatalogue>(svc(), *window, jobs::approvalCodesFromIni(svc()));
        host.clock = &fx.clock();
        TestFolder::write(x / "loghi" / "logo.jpg", "logo");
        products.logo = "X:\\loghi\\logo.jpg";
        filePools = std::make_unique<jobs::FilePools>(svc(), settings, intakeHost, intakeHost);
        basins = std::make_unique<backoffice::BasinTable>(svc());
        // Comes last because it dereferences the window, catalogue, file pools and basins made
        // above.
        build(nullptr);
    }

    // The intake, the builder and the runs over the production database `productionDb` (null:
    // none).
    void build(backoffice::ProductionDb* productionDb) {
        // The order counts: `runs` is handed the intake and the builder just made, so the three
        // are always replaced together. The window, catalogue, pools, basins and hosts stay, and
        // with them the listed documents and recorded calls. A reference a test took earlier to
        // the intake, builder or runs is dead after this.
        intake =
            std::make_unique<jobs::Intake>(svc(), settings, settingsHost, intakeHost, intakeHost,
                                           *filePools, *basins, productionDb, dbPools, *catalogue);
        // One host fills several interface parameters, so what the builder and the runs ask for
        // lands in the same `calls`, in the order it happened.
        builder = std::make_unique<jobs::JobBuilder>(svc(), settings, *window, host, host, host,
                                                     products, productionDb, host);
        runs = std::make_unique<jobs::JobRuns>(svc(), settings, *window, *intake, *catalogue,
                                               *builder, host, host, products);
    }

    // The intake refreshes so far (each ends with the job panel brought to the front).
    long intakeRefreshes() const {
        // Counts since the rig was made, and build() doesn't reset it. To count the refreshes of
        // one step, take the difference before and after.
        return std::count(intakeHost.calls.begin(), intakeHost.calls.end(), "jobPanelToFront");
    }

    // A production database made from the shipped schema by the sqlite3 tool; the builder
    // writes its rows there from now on.
    fs::path withDatabase() {
        const fs::path file = fx.dir / "VornSERVER_ZIRA.mdb";
        const std::string cmd = "sqlite3 '" + file.string() +
                                "' < '" VORN_SOURCE_DIR "/backoffice/schema/production_db.sql'";
        // A failed tool stops the test here with the command in the message, rather than later on
        // a database without tables.
        if (std::system(cmd.c_str()) != 0)
            throw std::runtime_error("sqlite3 failed: " + cmd);
        backoffice::ProductionDbConfig c;
        c.dbPOSTA = svc().peRC() + "VornSERVER_ZIRA.mdb";
        c.pathFTP = kPathFTP;
        c.dbPERC = std::string(kPathFTP) + "____db\\";
        dbHost = std::make_unique<QuietDbHost>();
        db = std::make_unique<backoffice::ProductionDb>(c, svc(), settingsHost, *dbHost);
        build(db.get());
        return file;
    }

    shell::Services& svc() { return *fx.services; }
    platform::WindowState& tables() { return svc().window(); }
    platform::ListTable& lvwFILE() { return tables().lvwFILE; }

    // --- documents ---
    static std::string clsid(int n) {
        // clsid(7) is "B0000000-0000-0000-0000-000000000007"; the zero padding keeps the length
        // fixed, which the metadata name relies on.
        return "B0000000-0000-0000-0000-" + vb::Format(static_cast<int64_t>(n), "000000000000");
    }
    // The time stamp in the name is the one addDocument lists as `dateKey`; keep the two equal.
    static std::string metaName(int n, const std::string& tariff, const std::string& client) {
        return clsid(n) + "_20251216070000_" + tariff + "_" + client + "_lettera.txt";
    }
    fs::path inIntake(const std::string& name) const {
        return intakeDir / platform::PathLayer::toNative(name);
    }
    static std::string read(const fs::path& p) { return TestFolder::read(p); }

    // The setters return the same object, so a document can be described in one expression, such
    // as Doc().of("PE", "OX").withPages(2).withCover().
    struct Doc {
        std::string tariff = "PE", client = "OX";
        int pages = 3;
        bool duplex = false, cover = false;
        std::string capBac = "EU|0164";
        std::string name = "MARIO ROSSI";
        std::string code; // field 29; default a 12-digit code

        Doc& of(std::string t, std::string c) {
            tariff = std::move(t);
            client = std::move(c);
            return *this;
        }
        Doc& withPages(int n) {
            pages = n;
            return *this;
        }
        Doc& withDuplex() {
            duplex = true;
            return *this;
        }
        Doc& withCover() {
            cover = true;
            return *this;
        }
    };

    // The record of document n (30 fields).
    static std::vector<std::string> record(int n, const Doc& d) {
        // Fields not set below stay empty. Nothing is escaped when the record is joined with ";",
        // so a name containing one would shift every later field.
        std::vector<std::string> f(30);
        f[0] = "16/12/2025";
        f[2] = " RIF" + std::to_string(n) + " ";
        f[4] = "Sig.";
        f[5] = d.name;
        f[7] = "VIA ROMA " + std::to_string(n);
        f[9] = "20121";
        f[10] = "MILANO";
        f[11] = "MI";
        f[12] = "IT";
        f[13] = clsid(n) + ".pdf";
        f[14] = d.tariff;
        f[15] = d.client;
        f[16] = "Spett.";
        f[17] = "OXEL SRL";
        f[19] = "VIA VERDI 2";
        f[21] = "10121";
        f[22] = "TORINO";
        f[23] = "TO";
        f[24] = "IT";
        f[25] = "0";
        f[26] = d.duplex ? "1" : "0";
        f[27] = d.cover ? "1" : "0";
        f[28] = clsid(n);
        // Only the last digit varies: document 3 gets 987654321093, and documents 1 and 11 both
        // get 987654321091. Set `code` when more than ten documents need distinct ones.
        f[29] = d.code.empty() ? "98765432109" + std::to_string(n % 10) : d.code;
        return f;
    }

    // Writes the pair and its .001 and lists it in lvwFILE; answers the metadata file name.
    std::string addDocument(const Doc& d) {
        // Numbered by the rows listed now, not by the documents ever added. If three were added
        // and one row has since gone, the next is number 3 again and rewrites files of the same
        // name.
        const int n = static_cast<int>(lvwFILE().count()) + 1;
        const std::string meta = metaName(n, d.tariff, d.client);
        // Cuts "txt" and keeps the dot, so both files of the pair share their name.
        const std::string pdf = meta.substr(0, meta.size() - 3) + "pdf";
        makePdf(inIntake(pdf), d.pages);
        const std::vector<std::string> r = record(n, d);
        std::string line2;
        for (size_t i = 0; i < r.size(); ++i)
            line2 += (i ? ";" : "") + r[i];
        TestFolder::write(inIntake(meta), "names\r\n" + line2 + "\r\n\r\n\r\n\r\n\r\n\r\n");
        // The receipt is named after the clsid alone, not the whole metadata name. Its code is
        // field 29 of the record and also the row's `trackCode`; the three must agree because the
        // job runs read the folder again.
        TestFolder::write(inIntake(clsid(n) + ".001"),
                          "16-12-2025 07:00:00\r\n" + r[29] + "\r\nPRESO IN CARICO\r\n");
        records::WaitingDocument w;
        w.metaName = meta;
        w.pdfName = pdf;
        w.clsid = clsid(n);
        w.tariff = d.tariff;
        w.client = d.client;
        w.pages = d.pages;
        w.fileTime = "16-12-2025 07:00:00";
        w.dateKey = "20251216070000";
        w.recordClsid = clsid(n);
        w.trackCode = r[29];
        w.cap = "20121";
        // The basin comes from the Doc, while `cap` stays 20121 as in record(). To spread
        // documents over basins, vary `capBac`.
        w.basinKey = d.capBac;
        w.pageKey = "64|0003";
        // The document's place in the scan.
        w.place = static_cast<size_t>(n - 1);
        w.recordLine = line2;
        listDocument(svc(), std::move(w));
        return meta;
    }
    std::string pdfOf(const std::string& meta) const {
        return meta.substr(0, meta.size() - 3) + "pdf";
    }

    // Reads the window's log list, not the daily log file that IntakeRig::log() reads.
    std::vector<std::string> logLines() { return vorn::test::logRows(tables().no_lstLOG); }
    std::vector<std::string> logContaining(const std::string& part) {
        return vorn::test::linesContaining(logLines(), part);
    }
};

} // namespace vorn::test
