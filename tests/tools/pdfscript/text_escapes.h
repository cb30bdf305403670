// Texts with control characters for the text layout members of pdfscript. In the script, a
// text argument of these members may hold "\r", "\n", "\\" and "\xHH" (one byte, the code in
// hexadecimal), and the unquoted word $ stands for the last overflow text answered; the texts
// they answer are printed in double quotes with the same escapes for bytes below 32, codes the
// Western code page leaves unassigned and the backslash.
#pragma once

#include <string>

#include "pdf/codepages.h"
#include "pdfscript.h"
#include "platform/hex_digit.h"

namespace pdfscript {

inline std::string Unescape(const std::string& text) {
    const auto hex = [](char c) { return vorn::platform::hexDigitValue(c); };
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\' || i + 1 == text.size()) {
            out.push_back(text[i]);
            continue;
        }
        const char n = text[i + 1];
        if (n == 'r')
            out.push_back('\r'), ++i;
        else if (n == 'n')
            out.push_back('\n'), ++i;
        else if (n == '\\')
            out.push_back('\\'), ++i;
        else if (n == 'x' && i + 3 < text.size() && hex(text[i + 2]) >= 0 &&
                 hex(text[i + 3]) >= 0) {
            out.push_back(static_cast<char>(hex(text[i + 2]) * 16 + hex(text[i + 3])));
            i += 3;
        } else {
            throw std::invalid_argument("bad escape in text: " + text);
        }
    }
    return out;
}

// The last overflow text DrawTextBox or DrawTextRich answered.
inline std::string& LastOverflow() {
    static std::string text;
    return text;
}

// An escaped text argument of a call; the unquoted word $ stands for the last overflow text,
// so a script can carry a text on into the next box.
inline std::string EscapedText(const Call& c, std::size_t i) {
    if (i < c.args.size() && i < c.quoted.size() && !c.quoted[i] && c.args[i] == "$")
        return LastOverflow();
    return Unescape(Text(c, i));
}

// Keeps an overflow text for $ and answers it.
inline const std::string& KeepOverflow(std::string text) {
    LastOverflow() = std::move(text);
    return LastOverflow();
}

// The engine text in double quotes: control bytes and the backslash escaped, quotes doubled
// (engine bytes, for Print).
inline std::string Escaped(const std::string& engineText) {
    static const char digits[] = "0123456789ABCDEF";
    static const auto unicode = vorn::pdf::GetCodePageUnicode(0);
    std::string plain, out = "\"";
    const auto flush = [&] {
        const std::string q = Quoted(plain);
        out += q.substr(1, q.size() - 2);
        plain.clear();
    };
    for (const char c : engineText) {
        const auto b = static_cast<unsigned char>(c);
        if (b >= 32 && c != '\\' && unicode[b] >= 0) {
            plain.push_back(c);
            continue;
        }
        flush();
        if (c == '\r')
            out += "\\r";
        else if (c == '\n')
            out += "\\n";
        else if (c == '\\')
            out += "\\\\";
        else
            out += std::string("\\x") + digits[b >> 4] + digits[b & 15];
    }
    flush();
    return out + "\"";
}

// A box member called as `Member x y width height "text"|$ [align options]`: prints the
// overflow text it answers and keeps it for $.
template <class Layout>
void DrawBox(Context& c, const Call& a, const std::string& member, Layout layout) {
    const std::string text = EscapedText(a, 4);
    c.Print(member,
            Escaped(KeepOverflow(layout(Single(a, 0), Single(a, 1), Single(a, 2), Single(a, 3),
                                        text, Long(a, 5, 1), Long(a, 6, 1)))));
}

} // namespace pdfscript
