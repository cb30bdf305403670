/*
 * Replaces a file by filling a scratch file in the same folder and renaming it over the target.
 * The constructor clears a leftover scratch, the writer fills the new one, and commit() flushes
 * it, renames it and then flushes the folder. done_ tells the destructor whether a scratch is
 * still there to remove, so an early return needs no clean-up of its own.
 */
#include "platform/replacing_file.h"

#include <cerrno>
#include <fcntl.h>
#include <system_error>
#include <unistd.h>

namespace vorn::platform {

bool writeFully(int fd, std::string_view bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        // A write that takes nothing counts as an error, or the loop could spin without progress.
        if (n <= 0)
            return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

void syncFolderOf(const std::filesystem::path& file) {
    // A bare file name has an empty parent path, which open() would refuse.
    const std::filesystem::path folder =
        file.has_parent_path() ? file.parent_path() : std::filesystem::path(".");
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    (void)::fsync(fd);
    ::close(fd);
}

namespace {

bool syncFile(const std::filesystem::path& file) {
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool ok = ::fsync(fd) == 0;
    // close() stands first so that the descriptor is released even when the flush failed.
    return ::close(fd) == 0 && ok;
}

} // namespace

std::filesystem::path ReplacingFile::scratchOf(const std::filesystem::path& target,
                                               std::string_view prefix) {
    // Staying in the target's folder keeps the rename within one directory: "data/a.ini" with
    // prefix "x-" gives "data/x-a.ini.part".
    return target.parent_path() / (std::string(prefix) + target.filename().string() + ".part");
}

bool ReplacingFile::flush() const { return syncFile(scratch_); }

ReplacingFile::ReplacingFile(std::filesystem::path target, std::string_view prefix)
    : target_(std::move(target)) {
    scratch_ = scratchOf(target_, prefix);
    std::error_code ec;
    std::filesystem::remove(scratch_, ec);
}

ReplacingFile::~ReplacingFile() {
    if (!done_)
        discard();
}

bool ReplacingFile::commit(Folder folder, Scratch scratch) {
    std::error_code ec;
    // The rename runs only after a successful flush; the comma expression then takes its outcome
    // from ec.
    const bool ok = (scratch == Scratch::FlushedByWriter || syncFile(scratch_)) &&
                    (std::filesystem::rename(scratch_, target_, ec), !ec);
    if (!ok) {
        discard();
        return false;
    }
    done_ = true;
    if (folder == Folder::Flushed)
        syncFolderOf(target_);
    return true;
}

void ReplacingFile::discard() {
    std::error_code ec;
    std::filesystem::remove(scratch_, ec);
    done_ = true;
}

bool ReplacingFile::write(const std::filesystem::path& target, std::string_view bytes,
                          std::string_view prefix) {
    ReplacingFile file(target, prefix);
    // The scratch name was just cleared: a link found there was planted and is not followed.
    const int fd =
        ::open(file.scratch_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0666);
    if (fd < 0)
        return false;
    const bool written = writeFully(fd, bytes);
    // Closes before looking at the write's result; on failure the destructor removes the scratch.
    if (::close(fd) != 0 || !written)
        return false;
    return file.commit();
}

} // namespace vorn::platform
