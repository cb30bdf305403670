#include "print/barcode/bar_fonts.h"

#include <algorithm>

#include "platform/bar_patterns.h"

namespace vorn::print::barcode {

namespace {

using platform::bars::kCode128Patterns;
using platform::bars::kCode39Chars;
using platform::bars::kCode39Patterns;
using platform::bars::kItfDigits;

void AddTwoWidth(std::vector<int>& out, std::string_view pattern, const BarFontSize& size) {
    for (const char p : pattern)
        out.push_back(p == 'w' ? size.wide : size.narrow);
}

void Code39Glyph(std::vector<int>& out, unsigned char c, const BarFontSize& size) {
    const std::size_t at = kCode39Chars.find(static_cast<char>(c));
    if (at == std::string_view::npos)
        return;
    AddTwoWidth(out, kCode39Patterns[at], size);
    out.push_back(size.narrow); // the gap between characters
}

void ItfGlyph(std::vector<int>& out, unsigned char c, const BarFontSize& size) {
    if (c == 201) { // start: narrow bar, space, bar, space
        AddTwoWidth(out, "nnnn", size);
        return;
    }
    if (c == 202) { // stop: wide bar, narrow space, narrow bar
        AddTwoWidth(out, "wnn", size);
        return;
    }
    int v;
    if (c >= 33 && c <= 126)
        v = c - 33;
    else if (c >= 195 && c <= 200)
        v = c - 101;
    else
        return;
    const std::string_view bars = kItfDigits[static_cast<std::size_t>(v / 10)];
    const std::string_view spaces = kItfDigits[static_cast<std::size_t>(v % 10)];
    for (std::size_t k = 0; k < 5; ++k) {
        out.push_back(bars[k] == 'w' ? size.wide : size.narrow);
        out.push_back(spaces[k] == 'w' ? size.wide : size.narrow);
    }
}

void Code128Glyph(std::vector<int>& out, unsigned char c, const BarFontSize& size) {
    int v;
    if (c >= 32 && c <= 126)
        v = c - 32;
    else if (c >= 200 && c <= 211)
        v = c - 105;
    else
        return;
    for (const char p : kCode128Patterns[static_cast<std::size_t>(v)])
        out.push_back((p - '0') * size.narrow);
}

// Calls f(line) for each line of the text (CR LF or LF ends a line).
template <typename F> void ForEachLine(std::string_view text, F f) {
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = text.find('\n', start);
        std::string_view line =
            text.substr(start, end == std::string_view::npos ? text.npos : end - start);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        f(line);
        if (end == std::string_view::npos)
            break;
        start = end + 1;
    }
}

} // namespace

std::vector<int> BarElements(BarFont font, std::string_view line, const BarFontSize& size) {
    std::vector<int> out;
    for (const char glyph : line) {
        const auto c = static_cast<unsigned char>(glyph);
        // Each glyph starts with a bar; a glyph that ends on a bar (the stops) is followed by
        // nothing in these fonts, so a later glyph's bar joins it only after a zero space.
        if (out.size() % 2 == 1)
            out.push_back(0);
        switch (font) {
        case BarFont::Code39:
            Code39Glyph(out, c, size);
            break;
        case BarFont::Itf:
            ItfGlyph(out, c, size);
            break;
        case BarFont::Code128:
            Code128Glyph(out, c, size);
            break;
        }
    }
    return out;
}

TextExtent MeasureBarText(BarFont font, std::string_view text, const BarFontSize& size) {
    TextExtent e;
    ForEachLine(text, [&](std::string_view line) {
        int width = 0;
        for (int w : BarElements(font, line, size))
            width += w;
        e.width = std::max(e.width, width);
        e.height += size.lineHeight;
    });
    return e;
}

void DrawBarText(Raster& canvas, int x, int y, BarFont font, std::string_view text,
                 const BarFontSize& size, Rgb color) {
    int top = y;
    std::vector<std::uint8_t> mask;
    ForEachLine(text, [&](std::string_view line) {
        // The line's bars as a mask of its columns, filled in one pass over each row.
        mask.clear();
        bool bar = true;
        for (int w : BarElements(font, line, size)) {
            if (w > 0)
                mask.insert(mask.end(), static_cast<std::size_t>(w), bar ? 0xFF : 0);
            bar = !bar;
        }
        canvas.FillMasked(x, top, mask, size.lineHeight, color);
        top += size.lineHeight;
    });
}

} // namespace vorn::print::barcode
