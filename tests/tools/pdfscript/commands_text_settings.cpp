// pdfscript members of the text settings and flowing text. Texts take the escapes of
// text_escapes.h.
#include "text_escapes.h"

namespace pdfscript {
namespace {

Registrar textSettings({
    {"SetFontSize", [](Context& c, const Call& a) { c.pdf.SetFontSize(Single(a, 0)); }},
    {"SetTextMode", [](Context& c, const Call& a) { c.pdf.SetTextMode(Long(a, 0)); }},
    {"SetWordSpacing", [](Context& c, const Call& a) { c.pdf.SetWordSpacing(Single(a, 0)); }},
    {"SetCharSpacing", [](Context& c, const Call& a) { c.pdf.SetCharSpacing(Single(a, 0)); }},
    {"SetTextHorizontalScaling",
     [](Context& c, const Call& a) { c.pdf.SetTextHorizontalScaling(Single(a, 0)); }},
    // WriteText "text" [style percent]
    {"WriteText",
     [](Context& c, const Call& a) {
         c.pdf.WriteText(EscapedText(a, 0), Long(a, 1), Single(a, 2, 100));
     }},
    {"WriteTextLn", [](Context& c, const Call& a) { c.pdf.WriteTextLn(EscapedText(a, 0)); }},
    // DrawTextCircular x y ray "text" start [align]
    {"DrawTextCircular",
     [](Context& c, const Call& a) {
         c.pdf.DrawTextCircular(Single(a, 0), Single(a, 1), Single(a, 2), EscapedText(a, 3),
                                Single(a, 4), Long(a, 5));
     }},
    // ShowPosition: the current position in user units (a reading aid of the driver).
    {"ShowPosition",
     [](Context& c, const Call&) {
         const float scale = c.doc.geometry().scale();
         c.Print("ShowPosition", Num(c.doc.graphics().current().x / scale) + " " +
                                     Num(c.doc.graphics().current().y / scale));
     }},
    // ShowLastRect: the last drawn box, page space in points.
    {"ShowLastRect",
     [](Context& c, const Call&) {
         const auto& g = c.doc.graphics().current();
         c.Print("ShowLastRect", Num(g.lastLeft) + " " + Num(g.lastTop) + " " + Num(g.lastRight) +
                                     " " + Num(g.lastBottom));
     }},
});

} // namespace
} // namespace pdfscript
