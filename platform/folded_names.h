// The names of the folders in which a name was looked for in another letter case, each folder's
// names held once with letter case folded, so that the next name looked for there is found (or
// known missing) without reading the folder again. A writer that makes a file beside thousands
// of others (a receipt in the intake folder) then pays for one look-up, not for a listing.
//
// What is held stays the folder's own names:
//  - on a local file system, the kernel's change notices (inotify) of each folder held tell
//    every create, rename and removal made there, the server's own and anyone else's, in the
//    order they happened; they are taken in before each look-up, so the names held are those
//    of the folder with nothing read again. A lost notice (the kernel's queue full), a folder
//    removed, renamed or replaced drops what is held, and the folder is read again when next
//    asked about;
//  - where no notice can be had (a network or user-space file system, where changes made by
//    other machines are never told; no notices left to this user), the names are kept only
//    while the folder's modification and change times stay those it had when it was read,
//    and only when the folder had not changed for two seconds by then: file-system clocks
//    tick coarsely, so a change within one tick of the reading could keep both times.
// Letter case is folded as the code page folds it (vb::UCaseChar); a name on disk that the code
// page cannot spell is never a match. At most kMaxFolders folders are held, the least recently
// asked about given up first.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace vorn::platform {

class FoldedNames {
public:
    static constexpr size_t kMaxFolders = 64;
    enum class Notices { Used, Unused }; // Unused: the modification times alone (tests)

    explicit FoldedNames(Notices notices = Notices::Used);
    ~FoldedNames();
    FoldedNames(const FoldedNames&) = delete;
    FoldedNames& operator=(const FoldedNames&) = delete;

    // The native name (UTF-8) in the folder that is `name` (Windows-1252) with letter case
    // ignored, the least of them in byte order when several are; nullopt when none is or the
    // folder cannot be read.
    std::optional<std::string> find(const std::filesystem::path& folder, std::string_view name);

    // How many times a folder was read so far.
    uint64_t reads() const;
    // How many folders are held now, and how many of them are followed by change notices.
    size_t held() const;
    size_t watched() const;

private:
    struct State;
    std::unique_ptr<State> state_;
};

} // namespace vorn::platform
