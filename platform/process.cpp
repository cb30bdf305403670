/*
 * Starts programs with posix_spawn, each as leader of its own process group, and collects their
 * end with waitpid. A waiting run loops over asking for the end, checking stop request and time
 * limit, and reading the pipe, then decodes the wait status. A start without waiting gives an
 * object that collects the status itself; if it is destroyed before the end is known, the pid
 * passes to the runner's list, swept at the next start. The kernel hands out a wait status once,
 * so a pid has one owner at a time. Command lines are split separately, into an argument vector.
 */
#include "platform/process.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace vorn::platform {
namespace {

using Clock = std::chrono::steady_clock;
// How long a program ended by a close of the server has between SIGTERM and SIGKILL.
constexpr std::chrono::milliseconds kCloseGrace{500};

// Returns the pid, or -1 with an errno value in error. On success with captureOutput the caller
// owns the read end put in *readEnd and must close it.
pid_t spawnProcess(const ProcessRequest& r, int* readEnd, int& error) {
    error = 0;
    if (r.argv.empty() || r.argv[0].empty()) {
        error = EINVAL;
        return -1;
    }
    int pipefd[2] = {-1, -1};
    // Close-on-exec keeps both pipe ends out of other programs started meanwhile; a stray write
    // end there would hold back the end of file. The dup2 copies on 1 and 2 do not carry the flag.
    if (r.captureOutput && ::pipe2(pipefd, O_CLOEXEC) != 0) {
        error = errno;
        return -1;
    }
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
    if (r.captureOutput) {
        posix_spawn_file_actions_adddup2(&fa, pipefd[1], 1);
        posix_spawn_file_actions_adddup2(&fa, pipefd[1], 2);
    }
    // The passed file becomes descriptor 3 (a dup2 to another number clears its close-on-exec
    // flag; to the same number it is cleared as well); every other one is closed.
    if (r.passedFile >= 0)
        posix_spawn_file_actions_adddup2(&fa, r.passedFile, 3);
    // File actions run in the order added, so this must follow the dup2 calls, whose source
    // descriptors it closes. It starts at 4 when descriptor 3 carries the passed file.
    posix_spawn_file_actions_addclosefrom_np(&fa, r.passedFile >= 0 ? 4 : 3);
    if (!r.workingFolder.empty())
        posix_spawn_file_actions_addchdir_np(&fa, r.workingFolder.c_str());

    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK |
                                        POSIX_SPAWN_SETSIGDEF);
    // Group 0 means a new group numbered like the child's pid. stopGroup relies on it: kill(-pid)
    // reaches the program and its helpers but not the server.
    posix_spawnattr_setpgroup(&attr, 0);
    sigset_t mask;
    sigemptyset(&mask);
    posix_spawnattr_setsigmask(&attr, &mask);
    sigset_t defaults;
    sigemptyset(&defaults);
    for (int s : {SIGPIPE, SIGINT, SIGTERM, SIGCHLD, SIGHUP, SIGQUIT, SIGUSR1, SIGUSR2})
        sigaddset(&defaults, s);
    // Ignored signals and the signal mask survive an exec, so both are reset; otherwise a program
    // could start deaf to the SIGTERM that stopGroup sends.
    posix_spawnattr_setsigdefault(&attr, &defaults);

    std::vector<std::string> env;
    for (char** e = environ; e && *e; ++e) {
        const std::string_view entry(*e);
        const std::string_view name = entry.substr(0, entry.find('='));
        // Inherited entries that the request sets are dropped first, so the name does not appear
        // twice with two values.
        const bool overridden = std::any_of(r.environment.begin(), r.environment.end(),
                                            [&](const auto& kv) { return kv.first == name; });
        if (!overridden)
            env.emplace_back(entry);
    }
    for (const auto& [k, v] : r.environment)
        env.push_back(k + "=" + v);
    std::vector<char*> envp;
    // Pointers are taken once env is complete: a push_back that reallocates would move the strings
    // and leave earlier pointers dangling.
    for (std::string& e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    std::vector<std::string> args = r.argv;
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);

    pid_t pid = -1;
    const bool hasSlash = r.argv[0].find('/') != std::string::npos;
    const int rc = hasSlash ? posix_spawn(&pid, argv[0], &fa, &attr, argv.data(), envp.data())
                            : posix_spawnp(&pid, argv[0], &fa, &attr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&fa);
    posix_spawnattr_destroy(&attr);
    // The parent's copy of the write end must go, or read would not report end of file after the
    // program ends.
    if (r.captureOutput)
        ::close(pipefd[1]);
    if (rc != 0) {
        if (r.captureOutput)
            ::close(pipefd[0]);
        // posix_spawn returns the error number itself and does not promise to set errno.
        error = rc;
        return -1;
    }
    if (readEnd)
        *readEnd = r.captureOutput ? pipefd[0] : -1;
    return pid;
}

