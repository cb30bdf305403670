/*
 * Provides VB-style string, conversion and date-reading functions on single-byte Windows-1252
 * text, independent of the C locale. Positions follow VB: they start at 1 and 0 means not found,
 * while the internal search helpers work from 0. Numbers are read in two ways: a strict Italian
 * parser, where the comma is the decimal sign, and the lenient Val, where it is the point. Both
 * build a plain digit string and hand it to the same converter. The way back to text goes through
 * a 15-digit form that is then reshaped. Bad input raises a VbError, except in the functions that
 * return an optional or a flag.
 */
#include "platform/vb_text.h"

#include "platform/hex_digit.h"

#include <algorithm>
#include <cfenv>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

namespace vorn::platform::vb {
namespace {

// Plain char may be signed, so bytes from 0x80 up would come out negative. Range tests and
// ordering on accented letters go through this cast first.
unsigned char u(char c) { return static_cast<unsigned char>(c); }

// These three carry the VB error numbers. Being noreturn, they can end a branch of a function that
// must return a value, as at the end of CBool.
[[noreturn]] void invalidArgument() { throw VbError(5, "Invalid procedure call or argument"); }
[[noreturn]] void overflow() { throw VbError(6, "Overflow"); }
[[noreturn]] void typeMismatch() { throw VbError(13, "Type mismatch"); }

// Base letter of a Windows-1252 letter (upper case), 0 for anything that is not a letter.
char baseLetter(char c) {
    // Folding to upper case first means only the capital codes need a case below: 0xE8 becomes
    // 0xC8 and so gives 'E'. The exception is 0xDF, which has no capital here and is listed as
    // itself.
    const unsigned char b = u(UCaseChar(c));
    if (b >= 'A' && b <= 'Z')
        return static_cast<char>(b);
    switch (b) {
    case 0x8A:
        return 'S';
    case 0x8C:
        return 'O';
    case 0x8E:
        return 'Z';
    case 0x9F:
        return 'Y';
    default:
        break;
    }
    if (b >= 0xC0 && b <= 0xC6)
        return 'A';
    if (b == 0xC7)
        return 'C';
    if (b >= 0xC8 && b <= 0xCB)
        return 'E';
    if (b >= 0xCC && b <= 0xCF)
        return 'I';
    if (b == 0xD0)
        return 'D';
    if (b == 0xD1)
        return 'N';
    if ((b >= 0xD2 && b <= 0xD6) || b == 0xD8)
        return 'O';
    if (b >= 0xD9 && b <= 0xDC)
        return 'U';
    if (b == 0xDD)
        return 'Y';
    if (b == 0xDE)
        return 'T';
    if (b == 0xDF)
        return 'S';
    // Digits, punctuation, and the multiplication and division signs 0xD7 and 0xF7 end here, since
    // the ranges above step around them.
    return 0;
}

// Primary weight: letters sort by base letter after all non-letters below 'A'.
int primaryWeight(char c) {
    // Case and accent vanish at this level: 'e', 'E' and 0xE8 all weigh 'E'. Any other character
    // weighs its own byte value, so digits come before letters, while '_' comes after them.
    const char base = baseLetter(c);
    if (base)
        return 'A' + (base - 'A');
    return u(c);
}

bool sameChar(char a, char b, Compare compare) {
    // Text mode ignores case but not accents: 'e' equals 'E', but not 0xE8. Ordering with
    // compareText uses the base letters as well.
    return compare == Compare::Binary ? a == b : UCaseChar(a) == UCaseChar(b);
}

bool matchAt(std::string_view s, size_t pos, std::string_view find, Compare compare) {
    if (pos + find.size() > s.size())
        return false;
    for (size_t k = 0; k < find.size(); ++k)
        if (!sameChar(s[pos + k], find[k], compare))
            return false;
    return true;
}

// Search from a 0-based position; npos when absent.
size_t findFrom(std::string_view s, std::string_view find, size_t from, Compare compare) {
    // An empty search text matches at the starting position itself, as long as that is no further
    // than the end. Loops that advance by the length of the match must therefore rule out an empty
    // text first, as Replace and Split do.
    if (find.empty())
        return from <= s.size() ? from : std::string_view::npos;
    for (size_t p = from; p + find.size() <= s.size(); ++p)
        if (matchAt(s, p, find, compare))
            return p;
    return std::string_view::npos;
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Locale-free conversions: the C library's printf and strtod follow LC_NUMERIC.
std::string general15(double v) {
    char buf[64];
    // Fifteen significant digits hide binary noise: 0.1 + 0.2 prints as 0.3. Very large and very
    // small values come out with an exponent, such as 1e+20.
    auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::general, 15);
    return std::string(buf, r.ptr);
}

// Expects text its callers have already checked, with '.' as the decimal sign. It reports no
// syntax errors itself.
double parsePlain(const std::string& text) {
    double v = 0.0;
    const char* first = text.c_str();
    // from_chars accepts a leading '-' but not a '+', and Val keeps the sign in its text.
    if (*first == '+')
        ++first;
    auto r = std::from_chars(first, text.c_str() + text.size(), v);
    // from_chars leaves v untouched when a number is too large, which would read as 0. Infinity is
    // returned instead so that the isfinite tests in parseItalian and Val can catch it.
    if (r.ec == std::errc::result_out_of_range)
        return HUGE_VAL;
    return v;
}

// Parses the Italian number form of CDbl/IsNumeric; nullopt when the text is not one.
std::optional<double> parseItalian(std::string_view s) {
    size_t i = 0;
    auto skipBlanks = [&] {
        while (i < s.size() && (s[i] == ' ' || s[i] == '\t'))
            ++i;
    };
    skipBlanks();
    // Hexadecimal and octal whole numbers, as in "&H1F" (31) or "&O17" (15). No sign may stand
    // before the ampersand.
    if (i + 1 < s.size() && s[i] == '&' &&
        (s[i + 1] == 'H' || s[i + 1] == 'h' || s[i + 1] == 'O' || s[i + 1] == 'o')) {
        const bool hex = s[i + 1] == 'H' || s[i + 1] == 'h';
        i += 2;
        int64_t v = 0;
        size_t digits = 0;
        while (i < s.size()) {
            const char c = s[i];
            const int d = hex          ? platform::hexDigitValue(static_cast<unsigned char>(c))
                          : isDigit(c) ? c - '0'
                                       : -1;
            if (d < 0 || (!hex && d > 7))
                break;
            v = v * (hex ? 16 : 8) + d;
            ++digits;
            ++i;
            // Testing after each digit keeps v within 32 bits, so a long run of digits is rejected
            // before the 64-bit value could overflow.
            if (v > 0xFFFFFFFFLL)
                return std::nullopt;
        }
        skipBlanks();
        if (digits == 0 || i != s.size())
            return std::nullopt;
        // The upper half of the 32-bit range stands for negative numbers, as in a VB Long:
        // "&HFFFFFFFF" gives 4294967295 - 4294967296 = -1.
        if (v > 0x7FFFFFFF)
            v -= 0x100000000LL;
        return static_cast<double>(v);
    }
    // The sign is kept apart from the digits and applied at the end, because blanks may stand
    // between the two: "- 5" is -5.
    bool negative = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
        negative = s[i] == '-';
        ++i;
        skipBlanks();
    }
    std::string plain;
    size_t intDigits = 0;
    // A dot is dropped when it stands between two digits, without checking that groups have three
    // digits. So "1.234,5" becomes "1234.5", and "1.5" is read as 15. A dot in any other place
    // ends the number, and the end-of-text check then rejects it.
    while (i < s.size()) {
        if (isDigit(s[i])) {
            plain.push_back(s[i]);
            ++intDigits;
            ++i;
        } else if (s[i] == '.' && intDigits > 0 && i + 1 < s.size() && isDigit(s[i + 1])) {
            ++i; // thousands separator
        } else {
            break;
        }
    }
    size_t fracDigits = 0;
    if (i < s.size() && s[i] == ',') {
        ++i;
        plain.push_back('.');
        while (i < s.size() && isDigit(s[i])) {
            plain.push_back(s[i]);
            ++fracDigits;
            ++i;
        }
    }
    // Digits on one side of the comma are enough: ",5" and "5," are numbers, a lone "," or "-" is
    // not.
    if (intDigits + fracDigits == 0)
        return std::nullopt;
    // 'D' is VB's exponent letter for doubles. It is rewritten as 'e', the form from_chars
    // understands. An exponent letter without digits makes the whole text invalid, whereas Val
    // just ignores it.
    if (i < s.size() && (s[i] == 'E' || s[i] == 'e' || s[i] == 'D' || s[i] == 'd')) {
        size_t j = i + 1;
        std::string exp = "e";
        if (j < s.size() && (s[j] == '+' || s[j] == '-'))
            exp.push_back(s[j++]);
        size_t expDigits = 0;
        while (j < s.size() && isDigit(s[j])) {
            exp.push_back(s[j++]);
            ++expDigits;
        }
        if (expDigits == 0)
            return std::nullopt;
        plain += exp;
        i = j;
    }
    skipBlanks();
    // The whole text must be used up, so "12 kg" is not a number here, although Val reads it as
    // 12.
    if (i != s.size())
        return std::nullopt;
    const double v = parsePlain(plain);
    if (!std::isfinite(v))
        return std::nullopt;
    return negative ? -v : v;
}

// Turns 1.5e-07 into "1,5E-07". The exponent keeps its sign and has at least two digits. Str
// changes the comma back into a point afterwards.
std::string trimDecimalText(std::string t) {
    // "%.15g" output with a comma and the VB runtime's exponent form.
    std::string out;
    const size_t e = t.find('e');
    std::string mant = e == std::string::npos ? t : t.substr(0, e);
    for (char& c : mant)
        if (c == '.')
            c = ',';
    out = mant;
    if (e != std::string::npos) {
        out += 'E';
        std::string ex = t.substr(e + 1);
        char sign = '+';
        if (!ex.empty() && (ex[0] == '+' || ex[0] == '-')) {
            sign = ex[0];
            ex.erase(0, 1);
        }
        while (ex.size() > 2 && ex[0] == '0')
            ex.erase(0, 1);
        while (ex.size() < 2)
            ex.insert(ex.begin(), '0');
        out += sign;
        out += ex;
    }
    return out;
}

} // namespace

