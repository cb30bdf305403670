// pdfscript members of annotations, notes, attachments, links and named destinations.
#include "pdf/detail/document_output.h"
#include "pdfscript.h"

namespace pdfscript {
namespace {

Registrar annotationsLinks({
    // WriteAnnotation "dictionary" "contents" "title" "appearance" "path" embed
    {"WriteAnnotation",
     [](Context& c, const Call& a) {
         vorn::pdf::WriteAnnotation(c.doc, Text(a, 0), Text(a, 1), Text(a, 2), Text(a, 3),
                                    Text(a, 4), Flag(a, 5));
     }},
    // DrawNote "text" x y width height [align border dash-on dash-off flag]
    {"DrawNote",
     [](Context& c, const Call& a) {
         c.pdf.DrawNote(Text(a, 0), Single(a, 1), Single(a, 2), Single(a, 3), Single(a, 4),
                        Long(a, 5, 1), Long(a, 6), Single(a, 7), Single(a, 8), Long(a, 9));
     }},
    // DrawPlaceHolder "content" kind x y [width height flag]: prints the content as left.
    {"DrawPlaceHolder",
     [](Context& c, const Call& a) {
         std::string content = Text(a, 0);
         c.pdf.DrawPlaceHolder(content, Long(a, 1), Single(a, 2), Single(a, 3), Single(a, 4),
                               Single(a, 5), Long(a, 6));
         c.Print("DrawPlaceHolder", Quoted(content));
     }},
    // AddAttach path "name" ["description"]: prints True|False and the name as left.
    {"AddAttach",
     [](Context& c, const Call& a) {
         std::string name = Text(a, 1);
         const bool ok = c.pdf.AddAttach(Text(a, 0), name, Text(a, 2));
         c.Print("AddAttach", std::string(ok ? "True " : "False ") + Quoted(name));
     }},
    // LinkTo "destination" [border mouse-down type x y width height zoom]
    {"LinkTo",
     [](Context& c, const Call& a) {
         c.pdf.LinkTo(Text(a, 0), Long(a, 1), Long(a, 2), Long(a, 3), Single(a, 4), Single(a, 5),
                      Single(a, 6), Single(a, 7), Single(a, 8, 100));
     }},
    // DefineRef name [type x y width height zoom]
    {"DefineRef",
     [](Context& c, const Call& a) {
         c.pdf.DefineRef(Text(a, 0), Long(a, 1), Single(a, 2), Single(a, 3), Single(a, 4),
                         Single(a, 5), Single(a, 6, 100));
     }},
    {"FormatAttachmentNames",
     [](Context& c, const Call&) {
         c.Print("FormatAttachmentNames", vorn::pdf::FormatAttachmentNames(c.doc));
     }},
});

} // namespace
} // namespace pdfscript
