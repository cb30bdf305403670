// A text file of the system's records written a line at a time, each line followed by CR LF.
#pragma once

#include "platform/appending_file.h"

#include <string>
#include <string_view>

namespace vorn::platform {
class FileLayer;
}

namespace vorn::records {

inline constexpr const char* kCrLf = "\r\n";

// Every write is one append that either lands whole or not at all. A file the writer holds
// (hold()) stays open for its lines until release() or the end of the object; otherwise each
// line opens it again.
class LineFile {
public:
    LineFile(platform::FileLayer& files, std::string path)
        : files_(&files), path_(std::move(path)) {}

    const std::string& path() const { return path_; }
    // Replaces any file of the name with an empty one.
    bool create();
    bool exists() const;
    // Opens the file (created when missing) for the lines to come; false when it cannot be, and
    // the lines then open it one at a time.
    bool hold();
    void release() { held_.close(); }
    bool appendLine(std::string_view line);

private:
    platform::FileLayer* files_;
    std::string path_;
    platform::AppendingFile held_;
};

} // namespace vorn::records
