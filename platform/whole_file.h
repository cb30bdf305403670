// The whole content of a file in one loop of reads. Header-only and dependency-free, so the
// PDF engine reads its files as the application does.
#pragma once

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <fcntl.h>
#include <string>
#include <unistd.h>

namespace vorn::platform {

// The bytes of the file at the native path into `out`; false when it cannot be opened or read.
// A file of more than `limit` bytes is read no further than limit + 1 bytes: the answer is then
// false with `tooLarge` set (when given).
inline bool readWholeFile(const char* path, std::string& out, std::size_t limit = SIZE_MAX,
                          bool* tooLarge = nullptr) {
    if (tooLarge)
        *tooLarge = false;
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    out.clear();
    char buf[65536];
    for (;;) {
        std::size_t want = sizeof buf;
        if (limit != SIZE_MAX && limit - std::min(limit, out.size()) + 1 < want)
            want = limit - std::min(limit, out.size()) + 1;
        const ssize_t n = ::read(fd, buf, want);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            ::close(fd);
            return false;
        }
        if (n == 0)
            break;
        out.append(buf, static_cast<std::size_t>(n));
        if (out.size() > limit) {
            ::close(fd);
            out.clear();
            if (tooLarge)
                *tooLarge = true;
            return false;
        }
    }
    ::close(fd);
    return true;
}

} // namespace vorn::platform
