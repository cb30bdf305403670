// Text preparation before encodation: UTF-8 conversion and tilde escapes.
#pragma once

#include <string>
#include <string_view>

namespace vorn::print::barcode::datamatrix {

// The Unicode code point of a byte of the Windows-1252 code page. The five bytes the code page
// leaves unassigned map to the C1 control of the same number, as Windows converts them.
char32_t Cp1252ToUnicode(unsigned char byte);

// Appends the UTF-8 form of a code point (surrogate code points become U+FFFD: they are not
// characters and have no UTF-8 form).
void AppendUtf8(std::string& out, char32_t cp);

// UTF-8 bytes of a Windows-1252 text.
std::string ToUTF8(std::string_view cp1252);

// UTF-8 bytes of a UTF-16 text: a surrogate pair becomes one four-byte sequence, a lone
// surrogate U+FFFD.
std::string ToUTF8(std::u16string_view utf16);

// Rewrites the tilde escapes: "~~" a tilde, "~dNNN" the byte NNN (above 255 gives 255),
// "~hXX" the byte XX in hexadecimal; a tilde with fewer than three characters after it is
// dropped, any other tilde is kept. Answers false when a "~d" number is negative.
bool ProcessTilde(std::string_view text, std::string& out);

} // namespace vorn::print::barcode::datamatrix
