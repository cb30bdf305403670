// Resource names made from callers' texts (form object aliases, pattern names): characters
// that would end or break a PDF name (white space, delimiters, "#", bytes outside printable
// ASCII) are written as "#" and two hexadecimal digits, so "/" + prefix + name is one name
// token wherever it is written. Ordinary names come out unchanged.
#pragma once

#include <string>
#include <string_view>

namespace vorn::pdf {

inline std::string NameText(std::string_view raw) {
    static const char kDigits[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(raw.size());
    for (char ch : raw) {
        const auto b = static_cast<unsigned char>(ch);
        const bool plain = b > 0x20 && b < 0x7F &&
                           std::string_view("()<>[]{}/%#").find(ch) == std::string_view::npos;
        if (plain) {
            out.push_back(ch);
        } else {
            out.push_back('#');
            out.push_back(kDigits[b >> 4]);
            out.push_back(kDigits[b & 15]);
        }
    }
    return out;
}

} // namespace vorn::pdf
