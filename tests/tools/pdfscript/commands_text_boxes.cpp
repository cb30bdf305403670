// pdfscript members of the text boxes and their frames. Texts take the escapes of
// text_escapes.h; the overflow text is printed with them.
#include "text_escapes.h"

namespace pdfscript {
namespace {

Registrar textBoxes({
    // SetBoxStyle spacing indent left top right bottom border ray
    {"SetBoxStyle",
     [](Context& c, const Call& a) {
         c.pdf.SetBoxStyle(Single(a, 0, 1), Single(a, 1), Single(a, 2), Single(a, 3), Single(a, 4),
                           Single(a, 5), Long(a, 6, 15), Single(a, 7));
     }},
    // DrawTextBox x y width height "text"|$ [align options]: prints the overflow text.
    {"DrawTextBox",
     [](Context& c, const Call& a) {
         DrawBox(c, a, "DrawTextBox", [&](auto... args) { return c.pdf.DrawTextBox(args...); });
     }},
});

} // namespace
} // namespace pdfscript
