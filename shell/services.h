// Services: the one context object that every subsystem receives instead of
// module globals. It owns, for one server instance:
//   - the program folder peRC (a path text ending in a separator) and tempPERC;
//   - the clock, the dialogs (Qt or scripted), the path layer with its drive and share
//     tables, the file layer and the process runner (the platform stand-ins);
//   - the window state with the hidden tables by their names (lvwFILE, lvwINFO, no_lstLOG ...)
//     and the store of waiting documents that the document tables show;
//   - the shell's own services built on them: the daily log, INI access on fileINI, the file
//     utilities, drives and processes; the calendar asks its clock for today.
// Nothing in it is global, so a test builds a whole server in a temporary program folder with
// a ManualClock and ScriptedDialogs, and two instances never share state. Later subsystems
// keep their own state (settings, switches, pools, job lists) in their own objects and hold a
// Services& for these services. All of it runs on the user-interface thread.
#pragma once

#include "platform/clock.h"
#include "platform/dialogs.h"
#include "platform/file_layer.h"
#include "platform/path_layer.h"
#include "platform/process.h"
#include "platform/stop_request.h"
#include "platform/window_state.h"
#include "shell/calendar.h"
#include "shell/daily_log.h"
#include "shell/drives.h"
#include "shell/file_utils.h"
#include "shell/ini.h"
#include "shell/processes.h"
#include "shell/waiting_store.h"

#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <string_view>

namespace vorn::shell {

class Services {
public:
    struct Options {
        // The native program folder (the folder of the executable in production).
        std::filesystem::path programFolder;
        // Defaults: the system clock; scripted dialogs from VORN_DIALOGS/VORN_TRANSCRIPT
        // when set, else scripted dialogs without answers (a box that needs a choice ends
        // the run with exit code 3). The application passes its Qt dialogs.
        std::unique_ptr<platform::Clock> clock;
        std::unique_ptr<platform::Dialogs> dialogs;
        // Default: the posix_spawn runner.
        std::unique_ptr<platform::ProcessRunner> processRunner;
    };

    explicit Services(Options options);
    Services(const Services&) = delete;
    Services& operator=(const Services&) = delete;
    ~Services();

    // The program folder as a path text with a closing separator ("/opt/vorn/"), and its
    // scratch folder peRC + "temp\".
    const std::string& peRC() const { return peRC_; }
    std::string tempPERC() const { return peRC_ + "temp\\"; }

    platform::Clock& clock() { return *clock_; }
    platform::Dialogs& dialogs() { return *dialogs_; }
    platform::PathLayer& paths() { return *paths_; }
    platform::FileLayer& files() { return *files_; }
    platform::ProcessRunner& processRunner() { return *runner_; }
    platform::WindowState& window() { return *window_; }
    // The waiting documents the intake scan listed, and the lists the window shows of them.
    WaitingStore& waiting() { return waiting_; }
    const WaitingStore& waiting() const { return waiting_; }
    DailyLog& log() { return *log_; }
    Ini& ini() { return *ini_; }
    FileUtils& fileUtils() { return *fileUtils_; }
    Drives& drives() { return *drives_; }
    Processes& processes() { return *processes_; }
    // The close request that long transfers watch (set from the SIGTERM handler).
    platform::StopRequest& stopRequest() { return stop_; }

    // The most used calls, by their own names.
    void logWRITE(std::string_view category, std::string_view separator,
                  std::string_view message) noexcept {
        log_->logWRITE(category, separator, message);
    }
    std::string fileEXISTS(std::string_view path) const { return fileUtils_->fileEXISTS(path); }
    std::string folderEXISTS(std::string_view path) const { return fileUtils_->folderEXISTS(path); }
    std::string iniREAD(std::string_view section, std::string_view key, bool show = false) const {
        return ini_->iniREAD(section, key, show);
    }
    // True the first time a key is given in this server's life: a warning about a state that
    // every tick meets again (a damaged file waiting in the intake folder) is written once.
    bool firstNotice(const std::string& key) { return notices_.insert(key).second; }
    // Working days ask the clock for today.
    bool isWORKDAY(const platform::DateTime& date = kTodaySentinel) const {
        return shell::isWORKDAY(date, *clock_);
    }

private:
    std::string peRC_;
    std::unique_ptr<platform::Clock> clock_;
    std::unique_ptr<platform::Dialogs> dialogs_;
    std::unique_ptr<platform::PathLayer> paths_;
    std::unique_ptr<platform::FileLayer> files_;
    std::unique_ptr<platform::ProcessRunner> runner_;
    std::unique_ptr<platform::WindowState> window_;
    WaitingStore waiting_;
    std::unique_ptr<DailyLog> log_;
    std::unique_ptr<Ini> ini_;
    std::unique_ptr<FileUtils> fileUtils_;
    std::unique_ptr<Drives> drives_;
    std::unique_ptr<Processes> processes_;
    std::set<std::string> notices_;
    platform::StopRequest stop_;
};

} // namespace vorn::shell