char UCaseChar(char c) {
    const unsigned char b = u(c);
    if (b >= 'a' && b <= 'z')
        return static_cast<char>(b - 32);
    // In Windows-1252 the accented small letters lie 32 above their capitals, except 0xF7, the
    // division sign. 0xDF is below the range and stays as it is, and so does 0xFF, which has its
    // own case below.
    if (b >= 0xE0 && b <= 0xFE && b != 0xF7)
        return static_cast<char>(b - 32);
    switch (b) {
    case 0x9A:
        return static_cast<char>(0x8A);
    case 0x9C:
        return static_cast<char>(0x8C);
    case 0x9E:
        return static_cast<char>(0x8E);
    case 0xFF:
        return static_cast<char>(0x9F);
    default:
        return c;
    }
}

char LCaseChar(char c) {
    const unsigned char b = u(c);
    if (b >= 'A' && b <= 'Z')
        return static_cast<char>(b + 32);
    // Mirror of the range in UCaseChar. 0xD7 is the multiplication sign and must not turn into
    // 0xF7.
    if (b >= 0xC0 && b <= 0xDE && b != 0xD7)
        return static_cast<char>(b + 32);
    switch (b) {
    case 0x8A:
        return static_cast<char>(0x9A);
    case 0x8C:
        return static_cast<char>(0x9C);
    case 0x8E:
        return static_cast<char>(0x9E);
    case 0x9F:
        return static_cast<char>(0xFF);
    default:
        return c;
    }
}

