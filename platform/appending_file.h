// A file that grows by whole lines for as long as its writer needs it (a CSV of a batch or of a
// job): opened once for appending and written with one write per line, instead of opened,
// looked at and closed for every line.
#pragma once

#include <filesystem>
#include <string_view>

namespace vorn::platform {

class AppendingFile {
public:
    AppendingFile() = default;
    ~AppendingFile() { close(); }
    AppendingFile(const AppendingFile&) = delete;
    AppendingFile& operator=(const AppendingFile&) = delete;
    AppendingFile(AppendingFile&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
    AppendingFile& operator=(AppendingFile&& other) noexcept;

    // Opens (creating) the file for appending; a symbolic link at its name is refused, so a
    // folder that others can write to never has the file a planted link names grow.
    bool open(const std::filesystem::path& file);
    bool isOpen() const { return fd_ >= 0; }
    // Appends the bytes with one write; a write cut short is taken back (the file cut to its
    // length before it), so every append lands whole or not at all. Not flushed to the disk.
    bool append(std::string_view bytes);
    // False when closing reports an error of an earlier write.
    bool close();

private:
    int fd_ = -1;
};

} // namespace vorn::platform
