// pdfscript members of the engine core: document object, pages, assembly, graphics state,
// outline, compression, and the writer's number, string and colour formats.
#include "pdf/detail/content_output.h"
#include "pdfscript.h"

namespace pdfscript {
namespace {

using vorn::pdf::vbPDF;

// Binds script commands to the engine core by a table of names and captureless lambdas, built
// during static initialisation. Each lambda converts its arguments by position and forwards them;
// commands with an answer to show print it under their own name, the others stay silent. The
// document lives in the Context, so successive commands act on the same c.pdf and c.doc. No call
// order is checked here: a BeginPage before BeginDoc goes straight to the engine, and a script
// sees the error state only by asking with ErrNumber, ErrSource or ErrDescription.
Registrar core({
    {"Abort", [](Context& c, const Call&) { c.pdf.Abort(); }},
    {"BeginDoc",
     [](Context& c, const Call& a) { c.Print("BeginDoc", c.pdf.BeginDoc(Text(a, 0))); }},
    {"SetScale", [](Context& c, const Call& a) { c.pdf.SetScale(Long(a, 0), Single(a, 1)); }},
    {"SetPaperSize",
     [](Context& c, const Call& a) { c.pdf.SetPaperSize(Long(a, 0), Single(a, 1), Single(a, 2)); }},
    {"SetMargins",
     [](Context& c, const Call& a) {
         c.pdf.SetMargins(Single(a, 0), Single(a, 1), Single(a, 2), Single(a, 3), Flag(a, 4));
     }},
    {"SetPageView", [](Context& c, const Call& a) { c.pdf.SetPageView(Long(a, 0)); }},
    {"SetDocProperty",
     [](Context& c, const Call& a) {
         c.pdf.SetDocProperty(Text(a, 0), Text(a, 1), Text(a, 2), Text(a, 3), Text(a, 4),
                              Text(a, 5));
     }},
    {"SetXY", [](Context& c, const Call& a) { c.pdf.SetXY(Single(a, 0), Single(a, 1)); }},
    {"ErrNumber",
     [](Context& c, const Call&) { c.Print("ErrNumber", std::to_string(c.pdf.ErrNumber())); }},
    {"ErrSource", [](Context& c, const Call&) { c.Print("ErrSource", c.pdf.ErrSource()); }},
    {"ErrDescription",
     [](Context& c, const Call&) { c.Print("ErrDescription", c.pdf.ErrDescription()); }},
    {"FileSize",
     [](Context& c, const Call&) { c.Print("FileSize", std::to_string(c.pdf.FileSize())); }},
    {"Version", [](Context& c, const Call&) { c.Print("Version", c.pdf.Version()); }},
    {"BeginPage",
     [](Context& c, const Call& a) {
         c.Print("BeginPage", std::to_string(c.pdf.BeginPage(Long(a, 0))));
     }},
    {"EndPage", [](Context& c, const Call&) { c.pdf.EndPage(); }},
    {"EndDoc", [](Context& c, const Call&) { c.pdf.EndDoc(); }},
    {"BeginSpace",
     [](Context& c, const Call& a) {
         // The third and fourth arguments fall back to 1 when left out, so a script may give just
         // the first two; the fifth has no fallback of its own here.
         c.pdf.BeginSpace(Single(a, 0), Single(a, 1), Single(a, 2, 1), Single(a, 3, 1),
                          Single(a, 4));
     }},
    {"EndSpace", [](Context& c, const Call&) { c.pdf.EndSpace(); }},
    {"AxisRotation", [](Context& c, const Call& a) { c.pdf.AxisRotation(Single(a, 0)); }},
    {"SetLineWidth", [](Context& c, const Call& a) { c.pdf.SetLineWidth(Single(a, 0)); }},
    {"AddBookmark",
     [](Context& c, const Call& a) {
         // Ten arguments are taken strictly by position: a text, two integers, four numbers, two
         // texts and a last integer. To set a later one, a script has to fill the places before
         // it.
         c.Print("AddBookmark",
                 c.pdf.AddBookmark(Text(a, 0), Long(a, 1), Long(a, 2), Single(a, 3), Single(a, 4),
                                   Single(a, 5), Single(a, 6), Text(a, 7), Text(a, 8), Long(a, 9)));
     }},
    {"SetCompression",
     [](Context& c, const Call& a) { c.pdf.SetCompression(Long(a, 0), Long(a, 1), Long(a, 2)); }},
    // Internal routines, for checking the formats one value at a time.
    {"FormatNumber",
     [](Context& c, const Call& a) {
         c.Print("FormatNumber", c.doc.writer().FormatNumber(Single(a, 0)));
     }},
    {"FormatCoord",
     [](Context& c, const Call& a) {
         // Takes the whole document, where FormatNumber above needs only its writer; giving both
         // commands the same value shows how the two formats differ.
         c.Print("FormatCoord", vorn::pdf::FormatCoord(c.doc, Single(a, 0)));
     }},
    {"FormatString",
     [](Context& c, const Call& a) {
         c.Print("FormatString", c.doc.writer().FormatString(Text(a, 0)));
     }},
    {"ParseColor",
     [](Context& c, const Call& a) {
         std::string color = Text(a, 0), secondary;
         // Both strings are named variables because they are printed as the call leaves them:
         // color goes in holding the argument, secondary goes in empty. Quoting each one keeps the
         // two apart on the output line.
         vorn::pdf::ParseColor(c.doc, color, secondary);
         c.Print("ParseColor", Quoted(color) + " " + Quoted(secondary));
     }},
    {"AddToContent", [](Context& c, const Call& a) { vorn::pdf::AddToContent(c.doc, Text(a, 0)); }},
});

} // namespace
} // namespace pdfscript
