// Builds small TrueType font files in memory for the font loader's tests: the tables the loader
// reads (head, OS/2, hhea, hmtx, post, cmap format 4, loca, glyf, name) plus maxp, with every
// value chosen by the test, and the directory of a built file for patching damaged variants.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace truetypetest {

struct Glyph {
    std::uint16_t advance = 500;
    bool outline = true;       // has glyph data (else an empty loca range)
    std::int16_t contours = 1; // -1 = composite
    std::int16_t xMin = 0, yMin = 0, xMax = 400, yMax = 700;
};

// A run of codes start..end mapped to consecutive glyphs from firstGlyph.
struct Mapping {
    std::uint16_t start = 0, end = 0, firstGlyph = 0;
};

struct Name {
    std::uint16_t platform = 3, encoding = 1, language = 1033, id = 4;
    std::string text; // ASCII or Latin-1 bytes, written as UTF-16BE
};

struct FontSpec {
    std::uint16_t unitsPerEm = 1000;
    std::int16_t locFormat = 0;
    std::int16_t avgWidth = 500;
    std::uint16_t weight = 400;
    std::uint16_t winAscent = 800, winDescent = 200;
    std::uint16_t advanceMax = 1000;
    std::int16_t angle = 0;          // integer part of post's italicAngle
    std::uint16_t angleFraction = 0; // its fraction in 1/65536
    std::uint32_t fixedPitch = 0;
    std::uint16_t cmapEncoding = 1;
    bool rangeOffsets = false; // map through glyphIdArray instead of idDelta
    std::vector<Glyph> glyphs{Glyph{}};
    std::uint16_t longMetrics = 0; // numberOfHMetrics, 0 = one per glyph
    std::vector<Mapping> map;
    std::vector<Name> names{Name{3, 1, 1033, 4, "Sample Sans"}};
    std::vector<std::string> omit; // tables left out
};

namespace detail {
inline void Put16(std::string& s, std::uint32_t v) {
    s += static_cast<char>(v >> 8 & 0xFF);
    s += static_cast<char>(v & 0xFF);
}
inline void Put32(std::string& s, std::uint32_t v) {
    Put16(s, v >> 16);
    Put16(s, v & 0xFFFF);
}
inline void Set16(std::string& s, std::size_t at, std::uint32_t v) {
    s[at] = static_cast<char>(v >> 8 & 0xFF);
    s[at + 1] = static_cast<char>(v & 0xFF);
}
} // namespace detail