// An exit with code 3 gives exited and exitCode 3; an end by SIGKILL gives signal 9 and leaves
// exited false and exitCode -1.
void decode(int status, ProcessResult& r) {
    if (WIFEXITED(status)) {
        r.exited = true;
        r.exitCode = WEXITSTATUS(status);
    } else if (WIFSIGNALED(status)) {
        r.signal = WTERMSIG(status);
    }
}

// Stops the process group: SIGTERM, then SIGKILL when it outlives the grace time; reaps.
int stopGroup(pid_t pid, std::chrono::milliseconds grace) {
    ::kill(-pid, SIGTERM);
    const auto until = Clock::now() + grace;
    int status = 0;
    while (Clock::now() < until) {
        const pid_t r = ::waitpid(pid, &status, WNOHANG);
        if (r == pid)
            return status;
        if (r < 0 && errno != EINTR)
            return status;
        ::poll(nullptr, 0, 10);
    }
    ::kill(-pid, SIGKILL);
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return status;
}

// A pidfd becomes readable when the process ends, which wakes the poll in run at once. With -1,
// run notices the end at its next timed pass instead.
int openPidfd(pid_t pid) {
#ifdef SYS_pidfd_open
    return static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
#else
    (void)pid;
    return -1;
#endif
}

} // namespace

std::string ProcessResult::text() const {
    std::string out;
    for (const std::string& s : output)
        out += s;
    return out;
}

ProcessRunner::~ProcessRunner() { reap(); }

// Asks for each listed pid by itself; waitpid(-1) would also swallow the status of a program that
// a RunningProcess still owns. ECHILD drops a pid that has nothing left to collect.
void ProcessRunner::reap() {
    detached_.erase(std::remove_if(detached_.begin(), detached_.end(),
                                   [](pid_t p) {
                                       int status;
                                       const pid_t r = ::waitpid(p, &status, WNOHANG);
                                       return r == p || (r < 0 && errno == ECHILD);
                                   }),
                    detached_.end());
}

ProcessResult ProcessRunner::run(const ProcessRequest& req) {
    reap();
    ProcessResult result;
    int readFd = -1;
    const pid_t pid = spawnProcess(req, &readFd, result.startError);
    if (pid < 0)
        return result;
    result.started = true;
    const int pidfd = openPidfd(pid);
    const auto deadline = req.timeLimit ? Clock::now() + *req.timeLimit : Clock::time_point::max();
    // At least one byte, since a read of size 0 returns 0 and would be taken for the end of the
    // pipe.
    std::string buf(std::max<size_t>(req.readChunk, 1), '\0');
    bool exited = false;
    int status = 0;
    Clock::time_point drainUntil = Clock::time_point::max();
    for (;;) {
        if (!exited) {
            const pid_t w = ::waitpid(pid, &status, WNOHANG);
            if (w == pid) {
                exited = true;
                // What is still in the pipe is read; a descendant holding it open does not
                // keep the caller waiting for long.
                drainUntil = Clock::now() + std::chrono::milliseconds(200);
            }
        }
        if (exited && (readFd < 0 || Clock::now() >= drainUntil))
            break;
        // The time limit, or a close of the server: the program's whole group is ended, so
        // no helper it started is left behind.
        const bool closing = req.stop && req.stop->asked();
        if (!exited && (closing || Clock::now() >= deadline)) {
            // A close shortens the grace but does not lengthen it: 2000 ms becomes 500, while 100
            // stays 100. If close and time limit coincide, the close wins and timedOut stays
            // false.
            status = stopGroup(pid, closing ? std::min(req.killGrace, kCloseGrace) : req.killGrace);
            exited = true;
            result.timedOut = !closing;
            result.stopped = closing;
            drainUntil = Clock::now(); // read only what is there already
        }
        pollfd fds[2];
        nfds_t n = 0;
        // The pipe must come first, because the read below looks at fds[0] whenever readFd is
        // open.
        if (readFd >= 0)
            fds[n++] = {readFd, POLLIN, 0};
        if (pidfd >= 0 && !exited)
            fds[n++] = {pidfd, POLLIN, 0};
        int waitMs = 50;
        if (!exited && req.timeLimit) {
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
            // The count is cut to whole milliseconds, so 1 is added: with 0.4 ms left the wait is
            // 1, not a spin at 0. The cap of 50 keeps the stop request and whileWaiting served.
            waitMs = static_cast<int>(std::clamp<long long>(left.count() + 1, 0, 50));
        }
        if (exited)
            waitMs = result.timedOut ? 0 : 20;
        const int pr = ::poll(n ? fds : nullptr, n, waitMs);
        if (pr > 0 && readFd >= 0 && (fds[0].revents & (POLLIN | POLLHUP | POLLERR))) {
            const ssize_t got = ::read(readFd, buf.data(), buf.size());
            if (got > 0) {
                result.output.emplace_back(buf.data(), static_cast<size_t>(got));
            } else if (got == 0 || (errno != EINTR && errno != EAGAIN)) {
                ::close(readFd);
                readFd = -1;
            }
        } else if (exited && pr == 0 && readFd >= 0) {
            ::close(readFd); // quiet pipe after the end
            readFd = -1;
        }
        // Runs on this thread once per pass, so a slow callback delays the reads and the time
        // limit check.
        if (req.whileWaiting && !(req.stop && req.stop->asked()))
            req.whileWaiting();
    }
    if (readFd >= 0)
        ::close(readFd);
    if (pidfd >= 0)
        ::close(pidfd);
    decode(status, result);
    return result;
}

