// The EPS and WMF importers over arbitrary files (VORN_FUZZ_WMF picks the metafile one): the
// replay is written or the error recorded, with q and Q balanced and no text operator.
#include <cstdint>
#include <cstdlib>

#include "fuzz_pdf_common.h"
#include "pdf/detail/image_output.h"
#include "pdf/testing/engine_access.h"
#include "pdf/vbpdf.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace vorn::pdf;
    static const std::string input = fuzz::TempPath("vector-in");
    static const std::string output = fuzz::TempPath("vector-out.pdf");
    fuzz::WriteInput(input, data, size);
    vbPDF pdf(fuzz::FixedHooks());
    pdf.BeginDoc(output);
    pdf.SetScale(2);
    pdf.BeginPage(0);
    float x = 5, y = 5, w = size % 3 ? 50.0f : 0.0f, h = size % 5 ? 0.0f : 30.0f;
#ifdef VORN_FUZZ_WMF
    DrawWMF(test_access::Internals(pdf), input, x, y, w, h);
#else
    DrawEPS(test_access::Internals(pdf), input, x, y, w, h);
#endif
    // Every q has its Q, operator by operator as a content-stream lexer reads them, and no text
    // operator reaches the page.
    int depth = 0;
    const std::string& c = test_access::Content(pdf).pageText();
    const auto white = [](char ch) {
        return ch == ' ' || ch == '\r' || ch == '\n' || ch == '\t' || ch == '\f' || ch == '\0';
    };
    const std::string_view delimiters = "()<>[]{}/%";
    std::size_t at = 0;
    while (at < c.size()) {
        const char ch = c[at];
        if (white(ch)) {
            ++at;
        } else if (ch == '%') {
            while (at < c.size() && c[at] != '\r' && c[at] != '\n')
                ++at;
        } else if (ch == '(') {
            for (int nest = 0; at < c.size(); ++at) {
                if (c[at] == '\\')
                    ++at;
                else if (c[at] == '(')
                    ++nest;
                else if (c[at] == ')' && --nest == 0)
                    break;
            }
            ++at;
        } else if ((ch == '<' || ch == '>') && at + 1 < c.size() && c[at + 1] == ch) {
            at += 2; // a dictionary bracket
        } else if (ch == '<') {
            while (at < c.size() && c[at] != '>')
                ++at; // a hexadecimal string
            ++at;
        } else if (delimiters.find(ch) != std::string_view::npos && ch != '/') {
            ++at;
        } else {
            const std::size_t begin = at++;
            while (at < c.size() && !white(c[at]) &&
                   delimiters.find(c[at]) == std::string_view::npos)
                ++at;
            const std::string_view word(c.data() + begin, at - begin);
            if (word == "q")
                ++depth;
            if (word == "Q" && --depth < 0)
                std::abort();
            if (word == "BT" || word == "ET" || word == "Tf" || word == "Tj")
                std::abort();
        }
    }
    if (depth != 0)
        std::abort();
    pdf.EndPage();
    try {
        pdf.EndDoc();
    } catch (const RuntimeError&) {
    }
    return 0;
}
