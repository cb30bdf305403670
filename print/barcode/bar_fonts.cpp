#include "print/barcode/bar_fonts.h"

#include <algorithm>
#include <cstring>

namespace vorn::print::barcode {

namespace {

// Code 39: the characters in table order and their elements, n narrow and w wide.
constexpr char kCode39Chars[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ-. $/+%*";
constexpr const char* kCode39Patterns[] = {
    "nnnwwnwnn", "wnnwnnnnw", "nnwwnnnnw", "wnwwnnnnn", "nnnwwnnnw", "wnnwwnnnn", "nnwwwnnnn",
    "nnnwnnwnw", "wnnwnnwnn", "nnwwnnwnn", "wnnnnwnnw", "nnwnnwnnw", "wnwnnwnnn", "nnnnwwnnw",
    "wnnnwwnnn", "nnwnwwnnn", "nnnnnwwnw", "wnnnnwwnn", "nnwnnwwnn", "nnnnwwwnn", "wnnnnnnww",
    "nnwnnnnww", "wnwnnnnwn", "nnnnwnnww", "wnnnwnnwn", "nnwnwnnwn", "nnnnnnwww", "wnnnnnwwn",
    "nnwnnnwwn", "nnnnwnwwn", "wwnnnnnnw", "nwwnnnnnw", "wwwnnnnnn", "nwnnwnnnw", "wwnnwnnnn",
    "nwwnwnnnn", "nwnnnnwnw", "wwnnnnwnn", "nwwnnnwnn", "nwnwnwnnn", "nwnwnnnwn", "nwnnnwnwn",
    "nnnwnwnwn", "nwnnwnwnn",
};

// Interleaved 2 of 5: the five elements of each digit.
constexpr const char* kItfDigits[] = {"nnwwn", "wnnnw", "nwnnw", "wwnnn", "nnwnw",
                                      "wnwnn", "nwwnn", "nnnww", "wnnwn", "nwnwn"};

// Code 128: element widths in modules of the symbol values 0 to 106.
constexpr const char* kCode128Patterns[] = {
    "212222", "222122", "222221", "121223", "121322", "131222", "122213", "122312", "132212",
    "221213", "221312", "231212", "112232", "122132", "122231", "113222", "123122", "123221",
    "223211", "221132", "221231", "213212", "223112", "312131", "311222", "321122", "321221",
    "312212", "322112", "322211", "212123", "212321", "232121", "111323", "131123", "131321",
    "112313", "132113", "132311", "211313", "231113", "231311", "112133", "112331", "132131",
    "113123", "113321", "133121", "313121", "211331", "231131", "213113", "213311", "213131",
    "311123", "311321", "331121", "312113", "312311", "332111", "314111", "221411", "431111",
    "111224", "111422", "121124", "121421", "141122", "141221", "112214", "112412", "122114",
    "122411", "142112", "142211", "241211", "221114", "413111", "241112", "134111", "111242",
    "121142", "121241", "114212", "124112", "124211", "411212", "421112", "421211", "212141",
    "214121", "412121", "111143", "111341", "131141", "114113", "114311", "411113", "411311",
    "113141", "114131", "311141", "411131", "211412", "211214", "211232", "2331112",
};

void AddTwoWidth(std::vector<int>& out, const char* pattern, const BarFontSize& size) {
    for (const char* p = pattern; *p; ++p)
        out.push_back(*p == 'w' ? size.wide : size.narrow);
}

void Code39Glyph(std::vector<int>& out, unsigned char c, const BarFontSize& size) {
    const char* at = c ? std::strchr(kCode39Chars, c) : nullptr;
    if (!at)
        return;
    AddTwoWidth(out, kCode39Patterns[at - kCode39Chars], size);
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
    const char* bars = kItfDigits[v / 10];
    const char* spaces = kItfDigits[v % 10];
    for (int k = 0; k < 5; ++k) {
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
    for (const char* p = kCode128Patterns[v]; *p; ++p)
        out.push_back((*p - '0') * size.narrow);
}

// Calls f(line) for each line of the text (CR LF or LF ends a line).
template <typename F>
void ForEachLine(std::string_view text, F f) {
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = text.find('\n', start);
        std::string_view line = text.substr(start, end == std::string_view::npos ? text.npos : end - start);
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
    for (unsigned char c : line) {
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
    ForEachLine(text, [&](std::string_view line) {
        int left = x;
        bool bar = true;
        for (int w : BarElements(font, line, size)) {
            if (bar)
                canvas.FillRect(left, top, w, size.lineHeight, color);
            left += w;
            bar = !bar;
        }
        top += size.lineHeight;
    });
}

} // namespace vorn::print::barcode
