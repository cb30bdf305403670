// pdfscript members of the document and page extras, protection and PDF/A.
#include "pdfscript.h"

namespace pdfscript {
namespace {

// Adds the commands for page queries, page reordering and labels, viewer settings, protection and
// PDF/A, registered as a table during static initialisation. The Get commands print what the
// engine answers, so a script can check its state between other calls; the remaining ones change
// c.pdf and print nothing. Ranges and call order are left to the engine, as the lambdas only
// convert arguments and forward them.
Registrar documentExtras({
    {"GetX", [](Context& c, const Call&) { c.Print("GetX", Num(c.pdf.GetX())); }},
    {"GetY", [](Context& c, const Call&) { c.Print("GetY", Num(c.pdf.GetY())); }},
    {"GetPageWidth",
     [](Context& c, const Call& a) {
         c.Print("GetPageWidth", Num(c.pdf.GetPageWidth(Flag(a, 0))));
     }},
    {"GetPageHeight",
     [](Context& c, const Call& a) {
         c.Print("GetPageHeight", Num(c.pdf.GetPageHeight(Flag(a, 0))));
     }},
    {"GetPage",
     [](Context& c, const Call&) { c.Print("GetPage", std::to_string(c.pdf.GetPage())); }},
    {"GetPages",
     [](Context& c, const Call&) { c.Print("GetPages", std::to_string(c.pdf.GetPages())); }},
    {"SetPrecision", [](Context& c, const Call& a) { c.pdf.SetPrecision(Long(a, 0)); }},
    {"SetMemoryUsage", [](Context& c, const Call& a) { c.pdf.SetMemoryUsage(Long(a, 0)); }},
    {"OpenDoc", [](Context& c, const Call&) { c.pdf.OpenDoc(); }},
    {"BeginOnPage",
     [](Context& c, const Call& a) {
         // The page number is put in a variable of its own before the call, and its value
         // afterwards is dropped, not printed; a script that wants the current page has to ask
         // with GetPage.
         std::int32_t page = Long(a, 0);
         c.pdf.BeginOnPage(page);
     }},
    {"EndOnPage", [](Context& c, const Call&) { c.pdf.EndOnPage(); }},
    {"SwapPages", [](Context& c, const Call& a) { c.pdf.SwapPages(Long(a, 0), Long(a, 1)); }},
    {"SetLabel",
     [](Context& c, const Call& a) { c.pdf.SetLabel(Long(a, 0), Text(a, 1), Long(a, 2, -1)); }},
    {"SetPageTransition",
     [](Context& c, const Call& a) {
         c.pdf.SetPageTransition(Long(a, 0), Single(a, 1), Single(a, 2));
     }},
    {"SetViewerPreferences",
     [](Context& c, const Call& a) { c.pdf.SetViewerPreferences(Long(a, 0)); }},
    {"SetProtection",
     [](Context& c, const Call& a) { c.pdf.SetProtection(Long(a, 0), Text(a, 1), Text(a, 2)); }},
    {"SetPDFa", [](Context& c, const Call& a) { c.pdf.SetPDFa(Long(a, 0)); }},
});

} // namespace
} // namespace pdfscript
