// The bounds-checked TrueType reader: directory, head, OS/2, hhea, hmtx, post, cmap (platform 3,
// format 4), loca and glyf (glyph boxes), name (full name).
#include "pdf/extended/truetype_reader.h"

#include <algorithm>
#include <cmath>

#include "pdf/errors.h"
#include "pdf/lexical.h"

namespace vorn::pdf::truetype {

// Does not return: the checks in this reader rely on the throw and carry on without an else
// branch. The detail goes in brackets after the standard error text.
void Damaged(const std::string& what) {
    throw RuntimeError(err::kInvalidFormat,
                       std::string(ErrorText(err::kInvalidFormat)) + " (" + what + ")");
}

namespace {

// TrueType numbers are big-endian: bytes 04 00 give 1024. No bounds are checked here; Table::U16
// and Table::U32 do that first.
std::uint16_t Get16(const unsigned char* p) { return static_cast<std::uint16_t>(p[0] << 8 | p[1]); }

std::uint32_t Get32(const unsigned char* p) {
    // Each byte is widened before its shift, since a top byte of 128 or more shifted by 24 would
    // overflow a signed int.
    return static_cast<std::uint32_t>(p[0]) << 24 | static_cast<std::uint32_t>(p[1]) << 16 |
           static_cast<std::uint32_t>(p[2]) << 8 | p[3];
}

// The whole file seen as a table, for the directory.
FontFile::Table WholeFile(std::string_view file) {
    // Table lengths are 32-bit, so a larger size would be cut by the cast below and the bounds
    // checks would use a wrong length.
    if (file.size() > 0xFFFFFFFFu)
        Damaged("file larger than 4 GiB");
    return {"file", reinterpret_cast<const unsigned char*>(file.data()),
            static_cast<std::uint32_t>(file.size())};
}

bool EnglishLanguage(std::uint16_t id) {
    // An exact list: each id has 9 in its low ten bits, but another such id, for example 7177, is
    // not accepted.
    return id == 1033 || id == 2057 || id == 3081 || id == 4105 || id == 5129 || id == 6153;
}

} // namespace

void FontFile::Table::Require(std::uint64_t at, std::uint64_t count) const {
    // Written as a subtraction because at + count could wrap. With length 10, two bytes at 8 pass
    // (2 <= 2) and two at 9 fail (2 > 1); zero bytes at the very end pass.
    if (at > length || count > length - at)
        Damaged(std::string(tag) + " table: " + std::to_string(count) + " bytes at " +
                std::to_string(at) + " outside its " + std::to_string(length) + " bytes");
}

std::uint16_t FontFile::Table::U16(std::uint64_t at) const {
    Require(at, 2);
    return Get16(data + at);
}

std::uint32_t FontFile::Table::U32(std::uint64_t at) const {
    Require(at, 4);
    return Get32(data + at);
}

// The order matters: the directory locates the tables for the other steps, and ReadName picks its
// records by the symbol flag that ReadCharacterMap sets.
FontFile::FontFile(std::string_view file) {
    ReadDirectory(file);
    ReadMetrics();
    ReadCharacterMap();
    ReadName();
}

void FontFile::ReadDirectory(std::string_view file) {
    const Table all = WholeFile(file);
    const std::uint16_t count = all.U16(4);
    // Covers all 16-byte directory entries at once; the tag below is taken straight from the file
    // data without a check of its own.
    all.Require(12, 16ull * count);
    struct Wanted {
        std::string_view tag;
        Table* table;
    };
    const Wanted wanted[] = {{"head", &head_}, {"OS/2", &os2_},  {"hhea", &hhea_},
                             {"hmtx", &hmtx_}, {"post", &post_}, {"cmap", &cmap_},
                             {"loca", &loca_}, {"glyf", &glyf_}, {"name", &name_}};
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::uint64_t entry = 12 + 16ull * i;
        std::string_view tag(file.data() + entry, 4);
        while (!tag.empty() && tag.back() == ' ')
            tag.remove_suffix(1);
        while (!tag.empty() && tag.front() == ' ')
            tag.remove_prefix(1);
        for (const Wanted& w : wanted) {
            if (w.tag != tag)
                continue;
            const std::uint32_t offset = all.U32(entry + 8);
            const std::uint32_t length = all.U32(entry + 12);
            // Offsets count from the start of the file. Once this passes, each table's own length
            // is a sufficient bound for later reads. If a tag occurs twice, the later entry
            // replaces the earlier.
            if (offset > all.length || length > all.length - offset)
                Damaged(std::string(w.tag) + " table: " + std::to_string(length) + " bytes at " +
                        std::to_string(offset) + " outside the file's " +
                        std::to_string(all.length) + " bytes");
            *w.table = {w.tag, all.data + offset, length};
        }
    }
    // All nine tables are required, so a font without glyf outlines is refused here.
    for (const Wanted& w : wanted)
        if (w.table->data == nullptr)
            Damaged("no " + std::string(w.tag) + " table");
}

