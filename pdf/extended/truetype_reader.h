// Reader of TrueType font files (the sfnt format): the tables and fields the font loader
// needs for a PDF font descriptor and the widths of a charset. Every offset, length and count
// taken from the file is checked against the file and its table; a file that breaks one of
// them, or lacks one of the tables read, is refused with RuntimeError 321 (Invalid file
// format) naming what is wrong.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vorn::pdf::truetype {

// The highest Unicode value any of the six code pages assigns (the trade mark sign); the
// character map is read up to it.
inline constexpr std::uint32_t kHighestMappedCode = 8482;

// A glyph's bounding box in font units.
struct GlyphBox {
    std::int16_t xMin = 0, yMin = 0, xMax = 0, yMax = 0;
};

class FontFile {
public:
    // Reads the directory, the metric tables, the character map and the full name.
    // `file` must outlive the object (glyph data is read from it on demand).
    explicit FontFile(std::string_view file);

    // head
    std::uint16_t unitsPerEm = 0;
    bool longLoca = false;
    // OS/2
    std::int16_t xAvgCharWidth = 0;
    std::uint16_t weightClass = 0;
    std::uint16_t winAscent = 0, winDescent = 0;
    // hhea
    std::uint16_t advanceWidthMax = 0;
    std::uint16_t numberOfHMetrics = 0;
    // post: the angle rounded to 2 decimals.
    double italicAngle = 0;
    bool fixedPitch = false;
    // cmap: whether the subtable used has encoding 0 (a symbol font), and the glyph of each
    // Unicode value 0..kHighestMappedCode (0 when unmapped).
    bool symbol = false;
    std::vector<std::uint16_t> glyphOf;
    // name: the full name (the low byte of each character, blanks removed); empty when the
    // table has no qualifying record.
    std::string fullName;

    // Advance width of a glyph in font units (the last long metric's for glyphs past them).
    std::uint16_t Advance(std::uint32_t glyph) const;
    // The glyph's box when it has outline data and is not composite (numberOfContours >= 0).
    bool Box(std::uint32_t glyph, GlyphBox& box) const;

    // A checked view of one table of the file.
    struct Table {
        std::string_view tag;
        const unsigned char* data = nullptr;
        std::uint32_t length = 0;
        std::uint16_t U16(std::uint64_t at) const;
        std::int16_t S16(std::uint64_t at) const { return static_cast<std::int16_t>(U16(at)); }
        std::uint32_t U32(std::uint64_t at) const;
        // Throws unless `count` bytes from `at` lie inside the table.
        void Require(std::uint64_t at, std::uint64_t count) const;
    };

private:
    void ReadDirectory(std::string_view file);
    void ReadMetrics();
    void ReadCharacterMap();
    void ReadName();
    std::uint32_t GlyphOffset(std::uint32_t glyph) const;

    Table head_, os2_, hhea_, hmtx_, post_, cmap_, loca_, glyf_, name_;
};

// The error a damaged font raises: RuntimeError 321 whose description names the fault.
[[noreturn]] void Damaged(const std::string& what);

} // namespace vorn::pdf::truetype
