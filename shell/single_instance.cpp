/*
 * Hashes the program folder into a socket name and holds that name by keeping a bound socket open,
 * with fd_ at -1 while nothing is held.
 */
#include "shell/single_instance.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace vorn::shell {

std::string InstanceLock::nameFor(const std::filesystem::path& programFolder) {
    std::error_code ec;
    std::filesystem::path p = std::filesystem::weakly_canonical(programFolder, ec);
    if (ec)
        p = std::filesystem::absolute(programFolder).lexically_normal();
    std::string text = p.string();
    // A trailing slash survives normalisation, so "/srv/vorn/" and "/srv/vorn" would otherwise
    // hash to different names; a lone "/" stays.
    while (text.size() > 1 && text.back() == '/')
        text.pop_back();
    // FNV-1a over the folder: a stable name of fixed length whatever the folder's length.
    uint64_t h = 1469598103934665603ull;
    for (unsigned char c : text) {
        h ^= c;
        h *= 1099511628211ull;
    }
    char buf[64];
    std::snprintf(buf, sizeof buf, "vornserver-zira-%016llx", static_cast<unsigned long long>(h));
    return buf;
}

// When already held, returns true without looking at the folder passed; a failed socket call gives
// false just as a taken name does.
bool InstanceLock::acquire(const std::filesystem::path& programFolder) {
    if (fd_ >= 0)
        return true;
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    const std::string name = nameFor(programFolder);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::memcpy(addr.sun_path + 1, name.data(), name.size());
    // The zero byte at sun_path[0] makes the name abstract; the length stops after 1 + 32 bytes
    // because trailing zeros would count as part of the name.
    const socklen_t len = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + name.size());
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&addr), len) != 0) {
        ::close(fd);
        return false;
    }
    fd_ = fd;
    return true;
}

void InstanceLock::release() {
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
}

InstanceLock::~InstanceLock() { release(); }

} // namespace vorn::shell
