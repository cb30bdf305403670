#include "platform/file_layer.h"

#include "platform/folder_reader.h"
#include "platform/replacing_file.h"
#include "platform/whole_file.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <fstream>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace vorn::platform {
unsigned processUmask() {
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind("Umask:", 0) == 0)
            return static_cast<unsigned>(std::strtoul(line.c_str() + 6, nullptr, 8));
    return 022;
}

FileLayer::Look FileLayer::look(std::string_view path, bool follow) const {
    PathLayer::Seen seen;
    Look l;
    l.path = paths_.resolve(path, seen);
    if (!l.path || seen.state == PathLayer::Seen::State::Absent)
        return l;
    if (seen.state == PathLayer::Seen::State::Present && !(follow && S_ISLNK(seen.st.st_mode))) {
        l.present = true;
        l.st = seen.st;
        return l;
    }
    l.present = (follow ? ::stat(l.path->c_str(), &l.st) : ::lstat(l.path->c_str(), &l.st)) == 0;
    return l;
}

bool FileLayer::exists(std::string_view path) const { return look(path, true).present; }

bool FileLayer::isFile(std::string_view path) const {
    const Look l = look(path, true);
    return l.present && !S_ISDIR(l.st.st_mode);
}

bool FileLayer::isFileNative(const fs::path& file) {
    struct stat st {};
    return ::stat(file.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

bool FileLayer::isRegularNative(const fs::path& file) {
    struct stat st {};
    return ::stat(file.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool FileLayer::isFolder(std::string_view path) const {
    const Look l = look(path, true);
    return l.present && S_ISDIR(l.st.st_mode);
}

std::optional<uint64_t> FileLayer::size(std::string_view path) const {
    const Look l = look(path, true);
    if (!l.present || S_ISDIR(l.st.st_mode))
        return std::nullopt;
    return static_cast<uint64_t>(l.st.st_size);
}

std::optional<DateTime> FileLayer::modifiedNative(const fs::path& file) {
    struct stat st {};
    if (::stat(file.c_str(), &st) != 0)
        return std::nullopt;
    return localTimeOf(st.st_mtim);
}

std::optional<DateTime> FileLayer::modified(std::string_view path) const {
    const auto p = native(path);
    if (!p)
        return std::nullopt;
    return modifiedNative(*p);
}

bool FileLayer::setModified(std::string_view path, const DateTime& t) {
    const auto p = native(path);
    if (!p)
        return false;
    const time_t secs = localTimeT(t);
    if (secs == static_cast<time_t>(-1))
        return false;
    timespec times[2];
    times[0].tv_sec = 0;
    times[0].tv_nsec = UTIME_OMIT;
    times[1].tv_sec = secs;
    times[1].tv_nsec = static_cast<long>(t.millisecond()) * 1'000'000;
    return ::utimensat(AT_FDCWD, p->c_str(), times, 0) == 0;
}

namespace {

// Calls `visit(type, name in the code page, native name)` for each entry of the folder but "."
// and "..", whose name matches the pattern (matched before the file system is asked anything
// about the entry). False when the folder cannot be read.
template <class Visit>
bool forEachMatching(FolderReader& folder, std::string_view pattern, Visit visit) {
    return folder.forEach([&](std::string_view native, FolderReader::Type type) {
        std::string name = PathLayer::fromNativeName(native);
        if (matchesPattern(name, pattern))
            visit(type, std::move(name), native);
    });
}

} // namespace

std::vector<FileInfo> FileLayer::list(std::string_view folder, std::string_view pattern,
                                      Kind kind) const {
    std::vector<FileInfo> out;
    const auto dir = native(folder);
    if (!dir)
        return out;
    // Each entry is asked about relative to the open folder (no walk of the whole path).
    struct Entry {
        std::string key;
        FileInfo info;
    };
    std::vector<Entry> entries;
    FolderReader reader(*dir);
    std::string nativeName;
    forEachMatching(
        reader, pattern, [&](FolderReader::Type type, std::string name, std::string_view native) {
            if (kind == Kind::Files && type == FolderReader::Type::Folder)
                return;
            nativeName.assign(native);
            const auto st = reader.stamp(nativeName.c_str());
            if (!st)
                return; // a dangling link or a name gone meanwhile
            if ((kind == Kind::Files && st->folder) || (kind == Kind::Folders && !st->folder))
                return;
            Entry entry;
            entry.key = nameSortKey(name);
            entry.info.name = std::move(name);
            entry.info.folder = st->folder;
            entry.info.size = st->size;
            entry.info.modified = localTimeOf(st->modified);
            entry.info.modifiedNs = st->modifiedNs;
            entries.push_back(std::move(entry));
        });
    std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
        if (const int c = a.key.compare(b.key))
            return c < 0;
        return a.info.name < b.info.name;
    });
    out.reserve(entries.size());
    for (Entry& e : entries)
        out.push_back(std::move(e.info));
    return out;
}

std::vector<std::string> FileLayer::fileNames(std::string_view folder,
                                              std::string_view pattern) const {
    std::vector<std::string> out;
    const auto dir = native(folder);
    if (!dir)
        return out;
    FolderReader reader(*dir);
    std::string nativeName;
    forEachMatching(reader, pattern,
                    [&](FolderReader::Type type, std::string name, std::string_view native) {
                        if (type == FolderReader::Type::Folder)
                            return;
                        if (type == FolderReader::Type::Unknown) {
                            nativeName.assign(native);
                            const auto st = reader.stamp(nativeName.c_str());
                            if (!st || st->folder)
                                return;
                        }
                        out.push_back(std::move(name));
                    });
    return out;
}

bool FileLayer::createFolder(std::string_view path) {
    const auto p = native(path);
    if (!p)
        return false;
    std::error_code ec;
    fs::create_directories(*p, ec);
    return fs::is_directory(*p, ec);
}

bool FileLayer::removeFile(std::string_view path) {
    const Look l = look(path, false);
    if (!l.present || S_ISDIR(l.st.st_mode))
        return false;
    return ::unlink(l.path->c_str()) == 0;
}

bool FileLayer::removeFolder(std::string_view path, bool recursive) {
    const auto p = native(path);
    std::error_code ec;
    if (!p || !fs::is_directory(fs::symlink_status(*p, ec)))
        return false;
    if (recursive)
        return fs::remove_all(*p, ec) != static_cast<std::uintmax_t>(-1) && !ec;
    return ::rmdir(p->c_str()) == 0;
}

bool FileLayer::rename(std::string_view from, std::string_view to) {
    const auto a = native(from);
    const auto b = native(to);
    if (!a || !b)
        return false;
    return ::rename(a->c_str(), b->c_str()) == 0;
}

bool FileLayer::copyNative(const fs::path& from, const fs::path& to, bool overwrite) {
    std::error_code ec;
    struct stat st {};
    if (::stat(from.c_str(), &st) != 0 || S_ISDIR(st.st_mode))
        return false;
    if (fs::exists(to, ec)) {
        if (!overwrite || fs::equivalent(from, to, ec))
            return false;
    }
    const auto opts = overwrite ? fs::copy_options::overwrite_existing : fs::copy_options::none;
    if (!fs::copy_file(from, to, opts, ec) || ec)
        return false;
    timespec times[2];
    times[0] = st.st_atim;
    times[1] = st.st_mtim;
    (void)::utimensat(AT_FDCWD, to.c_str(), times, 0);
    return true;
}

bool FileLayer::moveFile(std::string_view from, std::string_view to) {
    const auto b = native(to);
    return b && moveFileToNative(from, *b);
}

bool FileLayer::copyWhole(std::string_view from, std::string_view to,
                          const std::function<bool()>& whole) {
    const auto a = native(from);
    const auto b = native(to);
    if (!a || !b)
        return false;
    ReplacingFile copy(*b);
    if (!copyNative(*a, copy.scratchPath(), true))
        return false;
    if (whole && (!copy.flush() || !whole()))
        return false;
    return copy.commit();
}

bool FileLayer::finishCopy(std::string_view to) {
    const auto b = native(to);
    if (!b)
        return false;
    const std::filesystem::path scratch = ReplacingFile::scratchOf(*b);
    std::error_code ec;
    if (!std::filesystem::is_regular_file(std::filesystem::symlink_status(scratch, ec)))
        return false;
    std::filesystem::rename(scratch, *b, ec);
    if (ec)
        return false;
    syncFolderOf(*b);
    return true;
}

bool FileLayer::copyFile(std::string_view from, std::string_view to, bool overwrite) {
    const auto a = native(from);
    const auto b = native(to);
    return a && b && copyNative(*a, *b, overwrite);
}

namespace {

// Reads exactly `size` bytes at `offset`; false on an error or an early end.
bool readExactly(int fd, char* into, std::size_t size, off_t offset) {
    while (size > 0) {
        const ssize_t n = ::pread(fd, into, size, offset);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        into += n;
        size -= static_cast<std::size_t>(n);
        offset += n;
    }
    return true;
}

// The copy's bytes equal the source's, and the copy ends where the source does.
bool sameBytes(int a, int b) {
    struct stat sa {
    }, sb{};
    if (::fstat(a, &sa) != 0 || ::fstat(b, &sb) != 0 || sa.st_size != sb.st_size)
        return false;
    constexpr std::size_t kChunk = 65536;
    std::string ba(kChunk, '\0'), bb(kChunk, '\0');
    for (off_t at = 0; at < sa.st_size;) {
        const auto n = static_cast<std::size_t>(std::min<off_t>(kChunk, sa.st_size - at));
        if (!readExactly(a, ba.data(), n, at) || !readExactly(b, bb.data(), n, at) ||
            std::memcmp(ba.data(), bb.data(), n) != 0)
            return false;
        at += static_cast<off_t>(n);
    }
    return true;
}

} // namespace

FileLayer::CopyEnd FileLayer::copyNoLinks(std::string_view from, std::string_view to,
                                          Refusal* why) {
    const auto refused = [&](const GuardedFile& f, CopyEnd planted) {
        if (why)
            *why = f.refusal();
        return isPlanted(f.refusal()) ? planted : CopyEnd::Failed;
    };
    if (why)
        *why = Refusal::None;
    GuardedFile src = openGuarded(from, Access::Read);
    if (!src)
        return refused(src, CopyEnd::SourceLink);
    struct stat st {};
    if (::fstat(src.fd(), &st) != 0)
        return CopyEnd::Failed;
    // Not emptied at the open: the target might be the source itself under another name.
    GuardedFile dst = openGuarded(to, Access::Update);
    if (!dst)
        return refused(dst, CopyEnd::TargetLink);
    struct stat dt {};
    if (::fstat(dst.fd(), &dt) != 0 || (dt.st_dev == st.st_dev && dt.st_ino == st.st_ino) ||
        ::ftruncate(dst.fd(), 0) != 0)
        return CopyEnd::Failed;
    if (!src.readPieces([&](std::string_view piece) { return dst.writeAll(piece); }))
        return CopyEnd::Failed;
    const timespec times[2] = {st.st_atim, st.st_mtim};
    (void)::futimens(dst.fd(), times);
    if (!sameBytes(src.fd(), dst.fd()))
        return CopyEnd::Failed;
    return dst.close() ? CopyEnd::Copied : CopyEnd::Failed;
}

std::optional<std::string> FileLayer::readAll(std::string_view path) const {
    const auto p = native(path);
    if (!p)
        return std::nullopt;
    std::string out;
    if (!readWholeFile(p->c_str(), out))
        return std::nullopt;
    return out;
}

std::optional<std::string> FileLayer::readAtMost(std::string_view path, std::size_t limit,
                                                 bool& tooLarge) const {
    tooLarge = false;
    const auto p = native(path);
    if (!p)
        return std::nullopt;
    std::string out;
    if (!readWholeFile(p->c_str(), out, limit, &tooLarge))
        return std::nullopt;
    return out;
}

bool FileLayer::writeAll(std::string_view path, std::string_view bytes) {
    const auto p = native(path);
    return p && writeAllNative(*p, bytes);
}

bool FileLayer::writeAllNative(const fs::path& file, std::string_view bytes) {
    // A link at the name is refused, not followed (see appendNative).
    const int fd =
        ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0666);
    if (fd < 0)
        return false;
    const bool ok = writeFully(fd, bytes);
    return ::close(fd) == 0 && ok;
}

namespace {

bool appendOpened(const fs::path& file, std::string_view bytes, bool durable, int flags) {
    const int fd = ::open(file.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | flags, 0666);
    if (fd < 0)
        return false;
    struct stat st {};
    const bool sized = ::fstat(fd, &st) == 0;
    bool ok = writeFully(fd, bytes);
    if (!ok && sized && S_ISREG(st.st_mode))
        (void)::ftruncate(fd, st.st_size); // take back the part that was written
    if (ok && durable && ::fsync(fd) != 0)
        ok = false;
    if (::close(fd) != 0)
        ok = false;
    if (ok && durable && !sized)
        syncFolderOf(file);
    return ok;
}

} // namespace

bool FileLayer::appendNative(const fs::path& file, std::string_view bytes, bool durable) {
    // No link is followed: a log or list in a folder that others can write to never grows
    // the file a planted link names.
    return appendOpened(file, bytes, durable, O_NOFOLLOW);
}

bool FileLayer::appendNamedNative(const fs::path& file, std::string_view bytes) {
    return appendOpened(file, bytes, false, 0);
}

namespace {
// The temporary name of a replacing write: "~", the file's name, mkstemp's six characters and
// the ending that no consumer's pattern takes.
constexpr std::string_view kScratchLead = "~";
constexpr std::string_view kScratchEnd = ".part";
constexpr size_t kRandomPart = 6;

bool randomTail(std::string_view name) {
    return name.size() > kRandomPart + 1 && name[name.size() - kRandomPart - 1] == '.' &&
           std::all_of(name.end() - kRandomPart, name.end(),
                       [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; });
}

bool endsWithNoCase(std::string_view name, std::string_view end) {
    return name.size() > end.size() &&
           std::equal(end.begin(), end.end(), name.end() - static_cast<std::ptrdiff_t>(end.size()),
                      [](char a, char b) {
                          return std::tolower(static_cast<unsigned char>(a)) ==
                                 std::tolower(static_cast<unsigned char>(b));
                      });
}
} // namespace

bool FileLayer::isReplacementScratch(std::string_view name, std::string_view pattern,
                                     bool markedOnly) {
    const auto stem = [&](std::string_view s) { return !s.empty() && matchesPattern(s, pattern); };
    if (endsWithNoCase(name, kScratchEnd)) {
        const std::string_view body = name.substr(0, name.size() - kScratchEnd.size());
        const bool lead = body.starts_with(kScratchLead);
        const std::string_view named = lead ? body.substr(kScratchLead.size()) : body;
        return (!markedOnly && stem(body)) || (lead && stem(named)) ||
               (lead && randomTail(named) && stem(named.substr(0, named.size() - kRandomPart - 1)));
    }
    // The form of earlier versions, recognised only where the pattern names the files.
    return pattern != "*" && randomTail(name) &&
           stem(name.substr(0, name.size() - kRandomPart - 1));
}

std::string FileLayer::replacementScratchName(std::string_view name, std::string_view tail) {
    return std::string(kScratchLead) + std::string(name) + "." + std::string(tail) +
           std::string(kScratchEnd);
}

std::vector<std::string>
FileLayer::removeUnfinishedReplacements(std::string_view folder, std::string_view pattern,
                                        bool markedOnly,
                                        const std::function<bool(const std::string&)>& keep) {
    std::string prefix(folder);
    if (!prefix.empty() && prefix.back() != '\\' && prefix.back() != '/')
        prefix += '\\';
    std::vector<std::string> removed;
    for (const FileInfo& f : list(prefix, "*", Kind::Files)) {
        const std::string path = prefix + f.name;
        if (isReplacementScratch(f.name, pattern, markedOnly) && !(keep && keep(path)) &&
            removeFile(path))
            removed.push_back(path);
    }
    return removed;
}

bool FileLayer::replaceNative(const fs::path& file, std::string_view bytes,
                              std::optional<unsigned> mode) {
    struct stat st {};
    const bool existed = ::stat(file.c_str(), &st) == 0;
    if (existed && S_ISDIR(st.st_mode))
        return false;
    mode_t target = 0;
    if (mode) {
        target = static_cast<mode_t>(*mode);
    } else if (existed) {
        target = st.st_mode & 07777;
    } else {
        target = static_cast<mode_t>(0666 & ~processUmask());
    }
    std::string temp =
        (file.parent_path() / replacementScratchName(file.filename().string(), "XXXXXX")).string();
    const int fd = ::mkstemps(temp.data(), static_cast<int>(kScratchEnd.size()));
    if (fd < 0)
        return false;
    bool ok = writeFully(fd, bytes) && ::fchmod(fd, target) == 0 && ::fsync(fd) == 0;
    ok = ::close(fd) == 0 && ok;
    if (ok)
        ok = ::rename(temp.c_str(), file.c_str()) == 0;
    if (!ok) {
        ::unlink(temp.c_str());
        return false;
    }
    syncFolderOf(file);
    return true;
}

bool FileLayer::replace(std::string_view path, std::string_view bytes,
                        std::optional<unsigned> mode) {
    const auto p = native(path);
    return p && replaceNative(*p, bytes, mode);
}

bool FileLayer::append(std::string_view path, std::string_view bytes, bool durable) {
    const auto p = native(path);
    return p && appendNative(*p, bytes, durable);
}

bool FileLayer::canOpenForWriting(std::string_view path) const {
    const auto p = native(path);
    if (!p)
        return false;
    const int fd = ::open(p->c_str(), O_WRONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    ::close(fd);
    return true;
}

std::optional<SpaceInfo> FileLayer::space(std::string_view path) const {
    const auto p = native(path);
    struct statvfs sv {};
    if (!p || ::statvfs(p->c_str(), &sv) != 0)
        return std::nullopt;
    SpaceInfo s;
    s.total = static_cast<uint64_t>(sv.f_blocks) * sv.f_frsize;
    s.available = static_cast<uint64_t>(sv.f_bavail) * sv.f_frsize;
    s.free = static_cast<uint64_t>(sv.f_bfree) * sv.f_frsize;
    return s;
}

} // namespace vorn::platform
