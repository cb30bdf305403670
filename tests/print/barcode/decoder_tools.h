// Helpers of the barcode tests (header-only, so that every test program can use them): the
// independent decoders run through the shared tool runner (argv, no shell), a scratch folder,
// and running many decoder calls side by side.
#pragma once

#include "support/test_folder.h"
#include "support/tools.h"

#include <atomic>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace vorn::print::barcode::testing {

using vorn::test::ToolResult;

// Runs argv[0] (looked up in PATH) with the arguments; standard error is discarded. A run that
// takes longer than `timeoutSeconds` is killed.
inline ToolResult RunTool(const std::vector<std::string>& argv, int timeoutSeconds = 60) {
    return vorn::test::runTool(argv, vorn::test::Stderr::Discard, timeoutSeconds);
}

// A fresh folder, removed with its files at destruction.
class ScratchDir {
public:
    const std::string& path() const { return path_; }
    std::string File(const std::string& name) const { return path_ + "/" + name; }

private:
    vorn::test::TestFolder folder_;
    std::string path_ = folder_.path().string();
};

inline void WriteFile(const std::string& path, const std::string& bytes) {
    vorn::test::TestFolder::write(path, bytes);
}
inline std::string ReadFile(const std::string& path) { return vorn::test::TestFolder::read(path); }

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
} // namespace vorn::print::barcode::testing