void FontFile::ReadMetrics() {
    unitsPerEm = head_.U16(18);
    // Callers divide by unitsPerEm to scale metrics, so zero must not get through.
    if (unitsPerEm == 0)
        Damaged("head table: unitsPerEm 0");
    longLoca = head_.S16(50) != 0;
    xAvgCharWidth = os2_.S16(2);
    weightClass = os2_.U16(4);
    winAscent = os2_.U16(74);
    winDescent = os2_.U16(76);
    advanceWidthMax = hhea_.U16(10);
    numberOfHMetrics = hhea_.U16(34);
    if (numberOfHMetrics == 0)
        Damaged("hhea table: numberOfHMetrics 0");
    // Checks the full metrics array once. Advance clamps its index to this array, and relies on
    // the count being at least 1 when it subtracts one.
    hmtx_.Require(0, 4ull * numberOfHMetrics);
    // A 16.16 fixed-point number: signed whole part, unsigned fraction. A high half of -13 with a
    // low half of 32768 is -13 + 0.5 = -12.5. Rounding to hundredths turns a tiny angle into 0,
    // which AddFont takes as upright.
    const double angle = post_.S16(4) + post_.U16(6) / 65536.0;
    italicAngle = static_cast<double>(lexical::RoundHalfEven(angle * 100)) / 100;
    fixedPitch = post_.U32(12) != 0;
}

void FontFile::ReadCharacterMap() {
    // Codes that no segment covers keep glyph 0.
    glyphOf.assign(kHighestMappedCode + 1, 0);
    const std::uint16_t records = cmap_.U16(2);
    std::uint32_t sub = 0;
    bool found = false;
    // The first platform 3 record whose subtable has format 4 wins; encoding 0 marks it as a
    // symbol font. Offsets count from the start of cmap.
    for (std::uint32_t i = 0; i < records && !found; ++i) {
        const std::uint64_t record = 4 + 8ull * i;
        if (cmap_.U16(record) != 3)
            continue;
        const std::uint32_t offset = cmap_.U32(record + 4);
        if (cmap_.U16(offset) == 4) {
            found = true;
            sub = offset;
            symbol = cmap_.U16(record + 2) == 0;
        }
    }
    // Not an error: every code then stays on glyph 0.
    if (!found)
        return;
    // The file stores twice the segment count. Four parallel arrays follow, with two padding bytes
    // after the first: for 3 segments and sub 0 they start at 14, 22, 28 and 34 and end at 40,
    // which is 14 + 8 * 3 + 2.
    const std::uint32_t segments = cmap_.U16(sub + 6u) / 2u;
    const std::uint64_t ends = sub + 14ull;
    const std::uint64_t starts = ends + 2ull * segments + 2;
    const std::uint64_t deltas = starts + 2ull * segments;
    const std::uint64_t ranges = deltas + 2ull * segments;
    cmap_.Require(ends, 8ull * segments + 2);
    // Starts at -1 so that a first segment beginning at code 0 passes the overlap test.
    std::int64_t previousEnd = -1;
    for (std::uint32_t k = 0; k < segments; ++k) {
        const std::uint32_t rawEnd = cmap_.U16(ends + 2ull * k);
        // Clamped so that c stays inside glyphOf. The overlap test keeps using the raw end from
        // the file.
        const std::uint32_t end = std::min<std::uint32_t>(rawEnd, kHighestMappedCode);
        const std::uint32_t start = cmap_.U16(starts + 2ull * k);
        // Segments come sorted and apart; overlapping ones would also make the walk over the
        // codes quadratic.
        if (static_cast<std::int64_t>(start) <= previousEnd)
            Damaged("cmap table: segment " + std::to_string(k) + " overlaps the one before");
        previousEnd = rawEnd;
        const std::uint16_t delta = cmap_.U16(deltas + 2ull * k);
        const std::uint64_t rangeAt = ranges + 2ull * k;
        const std::uint16_t range = cmap_.U16(rangeAt);
        for (std::uint32_t c = start; c <= end; ++c) {
            std::uint16_t glyph;
            if (range == 0) {
                // The sum wraps at 16 bits, which is how negative deltas work: 65 + 65507 = 65572,
                // less 65536, is glyph 36.
                glyph = static_cast<std::uint16_t>(c + delta);
            } else {
                // The range offset counts from its own position in the file: with rangeAt 34,
                // range 6 and the third code of the segment, the id is read at 34 + 6 + 4 = 44.
                // U16 checks the position. An id of 0 means no glyph and must not get the delta.
                glyph = cmap_.U16(rangeAt + range + 2ull * (c - start));
                if (glyph != 0)
                    glyph = static_cast<std::uint16_t>(glyph + delta);
            }
            glyphOf[c] = glyph;
        }
        // Segments ascend, so those after this one lie above the highest code kept.
        if (end == kHighestMappedCode)
            break;
    }
}

