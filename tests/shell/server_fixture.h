// A whole server in a scratch program folder: a share table whose shares are local folders, an
// INI that maps them, a clock that stands still, dialogs that answer from a list, a process
// runner that records what it would start, and a start-up view that records the splash lines.
#pragma once

#include "shell/server.h"
#include "shell/startup.h"
#include "support/daily_log.h"
#include "support/ini_text.h"

#include "platform/vb_text.h"
#include "support/test_folder.h"

#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace vorn::test {

struct ServerExit {
    int code;
};

class RecordingRunner : public platform::ProcessRunner {
public:
    std::vector<std::vector<std::string>> started;
    bool startDetached(const platform::ProcessRequest& r) override {
        started.push_back(r.argv);
        return true;
    }
    // A program whose end is watched (an opener) is recorded too; `true` runs in its place.
    std::unique_ptr<platform::RunningProcess> start(const platform::ProcessRequest& r,
                                                    int* startError = nullptr) override {
        started.push_back(r.argv);
        platform::ProcessRequest stand = r;
        stand.argv = {"true"};
        return ProcessRunner::start(stand, startError);
    }
};

class RecordingView : public shell::StartupView {
public:
    std::vector<std::string> events; // "show", "line:<line>", "main", "close"
    void splashShow() override { events.push_back("show"); }
    void splashLine(const std::string& line) override { events.push_back("line:" + line); }
    void splashClose() override { events.push_back("close"); }
    void mainWindowShow() override { events.push_back("main"); }
    // The splash lines without their elapsed-time prefix.
    std::vector<std::string> lines() const {
        std::vector<std::string> out;
        for (const auto& e : events)
            if (e.rfind("line:", 0) == 0)
                out.push_back(e.substr(5 + 7));
        return out;
    }
};

class ServerFolder {
public:
    struct Config {
        std::vector<std::string> answers;
        // Extra INI lines "[Section]key=value" style pairs, first in their section.
        std::vector<std::pair<std::string, std::string>> ini;
        bool writeIni = true;
        bool inIDE = false;

        Config& answer(std::vector<std::string> a) {
            answers = std::move(a);
            return *this;
        }
        Config& line(std::string section, std::string l) {
            ini.emplace_back(std::move(section), std::move(l));
            return *this;
        }
        Config& noIni() {
            writeIni = false;
            return *this;
        }
        Config& ide() {
            inIDE = true;
            return *this;
        }
    };

    ServerFolder() : ServerFolder(Config()) {}
    explicit ServerFolder(Config c) : config_(std::move(c)) {
        for (const char* share : {"intake", "vorn", "job", "bak", "prod"})
            std::filesystem::create_directories(dir / "shares" / share);
        std::filesystem::create_directories(dir / "shares" / "intake" / "qmz_ftp");
        TestFolder::write(dir / "VornSERVER_ZIRA_shares.ini", kShares);
        if (config_.writeIni)
            writeIni();
        build();
    }

    void writeIni() {
        std::vector<std::pair<std::string, std::string>> all = config_.ini;
        for (const auto& l : std::vector<std::pair<std::string, std::string>>{
                 {"Impostazioni", "mapDIR=\\\\srv\\intake"},
                 {"Impostazioni", "vornDIR=\\\\srv\\vorn"},
                 {"Impostazioni", "jobDIR=\\\\srv\\job"},
                 {"Backup", "bakDaySRV=\\\\srv\\bak"},
                 {"MainSERVER", "srvPATH=\\\\srv\\prod"},
                 {"Industria40", "i40PATH=\\\\srv\\prod"}})
            all.push_back(l);
        TestFolder::write(dir / "VornSERVER_ZIRA.ini", iniText(all));
    }

    // A new server on the same folder (a second start).
    std::unique_ptr<shell::Server> makeServer(std::vector<std::string> answers) {
        shell::Server::Options o;
        o.programFolder = dir.path();
        auto clock =
            std::make_unique<platform::ManualClock>(platform::DateTime::ymd(2025, 4, 7, 9, 5, 3));
        clockPtr = clock.get();
        o.clock = std::move(clock);
        auto dialogs = std::make_unique<platform::ScriptedDialogs>(
            std::move(answers), (dir / "transcript.txt").string(),
            [](int code) { throw ServerExit{code}; });
        dialogsPtr = dialogs.get();
        o.dialogs = std::move(dialogs);
        auto runner = std::make_unique<RecordingRunner>();
        runnerPtr = runner.get();
        o.runner = std::move(runner);
        o.inIDE = config_.inIDE;
        return std::make_unique<shell::Server>(std::move(o));
    }

    void build() { server = makeServer(config_.answers); }

    shell::StartupResult start() { return shell::runStartup(*server, view); }

    shell::Server& srv() { return *server; }
    shell::Services& svc() { return server->services(); }

    // The daily log's lines without their time stamp and " ¦ ".
    std::vector<std::string> log() const {
        return vorn::test::dailyLogLines(dir / "2025-04-07_VornServer_ZIRA.log");
    }
    bool logHas(const std::string& line) const {
        for (const auto& l : log())
            if (l == line)
                return true;
        return false;
    }
    std::string transcript() const { return TestFolder::read(dir / "transcript.txt"); }

    TestFolder dir;
    std::unique_ptr<shell::Server> server;
    RecordingView view;
    platform::ManualClock* clockPtr = nullptr;
    platform::ScriptedDialogs* dialogsPtr = nullptr;
    RecordingRunner* runnerPtr = nullptr;

private:
    Config config_;
};

} // namespace vorn::test
