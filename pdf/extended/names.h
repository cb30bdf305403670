// Names the extended features derive from callers' texts: the file-name part of a path, the
// key of an image registered from memory, and PDF name objects built from free text.
#pragma once

#include <string>
#include <string_view>

#include "pdf/lexical.h"

namespace vorn::pdf::extended {

// The part of a path after its last "\" or "/", else after its last ":", else all of it, so
// neither a Windows nor a Linux folder ever becomes part of a name.
inline std::string FileNamePart(std::string_view path) {
    std::size_t cut = path.find_last_of("\\/");
    if (cut == std::string_view::npos)
        cut = path.find_last_of(':');
    return std::string(cut == std::string_view::npos ? path : path.substr(cut + 1));
}

// The name under which an image registered from memory is found.
inline std::string RegisteredImageKey(std::string_view alias) {
    return lexical::UpperAscii(FileNamePart(alias));
}

// Free text as the characters of a PDF name (after its "/"): bytes outside "!".."~", the
// delimiters and "#" are written as "#" and two hexadecimal digits.
inline std::string NameCharacters(std::string_view text) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (char ch : text) {
        const auto b = static_cast<unsigned char>(ch);
        if (b < 0x21 || b > 0x7E ||
            std::string_view("()<>[]{}/%#").find(ch) != std::string_view::npos) {
            out.push_back('#');
            out.push_back(kHex[b >> 4]);
            out.push_back(kHex[b & 15]);
        } else {
            out.push_back(ch);
        }
    }
    return out;
}

// Whether the text can stand as a PDF name as it is (not empty, no character to escape).
inline bool IsPlainName(std::string_view text) {
    return !text.empty() && NameCharacters(text) == text;
}

} // namespace vorn::pdf::extended
