// The real vornserver in a scratch program folder: a copy of the binary beside a share table and
// an INI, no display (offscreen), scripted dialogs with a transcript. Tests wait for files with a
// deadline instead of sleeping.
#pragma once

#include "platform/process.h"
#include "platform/test_folder.h"
#include "wait_for.h"

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace vorn::test::e2e {

namespace fs = std::filesystem;
using namespace std::chrono_literals;


inline fs::path binary() {
    const char* dir = std::getenv("VORN_BINARY_DIR");
    return fs::path(dir ? dir : VORN_BINARY_DIR) / "app" / "vornserver";
}

using vorn::test::waitFor;

inline std::vector<std::string> lines(const std::string& text, const std::string& eol = "\n") {
    std::vector<std::string> out;
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find(eol, at);
        if (end == std::string::npos)
            end = text.size();
        out.push_back(text.substr(at, end - at));
        at = end + eol.size();
    }
    return out;
}

// A program folder with the binary, its shares and (optionally) its INI.
class ProgramFolder {
public:
    // `impostazioni` adds keys to [Impostazioni], `extraIni` whole sections at the end.
    explicit ProgramFolder(bool withIni = true, const std::string& extraIni = "",
                           const std::string& impostazioni = "") {
        const fs::path exe = binary();
        if (!fs::exists(exe))
            throw std::runtime_error("vornserver not built: " + exe.string());
        // The program folder is the folder of the executable: a copy, not a symbolic link.
        fs::copy_file(exe, dir / "vornserver");
        fs::permissions(dir / "vornserver", fs::perms::owner_all);
        for (const char* s : {"intake/qmz_ftp", "vorn", "job", "bak", "prod"})
            fs::create_directories(dir / "shares" / s);
        vorn::test::TestFolder::write(dir / "VornSERVER_ZIRA_shares.ini",
                          "[Shares]\r\n\\\\srv\\intake=shares/intake\r\n\\\\srv\\vorn=shares/vorn\r\n"
                          "\\\\srv\\job=shares/job\r\n\\\\srv\\bak=shares/bak\r\n"
                          "\\\\srv\\prod=shares/prod\r\n");
        if (withIni)
            vorn::test::TestFolder::write(dir / "VornSERVER_ZIRA.ini",
                              "[Impostazioni]\r\nmapDIR=\\\\srv\\intake\r\nvornDIR=\\\\srv\\vorn\r\n"
                              "jobDIR=\\\\srv\\job\r\n" + impostazioni + "[Backup]\r\nbakDaySRV=\\\\srv\\bak\r\n"
                              "[MainSERVER]\r\nsrvPATH=\\\\srv\\prod\r\n"
                              "[Industria40]\r\ni40PATH=\\\\srv\\prod\r\n" + extraIni);
        // The destination-basin table start-up reads (peRC + ptBACINI), empty.
        fs::create_directories(dir / "____db");
        vorn::platform::ProcessRequest db;
        db.argv = {"sqlite3", (dir / "____db" / "OXEL_PT_BaciniDestinazione.mdb").string(),
                   ".read " + (fs::path(VORN_SOURCE_DIR) / "backoffice/schema/bacini.sql").string()};
        if (runner.run(db).exitCode != 0)
            throw std::runtime_error("sqlite3 could not make the basin table");
        fs::create_directories(dir / "xdg");
        fs::permissions(dir / "xdg", fs::perms::owner_all);
        vorn::test::TestFolder::write(dir / "answers.txt", "");
    }

    // Starts the server with its own transcript file.
    std::unique_ptr<vorn::platform::RunningProcess>
    start(const std::string& transcript, const std::string& screenshot = "",
          const std::map<std::string, std::string>& extra = {}) {
        vorn::platform::ProcessRequest r;
        r.argv = {(dir / "vornserver").string()};
        r.workingFolder = dir.path();
        r.environment = {{"QT_QPA_PLATFORM", "offscreen"},
                         {"XDG_RUNTIME_DIR", (dir / "xdg").string()},
                         {"VORN_DIALOGS", (dir / "answers.txt").string()},
                         {"VORN_TRANSCRIPT", (dir / transcript).string()},
                         {"VORN_SCREENSHOT", screenshot}};
        for (const auto& [k, v] : extra)
            r.environment.emplace_back(k, v);
        auto p = runner.start(r);
        if (!p)
            throw std::runtime_error("vornserver did not start");
        return p;
    }

    std::string read(const std::string& name) const { return vorn::test::TestFolder::read(dir / name); }

    // The daily log (one file: the tests run within one day, or this finds the newest).
    std::vector<std::string> log() const {
        fs::path newest;
        for (const auto& e : fs::directory_iterator(dir.path()))
            if (e.path().string().ends_with("_VornServer_ZIRA.log") &&
                (newest.empty() || e.path() > newest))
                newest = e.path();
        std::vector<std::string> out;
        if (newest.empty())
            return out;
        for (const auto& l : lines(vorn::test::TestFolder::read(newest), "\r\n"))
            out.push_back(l.size() >= 22 ? l.substr(22) : l); // without "yyyy-mm-dd hh:mm:ss ¦ "
        return out;
    }

    static std::optional<vorn::platform::ProcessResult>
    waitExit(vorn::platform::RunningProcess& p, std::chrono::milliseconds limit = 10s) {
        std::optional<vorn::platform::ProcessResult> r;
        waitFor([&] { return (r = p.poll()).has_value(); }, limit);
        return r;
    }

    vorn::test::TestFolder dir;
    vorn::platform::ProcessRunner runner;
};

// Stops a server that a failed test left running.
struct Reaper {
    vorn::platform::RunningProcess* p;
    ~Reaper() {
        if (p && !p->poll())
            p->kill();
    }
};

} // namespace vorn::test::e2e
