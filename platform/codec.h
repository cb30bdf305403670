// Text inside the program is Windows-1252 bytes: one character is one byte. This codec is the
// one place where that text meets peers that speak Unicode: Qt, JSON, SQLite, mail, and file
// names on the Linux file system (UTF-8 on disk).
#pragma once

#include <string>
#include <string_view>

namespace vorn::platform {

// The Unicode code point of a Windows-1252 byte. The five bytes the code page leaves undefined
// (81, 8D, 8F, 90, 9D) map to the C1 control of the same value, as Windows does, so every
// byte survives a round trip through UTF-8.
char32_t cp1252ToUnicode(unsigned char byte);

// The Windows-1252 byte of a code point, or -1 when the code page has none.
int unicodeToCp1252(char32_t codePoint);

// Windows-1252 text to UTF-8; never fails.
std::string cp1252ToUtf8(std::string_view text);

// UTF-8 text to Windows-1252. A character the code page lacks becomes `replacement` ('?', the
// default character of the Windows conversion); so does each byte of an invalid sequence.
std::string utf8ToCp1252(std::string_view text, char replacement = '?');

// True when the bytes are well-formed UTF-8 (no overlong forms, no surrogates).
bool isValidUtf8(std::string_view text);

} // namespace vorn::platform
