// Helpers of the barcode tests: running the independent decoders (argv, no shell), a scratch
// folder, and running many decoder calls side by side.
#pragma once

#include <functional>
#include <string>
#include <vector>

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

// The bytes of every symbol ZXingReader finds in each image, one call for all images; an image
// without a symbol gives "". `format` restricts the symbologies (for example "DataMatrix").
std::vector<std::string> ZXingReadBytes(const std::vector<std::string>& images,
                                        const std::string& format);

} // namespace vorn::barcode::testing