void FontFile::ReadName() {
    const std::uint16_t count = name_.U16(2);
    const std::uint16_t storage = name_.U16(4);
    name_.Require(6, 12ull * count);
    const std::uint16_t wantedEncoding = symbol ? 0 : 1;
    bool named = false;
    for (std::uint32_t j = 0; j < count; ++j) {
        const std::uint64_t r = 6 + 12ull * j;
        // Only platform 3 records with name id 4, the full name, and the encoding matching the
        // character map are considered.
        if (name_.U16(r) != 3 || name_.U16(r + 2) != wantedEncoding || name_.U16(r + 6) != 4)
            continue;
        const bool english = EnglishLanguage(name_.U16(r + 4));
        // The first match in whatever language is kept provisionally; after it only an English
        // record is accepted, which replaces it and ends the search.
        if (named && !english)
            continue;
        const std::uint16_t length = name_.U16(r + 8);
        const std::uint64_t at = static_cast<std::uint64_t>(storage) + name_.U16(r + 10);
        name_.Require(at, length);
        fullName.clear();
        // The name is big-endian UTF-16. Starting at 1 in steps of 2 keeps the low byte of each
        // unit, and blanks are dropped, so "My Font" becomes "MyFont".
        for (std::uint32_t i = 1; i < length; i += 2) {
            const char c = static_cast<char>(name_.data[at + i]);
            if (c != ' ')
                fullName += c;
        }
        if (named)
            break;
        named = true;
    }
}

std::uint16_t FontFile::Advance(std::uint32_t glyph) const {
    // Glyphs past the last full metric share its advance: with 3 metrics, glyph 10 uses metric 2,
    // at byte 8.
    const std::uint32_t metric = std::min<std::uint32_t>(glyph, numberOfHMetrics - 1u);
    return hmtx_.U16(4ull * metric);
}

std::uint32_t FontFile::GlyphOffset(std::uint32_t glyph) const {
    // The short format stores half the offset, so an entry of 150 means byte 300.
    return longLoca ? loca_.U32(4ull * glyph) : 2u * loca_.U16(2ull * glyph);
}

bool FontFile::Box(std::uint32_t glyph, GlyphBox& box) const {
    const std::uint32_t offset = GlyphOffset(glyph);
    // A glyph's data ends where the next one starts, so equal offsets mean no outline, as for a
    // blank. The table therefore needs an entry after the last glyph. On false, box is left
    // untouched.
    if (offset == GlyphOffset(glyph + 1))
        return false;
    // The first field is the contour count; a negative one marks a composite glyph, which reports
    // no box here.
    if (glyf_.S16(offset) < 0)
        return false;
    box.xMin = glyf_.S16(offset + 2ull);
    box.yMin = glyf_.S16(offset + 4ull);
    box.xMax = glyf_.S16(offset + 6ull);
    box.yMax = glyf_.S16(offset + 8ull);
    return true;
}

} // namespace vorn::pdf::truetype
