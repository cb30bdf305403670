// The blank page of duplex printing and the colour flag of a document.
#pragma once

#include "print/print_context.h"

#include <string_view>

namespace vorn::print {

// Appends one empty page (of the last page's size) to the PDF file at the path text, in place:
// the pages are copied by the page-copying rule into a scratch file beside it, and the scratch
// file takes the file's place only when it holds exactly one page more. Otherwise (a file the
// engine cannot read even repaired, a page that cannot be measured, an engine error) the
// file stays byte for byte, an ATTENZIONE line says why, and the answer is false: the
// caller does not count the page. Log lines "    pdf_addBLANK": "AVVIO", "FINE", and
// "FILE NOT FOUND [fDST]" with the path for a missing file.
bool pdf_addBLANK(PrintContext& ctx, std::string_view pdfPath);

// True when the document's metadata file (the PDF's path with its last four characters
// replaced by ".txt") exists and its record's colour field (25) is exactly "1". A file larger
// than the intake's limit (metaMAXKB), or a link or a FIFO at its name, is not read: false.
bool stampaCOLORE(PrintContext& ctx, std::string_view pdfPath);

} // namespace vorn::print
