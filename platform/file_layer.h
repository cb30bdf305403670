// File operations on path texts (Windows-form, Windows-1252): every path is resolved through
// the path layer, so drive letters, shares and letter case behave as on the Windows
// system the stored paths were written for. No operation throws; each answers whether it worked.
// Names are literal: no operation expands patterns except list(), whose pattern applies to the
// names it lists.
#pragma once

#include "platform/datetime.h"
#include "platform/path_layer.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vorn::platform {

struct FileInfo {
    std::string name; // Windows-1252
    bool folder = false;
    uint64_t size = 0;
    DateTime modified;      // local time
    int64_t modifiedNs = 0; // the same instant, nanoseconds since the epoch (cache keys)
};

struct SpaceInfo {
    uint64_t total = 0;
    uint64_t available = 0; // to this user
    uint64_t free = 0;
};

class FileLayer {
public:
    explicit FileLayer(PathLayer& paths) : paths_(paths) {}

    PathLayer& paths() { return paths_; }
    const PathLayer& paths() const { return paths_; }
    // The native path of a path text (see PathLayer::resolve).
    std::optional<std::filesystem::path> native(std::string_view path) const {
        return paths_.resolve(path);
    }

    bool exists(std::string_view path) const;
    bool isFile(std::string_view path) const;   // anything but a folder
    bool isFolder(std::string_view path) const; // a trailing separator makes no difference
    std::optional<uint64_t> size(std::string_view path) const;
    std::optional<DateTime> modified(std::string_view path) const;
    bool setModified(std::string_view path, const DateTime& localTime);

    enum class Kind { Files, Folders, All };
    // The names of the folder that match the pattern, in the file system's name order
    // (letter case ignored); "." and ".." are never listed.
    std::vector<FileInfo> list(std::string_view folder, std::string_view pattern = "*",
                               Kind kind = Kind::Files) const;
    // The names alone of the files (anything but a folder) that match the pattern, in no
    // particular order: the file system is asked about an entry only when the folder's own
    // entry does not say whether it is a folder.
    std::vector<std::string> fileNames(std::string_view folder, std::string_view pattern) const;

    // Creates the folder and any missing folder above it; true when it exists afterwards.
    bool createFolder(std::string_view path);
    bool removeFile(std::string_view path);
    // An empty folder, or with `recursive` the folder and everything in it.
    bool removeFolder(std::string_view path, bool recursive = false);
    // Renames within one file system; an existing file target is replaced.
    bool rename(std::string_view from, std::string_view to);
    // Copies one file, keeping its modification time; an existing target is overwritten
    // only with `overwrite`.
    bool copyFile(std::string_view from, std::string_view to, bool overwrite = true);
    // Moves one file to a name not yet taken, keeping its times: one rename when both lie on
    // one file system, else a copy and the original removed. False, with nothing changed,
    // when the target exists or the file cannot be moved.
    bool moveFile(std::string_view from, std::string_view to);
    // The same to a target already resolved (native()), so that a caller that has just looked
    // for it does not have its folder listed again.
    bool moveFileToNative(std::string_view from, const std::filesystem::path& to);
    // Copies one file in place of the target as ReplacingFile writes: the target holds its
    // old content or the whole copy, never a part (the copy keeps the modification time).
    bool copyWhole(std::string_view from, std::string_view to);

    // What a copy that follows no link ended in.
    enum class CopyEnd {
        Copied,     // the target holds the source's bytes, read back equal
        SourceLink, // the source name is a symbolic link: nothing was read
        TargetLink, // the target name is a symbolic link: nothing was written
        Failed      // anything else (not a regular file, the same file, a read or write error)
    };
    // Copies one regular file to the target (created, or an existing file overwritten in
    // place), keeping its modification time, and reads the copy back against the source.
    // A symbolic link at either name is refused and never followed, so a copy between folders
    // that others can write to never reads or writes the file a planted link names.
    CopyEnd copyNoLinks(std::string_view from, std::string_view to);

    std::optional<std::string> readAll(std::string_view path) const;
    // The file's bytes when it holds at most `limit` of them, read no further than limit + 1
    // bytes; nullopt when it cannot be read or is larger (`tooLarge` then tells which).
    std::optional<std::string> readAtMost(std::string_view path, std::size_t limit,
                                          bool& tooLarge) const;
    // Creates or truncates the file and writes the bytes; a symbolic link at the name is
    // refused (false), never followed.
    bool writeAll(std::string_view path, std::string_view bytes);
    // Replaces the file's content durably: the bytes go to a temporary file in the same
    // folder, which is flushed to the disk and renamed over the file, and the folder is
    // flushed after it; a reader or a crash finds either the old content or the new one,
    // never a part. The file gets `mode` when given; otherwise an existing file keeps its
    // mode and a new one gets 0666 less the umask.
    bool replace(std::string_view path, std::string_view bytes,
                 std::optional<unsigned> mode = std::nullopt);
    // Removes the temporary files that replacing writes of files matching `pattern` left in the
    // folder when they were stopped before their rename (the file's name and six characters):
    // such a file never became its target. Answers how many were removed.
    size_t removeUnfinishedReplacements(std::string_view folder, std::string_view pattern);
    // Appends the bytes with one write to a file opened for appending (created when
    // missing). A write that stops short is taken back, so the file never ends in a part of
    // the bytes. With `durable` the line is on the disk when the call answers true. A
    // symbolic link at the name is refused (false), never followed.
    bool append(std::string_view path, std::string_view bytes, bool durable = false);
    // True when the file can be opened for writing; the file is not changed (no truncation).
    bool canOpenForWriting(std::string_view path) const;

    std::optional<SpaceInfo> space(std::string_view path) const;

    // Native-path forms of the same operations, for code that already holds a native path.
    static bool copyNative(const std::filesystem::path& from, const std::filesystem::path& to,
                           bool overwrite);
    static bool appendNative(const std::filesystem::path& file, std::string_view bytes,
                             bool durable = false);
    // appendNative for a file the operator names on purpose (the transcript of VORN_TRANSCRIPT),
    // which may well be a link such as /dev/stderr: the link is followed.
    static bool appendNamedNative(const std::filesystem::path& file, std::string_view bytes);
    static bool writeAllNative(const std::filesystem::path& file, std::string_view bytes);
    static bool replaceNative(const std::filesystem::path& file, std::string_view bytes,
                              std::optional<unsigned> mode = std::nullopt);
    static std::optional<DateTime> modifiedNative(const std::filesystem::path& file);
    static bool isFileNative(const std::filesystem::path& file); // anything but a folder

private:
    // The native path of a path text and what stat (`follow`) or lstat says of it; the look
    // the resolution already took answers when it can. `present` false: nothing is there.
    struct Look {
        std::optional<std::filesystem::path> path;
        bool present = false;
        struct stat st {};
    };
    Look look(std::string_view path, bool follow) const;

    PathLayer& paths_;
};

} // namespace vorn::platform
