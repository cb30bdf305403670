/*
 * Reads and shapes single-byte text: hexadecimal output, trimming, case folding, number parsing,
 * and replacing, splitting and hex decoding of strings. Decimal reading takes two passes:
 * ScanDecimal measures the longest valid number at the front, then ParseDecimal converts just that
 * slice. LeadingNumber accepts such a prefix and ignores what follows, while IsNumberText demands
 * that the scan cover the whole trimmed text. The functions keep no state between calls and return
 * new strings or plain values.
 */
#include "pdf/lexical.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "platform/hex_digit.h"

namespace vorn::pdf::lexical {

// Fills the buffer from the right, lowest nibble first: 0x1A3 writes '3', 'A', '1' and returns
// "1A3". Eight digits plus the terminator is the most 32 bits can need.
std::string HexDigits(std::uint32_t value) {
    static const char kDigits[] = "0123456789ABCDEF";
    char buf[9];
    int i = 8;
    buf[8] = 0;
    // Tests after the first digit, so 0 yields "0" rather than an empty string.
    do {
        buf[--i] = kDigits[value & 15];
        value >>= 4;
    } while (value != 0);
    return std::string(buf + i);
}

std::string LastChars(std::string_view text, std::size_t n) {
    // Also keeps the subtraction below from wrapping around when n exceeds the length.
    if (text.size() <= n)
        return std::string(text);
    return std::string(text.substr(text.size() - n));
}

// Strips spaces only; tabs and line ends stay, unlike in the number readers, which use IsBlank.
std::string TrimBlanks(std::string_view text) {
    std::size_t b = 0, e = text.size();
    while (b < e && text[b] == ' ')
        ++b;
    // Stopping at b makes a text of spaces alone come out empty.
    while (e > b && text[e - 1] == ' ')
        --e;
    return std::string(text.substr(b, e - b));
}

std::string UpperAscii(std::string_view text) {
    std::string s(text);
    for (char& c : s)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return s;
}

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Length of the decimal number at the start of s (sign, digits, point, exponent), 0 if none.
std::size_t ScanDecimal(std::string_view s) {
    std::size_t i = 0;
    if (i < s.size() && (s[i] == '+' || s[i] == '-'))
        ++i;
    std::size_t digits = 0;
    while (i < s.size() && IsDigit(s[i]))
        ++i, ++digits;
    if (i < s.size() && s[i] == '.') {
        ++i;
        while (i < s.size() && IsDigit(s[i]))
            ++i, ++digits;
    }
    // A sign or point without a digit is no number, while "5." and ".5" both pass.
    if (digits == 0)
        return 0;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        std::size_t j = i + 1;
        if (j < s.size() && (s[j] == '+' || s[j] == '-'))
            ++j;
        std::size_t k = j;
        while (k < s.size() && IsDigit(s[k]))
            ++k;
        // Takes the exponent only if it has a digit: "12e+" measures 2, leaving "e+" outside the
        // number.
        if (k > j)
            i = k;
    }
    return i;
}

// Expects a slice already measured by ScanDecimal and does no checking itself. "-1.25e2" builds 1,
// adds 0.2 and 0.05, multiplies by 100 and negates to -125.
double ParseDecimal(std::string_view s) {
    std::string tmp(s);
    // strtod follows the C locale's decimal point, which is "." unless a program changed it;
    // the digits are re-read by hand to stay independent of that.
    double value = 0;
    std::size_t i = 0;
    bool neg = false;
    if (i < tmp.size() && (tmp[i] == '+' || tmp[i] == '-'))
        neg = tmp[i++] == '-';
    while (i < tmp.size() && IsDigit(tmp[i]))
        value = value * 10 + (tmp[i++] - '0');
    if (i < tmp.size() && tmp[i] == '.') {
        ++i;
        double scale = 0.1;
        while (i < tmp.size() && IsDigit(tmp[i])) {
            value += (tmp[i++] - '0') * scale;
            scale /= 10;
        }
    }
    if (i < tmp.size() && (tmp[i] == 'e' || tmp[i] == 'E')) {
        ++i;
        bool eneg = false;
        if (i < tmp.size() && (tmp[i] == '+' || tmp[i] == '-'))
            eneg = tmp[i++] == '-';
        int e = 0;
        // The bound stops e at 3999 at most, so a long run of exponent digits cannot overflow the
        // int.
        while (i < tmp.size() && IsDigit(tmp[i]) && e < 400)
            e = e * 10 + (tmp[i++] - '0');
        value *= std::pow(10.0, eneg ? -e : e);
    }
    return neg ? -value : value;
}

} // namespace

