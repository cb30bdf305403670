#include "print/barcode/dm_text.h"

#include <cmath>

namespace vorn::print::barcode::datamatrix {

namespace {

// Code points of the bytes 0x80..0x9F; the rest of the code page is Latin-1.
constexpr char16_t kCp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

bool IsHexDigit(char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}

int HexValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return c - 'a' + 10;
}

// The number at the start of `s` read the way the host language's Val reads it: blanks are
// skipped, then an optional sign, digits and a decimal fraction; reading stops at the first other
// character, and no digits give 0. The value is rounded half to even, as a whole-number argument
// would be.
double ReadDecimal(std::string_view s) {
    std::size_t i = 0;
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t'))
        ++i;
    bool negative = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
        negative = s[i] == '-';
        ++i;
    }
    double value = 0;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9')
        value = value * 10 + (s[i++] - '0');
    if (i < s.size() && s[i] == '.') {
        double scale = 0.1;
        for (++i; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i, scale /= 10)
            value += (s[i] - '0') * scale;
    }
    value = std::nearbyint(value); // the default rounding mode rounds half to even
    return negative ? -value : value;
}

} // namespace

char32_t Cp1252ToUnicode(unsigned char byte) {
    if (byte >= 0x80 && byte <= 0x9F)
        return kCp1252High[byte - 0x80];
    return byte;
}

void AppendUtf8(std::string& out, char32_t cp) {
    if ((cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF)
        cp = 0xFFFD;
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

std::string ToUTF8(std::string_view cp1252) {
    std::string out;
    out.reserve(cp1252.size() * 2);
    for (char c : cp1252)
        AppendUtf8(out, Cp1252ToUnicode(static_cast<unsigned char>(c)));
    return out;
}

std::string ToUTF8(std::u16string_view utf16) {
    std::string out;
    out.reserve(utf16.size() * 3);
    for (std::size_t i = 0; i < utf16.size(); ++i) {
        char32_t u = utf16[i];
        if (u >= 0xD800 && u <= 0xDBFF && i + 1 < utf16.size() && utf16[i + 1] >= 0xDC00 &&
            utf16[i + 1] <= 0xDFFF) {
            u = 0x10000 + ((u - 0xD800) << 10) + (utf16[i + 1] - 0xDC00);
            ++i;
        }
        AppendUtf8(out, u);
    }
    return out;
}

bool ProcessTilde(std::string_view text, std::string& out) {
    out.clear();
    out.reserve(text.size());
    const std::size_t n = text.size();
    std::size_t p = 0;
    while (p < n) {
        const char c = text[p];
        if (c != '~') {
            out += c;
            ++p;
            continue;
        }
        // A doubled tilde needs only the one character after it, so it is recognised even at
        // the end of the text ("A~~B" gives "A~B").
        if (p + 1 < n && text[p + 1] == '~') {
            out += '~';
            p += 2;
            continue;
        }
        if (p + 3 >= n) { // fewer than three characters follow: the tilde is dropped
            ++p;
            continue;
        }
        const char kind = text[p + 1];
        if (kind == 'd') {
            const double value = ReadDecimal(text.substr(p + 2, 3));
            if (value < 0)
                return false;
            out += static_cast<char>(value > 255 ? 255 : static_cast<int>(value));
            p += 5;
        } else if (kind == 'h') {
            int value = 0;
            for (std::size_t k = p + 2; k < p + 4 && k < n && IsHexDigit(text[k]); ++k)
                value = value * 16 + HexValue(text[k]);
            out += static_cast<char>(value);
            p += 4;
        } else {
            out += '~';
            ++p;
        }
    }
    return true;
}

} // namespace vorn::print::barcode::datamatrix
