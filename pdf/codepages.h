// The six Windows code pages that the font charsets select, and conversion helpers.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace vorn::pdf {

// Charset groups in the order of the built-in tables: the Windows charset number selects one,
// every value other than 238, 204, 161, 162 and 186 (0 included) the Western code page.
enum class CharsetGroup : int {
    Western = 0,       // code page 1252
    CentralEurope = 1, // 1250, charset 238
    Cyrillic = 2,      // 1251, charset 204
    Greek = 3,         // 1253, charset 161
    Turkish = 4,       // 1254, charset 162
    Baltic = 5,        // 1257, charset 186
};

CharsetGroup CharsetGroupOf(std::int32_t charset);

// Unicode value of each byte code 0..255 of the charset's code page; -1 where the code page
// assigns no character. Codes 0..127 are their own value.
std::array<std::int32_t, 256> GetCodePageUnicode(std::int32_t charset);

// Glyph name (Adobe Glyph List, with the font encodings' choices) of a code 128..255 of the
// charset's code page; nullptr for unassigned codes and codes below 128.
const char* CodePageGlyphName(std::int32_t charset, int code);

// The /Differences array text that adapts WinAnsiEncoding to the charset's code page: every
// assigned code 128..255 as "/" + glyph name, a code number before the first name and after
// every gap ("[128 /Euro ... /daggerdbl 137 /perthousand ...]"). Empty for charset 0, which
// uses WinAnsiEncoding unchanged.
std::string GetEncodingDifferences(std::int32_t charset);

// Converts UTF-8 text to bytes of the charset's code page; a character that the code page
// cannot represent becomes "?", and so does each byte of a malformed sequence. For callers that
// hold UTF-8 text: the text members of the engine take code-page bytes and never convert.
std::string Utf8ToCodePage(std::string_view utf8, std::int32_t charset);

// Converts code-page bytes to UTF-8; an unassigned code becomes U+FFFD.
std::string CodePageToUtf8(std::string_view bytes, std::int32_t charset);

namespace detail {
// Upper halves of the five code pages beside the Western one (index = group - 1); the Western
// code page is the shared table of platform/codec.h.
extern const std::int32_t kCodePageHigh[5][128];
extern const char* const kCodePageGlyphs[6][128];
} // namespace detail

} // namespace vorn::pdf
