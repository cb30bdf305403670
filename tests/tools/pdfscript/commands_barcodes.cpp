// pdfscript members of the vector barcodes; each prints the width it answers.
#include "pdfscript.h"

#include "pdf/detail/barcode_drawers.h"

namespace pdfscript {
namespace {

// Gives scripts their barcode commands through a table of names and captureless lambdas, handed to
// a Registrar during static initialisation, so nothing calls this code by name. Arguments are read
// by position; DrawBarCode goes through the document object c.pdf, while the other commands call
// their drawer directly on c.doc. The width comes back only after the drawing is done, and is then
// printed under the command's own name.
Registrar barcodes({
    // DrawBarCode type "code" x y show zoom height addcheck
    {"DrawBarCode",
     [](Context& c, const Call& a) {
         // The leading type shifts the later arguments one place right compared with the drawers
         // below: zoom is read at 5 and height at 6 here, but at 4 and 5 there. A zoom left out
         // counts as 1.
         c.Print("DrawBarCode",
                 Num(c.pdf.DrawBarCode(Long(a, 0), Text(a, 1), Single(a, 2), Single(a, 3),
                                       Flag(a, 4), Single(a, 5, 1), Single(a, 6), Flag(a, 7))));
     }},
    // Each drawer: "code" x y show zoom [height [addcheck]]
    {"DrawEan13",
     [](Context& c, const Call& a) {
         c.Print("DrawEan13",
                 Num(vorn::pdf::DrawEan13(c.doc, Text(a, 0), Single(a, 1), Single(a, 2), Flag(a, 3),
                                          Single(a, 4, 1), Single(a, 5))));
     }},
    {"DrawEan8",
     [](Context& c, const Call& a) {
         c.Print("DrawEan8", Num(vorn::pdf::DrawEan8(c.doc, Text(a, 0), Single(a, 1), Single(a, 2),
                                                     Flag(a, 3), Single(a, 4, 1), Single(a, 5))));
     }},
    {"DrawCode39",
     [](Context& c, const Call& a) {
         c.Print("DrawCode39",
                 Num(vorn::pdf::DrawCode39(c.doc, Text(a, 0), Single(a, 1), Single(a, 2),
                                           Flag(a, 3), Single(a, 4, 1), Single(a, 5), Flag(a, 6))));
     }},
    {"DrawInterleaved2of5",
     [](Context& c, const Call& a) {
         c.Print("DrawInterleaved2of5",
                 Num(vorn::pdf::DrawInterleaved2of5(c.doc, Text(a, 0), Single(a, 1), Single(a, 2),
                                                    Flag(a, 3), Single(a, 4, 1), Single(a, 5),
                                                    Flag(a, 6))));
     }},
    {"DrawPostnet",
     [](Context& c, const Call& a) {
         // Postnet is given no height and no check flag, so the last argument read is zoom at
         // index 4.
         c.Print("DrawPostnet",
                 Num(vorn::pdf::DrawPostnet(c.doc, Text(a, 0), Single(a, 1), Single(a, 2),
                                            Flag(a, 3), Single(a, 4, 1))));
     }},
    {"DrawCode128",
     [](Context& c, const Call& a) {
         c.Print("DrawCode128",
                 Num(vorn::pdf::DrawCode128(c.doc, Text(a, 0), Single(a, 1), Single(a, 2),
                                            Flag(a, 3), Single(a, 4, 1), Single(a, 5))));
     }},
});

} // namespace
} // namespace pdfscript
