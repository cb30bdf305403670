// One entry of a document's font list: the metrics and names of one font in one charset.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace vorn::pdf {

struct FontRecord {
    // Upper-case lookup key: for a standard font the font name upper-cased ("ARIAL,BOLD-238"),
    // for a TrueType font the name its loader registered.
    std::string key;
    // False for the built-in families, true for fonts loaded from TrueType files.
    bool trueType = false;
    // The name written after /BaseFont ("Arial,Bold", "TimesNewRoman", "Symbol" ...).
    std::string baseFont;
    // Advance width of each byte code 0..255, in thousandths of the font size.
    std::array<std::int16_t, 256> widths{};
    // Ascent plus the magnitude of the descent, thousandths of the font size.
    std::int16_t lineHeight = 0;
    // Depth below the baseline, negative, thousandths of the font size.
    std::int32_t descent = 0;
    // The Windows charset number the record was made for (0 = ANSI).
    std::int32_t charset = 0;
    // The /Differences array text for the charset; empty when WinAnsiEncoding is used unchanged.
    std::string differences;
    // The font name under which the font object is listed in the resources (after the
    // resource prefix) and selected in content streams. It is the name SetFont derives, except
    // for a family without charset suffix selected in a second charset, whose record gets
    // "-" + charset appended so that the two resource names differ.
    std::string name;
};

} // namespace vorn::pdf
