// A temporary installation for the tracking tests: the production-database rig (program folder,
// drives X: and D:, scripted dialogs, manual clock) with a tracking folder, the intake folder
// with the receipts, the "Lavorati" folder of the job-output share, and the SFTP endpoints of
// the loopback sshd (TEST_SFTP_*), whose chroot tests share: a test that puts files there takes
// the chroot lock and removes its files.
#pragma once

#include "backoffice/tracking.h"
#include "platform/vb_format.h"
#include "production_db_fixture.h"
#include "sftp_chroot_lock.h"

#include <cstdlib>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace vorn::testfix {

inline std::string env(const char* name) {
    const char* v = std::getenv(name);
    return v ? v : "";
}

// A 326-character registered-mail record; positions as the operator's layout gives them.
inline std::string rmRecord(char type, const std::string& code, const std::string& name,
                            const std::string& status, const std::string& cause,
                            const std::string& date, size_t length = 326) {
    std::string r(326, ' ');
    r[0] = type;
    r.replace(1, code.size(), code);
    r.replace(13, name.size(), name);
    r.replace(242, 2, status);
    r.replace(244, 2, cause);
    r.replace(246, date.size(), date);
    r.replace(254, 72, std::string(72, '9'));
    return r.substr(0, length);
}

inline std::string rmHeader() { return "H" + std::string(324, '0') + "X"; }

class TrackingFixture : public ProductionDbFixture {
protected:
    std::vector<std::string> setAutoCalls;
    bool timAUTO = false;

    void SetUp() override {
        ProductionDbFixture::SetUp();
        fs::create_directories(root / "x" / "vorn" / "Lavorati");
        fs::create_directories(tracking() / "temp");
        fs::create_directories(tracking() / "log");
    }

    fs::path tracking() const { return root / "x" / "qmz_ftp" / "tracking"; }
    fs::path temp() const { return tracking() / "temp"; }
    fs::path ftp() const { return root / "x" / "qmz_ftp"; }
    fs::path lavorati() const { return root / "x" / "vorn" / "Lavorati"; }

    backoffice::TrackingConfig trackingConfig() {
        backoffice::TrackingConfig c;
        c.peRC = svc().peRC();
        c.pathTRACKING = "X:\\qmz_ftp\\tracking\\";
        c.pathTRACKING_temp = c.pathTRACKING + "temp\\";
        c.pathTRACKING_log = c.pathTRACKING + "log\\";
        c.pathFTP = "X:\\qmz_ftp\\";
        c.vornBASE = "X:\\vorn";
        const int port = std::atoi(env("TEST_SFTP_PORT").c_str());
        c.rm = {"127.0.0.1", port, env("TEST_SFTP_USER"), env("TEST_SFTP_PASS")};
        c.pt = c.rm;
        c.gu = c.rm;
        c.knownHOSTS = env("TEST_SFTP_KNOWN_HOSTS");
        c.connectTimeoutMs = 60000;
        c.idleTimeoutMs = 60000;
        c.cmdAPRI = "true {file}";
        return c;
    }

    // The tracking's host: records the progress values and the setAUTO calls.
    class Host final : public backoffice::TrackingHost, public test::NullSettingsHost {
    public:
        explicit Host(TrackingFixture& f) : f_(f) {}
        void progress(int, int, int v) override { f_.progressValues.push_back(v); }
        bool timAUTOEnabled() override { return f_.timAUTO; }
        void setAUTO(bool on, bool show, const std::string& caption) override {
            f_.setAutoCalls.push_back(std::string(on ? "on" : "off") +
                                      (show ? "|shown|" : "|hidden|") + caption);
            f_.timAUTO = on;
        }

    private:
        TrackingFixture& f_;
    };
    Host trackingHost_{*this};
    backoffice::TrackingHost& trackingHost() { return trackingHost_; }

    // A tracking run writing the outcomes into the test's production database, made for it as
    // the server makes one for each run.
    backoffice::Tracking makeTracking() { return makeTracking(trackingConfig()); }
    backoffice::Tracking makeTracking(backoffice::TrackingConfig c) {
        databases_.push_back(
            std::make_unique<backoffice::ProductionDb>(config(), svc(), settingsHost(), dbHost()));
        return backoffice::Tracking(std::move(c), svc(), trackingHost_, trackingHost_,
                                    *databases_.back());
    }
    std::vector<std::unique_ptr<backoffice::ProductionDb>> databases_;

    // The tracking log of the clock's day, lines without their time stamp ("yyyymmdd hhmmss|").
    std::vector<std::string> trackingLog() {
        const std::string day = vb::Format(clock().now(), "yyyymmdd");
        const std::string text = readFile(tracking() / "log" / (day + "_VornServer_ZIRA.log"));
        std::vector<std::string> out;
        size_t start = 0;
        while (start < text.size()) {
            const size_t end = text.find("\r\n", start);
            const std::string line = text.substr(start, end - start);
            out.push_back(line.size() > 16 ? line.substr(16) : line);
            if (end == std::string::npos)
                break;
            start = end + 2;
        }
        return out;
    }

    static std::string golden(const std::string& name) {
        return readFile(fs::path(VORN_SOURCE_DIR) / "tests" / "backoffice" / "golden" / name);
    }

    void writeReceipt(const std::string& clsid, const std::string& ext,
                      const std::vector<std::string>& lines) {
        std::string bytes;
        for (const auto& l : lines)
            bytes += l + "\r\n";
        writeFile(ftp() / (clsid + ext), bytes);
    }
    std::string receipt(const std::string& clsid, const std::string& ext) {
        return readFile(ftp() / (clsid + ext));
    }

    // A row of "Posta" for each document.
    void addPostaRows(const std::vector<std::string>& clsids) {
        std::string sql;
        for (const std::string& c : clsids)
            sql += "INSERT INTO Posta (clsid, des_nome) VALUES ('" + c + "', 'Niccolo Forli');";
        sqlite3(sql);
    }
    std::string outcome(const std::string& clsid) {
        return sqlite3("SELECT data_tracking, stato_tracking FROM Posta WHERE clsid = '" + clsid +
                       "'");
    }
};

} // namespace vorn::testfix
