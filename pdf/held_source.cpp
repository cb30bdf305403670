/*
 * Reads a PDF source once and keeps its index together with the open file. Read starts from a path
 * and Adopt from an open descriptor; both hand their reading to Index, which moves the chosen
 * document out of a temporary list and records the identity of its file. Unchanged later compares
 * that identity with whatever the path names by then.
 */
#include "pdf/held_source.h"

#include <sys/stat.h>
#include <vector>

namespace vorn::pdf {

HeldSource::Identity HeldSource::IdentityOf(const struct stat& st) {
    return {static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino),
            static_cast<std::int64_t>(st.st_size), static_cast<std::int64_t>(st.st_mtim.tv_sec),
            static_cast<std::int64_t>(st.st_mtim.tv_nsec)};
}

std::shared_ptr<const HeldSource> HeldSource::Read(const std::string& path,
                                                   ReaderDiagnostics* diagnostics) {
    std::shared_ptr<HeldSource> held(new HeldSource(path));
    held->Index([&](std::vector<SourceDocument>& list, std::int32_t& current) {
        return ReadDocumentInfo(list, current, path, held->info_, diagnostics,
                                [](const RuntimeError&) {});
    });
    return held;
}

std::shared_ptr<const HeldSource> HeldSource::Adopt(int fd, const std::string& path,
                                                    ReaderDiagnostics* diagnostics) {
    std::shared_ptr<HeldSource> held(new HeldSource(path));
    auto file = std::make_shared<SourceFile>();
    // If the descriptor is not accepted, the caller still gets an object, with 0 pages and a null
    // Document().
    if (file->Adopt(fd))
        held->Index([&](std::vector<SourceDocument>& list, std::int32_t& current) {
            return ReadOpenedDocumentInfo(list, current, path, std::move(file), held->info_,
                                          diagnostics, [](const RuntimeError&) {});
        });
    return held;
}

// Calls the reading exactly once, which Adopt relies on because its reading moves the file away.
void HeldSource::Index(
    const std::function<std::int32_t(std::vector<SourceDocument>&, std::int32_t&)>& read) {
    std::vector<SourceDocument> list;
    std::int32_t current = 0;
    try {
        pages_ = read(list, current);
    } catch (const std::exception&) {
        // No memory for the index, or a step that failed outside the reader's own checks.
        current = 0;
    }
    // current counts from 1; 0 means that no document was chosen.
    if (current > 0 && static_cast<std::size_t>(current) <= list.size()) {
        doc_ = std::move(list[static_cast<std::size_t>(current - 1)]);
        struct stat st {};
        // Asks the descriptor, not the path, so the identity is that of the file read even if the
        // path was replaced meanwhile.
        held_ = doc_.file && ::fstat(doc_.file->Descriptor(), &st) == 0;
        if (held_)
            identity_ = IdentityOf(st);
    }
    if (!held_)
        pages_ = 0;
}

bool HeldSource::Unchanged() const {
    struct stat named {};
    return held_ && ::stat(path_.c_str(), &named) == 0 && S_ISREG(named.st_mode) &&
           IdentityOf(named) == identity_;
}

} // namespace vorn::pdf
