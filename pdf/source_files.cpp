/*
 * Keeps the files of a list of sources open up to a limit, and checks that a file opened again by
 * its path is the one first recorded. OpenSourceFile returns the kept file or opens and checks a
 * new one, then passes it to KeepSourceFile, which makes room by closing the one with the lowest
 * fileUse.
 */
#include "pdf/source_files.h"

#include "pdf/errors.h"

#include <sys/stat.h>

namespace vorn::pdf {

namespace {

bool IdentityOf(const SourceFile& file, std::uint64_t& device, std::uint64_t& inode) {
    struct stat st {};
    if (!file.IsOpen() || ::fstat(file.Descriptor(), &st) != 0)
        return false;
    device = static_cast<std::uint64_t>(st.st_dev);
    inode = static_cast<std::uint64_t>(st.st_ino);
    return true;
}

} // namespace

void KeepSourceFile(std::vector<SourceDocument>& sources, SourceDocument& doc,
                    std::shared_ptr<SourceFile> file) {
    // The identity is taken from the first file kept and not overwritten later, so reopened files
    // are compared with that one.
    if (!doc.fileKnown && file)
        doc.fileKnown = IdentityOf(*file, doc.fileDevice, doc.fileInode);
    std::size_t open = 0;
    std::uint64_t newest = 0;
    SourceDocument* oldest = nullptr;
    for (SourceDocument& s : sources) {
        // The document's own file is being replaced, so it does not count towards the limit.
        if (&s == &doc || !s.file)
            continue;
        ++open;
        newest = std::max(newest, s.fileUse);
        if (!oldest || s.fileUse < oldest->fileUse)
            oldest = &s;
    }
    // Drops only this list's reference; a file shared with another holder stays open there.
    if (open >= kMaxOpenSourceFiles && oldest)
        oldest->file.reset();
    doc.file = std::move(file);
    doc.fileUse = newest + 1;
}

SourceFile& OpenSourceFile(std::vector<SourceDocument>& sources, SourceDocument& doc) {
    if (doc.file && doc.file->IsOpen())
        return *doc.file;
    auto file = std::make_unique<SourceFile>();
    if (!file->Open(doc.path))
        throw RuntimeError(err::kFileNotFound, "File not found");
    std::uint64_t device = 0, inode = 0;
    if (doc.fileKnown &&
        (!IdentityOf(*file, device, inode) || device != doc.fileDevice || inode != doc.fileInode))
        throw RuntimeError(err::kFileNotFound, "File not found");
    KeepSourceFile(sources, doc, std::move(file));
    return *doc.file;
}

void CloseSourceFiles(std::vector<SourceDocument>& sources) {
    for (SourceDocument& s : sources)
        s.file.reset();
}

} // namespace vorn::pdf