std::string UCase(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        c = UCaseChar(c);
    return out;
}

std::string LCase(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        c = LCaseChar(c);
    return out;
}

bool equalsNoCase(std::string_view a, std::string_view b) {
    // Case folding maps one byte to one byte, so texts of different length can never be equal.
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (UCaseChar(a[i]) != UCaseChar(b[i]))
            return false;
    return true;
}

bool startsWithNoCase(std::string_view s, std::string_view prefix) {
    return s.size() >= prefix.size() && equalsNoCase(s.substr(0, prefix.size()), prefix);
}

bool endsWithNoCase(std::string_view s, std::string_view suffix) {
    return s.size() >= suffix.size() && equalsNoCase(s.substr(s.size() - suffix.size()), suffix);
}

// Compares in three passes: base letters, then length, then the upper-case bytes. An accent
// therefore decides only when all else is equal: 0xE8 followed by 'a' sorts before "eb", yet a
// lone 0xE8 sorts after "e". Texts that differ only in case give 0.
int compareText(std::string_view a, std::string_view b) {
    const size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        const int wa = primaryWeight(a[i]);
        const int wb = primaryWeight(b[i]);
        if (wa != wb)
            return wa < wb ? -1 : 1;
    }
    if (a.size() != b.size())
        return a.size() < b.size() ? -1 : 1;
    for (size_t i = 0; i < n; ++i) {
        const int ca = u(UCaseChar(a[i]));
        const int cb = u(UCaseChar(b[i]));
        if (ca != cb)
            return ca < cb ? -1 : 1;
    }
    return 0;
}

