/*
 * Lists a folder through getdents64 and looks up single entries relative to the folder's
 * descriptor, which is opened in the constructor and closed in the destructor. The listing loop
 * calls readBlock for a buffer of packed records, then entryAt for the record at each offset,
 * moving on by the record's length. Names point into that buffer, so they are valid only until the
 * next block is read.
 */
#include "platform/folder_reader.h"

#include <cerrno>
#include <cstddef>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace vorn::platform {

namespace {

// Reads start small (most folders hold a few names) and grow while they come back full, up
// to large reads: a folder of 100,000 entries takes a few dozen calls.
constexpr size_t kFirstBlockBytes = 1 << 15;
constexpr size_t kBlockBytes = 1 << 20;

// The record getdents64 fills (the kernel's linux_dirent64).
struct DirentRecord {
    // Only the offsets of these fields are used; no record is made or read through this type.
    uint64_t ino;
    int64_t off;
    unsigned short reclen;
    unsigned char type;
    char name[1];
};

} // namespace

DateTime localTimeOf(const timespec& ts) {
    tm local{};
    const time_t secs = ts.tv_sec;
    if (!localtime_r(&secs, &local))
        return DateTime();
    // Nanoseconds are cut to milliseconds, not rounded: 987,654,321 gives 987. A date that
    // DateTime::make refuses becomes a default DateTime.
    auto d = DateTime::make(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour,
                            local.tm_min, local.tm_sec > 59 ? 59 : local.tm_sec,
                            static_cast<int>(ts.tv_nsec / 1'000'000));
    return d ? *d : DateTime();
}

FolderReader::FolderReader(const std::filesystem::path& folder)
    : fd_(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {}

FolderReader::~FolderReader() {
    if (fd_ >= 0)
        ::close(fd_);
}

long FolderReader::readBlock() {
    if (!block_ || blockSize_ < kBlockBytes) {
        // The last read filled more than half the buffer: the next one gets twice the room.
        const size_t want = !block_ ? kFirstBlockBytes : blockSize_ * 2;
        // A first read of 20,000 bytes is over half of 32,768, so the next buffer has 65,536; five
        // doublings reach the largest size. Nothing is copied over, because the records of the
        // last block have been visited by then.
        if (!block_ || lastRead_ > static_cast<long>(blockSize_ / 2)) {
            block_.reset(new char[want]);
            blockSize_ = want;
        }
    }
    for (;;) {
        const long got = ::syscall(SYS_getdents64, fd_, block_.get(), blockSize_);
        if (got < 0 && errno == EINTR)
            continue;
        lastRead_ = got;
        return got;
    }
}

FolderReader::Entry FolderReader::entryAt(size_t at) const {
    const char* base = block_.get() + at;
    unsigned short reclen = 0;
    unsigned char type = 0;
    // The fields are copied out with memcpy, so the buffer needs no alignment and no object of the
    // record type.
    std::memcpy(&reclen, base + offsetof(DirentRecord, reclen), sizeof reclen);
    std::memcpy(&type, base + offsetof(DirentRecord, type), sizeof type);
    const char* name = base + offsetof(DirentRecord, name);
    // The name ends at its zero byte; the record's length bounds the search, since padding may
    // follow.
    std::string_view n(name, ::strnlen(name, reclen - offsetof(DirentRecord, name)));
    if (n == "." || n == "..")
        n = {};
    // A link, a special file or an entry whose type the file system does not tell is Unknown; the
    // caller has to ask stamp or modeNoFollow.
    const Type t = type == DT_DIR ? Type::Folder : type == DT_REG ? Type::File : Type::Unknown;
    return {n, t, reclen};
}

std::optional<FileStamp> FolderReader::stamp(const char* name) const {
    struct statx sx {};
    if (fd_ < 0 ||
        ::statx(fd_, name, AT_STATX_SYNC_AS_STAT, STATX_TYPE | STATX_SIZE | STATX_MTIME, &sx) != 0)
        return std::nullopt;
    FileStamp s;
    s.folder = S_ISDIR(sx.stx_mode);
    s.size = s.folder ? 0 : sx.stx_size;
    s.modified.tv_sec = static_cast<time_t>(sx.stx_mtime.tv_sec);
    s.modified.tv_nsec = static_cast<long>(sx.stx_mtime.tv_nsec);
    // Widened to 64 bits before multiplying: 1 s and 500,000,000 ns give 1,500,000,000.
    s.modifiedNs = static_cast<int64_t>(sx.stx_mtime.tv_sec) * 1'000'000'000 +
                   static_cast<int64_t>(sx.stx_mtime.tv_nsec);
    return s;
}

std::optional<unsigned> FolderReader::modeNoFollow(const char* name) const {
    struct stat st {};
    if (fd_ < 0 || ::fstatat(fd_, name, &st, AT_SYMLINK_NOFOLLOW) != 0)
        return std::nullopt;
    return static_cast<unsigned>(st.st_mode);
}

} // namespace vorn::platform
