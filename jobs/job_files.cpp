/*
 * Finds a name's path in one folder whatever its letter case, from a map that open() fills and
 * add() extends, so target() lists nothing.
 */
#include "jobs/job_files.h"

#include "platform/file_layer.h"
#include "platform/path_layer.h"
#include "platform/vb_text.h"

namespace vorn::jobs {

bool FolderNames::open(const platform::FileLayer& files, std::string_view folder) {
    // Cleared first, so a failed open leaves target() answering nothing instead of paths in the
    // earlier folder.
    folder_.reset();
    names_.clear();
    std::optional<std::filesystem::path> native = files.native(folder);
    if (!native || !files.isFolder(folder))
        return false;
    for (const platform::FileInfo& f : files.list(folder, "*", platform::FileLayer::Kind::All))
        add(f.name);
    folder_ = std::move(native);
    return true;
}

std::optional<std::filesystem::path> FolderNames::target(std::string_view name) const {
    if (!folder_)
        return std::nullopt;
    const auto it = names_.find(vb::UCase(name));
    // An unknown name is not recorded here; that takes add().
    return *folder_ /
           platform::PathLayer::toNative(it != names_.end() ? std::string_view(it->second) : name);
}

void FolderNames::add(std::string_view name) {
    // Of two names that differ only in letter case the folder lookup takes the lesser.
    auto [it, added] = names_.try_emplace(vb::UCase(name), name);
    // With "a.pdf" held, "A.pdf" replaces it ('A' sorts before 'a'); added the other way round,
    // "A.pdf" stays, so listing order does not matter.
    if (!added && name < std::string_view(it->second))
        it->second = std::string(name);
}

} // namespace vorn::jobs
