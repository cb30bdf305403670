// The text box and rich-text layouts over arbitrary bytes and box geometries: the first bytes
// pick the box, alignment, frame, box style and a few tags, the rest is the text. Each layout
// is carried on over at most four boxes. Every call either lays the text out or raises the
// engine's error; none may loop, and the page's q and Q stay balanced.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "fuzz_pdf_common.h"
#include "pdf/errors.h"
#include "pdf/testing/engine_access.h"
#include "pdf/vbpdf.h"

namespace {

// Sizes a byte selects: degenerate ones (0, tiny, negative, huge) as well as ordinary ones.
float Size(std::uint8_t b) {
    static const float kSizes[] = {0, 0.5f, 3, 7, 20, 45, 80, 150, 400, -10, 1e30f, 12.5f};
    return kSizes[b % (sizeof kSizes / sizeof kSizes[0])];
}

int Depth(const std::string& content) {
    int depth = 0;
    for (std::size_t i = 0; i + 1 < content.size(); ++i) {
        if (content[i] != '\r')
            continue;
        if (content[i + 1] == 'q' && (i + 2 == content.size() || content[i + 2] == '\r'))
            ++depth;
        if (content[i + 1] == 'Q' && (i + 2 == content.size() || content[i + 2] == '\r'))
            --depth;
    }
    return depth;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace vorn::pdf;
    if (size < 10)
        return 0;
    static const std::string output = fuzz::TempPath("layout.pdf");
    vbPDF pdf(fuzz::FixedHooks());
    pdf.BeginDoc(output);
    pdf.BeginPage(0);
    const float fontSize = Size(data[1]) > 0 && Size(data[1]) < 100 ? Size(data[1]) : 10;
    pdf.SetFont(data[0] & 1 ? "Arial" : "CourierNew", fontSize, data[0] >> 1 & 3);
    pdf.SetBoxStyle(static_cast<float>(data[2] % 4) / 2, Size(data[3]) / 4, Size(data[4]) / 8,
                    Size(data[4] >> 4) / 8, Size(data[5]) / 8, Size(data[5] >> 4) / 8,
                    data[6] & 255, Size(data[6] >> 4) / 4);
    pdf.SetTextTag("b", "", 0, 1, 0, "", "");
    pdf.SetTextTag("big", "", data[7] % 40, -1, 0, "red", "");
    pdf.SetTextTag("ce", "Times", 0, 2, 238, "", "yellow");
    const float width = Size(data[8]), height = Size(data[9]);
    const auto align = static_cast<std::int32_t>(data[7]) << 2 | (data[2] >> 2 & 3);
    const std::int32_t options = data[9] >> 4 & 7;
    const std::string text(reinterpret_cast<const char*>(data) + 10, size - 10);

    for (const bool rich : {false, true}) {
        std::string rest = text;
        for (int box = 0; box < 4 && !rest.empty(); ++box) {
            try {
                const float y = 10 + 50.0f * static_cast<float>(box);
                rest = rich ? pdf.DrawTextRich(10, y, width, height, rest, align, options)
                            : pdf.DrawTextBox(10, y, width, height, rest, align, options);
            } catch (const RuntimeError& e) {
                if (e.number() != err::kInvalidCall && e.number() != err::kOverflow)
                    std::abort();
                break;
            }
        }
    }
    if (Depth(test_access::Content(pdf).pageText()) != 0)
        std::abort();
    pdf.EndPage();
    pdf.EndDoc();
    return 0;
}
