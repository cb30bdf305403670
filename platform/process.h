// Starting other programs: posix_spawn with an argument vector, never through a shell, so no
// text of a file name or a setting can become a command. A run may wait with a time limit
// (the process group is stopped when it runs out), capture standard output and error
// together, and call back between reads so the window stays live. Programs started without
// waiting are reaped later by the runner.
#pragma once

#include "platform/stop_request.h"

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <utility>
#include <vector>

namespace vorn::platform {

struct ProcessRequest {
    // Program and arguments as native (UTF-8) texts; a program without "/" is looked up in
    // PATH.
    std::vector<std::string> argv;
    std::filesystem::path workingFolder;                // empty: the server's own
    std::optional<std::chrono::milliseconds> timeLimit; // none: wait until it ends
    std::chrono::milliseconds killGrace{2000};          // SIGTERM, then SIGKILL after this
    bool captureOutput = false;                         // stdout and stderr into one pipe
    size_t readChunk = 10240;                           // largest piece of one read
    std::vector<std::pair<std::string, std::string>> environment; // set over the inherited
    std::function<void()> whileWaiting;                           // between reads and polls
    // A close of the server (StopRequest::asked) ends a run that waits: its process group is
    // stopped at once, so no program outlives the server it worked for.
    const StopRequest* stop = nullptr;
    // A descriptor the program is given as its descriptor 3 (kPassedFileName names it there):
    // a file the server has opened and checked, handed on so that the program reads that very
    // file and no name that could be swapped meanwhile. -1: none.
    int passedFile = -1;
};

// The name under which a program started with ProcessRequest::passedFile opens that file.
inline constexpr const char* kPassedFileName = "/proc/self/fd/3";

struct ProcessResult {
    bool started = false;
    int startError = 0;  // errno of a failed start
    bool exited = false; // ended by itself (exitCode valid)
    int exitCode = -1;
    int signal = 0;                  // the signal that ended it
    bool timedOut = false;           // stopped at the time limit
    bool stopped = false;            // stopped by a close of the server
    std::vector<std::string> output; // the pieces as read, each at most readChunk bytes

    bool succeeded() const { return started && exited && exitCode == 0 && !timedOut && !stopped; }
    std::string text() const;
};

class ProcessRunner;

// A program started without waiting whose end the caller wants to learn.
class RunningProcess {
public:
    ~RunningProcess(); // a process still running is left to run and reaped by the runner
    RunningProcess(const RunningProcess&) = delete;
    RunningProcess& operator=(const RunningProcess&) = delete;

    pid_t pid() const { return pid_; }
    // The result once the program has ended, without waiting.
    std::optional<ProcessResult> poll();
    ProcessResult wait();
    void kill(); // stops the process group (SIGTERM, then SIGKILL)

private:
    friend class ProcessRunner;
    RunningProcess(ProcessRunner& runner, pid_t pid) : runner_(runner), pid_(pid) {}
    // The result of the ended program from its wait status, kept.
    const ProcessResult& ended(int status);
    ProcessRunner& runner_;
    pid_t pid_;
    std::optional<ProcessResult> result_;
};

class ProcessRunner {
public:
    ProcessRunner() = default;
    virtual ~ProcessRunner();
    ProcessRunner(const ProcessRunner&) = delete;
    ProcessRunner& operator=(const ProcessRunner&) = delete;

    // Starts the program and waits for its end (or its time limit).
    virtual ProcessResult run(const ProcessRequest& request);
    // Starts the program and returns at once; output is not captured.
    virtual std::unique_ptr<RunningProcess> start(const ProcessRequest& request,
                                                  int* startError = nullptr);
    // Starts the program and forgets it.
    virtual bool startDetached(const ProcessRequest& request);

    // Collects ended programs that were started without waiting.
    void reap();

private:
    friend class RunningProcess;
    void adopt(pid_t pid) { detached_.push_back(pid); }
    std::vector<pid_t> detached_;
};

// Splits a command line as the Windows C runtime does: blanks separate, double quotes group,
// 2n backslashes before a quote give n backslashes and the quote groups, 2n+1 give n and a
// literal quote, "" inside quotes is a literal quote, other backslashes stand as they are.
std::vector<std::string> splitCommandLine(std::string_view line);

} // namespace vorn::platform
