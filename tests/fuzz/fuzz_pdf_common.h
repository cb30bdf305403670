// Helpers of the PDF engine's fuzz targets: the input as a file (the engine reads files).
#pragma once

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>

namespace vorn::pdf::fuzz {

// A path in the temporary folder, one per process and tag.
inline std::string TempPath(const std::string& tag) {
    return "/tmp/vorn-fuzz-" + std::to_string(getpid()) + "-" + tag;
}

inline void WriteInput(const std::string& path, const std::uint8_t* data, std::size_t size) {
    if (std::FILE* f = std::fopen(path.c_str(), "wb")) {
        if (size) std::fwrite(data, 1, size, f);
        std::fclose(f);
    }
}

} // namespace vorn::pdf::fuzz
