/*
 * Runs external barcode decoders as child processes and turns their standard output into strings
 * the tests can compare, with scratch files and a small thread pool beside them. Both decoder
 * calls build an argument list, pass it to RunTool and read the exit code before trusting the
 * output. RunTool keeps its state in locals, so ParallelFor jobs may call it at the same time.
 */
#include "tool_support.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

extern char** environ;

namespace vorn::barcode::testing {

ToolResult RunTool(const std::vector<std::string>& argv, int timeoutSeconds) {
    ToolResult result;
    int pipeFd[2];
    // Close-on-exec keeps a child started by another thread from inheriting this write end; a
    // stray copy would hold back end of file here until that child ended. If no pipe can be made,
    // the result keeps its default exit code of -1.
    if (pipe2(pipeFd, O_CLOEXEC) != 0)
        return result;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The copy on descriptor 1 does not carry the close-on-exec flag, so it survives into the
    // program.
    posix_spawn_file_actions_adddup2(&actions, pipeFd[1], 1);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    std::vector<char*> args;
    for (const std::string& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    pid_t pid = 0;
    const int rc = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent must drop its own write end, or the read loop would never see end of file.
    close(pipeFd[1]);
    if (rc != 0) {
        close(pipeFd[0]);
        result.exitCode = 127;
        return result;
    }
    // One deadline covers the whole read loop, so a tool that keeps printing does not extend its
    // time.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeoutSeconds);
    bool killed = false;
    char buffer[65536];
    for (;;) {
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
        if (ready < 0 && errno == EINTR)
            continue;
        // A poll that timed out goes round again, and the check at the top then kills the child.
        if (ready <= 0)
            continue;
        const ssize_t got = read(pipeFd[0], buffer, sizeof buffer);
        if (got <= 0)
            break;
        result.out.append(buffer, static_cast<std::size_t>(got));
    }
    close(pipeFd[0]);
    int status = 0;
    // Reaps the child even after a kill, so no zombie stays; a wait broken by a signal is
    // repeated.
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (killed)
        result.exitCode = -1;
    else if (WIFEXITED(status))
        result.exitCode = WEXITSTATUS(status);
    else
        result.exitCode = -1;
    return result;
}

ScratchDir::ScratchDir() {
    const char* base = std::getenv("VORN_BINARY_DIR");
    std::string root = base && *base ? std::string(base) + "/test-scratch" : "/tmp";
    std::filesystem::create_directories(root);
    std::string pattern = root + "/barcode-XXXXXX";
    // mkdtemp replaces the six X characters in place, so the pattern holds the real folder name
    // afterwards.
    if (mkdtemp(pattern.data()) == nullptr)
        throw std::runtime_error("cannot create a scratch folder in " + root);
    path_ = pattern;
}

ScratchDir::~ScratchDir() {
    std::error_code ec;
    // The error_code overload reports failure without throwing, which matters in a destructor.
    std::filesystem::remove_all(path_, ec);
}

void WriteFile(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out)
        throw std::runtime_error("cannot write " + path);
}

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    // A file that is missing or empty gives an empty string.
    s << in.rdbuf();
    return s.str();
}

void ParallelFor(int count, const std::function<void(int)>& job, int threads) {
    std::atomic<int> next{0};
    std::vector<std::thread> pool;
    for (int t = 0; t < threads; ++t)
        pool.emplace_back([&] {
            // The atomic increment hands each index to one thread. With count 3 and 4 threads, 0,
            // 1 and 2 are run and any thread drawing 3 or more stops. The job must not throw,
            // because an exception leaving a std::thread ends the program.
            for (int i = next++; i < count; i = next++)
                job(i);
        });
    for (std::thread& t : pool)
        t.join();
}

std::string DmtxRead(const std::string& image, int* exitCode) {
    ToolResult r = RunTool({"dmtxread", "-N1", "-m", "20000", image});
    if (exitCode)
        *exitCode = r.exitCode;
    return r.exitCode == 0 ? r.out : std::string();
}

std::vector<std::string> ZXingReadBytes(const std::vector<std::string>& images,
                                        const std::string& format) {
    // Output per image: a "File:" line (when several images are given), then for each symbol
    // its fields, among them "Bytes:" with the content in hexadecimal.
    std::vector<std::string> argv = {"ZXingReader", "-format", format};
    argv.insert(argv.end(), images.begin(), images.end());
    ToolResult r = RunTool(argv);
    // Sized before the exit check, so a failed run still gives one empty entry per image.
    std::vector<std::string> found(images.size());
    if (r.exitCode != 0)
        return found;
    std::istringstream lines(r.out);
    std::string line;
    // With one image no "File:" line is needed to select it; otherwise -1 ignores bytes until a
    // name matches.
    int current = images.size() == 1 ? 0 : -1;
    while (std::getline(lines, line)) {
        if (line.rfind("File:", 0) == 0) {
            std::string name = line.substr(5);
            name.erase(0, name.find_first_not_of(' '));
            current = -1;
            for (std::size_t i = 0; i < images.size(); ++i)
                if (images[i] == name)
                    current = static_cast<int>(i);
        } else if (line.rfind("Bytes:", 0) == 0 && current >= 0 && found[current].empty()) {
            // Reached only while the image's entry is empty, so its first non-empty content is
            // kept. "Bytes: 41 42" gives "AB".
            std::istringstream hex(line.substr(6));
            std::string byte;
            while (hex >> byte)
                found[current] += static_cast<char>(std::stoi(byte, nullptr, 16));
        }
    }
    return found;
}

} // namespace vorn::barcode::testing
