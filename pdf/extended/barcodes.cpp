// Vector barcodes: EAN-13, EAN-8, Code 39 (full ASCII), Interleaved 2 of 5, POSTNET and
// Code 128 (code sets B and C) drawn as path operators into the open content, with their check
// characters and optional human-readable text. Sizes are given in points times the zoom
// factor and turned into user units; every result is a width in user units.
#include <algorithm>
#include <array>
#include <initializer_list>
#include <string_view>
#include <vector>

#include "pdf/detail/barcode_drawers.h"
#include "pdf/detail/content_output.h"
#include "pdf/detail/document.h"
#include "platform/bar_patterns.h"

namespace vorn::pdf {

namespace {

constexpr std::string_view kCourier = "CourierNew";

float ClampZoom(float z) { return std::clamp(z, 0.8f, 2.0f); }

// The digit at a 0-based position; a missing character or a non-digit counts as 0.
int DigitAt(const std::string& s, std::size_t i) {
    return i < s.size() && s[i] >= '0' && s[i] <= '9' ? s[i] - '0' : 0;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// EAN number set A (odd parity); set B is set C read backwards and set C is set A inverted.
constexpr std::array<std::string_view, 10> kEanA = {"0001101", "0011001", "0010011", "0111101",
                                                    "0100011", "0110001", "0101111", "0111011",
                                                    "0110111", "0001011"};
// Parity of digits 2 to 7 of an EAN-13 by its first digit ('B' = even parity).
constexpr std::array<std::string_view, 10> kEanParity = {"AAAAAA", "AABABB", "AABBAB", "AABBBA",
                                                         "ABAABB", "ABBAAB", "ABBBAA", "ABABAB",
                                                         "ABABBA", "ABBABA"};

std::string EanSetC(int digit) {
    std::string c(kEanA[static_cast<std::size_t>(digit)]);
    for (char& m : c)
        m = m == '1' ? '0' : '1';
    return c;
}

std::string EanSet(char set, int digit) {
    if (set == 'A')
        return std::string(kEanA[static_cast<std::size_t>(digit)]);
    std::string c = EanSetC(digit);
    if (set == 'B')
        std::reverse(c.begin(), c.end());
    return c;
}

using platform::bars::kCode128Patterns;
using platform::bars::kCode39Chars;
using platform::bars::kCode39Patterns;
using platform::bars::kItfDigits;

// The full-ASCII pair of a character of codes 0..127 that is not a Code 39 character itself.
std::string Code39Pair(unsigned char c) {
    if (c == 0)
        return "%U";
    if (c <= 26)
        return std::string("$") + static_cast<char>('A' + c - 1);
    if (c <= 31)
        return std::string("%") + static_cast<char>('A' + c - 27);
    if (c >= 'a' && c <= 'z')
        return std::string("+") + static_cast<char>(c - 'a' + 'A');
    if (c >= '!' && c <= ',')
        return std::string("/") + static_cast<char>('A' + c - '!');
    if (c == ':')
        return "/Z";
    if (c >= ';' && c <= '?')
        return std::string("%") + static_cast<char>('F' + c - ';');
    if (c == '@')
        return "%V";
    if (c >= '[' && c <= '_')
        return std::string("%") + static_cast<char>('K' + c - '[');
    if (c == '`')
        return "%W";
    if (c >= '{' && c <= 127)
        return std::string("%") + static_cast<char>('P' + c - '{');
    return {};
}

// POSTNET: full (1) and half (0) bars of each digit.
constexpr std::array<std::string_view, 10> kPostnet = {"11000", "00011", "00101", "00110", "01001",
                                                       "01010", "01100", "10001", "10010", "10100"};

} // namespace

// ---- Shared pieces ----

namespace {

// One filled rectangle (user units).
void BarRectangle(Document& pdf, float x, float y, float width, float height) {
    AddToContent(pdf, FormatCoord(pdf, x) + " " + FormatCoord(pdf, y) + " " +
                          FormatCoord(pdf, width) + " " + FormatCoord(pdf, height) + " re f*");
}

// The bar height: Height less the text gap, or the default; never below one narrow width.
float BarHeight(const Document& pdf, float Height, float textGap, float defaultPoints, float z,
                float narrow) {
    const float h = Height != 0 ? Height - textGap : defaultPoints * z / pdf.geometry().scale();
    return h <= 0 ? narrow : h;
}

// The modules of an EAN symbol from its left guard to its right guard, 'g' for the dark
// modules of the guards (drawn longer under a text); answers the width with quiet zones.
float DrawEanModules(Document& pdf, const std::string& modules, float x, float y, float module,
                     float barHeight, float textGap) {
    float at = x + 11 * module;
    for (const char m : modules) {
        if (m != '0')
            BarRectangle(pdf, at, y, module, m == 'g' ? barHeight + textGap : barHeight);
        at += module;
    }
    return (11 + static_cast<float>(modules.size()) + 7) * module;
}

} // namespace

float vbPDF::DrawBarCode(std::int32_t BarCodeType, const std::string& code, float x, float y,
                         bool ShowCode, float ZoomFactor, float Height, bool AddCheck) {
    Document& impl = *document_;
    if (BarCodeType < 0 || BarCodeType > 5)
        return 0;
    if (ShowCode)
        PushState(impl);
    float width = 0;
    switch (BarCodeType) {
    case 0:
        width = DrawEan13(impl, code, x, y, ShowCode, ZoomFactor, Height);
        break;
    case 1:
        width = DrawCode39(impl, code, x, y, ShowCode, ZoomFactor, Height, AddCheck);
        break;
    case 2:
        width = DrawInterleaved2of5(impl, code, x, y, ShowCode, ZoomFactor, Height, AddCheck);
        break;
    case 3:
        width = DrawPostnet(impl, code, x, y, ShowCode, ZoomFactor);
        break;
    case 4:
        width = DrawCode128(impl, code, x, y, ShowCode, ZoomFactor, Height);
        break;
    default:
        width = DrawEan8(impl, code, x, y, ShowCode, ZoomFactor, Height);
        break;
    }
    if (ShowCode)
        PopState(impl);
    return width;
}

// ---- EAN ----

namespace {

// A text group under an EAN symbol: digits [from, from + count) at x + at modules.
struct EanText {
    std::size_t from, count;
    float at;
    std::int32_t align;
};

// An EAN symbol of the digits (check digit last): the left half from digit `first` in the
// number sets given, the rest in set C, and the text groups under it.
float DrawEanSymbol(Document& pdf, const std::vector<int>& digits, std::size_t first,
                    std::string_view leftSets, float x, float y, bool ShowCode, float ZoomFactor,
                    float Height, float defaultHeight, std::initializer_list<EanText> texts) {
    const float z = ClampZoom(ZoomFactor);
    const float X = 0.936f * z / pdf.geometry().scale();
    const float t = ShowCode ? 4.68f * z / pdf.geometry().scale() : 0;
    const float h = BarHeight(pdf, Height, t, defaultHeight, z, X);
    std::string modules = "g0g";
    for (std::size_t i = 0; i < leftSets.size(); ++i)
        modules += EanSet(leftSets[i], digits[first + i]);
    modules += "0g0g0";
    for (std::size_t i = first + leftSets.size(); i < digits.size(); ++i)
        modules += EanSetC(digits[i]);
    modules += "g0g";
    const float width = DrawEanModules(pdf, modules, x, y, X, h, t);
    if (ShowCode) {
        std::string text;
        for (const int v : digits)
            text += static_cast<char>('0' + v);
        pdf.owner().SetFont(std::string(kCourier), 10.08f * z, 0, 0);
        for (const EanText& part : texts)
            pdf.owner().DrawText(x + part.at * X, y + h + 1.6f * t,
                                 text.substr(part.from, part.count), part.align);
    }
    return width;
}

// The data digits and the check digit of weights `odd` and `even` (positions from 1).
std::vector<int> EanDigits(const std::string& code, std::size_t count, int odd, int even) {
    std::vector<int> d;
    int sum = 0;
    for (std::size_t i = 0; i < count; ++i) {
        d.push_back(DigitAt(code, i));
        sum += d.back() * (i % 2 == 0 ? odd : even);
    }
    d.push_back((10 - sum % 10) % 10);
    return d;
}

} // namespace

float DrawEan13(Document& doc, const std::string& code, float x, float y, bool ShowCode,
                float ZoomFactor, float Height) {
    const std::vector<int> d = EanDigits(code, 12, 1, 3);
    return DrawEanSymbol(doc, d, 1, kEanParity[static_cast<std::size_t>(d[0])], x, y, ShowCode,
                         ZoomFactor, Height, 64.8f, {{0, 1, 3, 1}, {1, 6, 35, 4}, {7, 6, 82, 4}});
}

float DrawEan8(Document& doc, const std::string& code, float x, float y, bool ShowCode,
               float ZoomFactor, float Height) {
    const std::vector<int> d = EanDigits(code, 7, 3, 1);
    return DrawEanSymbol(doc, d, 0, "AAAA", x, y, ShowCode, ZoomFactor, Height, 48.96f,
                         {{0, 4, 28, 4}, {4, 4, 61, 4}});
}

// ---- Interleaved 2 of 5 ----

float DrawInterleaved2of5(Document& doc, const std::string& code, float x, float y, bool ShowCode,
                          float ZoomFactor, float Height, bool AddCheck) {
    const float z = ClampZoom(ZoomFactor);
    const float N = 0.72f * z / doc.geometry().scale();
    const float t = ShowCode ? 4.68f * z / doc.geometry().scale() : 0;
    const float h = BarHeight(doc, Height, t, 14.4f, z, N);
    std::string digits;
    for (std::size_t i = 0; i < code.size(); ++i)
        digits += static_cast<char>('0' + DigitAt(code, i));
    if (AddCheck) {
        int sum = 0;
        for (std::size_t k = 0; k < digits.size(); ++k)
            sum += (digits[digits.size() - 1 - k] - '0') * (k % 2 == 0 ? 3 : 1);
        digits += static_cast<char>('0' + (10 - sum % 10) % 10);
    }
    if (digits.size() % 2 != 0)
        digits.insert(digits.begin(), '0');

    float at = x + 5 * N;
    const auto bar = [&](bool wide) {
        const float w = wide ? 3 * N : N;
        BarRectangle(doc, at, y, w, h);
        at += w;
    };
    const auto space = [&](bool wide) { at += wide ? 3 * N : N; };
    bar(false), space(false), bar(false), space(false);
    for (std::size_t i = 0; i + 1 < digits.size(); i += 2) {
        const std::string_view bars = kItfDigits[static_cast<std::size_t>(digits[i] - '0')];
        const std::string_view spaces = kItfDigits[static_cast<std::size_t>(digits[i + 1] - '0')];
        for (std::size_t k = 0; k < 5; ++k) {
            bar(bars[k] == 'w');
            space(spaces[k] == 'w');
        }
    }
    bar(true), space(false), bar(false);
    const float width = at + 5 * N - x;
    if (ShowCode) {
        doc.owner().SetFont(std::string(kCourier), 10.08f * z, 0, 0);
        doc.owner().DrawText(x + width / 2, y + h + 1.6f * t, code, 4);
    }
    return width;
}

// ---- POSTNET ----

float DrawPostnet(Document& doc, const std::string& code, float x, float y, bool ShowCode,
                  float ZoomFactor) {
    const float z = ClampZoom(ZoomFactor);
    const float unit = z / doc.geometry().scale();
    const float barWidth = 1.44f * unit, pitch = 3.6f * unit;
    const float full = 9 * unit, half = 3.6f * unit;
    const float t = ShowCode ? 4.68f * unit : 0;
    std::vector<int> digits;
    for (std::size_t i = 0; i < 5; ++i)
        digits.push_back(DigitAt(code, i));
    if (code.size() == 10)
        for (std::size_t i = 6; i < 10; ++i)
            digits.push_back(DigitAt(code, i));
    int sum = 0;
    for (const int d : digits)
        sum += d;
    digits.push_back((10 - sum % 10) % 10);

    std::string bars = "1";
    for (const int d : digits)
        bars += kPostnet[static_cast<std::size_t>(d)];
    bars += "1";
    float at = x + 5 * barWidth;
    for (const char b : bars) {
        if (b == '1')
            BarRectangle(doc, at, y, barWidth, full);
        else
            BarRectangle(doc, at, y + full - half, barWidth, half);
        at += pitch;
    }
    const float width = at + 5 * barWidth - x;
    if (ShowCode) {
        doc.owner().SetFont(std::string(kCourier), 10.08f * z, 0, 0);
        doc.owner().DrawText(x + width / 2, y + 14.4f * unit + t, code, 4);
    }
    return width;
}

// ---- Code 39 ----

float DrawCode39(Document& doc, const std::string& code, float x, float y, bool ShowCode,
                 float ZoomFactor, float Height, bool AddCheck) {
    // The Code 39 characters the code expands into; characters above 127 have no full-ASCII
    // pair, so such a code draws nothing.
    std::string expanded;
    for (const char ch : code) {
        const auto c = static_cast<unsigned char>(ch);
        if (c > 127)
            return 0;
        if (kCode39Chars.find(ch) != std::string_view::npos)
            expanded += ch;
        else
            expanded += Code39Pair(c);
    }
    const float z = ClampZoom(ZoomFactor);
    const float N = 0.72f * z / doc.geometry().scale();
    const float t = ShowCode ? 4.68f * z / doc.geometry().scale() : 0;
    const float h = BarHeight(doc, Height, t, 14.4f, z, N);

    std::string symbol = "*" + expanded;
    if (AddCheck) {
        std::size_t sum = 0;
        for (const char ch : expanded)
            if (ch != '*')
                sum += kCode39Chars.find(ch);
        symbol += kCode39Chars[sum % 43];
    }
    symbol += '*';

    float at = x + 10 * N;
    for (std::size_t i = 0; i < symbol.size(); ++i) {
        // The check and stop characters follow a gap of two narrow spaces.
        if (i + 1 == symbol.size() || (AddCheck && i + 2 == symbol.size()))
            at += N;
        const std::string_view pattern = kCode39Patterns[kCode39Chars.find(symbol[i])];
        for (std::size_t k = 0; k < pattern.size(); ++k) {
            const float w = pattern[k] == 'w' ? 3 * N : N;
            if (k % 2 == 0) {
                const float middle = at + w / 2;
                AddToContent(doc, FormatCoord(doc, w) + " w");
                AddToContent(doc, FormatCoord(doc, middle) + " " + FormatCoord(doc, y) + " m " +
                                      FormatCoord(doc, middle) + " " + FormatCoord(doc, y + h) +
                                      " l S");
            }
            at += w;
        }
        at += N; // the inter-character gap
    }
    AddToContent(doc, doc.writer().FormatNumber(doc.graphics().current().lineWidth) + " w");
    // The right quiet zone of 10 N holds the last gap.
    const float width = at + 9 * N - x;
    if (ShowCode) {
        doc.owner().SetFont(std::string(kCourier), 10.08f * z, 0, 0);
        doc.owner().DrawText(x + width / 2, y + h + 1.6f * t, code, 4);
    }
    return width;
}

// ---- Code 128 ----

float DrawCode128(Document& doc, const std::string& code, float x, float y, bool ShowCode,
                  float ZoomFactor, float Height) {
    // Only the printable ASCII characters have a value in code set B.
    if (code.empty())
        return 0;
    for (const char ch : code)
        if (static_cast<unsigned char>(ch) < 32 || static_cast<unsigned char>(ch) > 126)
            return 0;
    const auto digitsAt = [&](std::size_t from, std::size_t count) {
        if (from + count > code.size())
            return false;
        return std::all_of(code.begin() + static_cast<std::ptrdiff_t>(from),
                           code.begin() + static_cast<std::ptrdiff_t>(from + count), IsDigit);
    };
    std::vector<int> values;
    bool setC = digitsAt(0, 4);
    values.push_back(setC ? 105 : 104);
    std::size_t i = 0;
    while (i < code.size()) {
        if (setC) {
            if (digitsAt(i, 2)) {
                values.push_back((code[i] - '0') * 10 + (code[i + 1] - '0'));
                i += 2;
                continue;
            }
            values.push_back(100);
            setC = false;
            values.push_back(code[i] - 32);
            ++i;
        } else {
            const std::size_t rest = code.size() - i;
            if (digitsAt(i, 6) || (rest == 4 && digitsAt(i, 4))) {
                values.push_back(99);
                setC = true;
                continue;
            }
            values.push_back(code[i] - 32);
            ++i;
        }
    }
    std::size_t check = static_cast<std::size_t>(values[0]);
    for (std::size_t p = 1; p < values.size(); ++p)
        check += p * static_cast<std::size_t>(values[p]);
    values.push_back(static_cast<int>(check % 103));
    values.push_back(106);

    const float z = ClampZoom(ZoomFactor);
    const float X = 0.72f * z / doc.geometry().scale();
    const float t = ShowCode ? 4.68f * z / doc.geometry().scale() : 0;
    const float h = BarHeight(doc, Height, t, 14.4f, z, X);
    float at = x + 10 * X;
    for (const int v : values) {
        const std::string_view widths = kCode128Patterns[static_cast<std::size_t>(v)];
        for (std::size_t k = 0; k < widths.size(); ++k) {
            for (int m = 0; m < widths[k] - '0'; ++m) {
                if (k % 2 == 0)
                    BarRectangle(doc, at, y, X, h);
                at += X;
            }
        }
    }
    const float symbolEnd = at;
    const float width = at + 9 * X - x;
    if (ShowCode) {
        doc.owner().SetFont(std::string(kCourier), 10.08f * z, 0, 0);
        doc.owner().DrawText((x + 10 * X + symbolEnd) / 2, y + h + 1.6f * t, code, 4);
    }
    return width;
}

} // namespace vorn::pdf
