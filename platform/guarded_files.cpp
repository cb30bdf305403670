// The file layer's guarded opens: names in folders that customers and peers can write to, reached
// one folder at a time from the path's root with no link followed, opened without waiting, and
// taken only when they are regular files.
#include "platform/file_layer.h"

#include "platform/replacing_file.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace vorn::platform {

namespace {

// O_NONBLOCK keeps an open from waiting for the other end of a FIFO, and O_NOCTTY keeps a terminal
// from becoming the process's controlling one.
constexpr int kOpenFlags = O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;

// Reads only st_mode. A link is seen as one only when the status was taken without following it.
Refusal kindOf(const struct stat& st) {
    if (S_ISREG(st.st_mode))
        return Refusal::None;
    if (S_ISLNK(st.st_mode))
        return Refusal::Link;
    if (S_ISFIFO(st.st_mode))
        return Refusal::Fifo;
    if (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode))
        return Refusal::Device;
    if (S_ISSOCK(st.st_mode))
        return Refusal::Socket;
    if (S_ISDIR(st.st_mode))
        return Refusal::Folder;
    return Refusal::Special;
}

// Why an open of the name in the folder failed: what stands there, looked at without following
// it (a regular file that could not be opened is a failure of the file system).
Refusal whyNotOpened(int dir, const char* name) {
    struct stat st {};
    // ENOTDIR counts as missing too: with no folder there, the name cannot exist below it.
    if (::fstatat(dir, name, &st, AT_SYMLINK_NOFOLLOW) != 0)
        return errno == ENOENT || errno == ENOTDIR ? Refusal::Missing : Refusal::Failed;
    const Refusal kind = kindOf(st);
    return kind == Refusal::None ? Refusal::Failed : kind;
}

// Sets the descriptor to -1, so a second call does nothing and cannot close a number that has been
// reused since.
void closeFd(int& fd) {
    if (fd >= 0)
        ::close(fd);
    fd = -1;
}

} // namespace

// Wraps the mode in a status so that kindOf stays the one place that sorts file types. The mode
// must include the type bits, as FolderReader::modeNoFollow gives it.
Refusal refusalOfMode(unsigned mode) {
    struct stat st {};
    st.st_mode = static_cast<mode_t>(mode);
    return kindOf(st);
}

// True for what is neither a regular file nor a folder. A missing name, a folder and a failure of
// the file system can come up in ordinary use and answer false.
bool isPlanted(Refusal why) {
    switch (why) {
    case Refusal::Link:
    case Refusal::Fifo:
    case Refusal::Device:
    case Refusal::Socket:
    case Refusal::Special:
        return true;
    case Refusal::None:
    case Refusal::Missing:
    case Refusal::Folder:
    case Refusal::Failed:
        break;
    }
    return false;
}

const char* refusalText(Refusal why) {
    switch (why) {
    case Refusal::None:
        return "file regolare";
    case Refusal::Missing:
        return "file mancante";
    case Refusal::Link:
        return "collegamento simbolico rifiutato: non seguito";
    case Refusal::Fifo:
        return "FIFO rifiutata: non un file regolare";
    case Refusal::Device:
        return "dispositivo rifiutato: non un file regolare";
    case Refusal::Socket:
        return "socket rifiutato: non un file regolare";
    case Refusal::Folder:
        return "cartella rifiutata: non un file regolare";
    case Refusal::Special:
        return "file speciale rifiutato: non un file regolare";
    case Refusal::Failed:
        break;
    }
    return "errore del file system";
}

// The key is the name, a zero byte and a digit for the reason, so the same name with another
// reason is noted anew. True only the first time, until forget is called for that name.
bool RefusalNotes::first(std::string_view name, Refusal why) {
    std::string key(name);
    key += '\0';
    key += static_cast<char>('0' + static_cast<int>(why));
    return noted_.insert(std::move(key)).second;
}

