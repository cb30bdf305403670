// Document information and page geometry of source PDF files, over the list of sources that
// a vbPDF instance keeps: the work behind Document::GetInfo and Document::GetInfoPage.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "pdf/errors.h"
#include "pdf/reader_diagnostics.h"
#include "pdf/source_document.h"

namespace vorn::pdf {

struct DocumentInfo {
    std::string title, subject, author;
    std::int16_t encrypted = 0;
    std::int16_t pdfa = 0;
    std::int16_t version = 0;
    // The page-tree check: the pages the walk found, the root's /Count (-1 when absent or not
    // read), and whether the walk found pages in a tree it could not prove whole (a kid that
    // is no page or node, one met twice, a /Count that differs, or a walk stopped by an
    // error), in which case the page count answered is 0.
    std::int32_t walkedPages = 0;
    std::int32_t declaredPages = -1;
    bool damagedTree = false;
};

// The cache key of a path: the path exactly as given (letter case matters on the file system;
// matching names without regard to case is the file layer's business, not the cache's).
std::string SourceKey(const std::string& path);

// GetInfo over `sources`: indexes the file once (header version, newest cross-reference
// section, information strings, page tree, PDF/A mark) and makes it the current source
// (`current`, 1-based, 0 = none). Each failing step is reported to `onError` and skipped, as
// the public member records it; the answer is the page count, 0 for a file that is missing,
// unreadable, encrypted (error 321), has no readable page tree, or whose page tree is not
// whole (a kid that leads to no object or is neither a page nor a node, a node or page met
// twice, a root /Count that is no number or differs from the pages found, no page at all:
// error 321). A walk stopped by any error answers 0 too, with that error reported, and so does
// a walk over a cross-reference whose reading failed, unless the root's /Count agrees with it:
// a count is answered only when it is whole. Every answer of 0 reports its error (the kinds of
// read_failures.h), a source found in the list without pages its error again. `info` is
// filled only when the file was indexed (or found in the list).
std::int32_t ReadDocumentInfo(std::vector<SourceDocument>& sources, std::int32_t& current,
                              const std::string& path, DocumentInfo& info,
                              ReaderDiagnostics* diagnostics,
                              const std::function<void(const RuntimeError&)>& report);

// The same over a file already open at `path` (a file read once for several documents, or one
// just written, read through the descriptor that wrote it): indexed as a new source at the end
// of the list.
std::int32_t ReadOpenedDocumentInfo(std::vector<SourceDocument>& sources, std::int32_t& current,
                                    const std::string& path, std::shared_ptr<SourceFile> file,
                                    DocumentInfo& info, ReaderDiagnostics* diagnostics,
                                    const std::function<void(const RuntimeError&)>& report);

// GetInfoPage's own part, after GetInfo ran on the file: the MediaBox and /Rotate of page
// `pageNumber` (both inherited through /Parent), width and height divided by `scale` and cut
// to one decimal. False when there is no current source for the file, it is encrypted, or the
// page is out of range (outputs unchanged). Throws RuntimeError when the page cannot be read.
bool ReadPageGeometry(std::vector<SourceDocument>& sources, std::int32_t current,
                      const std::string& path, std::int32_t pageNumber, float scale, float& width,
                      float& height, std::int16_t& rotate, ReaderDiagnostics* diagnostics);

// The four numbers of a MediaBox text ("[0 0 595 842]"); false when the text is empty.
// Throws RuntimeError 13 for a number that does not convert and 9 for fewer than four.
bool ParseBox(const std::string& text, float box[4]);

} // namespace vorn::pdf
