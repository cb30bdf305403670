// Colours, line styles and transparency: the fill, line and text colours, line cap, join and
// miter limit, dash patterns, and the opacity and blend-mode graphics states (one ExtGState
// object per value and document, written at the first use).
#include <array>

#include "pdf/detail/content_output.h"
#include "pdf/detail/document.h"
#include "pdf/lexical.h"

namespace vorn::pdf {

namespace {

constexpr std::array<const char*, 16> kBlendModes = {
    "Normal",     "Multiply",   "Screen",    "Overlay",   "Darken",     "Lighten",
    "ColorDodge", "ColorBurn",  "HardLight", "SoftLight", "Difference", "Exclusion",
    "Hue",        "Saturation", "Color",     "Luminosity"};

std::int32_t Clamp(std::int32_t v, std::int32_t low, std::int32_t high) {
    return v < low ? low : v > high ? high : v;
}

// Notes a colour that names a pattern, so that EndDoc can tell whether it was defined.
void NotePattern(DrawingResources& drawing, const ColorSpec& spec, const std::string& secondary) {
    if (spec.empty() || spec[0] == '#' || spec[0] == '@' || spec[0] == '%')
        return;
    drawing.NoteUsedPattern(spec, !secondary.empty());
}

} // namespace

// Fill or line colour: written at once and kept as the current one.
static void SetPathColor(Document& pdf, const std::string& color, bool stroke) {
    GraphicsState& gs = pdf.graphics().current();
    if (pdf.content().uncolouredTiling())
        return;
    if (color.empty()) {
        (stroke ? gs.lineDisabled : gs.fillDisabled) = true;
        return;
    }
    std::string spec = color, secondary;
    ParseColor(pdf, spec, secondary);
    NotePattern(pdf.drawing(), spec, secondary);
    if (stroke)
        EmitStrokeColor(pdf, spec, secondary);
    else
        EmitFillColor(pdf, spec, secondary);
    (stroke ? gs.line : gs.fill) = spec;
    (stroke ? gs.lineSecondary : gs.fillSecondary) = secondary;
}

void vbPDF::SetColorFill(const std::string& Color) {
    Document& impl = *document_;
    SetPathColor(impl, Color, false);
}

void vbPDF::SetColorLine(const std::string& Color) {
    Document& impl = *document_;
    SetPathColor(impl, Color, true);
}

void vbPDF::SetColorText(const std::string& Color) {
    Document& impl = *document_;
    if (impl.content().uncolouredTiling())
        return;
    if (Color.empty()) {
        impl.graphics().current().textDisabled = true;
        return;
    }
    std::string spec = Color, secondary;
    ParseColor(impl, spec, secondary);
    NotePattern(impl.drawing(), spec, secondary);
    impl.graphics().current().text = spec;
    impl.graphics().current().textSecondary = secondary;
    impl.graphics().current().textDisabled = false;
}

void vbPDF::SetLineStyle(std::int32_t Style, float MiterLimit) {
    Document& impl = *document_;
    const std::int64_t cap = lexical::RoundHalfEven(static_cast<double>(Style & 112) / 32.0);
    const std::int64_t join = lexical::RoundHalfEven(static_cast<double>(Style & 7) / 2.0);
    AddToContent(impl, std::to_string(cap) + " J");
    AddToContent(impl, std::to_string(join) + " j");
    if (MiterLimit >= 1)
        AddToContent(impl, impl.writer().FormatNumber(MiterLimit) + " M");
}

void vbPDF::SetDash(const std::string& Pattern, float Phase) {
    Document& impl = *document_;
    const std::string pattern = lexical::UpperAscii(lexical::TrimBlanks(Pattern));
    const std::string dash = FormatCoord(impl, 0.1f), dot = FormatCoord(impl, 0.05f);
    std::string lengths;
    if (pattern.empty() || pattern == "SOLID") {
        Phase = 0;
    } else if (pattern == "DASH") {
        lengths = dash;
    } else if (pattern == "DOT") {
        lengths = dot;
    } else if (pattern == "DASHDOT") {
        lengths = dash + " " + dot + " " + dot + " " + dot;
    } else if (pattern == "DASHDOTDOT") {
        lengths = dash;
        for (int i = 0; i < 5; ++i)
            lengths += " " + dot;
    } else {
        // A negative length, or only zero lengths, would make an invalid dash array: such a
        // pattern is recorded as an error and the line drawn solid.
        bool negative = false, allZero = true;
        for (const std::string& part : SplitText(pattern, ";")) {
            const auto length = static_cast<float>(lexical::LeadingNumber(part));
            const std::string text = FormatCoord(impl, length);
            negative = negative || text[0] == '-';
            allZero = allZero && text == "0";
            lengths += " " + text;
        }
        if (negative || allZero) {
            impl.errors().Record("SetDash", "", err::kInvalidCall, ErrorText(err::kInvalidCall));
            lengths.clear();
            Phase = 0;
        }
    }
    AddToContent(impl, "[" + lengths + " ] " + FormatCoord(impl, Phase) + " d");
}

// One opacity or blend graphics state: the object at the first use of the value, then its
// name in the content. Ignored under PDF/A, which forbids transparency.
static void UseGraphicsState(Document& pdf, GraphicsStateKind kind, std::int32_t value,
                             const std::string& name, const std::string& objectText) {
    if (pdf.drawing().MarkWritten(kind, value)) {
        const std::int32_t n = pdf.writer().StartObject(0);
        pdf.writer().WriteLine(objectText);
        pdf.writer().WriteEndObj();
        pdf.drawing().AddExtGState("/" + name + " " + std::to_string(n) + " 0 R ");
    }
    AddToContent(pdf, "/" + name + " gs");
    pdf.writer().RequireVersion(1);
}

// Opacity of fill and stroke ("GS_", /ca and /CA), fill ("GSF_", /ca) or stroke ("GSL_", /CA).
static void SetOpacity(Document& pdf, std::int32_t value, const char* tag, bool fill, bool stroke) {
    if (pdf.writer().pdfa())
        return;
    const std::int32_t v = Clamp(value, 0, 100);
    const std::string a = pdf.writer().FormatNumber(static_cast<float>(v) / 100.0f);
    const GraphicsStateKind kind = fill && stroke ? GraphicsStateKind::Alpha
                                   : fill         ? GraphicsStateKind::AlphaFill
                                                  : GraphicsStateKind::AlphaLine;
    std::string text = "<</Type /ExtGState ";
    if (fill)
        text += "/ca " + a + " ";
    if (stroke)
        text += "/CA " + a + " ";
    UseGraphicsState(pdf, kind, v, pdf.props().resourcePrefix() + tag + std::to_string(v),
                     text + "/BM /Normal >>");
}

void vbPDF::SetAlpha(std::int32_t value) {
    Document& impl = *document_;
    SetOpacity(impl, value, "GS_", true, true);
}

void vbPDF::SetAlphaFill(std::int32_t value) {
    Document& impl = *document_;
    SetOpacity(impl, value, "GSF_", true, false);
}

void vbPDF::SetAlphaLine(std::int32_t value) {
    Document& impl = *document_;
    SetOpacity(impl, value, "GSL_", false, true);
}

void vbPDF::SetBlend(std::int32_t Mode) {
    Document& impl = *document_;
    if (impl.writer().pdfa())
        return;
    const std::int32_t m = Clamp(Mode, 0, 15);
    UseGraphicsState(impl, GraphicsStateKind::Blend, m,
                     impl.props().resourcePrefix() + "GSB_" + std::to_string(m),
                     std::string("<</Type /ExtGState /BM /") +
                         kBlendModes[static_cast<std::size_t>(m)] + " >>");
}

} // namespace vorn::pdf
