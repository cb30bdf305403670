// The caller's files that the extended features embed: read whole, with the run-time error
// number of a failure, and their modification date in the PDF date form.
#pragma once

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "pdf/errors.h"

namespace vorn::pdf::extended {

// 0, or 53 when the path names no file, 75 when it cannot be read.
inline std::int32_t ReadWholeFile(const std::string& path, std::string& bytes) {
    std::error_code ec;
    if (path.empty() || !std::filesystem::exists(path, ec))
        return err::kFileNotFound;
    if (!std::filesystem::is_regular_file(path, ec))
        return err::kPathFileAccess;
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return err::kPathFileAccess;
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (in.bad())
        return err::kPathFileAccess;
    return 0;
}

// "D:yyyymmddhhmmss+hh'mm'" of the file's last change in local time; "" when unknown.
inline std::string FileModDate(const std::string& path) {
    std::error_code ec;
    const auto when = std::filesystem::last_write_time(path, ec);
    if (ec)
        return "";
    const auto system = std::chrono::file_clock::to_sys(when);
    const std::time_t t = std::chrono::system_clock::to_time_t(system);
    std::tm tm{};
    if (!localtime_r(&t, &tm))
        return "";
    char text[64];
    const long offset = tm.tm_gmtoff / 60;
    const long absolute = offset < 0 ? -offset : offset;
    std::snprintf(text, sizeof text, "D:%04d%02d%02d%02d%02d%02d%c%02ld'%02ld'", tm.tm_year + 1900,
                  tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec,
                  offset < 0 ? '-' : '+', absolute / 60, absolute % 60);
    return text;
}

} // namespace vorn::pdf::extended
