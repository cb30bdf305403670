/*
 * Answers which native name in a folder matches a given name when letter case is ignored, from
 * lists of names held in memory. A look-up first takes in the queued change notices, then opens
 * the folder to learn its device and inode, which are the key to the held lists; a list kept by
 * times alone must also still have the folder's times. Otherwise the folder is read, and the new
 * list is held only if it can be kept current. One mutex covers the lists, the map from watch
 * descriptors to folders and the counters, and stays locked while a folder is read.
 */
#include "platform/folded_names.h"

#include "platform/codec.h"
#include "platform/folder_reader.h"
#include "platform/vb_text.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <mutex>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>
#include <unordered_map>
#include <vector>

namespace vorn::platform {

namespace {

constexpr uint32_t kWatchMask = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO |
                                IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;
constexpr long kSettledSeconds = 2;

// Local file systems, whose every change reaches this machine's kernel and so its change
// notices. Any other (network, cluster, user-space: changes made elsewhere send no notice here)
// is judged by the folder's times.
constexpr std::array<unsigned long, 8> kNoticedFileSystems = {
    0xEF53,     // ext2, ext3, ext4
    0x58465342, // XFS
    0x9123683E, // Btrfs
    0x01021994, // tmpfs
    0xF2F52010, // F2FS
    0x2FC12FC1, // ZFS
    0x794C7630, // overlayfs
    0x3153464A, // JFS
};

// A failed statfs counts as a file system without notices, so the folder falls back to the check
// of its times.
bool sendsNotices(const std::filesystem::path& folder) {
    struct statfs fs {};
    if (::statfs(folder.c_str(), &fs) != 0)
        return false;
    // Only the low 32 bits are compared, so that a value with its top bit set, such as 0xF2F52010,
    // still matches if the signed field was sign-extended.
    const auto type = static_cast<unsigned long>(fs.f_type) & 0xFFFFFFFFul;
    return std::find(kNoticedFileSystems.begin(), kNoticedFileSystems.end(), type) !=
           kNoticedFileSystems.end();
}

// The folder's status from an open of it: a network client checks a folder it opens with its
// server (a plain stat may answer from its cache of attributes), so the times are current.
bool folderStatus(const std::filesystem::path& folder, struct stat& st) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return false;
    const bool ok = ::fstat(fd, &st) == 0;
    ::close(fd);
    return ok && S_ISDIR(st.st_mode);
}

// The table is filled once, on first use, so that folding a long list costs one array access per
// byte instead of a call per byte.
const std::array<char, 256>& upperBytes() {
    static const std::array<char, 256> table = [] {
        std::array<char, 256> t{};
        for (size_t b = 0; b < t.size(); ++b)
            t[b] = vb::UCaseChar(static_cast<char>(b));
        return t;
    }();
    return table;
}

// Works byte by byte on code-page text, where one byte is one character; UTF-8 must be converted
// first. The index goes through unsigned char because a plain char above 0x7F may be negative.
std::string folded(std::string_view text) {
    const auto& up = upperBytes();
    std::string out(text.size(), '\0');
    for (size_t i = 0; i < text.size(); ++i)
        out[i] = up[static_cast<unsigned char>(text[i])];
    return out;
}

bool isAscii(std::string_view s) {
    return std::all_of(s.begin(), s.end(),
                       [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// The folded code-page form of a native name; nullopt for a name the code page cannot spell.
std::optional<std::string> foldedNative(std::string_view native) {
    // ASCII bytes are the same in UTF-8 and in Windows-1252, so these names need no conversion.
    if (isAscii(native))
        return folded(native);
    const std::string text = utf8ToCp1252(native);
    // The way back must give the same bytes. A character lost or replaced in the conversion would
    // otherwise let the name match one that it is not.
    if (cp1252ToUtf8(text) != native)
        return std::nullopt;
    return folded(text);
}

bool sameTime(const timespec& a, const timespec& b) {
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

// An inode number is unique only within its device, so both make the key. Two paths to the same
// folder share one entry, and a folder replaced at the same path gets a new one.
struct FolderKey {
    dev_t dev = 0;
    ino_t ino = 0;
    bool operator==(const FolderKey& o) const { return dev == o.dev && ino == o.ino; }
};

struct FolderKeyHash {
    size_t operator()(const FolderKey& k) const {
        return std::hash<uint64_t>()(static_cast<uint64_t>(k.ino) * 1000003u ^
                                     static_cast<uint64_t>(k.dev));
    }
};

// One folder's names: folded name -> the native names that fold to it.
struct Folder {
    int watch = -1;            // its change notices; -1: kept by its times alone
    timespec mtime{}, ctime{}; // the folder's times when it was read (times alone)
    uint64_t used = 0;
    std::unordered_map<std::string, std::vector<std::string>> names;

    // Adding a name twice changes nothing. This matters because a file made while the folder is
    // being read can come both from the listing and from a queued notice.
    void add(std::string_view native) {
        auto key = foldedNative(native);
        if (!key)
            return;
        std::vector<std::string>& same = names[*key];
        if (std::find(same.begin(), same.end(), native) == same.end())
            same.emplace_back(native);
    }
    void remove(std::string_view native) {
        auto key = foldedNative(native);
        if (!key)
            return;
        const auto it = names.find(*key);
        if (it == names.end())
            return;
        std::vector<std::string>& same = it->second;
        same.erase(std::remove(same.begin(), same.end(), native), same.end());
        // Drops the key with its last name, so that the map does not grow with names long gone.
        if (same.empty())
            names.erase(it);
    }
    // `name` is in the code page already, so it is folded directly, without the conversion that
    // native names go through.
    std::optional<std::string> find(std::string_view name) const {
        const auto it = names.find(folded(name));
        if (it == names.end() || it->second.empty())
            return std::nullopt;
        // The map and the listing have no fixed order, so the least name makes the answer
        // repeatable: of "a.txt" and "A.txt" it is "A.txt", as 0x41 comes before 0x61.
        return *std::min_element(it->second.begin(), it->second.end());
    }
};

} // namespace

// The methods here expect the caller to hold `mutex`. A folder with a watch is in both maps:
// `byWatch` leads from the descriptor in a notice to the key in `folders`, so the two must change
// together.
struct FoldedNames::State {
    std::mutex mutex;
    bool useNotices = true;
    int notices = -2; // the inotify descriptor; -2 not opened yet, -1 none to be had
    std::unordered_map<FolderKey, Folder, FolderKeyHash> folders;
    std::unordered_map<int, FolderKey> byWatch;
    std::vector<char> events;
    uint64_t reads = 0, clock = 0;

    // Closing the inotify descriptor also ends the watches made on it, so they need not be removed
    // one by one.
    ~State() {
        if (notices >= 0)
            ::close(notices);
    }

    // `unwatch` is false when the kernel has already removed the watch, or when the entry has
    // none. The iterator is invalid afterwards.
    void drop(std::unordered_map<FolderKey, Folder, FolderKeyHash>::iterator it, bool unwatch) {
        if (it->second.watch >= 0) {
            byWatch.erase(it->second.watch);
            if (unwatch)
                ::inotify_rm_watch(notices, it->second.watch);
        }
        folders.erase(it);
    }

    void dropAll() {
        while (!folders.empty())
            drop(folders.begin(), true);
    }

    // Takes in the change notices queued since the last look-up.
    void takeNotices() {
        if (notices < 0 || byWatch.empty())
            return;
        if (events.empty())
            events.resize(64 * 1024);
        // One read may not empty the queue, so reading goes on until the non-blocking descriptor
        // has nothing left (EAGAIN) or fails.
        for (;;) {
            const ssize_t got = ::read(notices, events.data(), events.size());
            if (got <= 0)
                return;
            for (size_t at = 0; at + sizeof(inotify_event) <= static_cast<size_t>(got);) {
                inotify_event e{};
                // The record is copied out because its place in the byte buffer need not be
                // aligned for the structure.
                std::copy_n(events.data() + at, sizeof e, reinterpret_cast<char*>(&e));
                const char* name = events.data() + at + sizeof e;
                // Moves on before the record is handled, so that each `continue` below goes to the
                // next record. The name after the fixed part takes e.len bytes, padding included.
                at += sizeof e + e.len;
                if (e.mask & IN_Q_OVERFLOW) {
                    // Notices were lost: nothing held can be trusted.
                    dropAll();
                    continue;
                }
                // Notices of a watch already given up can still be in the queue; their descriptor
                // is unknown here and they are skipped.
                const auto w = byWatch.find(e.wd);
                if (w == byWatch.end())
                    continue;
                const auto f = folders.find(w->second);
                if (f == folders.end()) {
                    byWatch.erase(w);
                    continue;
                }
                // IN_IGNORED says that the kernel has removed the watch itself, so there is
                // nothing to unwatch.
                if (e.mask & IN_IGNORED) {
                    drop(f, false);
                } else if (e.mask & (IN_DELETE_SELF | IN_MOVE_SELF | IN_UNMOUNT)) {
                    // A renamed folder is still watched by the kernel, so this watch has to be
                    // removed explicitly.
                    drop(f, true);
                } else if (e.len > 0) {
                    // The kernel pads the name with zero bytes up to e.len, so its end is the
                    // first zero.
                    const std::string_view n(name, ::strnlen(name, e.len));
                    if (e.mask & (IN_CREATE | IN_MOVED_TO))
                        f->second.add(n);
                    else if (e.mask & (IN_DELETE | IN_MOVED_FROM))
                        f->second.remove(n);
                }
            }
        }
    }

    // Answers -1 when there can be no watch, also when inotify_add_watch fails, for instance at
    // the user's limit. The folder is then kept by its times.
    int watch(const std::filesystem::path& folder) {
        if (!useNotices || !sendsNotices(folder))
            return -1;
        // The descriptor is asked for once, at the first folder that can use it; a failure is
        // stored as -1 and not tried again.
        if (notices == -2) {
            notices = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
            if (notices < 0)
                notices = -1;
        }
        if (notices < 0)
            return -1;
        return ::inotify_add_watch(notices, folder.c_str(), kWatchMask);
    }

    // Reads the folder; keeps its names when they can be kept current.
    std::optional<std::string> readAndFind(const std::filesystem::path& folder,
                                           const struct stat& st, const FolderKey& key,
                                           std::string_view name) {
        Folder f;
        // The watch must come before the reading. A change made in between is then queued and
        // taken in at the next look-up; with the opposite order it would be lost.
        f.watch = watch(folder);
        if (f.watch >= 0) {
            // The same descriptor comes back for a folder watched already: the folder under
            // another key (it was replaced) holds it no more.
            if (const auto old = byWatch.find(f.watch); old != byWatch.end()) {
                const auto it = folders.find(old->second);
                byWatch.erase(old);
                if (it != folders.end()) {
                    // The watch now belongs to the folder being read, so the old entry is erased
                    // without removing it from the kernel.
                    it->second.watch = -1;
                    folders.erase(it);
                }
            }
        }
        FolderReader reader(folder);
        const bool read =
            reader.forEach([&](std::string_view native, FolderReader::Type) { f.add(native); });
        ++reads;
        struct stat after {};
        // The path may have come to name another folder since `st` was taken; the names read would
        // then be held under the wrong key.
        const bool same =
            folderStatus(folder, after) && after.st_dev == st.st_dev && after.st_ino == st.st_ino;
        bool keep = read && same;
        if (keep && f.watch < 0) {
            timespec now{};
            ::clock_gettime(CLOCK_REALTIME, &now);
            // These are the times from before the reading. A change made during it gives the
            // folder later times, and the next look-up sees the difference and reads again.
            f.mtime = st.st_mtim;
            f.ctime = st.st_ctim;
            // With a change at second 100, a reading checked at 101 is not kept and one at 102 is.
            // A folder time ahead of this clock gives a negative difference and is not kept
            // either.
            keep = now.tv_sec - st.st_mtim.tv_sec >= kSettledSeconds &&
                   now.tv_sec - st.st_ctim.tv_sec >= kSettledSeconds;
        }
        if (!keep) {
            if (f.watch >= 0)
                ::inotify_rm_watch(notices, f.watch);
            // The answer still comes from the names just read, though they are not held. After a
            // failed reading there is no answer, because the list may be incomplete.
            return read ? f.find(name) : std::nullopt;
        }
        // Makes room before the insertion, so the count never passes the limit. The search for the
        // oldest is linear, over at most kMaxFolders entries.
        if (folders.size() >= kMaxFolders) {
            auto oldest = folders.begin();
            for (auto it = folders.begin(); it != folders.end(); ++it)
                if (it->second.used < oldest->second.used)
                    oldest = it;
            drop(oldest, true);
        }
        // The clock counts look-ups, not time, so no two entries have the same `used` value.
        f.used = ++clock;
        // Must come before `f` is moved into the map.
        auto answer = f.find(name);
        if (f.watch >= 0)
            byWatch[f.watch] = key;
        folders[key] = std::move(f);
        return answer;
    }
};

FoldedNames::FoldedNames(Notices notices) : state_(std::make_unique<State>()) {
    state_->useNotices = notices == Notices::Used;
}

FoldedNames::~FoldedNames() = default;

std::optional<std::string> FoldedNames::find(const std::filesystem::path& folder,
                                             std::string_view name) {
    State& s = *state_;
    const std::lock_guard<std::mutex> lock(s.mutex);
    s.takeNotices();
    struct stat st {};
    if (!folderStatus(folder, st))
        return std::nullopt;
    const FolderKey key{st.st_dev, st.st_ino};
    auto it = s.folders.find(key);
    // Only entries without a watch are compared by their times; a watched one has been brought up
    // to date by takeNotices above.
    if (it != s.folders.end() && it->second.watch < 0 &&
        !(sameTime(it->second.mtime, st.st_mtim) && sameTime(it->second.ctime, st.st_ctim))) {
        s.drop(it, false);
        it = s.folders.end();
    }
    if (it == s.folders.end())
        return s.readAndFind(folder, st, key, name);
    it->second.used = ++s.clock;
    return it->second.find(name);
}

uint64_t FoldedNames::reads() const {
    const std::lock_guard<std::mutex> lock(state_->mutex);
    return state_->reads;
}

// Counts what the last look-up left; notices queued since then are not taken in here.
size_t FoldedNames::held() const {
    const std::lock_guard<std::mutex> lock(state_->mutex);
    return state_->folders.size();
}

size_t FoldedNames::watched() const {
    const std::lock_guard<std::mutex> lock(state_->mutex);
    return state_->byWatch.size();
}

} // namespace vorn::platform
