// Code-page lookups and conversions over the generated tables of codepages_data.cpp.
#include "pdf/codepages.h"

#include <unordered_map>

#include "platform/codec.h"

namespace vorn::pdf {

namespace {

// Converts text between UTF-8 and the code page of a charset, and builds the encoding differences
// from glyph names. The charset number is first reduced to a group, which then serves as table
// index. For Unicode values, group 0 goes through the platform's 1252 functions and the other five
// through the generated table; glyph names have rows for all six groups.
int GroupIndex(std::int32_t charset) { return static_cast<int>(CharsetGroupOf(charset)); }

// Unicode value of a code 128..255 of a group's code page; -1 where it assigns no character.
std::int32_t HighUnicode(int group, int code) {
    if (group == 0) {
        const auto b = static_cast<unsigned char>(code);
        return platform::cp1252Assigned(b) ? static_cast<std::int32_t>(platform::cp1252ToUnicode(b))
                                           : -1;
    }
    // Rows start at group 1 and columns at code 128, so group 2 with code 192 reads [1][64].
    return detail::kCodePageHigh[group - 1][code - 128];
}

// Reverse map Unicode -> byte for the upper half of one of the five code pages beside the
// Western one.
const std::unordered_map<std::int32_t, unsigned char>& ReverseTable(int group) {
    // Built once, on the first lookup for a group other than 0, and only read afterwards. Slot 0
    // stays empty so that the group can be the index.
    static const auto kTables = [] {
        std::array<std::unordered_map<std::int32_t, unsigned char>, 6> tables;
        for (int g = 1; g < 6; ++g) {
            for (int i = 0; i < 128; ++i) {
                const std::int32_t u = detail::kCodePageHigh[g - 1][i];
                // Negative entries mark unassigned codes. If a value occurred twice, emplace would
                // keep the lower byte.
                if (u >= 0)
                    tables[static_cast<std::size_t>(g)].emplace(
                        u, static_cast<unsigned char>(128 + i));
            }
        }
        return tables;
    }();
    return kTables[static_cast<std::size_t>(group)];
}

// The byte of a code point in a group's code page, or -1.
int ToCodePage(int group, long cp) {
    if (cp < 0)
        return -1;
    if (cp < 128)
        return static_cast<int>(cp);
    if (group == 0) {
        const int b = platform::unicodeToCp1252(static_cast<char32_t>(cp));
        // A byte that 1252 leaves unassigned counts as no match, in line with HighUnicode.
        return b >= 0 && platform::cp1252Assigned(static_cast<unsigned char>(b)) ? b : -1;
    }
    const auto& reverse = ReverseTable(group);
    const auto it = reverse.find(static_cast<std::int32_t>(cp));
    return it == reverse.end() ? -1 : it->second;
}

} // namespace

CharsetGroup CharsetGroupOf(std::int32_t charset) {
    switch (charset) {
    case 238:
        return CharsetGroup::CentralEurope;
    case 204:
        return CharsetGroup::Cyrillic;
    case 161:
        return CharsetGroup::Greek;
    case 162:
        return CharsetGroup::Turkish;
    case 186:
        return CharsetGroup::Baltic;
    default:
        return CharsetGroup::Western;
    }
}

std::array<std::int32_t, 256> GetCodePageUnicode(std::int32_t charset) {
    std::array<std::int32_t, 256> table{};
    const int g = GroupIndex(charset);
    for (int i = 0; i < 128; ++i) {
        table[static_cast<std::size_t>(i)] = i;
        table[static_cast<std::size_t>(128 + i)] = HighUnicode(g, 128 + i);
    }
    return table;
}

const char* CodePageGlyphName(std::int32_t charset, int code) {
    if (code < 128 || code > 255)
        return nullptr;
    return detail::kCodePageGlyphs[GroupIndex(charset)][code - 128];
}

std::string GetEncodingDifferences(std::int32_t charset) {
    // Tests the number, not the group: charset 1 is also Western but gets the full array.
    if (charset == 0)
        return {};
    std::string text = "[";
    // Starts as true so that the first name gets its code number.
    bool gap = true;
    for (int code = 128; code < 256; ++code) {
        const char* name = CodePageGlyphName(charset, code);
        if (name == nullptr) {
            gap = true;
            continue;
        }
        if (text.size() > 1)
            text += ' ';
        // With 128, 129 and 131 assigned but not 130, the text is "[128 /a /b 131 /c]".
        if (gap) {
            text += std::to_string(code);
            text += ' ';
            gap = false;
        }
        text += '/';
        text += name;
    }
    text += ']';
    return text;
}

std::string Utf8ToCodePage(std::string_view utf8, std::int32_t charset) {
    const int g = GroupIndex(charset);
    std::string out;
    out.reserve(utf8.size());
    for (std::size_t i = 0; i < utf8.size();) {
        // The loop header has no increment; decodeUtf8 advances i past what it read.
        const int b = ToCodePage(g, platform::decodeUtf8(utf8, i));
        out += b < 0 ? '?' : static_cast<char>(b);
    }
    return out;
}

std::string CodePageToUtf8(std::string_view bytes, std::int32_t charset) {
    const int g = GroupIndex(charset);
    std::string out;
    out.reserve(bytes.size() * 2);
    for (const char c : bytes) {
        // Where char is signed, byte 0xE0 would be negative and pass the test for codes below 128.
        const auto b = static_cast<unsigned char>(c);
        const std::int32_t cp = b < 128 ? b : HighUnicode(g, b);
        platform::appendUtf8(out, cp < 0 ? 0xFFFD : static_cast<char32_t>(cp));
    }
    return out;
}

} // namespace vorn::pdf
