// Text output and measurement in the current font.
#include "pdf/detail/text_output.h"
#include "pdf/detail/content_output.h"
#include "pdf/detail/document.h"

namespace vorn::pdf {

namespace {

void DrawTextDecorations(Document& doc, float startPoints, float y, float lineWidth);

} // namespace

float MeasureText(const Document& doc, std::string_view text, std::int32_t fontIndex, float size) {
    if (fontIndex <= 0)
        return 0;
    if (static_cast<std::size_t>(fontIndex) > doc.fonts().records().size())
        throw RuntimeError(err::kSubscript);
    const auto& widths = doc.fonts().records()[static_cast<std::size_t>(fontIndex - 1)].widths;
    const GraphicsState& gs = doc.graphics().current();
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
    return width * gs.horizontalScaling / 100 / doc.geometry().scale();
}

float vbPDF::GetTextWidth(const std::string& Phrase) const {
    const Document& impl = *document_;
    return MeasureText(impl, Phrase, impl.graphics().current().fontIndex,
                       impl.graphics().current().fontSize);
}

float vbPDF::GetTextHeight() const {
    const Document& impl = *document_;
    const std::int32_t index = impl.graphics().current().fontIndex;
    if (index <= 0 || static_cast<std::size_t>(index) > impl.fonts().records().size())
        return 0;
    return impl.graphics().current().fontSize *
           impl.fonts().records()[static_cast<std::size_t>(index - 1)].lineHeight / 1000 /
           impl.geometry().scale();
}

void vbPDF::DrawText(float x, float y, const std::string& Text, std::int32_t Align) {
    Document& impl = *document_;
    std::string text = Text;
    PlaceText(impl, x, y, 0, text, 0, Align & 7, false);
}

namespace {

// A text line as measured and aligned for PlaceText (user units).
struct LinePlacement {
    float glyphs = 0;     // the glyphs' width (without blanks under justification)
    float blankWidth = 0; // one blank's width under justification
    float lineWidth = 0;  // the drawn line, for the decorations and the next position
    std::int64_t blanks = 0;
    float width = 0;            // glyphs and indent
    float offset = 0;           // from x to the line's start
    std::string prefix, suffix; // word-spacing or scaling operators around the string
};

// Justification measures glyphs and blanks apart, with double blanks and a last blank gone
// from the text.
void MeasureJustified(const FontRecord& font, const GraphicsState& gs, float scale,
                      std::string& text, LinePlacement& p) {
    std::string::size_type at;
    while ((at = text.find("  ")) != std::string::npos)
        text.erase(at, 1);
    if (!text.empty() && text.back() == ' ')
        text.pop_back();
    const float unit = gs.fontSize / 1000 * gs.horizontalScaling / 100 / scale;
    for (const char c : text) {
        const auto code = static_cast<unsigned char>(c);
        if (code == 32)
            ++p.blanks;
        else
            p.glyphs += static_cast<float>(font.widths[code]) * unit;
    }
    p.blankWidth = static_cast<float>(font.widths[32]) * unit;
    p.lineWidth = p.glyphs + p.blankWidth * static_cast<float>(p.blanks);
}

// The offset and operators of an alignment mode (2 right, 4 centre, 64 justify, 128 shrink
// to fit, 256 fit), given the width to fill and the scaling in force before the call.
void AlignLine(const Document& e, std::int32_t mode, float boxWidth, float wordSpacing,
               float savedScaling, LinePlacement& p) {
    const float c = p.width;
    switch (mode) {
    case 2:
        p.offset = boxWidth - c;
        break;
    case 4:
        p.offset = (boxWidth - c) / 2;
        break;
    case 64:
        if (p.blanks > 0) {
            const float extra = boxWidth - c - static_cast<float>(p.blanks) * p.blankWidth;
            p.prefix = FormatCoord(e, extra / static_cast<float>(p.blanks)) + " Tw ";
            p.suffix = " " + e.writer().FormatNumber(wordSpacing) + " Tw";
            p.lineWidth += extra;
        }
        break;
    case 128:
    case 256:
        // A text that measures nothing has nothing to compress or stretch.
        if (c > 0 && (boxWidth < c || mode == 256)) {
            p.prefix = e.writer().FormatNumber(100 * boxWidth / c) + " Tz ";
            p.suffix = (boxWidth < c ? " " : "  ") + e.writer().FormatNumber(savedScaling) + " Tz";
        }
        break;
    default:
        break;
    }
}

} // namespace

void PlaceText(Document& doc, float x, float y, float boxWidth, std::string& text, float indent,
               std::int32_t flags, bool newLine) {
    GraphicsState& gs = doc.graphics().current();
    if (gs.fontIndex <= 0 || static_cast<std::size_t>(gs.fontIndex) > doc.fonts().records().size())
        throw RuntimeError(err::kSubscript);
    const FontRecord& font = doc.fonts().records()[static_cast<std::size_t>(gs.fontIndex - 1)];
    const float scale = doc.geometry().scale();
    const float size = gs.fontSize;

    // Measurement; fitting measures at 100 % scaling.
    LinePlacement p;
    bool scalingSaved = false;
    const float savedScaling = gs.horizontalScaling;
    if (flags & 64) {
        MeasureJustified(font, gs, scale, text, p);
    } else {
        if (flags & (128 | 256)) {
            gs.horizontalScaling = 100;
            scalingSaved = true;
        }
        p.glyphs = doc.owner().GetTextWidth(text);
        p.lineWidth = p.glyphs;
    }
    p.width = p.glyphs + indent;
    AlignLine(doc, flags & 455, boxWidth, gs.wordSpacing, savedScaling, p);
    p.offset += indent;

    // Box of the item, page space.
    const float descent = size * static_cast<float>(font.descent) / 1000;
    const float height = doc.owner().GetTextHeight();
    SetLastRect(doc, scale * (x + p.offset), doc.geometry().pageHeight() - scale * y + descent,
                scale * (x + p.offset + p.width),
                doc.geometry().pageHeight() + descent + scale * (height * gs.lineSpacing - y));

    // The text object, in the text colour.
    const bool colourChanged = gs.text != gs.fill || gs.textSecondary != gs.fillSecondary;
    if (colourChanged)
        EmitFillColor(doc, gs.text, gs.textSecondary);
    AddToContent(doc, "BT");
    AddToContent(doc, "/" + doc.props().resourcePrefix() + gs.fontKey + " " +
                          doc.writer().FormatNumber(size) + " Tf ");
    AddToContent(doc, "1 0 0 -1 " + doc.writer().FormatNumber(scale * (x + p.offset)) + " " +
                          FormatCoord(doc, y) + " Tm");
    AddToContent(doc, p.prefix + "(" + ObjectWriter::EscapeString(text) + ") Tj" + p.suffix);
    AddToContent(doc, "ET");
    if (gs.fontStyle & (4 | 8 | 16))
        DrawTextDecorations(doc, scale * (x + p.offset), y, p.lineWidth);

    // The fill colour again.
    if (colourChanged)
        EmitFillColor(doc, gs.fill, gs.fillSecondary);

    // Current position: after the text (the alignment offset and indent do not count),
    // or the start of the next line.
    if (newLine) {
        gs.x = 0;
        gs.y = scale * y + scale * height * gs.lineSpacing;
    } else {
        gs.x = scale * (x + p.lineWidth);
        gs.y = scale * y;
    }

    // The scaling in force before the measurement.
    if (scalingSaved)
        gs.horizontalScaling = savedScaling;
}

namespace {

void DrawTextDecorations(Document& doc, float startPoints, float y, float lineWidth) {
    // Underline, overline and strike-through over the width of the line.
    GraphicsState& gs = doc.graphics().current();
    const float size = gs.fontSize;
    AddToContent(doc, "q");
    if (gs.line != gs.text || gs.lineSecondary != gs.textSecondary)
        EmitStrokeColor(doc, gs.text, gs.textSecondary);
    AddToContent(doc, doc.writer().FormatNumber(size / 16) + " w ");
    AddToContent(doc, "1 0 0 1 " + doc.writer().FormatNumber(startPoints) + " " +
                          FormatCoord(doc, y) + " cm");
    const std::pair<std::int32_t, float> lines[] = {
        {4, size / 8}, {8, -0.8f * size}, {16, -0.3f * size}};
    for (const auto& [bit, d] : lines)
        if (gs.fontStyle & bit)
            AddToContent(doc, "0 " + doc.writer().FormatNumber(d) + " m " +
                                  FormatCoord(doc, lineWidth) + " " + doc.writer().FormatNumber(d) +
                                  " l S");
    AddToContent(doc, "Q");
}

} // namespace

} // namespace vorn::pdf