double LeadingNumber(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && IsBlank(text[i]))
        ++i;
    std::string_view rest = text.substr(i);
    if (rest.size() >= 2 && rest[0] == '&' && (rest[1] == 'H' || rest[1] == 'h')) {
        std::uint32_t v = 0;
        // Reads at most eight digits after the prefix, which is all that 32 bits hold; further
        // ones are ignored.
        for (std::size_t k = 2; k < rest.size() && k < 10; ++k) {
            char c = rest[k];
            const int d = platform::hexDigitValue(static_cast<unsigned char>(c));
            if (d < 0)
                break;
            v = v * 16 + static_cast<std::uint32_t>(d);
        }
        // Goes through a signed 32-bit value, so "&HFFFFFFFF" gives -1, while "&HFFFF" gives
        // 65535.
        return static_cast<double>(static_cast<std::int32_t>(v));
    }
    std::size_t n = ScanDecimal(rest);
    return n ? ParseDecimal(rest.substr(0, n)) : 0.0;
}

// Writes *value only when the answer is true; a null pointer asks for the test alone.
bool IsNumberText(std::string_view text, double* value) {
    std::size_t b = 0, e = text.size();
    while (b < e && IsBlank(text[b]))
        ++b;
    while (e > b && IsBlank(text[e - 1]))
        --e;
    std::string_view s = text.substr(b, e - b);
    if (s.empty())
        return false;
    // A bare "&H" fails this length test and is then refused by the decimal scan.
    if (s.size() >= 3 && s[0] == '&' && (s[1] == 'H' || s[1] == 'h')) {
        for (std::size_t k = 2; k < s.size(); ++k) {
            char c = s[k];
            bool hex = IsDigit(c) || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
            if (!hex)
                return false;
        }
        // Ten characters are the prefix and eight digits, the same limit at which LeadingNumber
        // stops reading.
        if (s.size() > 10)
            return false;
        if (value)
            *value = LeadingNumber(s);
        return true;
    }
    if (ScanDecimal(s) != s.size())
        return false;
    if (value)
        *value = ParseDecimal(s);
    return true;
}

std::int64_t RoundHalfEven(double value) {
    // nearbyint follows the current rounding mode, by default to nearest even: 2.5 gives 2 and 3.5
    // gives 4. The result must fit in 64 bits for the cast to be defined.
    return static_cast<std::int64_t>(std::nearbyint(value));
}

} // namespace vorn::pdf::lexical

namespace vorn::pdf {

std::string ReplaceText(const std::string& text, const std::string& find,
                        const std::string& replacement, std::int32_t start, std::int32_t count) {
    if (find.empty())
        return text;
    // Turns the 1-based start into an offset; zero and negative starts mean the beginning. Text
    // before it is copied unsearched.
    std::size_t from = start > 1 ? static_cast<std::size_t>(start - 1) : 0;
    if (from >= text.size())
        return text;
    std::string out = text.substr(0, from);
    // Any negative count means no limit; a count of 0 leaves the text as it was.
    std::int64_t left = count < 0 ? INT64_MAX : count;
    std::size_t i = from;
    while (left > 0) {
        std::size_t hit = text.find(find, i);
        if (hit == std::string::npos)
            break;
        out.append(text, i, hit - i);
        out += replacement;
        // Continues behind the match, so inserted text is not searched again and matches do not
        // overlap: "aaa" with "aa" replaced by "b" gives "ba".
        i = hit + find.size();
        --left;
    }
    out.append(text, i, std::string::npos);
    return out;
}

std::vector<std::string> SplitText(const std::string& text, const std::string& separator) {
    std::vector<std::string> parts;
    // An empty separator would match at every position without advancing, so the text comes back
    // as one part. Empty text likewise gives one empty part.
    if (text.empty() || separator.empty()) {
        parts.push_back(text);
        return parts;
    }
    std::size_t i = 0;
    for (;;) {
        std::size_t hit = text.find(separator, i);
        if (hit == std::string::npos) {
            // The remainder is added even when empty: "a,,b," split at "," gives "a", "", "b" and
            // "".
            parts.push_back(text.substr(i));
            break;
        }
        parts.push_back(text.substr(i, hit - i));
        i = hit + separator.size();
    }
    return parts;
}

std::string DecodeHex(std::string_view hex) {
    // A character that is no hexadecimal digit counts as 0.
    auto nibble = [](char c) { return std::max(0, platform::hexDigitValue(c)); };
    // Halving rounds down, so an unpaired last digit is dropped: "4A5" decodes to the single byte
    // 0x4A.
    std::string out(hex.size() / 2, '\0');
    for (std::size_t i = 0; i < out.size(); ++i)
        out[i] = static_cast<char>(nibble(hex[2 * i]) * 16 + nibble(hex[2 * i + 1]));
    return out;
}

} // namespace vorn::pdf
