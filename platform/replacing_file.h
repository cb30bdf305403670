// Writing files so that a reader or a crash (a kill, a power cut) never finds a part of one:
// the write loop every writer shares, and the file that replaces its target whole.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace vorn::platform {

// Writes all the bytes to the descriptor (a write cut short or interrupted goes on where it
// stopped); false on an error.
bool writeFully(int fd, std::string_view bytes);

// The process's umask, read without changing it (umask() would, for a moment, for every
// thread).
unsigned processUmask();

// Flushes to the disk the folder's entry of a file made or renamed there.
void syncFolderOf(const std::filesystem::path& file);

// A file written under a scratch name beside its target (prefix + name + ".part") and
// renamed over the target by commit(): the scratch is flushed to the disk first and the
// folder after, so the target holds the old content or the new, never a part. The scratch
// name is fixed, so the scratch of a killed process is written over the next time. Unless
// committed, the scratch file is removed when the object goes.
class ReplacingFile {
public:
    explicit ReplacingFile(std::filesystem::path target, std::string_view prefix = "");
    // The scratch name of a target.
    static std::filesystem::path scratchOf(const std::filesystem::path& target,
                                           std::string_view prefix = "");
    ~ReplacingFile();
    ReplacingFile(const ReplacingFile&) = delete;
    ReplacingFile& operator=(const ReplacingFile&) = delete;

    // The path to write to.
    std::string scratch() const { return scratch_.string(); }
    const std::filesystem::path& scratchPath() const { return scratch_; }
    const std::filesystem::path& destination() const { return target_; }
    // True once committed or discarded.
    bool done() const { return done_; }
    // Flushes the scratch file to the disk, for a writer that records it whole under its
    // scratch name before the rename; false when it cannot.
    bool flush() const;
    // Replaces the target by the scratch file; false (the scratch removed) when the scratch
    // cannot be flushed or renamed. The folder's entry is flushed after the rename unless
    // `folder` is Unflushed: for a target whose old content is as good a state to find after
    // a crash as the new (a file rewritten into an equivalent form), the rename may be lost
    // with the old content whole, and the folder flush is spared.
    // `scratch` FlushedByWriter tells that its writer flushed it through its own descriptor
    // already, so it is not opened again for that.
    enum class Folder { Flushed, Unflushed };
    enum class Scratch { Unflushed, FlushedByWriter };
    bool commit(Folder folder = Folder::Flushed, Scratch scratch = Scratch::Unflushed);
    // Drops the scratch file; the target stays as it was.
    void discard();

    // The bytes written whole in place of the target's content.
    static bool write(const std::filesystem::path& target, std::string_view bytes,
                      std::string_view prefix = "");

private:
    std::filesystem::path target_;
    std::filesystem::path scratch_;
    bool done_ = false;
};

} // namespace vorn::platform
