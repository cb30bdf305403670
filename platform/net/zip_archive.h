// Zip archives through libzip: a new or an existing archive, files added under entry names of
// the caller's choice, written on close; and extraction into a folder that no entry can leave.
// Paths are native; entry names are UTF-8 with "/" between folders. Nothing here throws.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

struct zip;

namespace vorn::platform::net {

// An entry name that stays inside the folder it is extracted to: not empty, not absolute
// ("/x", "\x", "C:x"), no ".." component ("/" and "\" both separate), no NUL.
bool isSafeEntryName(std::string_view name);

struct ExtractResult {
    // Files written; -1 when the archive could not be read or a file could not be written.
    int64_t extracted = -1;
    // Entries that would leave the target folder; they are skipped.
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
    // files are replaced. Entries that would end outside the folder are refused.
    ExtractResult extractTo(const std::filesystem::path& folder);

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
