#include "print/barcode/dm_text.h"

#include <cmath>

#include "platform/codec.h"
#include "platform/hex_digit.h"

namespace vorn::print::barcode::datamatrix {

namespace {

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

std::string ToUTF8(std::string_view cp1252) { return platform::cp1252ToUtf8(cp1252); }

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
        platform::appendUtf8(out, u);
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
            for (std::size_t k = p + 2; k < p + 4 && k < n && platform::hexDigitValue(text[k]) >= 0;
                 ++k)
                value = value * 16 + platform::hexDigitValue(text[k]);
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
