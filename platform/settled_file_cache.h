// Whole-file reads kept while the file stays unchanged, for small files that are read again and
// again and seldom change (the settings file, the pictures every page carries). Header-only and
// dependency-free, so the PDF engine uses it as the application does.
//
// A file is known unchanged while its device, inode, size, modification and change times are
// those it had when it was read. File-system clocks tick coarsely, so a file changed within
// one tick of a read could keep all of them: a file's bytes are kept only when it had not
// changed for two seconds when it was read; a younger file is read every time.
#pragma once

#include "platform/whole_file.h"

#include <cstddef>
#include <ctime>
#include <mutex>
#include <string>
#include <sys/stat.h>
#include <utility>
#include <vector>

namespace vorn::platform {

class SettledFileCache {
public:
    enum class Result { Read, Missing, Failed };

    // Keeps at most `entries` files of at most `maxBytes` each.
    SettledFileCache(std::size_t entries, std::size_t maxBytes)
        : entries_(entries), maxBytes_(maxBytes) {}

    // The bytes of the regular file at the path (links followed) into `out`: Missing when
    // there is no regular file, Failed when it cannot be read.
    Result read(const std::string& path, std::string& out) {
        struct stat st {};
        if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
            return Result::Missing;
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            for (const Entry& e : kept_)
                if (e.path == path && same(e.st, st)) {
                    out = e.bytes;
                    return Result::Read;
                }
        }
        if (!readWholeFile(path.c_str(), out))
            return Result::Failed;
        timespec now{};
        ::clock_gettime(CLOCK_REALTIME, &now);
        const bool settled = now.tv_sec - st.st_ctim.tv_sec >= kSettledSeconds &&
                             now.tv_sec - st.st_mtim.tv_sec >= kSettledSeconds;
        const std::lock_guard<std::mutex> lock(mutex_);
        forgetLocked(path);
        if (settled && out.size() <= maxBytes_ && out.size() == static_cast<size_t>(st.st_size)) {
            if (kept_.size() >= entries_ && !kept_.empty())
                kept_.erase(kept_.begin());
            kept_.push_back({path, st, out});
        }
        return Result::Read;
    }

    // Drops what is kept of the path (its owner is about to change it).
    void forget(const std::string& path) {
        const std::lock_guard<std::mutex> lock(mutex_);
        forgetLocked(path);
    }

private:
    static constexpr long kSettledSeconds = 2;
    struct Entry {
        std::string path;
        struct stat st;
        std::string bytes;
    };

    static bool same(const struct stat& a, const struct stat& b) {
        return a.st_dev == b.st_dev && a.st_ino == b.st_ino && a.st_size == b.st_size &&
               a.st_mtim.tv_sec == b.st_mtim.tv_sec && a.st_mtim.tv_nsec == b.st_mtim.tv_nsec &&
               a.st_ctim.tv_sec == b.st_ctim.tv_sec && a.st_ctim.tv_nsec == b.st_ctim.tv_nsec;
    }

    void forgetLocked(const std::string& path) {
        for (auto it = kept_.begin(); it != kept_.end();)
            it = it->path == path ? kept_.erase(it) : it + 1;
    }

    std::size_t entries_;
    std::size_t maxBytes_;
    std::mutex mutex_;
    std::vector<Entry> kept_;
};

} // namespace vorn::platform