std::unique_ptr<RunningProcess> ProcessRunner::start(const ProcessRequest& req, int* startError) {
    reap();
    ProcessRequest r = req;
    // Nobody would read the pipe here, so the program keeps the server's own standard output and
    // error.
    r.captureOutput = false;
    int err = 0;
    const pid_t pid = spawnProcess(r, nullptr, err);
    if (startError)
        *startError = err;
    if (pid < 0)
        return nullptr;
    // The object keeps a reference to this runner, which must therefore outlive it.
    return std::unique_ptr<RunningProcess>(new RunningProcess(*this, pid));
}

bool ProcessRunner::startDetached(const ProcessRequest& req) {
    reap();
    ProcessRequest r = req;
    r.captureOutput = false;
    int err = 0;
    const pid_t pid = spawnProcess(r, nullptr, err);
    if (pid < 0)
        return false;
    adopt(pid);
    return true;
}

RunningProcess::~RunningProcess() {
    if (!result_)
        runner_.adopt(pid_);
}

std::optional<ProcessResult> RunningProcess::poll() {
    if (result_)
        return result_;
    int status = 0;
    const pid_t r = ::waitpid(pid_, &status, WNOHANG);
    if (r != pid_)
        return std::nullopt;
    return ended(status);
}

// Keeping the result lets poll and wait be called again after the status has been collected.
const ProcessResult& RunningProcess::ended(int status) {
    ProcessResult res;
    res.started = true;
    decode(status, res);
    result_ = res;
    return *result_;
}

ProcessResult RunningProcess::wait() {
    if (result_)
        return *result_;
    int status = 0;
    while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
    return ended(status);
}

void RunningProcess::kill() {
    // Once the status is collected the pid may belong to another process, so no signal may be sent
    // to it.
    if (result_)
        return;
    ProcessResult res;
    res.started = true;
    decode(stopGroup(pid_, std::chrono::milliseconds(2000)), res);
    result_ = res;
}

std::vector<std::string> splitCommandLine(std::string_view line) {
    std::vector<std::string> out;
    size_t i = 0;
    const size_t n = line.size();
    while (true) {
        while (i < n && (line[i] == ' ' || line[i] == '\t'))
            ++i;
        if (i >= n)
            break;
        std::string arg;
        bool quoted = false;
        while (i < n) {
            const char c = line[i];
            if (!quoted && (c == ' ' || c == '\t'))
                break;
            if (c == '\\') {
                size_t k = i;
                while (k < n && line[k] == '\\')
                    ++k;
                const size_t count = k - i;
                if (k < n && line[k] == '"') {
                    // Three backslashes before a quote give one backslash and a literal quote; two
                    // give one backslash, and the quote then opens or closes a group.
                    arg.append(count / 2, '\\');
                    if (count % 2 == 1) {
                        arg.push_back('"');
                        i = k + 1;
                    } else {
                        i = k; // the quote is handled below
                    }
                } else {
                    arg.append(count, '\\');
                    i = k;
                }
                continue;
            }
            if (c == '"') {
                // Outside quotes the same pair opens and closes a group, adding nothing to the
                // argument.
                if (quoted && i + 1 < n && line[i + 1] == '"') {
                    arg.push_back('"');
                    i += 2;
                    continue;
                }
                quoted = !quoted;
                ++i;
                continue;
            }
            arg.push_back(c);
            ++i;
        }
        // Pushed even when empty, so a "" b gives three arguments. An unclosed quote runs to the
        // end of the line.
        out.push_back(std::move(arg));
    }
    return out;
}

} // namespace vorn::platform
