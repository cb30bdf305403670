// Text inside the program is Windows-1252 bytes: one character is one byte. This codec is the
// one place where that text meets peers that speak Unicode: Qt, JSON, SQLite, mail, and file
// names on the Linux file system (UTF-8 on disk). It is header-only and needs nothing else, so
// the engines (the PDF engine, the barcode library) and the clang fuzz build use it as well.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

namespace vorn::platform {

// Code points of the bytes 80..9F of Windows-1252; the rest of the code page is Latin-1. The five
// bytes the code page leaves undefined (81, 8D, 8F, 90, 9D) hold the C1 control of the same
// value, as Windows converts them, so every byte survives a round trip through UTF-8.
inline constexpr std::array<char32_t, 32> kCp1252High = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// False for the five bytes the code page leaves undefined.
constexpr bool cp1252Assigned(unsigned char byte) {
    return byte != 0x81 && byte != 0x8D && byte != 0x8F && byte != 0x90 && byte != 0x9D;
}

// The Unicode code point of a Windows-1252 byte (an undefined byte gives its C1 control).
constexpr char32_t cp1252ToUnicode(unsigned char byte) {
    return byte >= 0x80 && byte < 0xA0 ? kCp1252High[byte - 0x80] : byte;
}

// The Windows-1252 byte of a code point, or -1 when the code page has none.
constexpr int unicodeToCp1252(char32_t cp) {
    if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF))
        return static_cast<int>(cp);
    for (std::size_t k = 0; k < kCp1252High.size(); ++k)
        if (kCp1252High[k] == cp)
            return static_cast<int>(0x80 + k);
    return -1;
}

// Appends the UTF-8 form of a code point. Surrogates and values beyond U+10FFFF are no
// characters and have no UTF-8 form: they become U+FFFD.
inline void appendUtf8(std::string& out, char32_t cp) {
    if ((cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF)
        cp = 0xFFFD;
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

// Decodes the UTF-8 sequence at text[i] (i < text.size()): answers its code point and moves i
// past it, or answers -1 and moves i by one byte when the sequence is malformed (truncated, a
// stray continuation byte, an overlong form, a surrogate, beyond U+10FFFF).
inline long decodeUtf8(std::string_view text, std::size_t& i) {
    const auto b0 = static_cast<unsigned char>(text[i]);
    if (b0 < 0x80) {
        ++i;
        return b0;
    }
    std::size_t len = 0;
    char32_t cp = 0;
    char32_t minimum = 0;
    if ((b0 & 0xE0) == 0xC0) {
        len = 2;
        cp = b0 & 0x1Fu;
        minimum = 0x80;
    } else if ((b0 & 0xF0) == 0xE0) {
        len = 3;
        cp = b0 & 0x0Fu;
        minimum = 0x800;
    } else if ((b0 & 0xF8) == 0xF0) {
        len = 4;
        cp = b0 & 0x07u;
        minimum = 0x10000;
    } else {
        ++i;
        return -1;
    }
    if (len > text.size() - i) {
        ++i;
        return -1;
    }
    for (std::size_t k = 1; k < len; ++k) {
        const auto b = static_cast<unsigned char>(text[i + k]);
        if ((b & 0xC0) != 0x80) {
            ++i;
            return -1;
        }
        cp = (cp << 6) | (b & 0x3Fu);
    }
    if (cp < minimum || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
        ++i;
        return -1;
    }
    i += len;
    return static_cast<long>(cp);
}

// Windows-1252 text to UTF-8; never fails.
inline std::string cp1252ToUtf8(std::string_view text) {
    std::string out;
    out.reserve(text.size() + text.size() / 4);
    for (char c : text)
        appendUtf8(out, cp1252ToUnicode(static_cast<unsigned char>(c)));
    return out;
}

// UTF-8 text to Windows-1252. A character the code page lacks becomes `replacement` ('?', the
// default character of the Windows conversion); so does each byte of a malformed sequence.
inline std::string utf8ToCp1252(std::string_view text, char replacement = '?') {
    std::string out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        const long cp = decodeUtf8(text, i);
        const int b = cp < 0 ? -1 : unicodeToCp1252(static_cast<char32_t>(cp));
        out.push_back(b < 0 ? replacement : static_cast<char>(b));
    }
    return out;
}

// True when the bytes are well-formed UTF-8 (no overlong forms, no surrogates).
inline bool isValidUtf8(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size())
        if (decodeUtf8(text, i) < 0)
            return false;
    return true;
}

} // namespace vorn::platform
