// pdfscript members of the rich text. Texts take the escapes of text_escapes.h; the overflow
// text is printed with them.
#include "text_escapes.h"

namespace pdfscript {
namespace {

Registrar richText({
    // SetTextTag "name" "family" size style charset "colour" "background"
    {"SetTextTag",
     [](Context& c, const Call& a) {
         c.pdf.SetTextTag(Text(a, 0), Text(a, 1), Single(a, 2), Long(a, 3, -1), Long(a, 4),
                          Text(a, 5), Text(a, 6));
     }},
    // DrawTextRich x y width height "text"|$ [align options]: prints the overflow text.
    {"DrawTextRich",
     [](Context& c, const Call& a) {
         DrawBox(c, a, "DrawTextRich", [&](auto... args) { return c.pdf.DrawTextRich(args...); });
     }},
    // ShowRichLines: the lines of the last rich-text layout, one per line: width, spaces,
    // ascent part, descent, flags (H hard break, I indented) and the runs' texts.
    {"ShowRichLines",
     [](Context& c, const Call&) {
         for (const auto& line : c.pdf.state().richLines) {
             std::string runs;
             for (const auto& run : line.runs) runs += " " + Escaped(run.text);
             c.Print("ShowRichLines", Num(line.width) + " " + std::to_string(line.spaceCount) + " " +
                                          Num(line.ascent) + " " + Num(line.descent) + " " +
                                          (line.hardBreak ? "H" : "-") + (line.indent ? "I" : "-") +
                                          runs);
         }
     }},
});

} // namespace
} // namespace pdfscript
