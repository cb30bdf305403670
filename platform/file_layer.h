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
#include <functional>
#include <optional>
#include <set>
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

// What a guarded open (below) found at a name in a folder that others can write to. Links,
// FIFOs, devices, sockets and the other special files are what a customer or a peer can plant
// to follow a file elsewhere or to hold the server (isPlanted): each is refused, never opened
// for reading or writing. A folder in a file's place is refused too, as a plain failure.
enum class Refusal : uint8_t {
    None,    // a regular file, opened
    Missing, // nothing at the name (or at a folder above it)
    Link,    // a symbolic link at the name or at a folder below the root
    Fifo,
    Device,
    Socket,
    Folder,  // a folder where a file is wanted
    Special, // anything else that is not a regular file (a folder above the name that is not one)
    Failed   // an error of the file system (rights, input and output, a full disk)
};
// A planted name: a link, a FIFO, a device, a socket or another special file.
bool isPlanted(Refusal why);
// What a guarded open refuses a file of this type and mode (st_mode) as, looked at without
// following it: Refusal::None for a regular file.
Refusal refusalOfMode(unsigned mode);
// The log text of a refusal (Windows-1252), "collegamento simbolico rifiutato: non seguito",
// "FIFO rifiutata: non un file regolare", ...
const char* refusalText(Refusal why);

// Remembers which names were refused for which reason, so that a name a scan meets at every tick
// is logged once per reason, not at every tick.
class RefusalNotes {
public:
    // True the first time the name is refused for this reason.
    bool first(std::string_view name, Refusal why);
    // The name opened well again: a later refusal is told again.
    void forget(std::string_view name);

private:
    std::set<std::string, std::less<>> noted_;
};

// A regular file opened by a guarded open, or why none was. Closes the descriptor when it goes.
class GuardedFile {
public:
    GuardedFile() = default;
    GuardedFile(int fd, Refusal why) : fd_(fd), why_(why) {}
    ~GuardedFile();
    GuardedFile(GuardedFile&& o) noexcept : fd_(o.fd_), why_(o.why_) { o.fd_ = -1; }
    GuardedFile& operator=(GuardedFile&& o) noexcept;
    GuardedFile(const GuardedFile&) = delete;
    GuardedFile& operator=(const GuardedFile&) = delete;

    explicit operator bool() const { return fd_ >= 0; }
    Refusal refusal() const { return why_; }
    int fd() const { return fd_; }
    // The name of the open file that follows it and nothing else ("/proc/self/fd/N"), for a
    // reader in this process that takes a path: a name swapped meanwhile is not what it reads.
    std::filesystem::path openName() const;
    // The bytes from the current place to the end, at most `limit` of them (read no further
    // than limit + 1): nullopt on an error or a larger file (`tooLarge` then set).
    std::optional<std::string> readAtMost(std::size_t limit, bool& tooLarge);
    // Reads the file to its end a piece at a time into `sink`, which answers false to stop;
    // false on an error or when the sink stopped.
    template <class Sink> bool readPieces(Sink sink, std::size_t piece = 65536);
    // Writes all the bytes; false on an error.
    bool writeAll(std::string_view bytes);
    // Closes the file, answering whether the close (and what was written) went well.
    bool close();

private:
    long readSome(char* into, std::size_t size);
    int fd_ = -1;
    Refusal why_ = Refusal::Failed;
};