void RefusalNotes::forget(std::string_view name) {
    std::string from(name);
    from += '\0';
    // The keys of one name stand together in the ordered set, from its name and zero byte on. The
    // zero keeps "a" from matching the keys of "ab".
    auto it = noted_.lower_bound(from);
    while (it != noted_.end() && it->compare(0, from.size(), from) == 0)
        it = noted_.erase(it);
}

GuardedFile::~GuardedFile() { closeFd(fd_); }

// Closes the file held so far and leaves the source without a descriptor, so that one object
// closes each file.
GuardedFile& GuardedFile::operator=(GuardedFile&& o) noexcept {
    if (this != &o) {
        closeFd(fd_);
        fd_ = o.fd_;
        why_ = o.why_;
        o.fd_ = -1;
    }
    return *this;
}

// Opening this name leads to the file already held, even if its own name has been replaced
// meanwhile. It is valid only while this object keeps the descriptor open.
fs::path GuardedFile::openName() const { return fs::path("/proc/self/fd") / std::to_string(fd_); }

// May give fewer bytes than asked for; 0 is the end of the file and -1 an error. An interrupted
// read is repeated.
long GuardedFile::readSome(char* into, std::size_t size) {
    for (;;) {
        const ssize_t n = ::read(fd_, into, size);
        if (n < 0 && errno == EINTR)
            continue;
        return static_cast<long>(n);
    }
}

std::optional<std::string> GuardedFile::readAtMost(std::size_t limit, bool& tooLarge) {
    tooLarge = false;
    std::string out;
    const bool read = readPieces([&](std::string_view piece) {
        // Up to one byte past the limit, which tells a larger file (no limit: all of it).
        const std::size_t room = limit - std::min(limit, out.size());
        // With a limit of 10, 8 bytes held and a piece of 5, room is 2 and 3 bytes are taken; 11
        // is over the limit and reading stops. The test for SIZE_MAX keeps room + 1 from wrapping
        // to 0.
        out.append(piece.substr(0, room == SIZE_MAX ? room : room + 1));
        tooLarge = out.size() > limit;
        return !tooLarge;
    });
    if (!read)
        return std::nullopt;
    return out;
}

bool GuardedFile::writeAll(std::string_view bytes) { return fd_ >= 0 && writeFully(fd_, bytes); }

bool GuardedFile::close() {
    if (fd_ < 0)
        return false;
    const int fd = fd_;
    // Given up before the close, so that the destructor does not close it again even when the
    // close fails.
    fd_ = -1;
    return ::close(fd) == 0;
}

// Where a walk ended: the open folder that holds the last name, and that name. `dir` and `name`
// may be used only when `why` is None; a walk that stops without setting a reason answers Failed.
struct FileLayer::Parent {
    int dir = -1;
    std::string name; // the last name, native
    Refusal why = Refusal::Failed;

    Parent() = default;
    Parent(const Parent&) = delete;
    Parent& operator=(const Parent&) = delete;
    Parent(Parent&& o) noexcept : dir(o.dir), name(std::move(o.name)), why(o.why) { o.dir = -1; }
    ~Parent() { closeFd(dir); }
};

