// pdfscript members of the reader and page import: GetInfo, GetInfoPage, ImportPage, and the
// vector importers. The reader's diagnostics (the damaged cross-reference log line and status
// text) are printed to standard error, as the shell would log and show them.
#include <iostream>

#include "pdf/detail/image_output.h"
#include "pdfscript.h"

namespace pdfscript {
namespace {

struct StderrDiagnostics : vorn::pdf::ReaderDiagnostics {
    void LogLine(const std::string& tag, const std::string& text,
                 const std::string& message) override {
        std::cerr << "log: " << tag << " " << text << message << "\n";
    }
    void StatusText(int panel, const std::string& text) override {
        std::cerr << "status " << panel << ": " << text << "\n";
    }
};

void InstallDiagnostics(Context& c) {
    static StderrDiagnostics sink;
    c.pdf.SetReaderDiagnostics(&sink);
}

Registrar reader({
    // GetInfo file: prints pages | title | subject | author | encrypted | pdfa | version.
    {"GetInfo",
     [](Context& c, const Call& a) {
         InstallDiagnostics(c);
         std::string title, subject, author;
         std::int16_t encrypted = 0, pdfa = 0, version = 0;
         const std::int32_t pages =
             c.pdf.GetInfo(Text(a, 0), title, subject, author, encrypted, pdfa, version);
         c.Print("GetInfo", std::to_string(pages) + " | " + Quoted(title) + " | " +
                                Quoted(subject) + " | " + Quoted(author) + " | " +
                                std::to_string(encrypted) + " | " + std::to_string(pdfa) + " | " +
                                std::to_string(version));
     }},
    // GetInfoPage file page: prints True|False width height rotate.
    {"GetInfoPage",
     [](Context& c, const Call& a) {
         InstallDiagnostics(c);
         float w = 0, h = 0;
         std::int16_t r = 0;
         const bool ok = c.pdf.GetInfoPage(Text(a, 0), Long(a, 1), w, h, r);
         c.Print("GetInfoPage", std::string(ok ? "True" : "False") + " " + Num(w) + " " + Num(h) +
                                    " " + std::to_string(r));
     }},
    // ImportPage file page [x y width height]
    {"ImportPage",
     [](Context& c, const Call& a) {
         InstallDiagnostics(c);
         c.pdf.ImportPage(Text(a, 0), Long(a, 1), Single(a, 2), Single(a, 3), Single(a, 4),
                          Single(a, 5));
     }},
    // DrawEPS / DrawWMF file x y width height: prints the size used.
    {"DrawEPS",
     [](Context& c, const Call& a) {
         float x = Single(a, 1), y = Single(a, 2), w = Single(a, 3), h = Single(a, 4);
         vorn::pdf::DrawEPS(c.doc, Text(a, 0), x, y, w, h);
         c.Print("DrawEPS", Num(w) + " " + Num(h));
     }},
    {"DrawWMF",
     [](Context& c, const Call& a) {
         float x = Single(a, 1), y = Single(a, 2), w = Single(a, 3), h = Single(a, 4);
         vorn::pdf::DrawWMF(c.doc, Text(a, 0), x, y, w, h);
         c.Print("DrawWMF", Num(w) + " " + Num(h));
     }},
});

} // namespace
} // namespace pdfscript
