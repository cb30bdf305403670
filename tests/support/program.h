// The process helper of the end-to-end tests: the real program started with posix_spawn in its
// folder (standard output and error into stdout.txt there), waits with a deadline instead of
// fixed sleeps, and the stop with SIGTERM or the kill of a program a failed test left running.
#pragma once

#include "platform/process.h"

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace vorn::test {

// Polls `done` until it holds or the time runs out; answers its last value.
bool waitFor(const std::function<bool()>& done,
             std::chrono::milliseconds limit = std::chrono::seconds(60));

namespace e2e {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using vorn::test::waitFor;

// The executable started with the environment's variables plus `env` ("NAME=value"), in its own
// folder; killed at destruction unless it has ended.
class Program {
public:
    Program(const fs::path& exe, const std::vector<std::string>& env);
    ~Program();
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    bool started() const { return pid_ > 0; }
    pid_t pid() const { return pid_; }
    bool running();
    // SIGTERM, then up to `limit` for the shut-down; the exit status, -1 when it did not end,
    // 128 + the signal when a signal ended it.
    int stop(std::chrono::seconds limit);
    // SIGKILL, and the end awaited.
    void kill();
    // Holds the program where it is (SIGSTOP) or lets it go on (SIGCONT); false once it ended.
    bool hold(bool on);
    int result() const;

private:
    pid_t pid_ = -1;
    bool exited_ = false;
    int status_ = 0;
};

// The bound on the program's peak memory. AddressSanitizer's shadow memory and quarantine add
// about 400 MB to the resident set of the program it is built into, so that build allows as much
// more.
#ifdef __SANITIZE_ADDRESS__
constexpr std::uint64_t kPeakLimit = std::uint64_t{700} << 20;
#else
constexpr std::uint64_t kPeakLimit = std::uint64_t{200} << 20;
#endif

// The peak resident memory of a running process, in bytes (VmHWM); 0 when it cannot be read.
std::uint64_t peakMemory(pid_t pid);

// Waits until the file holds the text (or the program ends or the time runs out).
bool waitFor(Program& p, const fs::path& file, const std::string& text, std::chrono::seconds limit);

// The end of a process started through the platform's runner, or none within `limit`.
std::optional<platform::ProcessResult> waitExit(platform::RunningProcess& p,
                                                std::chrono::milliseconds limit = 60s);

// Stops a server that a failed test left running.
struct Reaper {
    platform::RunningProcess* p;
    ~Reaper() {
        if (p && !p->poll())
            p->kill();
    }
};

} // namespace e2e
} // namespace vorn::test