template <class Sink> bool GuardedFile::readPieces(Sink sink, std::size_t piece) {
    std::string buffer(piece, '\0');
    for (;;) {
        const long n = readSome(buffer.data(), buffer.size());
        if (n < 0)
            return false;
        if (n == 0)
            return true;
        if (!sink(std::string_view(buffer.data(), static_cast<std::size_t>(n))))
            return false;
    }
}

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
    // for it does not have its folder listed again. The source is reached as a guarded open
    // reaches it: a link at its name or at a folder below its root, or anything but a regular
    // file, is not moved (false).
    bool moveFileToNative(std::string_view from, const std::filesystem::path& to);
    // Copies one file in place of the target as ReplacingFile writes: the target holds its
    // old content or the whole copy, never a part (the copy keeps the modification time).
    // `whole`, when given, is asked once the copy is on the disk whole under its scratch name,
    // before it takes the target's name: false from it leaves the target as it was (the
    // scratch removed), and so does a copy cut short by a stop before it answered.
    bool copyWhole(std::string_view from, std::string_view to,
                   const std::function<bool()>& whole = {});
    // The copy that a stop after copyWhole's `whole` left under its scratch name takes the
    // target's name. Answers whether it did; false when no such copy is there.
    bool finishCopy(std::string_view to);

    // What a copy that follows no link ended in.
    enum class CopyEnd {
        Copied,     // the target holds the source's bytes, read back equal
        SourceLink, // the source is planted (a link, a FIFO, ...; see `why`): nothing was read
        TargetLink, // the target is planted: nothing was written
        Failed      // anything else (missing, the same file, a read or write error)
    };
    // Copies one regular file to the target (created, or an existing file overwritten in
    // place), keeping its modification time, and reads the copy back against the source.
    // Both names are opened guarded (openGuarded): a link at either name or at a folder below
    // its root is refused and never followed, so a copy between folders that others can write
    // to never reads or writes the file a planted link names; `why` tells what was planted.
    CopyEnd copyNoLinks(std::string_view from, std::string_view to, Refusal* why = nullptr);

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
    // folder when they were stopped before their rename (isReplacementScratch, below): such a
    // file never became its target. `keep`, when given, spares the path texts it answers true
    // for. Answers the path texts of the files removed.
    std::vector<std::string>
    removeUnfinishedReplacements(std::string_view folder, std::string_view pattern,
                                 bool markedOnly = false,
                                 const std::function<bool(const std::string&)>& keep = {});
    // Whether a name is what a replacing write of a file matching `pattern` writes before its
    // rename: replace()'s "~" + name + "." + six characters + ".part", ReplacingFile's name +
    // ".part" or "~" + name + ".part", and (for a pattern that names an extension) the
    // name + "." + six characters of earlier versions. No consumer takes such a name: it ends in
    // ".part", which no pattern of a peer's files matches. `markedOnly`: not ReplacingFile's
    // name + ".part", which a peer's own writer may use in a folder others write too.
    static bool isReplacementScratch(std::string_view name, std::string_view pattern = "*",
                                     bool markedOnly = false);
    // Appends the bytes with one write to a file opened for appending (created when
    // missing). A write that stops short is taken back, so the file never ends in a part of
    // the bytes. With `durable` the line is on the disk when the call answers true. A
    // symbolic link at the name is refused (false), never followed.
    bool append(std::string_view path, std::string_view bytes, bool durable = false);
    // True when the file can be opened for writing; the file is not changed (no truncation).
    bool canOpenForWriting(std::string_view path) const;

    std::optional<SpaceInfo> space(std::string_view path) const;

    // --- names in folders that others can write to ---
    // The intake, the multi-send folders, the tracking folders and the receipts beside the
    // documents are written by customers and peers. Their names are opened without following a
    // link at any folder below the path's root (PathLayer::rootOf) or at the name itself, and
    // without waiting (O_NOFOLLOW, O_NONBLOCK, O_NOCTTY, one folder at a time); only a regular
    // file is taken (fstat). A FIFO is never opened for writing, so nothing there can hold the
    // server. Writes create a missing file with 0666 less the umask.
    enum class Access {
        Read,
        Write,  // created when missing, emptied (after the check, never before)
        Append, // created when missing, written at its end
        Update  // created when missing, read and written, not emptied
    };
    GuardedFile openGuarded(std::string_view path, Access access) const;
    // The same for a name (exactly as written) in a folder given as a path text: the folder is
    // resolved, the name is not looked for in another letter case.
    GuardedFile openGuardedIn(std::string_view folder, std::string_view name, Access access) const;
    // What a guarded open for reading would find at the name (Refusal::None: a regular file).
    Refusal checkGuarded(std::string_view path) const;
    // Refusal::Link when a folder below the root, or the name itself, is a symbolic link;
    // Refusal::None when none is (also when the name is missing).
    Refusal linkBelowRoot(std::string_view path) const;
    // The file's bytes when it holds at most `limit` of them, read guarded (see readAtMost).
    std::optional<std::string> readGuarded(std::string_view path, std::size_t limit, bool& tooLarge,
                                           Refusal& why) const;
    std::optional<std::string> readGuarded(std::string_view path, Refusal& why) const;
    // Creates or empties the file and writes the bytes, guarded.
    Refusal writeGuarded(std::string_view folder, std::string_view name, std::string_view bytes);
    // append() guarded: one write at the end, taken back when cut short.
    Refusal appendGuarded(std::string_view path, std::string_view bytes, bool durable = false);
    // replace() guarded: the temporary file is made in the folder the guarded walk opened and
    // renamed over the name there; a name that holds anything but a regular file is refused.
    // With Readers::LikeFolder the file gets, besides what the owner has (an existing file's
    // mode, or 0666 less the umask), the read rights that folder grants its group and others,
    // before it takes the name: a file written for a peer who may read the folder (a receipt
    // beside the customer's documents), whatever umask the server was started with.
    enum class Readers { Kept, LikeFolder };
    Refusal replaceGuarded(std::string_view path, std::string_view bytes,
                           Readers readers = Readers::Kept);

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
    // A regular file (a link followed): not a FIFO, device or socket, which a reader would wait on.
    static bool isRegularNative(const std::filesystem::path& file);

private:
    // The temporary name of a replacing write of `name`: "~" + name + "." + the six characters
    // `tail` + ".part" (isReplacementScratch knows it).
    static std::string replacementScratchName(std::string_view name, std::string_view tail);
    // The native path of a path text and what stat (`follow`) or lstat says of it; the look
    // the resolution already took answers when it can. `present` false: nothing is there.
    struct Look {
        std::optional<std::filesystem::path> path;
        bool present = false;
        struct stat st {};
    };
    Look look(std::string_view path, bool follow) const;
    // The folder holding the last name of the native path, opened one folder at a time from the
    // root with no link followed, and that last name; `why` None when it was reached.
    struct Parent;
    Parent walkToParent(const std::optional<std::filesystem::path>& root,
                        const std::optional<std::filesystem::path>& native) const;
    GuardedFile openBelow(const std::optional<std::filesystem::path>& root,
                          const std::optional<std::filesystem::path>& native, Access access) const;

    PathLayer& paths_;
};

} // namespace vorn::platform
