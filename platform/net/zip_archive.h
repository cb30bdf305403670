// Zip archives through libzip: a new or an existing archive, files added under entry names of
// the caller's choice, written on close; and extraction into a folder that no entry can leave.
// Paths are native; entry names are UTF-8 with "/" between folders. Nothing here throws.
#pragma once

#include "platform/stop_request.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

struct zip;

namespace vorn::platform::net {

// An entry name that stays inside the folder it is extracted to: not empty, not absolute
// ("/x", "\x", "C:x"), no ".." component ("/" and "\" both separate), no control byte (NUL,
// line feed ...).
bool isSafeEntryName(std::string_view name);

// What one extraction may take (0: no limit), and the request that ends it.
struct ExtractLimits {
    int64_t maxEntryBytes = 0; // the largest entry
    int64_t maxEntries = 0;    // entries in the archive, folders and refused names included
    int64_t maxTotalBytes = 0; // all entries together
    // Checked between entries and while an entry is written: the extraction stops there.
    const platform::StopRequest* stop = nullptr;
};

struct ExtractResult {
    // Files written; -1 when the archive could not be read, an entry was damaged (its size or
    // CRC differs from the directory's), the archive went over one of its limits, the close
    // request stopped the extraction, or a file could not be written: then no file of the
    // archive is left in the folder.
    int64_t extracted = -1;
    // Entries that would leave the target folder or whose names hold control bytes; they are
    // skipped.
    std::vector<std::string> refused;
};

class ZipArchive {
public:
    ZipArchive() = default;
    ZipArchive(const ZipArchive&) = delete;
    ZipArchive& operator=(const ZipArchive&) = delete;
    // Drops what was added and not written.
    ~ZipArchive();

    // A new, empty archive that writeAndClose() writes to the file (replacing it). Fails when
    // the file's folder does not exist.
    bool create(const std::filesystem::path& file);
    // An existing archive, to add entries to or to extract. Fails when it is missing or not
    // a zip archive.
    bool open(const std::filesystem::path& file);
    bool isOpen() const { return archive_ != nullptr; }

    // Adds the file under the entry name (an entry of that name is replaced); its contents are
    // read when the archive is written.
    bool addFile(const std::filesystem::path& source, const std::string& entryName);
    // A folder entry ("name/").
    bool addFolder(const std::string& entryName);

    // Writes the archive and closes it. An archive without entries is written as an empty
    // zip file (libzip itself would leave no file at all).
    bool writeAndClose();

    // The names of the entries, in archive order.
    std::vector<std::string> entryNames() const;

    // Extracts every entry into the folder (created when missing), keeping the entries'
    // modification times; folders of the entry names are created as needed and existing
    // files are replaced. Entries that would end outside the folder are refused. Each entry
    // is written to a scratch file beside its target and renamed only once its size and CRC
    // are checked; an entry larger than `maxEntryBytes` (0: no limit) is not extracted, and
    // the extraction stops there.
    ExtractResult extractTo(const std::filesystem::path& folder, int64_t maxEntryBytes = 0);
    // The same within all the limits: an archive of more entries than allowed, or whose entries
    // the directory declares larger together than allowed, is refused before anything is
    // written; bytes that arrive beyond what the directory declares count too.
    ExtractResult extractTo(const std::filesystem::path& folder, const ExtractLimits& limits);

    // libzip's text of the last failure ("" after success).
    const std::string& lastError() const { return error_; }

private:
    void fail(const std::string& text);
    void closeDiscard();

    ::zip* archive_ = nullptr;
    std::filesystem::path file_;
    bool created_ = false;
    std::string error_;
};

} // namespace vorn::platform::net
