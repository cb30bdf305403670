// Text output and measurement in the current font.
#include "pdf/detail/engine.h"

namespace vorn::pdf {

float Engine::MeasureText(std::string_view text, std::int32_t fontIndex, float size) const {
    if (fontIndex <= 0)
        return 0;
    if (static_cast<std::size_t>(fontIndex) > st_.fonts.size())
        throw RuntimeError(err::kSubscript);
    const auto& widths = st_.fonts[static_cast<std::size_t>(fontIndex - 1)].widths;
    const GraphicsState& gs = st_.gs;
    float sum = 0;
    std::int64_t blanks = 0;
    for (const char c : text) {
        const auto code = static_cast<unsigned char>(c);
        sum += static_cast<float>(widths[code]) * size / 1000;
        if (code == 32)
            ++blanks;
    }
    const float width = sum + static_cast<float>(blanks) * gs.wordSpacing +
                        static_cast<float>(text.size()) * gs.charSpacing;
    return width * gs.horizontalScaling / 100 / st_.scale;
}

float Engine::GetTextWidth(const std::string& Phrase) const {
    return MeasureText(Phrase, st_.gs.fontIndex, st_.gs.fontSize);
}

float Engine::GetTextHeight() const {
    const std::int32_t index = st_.gs.fontIndex;
    if (index <= 0 || static_cast<std::size_t>(index) > st_.fonts.size())
        return 0;
    return st_.gs.fontSize * st_.fonts[static_cast<std::size_t>(index - 1)].lineHeight / 1000 /
           st_.scale;
}

void Engine::DrawText(float x, float y, const std::string& Text, std::int32_t Align) {
    std::string text = Text;
    PlaceText(x, y, 0, text, 0, Align & 7, false);
}

void Engine::PlaceText(float x, float y, float boxWidth, std::string& text, float indent,
                       std::int32_t flags, bool newLine) {
    GraphicsState& gs = st_.gs;
    if (gs.fontIndex <= 0 || static_cast<std::size_t>(gs.fontIndex) > st_.fonts.size())
        throw RuntimeError(err::kSubscript);
    const FontRecord& font = st_.fonts[static_cast<std::size_t>(gs.fontIndex - 1)];
    const float scale = st_.scale;
    const float size = gs.fontSize;
    const std::int32_t mode = flags & 455;

    // Measurement.
    float a = 0, b = 0, lineWidth = 0;
    std::int64_t blanks = 0;
    bool scalingSaved = false;
    const float savedScaling = gs.horizontalScaling;
    if (flags & 64) {
        std::string::size_type at;
        while ((at = text.find("  ")) != std::string::npos)
            text.erase(at, 1);
        if (!text.empty() && text.back() == ' ')
            text.pop_back();
        const float unit = size / 1000 * gs.horizontalScaling / 100 / scale;
        for (const char c : text) {
            const auto code = static_cast<unsigned char>(c);
            if (code == 32)
                ++blanks;
            else
                a += static_cast<float>(font.widths[code]) * unit;
        }
        b = static_cast<float>(font.widths[32]) * unit;
        lineWidth = a + b * static_cast<float>(blanks);
    } else {
        if (flags & (128 | 256)) {
            gs.horizontalScaling = 100;
            scalingSaved = true;
        }
        a = GetTextWidth(text);
        lineWidth = a;
    }
    const float c = a + indent;

    // Mode.
    float offset = 0;
    std::string prefix, suffix;
    switch (mode) {
    case 2:
        offset = boxWidth - c;
        break;
    case 4:
        offset = (boxWidth - c) / 2;
        break;
    case 64:
        if (blanks > 0) {
            const float extra = boxWidth - c - static_cast<float>(blanks) * b;
            prefix = FormatCoord(extra / static_cast<float>(blanks)) + " Tw ";
            suffix = " " + FormatNumber(gs.wordSpacing) + " Tw";
            lineWidth += extra;
        }
        break;
    case 128:
    case 256:
        // A text that measures nothing has nothing to compress or stretch.
        if (c > 0 && (boxWidth < c || mode == 256)) {
            prefix = FormatNumber(100 * boxWidth / c) + " Tz ";
            suffix = (boxWidth < c ? " " : "  ") + FormatNumber(savedScaling) + " Tz";
        }
        break;
    default:
        break;
    }
    offset += indent;

    // Box of the item, page space.
    const float descent = size * static_cast<float>(font.descent) / 1000;
    const float height = GetTextHeight();
    SetLastRect(scale * (x + offset), st_.pageHeight - scale * y + descent,
                scale * (x + offset + c),
                st_.pageHeight + descent + scale * (height * gs.lineSpacing - y));

    // The text object, in the text colour.
    const bool colourChanged = gs.text != gs.fill || gs.textSecondary != gs.fillSecondary;
    if (colourChanged)
        EmitFillColor(gs.text, gs.textSecondary);
    AddToContent("BT");
    AddToContent("/" + st_.resourcePrefix + gs.fontKey + " " + FormatNumber(size) + " Tf ");
    AddToContent("1 0 0 -1 " + FormatNumber(scale * (x + offset)) + " " + FormatCoord(y) + " Tm");
    AddToContent(prefix + "(" + EscapeString(text) + ") Tj" + suffix);
    AddToContent("ET");

    // Underline, overline and strike-through over the width of the line.
    if (gs.fontStyle & (4 | 8 | 16)) {
        AddToContent("q");
        if (gs.line != gs.text || gs.lineSecondary != gs.textSecondary)
            EmitStrokeColor(gs.text, gs.textSecondary);
        AddToContent(FormatNumber(size / 16) + " w ");
        AddToContent("1 0 0 1 " + FormatNumber(scale * (x + offset)) + " " + FormatCoord(y) +
                     " cm");
        const std::pair<std::int32_t, float> lines[] = {
            {4, size / 8}, {8, -0.8f * size}, {16, -0.3f * size}};
        for (const auto& [bit, d] : lines)
            if (gs.fontStyle & bit)
                AddToContent("0 " + FormatNumber(d) + " m " + FormatCoord(lineWidth) + " " +
                             FormatNumber(d) + " l S");
        AddToContent("Q");
    }

    // The fill colour again.
    if (colourChanged)
        EmitFillColor(gs.fill, gs.fillSecondary);

    // Current position: after the text (the alignment offset and indent do not count),
    // or the start of the next line.
    if (newLine) {
        gs.x = 0;
        gs.y = scale * y + scale * height * gs.lineSpacing;
    } else {
        gs.x = scale * (x + lineWidth);
        gs.y = scale * y;
    }

    // The scaling in force before the measurement.
    if (scalingSaved)
        gs.horizontalScaling = savedScaling;
}

} // namespace vorn::pdf
