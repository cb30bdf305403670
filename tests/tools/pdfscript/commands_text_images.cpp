// pdfscript members of the standard fonts, text output and measurement, and image placement.
#include "pdf/detail/text_output.h"
#include "pdfscript.h"

namespace pdfscript {
namespace {

Registrar textAndImages({
    {"SetFont",
     [](Context& c, const Call& a) {
         c.pdf.SetFont(Text(a, 0), Single(a, 1), Long(a, 2), Long(a, 3));
     }},
    {"DrawText",
     [](Context& c, const Call& a) {
         c.pdf.DrawText(Single(a, 0), Single(a, 1), Text(a, 2), Long(a, 3, 1));
     }},
    {"GetTextWidth",
     [](Context& c, const Call& a) {
         c.Print("GetTextWidth", Num(c.pdf.GetTextWidth(Text(a, 0))));
     }},
    {"GetTextHeight",
     [](Context& c, const Call&) { c.Print("GetTextHeight", Num(c.pdf.GetTextHeight())); }},
    // PlaceText x y width "text" indent flags newline: prints the text as justification left it.
    {"PlaceText",
     [](Context& c, const Call& a) {
         std::string text = Text(a, 3);
         vorn::pdf::PlaceText(c.doc, Single(a, 0), Single(a, 1), Single(a, 2), text, Single(a, 4),
                              Long(a, 5), Flag(a, 6));
         c.Print("PlaceText", Quoted(text));
     }},
    // DrawImage file x y [width height frame mask ratio]
    {"DrawImage",
     [](Context& c, const Call& a) {
         c.pdf.DrawImage(Text(a, 0), Single(a, 1), Single(a, 2), Single(a, 3), Single(a, 4),
                         Long(a, 5, 1), Text(a, 6), Flag(a, 7));
     }},
});

} // namespace
} // namespace pdfscript
