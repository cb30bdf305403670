// A temporary installation for the production-database tests: a shell context on a temporary
// program folder with a manual clock and scripted dialogs, drives X: and D: bound to temporary
// folders, the shipped schema made into an empty database by the sqlite3 tool, and the
// sqlite3 tool to read the results independently of our SQLite class.
#pragma once

#include "backoffice/production_db.h"
#include "platform/codec.h"
#include "shell/services.h"
#include "support/daily_log.h"
#include "support/null_shell_hosts.h"
#include "support/test_folder.h"
#include "support/tools.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace vorn::testfix {

namespace fs = std::filesystem;

// A command line's output with its standard error; `status` gets the exit status.
inline std::string runCommand(const std::string& cmd, int* status = nullptr) {
    return vorn::test::shell(cmd, status);
}

inline std::string readFile(const fs::path& p) { return vorn::test::TestFolder::read(p); }

inline void writeFile(const fs::path& p, const std::string& bytes) {
    vorn::test::TestFolder::write(p, bytes);
}

class ProductionDbFixture : public ::testing::Test {
protected:
    fs::path root;                    // prog/ (peRC), x/ (drive X:), d/ (drive D:)
    std::vector<std::string> answers; // scripted answers, set before the first svc() call
    std::vector<int> progressValues;

    void SetUp() override {
        root = fs::temp_directory_path() /
               ("vorn_pdb_" + std::to_string(::getpid()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(root);
        fs::create_directories(root / "prog");
        fs::create_directories(root / "x" / "qmz_ftp");
        fs::create_directories(root / "d");
    }
    void TearDown() override {
        services_.reset();
        fs::remove_all(root);
    }

    shell::Services& svc() {
        if (!services_) {
            shell::Services::Options o;
            o.programFolder = root / "prog";
            auto c = std::make_unique<platform::ManualClock>(
                platform::DateTime::ymd(2025, 12, 16, 7, 30, 0));
            clock_ = c.get();
            o.clock = std::move(c);
            auto d = std::make_unique<platform::ScriptedDialogs>(answers, "", [](int code) {
                throw std::runtime_error("a box found no answer (" + std::to_string(code) + ")");
            });
            dialogs_ = d.get();
            o.dialogs = std::move(d);
            services_ = std::make_unique<shell::Services>(std::move(o));
            services_->paths().bindFixedDrive('X', root / "x");
            services_->paths().bindFixedDrive('D', root / "d");
            // Two customers and two products in the code lists the rows take their names from.
            platform::WindowState& w = services_->window();
            for (const char* r : {"NA|Norvesta Assicurazioni", "OX|Oxel Forl\xEC"})
                w.lisCLI.add(r);
            for (const char* r : {"PE|Posta Estera", "RS|Raccomandata SMART"})
                w.lisTAR.add(r);
        }
        return *services_;
    }
    platform::ManualClock& clock() {
        svc();
        return *clock_;
    }

    // The daily log lines of the run, without their time stamp.
    std::vector<std::string> logLines() { return vorn::test::logRows(svc().window().no_lstLOG); }
    void clearLog() { svc().window().no_lstLOG.clear(); }
    // The boxes shown, as "title|text|answer".
    std::vector<std::string> boxes() {
        svc();
        std::vector<std::string> out;
        for (const auto& e : dialogs_->entries())
            out.push_back(e.box.title + "|" + e.box.text + "|" + e.answer);
        return out;
    }

    // The database's host: the progress values recorded.
    class Host final : public backoffice::ProductionDbHost {
    public:
        explicit Host(ProductionDbFixture& f) : f_(f) {}
        void progress(int, int, int v) override { f_.progressValues.push_back(v); }

    private:
        ProductionDbFixture& f_;
    };
    Host dbHost_{*this};
    backoffice::ProductionDbHost& dbHost() { return dbHost_; }
    // The window's list buttons, which the export's intake-folder test sets: each state recorded.
    std::vector<bool> listButtons;
    class SettingsHost final : public vorn::test::NullSettingsHost {
    public:
        explicit SettingsHost(ProductionDbFixture& f) : f_(f) {}
        void setListButtons(bool enabled) override { f_.listButtons.push_back(enabled); }

    private:
        ProductionDbFixture& f_;
    };
    SettingsHost settingsHost_{*this};
    shell::SettingsHost& settingsHost() { return settingsHost_; }

    backoffice::ProductionDbConfig config() {
        backoffice::ProductionDbConfig c;
        c.dbPOSTA = svc().peRC() + "VornSERVER_ZIRA.mdb";
        c.pathFTP = "X:\\qmz_ftp\\";
        c.dbPERC = "X:\\qmz_ftp\\____db\\";
        c.replayFolder = "d:\\BACKUP_VornServer";
        return c;
    }

    fs::path dbFile() const { return root / "prog" / "VornSERVER_ZIRA.mdb"; }

    // The empty database an installation starts from, made by the sqlite3 tool.
    void createDatabase() {
        const std::string schema =
            std::string(VORN_SOURCE_DIR) + "/backoffice/schema/production_db.sql";
        int rc = 0;
        const std::string out =
            runCommand("sqlite3 '" + dbFile().string() + "' < '" + schema + "'", &rc);
        ASSERT_EQ(rc, 0) << out;
    }

    std::string sqlite3(const std::string& sql) { return cli(dbFile(), sql); }
    std::string cli(const fs::path& db, const std::string& sql) {
        return runCommand("sqlite3 -separator '|' '" + db.string() + "' \"" + sql + "\"");
    }

    // A metadata record of 30 fields: field i holds "f<i>" unless given.
    static std::vector<std::string> record(const std::string& clsid,
                                           std::vector<std::pair<int, std::string>> set = {}) {
        std::vector<std::string> rec(30);
        for (int i = 0; i < 30; ++i)
            rec[i] = "f" + std::to_string(i);
        rec[28] = clsid;
        for (auto& [i, v] : set)
            rec[i] = v;
        return rec;
    }

private:
    std::unique_ptr<shell::Services> services_;
    platform::ManualClock* clock_ = nullptr;
    platform::ScriptedDialogs* dialogs_ = nullptr;
};

} // namespace vorn::testfix
