// Helpers of the PDF engine's fuzz targets: the input as a file (the engine reads files), and
// the hooks of a reproducible run.
#pragma once

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "pdf/vbpdf.h"

namespace vorn::pdf::fuzz {

// A path in the temporary folder, one per process and tag.
inline std::string TempPath(const std::string& tag) {
    return "/tmp/vorn-fuzz-" + std::to_string(getpid()) + "-" + tag;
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
