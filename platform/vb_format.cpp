/*
 * Formats numbers, dates and texts by VB-style patterns, with Italian names and separators. The
 * Format overloads first settle whether a pattern is for numbers or dates and hand the value to
 * one another: a number under a date pattern becomes a DateTime, a date under a digit pattern its
 * serial number, a text whichever of the two it parses as. Numbers are turned into decimal digit
 * strings, then scaled, rounded and filled into the pattern's placeholders as digits. Date
 * patterns are cut into tokens, "m" is settled as month or minute, and the tokens are written out
 * in turn.
 */
#include "platform/vb_format.h"

#include "platform/vb_text.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <optional>
#include <vector>

namespace vorn::platform::vb {
namespace {

constexpr char kDecimal = ',';
constexpr char kThousands = '.';

// A non-negative decimal number as digits with the decimal point after `intLen` of them.
struct Decimal {
    bool negative = false;
    std::string digits; // no sign; may have leading zeros
    // The value is 0.digits times 10 to the power intLen: 12.5 is "125" with 2. After shift() it
    // may also be negative: "5" with -2 is 0.005.
    int intLen = 0;     // digits before the point; may exceed digits.size() (trailing zeros)

    // Looks at the unrounded digits: 0.001 is not zero, even where the pattern shows it as "0,00".
    bool isZero() const { return digits.find_first_not_of('0') == std::string::npos; }
};

// The double as the VB runtime formats it: 15 significant digits.
Decimal fromDouble(double v) {
    Decimal d;
    // Negative zero loses its sign here, so it is formatted like plain zero.
    d.negative = std::signbit(v) && v != 0.0;
    if (v == 0.0) {
        d.digits = "0";
        d.intLen = 1;
        return d;
    }
    // 15 significant digits, d.dddddddddddddde[+-]xx, whatever LC_NUMERIC says.
    char buf[64];
    // One digit before the point and 14 after it make the 15. The rounding also hides binary
    // noise: 0.1 + 0.2 comes out as the single digit 3 once the trailing zeros are dropped.
    auto r = std::to_chars(buf, buf + sizeof buf, std::fabs(v), std::chars_format::scientific, 14);
    std::string s(buf, r.ptr);
    const size_t e = s.find('e');
    const int exp = std::atoi(s.c_str() + e + 1);
    std::string mant;
    for (size_t i = 0; i < e; ++i)
        if (s[i] != '.')
            mant.push_back(s[i]);
    while (mant.size() > 1 && mant.back() == '0')
        mant.pop_back();
    // 1234.5 arrives as mantissa "12345" with exponent 3, so intLen is 4. For 1e20 the digits are
    // just "1" with intLen 21; roundTo adds the zeros.
    if (exp >= 0) {
        d.digits = mant;
        d.intLen = exp + 1;
    } else {
        // Leading zeros are written out for values below 1: 0.05 has exponent -2, which gives "05"
        // and, with the zero before the point, "005" with intLen 1.
        d.digits = std::string(static_cast<size_t>(-exp - 1), '0') + mant;
        d.digits.insert(d.digits.begin(), '0');
        d.intLen = 1;
    }
    return d;
}

Decimal fromInt(int64_t v) {
    Decimal d;
    d.negative = v < 0;
    // Negated as unsigned, because the smallest int64_t has no positive counterpart and negating
    // it signed would overflow.
    const uint64_t mag = v < 0 ? 0 - static_cast<uint64_t>(v) : static_cast<uint64_t>(v);
    d.digits = std::to_string(mag);
    d.intLen = static_cast<int>(d.digits.size());
    return d;
}

// Multiplies by 10^k (k may be negative).
void shift(Decimal& d, int k) { d.intLen += k; }

// Rounds half away from zero to `decimals` fraction digits; answers integer and fraction
// digit texts (integer without leading zeros, "" for zero).
void roundTo(const Decimal& d, int decimals, std::string& intPart, std::string& fracPart) {
    // Lay the digits out around the point.
    std::string all = d.digits;
    int intLen = d.intLen;
    // A point left of the digits gets zeros between: "5" with intLen -2 becomes "005" with 0, that
    // is 0.005.
    if (intLen < 0) {
        all.insert(0, static_cast<size_t>(-intLen), '0');
        intLen = 0;
    }
    if (static_cast<int>(all.size()) < intLen)
        all.append(static_cast<size_t>(intLen) - all.size(), '0');
    // From here the text has at least keep digits, so the resize below only cuts. fracPart ends up
    // exactly `decimals` long, which formatFraction relies on when it indexes the digits.
    const int keep = intLen + decimals;
    if (static_cast<int>(all.size()) < keep)
        all.append(static_cast<size_t>(keep) - all.size(), '0');
    // The first dropped digit decides alone. The digits carry no sign, so a half moves away from
    // zero for negative values as well.
    bool roundUp = static_cast<int>(all.size()) > keep && all[static_cast<size_t>(keep)] >= '5';
    all.resize(static_cast<size_t>(keep));
    if (roundUp) {
        int i = keep - 1;
        for (; i >= 0; --i) {
            if (all[static_cast<size_t>(i)] == '9') {
                all[static_cast<size_t>(i)] = '0';
            } else {
                ++all[static_cast<size_t>(i)];
                break;
            }
        }
        // The carry ran off the front: 9.996 to two decimals goes from "999" to "000" to "1000"
        // with intLen 2, giving "10" and "00". It also covers keep == 0, where 0.5 becomes "1".
        if (i < 0) {
            all.insert(all.begin(), '1');
            ++intLen;
        }
    }
    intPart = all.substr(0, static_cast<size_t>(intLen));
    fracPart = all.substr(static_cast<size_t>(intLen));
    // Zero becomes an empty text so that the placeholders decide: "0" shows a 0 for it, "#" shows
    // nothing.
    const size_t nz = intPart.find_first_not_of('0');
    intPart = nz == std::string::npos ? "" : intPart.substr(nz);
}

enum class Tok { Zero, Hash, Point, Comma, Percent, Literal };

struct Token {
    Tok kind;
    std::string text; // for literals
};

// Quotes and backslashes are copied along, because the sections are tokenized afterwards and need
// them to tell literals from placeholders. There is at least one section, so sections[0] exists
// even for an empty pattern.
std::vector<std::string> splitSections(std::string_view pattern) {
    std::vector<std::string> out(1);
    bool quoted = false;
    for (size_t i = 0; i < pattern.size(); ++i) {
        const char c = pattern[i];
        if (c == '"') {
            quoted = !quoted;
        } else if (c == '\\' && !quoted && i + 1 < pattern.size()) {
            // The escaped character is taken together with its backslash, so "\;" does not end the
            // section.
            out.back().push_back(c);
            out.back().push_back(pattern[++i]);
            continue;
        } else if (c == ';' && !quoted) {
            out.emplace_back();
            continue;
        }
        out.back().push_back(c);
    }
    return out;
}

// Literal text appended to the tokens, joined to a literal token just before it.
template <class T, class Kind>
void appendLiteral(std::vector<T>& toks, Kind literal, std::string_view t) {
    // Joining keeps a run of plain characters in one token. Both Token and DToken fit, since they
    // have a kind and a text in that order.
    if (!toks.empty() && toks.back().kind == literal)
        toks.back().text.append(t);
    else
        toks.push_back({literal, std::string(t)});
}

std::vector<Token> tokenizeNumber(std::string_view p) {
    std::vector<Token> toks;
    auto literal = [&](std::string_view t) { appendLiteral(toks, Tok::Literal, t); };
    for (size_t i = 0; i < p.size(); ++i) {
        const char c = p[i];
        switch (c) {
        case '0':
            toks.push_back({Tok::Zero, {}});
            break;
        case '#':
            toks.push_back({Tok::Hash, {}});
            break;
        case '.':
            toks.push_back({Tok::Point, {}});
            break;
        case ',':
            toks.push_back({Tok::Comma, {}});
            break;
        case '%':
            // Two tokens for one sign: Percent asks for the scaling and is left out of the layout,
            // the literal holds the place where the sign is shown.
            toks.push_back({Tok::Percent, {}});
            literal("%");
            break;
        case '\\':
            if (i + 1 < p.size())
                literal(p.substr(++i, 1));
            break;
        case '"': {
            // An unclosed quote takes the rest of the pattern as literal. Otherwise i stops on the
            // closing quote and the loop's own step passes it.
            const size_t end = p.find('"', i + 1);
            const size_t stop = end == std::string_view::npos ? p.size() : end;
            literal(p.substr(i + 1, stop - i - 1));
            i = stop;
            break;
        }
        default:
            literal(p.substr(i, 1));
            break;
        }
    }
    return toks;
}

bool isDigitTok(const Token& t) { return t.kind == Tok::Zero || t.kind == Tok::Hash; }

// A number section's placeholders parted at the decimal point, with what its commas and
// percent signs ask for.
struct NumberLayout {
    bool hasPoint = false;
    std::vector<Token> intToks;  // integer placeholders and literals, no comma or percent
    std::vector<Token> fracToks; // fraction placeholders and literals
    bool grouping = false;       // a comma between integer placeholders
    int scale = 0;               // commas right after the last integer placeholder
    bool percent = false;
    int decimals = 0; // fraction placeholders
};

NumberLayout layOutNumber(std::string_view section) {
    const std::vector<Token> toks = tokenizeNumber(section);
    NumberLayout out;
    // Without a point this stays at the end, so the integer loops see the whole section and the
    // fraction loop has nothing to visit.
    size_t point = toks.size();
    for (size_t i = 0; i < toks.size(); ++i)
        if (toks[i].kind == Tok::Point) {
            point = i;
            break;
        }
    out.hasPoint = point < toks.size();
    // Only a flag, so several percent signs still multiply by 100 once, while each of them is
    // shown.
    for (const Token& t : toks)
        if (t.kind == Tok::Percent)
            out.percent = true;
    // Commas right after the last integer placeholder scale by 1000 each; a comma after the
    // first one asks for grouping.
    size_t lastDigit = std::string::npos;
    for (size_t i = 0; i < point; ++i)
        if (isDigitTok(toks[i]))
            lastDigit = i;
    size_t firstDigit = std::string::npos;
    for (size_t i = 0; i < point; ++i)
        if (isDigitTok(toks[i])) {
            firstDigit = i;
            break;
        }
    for (size_t i = 0; i < point; ++i) {
        const Token& t = toks[i];
        if (t.kind == Tok::Comma) {
            // In "#,##0,," the first comma lies between placeholders and asks for grouping, the
            // last two each divide by 1000: 1234567890 shows as "1.235". A comma before the first
            // placeholder has no effect.
            if (lastDigit != std::string::npos && i > lastDigit)
                ++out.scale;
            else if (firstDigit != std::string::npos && i > firstDigit)
                out.grouping = true;
            continue;
        }
        if (t.kind == Tok::Percent)
            continue;
        out.intToks.push_back(t);
    }
    // Commas and further points behind the first one are dropped; the "%" sign still appears
    // through its literal token.
    for (size_t i = point + 1; i < toks.size(); ++i)
        if (toks[i].kind != Tok::Comma && toks[i].kind != Tok::Percent &&
            toks[i].kind != Tok::Point)
            out.fracToks.push_back(toks[i]);
    for (const Token& t : out.fracToks)
        if (isDigitTok(t))
            ++out.decimals;
    return out;
}

// The fraction's placeholders filled with its digits; optional trailing digits that are zero
// are dropped.
std::string formatFraction(const std::vector<Token>& fracToks, const std::string& fracDigits) {
    std::vector<char> shown(fracDigits.begin(), fracDigits.end());
    std::vector<bool> keep(shown.size(), true);
    int k = static_cast<int>(shown.size()) - 1;
    // Walks back over the trailing "#" places while their digit is 0 and stops at the first "0"
    // place or other digit: 1.5 with "0.0##" has the digits "500" and keeps "5".
    for (int ti = static_cast<int>(fracToks.size()) - 1; ti >= 0 && k >= 0; --ti) {
        const Token& t = fracToks[static_cast<size_t>(ti)];
        if (!isDigitTok(t))
            continue;
        if (t.kind == Tok::Hash && shown[static_cast<size_t>(k)] == '0') {
            keep[static_cast<size_t>(k)] = false;
            --k;
            continue;
        }
        break;
    }
    std::string fracOut;
    size_t di = 0;
    for (const Token& t : fracToks) {
        if (t.kind == Tok::Literal) {
            fracOut += t.text;
        } else {
            if (keep[di])
                fracOut.push_back(shown[di]);
            // Advances for dropped digits too, so di stays in step with the placeholders.
            ++di;
        }
    }
    return fracOut;
}

// The integer digits with the thousands separator, padded with zeros to the placeholders from
// the first "0" on, in place of the first placeholder; the literals stay where they are.
std::string groupedInteger(const std::vector<Token>& intToks, const std::string& intDigits) {
    // Counts the places from the first "0" on, "#" places after it included: "0,000" forces four
    // digits, so 12 becomes "0012" and shows as "0.012".
    size_t forced = 0;
    bool seenZero = false;
    for (const Token& t : intToks) {
        if (!isDigitTok(t))
            continue;
        if (t.kind == Tok::Zero)
            seenZero = true;
        if (seenZero)
            ++forced;
    }
    std::string digits = intDigits;
    if (digits.size() < forced)
        digits.insert(0, forced - digits.size(), '0');
    std::string grouped;
    for (size_t i = 0; i < digits.size(); ++i) {
        // A separator goes where the number of digits still to come is a multiple of three: in
        // "1234567" before the 2 and the 5, giving "1.234.567".
        if (i > 0 && (digits.size() - i) % 3 == 0)
            grouped.push_back(kThousands);
        grouped.push_back(digits[i]);
    }
    std::string intOut;
    // The whole number takes the first placeholder's position and the other placeholders add
    // nothing, so a literal standing between placeholders ends up after the number.
    bool placed = false;
    for (const Token& t : intToks) {
        if (t.kind == Tok::Literal) {
            intOut += t.text;
        } else if (!placed) {
            intOut += grouped;
            placed = true;
        }
    }
    return intOut;
}

// The integer digits filled into the placeholders from the right; extra digits go to the
// leftmost one, a "0" with no digit left shows 0.
std::string placedInteger(const std::vector<Token>& intToks, const std::string& intDigits) {
    // One cell per token, filled from the right and joined from the left at the end. With
    // "000-00", 12345 gives "123-45" and 7 gives "000-07".
    std::vector<std::string> out(intToks.size());
    int di = static_cast<int>(intDigits.size()) - 1;
    size_t leftmost = intToks.size();
    for (size_t i = 0; i < intToks.size(); ++i)
        if (isDigitTok(intToks[i])) {
            leftmost = i;
            break;
        }
    for (int i = static_cast<int>(intToks.size()) - 1; i >= 0; --i) {
        const Token& t = intToks[static_cast<size_t>(i)];
        if (t.kind == Tok::Literal) {
            out[static_cast<size_t>(i)] = t.text;
            continue;
        }
        std::string cell;
        if (di >= 0) {
            cell.push_back(intDigits[static_cast<size_t>(di--)]);
        } else if (t.kind == Tok::Zero) {
            cell = "0";
        }
        // Digits left over once the leftmost placeholder is reached go in front of its own digit:
        // 1234567 with "000-00" gives "12345-67".
        if (static_cast<size_t>(i) == leftmost && di >= 0) {
            cell.insert(0, intDigits.substr(0, static_cast<size_t>(di + 1)));
            di = -1;
        }
        out[static_cast<size_t>(i)] = cell;
    }
    std::string intOut;
    for (const std::string& s : out)
        intOut += s;
    return intOut;
}

std::string formatNumberSection(Decimal d, std::string_view section, bool showSign) {
    const NumberLayout layout = layOutNumber(section);
    // Scaling comes before rounding, because the decimals count for the number as shown: 0.12345
    // with "0.0%" is first 12.345 and then "12,3%".
    if (layout.percent)
        shift(d, 2);
    if (layout.scale)
        shift(d, -3 * layout.scale);
    std::string intDigits, fracDigits;
    roundTo(d, layout.decimals, intDigits, fracDigits);
    std::string result = layout.grouping ? groupedInteger(layout.intToks, intDigits)
                                         : placedInteger(layout.intToks, intDigits);
    // The decimal comma depends on the pattern alone, so it stays when the optional digits are all
    // dropped: 2 with "0.##" gives "2,".
    if (layout.hasPoint) {
        result.push_back(kDecimal);
        result += formatFraction(layout.fracToks, fracDigits);
    }
    // The minus goes before everything, literals included: -5 with "(0)" gives "-(5)".
    if (showSign && d.negative)
        result.insert(result.begin(), '-');
    return result;
}

// `plain` is the value's unpatterned text, handed in by the caller because the digits here no
// longer tell which type they came from. The named formats call back with an ordinary pattern, one
// level deep.
std::string formatDecimal(const Decimal& d, std::string_view pattern, const std::string& plain) {
    if (pattern.empty())
        return plain;
    if (equalsNoCase(pattern, "General Number"))
        return plain;
    if (equalsNoCase(pattern, "Fixed"))
        return formatDecimal(d, "0.00", plain);
    if (equalsNoCase(pattern, "Standard"))
        return formatDecimal(d, "#,##0.00", plain);
    if (equalsNoCase(pattern, "Percent"))
        return formatDecimal(d, "0.00%", plain);
    if (equalsNoCase(pattern, "Yes/No"))
        return d.isZero() ? "No" : "Yes";
    if (equalsNoCase(pattern, "True/False"))
        return d.isZero() ? "False" : "True";
    if (equalsNoCase(pattern, "On/Off"))
        return d.isZero() ? "Off" : "On";
    const std::vector<std::string> sections = splitSections(pattern);
    // An empty or absent third section lets zero fall through to the first one, since a zero is
    // not marked negative.
    if (d.isZero() && sections.size() >= 3 && !sections[2].empty())
        return formatNumberSection(d, sections[2], false);
    // A negative section brings its own marks, so the minus is taken away: -5 with "0;(0)" gives
    // "(5)". An empty second section falls back to the first, with the sign.
    if (d.negative && sections.size() >= 2 && !sections[1].empty()) {
        Decimal m = d;
        m.negative = false;
        return formatNumberSection(m, sections[1], false);
    }
    return formatNumberSection(d, sections[0], true);
}

// --- dates ---

const std::array<const char*, 12> kMonths = {"gennaio",   "febbraio", "marzo",    "aprile",
                                             "maggio",    "giugno",   "luglio",   "agosto",
                                             "settembre", "ottobre",  "novembre", "dicembre"};
// Sunday comes first, to match weekday numbers 1 to 7. \xEC is the accented i in Windows-1252, a
// single byte, as in the rest of the program text.
const std::array<const char*, 7> kWeekdays = {
    "domenica", "luned\xEC", "marted\xEC", "mercoled\xEC", "gioved\xEC", "venerd\xEC", "sabato"};

enum class DTok {
    Literal,
    Day,
    Day2,
    DayAbbr,
    DayName,
    ShortDate,
    LongDate,
    Weekday,
    Week,
    Month,
    Month2,
    MonthAbbr,
    MonthName,
    Quarter,
    DayOfYear,
    Year2,
    Year4,
    Hour,
    Hour2,
    Minute,
    Minute2,
    Second,
    Second2,
    AmPm,
    GeneralDate,
    LongTime
};

struct DToken {
    DTok kind;
    std::string text; // literal text, or the AM/PM form as written
};

// `lower` must be given in lower case, since the pattern's characters are lowered before they are
// compared.
size_t countRun(std::string_view p, size_t i, char lower) {
    size_t n = 0;
    while (i + n < p.size() && LCaseChar(p[i + n]) == lower)
        ++n;
    return n;
}

// The date token of the letter run at `i` (d, w, m, q, y, h, n, s, c, t) appended; answers
// the characters it took. A run of "t" shorter than five and any other character are literal.
size_t appendDateToken(std::vector<DToken>& toks, std::string_view p, size_t i) {
    // Set to at least 1 on each branch, which is what moves tokenizeDate forward.
    size_t n = 0;
    switch (LCaseChar(p[i])) {
    case 'd':
        n = countRun(p, i, 'd');
        // A run longer than the longest form gives up only that form's length; the rest is read as
        // a new token. Seven "d" make a long date followed by a plain day number.
        if (n >= 6) {
            toks.push_back({DTok::LongDate, {}});
            n = 6;
        } else if (n == 5) {
            toks.push_back({DTok::ShortDate, {}});
        } else if (n == 4) {
            toks.push_back({DTok::DayName, {}});
        } else if (n == 3) {
            toks.push_back({DTok::DayAbbr, {}});
        } else if (n == 2) {
            toks.push_back({DTok::Day2, {}});
        } else {
            toks.push_back({DTok::Day, {}});
        }
        break;
    case 'w':
        n = countRun(p, i, 'w');
        n = n >= 2 ? 2 : 1;
        toks.push_back({n == 2 ? DTok::Week : DTok::Weekday, {}});
        break;
    case 'm':
        n = countRun(p, i, 'm');
        if (n >= 4) {
            toks.push_back({DTok::MonthName, {}});
            n = 4;
        } else if (n == 3) {
            toks.push_back({DTok::MonthAbbr, {}});
        } else {
            toks.push_back({n == 2 ? DTok::Month2 : DTok::Month, {}});
        }
        break;
    case 'q':
        n = 1;
        toks.push_back({DTok::Quarter, {}});
        break;
    case 'y':
        n = countRun(p, i, 'y');
        // "yyy" is taken as a two-digit year and then a day of the year, as only two characters
        // are consumed.
        if (n >= 4) {
            toks.push_back({DTok::Year4, {}});
            n = 4;
        } else if (n >= 2) {
            toks.push_back({DTok::Year2, {}});
            n = 2;
        } else {
            toks.push_back({DTok::DayOfYear, {}});
        }
        break;
    case 'h':
        n = countRun(p, i, 'h') >= 2 ? 2 : 1;
        toks.push_back({n == 2 ? DTok::Hour2 : DTok::Hour, {}});
        break;
    case 'n':
        n = countRun(p, i, 'n') >= 2 ? 2 : 1;
        toks.push_back({n == 2 ? DTok::Minute2 : DTok::Minute, {}});
        break;
    case 's':
        n = countRun(p, i, 's') >= 2 ? 2 : 1;
        toks.push_back({n == 2 ? DTok::Second2 : DTok::Second, {}});
        break;
    case 'c':
        n = 1;
        toks.push_back({DTok::GeneralDate, {}});
        break;
    case 't':
        n = countRun(p, i, 't');
        if (n >= 5) {
            toks.push_back({DTok::LongTime, {}});
            n = 5;
        } else {
            appendLiteral(toks, DTok::Literal, p.substr(i, n));
        }
        break;
    // Separators such as "/" and ":" land here and are shown as written in the pattern.
    default:
        n = 1;
        appendLiteral(toks, DTok::Literal, p.substr(i, 1));
        break;
    }
    return n;
}

// "m"/"mm" after an hour or before a seconds token (literals between them aside) is the
// minute.
void markMinutes(std::vector<DToken>& toks) {
    // Only the nearest token that is not literal counts on either side. In "dd/mm/yyyy hh:mm" the
    // first "mm" has a day before it and a year after it and stays a month; the second follows an
    // hour and becomes the minute.
    auto isHour = [](DTok k) { return k == DTok::Hour || k == DTok::Hour2; };
    auto isSecond = [](DTok k) { return k == DTok::Second || k == DTok::Second2; };
    for (size_t k = 0; k < toks.size(); ++k) {
        if (toks[k].kind != DTok::Month && toks[k].kind != DTok::Month2)
            continue;
        bool minute = false;
        // Testing before the decrement lets the unsigned index walk down to 0 without wrapping.
        for (size_t j = k; j-- > 0;) {
            if (toks[j].kind == DTok::Literal)
                continue;
            minute = isHour(toks[j].kind);
            break;
        }
        // The look ahead serves patterns without an hour, such as "mm:ss".
        if (!minute)
            for (size_t j = k + 1; j < toks.size(); ++j) {
                if (toks[j].kind == DTok::Literal)
                    continue;
                minute = isSecond(toks[j].kind);
                break;
            }
        if (minute)
            toks[k].kind = toks[k].kind == DTok::Month ? DTok::Minute : DTok::Minute2;
    }
}

std::vector<DToken> tokenizeDate(std::string_view p) {
    std::vector<DToken> toks;
    size_t i = 0;
    while (i < p.size()) {
        const char c = p[i];
        if (c == '\\') {
            if (i + 1 < p.size())
                appendLiteral(toks, DTok::Literal, p.substr(i + 1, 1));
            // A backslash at the very end moves i past the size, which simply ends the loop, and
            // nothing is shown for it.
            i += 2;
            continue;
        }
        if (c == '"') {
            const size_t end = p.find('"', i + 1);
            const size_t stop = end == std::string_view::npos ? p.size() : end;
            appendLiteral(toks, DTok::Literal, p.substr(i + 1, stop - i - 1));
            i = stop + 1;
            continue;
        }
        // Checked ahead of the single letters, or the "m" in "am/pm" would be read as a month.
        if (startsWithNoCase(p.substr(i), "am/pm") || startsWithNoCase(p.substr(i), "a/p")) {
            const size_t n = startsWithNoCase(p.substr(i), "am/pm") ? 5 : 3;
            toks.push_back({DTok::AmPm, std::string(p.substr(i, n))});
            i += n;
            continue;
        }
        if (startsWithNoCase(p.substr(i), "ampm")) {
            // This spelling gets the upper-case form whatever its own case, so it shows "AM" or
            // "PM".
            toks.push_back({DTok::AmPm, "AM/PM"});
            i += 4;
            continue;
        }
        i += appendDateToken(toks, p, i);
    }
    // Runs after the whole pattern is cut, since a seconds token that settles an "m" stands behind
    // it.
    markMinutes(toks);
    return toks;
}

std::string two(int v) {
    char b[8];
    std::snprintf(b, sizeof b, "%02d", v);
    return b;
}

std::string formatDatePattern(const platform::DateTime& d, std::string_view pattern);

std::string shortDate(const platform::DateTime& d) {
    return two(d.day()) + "/" + two(d.month()) + "/" + std::to_string(d.year());
}

std::string longTime(const platform::DateTime& d) {
    return two(d.hour()) + ":" + two(d.minute()) + ":" + two(d.second());
}

// The text of one date token of `d`; `hour` is the hour as shown (12-hour with an AM/PM token).
void appendDatePart(std::string& out, const platform::DateTime& d, const DToken& t, int hour) {
    switch (t.kind) {
    case DTok::Literal:
        out += t.text;
        break;
    case DTok::Day:
        out += std::to_string(d.day());
        break;
    case DTok::Day2:
        out += two(d.day());
        break;
    case DTok::DayAbbr:
        out += weekdayNameIt(d.weekday(), true);
        break;
    case DTok::DayName:
        out += weekdayNameIt(d.weekday(), false);
        break;
    case DTok::ShortDate:
        out += shortDate(d);
        break;
    case DTok::LongDate:
        out += weekdayNameIt(d.weekday(), false) + " " + std::to_string(d.day()) + " " +
               monthNameIt(d.month(), false) + " " + std::to_string(d.year());
        break;
    case DTok::Weekday:
        out += std::to_string(d.weekday());
        break;
    case DTok::Week: {
        // Week of the year with weeks starting on Sunday, the first holding 1 January.
        const auto jan1 = platform::DateTime::ymd(d.year(), 1, 1);
        // With 1 January on a Saturday (weekday 7), day 1 gives 6 / 7 + 1 = 1 and the next day, a
        // Sunday, gives 7 / 7 + 1 = 2.
        out += std::to_string((d.dayOfYear() + jan1.weekday() - 2) / 7 + 1);
        break;
    }
    case DTok::Month:
        out += std::to_string(d.month());
        break;
    case DTok::Month2:
        out += two(d.month());
        break;
    case DTok::MonthAbbr:
        out += monthNameIt(d.month(), true);
        break;
    case DTok::MonthName:
        out += monthNameIt(d.month(), false);
        break;
    case DTok::Quarter:
        // Integer division groups the months by three: March gives 2 / 3 + 1 = 1, April 3 / 3 + 1
        // = 2.
        out += std::to_string((d.month() - 1) / 3 + 1);
        break;
    case DTok::DayOfYear:
        out += std::to_string(d.dayOfYear());
        break;
    case DTok::Year2:
        out += two(d.year() % 100);
        break;
    case DTok::Year4: {
        char b[8];
        std::snprintf(b, sizeof b, "%04d", d.year());
        out += b;
        break;
    }
    case DTok::Hour:
        out += std::to_string(hour);
        break;
    case DTok::Hour2:
        out += two(hour);
        break;
    case DTok::Minute:
        out += std::to_string(d.minute());
        break;
    case DTok::Minute2:
        out += two(d.minute());
        break;
    case DTok::Second:
        out += std::to_string(d.second());
        break;
    case DTok::Second2:
        out += two(d.second());
        break;
    case DTok::AmPm: {
        // Taken from the date's own 24-hour value; the `hour` parameter has lost the half of the
        // day by now.
        const bool pm = d.hour() >= 12;
        std::string form = t.text;
        // The length tells the two forms apart, five characters for "AM/PM" and three for "A/P";
        // the case of the first letter sets the case of the output.
        if (form.size() == 5) { // AM/PM in the case written
            const bool upper = form[0] == 'A' || form[0] == 'P';
            out += upper ? (pm ? "PM" : "AM") : (pm ? "pm" : "am");
        } else {
            const bool upper = form[0] == 'A' || form[0] == 'P';
            out += upper ? (pm ? "P" : "A") : (pm ? "p" : "a");
        }
        break;
    }
    case DTok::GeneralDate:
        out += CStr(d);
        break;
    case DTok::LongTime:
        out += longTime(d);
        break;
    }
}

std::string formatDatePattern(const platform::DateTime& d, std::string_view pattern) {
    const std::vector<DToken> toks = tokenizeDate(pattern);
    // Settled before the first token is written, because the AM/PM marker usually stands behind
    // the hour it changes.
    bool twelve = false;
    for (const DToken& t : toks)
        if (t.kind == DTok::AmPm)
            twelve = true;
    int hour = d.hour();
    if (twelve) {
        // 13 becomes 1, while 0 and 12 both become 12.
        hour %= 12;
        if (hour == 0)
            hour = 12;
    }
    std::string out;
    for (const DToken& t : toks)
        appendDatePart(out, d, t, hour);
    return out;
}

// A pattern made of date or time tokens and no digit placeholders: a number given to it is
// a serial date, and a date given to a digit pattern is its serial number.
bool isDatePattern(std::string_view p) {
    bool date = false;
    for (size_t i = 0; i < p.size(); ++i) {
        const char c = LCaseChar(p[i]);
        // Escaped and quoted characters are passed over, so a letter or digit meant as plain text
        // does not sway the choice.
        if (p[i] == '\\') {
            ++i;
            continue;
        }
        if (p[i] == '"') {
            const size_t end = p.find('"', i + 1);
            // The rest is literal after an unclosed quote, so the letters seen before it decide.
            if (end == std::string_view::npos)
                break;
            i = end;
            continue;
        }
        // One digit placeholder outside literals makes it a number pattern, whatever date letters
        // stand around it.
        if (c == '0' || c == '#')
            return false;
        if (c == 'd' || c == 'm' || c == 'y' || c == 'h' || c == 'n' || c == 's' || c == 'w' ||
            c == 'q' || c == 'c')
            date = true;
    }
    return date;
}

bool isNamedDateFormat(std::string_view p) {
    for (const char* n :
         {"General Date", "Short Date", "Long Date", "Short Time", "Long Time", "Medium Time"})
        if (equalsNoCase(p, n))
            return true;
    return false;
}

// The names hold letters that isDatePattern takes for date tokens, such as the "d" in "Fixed", so
// Format has to ask here before it goes by the letters.
bool isNamedNumberFormat(std::string_view p) {
    for (const char* n :
         {"General Number", "Fixed", "Standard", "Percent", "Yes/No", "True/False", "On/Off"})
        if (equalsNoCase(p, n))
            return true;
    return false;
}

} // namespace

// Months count from 1; a number outside 1 to 12 gives an empty text instead of reading past the
// table. Short names are the first three letters, as in "gen".
std::string monthNameIt(int month, bool abbreviated) {
    if (month < 1 || month > 12)
        return "";
    std::string name = kMonths[static_cast<size_t>(month - 1)];
    return abbreviated ? name.substr(0, 3) : name;
}

std::string weekdayNameIt(int weekday, bool abbreviated) {
    if (weekday < 1 || weekday > 7)
        return "";
    std::string name = kWeekdays[static_cast<size_t>(weekday - 1)];
    return abbreviated ? name.substr(0, 3) : name;
}

std::string Format(double value, std::string_view pattern) {
    // Infinity and NaN have no digits or exponent for fromDouble to take apart, so the pattern is
    // left aside.
    if (!std::isfinite(value))
        return CStr(value);
    if (!isNamedNumberFormat(pattern) && (isNamedDateFormat(pattern) || isDatePattern(pattern))) {
        // A number that is no date of the calendar stays the number it is.
        if (value < platform::DateTime::kFirstSerial || value > platform::DateTime::kLastSerial)
            return CStr(value);
        return Format(platform::DateTime::fromSerial(value), pattern);
    }
    return formatDecimal(fromDouble(value), pattern, CStr(value));
}

std::string Format(int64_t value, std::string_view pattern) {
    if (!isNamedNumberFormat(pattern) && (isNamedDateFormat(pattern) || isDatePattern(pattern)))
        return Format(static_cast<double>(value), pattern);
    // The digits come straight from the integer: going through double would round values of more
    // than 15 digits. Only date patterns take that way.
    return formatDecimal(fromInt(value), pattern, CStr(value));
}

std::string Format(const platform::DateTime& value, std::string_view pattern) {
    if (pattern.empty() || equalsNoCase(pattern, "General Date"))
        return CStr(value);
    // Named date formats pass isDatePattern as well, each having a letter such as "d", "h" or "n".
    // Were one to fail it, this overload and the double one would call each other without end.
    if (isNamedNumberFormat(pattern) || !isDatePattern(pattern))
        return Format(value.serial(), pattern);
    if (equalsNoCase(pattern, "Short Date"))
        return shortDate(value);
    // Six "d" are the long-date token, so the named format and the pattern share one rendering.
    if (equalsNoCase(pattern, "Long Date"))
        return formatDatePattern(value, "dddddd");
    // Minutes are written "nn", which does not depend on markMinutes.
    if (equalsNoCase(pattern, "Short Time"))
        return formatDatePattern(value, "hh:nn");
    if (equalsNoCase(pattern, "Long Time"))
        return longTime(value);
    // The marker switches the hour to twelve: 13:05 shows as "01:05 PM".
    if (equalsNoCase(pattern, "Medium Time"))
        return formatDatePattern(value, "hh:nn AM/PM");
    return formatDatePattern(value, pattern);
}

std::string Format(std::string_view value, std::string_view pattern) {
    // Number before date, so a text that both conversions would accept is formatted as a number. A
    // text that neither accepts comes back unchanged and the pattern is ignored.
    if (auto n = tryCDbl(value))
        return Format(*n, pattern);
    if (auto d = tryCDate(value))
        return Format(*d, pattern);
    return std::string(value);
}

} // namespace vorn::platform::vb
