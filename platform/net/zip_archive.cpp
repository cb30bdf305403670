#include "platform/net/zip_archive.h"
#include "platform/outside_text.h"
#include "platform/replacing_file.h"

#include <zip.h>
#include <zlib.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <sys/stat.h>

namespace vorn::platform::net {

namespace fs = std::filesystem;

bool isSafeEntryName(std::string_view name) {
    if (name.empty() || platform::hasControlBytes(name))
        return false;
    if (name.front() == '/' || name.front() == '\\')
        return false;
    if (name.size() >= 2 && name[1] == ':')
        return false; // a drive ("C:x" or "C:\x")
    size_t start = 0;
    while (start <= name.size()) {
        size_t end = name.find_first_of("/\\", start);
        if (end == std::string_view::npos)
            end = name.size();
        if (name.substr(start, end - start) == "..")
            return false;
        start = end + 1;
    }
    return true;
}

ZipArchive::~ZipArchive() { closeDiscard(); }

void ZipArchive::closeDiscard() {
    if (archive_)
        zip_discard(archive_);
    archive_ = nullptr;
    created_ = false;
}

void ZipArchive::fail(const std::string& text) { error_ = text; }

static std::string libzipError(int code) {
    zip_error_t e;
    zip_error_init_with_code(&e, code);
    std::string text = zip_error_strerror(&e);
    zip_error_fini(&e);
    return text;
}

bool ZipArchive::create(const fs::path& file) {
    closeDiscard();
    error_.clear();
    std::error_code ec;
    const fs::path folder = file.has_parent_path() ? file.parent_path() : fs::path(".");
    if (file.filename().empty() || !fs::is_directory(folder, ec)) {
        fail("folder of the archive not found");
        return false;
    }
    int code = 0;
    // ZIP_TRUNCATE: the old archive of that name, if any, is replaced when this one is written.
    archive_ = zip_open(file.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    if (!archive_) {
        fail(libzipError(code));
        return false;
    }
    file_ = file;
    created_ = true;
    return true;
}

bool ZipArchive::open(const fs::path& file) {
    closeDiscard();
    error_.clear();
    std::error_code ec;
    if (!fs::is_regular_file(file, ec)) {
        fail("archive not found");
        return false;
    }
    int code = 0;
    archive_ = zip_open(file.c_str(), ZIP_CHECKCONS, &code);
    if (!archive_) {
        fail(libzipError(code));
        return false;
    }
    file_ = file;
    return true;
}

bool ZipArchive::addFile(const fs::path& source, const std::string& entryName) {
    if (!archive_) {
        fail("no archive open");
        return false;
    }
    std::error_code ec;
    if (!fs::is_regular_file(source, ec)) {
        fail("not a file: " + source.string());
        return false;
    }
    zip_source_t* src = zip_source_file(archive_, source.c_str(), 0, -1);
    if (!src) {
        fail(zip_strerror(archive_));
        return false;
    }
    if (zip_file_add(archive_, entryName.c_str(), src, ZIP_FL_OVERWRITE | ZIP_FL_ENC_UTF_8) < 0) {
        zip_source_free(src);
        fail(zip_strerror(archive_));
        return false;
    }
    return true;
}

bool ZipArchive::addFolder(const std::string& entryName) {
    if (!archive_) {
        fail("no archive open");
        return false;
    }
    std::string name = entryName;
    if (!name.empty() && name.back() == '/')
        name.pop_back();
    if (zip_dir_add(archive_, name.c_str(), ZIP_FL_ENC_UTF_8) < 0) {
        // A folder already in the archive is no failure.
        if (zip_name_locate(archive_, (name + "/").c_str(), 0) >= 0)
            return true;
        fail(zip_strerror(archive_));
        return false;
    }
    return true;
}

bool ZipArchive::writeAndClose() {
    if (!archive_) {
        fail("no archive open");
        return false;
    }
    const bool empty = zip_get_num_entries(archive_, 0) == 0;
    if (empty) {
        // The end-of-central-directory record alone: a valid archive with no entries.
        zip_discard(archive_);
        archive_ = nullptr;
        created_ = false;
        static constexpr std::array<char, 22> kEmpty = {'P', 'K', 5, 6};
        std::ofstream out(file_, std::ios::binary | std::ios::trunc);
        out.write(kEmpty.data(), kEmpty.size());
        out.close();
        if (!out) {
            fail("cannot write " + file_.string());
            return false;
        }
        return true;
    }
    if (zip_close(archive_) != 0) {
        fail(zip_strerror(archive_));
        zip_discard(archive_);
        archive_ = nullptr;
        created_ = false;
        return false;
    }
    archive_ = nullptr;
    created_ = false;
    error_.clear();
    return true;
}

std::vector<std::string> ZipArchive::entryNames() const {
    std::vector<std::string> names;
    if (!archive_)
        return names;
    const zip_int64_t n = zip_get_num_entries(archive_, 0);
    for (zip_int64_t i = 0; i < n; ++i) {
        const char* name = zip_get_name(archive_, static_cast<zip_uint64_t>(i), ZIP_FL_ENC_GUESS);
        if (name)
            names.emplace_back(name);
    }
    return names;
}

namespace {

// True when `p` (made absolute without resolving what does not exist yet) lies inside `root`.
bool inside(const fs::path& root, const fs::path& p) {
    std::error_code ec;
    const fs::path real = fs::weakly_canonical(p, ec);
    if (ec)
        return false;
    auto r = root.begin();
    auto q = real.begin();
    for (; r != root.end(); ++r, ++q) {
        if (r->empty())
            continue; // a trailing separator of the root
        if (q == real.end() || *q != *r)
            return false;
    }
    return true;
}

void setTimes(const fs::path& file, time_t mtime) {
    struct timespec times[2];
    times[0].tv_sec = mtime;
    times[0].tv_nsec = 0;
    times[1] = times[0];
    ::utimensat(AT_FDCWD, file.c_str(), times, 0);
}

// What the extraction of one archive carries from entry to entry.
struct Extraction {
    zip* archive;
    fs::path root;  // the target folder, made absolute
    uint64_t limit; // the largest entry written
    uint64_t totalLimit;
    const platform::StopRequest* stop;
    uint64_t total = 0; // bytes of all entries written so far
    std::vector<char> buffer;
    std::vector<fs::path> written; // the files of this archive written so far
    ExtractResult& result;
};

constexpr const char* kStoppedText = "stopped by the close request";

std::string totalText(uint64_t limit) {
    return "the entries are larger together than the limit of " + std::to_string(limit) + " bytes";
}

// The entry's bytes copied from `in` to `out` within the limit, its size and CRC counted; ""
// or what went wrong.
std::string copyEntry(Extraction& x, zip_file_t* in, std::FILE* out, const std::string& name,
                      const std::string& scratch, uint64_t& total, uLong& crc) {
    for (;;) {
        const zip_int64_t got = zip_fread(in, x.buffer.data(), x.buffer.size());
        if (got < 0)
            return "entry " + name + ": " + zip_file_strerror(in);
        if (got == 0)
            return {};
        total += static_cast<uint64_t>(got);
        x.total += static_cast<uint64_t>(got);
        if (total > x.limit) {
            // The directory may understate the size: the limit holds for what arrives.
            return "entry " + name + " is larger than the limit of " + std::to_string(x.limit) +
                   " bytes";
        }
        if (x.total > x.totalLimit)
            return totalText(x.totalLimit);
        if (platform::stopRequested(x.stop))
            return kStoppedText;
        crc = ::crc32(crc, reinterpret_cast<const Bytef*>(x.buffer.data()), static_cast<uInt>(got));
        if (std::fwrite(x.buffer.data(), 1, static_cast<size_t>(got), out) !=
            static_cast<size_t>(got))
            return "cannot write " + scratch;
    }
}

// A file entry written to `target` through a scratch file that replaces it only when the entry
// is whole (its size and CRC as the directory says); a link in the target's place is replaced,
// never written through. "" or what went wrong.
std::string writeFileEntry(Extraction& x, zip_uint64_t index, const std::string& name,
                           const fs::path& target) {
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat_index(x.archive, index, 0, &st) != 0)
        return zip_strerror(x.archive);
    if ((st.valid & ZIP_STAT_SIZE) && st.size > x.limit)
        return "entry " + name + " is larger than the limit of " + std::to_string(x.limit) +
               " bytes";
    zip_file_t* in = zip_fopen_index(x.archive, index, 0);
    if (!in)
        return zip_strerror(x.archive);
    platform::ReplacingFile part(target);
    std::FILE* out = std::fopen(part.scratchPath().c_str(), "wb");
    if (!out) {
        zip_fclose(in);
        return "cannot write " + part.scratch() + ": " + std::strerror(errno);
    }
    uint64_t total = 0;
    uLong crc = ::crc32(0L, Z_NULL, 0);
    std::string error = copyEntry(x, in, out, name, part.scratch(), total, crc);
    zip_fclose(in);
    if (std::fclose(out) != 0 && error.empty())
        error = "cannot write " + part.scratch();
    if (error.empty() && (st.valid & ZIP_STAT_SIZE) && total != st.size)
        error = "entry " + name + ": " + std::to_string(total) + " bytes instead of " +
                std::to_string(st.size);
    if (error.empty() && (st.valid & ZIP_STAT_CRC) && crc != st.crc)
        error = "entry " + name + ": CRC error";
    if (!error.empty())
        return error;
    if (!part.commit())
        return "cannot write " + target.string();
    x.written.push_back(target);
    if (st.valid & ZIP_STAT_MTIME)
        setTimes(target, st.mtime);
    return {};
}

// One entry extracted: a name that would leave the folder refused, a folder created, a file
// written. "" or what went wrong.
std::string extractEntry(Extraction& x, zip_uint64_t index) {
    const char* raw = zip_get_name(x.archive, index, ZIP_FL_ENC_GUESS);
    if (!raw)
        return zip_strerror(x.archive);
    const std::string name = raw;
    if (!isSafeEntryName(name)) {
        x.result.refused.push_back(name);
        return {};
    }
    std::string relative = name;
    for (char& c : relative)
        if (c == '\\')
            c = '/';
    const bool isFolder = relative.back() == '/';
    const fs::path target = x.root / fs::path(relative).relative_path();
    // A folder of the target tree may be a link that points elsewhere: follow the path as it
    // would be written and refuse it when it ends outside the target folder.
    if (!inside(x.root, target)) {
        x.result.refused.push_back(name);
        return {};
    }
    std::error_code ec;
    if (isFolder) {
        fs::create_directories(target, ec);
        return ec ? "cannot create " + target.string() : std::string();
    }
    fs::create_directories(target.parent_path(), ec);
    if (!inside(x.root, target.parent_path())) {
        x.result.refused.push_back(name);
        return {};
    }
    return writeFileEntry(x, index, name, target);
}

} // namespace

ExtractResult ZipArchive::extractTo(const fs::path& folder, int64_t maxEntryBytes) {
    ExtractLimits limits;
    limits.maxEntryBytes = maxEntryBytes;
    return extractTo(folder, limits);
}

namespace {

// Why the archive is refused before anything is written: too many entries, or entries that the
// directory declares larger together than the limit. "" when neither.
std::string overLimits(zip* archive, zip_int64_t n, const ExtractLimits& limits) {
    if (limits.maxEntries > 0 && n > limits.maxEntries)
        return "the archive has " + std::to_string(n) + " entries, more than the limit of " +
               std::to_string(limits.maxEntries);
    if (limits.maxTotalBytes <= 0)
        return {};
    const uint64_t limit = static_cast<uint64_t>(limits.maxTotalBytes);
    const uint64_t entryLimit =
        limits.maxEntryBytes > 0 ? static_cast<uint64_t>(limits.maxEntryBytes) : UINT64_MAX;
    uint64_t declared = 0;
    for (zip_int64_t i = 0; i < n; ++i) {
        zip_stat_t st;
        zip_stat_init(&st);
        if (zip_stat_index(archive, static_cast<zip_uint64_t>(i), 0, &st) == 0 &&
            (st.valid & ZIP_STAT_SIZE)) {
            // An entry over its own limit is named as such, whatever the others hold.
            if (st.size > entryLimit)
                return "entry " + std::string((st.valid & ZIP_STAT_NAME) ? st.name : "") +
                       " is larger than the limit of " + std::to_string(entryLimit) + " bytes";
            // Compared before it is added: a forged size cannot wrap the sum around.
            if (st.size > limit - declared)
                return totalText(limit);
            declared += st.size;
        }
    }
    return {};
}

} // namespace

ExtractResult ZipArchive::extractTo(const fs::path& folder, const ExtractLimits& limits) {
    ExtractResult result;
    if (!archive_) {
        fail("no archive open");
        return result;
    }
    const zip_int64_t n = zip_get_num_entries(archive_, 0);
    if (const std::string why = overLimits(archive_, n, limits); !why.empty()) {
        fail(why);
        return result;
    }
    std::error_code ec;
    fs::create_directories(folder, ec);
    const fs::path root = fs::weakly_canonical(folder, ec);
    if (ec || !fs::is_directory(root, ec)) {
        fail("cannot create " + folder.string());
        return result;
    }
    auto limit = [](int64_t v) { return v > 0 ? static_cast<uint64_t>(v) : UINT64_MAX; };
    Extraction x{archive_,    root, limit(limits.maxEntryBytes),  limit(limits.maxTotalBytes),
                 limits.stop, 0,    std::vector<char>(64 * 1024), {},
                 result};
    for (zip_int64_t i = 0; i < n; ++i) {
        const std::string error = platform::stopRequested(limits.stop)
                                      ? std::string(kStoppedText)
                                      : extractEntry(x, static_cast<zip_uint64_t>(i));
        if (error.empty())
            continue;
        // A failure removes the files written so far, so an archive that cannot be extracted
        // whole leaves nothing to read.
        fail(error);
        for (const fs::path& f : x.written)
            fs::remove(f, ec);
        return result;
    }
    error_.clear();
    result.extracted = static_cast<int64_t>(x.written.size());
    return result;
}

} // namespace vorn::platform::net
