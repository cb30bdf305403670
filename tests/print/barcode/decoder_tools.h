// Helpers of the barcode tests (header-only, so that every test program can use them): running
// the independent decoders (argv, no shell), a scratch folder, and running many decoder calls
// side by side.
#pragma once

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
#include <functional>
#include <string>
#include <thread>
#include <vector>

extern "C" char** environ;

namespace vorn::barcode::testing {

struct ToolResult {
    int exitCode = -1;  // 127 when the program could not be started, -1 when it was killed
    std::string out;    // standard output, byte for byte
};

// Runs argv[0] (looked up in PATH) with the arguments; standard error is discarded. A run that
// takes longer than `timeoutSeconds` is killed.
ToolResult RunTool(const std::vector<std::string>& argv, int timeoutSeconds = 60);

// A fresh folder below the build folder (or /tmp), removed with its files at destruction.
class ScratchDir {
public:
    ScratchDir();
    ~ScratchDir();
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;
    const std::string& path() const { return path_; }
    std::string File(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

void WriteFile(const std::string& path, const std::string& bytes);
std::string ReadFile(const std::string& path);

// Calls job(i) for i in [0, count) on up to `threads` threads.
void ParallelFor(int count, const std::function<void(int)>& job, int threads = 4);

// The data of the first DataMatrix symbol that dmtxread finds in the image ("" when none).
std::string DmtxRead(const std::string& image, int* exitCode = nullptr);

// The symbols zbarimg finds in the image, "SYMBOLOGY:data" one per line ("" when none).
std::string ZbarRead(const std::string& image, int* exitCode = nullptr);

// The bytes of every symbol ZXingReader finds in each image, one call for all images; an image
// without a symbol gives "". `format` restricts the symbologies (for example "DataMatrix").
std::vector<std::string> ZXingReadBytes(const std::vector<std::string>& images,
                                        const std::string& format);



inline ToolResult RunTool(const std::vector<std::string>& argv, int timeoutSeconds) {
    ToolResult result;
    int pipeFd[2];
    if (pipe2(pipeFd, O_CLOEXEC) != 0)
        return result;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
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
        if (ready <= 0)
            continue;
        const ssize_t got = read(pipeFd[0], buffer, sizeof buffer);
        if (got <= 0)
            break;
        result.out.append(buffer, static_cast<std::size_t>(got));
    }
    close(pipeFd[0]);
    int status = 0;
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

inline ScratchDir::ScratchDir() {
    const char* base = std::getenv("VORN_BINARY_DIR");
    std::string root = base && *base ? std::string(base) + "/test-scratch" : "/tmp";
    std::filesystem::create_directories(root);
    std::string pattern = root + "/barcode-XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr)
        throw std::runtime_error("cannot create a scratch folder in " + root);
    path_ = pattern;
}

inline ScratchDir::~ScratchDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

inline void WriteFile(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out)
        throw std::runtime_error("cannot write " + path);
}

inline std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

inline void ParallelFor(int count, const std::function<void(int)>& job, int threads) {
    std::atomic<int> next{0};
    std::vector<std::thread> pool;
    for (int t = 0; t < threads; ++t)
        pool.emplace_back([&] {
            for (int i = next++; i < count; i = next++)
                job(i);
        });
    for (std::thread& t : pool)
        t.join();
}

inline std::string DmtxRead(const std::string& image, int* exitCode) {
    ToolResult r = RunTool({"dmtxread", "-N1", "-m", "20000", image});
    if (exitCode)
        *exitCode = r.exitCode;
    return r.exitCode == 0 ? r.out : std::string();
}

inline std::vector<std::string> ZXingReadBytes(const std::vector<std::string>& images,
                                               const std::string& format) {
    // Output per image: a "File:" line (when several images are given), then for each symbol
    // its fields, among them "Bytes:" with the content in hexadecimal.
    std::vector<std::string> argv = {"ZXingReader", "-format", format};
    argv.insert(argv.end(), images.begin(), images.end());
    ToolResult r = RunTool(argv);
    std::vector<std::string> found(images.size());
    if (r.exitCode != 0)
        return found;
    std::istringstream lines(r.out);
    std::string line;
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
            std::istringstream hex(line.substr(6));
            std::string byte;
            while (hex >> byte)
                found[current] += static_cast<char>(std::stoi(byte, nullptr, 16));
        }
    }
    return found;
}


inline std::string ZbarRead(const std::string& image, int* exitCode) {
    // One "SYMBOLOGY:data" line per symbol found; exit code 4 when nothing is found.
    ToolResult r = RunTool({"zbarimg", "-q", image});
    if (exitCode)
        *exitCode = r.exitCode;
    while (!r.out.empty() && (r.out.back() == '\n' || r.out.back() == '\r'))
        r.out.pop_back();
    return r.out;
}
} // namespace vorn::barcode::testing
