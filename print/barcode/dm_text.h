// Text preparation before encodation: UTF-8 conversion and tilde escapes.
#pragma once

#include <string>
#include <string_view>

namespace vorn::print::barcode::datamatrix {

// UTF-8 bytes of a Windows-1252 text (the five bytes the code page leaves unassigned become the
// C1 control of the same number, as Windows converts them).
std::string ToUTF8(std::string_view cp1252);

// UTF-8 bytes of a UTF-16 text: a surrogate pair becomes one four-byte sequence, a lone
// surrogate U+FFFD.
std::string ToUTF8(std::u16string_view utf16);

// Rewrites the tilde escapes: "~~" a tilde, "~dNNN" the byte NNN (above 255 gives 255),
// "~hXX" the byte XX in hexadecimal; a tilde with fewer than three characters after it is
// dropped, any other tilde is kept. Answers false when a "~d" number is negative.
bool ProcessTilde(std::string_view text, std::string& out);

} // namespace vorn::print::barcode::datamatrix
