// Code-page lookups and conversions over the generated tables of codepages_data.cpp.
#include "pdf/codepages.h"

#include <unordered_map>

namespace vorn::pdf {

namespace {

int GroupIndex(std::int32_t charset) { return static_cast<int>(CharsetGroupOf(charset)); }

// Reverse map Unicode -> byte for the upper half of one code page.
const std::unordered_map<std::int32_t, unsigned char>& ReverseTable(int group)
{
    static const auto kTables = [] {
        std::array<std::unordered_map<std::int32_t, unsigned char>, 6> tables;
        for (int g = 0; g < 6; ++g) {
            for (int i = 0; i < 128; ++i) {
                const std::int32_t u = detail::kCodePageHigh[g][i];
                if (u >= 0)
                    tables[g].emplace(u, static_cast<unsigned char>(128 + i));
            }
        }
        return tables;
    }();
    return kTables[group];
}

// Decodes one UTF-8 sequence at s[i]; -1 for a malformed one (i still advances).
std::int32_t NextCodePoint(std::string_view s, std::size_t& i)
{
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned char lead = byte(i++);
    if (lead < 0x80)
        return lead;
    int extra;
    std::int32_t cp;
    if ((lead & 0xE0) == 0xC0) {
        extra = 1;
        cp = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
        extra = 2;
        cp = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
        extra = 3;
        cp = lead & 0x07;
    } else {
        return -1;
    }
    for (int k = 0; k < extra; ++k) {
        if (i >= s.size() || (byte(i) & 0xC0) != 0x80)
            return -1;
        cp = (cp << 6) | (byte(i++) & 0x3F);
    }
    static const std::int32_t kMin[4] = {0, 0x80, 0x800, 0x10000};
    if (cp < kMin[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        return -1;
    return cp;
}

void AppendUtf8(std::string& out, std::int32_t cp)
{
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

} // namespace

CharsetGroup CharsetGroupOf(std::int32_t charset)
{
    switch (charset) {
    case 238: return CharsetGroup::CentralEurope;
    case 204: return CharsetGroup::Cyrillic;
    case 161: return CharsetGroup::Greek;
    case 162: return CharsetGroup::Turkish;
    case 186: return CharsetGroup::Baltic;
    default: return CharsetGroup::Western;
    }
}

std::array<std::int32_t, 256> GetCodePageUnicode(std::int32_t charset)
{
    std::array<std::int32_t, 256> table{};
    const int g = GroupIndex(charset);
    for (int i = 0; i < 128; ++i) {
        table[i] = i;
        table[128 + i] = detail::kCodePageHigh[g][i];
    }
    return table;
}

const char* CodePageGlyphName(std::int32_t charset, int code)
{
    if (code < 128 || code > 255)
        return nullptr;
    return detail::kCodePageGlyphs[GroupIndex(charset)][code - 128];
}

std::string GetEncodingDifferences(std::int32_t charset)
{
    if (charset == 0)
        return {};
    std::string text = "[";
    bool gap = true;
    for (int code = 128; code < 256; ++code) {
        const char* name = CodePageGlyphName(charset, code);
        if (name == nullptr) {
            gap = true;
            continue;
        }
        if (text.size() > 1)
            text += ' ';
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

std::string Utf8ToCodePage(std::string_view utf8, std::int32_t charset)
{
    const auto& reverse = ReverseTable(GroupIndex(charset));
    std::string out;
    out.reserve(utf8.size());
    for (std::size_t i = 0; i < utf8.size();) {
        const std::int32_t cp = NextCodePoint(utf8, i);
        if (cp >= 0 && cp < 128) {
            out += static_cast<char>(cp);
            continue;
        }
        const auto it = reverse.find(cp);
        out += it == reverse.end() ? '?' : static_cast<char>(it->second);
    }
    return out;
}

std::string CodePageToUtf8(std::string_view bytes, std::int32_t charset)
{
    const int g = GroupIndex(charset);
    std::string out;
    out.reserve(bytes.size() * 2);
    for (const char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        const std::int32_t cp = b < 128 ? b : detail::kCodePageHigh[g][b - 128];
        AppendUtf8(out, cp < 0 ? 0xFFFD : cp);
    }
    return out;
}

} // namespace vorn::pdf
