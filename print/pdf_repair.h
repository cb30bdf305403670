// The hand-off's own repair of a PDF file, done with the PDF engine in the server's process.
//
// A file whose structure is sound (a header, one classic cross-reference table whose every
// entry points at its object, a trailer naming the catalogue, every stream as long as it
// says) needs no repair and is left as it is. Any other file the engine can read is
// rewritten page by page into a new file, which is taken only when it is sound and holds the
// same number of pages. A file the engine cannot read (an encrypted one, say) is left to the
// outside repair tools of the settings.
#pragma once

#include "print/print_context.h"

#include <filesystem>

namespace vorn::print {

// True when the file's structure is sound in the sense above. Reads the file; never throws.
bool pdfStructureSound(const std::filesystem::path& file);

// Writes the `pages` pages of `in` (read by the engine, which reads damaged files too) into
// `out`. True when `out` was written, is sound and counts `pages` pages; otherwise `out` is
// removed.
bool rewritePdf(PrintContext& ctx, const std::filesystem::path& in,
                const std::filesystem::path& out, int pages);

} // namespace vorn::print
