// Paths stay in the form the configuration gives them ("X:\dir\file", "\\server\share\dir",
// a program-folder path + "temp\"); "\" and "/" both separate. The path layer is the one
// place that turns such a text into a native path:
//  - a leading drive letter goes through the drive table: each letter is bound to a local
//    folder, either by mapping a network share to it or as a fixed drive from the table file;
//  - a UNC path goes through the share table (UNC share -> local folder where the operating
//    system mounts it), the longest listed share that begins the path winning;
//  - anything else is a native path as it stands.
// Names are matched as Windows matches them: when a component does not exist with the
// letter case given, the folder is searched for a name that differs only in letter case
// (among its names held once, see folded_names.h, not in a listing per name).
// ".." never climbs above the drive or share it starts in.
//
// The share table is the file VornSERVER_ZIRA_shares.ini in the program folder, read with
// the profile reader, so it is there before the configuration (which may itself lie on a
// share). Section [Shares]: one line per share, the UNC path as key, the local folder as
// value (a relative folder counts from the program folder). Section [Drives], optional:
// fixed drive letters ("D:=/srv/d").
#pragma once

#include "platform/folded_names.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <vector>

namespace vorn::platform {

// A failure to map a drive, with the number and text a network drive mapping reports.
struct MapError {
    int64_t number;
    std::string description; // Windows-1252
};

// Error numbers (HRESULTs as the scripting runtime reports them).
inline constexpr int64_t kErrBadNetPath = -2147024843;  // network path not found
inline constexpr int64_t kErrBadNetName = -2147024829;  // network name not found
inline constexpr int64_t kErrDeviceInUse = -2147024811; // local device name in use
inline constexpr int64_t kErrBadDevice = -2147023696;   // device name not valid

struct DriveBinding {
    char letter = 0;              // 'A'..'Z'
    std::string share;            // the UNC path mapped, "" for a fixed drive
    std::filesystem::path folder; // the local folder the letter stands for
    bool network = false;         // mapped share (true) or fixed drive (false)
};

struct ShareEntry {
    std::string unc;              // as listed, Windows-1252
    std::filesystem::path folder; // absolute local folder
};

class PathLayer {
public:
    static constexpr const char* kShareTableFile = "VornSERVER_ZIRA_shares.ini";

    // Reads the share table from the program folder (a missing file is an empty table).
    explicit PathLayer(std::filesystem::path programFolder);

    const std::filesystem::path& programFolder() const { return programFolder_; }

    // --- share table ---
    void reloadShareTable();
    const std::vector<ShareEntry>& shares() const { return shares_; }
    void addShare(std::string_view unc, std::filesystem::path folder);
    // The local folder of a UNC path (a share or a folder below it), nullopt when no listed
    // share begins the path.
    std::optional<std::filesystem::path> shareFolder(std::string_view unc) const;
    // Where a share was looked for, for the log of a failed mapping (Windows-1252): the share
    // table file, the line that lists the share and the local folder tried ("... riga 3:
    // \\srv\job=shares/job -> /srv/v/shares/job (cartella mancante)"), or that no line lists
    // it.
    std::string shareTableDetails(std::string_view unc) const;

    // --- drive table ---
    // Binds the letter of `drive` ("X:") to the share's folder (a share of the table or a
    // folder below one; closing separators ignored). Fails as the network mapping fails: the
    // drive text is not a letter and colon (kErrBadDevice), the letter is already bound
    // (kErrDeviceInUse: remove a network mapping first), the share is not in the share
    // table (kErrBadNetName), or its folder is missing (kErrBadNetPath, the failure of a
    // share that cannot be reached).
    std::optional<MapError> mapNetworkDrive(std::string_view drive, std::string_view share);
    // Removes a network mapping of the letter; false when the letter was not mapped.
    bool removeNetworkDrive(std::string_view drive);
    void bindFixedDrive(char letter, std::filesystem::path folder);
    std::optional<DriveBinding> drive(char letter) const;
    std::vector<DriveBinding> drives() const; // by letter

    // --- resolution ---
    // The native path of a path text; nullopt when it names a drive letter or share that is
    // not bound, or is empty. The path need not exist.
    std::optional<std::filesystem::path> resolve(std::string_view path) const;
    // What a resolution saw of the path's last name on its way, so that a caller need not
    // look again: there (with its lstat), not there, or not looked at.
    struct Seen {
        enum class State { Unknown, Present, Absent } state = State::Unknown;
        struct stat st {};
    };
    std::optional<std::filesystem::path> resolve(std::string_view path, Seen& seen) const;
    // The folder a path text starts from, that no name of it below can leave: the folder of its
    // drive letter, of its share, the program folder for a native path below it, else "/".
    // What lies below it may be written by others (the intake, the tracking folders); the file
    // layer's guarded opens follow no link there.
    std::optional<std::filesystem::path> rootOf(std::string_view path) const;
    // The same as program text (Windows-1252), "" when it cannot be resolved: the form in
    // which a native path is passed to another program or shown.
    std::string resolveText(std::string_view path) const;

    // Native path <-> program text (file names on disk are UTF-8).
    static std::filesystem::path toNative(std::string_view text);
    static std::string fromNative(const std::filesystem::path& native);
    // The same for one name as a folder listing gives it (an ASCII name is taken as it is).
    static std::string fromNativeName(std::string_view native);

    // The folders' names the letter-case look-ups use.
    const FoldedNames& foldedNames() const { return *names_; }

private:
    std::optional<std::filesystem::path> resolveBelow(std::filesystem::path base,
                                                      const std::vector<std::string>& parts,
                                                      size_t from, Seen* seen) const;
    std::optional<std::filesystem::path> shareFolder(std::string_view unc, Seen* seen) const;
    // The longest listed share that begins the path's components, and its component count.
    const ShareEntry* shareOf(const std::vector<std::string>& parts, size_t& length) const;

    std::filesystem::path programFolder_;
    std::vector<ShareEntry> shares_;
    std::vector<DriveBinding> drives_;
    std::unique_ptr<FoldedNames> names_ = std::make_unique<FoldedNames>();
};

// --- path texts ---
bool isSeparator(char c);
// The components of a path text between separators, "" components dropped.
std::vector<std::string> splitPath(std::string_view path);
// "X:" -> 'X' (upper case); 0 when the text does not start with a letter and a colon.
char driveLetter(std::string_view path);
bool isUncPath(std::string_view path);
// Windows file pattern match: "*" any run, "?" one character, letter case ignored; "*.*"
// matches every name, a pattern ending in "." matches names without an extension.
bool matchesPattern(std::string_view name, std::string_view pattern);
// Order of names in a folder listing: by upper-case characters, as the Windows file system.
bool nameLess(std::string_view a, std::string_view b);
// The key of that order for one name (compare keys, then the names themselves for a tie):
// sorting on keys made once converts each character once instead of at every comparison.
std::string nameSortKey(std::string_view name);

} // namespace vorn::platform
