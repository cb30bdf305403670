// pdfscript members of the rich text. Texts take the escapes of text_escapes.h; the overflow
// text is printed with them.
#include "pdf/detail/text_output.h"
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
    // AddRichSegment line run "text" [tag ...]: the run in the font of the current state with
    // the named tags opened over it (as a layout's tag stack); lines up to the given one are
    // added to the rich-line table as needed. Prints the line height and descent.
    {"AddRichSegment",
     [](Context& c, const Call& a) {
         std::vector<vorn::pdf::TextTagRecord> stack(1);
         stack[0].fontFamily = c.doc.graphics().current().fontFamily;
         stack[0].style = c.doc.graphics().current().fontStyle;
         stack[0].charset = c.doc.graphics().current().fontCharset;
         stack[0].size = c.doc.graphics().current().fontSize;
         stack[0].fontIndex = c.doc.graphics().current().fontIndex;
         for (std::size_t i = 3; i < a.args.size(); ++i) {
             vorn::pdf::TextTagRecord e = stack.back();
             for (std::int32_t t = 1; t <= c.doc.frames().tagCount(); ++t) {
                 const auto& tag = c.doc.frames().tags()[t];
                 if (tag.name != a.args[i])
                     continue;
                 if (!tag.fontFamily.empty())
                     e.fontFamily = tag.fontFamily, e.charset = tag.charset;
                 if (tag.style != -1)
                     e.style |= tag.style;
                 if (tag.size != 0)
                     e.size = tag.size;
             }
             c.pdf.SetFont(e.fontFamily, e.size, e.style, e.charset);
             e.fontIndex = c.doc.graphics().current().fontIndex;
             stack.push_back(e);
         }
         const std::int32_t line = Long(a, 0);
         while (line > 0 && c.doc.frames().richLines().size() < static_cast<std::size_t>(line))
             c.doc.frames().StartRichLine(0, false);
         float height = 0, descent = 0;
         vorn::pdf::AddRichSegment(c.doc, line, Long(a, 1), EscapedText(a, 2), stack,
                                   static_cast<std::int32_t>(stack.size() - 1), height, descent);
         c.Print("AddRichSegment", Num(height) + " " + Num(descent));
     }},
    // ShowRichLines: the lines of the last rich-text layout, one per line: width, spaces,
    // ascent part, descent, flags (H hard break, I indented) and the runs' texts.
    {"ShowRichLines",
     [](Context& c, const Call&) {
         for (const auto& line : c.doc.frames().richLines()) {
             std::string runs;
             for (const auto& run : line.runs)
                 runs += " " + Escaped(run.text);
             c.Print("ShowRichLines", Num(line.width) + " " + std::to_string(line.spaceCount) +
                                          " " + Num(line.ascent) + " " + Num(line.descent) + " " +
                                          (line.hardBreak ? "H" : "-") + (line.indent ? "I" : "-") +
                                          runs);
         }
     }},
});

} // namespace
} // namespace pdfscript
