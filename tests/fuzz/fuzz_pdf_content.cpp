// The content of every page of an arbitrary source file: answered or "" with a recorded
// error, never a crash, an exception or a read outside the file.
#include <cstdint>

#include "fuzz_pdf_common.h"
#include "pdf/vbpdf.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace vorn::pdf;
    static const std::string source = fuzz::TempPath("content-src.pdf");
    fuzz::WriteInput(source, data, size);
    vbPDF pdf(fuzz::FixedHooks());
    const std::int32_t pages = pdf.GetInfo(source);
    for (std::int32_t p = 0; p <= pages + 1 && p <= 16; ++p) {
        const std::string content = pdf.GetContentPage(source, p);
        if (content.find("\r\n") != std::string::npos)
            __builtin_trap();
    }
    return 0;
}
