// pdfscript members of the vector barcodes; each prints the width it answers.
#include "pdfscript.h"

namespace pdfscript {
namespace {

Registrar barcodes({
    // DrawBarCode type "code" x y show zoom height addcheck
    {"DrawBarCode",
     [](Context& c, const Call& a) {
         c.Print("DrawBarCode",
                 Num(c.pdf.DrawBarCode(Long(a, 0), Text(a, 1), Single(a, 2), Single(a, 3),
                                       Flag(a, 4), Single(a, 5, 1), Single(a, 6), Flag(a, 7))));
     }},
    // Each drawer: "code" x y show zoom [height [addcheck]]
    {"DrawEan13",
     [](Context& c, const Call& a) {
         c.Print("DrawEan13", Num(c.engine.DrawEan13(Text(a, 0), Single(a, 1), Single(a, 2),
                                                     Flag(a, 3), Single(a, 4, 1), Single(a, 5))));
     }},
    {"DrawEan8",
     [](Context& c, const Call& a) {
         c.Print("DrawEan8", Num(c.engine.DrawEan8(Text(a, 0), Single(a, 1), Single(a, 2),
                                                   Flag(a, 3), Single(a, 4, 1), Single(a, 5))));
     }},
    {"DrawCode39",
     [](Context& c, const Call& a) {
         c.Print("DrawCode39",
                 Num(c.engine.DrawCode39(Text(a, 0), Single(a, 1), Single(a, 2), Flag(a, 3),
                                         Single(a, 4, 1), Single(a, 5), Flag(a, 6))));
     }},
    {"DrawInterleaved2of5",
     [](Context& c, const Call& a) {
         c.Print("DrawInterleaved2of5", Num(c.engine.DrawInterleaved2of5(
                                            Text(a, 0), Single(a, 1), Single(a, 2), Flag(a, 3),
                                            Single(a, 4, 1), Single(a, 5), Flag(a, 6))));
     }},
    {"DrawPostnet",
     [](Context& c, const Call& a) {
         c.Print("DrawPostnet", Num(c.engine.DrawPostnet(Text(a, 0), Single(a, 1), Single(a, 2),
                                                         Flag(a, 3), Single(a, 4, 1))));
     }},
    {"DrawCode128",
     [](Context& c, const Call& a) {
         c.Print("DrawCode128",
                 Num(c.engine.DrawCode128(Text(a, 0), Single(a, 1), Single(a, 2), Flag(a, 3),
                                          Single(a, 4, 1), Single(a, 5))));
     }},
});

} // namespace
} // namespace pdfscript
