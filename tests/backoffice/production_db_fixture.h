// A temporary installation for the production-database tests: drive X: on a temporary folder,
// the shipped schema made into an empty database by the sqlite3 tool, recorded log lines and
// boxes, and the sqlite3 tool to read the results independently of our SQLite class.
#pragma once

#include "backoffice/production_db.h"
#include "platform/codec.h"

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

inline std::string runCommand(const std::string& cmd, int* status = nullptr) {
    std::unique_ptr<FILE, int (*)(FILE*)> p(::popen((cmd + " 2>&1").c_str(), "r"), ::pclose);
    std::string out;
    if (!p) return "<popen failed>";
    char buf[4096];
    while (std::size_t n = std::fread(buf, 1, sizeof buf, p.get())) out.append(buf, n);
    const int rc = ::pclose(p.release());
    if (status) *status = rc;
    return out;
}

inline std::string readFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

inline void writeFile(const fs::path& p, const std::string& bytes) {
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << bytes;
}

struct LogLine {
    std::string tag, sep, text;
    std::string joined() const { return tag + sep + text; }
};

class ProductionDbFixture : public ::testing::Test {
protected:
    fs::path root; // the disk behind drive X: and D:
    platform::ManualClock clock{platform::DateTime::ymd(2025, 12, 16, 7, 30, 0)};
    std::vector<LogLine> logLines;
    std::vector<std::string> boxes;          // "title|text"
    std::vector<int> progressValues;
    bool answerOk = true;

    void SetUp() override {
        root = fs::temp_directory_path() /
               ("vorn_pdb_" + std::to_string(::getpid()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(root);
        fs::create_directories(root / "prog");
        fs::create_directories(root / "x" / "qmz_ftp");
        fs::create_directories(root / "d");
    }
    void TearDown() override { fs::remove_all(root); }

    // "X:\a\b" -> root/x/a/b, "d:\c" -> root/d/c; any other text is used as it stands.
    fs::path nativePath(const std::string& p) const {
        std::string rest;
        fs::path base;
        if (p.size() >= 2 && p[1] == ':' && (p[0] == 'X' || p[0] == 'x')) base = root / "x";
        else if (p.size() >= 2 && p[1] == ':' && (p[0] == 'D' || p[0] == 'd')) base = root / "d";
        else if (p.rfind("P:", 0) == 0) base = root / "prog";
        else return fs::path(p);
        rest = p.substr(2);
        for (char& c : rest)
            if (c == '\\') c = '/';
        while (!rest.empty() && rest.front() == '/') rest.erase(0, 1);
        return base / platform::cp1252ToUtf8(rest);
    }

    backoffice::ProductionDbServices services() {
        backoffice::ProductionDbServices s;
        s.clock = &clock;
        s.logWRITE = [this](const std::string& t, const std::string& sep, const std::string& x) {
            logLines.push_back({t, sep, x});
        };
        s.nativePath = [this](const std::string& p) { return nativePath(p); };
        s.testPATHFTP = [this](const std::string& folder) { return fs::is_directory(nativePath(folder)); };
        s.askOkCancel = [this](const std::string& text, const std::string& title) {
            boxes.push_back(title + "|" + text);
            return answerOk;
        };
        s.information = [this](const std::string& text, const std::string& title) {
            boxes.push_back(title + "|" + text);
        };
        s.progress = [this](int, int, int v) { progressValues.push_back(v); };
        s.customerName = [](const std::string& code) -> std::string {
            if (code == "NA") return "Norvesta Assicurazioni";
            if (code == "OX") return "Oxel Forl\xEC";
            return "NON TROVATO (" + code + ")";
        };
        s.productName = [](const std::string& code) -> std::string {
            if (code == "RS") return "Raccomandata SMART";
            if (code == "PE") return "Posta Estera";
            return "NON TROVATO (" + code + ")";
        };
        return s;
    }

    backoffice::ProductionDbConfig config() {
        backoffice::ProductionDbConfig c;
        c.dbPOSTA = "P:\\VornSERVER_ZIRA.mdb";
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

    std::string sqlite3(const std::string& sql) {
        return runCommand("sqlite3 -separator '|' '" + dbFile().string() + "' \"" + sql + "\"");
    }

    // A metadata record of 30 fields: field i holds "f<i>" unless given.
    static std::vector<std::string> record(const std::string& clsid,
                                           std::vector<std::pair<int, std::string>> set = {}) {
        std::vector<std::string> rec(30);
        for (int i = 0; i < 30; ++i) rec[i] = "f" + std::to_string(i);
        rec[28] = clsid;
        for (auto& [i, v] : set) rec[i] = v;
        return rec;
    }
};

} // namespace vorn::testfix
