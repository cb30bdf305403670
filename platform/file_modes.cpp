/*
 * Sets the process's file-creation mask from the program folder's status, and widens the read
 * rights of files already made. For the mask, applyServerUmask gathers the inherited mask, the
 * folder's status and the account's group, and serverUmask decides from these values alone. For
 * the rights, grantLike takes the bits from one folder and grantOpen adds them down a tree through
 * open descriptors, so that the object examined is the object changed.
 */
#include "platform/file_modes.h"

#include "platform/file_layer.h"

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace vorn::platform {

namespace {

constexpr int kOpenNoLink = O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;

// Adds the rights to the file or folder open at `fd` and, for a folder, to everything in it;
// closes `fd`. A link below is not opened (O_NOFOLLOW), a FIFO or device is left as it is.
bool grantOpen(int fd, mode_t read, mode_t enter) {
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        ::close(fd);
        return false;
    }
    const mode_t mode = st.st_mode & 07777;
    bool ok = true;
    if (S_ISREG(st.st_mode)) {
        ok = (mode | read) == mode || ::fchmod(fd, mode | read) == 0;
    } else if (S_ISDIR(st.st_mode)) {
        // Bits are only added: mode 0700 with read 0040 and enter 0010 becomes 0750. When they are
        // there already fchmod is skipped, since it would fail on a folder of another owner.
        ok = (mode | read | enter) == mode || ::fchmod(fd, mode | read | enter) == 0;
        std::vector<std::string> names;
        // closedir closes the descriptor given to fdopendir, so it gets a duplicate: `fd` must
        // stay open for the openat of each child.
        const int listed = ::dup(fd);
        if (DIR* d = listed >= 0 ? ::fdopendir(listed) : nullptr) {
            while (const dirent* e = ::readdir(d)) {
                const std::string name = e->d_name;
                if (name != "." && name != "..")
                    names.push_back(name);
            }
            ::closedir(d);
        } else {
            if (listed >= 0)
                ::close(listed);
            ok = false;
        }
        for (const std::string& name : names) {
            const int child = ::openat(fd, name.c_str(), kOpenNoLink);
            if (child >= 0)
                ok = grantOpen(child, read, enter) && ok;
            else if (errno != ELOOP) // a link: not ours to change
                ok = false;
        }
    }
    ::close(fd);
    return ok;
}

} // namespace

mode_t serverUmask(mode_t inherited, const struct stat& programFolder, gid_t accountGroup) {
    const bool serviceGroup =
        programFolder.st_gid != accountGroup && (programFolder.st_mode & S_IXGRP) != 0;
    return inherited | (serviceGroup ? 0027 : 0077);
}

mode_t applyServerUmask(const std::filesystem::path& programFolder) {
    // The mask can only be read by setting it; 0077 keeps anything made meanwhile private.
    const mode_t inherited = ::umask(0077);
    struct stat st {};
    if (::stat(programFolder.c_str(), &st) != 0)
        st = {};
    ::umask(serverUmask(inherited, st, ::getegid()));
    return inherited;
}

bool grantLike(const FileLayer& files, std::string_view path, std::string_view folder) {
    const auto target = files.native(path);
    const auto like = files.native(folder);
    struct stat f {};
    if (!target || !like || ::stat(like->c_str(), &f) != 0)
        return false;
    const int fd = ::open(target->c_str(), kOpenNoLink);
    if (fd < 0)
        return false;
    return grantOpen(fd, f.st_mode & (S_IRGRP | S_IROTH), f.st_mode & (S_IXGRP | S_IXOTH));
}

} // namespace vorn::platform
