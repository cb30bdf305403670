// Helpers of the PDF engine's fuzz targets: the input as a file (the engine reads files), and
// the hooks of a reproducible run.
#pragma once

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "pdf/vbpdf.h"

namespace vorn::pdf::fuzz {

// The scratch paths of the process, removed (files and folders) when it ends: libFuzzer ends
// a run through exit(), so a run leaves nothing behind in the temporary folder.
class ScratchPaths {
public:
    static ScratchPaths& Get() {
        static ScratchPaths paths;
        return paths;
    }
    void Add(const std::string& path) { paths_.push_back(path); }
    ~ScratchPaths() {
        std::error_code ec;
        for (const std::string& p : paths_)
            std::filesystem::remove_all(p, ec);
    }

private:
    std::vector<std::string> paths_;
};

// A path in the temporary folder, one per process and tag, removed when the process ends.
inline std::string TempPath(const std::string& tag) {
    std::string path = "/tmp/vorn-fuzz-" + std::to_string(getpid()) + "-" + tag;
    ScratchPaths::Get().Add(path);
    return path;
}

inline void WriteInput(const std::string& path, const std::uint8_t* data, std::size_t size) {
    if (std::FILE* f = std::fopen(path.c_str(), "wb")) {
        if (size)
            std::fwrite(data, 1, size, f);
        std::fclose(f);
    }
}

// Hooks that make every run write the same bytes: fixed prefix, clock and random source.
inline EngineHooks FixedHooks() {
    EngineHooks hooks;
    hooks.fixedPrefix = "F";
    hooks.clock = [] { return LocalDateTime{2024, 1, 2, 3, 4, 5}; };
    hooks.random = [] { return 0.5; };
    return hooks;
}

} // namespace vorn::pdf::fuzz
