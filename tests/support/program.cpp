/*
 * Starts a child process, follows it to its end, and polls for conditions against a steady-clock
 * deadline. The child's state lives in its pid, an ended flag and the raw wait status; running()
 * refreshes them without blocking, and stop, kill and hold ask it first, so a pid already
 * collected gets no signal.
 */
#include "support/program.h"

#include "support/test_folder.h"

#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern "C" char** environ;

namespace vorn::test {

bool waitFor(const std::function<bool()>& done, std::chrono::milliseconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
        if (done())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // One last look catches a condition that came true during the final sleep, and gives a zero
    // limit one check.
    return done();
}

namespace e2e {

Program::Program(const fs::path& exe, const std::vector<std::string>& env) {
    std::vector<std::string> all;
    for (char** e = environ; *e; ++e)
        all.emplace_back(*e);
    for (const auto& e : env)
        all.push_back(e);
    // These pointers lead into the strings of `all`, which must not change or go away before the
    // spawn.
    std::vector<char*> envp;
    for (auto& e : all)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    std::string path = exe.string();
    char* argv[] = {path.data(), nullptr};
    // The child carries these out in order: standard error is copied from descriptor 1 only after
    // that one leads to the file.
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

Program::~Program() {
    if (pid_ > 0 && !exited_) {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
    }
}

bool Program::running() {
    if (exited_ || pid_ <= 0)
        return false;
    int st = 0;
    // WNOHANG answers 0 while the child lives and its pid once when it has ended; the flag
    // prevents a second wait on a collected pid.
    if (::waitpid(pid_, &st, WNOHANG) == pid_) {
        exited_ = true;
        status_ = st;
    }
    return !exited_;
}

int Program::stop(std::chrono::seconds limit) {
    if (!running())
        return result();
    ::kill(pid_, SIGTERM);
    const auto end = std::chrono::steady_clock::now() + limit;
    while (running() && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(50ms);
    // Out of time, the program is left running; kill() or the destructor ends it.
    if (running())
        return -1;
    return result();
}

void Program::kill() {
    if (!running())
        return;
    ::kill(pid_, SIGKILL);
    int st = 0;
    if (::waitpid(pid_, &st, 0) == pid_) {
        exited_ = true;
        status_ = st;
    }
}

// A held child still counts as running, since waitpid reports stops only when asked to; a SIGTERM
// sent meanwhile waits for SIGCONT.
bool Program::hold(bool on) { return running() && ::kill(pid_, on ? SIGSTOP : SIGCONT) == 0; }

// Meaningful only after the end was recorded. Exit code 3 gives 3, SIGKILL (9) gives 128 + 9 =
// 137.
int Program::result() const {
    if (WIFEXITED(status_))
        return WEXITSTATUS(status_);
    return WIFSIGNALED(status_) ? 128 + WTERMSIG(status_) : -1;
}

std::uint64_t peakMemory(pid_t pid) {
    const fs::path file = "/proc/" + std::to_string(pid) + "/status";
    if (!fs::exists(file))
        return 0;
    const std::string status = TestFolder::read(file);
    const size_t at = status.find("VmHWM:");
    // The kernel writes the figure in kB; stoull skips the blanks before it and stops at the unit,
    // so 2048 kB gives 2097152.
    return at == std::string::npos ? 0 : std::stoull(status.substr(at + 6)) * 1024;
}

bool waitFor(Program& p, const fs::path& file, const std::string& text,
             std::chrono::seconds limit) {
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

std::optional<platform::ProcessResult> waitExit(platform::RunningProcess& p,
                                                std::chrono::milliseconds limit) {
    std::optional<platform::ProcessResult> r;
    // Each poll overwrites `r`, so it holds the result when the wait succeeds and stays empty when
    // time runs out.
    waitFor([&] { return (r = p.poll()).has_value(); }, limit);
    return r;
}

} // namespace e2e
} // namespace vorn::test
