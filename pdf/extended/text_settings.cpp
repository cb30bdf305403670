// Text settings (size, rendering mode, spacing, scaling) and text that flows from the current
// position: plain, raised, lowered or small, line by line, or along a circle.
#include <cmath>
#include <vector>

#include "pdf/detail/content_output.h"
#include "pdf/detail/document.h"
#include "pdf/detail/text_layout.h"
#include "pdf/detail/text_output.h"

namespace vorn::pdf {

namespace {

constexpr double kRadiansPerDegree = 0.0174532925199433;

// Restores the current Y and the font size when WriteText ends, also when it raises.
struct SizeAndLineGuard {
    GraphicsState& gs;
    float size, y;
    ~SizeAndLineGuard() {
        gs.fontSize = size;
        gs.y = y;
    }
};

} // namespace

void vbPDF::SetFontSize(float Points) {
    Document& impl = *document_;
    impl.graphics().current().fontSize = Points;
}

void vbPDF::SetTextMode(std::int32_t Mode) {
    Document& impl = *document_;
    if (Mode < -32768 || Mode > 32767)
        layout::Fail(impl, "SetTextMode", err::kOverflow);
    AddToContent(impl, std::to_string(Mode) + " Tr");
}

void vbPDF::SetWordSpacing(float w) {
    Document& impl = *document_;
    impl.graphics().current().wordSpacing = w;
    AddToContent(impl, impl.writer().FormatNumber(w) + " Tw");
}

void vbPDF::SetCharSpacing(float w) {
    Document& impl = *document_;
    impl.graphics().current().charSpacing = w;
    AddToContent(impl, impl.writer().FormatNumber(w) + " Tc");
}

void vbPDF::SetTextHorizontalScaling(float Percent) {
    Document& impl = *document_;
    impl.graphics().current().horizontalScaling = Percent;
    AddToContent(impl, impl.writer().FormatNumber(Percent) + " Tz");
}

void vbPDF::WriteText(const std::string& Text, std::int32_t TextStyle, float PercenteSize) {
    Document& impl = *document_;
    GraphicsState& gs = impl.graphics().current();
    if (gs.fontIndex <= 0 || static_cast<std::size_t>(gs.fontIndex) > impl.fonts().records().size())
        throw RuntimeError(err::kSubscript);
    const SizeAndLineGuard guard{gs, gs.fontSize, gs.y};
    const float k = impl.geometry().scale();
    const float size = gs.fontSize;
    float h = 0;
    if (TextStyle != 0) {
        h = GetTextHeight();
        gs.fontSize = size * PercenteSize / 100;
    }
    const float reduced = gs.fontSize;
    const auto d = static_cast<float>(
        impl.fonts().records()[static_cast<std::size_t>(gs.fontIndex - 1)].descent);
    float y = guard.y / k;
    if (TextStyle == 2)
        y = (guard.y - (size + reduced) * d / 1000) / k;
    else if (TextStyle == 1)
        y = (guard.y - reduced * d / 1000) / k - h / 2;
    // Styles above 3 are only resized: they keep the baseline of the line.
    std::string text = Text;
    PlaceText(impl, gs.x / k, y, 0, text, 0, 1, false);
}

void vbPDF::WriteTextLn(const std::string& Text) {
    Document& impl = *document_;
    const float k = impl.geometry().scale();
    std::string text = Text;
    PlaceText(impl, impl.graphics().current().x / k, impl.graphics().current().y / k, 0, text, 0, 1,
              true);
}

void vbPDF::DrawTextCircular(float x, float y, float Ray, const std::string& Text, float StartAngle,
                             std::int32_t Align) {
    Document& impl = *document_;
    const float k = impl.geometry().scale();
    if (!Text.empty()) {
        // Without a font the first character would raise inside its space, leaving it open.
        if (impl.graphics().current().fontIndex <= 0 ||
            static_cast<std::size_t>(impl.graphics().current().fontIndex) >
                impl.fonts().records().size())
            throw RuntimeError(err::kSubscript);
        const float u = Ray * static_cast<float>(kRadiansPerDegree);
        if (u == 0)
            layout::Fail(impl, "DrawTextCircular", err::kDivisionByZero);
        const float total = GetTextWidth(Text);
        float a = StartAngle;
        if ((Align & 7) == 2)
            a = StartAngle - total / u;
        else if ((Align & 7) == 4)
            a = StartAngle - total / (2 * u);

        // The middle angle of every character, computed first: an angle that is not a
        // finite number the rotation can take stops the call before anything is written.
        struct Glyph {
            char c;
            float middle;
        };
        std::vector<Glyph> glyphs;
        glyphs.reserve(Text.size());
        for (const char c : Text) {
            const float e = GetTextWidth(std::string(1, c)) / u;
            const float f = a + e / 2;
            const float turn = 270 - f;
            if (!std::isfinite(turn) || std::fabs(turn) >= 2147483647.0f)
                layout::Fail(impl, "DrawTextCircular", err::kOverflow);
            glyphs.push_back({c, f});
            a = a + e;
        }
        for (const Glyph& g : glyphs) {
            const auto radians = static_cast<float>(g.middle * kRadiansPerDegree);
            BeginSpace(static_cast<float>(x + Ray * std::cos(radians)),
                       static_cast<float>(y + Ray * std::sin(radians)), 1, 1, 270 - g.middle);
            std::string one(1, g.c);
            PlaceText(impl, 0, 0, 0, one, 0, 4, false);
            EndSpace();
        }
    }
    const float p = impl.geometry().pageHeight();
    SetLastRect(impl, k * (x - Ray), p - k * (y - Ray), k * (x + Ray), p - k * (y + Ray));
    SetXY(x, y);
}

} // namespace vorn::pdf
