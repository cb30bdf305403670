/*
 * Holds one descriptor, with -1 for no open file, through which appends go; opening and move
 * assignment both close the file held before they take another.
 */
#include "platform/appending_file.h"

#include "platform/replacing_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vorn::platform {

AppendingFile& AppendingFile::operator=(AppendingFile&& other) noexcept {
    if (this != &other) {
        close();
        fd_ = other.fd_;
        other.fd_ = -1;
    }
    return *this;
}

bool AppendingFile::open(const std::filesystem::path& file) {
    close();
    fd_ = ::open(file.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0666);
    return fd_ >= 0;
}

bool AppendingFile::append(std::string_view bytes) {
    if (fd_ < 0)
        return false;
    // The length before the write is asked only when a write fails, to take its part back.
    const off_t before = ::lseek(fd_, 0, SEEK_END);
    if (writeFully(fd_, bytes))
        return true;
    struct stat st {};
    // Only a regular file has a length to cut back to; on a pipe lseek has already answered -1.
    if (before >= 0 && ::fstat(fd_, &st) == 0 && S_ISREG(st.st_mode))
        (void)::ftruncate(fd_, before);
    return false;
}

bool AppendingFile::close() {
    if (fd_ < 0)
        return true;
    const bool ok = ::close(fd_) == 0;
    // Forgotten even when close fails: Linux has released the number by then, and closing it again
    // could hit another file.
    fd_ = -1;
    return ok;
}

} // namespace vorn::platform
