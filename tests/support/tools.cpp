/*
 * Starts child programs and collects their output in memory. runTool spawns the program directly,
 * reads a pipe until it ends or the deadline passes, then reaps the child; runShell leaves the
 * command line to popen. The sqlite3 helper goes through runTool, so its SQL needs no shell
 * quoting, while text put into a runShell command should pass through quote first.
 */
#include "support/tools.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>

extern "C" char** environ;

namespace vorn::test {

ToolResult runTool(const std::vector<std::string>& argv, Stderr err, int timeoutSeconds) {
    ToolResult result;
    if (argv.empty())
        return result;
    int pipeFd[2];
    // Close-on-exec keeps the raw pipe ends out of the child; the copies dup2 makes on descriptors
    // 1 and 2 do stay open there.
    if (pipe2(pipeFd, O_CLOEXEC) != 0)
        return result;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFd[1], 1);
    if (err == Stderr::Discard)
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    else if (err == Stderr::Merge)
        posix_spawn_file_actions_adddup2(&actions, pipeFd[1], 2);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    std::vector<char*> args;
    for (const std::string& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    pid_t pid = 0;
    const int rc = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent must drop its own write end, or the read below would never see end of file.
    close(pipeFd[1]);
    if (rc != 0) {
        close(pipeFd[0]);
        result.exitCode = 127;
        return result;
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeoutSeconds);
    bool killed = false;
    char buffer[65536];
    for (;;) {
        // The time left is worked out anew on each pass, so a program that keeps printing cannot
        // extend its limit.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                              deadline - std::chrono::steady_clock::now())
                              .count();
        if (left <= 0) {
            kill(pid, SIGKILL);
            killed = true;
            break;
        }
        pollfd p{pipeFd[0], POLLIN, 0};
        const int ready = poll(&p, 1, static_cast<int>(left));
        if (ready <= 0)
            continue; // interrupted, or the time is up (checked above)
        const ssize_t got = read(pipeFd[0], buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        result.out.append(buffer, static_cast<std::size_t>(got));
    }
    close(pipeFd[0]);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    // A killed run keeps the initial exit code of -1, but the output read so far is still
    // returned.
    if (!killed && WIFEXITED(status))
        result.exitCode = WEXITSTATUS(status);
    return result;
}

std::string runShell(const std::string& command, int* status) {
    std::string out;
    FILE* p = popen(command.c_str(), "r");
    if (!p) {
        if (status)
            *status = -1;
        return out;
    }
    char buf[4096];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0)
        out.append(buf, n);
    const int rc = pclose(p);
    if (status)
        *status = rc != -1 && WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
    return out;
}

std::string quote(const std::string& text) {
    std::string q = "'";
    for (char c : text) {
        // A single quote cannot be escaped inside single quotes, so the text is closed, an escaped
        // quote added and the text reopened: it's becomes 'it'\''s'.
        if (c == '\'')
            q += "'\\''";
        else
            q += c;
    }
    return q + "'";
}

std::string sqlite3(const std::filesystem::path& db, const std::string& sql) {
    return runTool({"sqlite3", db.string(), sql}, Stderr::Merge).out;
}

} // namespace vorn::test