// Goes from the root to the folder of the last name, holding one open folder at a time. Each name
// is opened relative to the folder before it, so a folder renamed or replaced by a link during the
// walk cannot lead elsewhere.
FileLayer::Parent FileLayer::walkToParent(const std::optional<fs::path>& root,
                                          const std::optional<fs::path>& native) const {
    Parent p;
    if (!root || !native)
        return p;
    // The names below the root: the root is the start of the native path, as resolved.
    auto at = native->begin();
    for (const fs::path& part : *root) {
        // A root written with a slash at its end has an empty last part, which the native path
        // lacks at that place.
        if (part.empty())
            continue;
        // Whole parts are compared, so root /srv/jobs does not accept /srv/jobs2/a. For
        // /srv/jobs/in/a.txt the names below are "in" and "a.txt".
        if (at == native->end() || *at != part)
            return p;
        ++at;
    }
    std::vector<std::string> below;
    for (; at != native->end(); ++at)
        if (!at->empty() && *at != ".")
            below.push_back(at->native());
    // The root itself is no file below the root, and ".." names no entry to open.
    if (below.empty() || below.back() == "..")
        return p;
    // The root is opened with links followed; the rule against links begins with the names below
    // it.
    p.dir = ::open(root->c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (p.dir < 0) {
        p.why = errno == ENOENT ? Refusal::Missing : Refusal::Failed;
        return p;
    }
    // Stops before the last name, which is left for the caller to open, replace or move.
    for (size_t i = 0; i + 1 < below.size(); ++i) {
        if (below[i] == "..")
            return p; // the resolution never leaves one: never climbed here either
        const int next = ::openat(p.dir, below[i].c_str(), O_RDONLY | O_DIRECTORY | kOpenFlags);
        if (next < 0) {
            // A folder that could not be opened is a failure; anything else but a link in a
            // folder's place is not a folder.
            const Refusal why = whyNotOpened(p.dir, below[i].c_str());
            // A FIFO, device or socket in a folder's place becomes Special, while a link stays
            // Link so that linkBelowRoot can tell it. The fallback Failed covers a regular file
            // there.
            p.why = why == Refusal::Folder                   ? Refusal::Failed
                    : isPlanted(why) && why != Refusal::Link ? Refusal::Special
                                                             : why;
            closeFd(p.dir);
            return p;
        }
        ::close(p.dir);
        p.dir = next;
    }
    p.name = std::move(below.back());
    p.why = Refusal::None;
    return p;
}

// The one way in for openGuarded and openGuardedIn. The type is checked by name before an open for
// writing, and again on the open descriptor, since the name may have changed between the two.
GuardedFile FileLayer::openBelow(const std::optional<fs::path>& root,
                                 const std::optional<fs::path>& native, Access access) const {
    const Parent p = walkToParent(root, native);
    if (p.why != Refusal::None)
        return GuardedFile(-1, p.why);
    int flags = kOpenFlags;
    switch (access) {
    case Access::Read:
        flags |= O_RDONLY;
        break;
    case Access::Write:
        flags |= O_WRONLY | O_CREAT;
        break;
    case Access::Append:
        flags |= O_WRONLY | O_APPEND | O_CREAT;
        break;
    case Access::Update:
        flags |= O_RDWR | O_CREAT;
        break;
    }
    // Writing never opens what is there unless it is a regular file: a FIFO with a reader
    // would take the bytes (and one without answers ENXIO).
    if (access != Access::Read) {
        struct stat st {};
        if (::fstatat(p.dir, p.name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 &&
            kindOf(st) != Refusal::None)
            return GuardedFile(-1, kindOf(st));
    }
    // O_CREAT makes a missing file with 0666 less the process's mask; an existing file keeps its
    // mode.
    const int fd = ::openat(p.dir, p.name.c_str(), flags, 0666);
    if (fd < 0) {
        return GuardedFile(-1, whyNotOpened(p.dir, p.name.c_str()));
    }
    // From here the descriptor has an owner, so each early return below closes it.
    GuardedFile file(fd, Refusal::None);
    struct stat st {};
    if (::fstat(fd, &st) != 0)
        return GuardedFile(-1, Refusal::Failed);
    if (const Refusal kind = kindOf(st); kind != Refusal::None)
        return GuardedFile(-1, kind);
    // A regular file: reads and writes go on as usual.
    const int fl = ::fcntl(fd, F_GETFL);
    if (fl >= 0)
        (void)::fcntl(fd, F_SETFL, fl & ~O_NONBLOCK);
    // Emptied here and not with O_TRUNC at the open, so that nothing is cut before the descriptor
    // has proved to be a regular file.
    if (access == Access::Write && ::ftruncate(fd, 0) != 0)
        return GuardedFile(-1, Refusal::Failed);
    return file;
}

GuardedFile FileLayer::openGuarded(std::string_view path, Access access) const {
    return openBelow(paths_.rootOf(path), native(path), access);
}

// Joining an absolute name to a path replaces the path, so the joined result still has to pass the
// comparison with the root in walkToParent.
GuardedFile FileLayer::openGuardedIn(std::string_view folder, std::string_view name,
                                     Access access) const {
    const auto dir = native(folder);
    return openBelow(paths_.rootOf(folder),
                     dir ? std::optional<fs::path>(*dir / PathLayer::toNative(name)) : std::nullopt,
                     access);
}

// Opens the file for reading and closes it at once. None therefore means that it could be read at
// that moment, not only that its type is right.
Refusal FileLayer::checkGuarded(std::string_view path) const {
    return openGuarded(path, Access::Read).refusal();
}

// Looks for links only: a missing name or a failed walk also answers None, so None does not mean
// that the file can be opened.
Refusal FileLayer::linkBelowRoot(std::string_view path) const {
    const Parent p = walkToParent(paths_.rootOf(path), native(path));
    if (p.why == Refusal::Link)
        return Refusal::Link;
    struct stat st {};
    if (p.why == Refusal::None && ::fstatat(p.dir, p.name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 &&
        S_ISLNK(st.st_mode))
        return Refusal::Link;
    return Refusal::None;
}

std::optional<std::string> FileLayer::readGuarded(std::string_view path, std::size_t limit,
                                                  bool& tooLarge, Refusal& why) const {
    tooLarge = false;
    GuardedFile file = openGuarded(path, Access::Read);
    why = file.refusal();
    if (!file)
        return std::nullopt;
    auto bytes = file.readAtMost(limit, tooLarge);
    // A file over the limit is told by `tooLarge` and leaves `why` at None; only a failed read
    // becomes Failed.
    if (!bytes && !tooLarge)
        why = Refusal::Failed;
    return bytes;
}

std::optional<std::string> FileLayer::readGuarded(std::string_view path, Refusal& why) const {
    bool tooLarge = false;
    // No string can reach this limit, so the whole file is read and `tooLarge` has nothing to tell
    // the caller.
    return readGuarded(path, SIZE_MAX - 1, tooLarge, why);
}

// Writes in place: the old content is gone once the file is open, and a failure can leave a part
// of the new. Use replaceGuarded where a reader must see one version or the other.
Refusal FileLayer::writeGuarded(std::string_view folder, std::string_view name,
                                std::string_view bytes) {
    GuardedFile file = openGuardedIn(folder, name, Access::Write);
    if (!file)
        return file.refusal();
    const bool written = file.writeAll(bytes);
    // The close comes first in the condition, so it is done after a failed write too, and its own
    // error counts: some file systems report a write error only then.
    return file.close() && written ? Refusal::None : Refusal::Failed;
}

Refusal FileLayer::appendGuarded(std::string_view path, std::string_view bytes, bool durable) {
    GuardedFile file = openGuarded(path, Access::Append);
    if (!file)
        return file.refusal();
    struct stat st {};
    // The size from before the write serves twice: to cut back a failed append, and to tell a new
    // or empty file. If 30 bytes were added to 120 before the failure, the file goes back to 120.
    const bool sized = ::fstat(file.fd(), &st) == 0;
    bool ok = file.writeAll(bytes);
    if (!ok && sized)
        (void)::ftruncate(file.fd(), st.st_size); // take back the part that was written
    if (ok && durable && ::fsync(file.fd()) != 0)
        ok = false;
    ok = file.close() && ok;
    // Syncing the file does not make its name durable. A file that had no bytes may have just been
    // made, so its folder is synced as well.
    if (ok && durable && sized && st.st_size == 0)
        if (const auto p = native(path))
            syncFolderOf(*p);
    return ok ? Refusal::None : Refusal::Failed;
}

// Writes a scratch file beside the name and renames it over the name, so a reader finds the old
// content or the new, never a part. The same open folder serves every step, even if its path
// changes meanwhile.
Refusal FileLayer::replaceGuarded(std::string_view path, std::string_view bytes, Readers readers) {
    const Parent p = walkToParent(paths_.rootOf(path), native(path));
    if (p.why != Refusal::None)
        return p.why;
    struct stat st {};
    const bool existed = ::fstatat(p.dir, p.name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0;
    if (existed && kindOf(st) != Refusal::None)
        return kindOf(st);
    // An existing file passes on its mode; a new one gets what the process's mask leaves. With
    // mask 0077 that is 0600, and LikeFolder in a 0750 folder makes it 0640.
    mode_t mode = existed ? (st.st_mode & 07777) : static_cast<mode_t>(0666 & ~processUmask());
    if (struct stat folder{}; readers == Readers::LikeFolder && ::fstat(p.dir, &folder) == 0)
        mode |= folder.st_mode & (S_IRGRP | S_IROTH);
    // The temporary name of a replacing write: "~", the name, six characters and ".part" (see
    // isReplacementScratch), made here beside the name in the folder the walk opened.
    static constexpr char kLetters[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    std::random_device seed;
    std::minstd_rand random(seed());
    std::string temp;
    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        std::string tail;
        for (int i = 0; i < 6; ++i)
            tail += kLetters[random() % (sizeof kLetters - 1)];
        temp = replacementScratchName(p.name, tail);
        // O_EXCL refuses a name already in use, a link included; EEXIST leads to another tail. The
        // mode is 0600 until the content is complete.
        fd = ::openat(p.dir, temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | kOpenFlags, 0600);
        if (fd < 0 && errno != EEXIST)
            return Refusal::Failed;
    }
    if (fd < 0)
        return Refusal::Failed;
    // Content and mode must be on disk before the rename; otherwise a crash could leave the final
    // name on an incomplete file.
    bool ok = writeFully(fd, bytes) && ::fchmod(fd, mode) == 0 && ::fsync(fd) == 0;
    ok = ::close(fd) == 0 && ok;
    if (ok)
        ok = ::renameat(p.dir, temp.c_str(), p.dir, p.name.c_str()) == 0;
    if (!ok) {
        ::unlinkat(p.dir, temp.c_str(), 0);
        return Refusal::Failed;
    }
    (void)::fsync(p.dir);
    return Refusal::None;
}

// Moves a regular file without ever replacing `to`. False leaves the source in place.
bool FileLayer::moveFileToNative(std::string_view from, const fs::path& to) {
    const Parent p = walkToParent(paths_.rootOf(from), native(from));
    struct stat st {};
    if (p.why != Refusal::None || to.empty() ||
        ::fstatat(p.dir, p.name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode))
        return false;
    if (::renameat2(p.dir, p.name.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return true;
    // Another file system, or one that cannot rename without replacing (some network shares),
    // takes the copy; any other failure leaves both names as they were.
    if (errno != EXDEV && errno != EINVAL && errno != ENOSYS)
        return false;
    // The name is opened again for the copy, so its type is checked once more on the descriptor.
    GuardedFile source(::openat(p.dir, p.name.c_str(), O_RDONLY | kOpenFlags), Refusal::None);
    struct stat ss {};
    if (!source || ::fstat(source.fd(), &ss) != 0 || !S_ISREG(ss.st_mode))
        return false;
    // O_EXCL keeps the copy, like the rename, from replacing a file. A failure here returns
    // without an unlink, because what stands at `to` was not made by this call.
    GuardedFile target(::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW,
                              ss.st_mode & 07777),
                       Refusal::None);
    if (!target)
        return false;
    const bool copied =
        source.readPieces([&](std::string_view piece) { return target.writeAll(piece); });
    // The times are set after the last write, which would otherwise move the modification time to
    // now.
    const timespec times[2] = {ss.st_atim, ss.st_mtim};
    // The source is removed only after the copy, its times and its close have succeeded. On
    // failure the unlink below removes the target that this call made.
    const bool ok = copied && ::futimens(target.fd(), times) == 0 && target.close();
    if (!ok) {
        ::unlink(to.c_str());
        return false;
    }
    ::unlinkat(p.dir, p.name.c_str(), 0);
    return true;
}

} // namespace vorn::platform
