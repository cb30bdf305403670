// qpdf's page count of a file, the independent reading the benchmarks check their outputs by.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace vorn::bench {

// "qpdf --show-npages" of the file; -1 when qpdf fails or says nothing.
inline int qpdfPages(const std::filesystem::path& file) {
    FILE* f = ::popen(("qpdf --show-npages '" + file.string() + "' 2>/dev/null").c_str(), "r");
    if (!f)
        return -1;
    char line[64] = {};
    const bool read = std::fgets(line, sizeof line, f) != nullptr;
    return ::pclose(f) == 0 && read ? std::atoi(line) : -1;
}

} // namespace vorn::bench
