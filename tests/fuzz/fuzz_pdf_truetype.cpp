// The TrueType reader over arbitrary files: a font is read or refused with error 321, and the
// loader built on it either registers a font with its object or records the error and leaves
// neither behind.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "fuzz_pdf_common.h"
#include "pdf/extended/truetype_reader.h"
#include "pdf/testing/engine_access.h"
#include "pdf/vbpdf.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace vorn::pdf;
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    bool readable = false;
    try {
        const truetype::FontFile font(bytes);
        readable = true;
        truetype::GlyphBox box;
        for (std::uint32_t code = 0; code <= truetype::kHighestMappedCode; code += 7) {
            const std::uint16_t glyph = font.glyphOf[code];
            (void)font.Advance(glyph);
            (void)font.Box(glyph, box);
        }
    } catch (const RuntimeError& e) {
        if (e.number() != err::kInvalidFormat)
            std::abort();
    }

    static const std::string input = fuzz::TempPath("font.ttf");
    static const std::string output = fuzz::TempPath("font-out.pdf");
    fuzz::WriteInput(input, data, size);
    vbPDF pdf(fuzz::FixedHooks());
    pdf.BeginDoc(output);
    pdf.BeginPage(0);
    const std::int32_t charsets[] = {0, 161, 162, 186, 204, 238};
    const std::string name = pdf.AddFont(input, size % 2 ? "" : "FUZZ", -1, charsets[size % 6]);
    if (name.empty()) {
        // Refused: nothing registered. A file the reader refuses is always refused.
        if (!test_access::Fonts(pdf).records().empty() || pdf.ErrNumber() == 0)
            std::abort();
    } else {
        if (!readable || test_access::Fonts(pdf).records().size() != 1 ||
            test_access::Graphics(pdf).current().fontIndex != 1)
            std::abort();
        pdf.DrawText(10, 20, "Fuzz \xA7\xE8", 1);
    }
    pdf.EndPage();
    try {
        pdf.EndDoc();
    } catch (const RuntimeError&) {
    }
    return 0;
}