int StrComp(std::string_view a, std::string_view b, Compare compare) {
    if (compare == Compare::Text)
        return compareText(a, b);
    // Binary order goes by unsigned byte value. The result is reduced to -1, 0 or 1, since compare
    // promises only a sign.
    const int c = a.compare(b);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

std::string Left(std::string_view s, int64_t length) {
    if (length < 0)
        invalidArgument();
    // A length beyond the end gives the whole text, as in VB. The minimum is taken while still
    // signed 64-bit, before the cast to size_t.
    return std::string(s.substr(0, static_cast<size_t>(std::min<int64_t>(length, Len(s)))));
}

std::string Right(std::string_view s, int64_t length) {
    if (length < 0)
        invalidArgument();
    const auto n = static_cast<size_t>(std::min<int64_t>(length, Len(s)));
    return std::string(s.substr(s.size() - n));
}

std::string Mid(std::string_view s, int64_t start) {
    if (start < 1)
        invalidArgument();
    // A start past the end gives an empty text instead of an error. The test also protects substr,
    // which throws when its position exceeds the size.
    if (start > Len(s))
        return "";
    return std::string(s.substr(static_cast<size_t>(start - 1)));
}

std::string Mid(std::string_view s, int64_t start, int64_t length) {
    if (start < 1 || length < 0)
        invalidArgument();
    if (start > Len(s))
        return "";
    // substr cuts the length at the end of the text: Mid("abc", 2, 10) is "bc".
    return std::string(s.substr(static_cast<size_t>(start - 1), static_cast<size_t>(length)));
}

std::string LTrim(std::string_view s) {
    size_t i = 0;
    // Only the space character is trimmed. Tabs and line ends stay, here and in RTrim and Trim.
    while (i < s.size() && s[i] == ' ')
        ++i;
    return std::string(s.substr(i));
}

std::string RTrim(std::string_view s) {
    size_t n = s.size();
    while (n > 0 && s[n - 1] == ' ')
        --n;
    return std::string(s.substr(0, n));
}

std::string Trim(std::string_view s) { return LTrim(RTrim(s)); }

std::string Space(int64_t n) { return String(n, ' '); }

std::string String(int64_t n, char c) {
    if (n < 0)
        invalidArgument();
    return std::string(static_cast<size_t>(n), c);
}

std::string StrReverse(std::string_view s) { return std::string(s.rbegin(), s.rend()); }

int Asc(std::string_view s) {
    if (s.empty())
        invalidArgument();
    // The result is 0 to 255, never negative, so Chr(Asc(s)) gives back the first character.
    return u(s[0]);
}

std::string Chr(int code) {
    if (code < 0 || code > 255)
        invalidArgument();
    return std::string(1, static_cast<char>(code));
}

int64_t InStr(std::string_view s, std::string_view find, Compare compare) {
    return InStr(1, s, find, compare);
}

int64_t InStr(int64_t start, std::string_view s, std::string_view find, Compare compare) {
    if (start < 1)
        invalidArgument();
    if (start > Len(s))
        // One place past the end still finds the empty text, as in the VB runtime.
        return find.empty() && !s.empty() && start == Len(s) + 1 ? start : 0;
    // Converts the 1-based start to a 0-based position, and the hit back again. The result counts
    // from the beginning of s, not from start.
    const size_t p = findFrom(s, find, static_cast<size_t>(start - 1), compare);
    return p == std::string_view::npos ? 0 : static_cast<int64_t>(p) + 1;
}

int64_t InStrRev(std::string_view s, std::string_view find, int64_t start, Compare compare) {
    if (start == -1)
        start = Len(s);
    if (start < 1 && start != -1)
        invalidArgument();
    if (start > Len(s))
        return 0;
    if (find.empty())
        return start;
    // The start is the last position a match may reach, not where it begins. For "a.b.c", "." and
    // start 3, p runs from 2 down to 1 and the result is 2; the dot at position 4 is not
    // considered.
    for (int64_t p = start - Len(find); p >= 0; --p)
        if (matchAt(s, static_cast<size_t>(p), find, compare))
            return p + 1;
    return 0;
}

// As in VB, the result begins at start and the text before it is dropped: replacing "X" by "-" in
// "aXbX" from 3 gives "b-". A count of -1 replaces every match.
std::string Replace(std::string_view s, std::string_view find, std::string_view with, int64_t start,
                    int64_t count, Compare compare) {
    if (start < 1 || count < -1)
        invalidArgument();
    if (start > Len(s))
        return "";
    std::string_view rest = s.substr(static_cast<size_t>(start - 1));
    if (find.empty() || count == 0)
        return std::string(rest);
    std::string out;
    size_t pos = 0;
    int64_t done = 0;
    while (count == -1 || done < count) {
        const size_t hit = findFrom(rest, find, pos, compare);
        if (hit == std::string_view::npos)
            break;
        out.append(rest.substr(pos, hit - pos));
        out.append(with);
        // The search resumes after the match in the source text, so inserted text is not searched
        // again. Replacing "a" by "aa" therefore ends.
        pos = hit + find.size();
        ++done;
    }
    out.append(rest.substr(pos));
    return out;
}

std::vector<std::string> Split(std::string_view s, std::string_view delimiter, int64_t limit,
                               Compare compare) {
    std::vector<std::string> parts;
    // An empty text gives no parts at all, not one empty part, so callers must check the size
    // before taking the first element.
    if (s.empty() || limit == 0)
        return parts;
    // Without this return the loop below would find the empty delimiter at the same position for
    // ever.
    if (delimiter.empty()) {
        parts.emplace_back(s);
        return parts;
    }
    size_t pos = 0;
    // One place is kept for the remainder, so "a;b;c" with limit 2 gives "a" and "b;c".
    while (limit == -1 || static_cast<int64_t>(parts.size()) < limit - 1) {
        const size_t hit = findFrom(s, delimiter, pos, compare);
        if (hit == std::string_view::npos)
            break;
        parts.emplace_back(s.substr(pos, hit - pos));
        pos = hit + delimiter.size();
    }
    // The remainder is added even when empty: "a;" gives "a" and "".
    parts.emplace_back(s.substr(pos));
    return parts;
}

std::string Join(const std::vector<std::string>& parts, std::string_view delimiter) {
    std::string out;
    for (size_t i = 0; i < parts.size(); ++i) {
        if (i)
            out.append(delimiter);
        out.append(parts[i]);
    }
    return out;
}

// Reads as much of the start as looks like a number and ignores the rest, so text without a number
// gives 0. The decimal sign is the point: "3,5" gives 3 here but 3.5 with CDbl.
double Val(std::string_view input) {
    std::string s;
    // Blanks, tabs and line feeds are dropped everywhere, even between digits: "1 234" is 1234.
    for (char c : input)
        if (c != ' ' && c != '\t' && c != '\n')
            s.push_back(c);
    size_t i = 0;
    if (s.size() >= 2 && s[0] == '&') {
        const char k = s[1];
        int base = 0;
        if (k == 'H' || k == 'h')
            base = 16;
        else if (k == 'O' || k == 'o')
            base = 8;
        if (base) {
            i = 2;
            uint64_t v = 0;
            size_t digits = 0;
            while (i < s.size()) {
                const char c = s[i];
                const int d = base == 16   ? platform::hexDigitValue(static_cast<unsigned char>(c))
                              : isDigit(c) ? c - '0'
                                           : -1;
                if (d < 0 || d >= base)
                    break;
                v = v * base + d;
                ++digits;
                ++i;
            }
            // Up to 16 bits the value is an Integer, up to 32 bits a Long: signed.
            const bool word = base == 16 ? digits <= 4 : v <= 0xFFFF;
            // For hexadecimal the number of digits written decides, leading zeros included:
            // "&HFFFF" is -1, but "&H0FFFF" is 65535. For octal the value decides.
            if (word) {
                return static_cast<double>(static_cast<int16_t>(v & 0xFFFF));
            }
            return static_cast<double>(static_cast<int32_t>(v & 0xFFFFFFFF));
        }
    }
    std::string num;
    if (i < s.size() && (s[i] == '+' || s[i] == '-'))
        num.push_back(s[i++]);
    size_t digits = 0;
    while (i < s.size() && isDigit(s[i])) {
        num.push_back(s[i++]);
        ++digits;
    }
    if (i < s.size() && s[i] == '.') {
        num.push_back(s[i++]);
        while (i < s.size() && isDigit(s[i])) {
            num.push_back(s[i++]);
            ++digits;
        }
    }
    if (digits == 0)
        return 0.0;
    if (i < s.size() && (s[i] == 'E' || s[i] == 'e' || s[i] == 'D' || s[i] == 'd')) {
        size_t j = i + 1;
        std::string exp = "e";
        if (j < s.size() && (s[j] == '+' || s[j] == '-'))
            exp.push_back(s[j++]);
        size_t ed = 0;
        while (j < s.size() && isDigit(s[j])) {
            exp.push_back(s[j++]);
            ++ed;
        }
        // An exponent letter without digits is left out of the number: "5E" gives 5.
        if (ed)
            num += exp;
    }
    const double v = parsePlain(num);
    if (!std::isfinite(v))
        overflow();
    return v;
}

// IsNumeric, tryCDbl and CDbl share one parser, so a text that passes IsNumeric does not make CDbl
// raise an error.
bool IsNumeric(std::string_view s) { return parseItalian(s).has_value(); }

std::optional<double> tryCDbl(std::string_view s) { return parseItalian(s); }

double CDbl(std::string_view s) {
    auto v = parseItalian(s);
    if (!v)
        typeMismatch();
    return *v;
}

// Halves go to the even neighbour: 2.5 gives 2 and 3.5 gives 4. NaN needs the first test because
// it would pass both range comparisons. The range is checked before the cast, as converting an
// out-of-range double is undefined in C++.
int32_t CLng(double v) {
    if (!std::isfinite(v))
        overflow();
    const double r = std::nearbyint(v); // the default rounding mode rounds half to even
    if (r < -2147483648.0 || r > 2147483647.0)
        overflow();
    return static_cast<int32_t>(r);
}

int32_t CLng(std::string_view s) { return CLng(CDbl(s)); }

int16_t CInt(double v) {
    const double r = std::nearbyint(v);
    // The limits apply to the rounded value: 32767.4 fits, while 32767.5 rounds to 32768 and
    // overflows.
    if (!std::isfinite(r) || r < -32768.0 || r > 32767.0)
        overflow();
    return static_cast<int16_t>(r);
}

// Rounds halves to even, unlike Format: Round(0.125, 2) scales to 12.5, rounds to 12 and gives
// 0.12.
double Round(double v, int digits) {
    if (digits < 0)
        invalidArgument();
    if (!std::isfinite(v))
        return v;
    const double scale = std::pow(10.0, digits);
    const double scaled = v * scale;
    // With a huge value or digit count the scaling leaves the range of a double. Such a value is
    // returned unchanged.
    if (!std::isfinite(scaled))
        return v;
    return std::nearbyint(scaled) / scale;
}

// The two differ below zero: Int(-2.5) is -3, Fix(-2.5) is -2.
double Int(double v) { return std::floor(v); }
double Fix(double v) { return std::trunc(v); }

std::string Hex(int64_t v) {
    char buf[32];
    uint64_t bits = static_cast<uint64_t>(v);
    // Negative values that fit a Long print as 32 bits, so -1 is "FFFFFFFF" rather than sixteen
    // F's. Smaller ones keep all 64 bits.
    if (v < 0 && v >= std::numeric_limits<int32_t>::min())
        bits &= 0xFFFFFFFFULL;
    std::snprintf(buf, sizeof buf, "%llX", static_cast<unsigned long long>(bits));
    return buf;
}

std::string CStr(double v) {
    // Also catches negative zero, which would otherwise reach the text with its sign in Str, where
    // the same test is made.
    if (v == 0.0)
        return "0";
    // Whole numbers below 1e15 have at most 15 digits and print exactly. From there on the
    // exponent form takes over: 1e15 gives "1E+15".
    if (std::trunc(v) == v && std::fabs(v) < 1e15)
        return std::to_string(static_cast<int64_t>(v));
    return trimDecimalText(general15(v));
}

std::string CStr(int64_t v) { return std::to_string(v); }

std::string CStr(bool v) { return v ? "True" : "False"; }

std::string Str(double v) {
    std::string t;
    if (v == 0.0) {
        t = "0";
    } else {
        t = trimDecimalText(general15(v));
        for (char& c : t)
            if (c == ',')
                c = '.';
        // Str writes ".5" and "-.5" without the leading zero.
        if (t.rfind("0.", 0) == 0)
            t.erase(0, 1);
        else if (t.rfind("-0.", 0) == 0)
            t.erase(1, 1);
    }
    // Str reserves a place for the sign: 5 gives " 5" and -5 gives "-5". CStr adds no such space.
    return v >= 0 ? " " + t : t;
}

bool CBool(std::string_view s) {
    const std::string t = Trim(s);
    if (equalsNoCase(t, "True"))
        return true;
    if (equalsNoCase(t, "False"))
        return false;
    // Any other text must be a number in the Italian form: "0,0" is False and "-1" is True.
    if (auto v = parseItalian(t))
        return *v != 0.0;
    typeMismatch();
}

// --- dates ---

namespace {

// Reads one to maxDigits digits and moves i past them. Without a digit, i and out stay as they
// were. Callers pass 2 or 4, so the int cannot overflow.
bool readInt(std::string_view s, size_t& i, int& out, size_t maxDigits) {
    size_t start = i;
    int v = 0;
    while (i < s.size() && isDigit(s[i]) && i - start < maxDigits) {
        v = v * 10 + (s[i] - '0');
        ++i;
    }
    if (i == start)
        return false;
    out = v;
    return true;
}

int expandYear(int y, size_t digits) {
    // Two-digit years pivot at 30: 29 is 2029 and 30 is 1930. The count of digits written matters,
    // so "0029" stays year 29.
    if (digits <= 2)
        return y < 30 ? 2000 + y : 1900 + y;
    return y;
}

// Reads hh:mm or hh:mm:ss, with ':' or '.' as separator. It works on a copy of the position and
// writes its results only on success, so a failed try changes nothing for the caller.
bool parseTime(std::string_view s, size_t& i, int& hour, int& minute, int& second) {
    size_t j = i;
    int h = 0, m = 0, sec = 0;
    if (!readInt(s, j, h, 2))
        return false;
    if (j >= s.size() || (s[j] != ':' && s[j] != '.'))
        return false;
    const char sep = s[j];
    ++j;
    if (!readInt(s, j, m, 2))
        return false;
    // The second separator must equal the first. With "14:30.15" reading stops after 30, and the
    // callers then reject the leftover text.
    if (j < s.size() && s[j] == sep) {
        ++j;
        if (!readInt(s, j, sec, 2))
            return false;
    }
    if (h > 23 || m > 59 || sec > 59)
        return false;
    i = j;
    hour = h;
    minute = m;
    second = sec;
    return true;
}

} // namespace

std::optional<platform::DateTime> tryCDate(std::string_view input) {
    const std::string s = Trim(input);
    if (s.empty())
        return std::nullopt;
    size_t i = 0;
    int h = 0, mi = 0, se = 0;
    // A time alone.
    {
        size_t j = 0;
        int th = 0, tm = 0, ts = 0;
        // The time must fill the whole text. "10.12.2024" first reads as 10:12:20 with "24" left
        // over, so it falls through to the date reading below.
        if (parseTime(s, j, th, tm, ts) && j == s.size())
            return platform::DateTime::TimeSerial(th, tm, ts);
    }
    int a = 0, b = 0, c = 0;
    const size_t aStart = i;
    if (!readInt(s, i, a, 4))
        return std::nullopt;
    const size_t aDigits = i - aStart;
    if (i >= s.size() || (s[i] != '/' && s[i] != '-' && s[i] != '.'))
        return std::nullopt;
    const char sep = s[i++];
    if (!readInt(s, i, b, 2))
        return std::nullopt;
    // Both separators must be the same: "1/2-2024" is not a date.
    if (i >= s.size() || s[i] != sep)
        return std::nullopt;
    ++i;
    const size_t cStart = i;
    if (!readInt(s, i, c, 4))
        return std::nullopt;
    const size_t cDigits = i - cStart;
    if (i < s.size()) {
        // Spaces or 'T' may stand between date and time, which admits the ISO form
        // "2024-03-05T14:30:00". Once one is present, a complete time must follow.
        if (s[i] != ' ' && s[i] != 'T')
            return std::nullopt;
        while (i < s.size() && (s[i] == ' ' || s[i] == 'T'))
            ++i;
        if (!parseTime(s, i, h, mi, se) || i != s.size())
            return std::nullopt;
    }
    std::optional<platform::DateTime> d;
    // Three or four leading digits mean year, month, day. Otherwise the day comes first, and month
    // and day are swapped only if that gives no valid date: "03/04/2024" is 3 April, "03/25/2024"
    // is 25 March.
    if (aDigits >= 3) { // year first
        d = platform::DateTime::make(a, b, c, h, mi, se);
    } else {
        const int year = expandYear(c, cDigits);
        d = platform::DateTime::make(year, b, a, h, mi, se);
        if (!d)
            d = platform::DateTime::make(year, a, b, h, mi, se);
    }
    return d;
}

bool IsDate(std::string_view s) { return tryCDate(s).has_value(); }

platform::DateTime CDate(std::string_view s) {
    auto d = tryCDate(s);
    if (!d)
        typeMismatch();
    return *d;
}

std::string CStr(const platform::DateTime& d) {
    char buf[40];
    const bool hasTime = d.msOfDay() != 0;
    // Day number 0 marks a time without a date, so only the time is printed, even at midnight. For
    // any other day a midnight time is left out.
    if (d.dayNumber() == 0) {
        std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", d.hour(), d.minute(), d.second());
    } else if (hasTime) {
        std::snprintf(buf, sizeof buf, "%02d/%02d/%04d %02d:%02d:%02d", d.day(), d.month(),
                      d.year(), d.hour(), d.minute(), d.second());
    } else {
        std::snprintf(buf, sizeof buf, "%02d/%02d/%04d", d.day(), d.month(), d.year());
    }
    return buf;
}

} // namespace vorn::platform::vb
