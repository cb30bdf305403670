// pdfscript members of the TrueType font loader.
#include "pdfscript.h"

namespace pdfscript {
namespace {

Registrar trueTypeFonts({
    // AddFont file alias embedded charset: prints the name the font is selected by.
    {"AddFont",
     [](Context& c, const Call& a) {
         c.Print("AddFont", Quoted(c.pdf.AddFont(Text(a, 0), Text(a, 1), Long(a, 2), Long(a, 3))));
     }},
});

} // namespace
} // namespace pdfscript
