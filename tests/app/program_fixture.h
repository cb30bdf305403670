// The real program in a scratch program folder under libfaketime: the fake clock as an offset
// file read at every call, the program started with posix_spawn (stdout and stderr into the
// folder) and stopped with SIGTERM, and waits on the files it writes.
#pragma once

#include "platform/test_folder.h"

#include <array>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace vorn::test::e2e {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// The build finds libfaketime in the system's library folders (tests/CMakeLists.txt).
inline const char* kFaketime = VORN_FAKETIME_LIBRARY;

// The share table's section for the five shares every scratch program folder maps; a test
// appends its own lines (more shares, a [Drives] section).
inline constexpr const char* kShares = "[Shares]\r\n"
                                       "\\\\srv\\intake=shares/intake\r\n"
                                       "\\\\srv\\vorn=shares/vorn\r\n"
                                       "\\\\srv\\job=shares/job\r\n"
                                       "\\\\srv\\bak=shares/bak\r\n"
                                       "\\\\srv\\prod=shares/prod\r\n";

inline int64_t utc(int y, int mo, int d, int h, int mi, int s) {
    std::tm t{};
    t.tm_year = y - 1900;
    t.tm_mon = mo - 1;
    t.tm_mday = d;
    t.tm_hour = h;
    t.tm_min = mi;
    t.tm_sec = s;
    return static_cast<int64_t>(timegm(&t));
}

// The fake clock: an offset from the real one, read by libfaketime at every call.
inline void setClock(const fs::path& file, int64_t target) {
    const int64_t offset = target - static_cast<int64_t>(std::time(nullptr));
    char text[32];
    std::snprintf(text, sizeof text, "%+lld\n", static_cast<long long>(offset));
    TestFolder::write(file.string() + ".part", text);
    fs::rename(file.string() + ".part", file);
}

inline std::string shell(const std::string& command, int* status = nullptr) {
    std::string out;
    FILE* p = popen((command + " 2>&1").c_str(), "r");
    if (!p)
        return out;
    std::array<char, 4096> buf;
    size_t n;
    while ((n = fread(buf.data(), 1, buf.size(), p)) > 0)
        out.append(buf.data(), n);
    const int st = pclose(p);
    if (status)
        *status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    return out;
}

class Program {
public:
    Program(const fs::path& exe, const std::vector<std::string>& env) {
        std::vector<std::string> all;
        for (char** e = environ; *e; ++e)
            all.emplace_back(*e);
        for (const auto& e : env)
            all.push_back(e);
        std::vector<char*> envp;
        for (auto& e : all)
            envp.push_back(e.data());
        envp.push_back(nullptr);
        std::string path = exe.string();
        char* argv[] = {path.data(), nullptr};
        posix_spawn_file_actions_t fa;
        posix_spawn_file_actions_init(&fa);
        const std::string out = (exe.parent_path() / "stdout.txt").string();
        posix_spawn_file_actions_addopen(&fa, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_adddup2(&fa, 1, 2);
        posix_spawn_file_actions_addchdir_np(&fa, exe.parent_path().c_str());
        if (posix_spawn(&pid_, path.c_str(), &fa, nullptr, argv, envp.data()) != 0)
            pid_ = -1;
        posix_spawn_file_actions_destroy(&fa);
    }
    ~Program() {
        if (pid_ > 0 && !exited_) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
    }
    bool started() const { return pid_ > 0; }
    bool running() {
        if (exited_)
            return false;
        int st = 0;
        if (::waitpid(pid_, &st, WNOHANG) == pid_) {
            exited_ = true;
            status_ = st;
        }
        return !exited_;
    }
    // SIGTERM, then up to `limit` for the shut-down; the exit status, -1 when it did not end,
    // 128 + the signal when a signal ended it.
    int stop(std::chrono::seconds limit) {
        if (!running())
            return result();
        ::kill(pid_, SIGTERM);
        const auto end = std::chrono::steady_clock::now() + limit;
        while (running() && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(50ms);
        if (running())
            return -1;
        return result();
    }
    int result() const {
        if (WIFEXITED(status_))
            return WEXITSTATUS(status_);
        return WIFSIGNALED(status_) ? 128 + WTERMSIG(status_) : -1;
    }

private:
    pid_t pid_ = -1;
    bool exited_ = false;
    int status_ = 0;
};

// Waits until the file holds the text (or the program ends or the time runs out).
inline bool waitFor(Program& p, const fs::path& file, const std::string& text, std::chrono::seconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
        if (TestFolder::read(file).find(text) != std::string::npos)
            return true;
        if (!p.running())
            return false;
        std::this_thread::sleep_for(100ms);
    }
    return false;
}

inline size_t countOf(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}


// The environment of a run without a display, with scripted dialogs (answers.txt, transcript.txt
// in the folder) and the fake clock of `clock`.
inline std::vector<std::string> faketimeEnv(const fs::path& dir, const fs::path& clock) {
    return {"QT_QPA_PLATFORM=offscreen",
            "TZ=UTC",
            "VORN_DIALOGS=" + (dir / "answers.txt").string(),
            "VORN_TRANSCRIPT=" + (dir / "transcript.txt").string(),
            std::string("LD_PRELOAD=") + kFaketime,
            "FAKETIME_TIMESTAMP_FILE=" + clock.string(),
            "FAKETIME_NO_CACHE=1",
            "FAKETIME_DONT_FAKE_MONOTONIC=1"};
}

} // namespace vorn::test::e2e
