// Reading a large folder quickly: the names of its entries in large reads of the folder
// (getdents64), and the size and modification time of the entries the caller asks about,
// relative to the open folder (no walk of the whole path per entry). The intake scan reads
// folders of many thousands of files at every tick through it.
#pragma once

#include "platform/datetime.h"

#include <cstdint>
#include <ctime>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vorn::platform {

// What the file system says of one entry.
struct FileStamp {
    bool folder = false;
    uint64_t size = 0;      // 0 for a folder
    int64_t modifiedNs = 0; // nanoseconds since the epoch
    timespec modified{};    // the same instant
};

// The local time of a file time, to the millisecond (seconds beyond 59 held at 59).
DateTime localTimeOf(const timespec& t);

class FolderReader {
public:
    // The type of an entry as the folder's own entry tells it.
    enum class Type { File, Folder, Unknown };

    explicit FolderReader(const std::filesystem::path& folder);
    ~FolderReader();
    FolderReader(const FolderReader&) = delete;
    FolderReader& operator=(const FolderReader&) = delete;

    // False when the folder cannot be opened.
    bool open() const { return fd_ >= 0; }

    // Calls visit(name, type) for each entry but "." and ".."; `name` (native bytes) is valid
    // during the call only. False when the folder cannot be read (entries seen up to there
    // were visited).
    template <class Visit> bool forEach(Visit visit) {
        if (fd_ < 0)
            return false;
        for (;;) {
            const long got = readBlock();
            if (got <= 0)
                return got == 0;
            for (size_t at = 0; at < static_cast<size_t>(got);) {
                const Entry e = entryAt(at);
                at += e.length;
                if (!e.name.empty())
                    visit(e.name, e.type);
            }
        }
    }

    // The stamp of an entry (links followed); nullopt when it is gone or a dangling link.
    std::optional<FileStamp> stamp(const char* name) const;
    // The entry's file type and mode (st_mode) as it stands, a link not followed; nullopt when
    // nothing is there.
    std::optional<unsigned> modeNoFollow(const char* name) const;

private:
    struct Entry {
        std::string_view name; // empty for "." and ".."
        Type type;
        size_t length;
    };
    long readBlock();
    Entry entryAt(size_t at) const;

    int fd_ = -1;
    std::unique_ptr<char[]> block_; // left uninitialised: the kernel fills what it returns
    size_t blockSize_ = 0;
    long lastRead_ = 0;
};

} // namespace vorn::platform
