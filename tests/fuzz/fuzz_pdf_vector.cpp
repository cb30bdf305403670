// The EPS and WMF importers over arbitrary files (VORN_FUZZ_WMF picks the metafile one): the
// replay is written or the error recorded, with q and Q balanced.
#include <cstdint>
#include <cstdlib>

#include "fuzz_pdf_common.h"
#include "pdf/vbpdf.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace vorn::pdf;
    static const std::string input = fuzz::TempPath("vector-in");
    static const std::string output = fuzz::TempPath("vector-out.pdf");
    fuzz::WriteInput(input, data, size);
    EngineHooks hooks;
    hooks.fixedPrefix = "F";
    hooks.clock = [] { return LocalDateTime{2024, 1, 2, 3, 4, 5}; };
    hooks.random = [] { return 0.5; };
    vbPDF pdf(hooks);
    pdf.BeginDoc(output);
    pdf.SetScale(2);
    pdf.BeginPage(0);
    float x = 5, y = 5, w = size % 3 ? 50.0f : 0.0f, h = size % 5 ? 0.0f : 30.0f;
#ifdef VORN_FUZZ_WMF
    pdf.DrawWMF(input, x, y, w, h);
#else
    pdf.DrawEPS(input, x, y, w, h);
#endif
    // Every q has its Q.
    int depth = 0;
    const std::string& c = pdf.state().pageContent.text;
    std::size_t start = 0;
    while (start <= c.size()) {
        std::size_t end = c.find('\r', start);
        if (end == std::string::npos) end = c.size();
        const std::string_view line(c.data() + start, end - start);
        if (line == "q") ++depth;
        if (line == "Q" && --depth < 0) std::abort();
        start = end + 1;
    }
    if (depth != 0) std::abort();
    pdf.EndPage();
    try {
        pdf.EndDoc();
    } catch (const RuntimeError&) {
    }
    return 0;
}
