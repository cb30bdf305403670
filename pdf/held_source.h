// A source PDF file read once for several output documents: opened and indexed once and its
// file held open, so that every engine instance it is offered to (vbPDF::OfferSource) counts,
// measures and imports its pages without opening or parsing the file again. Each instance
// takes a copy of the index (an import marks the pages and objects it has copied into its own
// output) and reads through the one open file; the file read is the one that was indexed, also
// when the path has been replaced or removed meanwhile.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "pdf/docinfo.h"
#include "pdf/reader_diagnostics.h"
#include "pdf/source_document.h"

struct stat;

namespace vorn::pdf {

class HeldSource {
public:
    // Opens and indexes the file at the native path as GetInfo does on a fresh instance;
    // damaged cross-reference sections are reported to `diagnostics` (may be null).
    static std::shared_ptr<const HeldSource> Read(const std::string& path,
                                                  ReaderDiagnostics* diagnostics);
    // Indexes the file open at `fd` (taken over: closed with the source), which is to be known
    // by `path`: a file just written, read through the descriptor that wrote it.
    static std::shared_ptr<const HeldSource> Adopt(int fd, const std::string& path,
                                                   ReaderDiagnostics* diagnostics);

    // The page count GetInfo answers for the file: 0 when it cannot be opened, is encrypted or
    // has no whole page tree.
    std::int32_t Pages() const { return pages_; }
    const DocumentInfo& Info() const { return info_; }
    const std::string& Path() const { return path_; }
    // Whether the path still names the very file held, as it was when it was read (device,
    // inode, size and modification time).
    bool Unchanged() const;
    // The index with its open file; nullptr when the file could not be opened or indexed.
    const SourceDocument* Document() const { return held_ ? &doc_ : nullptr; }

private:
    explicit HeldSource(std::string path) : path_(std::move(path)) {}
    // Runs a reading into a fresh list and keeps the source it read.
    void
    Index(const std::function<std::int32_t(std::vector<SourceDocument>&, std::int32_t&)>& read);

    std::string path_;
    SourceDocument doc_;
    bool held_ = false;
    std::int32_t pages_ = 0;
    DocumentInfo info_;
    // The file as it was read: device, inode, size, modification time (seconds, nanoseconds).
    struct Identity {
        std::uint64_t device = 0, inode = 0;
        std::int64_t size = -1, seconds = 0, nanoseconds = 0;
        bool operator==(const Identity&) const = default;
    } identity_;
    static Identity IdentityOf(const struct stat& st);
};

} // namespace vorn::pdf