inline std::string BuildFont(const FontSpec& f) {
    using namespace detail;
    const auto glyphCount = static_cast<std::uint32_t>(f.glyphs.size());
    std::map<std::string, std::string> t;

    std::string head(54, '\0');
    Set16(head, 0, 1);
    Set16(head, 12, 0x5F0F); // magic number
    Set16(head, 14, 0x3CF5);
    Set16(head, 18, f.unitsPerEm);
    Set16(head, 50, static_cast<std::uint16_t>(f.locFormat));
    t["head"] = head;

    std::string os2(78, '\0');
    Set16(os2, 2, static_cast<std::uint16_t>(f.avgWidth));
    Set16(os2, 4, f.weight);
    Set16(os2, 74, f.winAscent);
    Set16(os2, 76, f.winDescent);
    t["OS/2"] = os2;

    const std::uint16_t longMetrics =
        f.longMetrics ? f.longMetrics : static_cast<std::uint16_t>(glyphCount);
    std::string hhea(36, '\0');
    Set16(hhea, 0, 1);
    Set16(hhea, 10, f.advanceMax);
    Set16(hhea, 34, longMetrics);
    t["hhea"] = hhea;

    std::string hmtx;
    for (std::uint32_t g = 0; g < glyphCount; ++g) {
        if (g < longMetrics)
            Put16(hmtx, f.glyphs[g].advance);
        Put16(hmtx, 0); // left side bearing
    }
    t["hmtx"] = hmtx;

    std::string maxp;
    Put32(maxp, 0x00005000);
    Put16(maxp, glyphCount);
    t["maxp"] = maxp;

    std::string post(32, '\0');
    Set16(post, 0, 3);
    Set16(post, 4, static_cast<std::uint16_t>(f.angle));
    Set16(post, 6, f.angleFraction);
    Set16(post, 12, f.fixedPitch >> 16);
    Set16(post, 14, f.fixedPitch & 0xFFFF);
    t["post"] = post;

    // cmap: one platform 0 record (ignored) and the platform 3 record, both on the same
    // format 4 subtable; one segment per mapping and the closing 0xFFFF segment.
    const std::size_t segs = f.map.size() + 1;
    std::string sub;
    Put16(sub, 4);
    Put16(sub, 0); // length, set below
    Put16(sub, 0);
    Put16(sub, static_cast<std::uint32_t>(segs * 2));
    Put16(sub, 0), Put16(sub, 0), Put16(sub, 0);
    for (const Mapping& m : f.map)
        Put16(sub, m.end);
    Put16(sub, 0xFFFF);
    Put16(sub, 0);
    for (const Mapping& m : f.map)
        Put16(sub, m.start);
    Put16(sub, 0xFFFF);
    for (const Mapping& m : f.map)
        Put16(sub, f.rangeOffsets ? 0 : static_cast<std::uint16_t>(m.firstGlyph - m.start));
    Put16(sub, 1);
    std::string glyphIds;
    std::size_t k = 0;
    for (const Mapping& m : f.map) {
        if (f.rangeOffsets) {
            Put16(sub, static_cast<std::uint32_t>(2 * (segs - k) + glyphIds.size()));
            for (std::uint32_t c = m.start; c <= m.end; ++c)
                Put16(glyphIds, m.firstGlyph + (c - m.start));
        } else {
            Put16(sub, 0);
        }
        ++k;
    }
    Put16(sub, 0);
    sub += glyphIds;
    Set16(sub, 2, static_cast<std::uint32_t>(sub.size()));
    std::string cmap;
    Put16(cmap, 0);
    Put16(cmap, 2);
    Put16(cmap, 0), Put16(cmap, 3), Put32(cmap, 20);
    Put16(cmap, 3), Put16(cmap, f.cmapEncoding), Put32(cmap, 20);
    cmap += sub;
    t["cmap"] = cmap;

    std::string glyf, loca;
    const auto locaEntry = [&](std::size_t offset) {
        if (f.locFormat == 0)
            Put16(loca, static_cast<std::uint32_t>(offset / 2));
        else
            Put32(loca, static_cast<std::uint32_t>(offset));
    };
    for (const Glyph& g : f.glyphs) {
        locaEntry(glyf.size());
        if (!g.outline)
            continue;
        Put16(glyf, static_cast<std::uint16_t>(g.contours));
        Put16(glyf, static_cast<std::uint16_t>(g.xMin));
        Put16(glyf, static_cast<std::uint16_t>(g.yMin));
        Put16(glyf, static_cast<std::uint16_t>(g.xMax));
        Put16(glyf, static_cast<std::uint16_t>(g.yMax));
        Put16(glyf, 0);
    }
    locaEntry(glyf.size());
    t["glyf"] = glyf;
    t["loca"] = loca;

    std::string name, strings;
    Put16(name, 0);
    Put16(name, static_cast<std::uint32_t>(f.names.size()));
    Put16(name, static_cast<std::uint32_t>(6 + 12 * f.names.size()));
    for (const Name& n : f.names) {
        Put16(name, n.platform), Put16(name, n.encoding), Put16(name, n.language),
            Put16(name, n.id);
        Put16(name, static_cast<std::uint32_t>(2 * n.text.size()));
        Put16(name, static_cast<std::uint32_t>(strings.size()));
        for (char c : n.text)
            Put16(strings, static_cast<unsigned char>(c));
    }
    t["name"] = name + strings;

    for (const std::string& o : f.omit)
        t.erase(o);
    // Directory (tags sorted), then the tables, each at a 4-byte boundary.
    std::string out;
    Put32(out, 0x00010000);
    Put16(out, static_cast<std::uint32_t>(t.size()));
    Put16(out, 0), Put16(out, 0), Put16(out, 0);
    std::size_t at = 12 + 16 * t.size();
    std::string body;
    for (const auto& [tag, data] : t) {
        out += tag;
        Put32(out, 0);
        Put32(out, static_cast<std::uint32_t>(at + body.size()));
        Put32(out, static_cast<std::uint32_t>(data.size()));
        body += data;
        while (body.size() % 4)
            body += '\0';
    }
    return out + body;
}

// Offset and length of each table of a font file, by tag.
inline std::map<std::string, std::pair<std::uint32_t, std::uint32_t>>
Directory(const std::string& font) {
    const auto u16 = [&](std::size_t at) {
        return static_cast<std::uint32_t>(static_cast<unsigned char>(font[at]) << 8 |
                                          static_cast<unsigned char>(font[at + 1]));
    };
    const auto u32 = [&](std::size_t at) { return u16(at) << 16 | u16(at + 2); };
    std::map<std::string, std::pair<std::uint32_t, std::uint32_t>> d;
    for (std::uint32_t i = 0; i < u16(4); ++i) {
        const std::size_t e = 12 + 16 * i;
        d[font.substr(e, 4)] = {u32(e + 8), u32(e + 12)};
    }
    return d;
}

// Overwrites a big-endian 16 or 32-bit value.
inline void Patch16(std::string& font, std::size_t at, std::uint32_t v) {
    detail::Set16(font, at, v);
}
inline void Patch32(std::string& font, std::size_t at, std::uint32_t v) {
    detail::Set16(font, at, v >> 16);
    detail::Set16(font, at + 2, v & 0xFFFF);
}

} // namespace truetypetest
