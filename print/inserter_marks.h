// The inserter marks and the assembly of a document's print file. The inserting machines read
// a mark at the left edge of every printed page: a first-page, a next-page and a last-page
// picture, Code 39 ([BarCodeImbustatrice] bc11, bc02, bcUL) or OMR ([OmrCodeImbustatrice]
// om11, om02, omUL), each drawn at bcLEFT, bcTOP in the size bcWIDTH x bcHEIGHT (millimetres).
//
//   document                 page                         simplex      duplex
//   with cover page          cover page                   first        first
//   (pdf_merge2FILES)        back of the cover            -            next
//                            document pages but the last  next         next
//                            last document page           last         last when the total
//                                                                      is even, else next
//                            filler page                  -            last
//   without cover page       pages but the last           first        first
//   (pdf_addOMR)             last page                    next         next when its number
//                                                                      is even, else first
//                            filler page                  -            no mark
#pragma once

#include "pdf/vbpdf.h"
#include "print/page_copy.h"
#include "print/print_context.h"

#include <functional>
#include <string>

namespace vorn::print {

// The native paths of the three pictures ("" for one that does not exist, which then leaves
// its pages without mark). With `omr` the OMR pictures, else the Code 39 ones.
struct MarkImages {
    std::string first, next, last;
};
MarkImages markImages(const PrintContext& ctx, bool omr);

// Draws a mark picture on the open page at the mark position, unless the picture is "" or
// noBC is on. The document may be in any unit.
void drawMark(pdf::vbPDF& pdf, const PrintContext& ctx, const std::string& image);

// The pages of pdf_merge2FILES into the open output document: `frontPage` begins and draws
// the cover page (false: there is none), which takes the first-page mark, then in duplex its
// empty back, pages 1 to n of `document` (engine path) by their own size and, with `filler`,
// the filler page of an odd duplex document, each with its mark.
void merge2Pages(pdf::vbPDF& pdf, const PrintContext& ctx,
                 const std::function<bool(pdf::vbPDF&)>& frontPage, const std::string& document,
                 int n, bool duplex, bool filler, const MarkImages& images);

// The pages of pdf_addOMR into the open output document: pages 1 to n of `source` (engine
// path) by `rule`, `firstPage` (may be empty) drawing on the first page written, the marks
// and, with `filler`, the filler page of an odd duplex document.
void addOmrPages(pdf::vbPDF& pdf, const PrintContext& ctx, const std::string& source, int n,
                 PaperRule rule, bool duplex, bool filler, const MarkImages& images,
                 const std::function<void(pdf::vbPDF&)>& firstPage);

struct MergeArgs {
    std::string coverFile;   // path text of the file whose first page (two in duplex) is taken
    std::string document;    // path text of the document's PDF
    std::string destination; // path text of the print file
    bool filler = true;      // an empty page after an odd duplex document
    bool marks = true;
    bool omr = false;    // OMR pictures instead of Code 39
    bool duplex = false; // docFRONTERETRO
};
// Cover page (and its empty back in duplex) in front of the document's pages, with marks.
// True when the destination was written. Log lines "    pdf_merge2FILES": "AVVIO", "FINE",
// "FILE NOT FOUND [fSRC1]" / "[fSRC2]" with the path. A document the engine cannot read even
// repaired is refused (see source_door.h) and no destination is written.
bool pdf_merge2FILES(PrintContext& ctx, const MergeArgs& args);

struct OmrArgs {
    std::string source;      // path text
    std::string destination; // path text
    bool filler = true;
    bool marks = true;
    bool omr = false;
    bool duplex = false;
};
// The source's pages with marks. True when the destination was written. Log lines
// "    pdf_addOMR": "AVVIO", "FINE", "FILE NOT FOUND [fSRC]" with the path.
bool pdf_addOMR(PrintContext& ctx, const OmrArgs& args);

} // namespace vorn::print
