// pdfscript members of the form fields and scripts, and of the reader extras.
#include <fstream>
#include <stdexcept>

#include "pdf/detail/object_import.h"
#include "pdfscript.h"

namespace pdfscript {
namespace {

Registrar forms({
    // DrawField name type x y width height value param tooltip options
    {"DrawField",
     [](Context& c, const Call& a) {
         c.pdf.DrawField(Text(a, 0), Long(a, 1), Single(a, 2), Single(a, 3), Single(a, 4),
                         Single(a, 5), Text(a, 6), Text(a, 7), Text(a, 8), Long(a, 9));
     }},
    // OnFieldEvent event name script
    {"OnFieldEvent",
     [](Context& c, const Call& a) { c.pdf.OnFieldEvent(Long(a, 0), Text(a, 1), Text(a, 2)); }},
    // OnDocEvent type script reset
    {"OnDocEvent",
     [](Context& c, const Call& a) { c.pdf.OnDocEvent(Long(a, 0), Text(a, 1), Long(a, 2)); }},
    // GetContentPage file page [out]: with `out` the content's bytes go to that file and the
    // line shows their count; otherwise the line shows the content quoted.
    {"GetContentPage",
     [](Context& c, const Call& a) {
         const std::string content = c.pdf.GetContentPage(Text(a, 0), Long(a, 1));
         if (a.args.size() < 3) {
             c.Print("GetContentPage", Quoted(content));
             return;
         }
         std::ofstream out(Text(a, 2), std::ios::binary);
         out.write(content.data(), static_cast<std::streamsize>(content.size()));
         if (!out)
             throw std::invalid_argument("cannot write " + Text(a, 2));
         c.Print("GetContentPage", std::to_string(content.size()));
     }},
    // CopyReferencedObjects text: copies from the current source; prints the rewritten text.
    {"CopyReferencedObjects",
     [](Context& c, const Call& a) {
         std::string text = Text(a, 0);
         vorn::pdf::CopyReferencedObjects(c.doc, text);
         c.Print("CopyReferencedObjects", text);
     }},
    {"zzPrsGetText",
     [](Context& c, const Call&) { c.Print("zzPrsGetText", vorn::pdf::zzPrsGetText(c.doc)); }},
});

} // namespace
} // namespace pdfscript
