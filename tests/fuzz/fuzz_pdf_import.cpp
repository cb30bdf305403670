// Page import from an arbitrary source file into a new document: each page is imported and
// drawn, or the import fails with a run-time error.
#include <cstdint>

#include "fuzz_pdf_common.h"
#include "pdf/vbpdf.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace vorn::pdf;
    static const std::string source = fuzz::TempPath("import-src.pdf");
    static const std::string output = fuzz::TempPath("import-out.pdf");
    fuzz::WriteInput(source, data, size);
    vbPDF pdf(fuzz::FixedHooks());
    pdf.BeginDoc(output);
    const std::int32_t pages = pdf.GetInfo(source);
    for (std::int32_t p = 1; p <= pages && p <= 8; ++p) {
        pdf.BeginPage(0);
        try {
            pdf.ImportPage(source, p, 0, 0, 0, 0);
            pdf.ImportPage(source, p, 10, 10, 50, 0);
        } catch (const RuntimeError&) {
        }
        pdf.EndPage();
    }
    try {
        pdf.EndDoc();
    } catch (const RuntimeError&) {
    }
    return 0;
}
