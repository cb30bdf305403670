// AddFont: a TrueType font file made a font of the document, in one charset, embedded whole
// when asked.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>

#include "pdf/codepages.h"
#include "pdf/detail/document.h"
#include "pdf/detail/text_output.h"
#include "pdf/extended/truetype_reader.h"
#include "pdf/lexical.h"

namespace vorn::pdf {

namespace {

// A metric in font units scaled to thousandths of the font size, as a 16-bit integer.
std::int16_t Scaled(double value, float unit) {
    // Example: at 2048 units per em the unit is 1000/2048 = 0.48828125, so a metric of 1854 gives
    // 905.27 and returns 905. The range is tested on the 64-bit value, before the narrowing cast
    // could wrap it.
    const float scaled = static_cast<float>(value) * unit;
    const std::int64_t rounded = lexical::RoundHalfEven(scaled);
    if (rounded < std::numeric_limits<std::int16_t>::min() ||
        rounded > std::numeric_limits<std::int16_t>::max())
        throw RuntimeError(err::kOverflow);
    return static_cast<std::int16_t>(rounded);
}

// A name as a PDF name object's characters: bytes outside the printable ASCII range, the
// delimiters and "#" written as #xx, NUL (which a name cannot hold) dropped.
std::string PdfName(const std::string& name) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (const char ch : name) {
        // Unsigned first: a plain char may be negative, and c >> 4 would then index before kHex.
        const auto c = static_cast<unsigned char>(ch);
        if (c == 0)
            continue;
        // A blank (0x20) lies below the range and becomes #20, byte 0xE9 becomes #E9. "#" is
        // itself escaped, so a literal one cannot be read as the start of an escape. A comma
        // passes unchanged, which the style suffix of the base font name relies on.
        if (c < 0x21 || c > 0x7E ||
            std::string_view("#()<>[]{}/%").find(ch) != std::string_view::npos) {
            out += '#';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        } else {
            out += ch;
        }
    }
    return out;
}

} // namespace

std::string vbPDF::AddFont(const std::string& TTFFile, const std::string& FontAlias,
                           std::int32_t Embedded, std::int32_t encoding) {
    Document& impl = *document_;
    const char* method = "AddFont";
    std::error_code ec;
    // The error_code overload does not throw on a path that cannot be queried; such a path, like a
    // directory, ends as file not found.
    if (!std::filesystem::is_regular_file(TTFFile, ec)) {
        impl.errors().Record(method, TTFFile, err::kFileNotFound, ErrorText(err::kFileNotFound));
        return "";
    }
    std::string bytes;
    {
        std::ifstream in(TTFFile, std::ios::binary);
        if (in)
            bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        // A failed open sets the fail bit without the end-of-file bit, so it is told apart from a
        // stream that merely reached its end.
        if (!in && !in.eof()) {
            impl.errors().Record(method, TTFFile, err::kPathFileAccess,
                                 ErrorText(err::kPathFileAccess));
            return "";
        }
    }
    // PDF/A output overrides two arguments: the charset becomes 0 and the font is embedded.
    // Otherwise only -1 asks for embedding; an Embedded of 1 does not.
    const std::int32_t charset = impl.writer().pdfa() ? 0 : encoding;
    const bool embed = impl.writer().pdfa() || Embedded == -1;

    // The whole font is read and checked before anything is recorded: a damaged file is
    // refused with its error and leaves no record and no object.
    FontRecord record;
    // Declared outside the try block because the font object and the final SetFont need them after
    // the parsed font is gone.
    std::string name, descriptor;
    try {
        // The tables of the parsed font point into bytes, so bytes must stay alive and unchanged
        // while font is used.
        const truetype::FontFile font(bytes);
        if (font.fullName.empty())
            truetype::Damaged("name table: no full name of platform 3");
        const float u = 1000.0f / static_cast<float>(font.unitsPerEm);
        // Weight 500 still counts as regular, 600 as bold. The result picks StemV and the name
        // suffix.
        const bool bold = font.weightClass > 500;
        const bool italic = font.italicAngle != 0;
        const std::int16_t ascent = Scaled(font.winAscent, u);
        // winDescent is an unsigned distance below the baseline, while the descriptor wants a
        // negative number: 434 units at 2048 per em scale to 212 and are stored as -212.
        const std::int16_t descent = static_cast<std::int16_t>(-Scaled(font.winDescent, u));
        // Glyph 0 stands in for characters the font lacks, so its advance serves both codes
        // without a character and /MissingWidth.
        const std::int16_t missing = Scaled(font.Advance(0), u);

        const std::array<std::int32_t, 256> unicode = GetCodePageUnicode(charset);
        // The box starts at the origin and only grows, so it contains (0, 0) even when every glyph
        // lies to one side. It covers the glyphs this charset reaches, not the whole font, and
        // stays in font units until the descriptor scales it.
        std::int32_t xMin = 0, yMin = 0, xMax = 0, yMax = 0;
        for (int code = 0; code < 256; ++code) {
            // A negative entry means the code has no character in this charset; it must be skipped
            // before the value is used as an index into glyphOf.
            if (unicode[static_cast<std::size_t>(code)] < 0) {
                record.widths[static_cast<std::size_t>(code)] = missing;
                continue;
            }
            const std::uint32_t glyph =
                font.glyphOf.at(static_cast<std::size_t>(unicode[static_cast<std::size_t>(code)]));
            record.widths[static_cast<std::size_t>(code)] = Scaled(font.Advance(glyph), u);
            truetype::GlyphBox box;
            if (font.Box(glyph, box)) {
                xMin = std::min<std::int32_t>(xMin, box.xMin);
                yMin = std::min<std::int32_t>(yMin, box.yMin);
                xMax = std::max<std::int32_t>(xMax, box.xMax);
                yMax = std::max<std::int32_t>(yMax, box.yMax);
            }
        }

        // Bits of the PDF descriptor flags: 1 fixed pitch, 4 symbolic, 32 nonsymbolic, 64 italic.
        // Exactly one of 4 and 32 is set; an italic proportional text font gives 64 + 0 + 32 = 96.
        const std::int32_t flags =
            (italic ? 64 : 0) + (font.fixedPitch ? 1 : 0) + (font.symbol ? 4 : 32);
        const auto text = [](std::int32_t v) { return std::to_string(v); };
        // CapHeight, XHeight and StemV are not read from the font: they are the ascent, half the
        // ascent, and 120 or 70 by weight. Scaled can still raise here, which the catch below
        // turns into a recorded error.
        descriptor = "/Flags " + text(flags) + " /FontBBox [" + text(Scaled(xMin, u)) + " " +
                     text(Scaled(yMin, u)) + " " + text(Scaled(xMax, u)) + " " +
                     text(Scaled(yMax, u)) + "]" + " /MissingWidth " + text(missing) + " /StemV " +
                     text(bold ? 120 : 70) + " /ItalicAngle " +
                     impl.writer().FormatNumber(static_cast<float>(font.italicAngle)) +
                     " /CapHeight " + text(ascent) + " /XHeight " +
                     text(static_cast<std::int16_t>(lexical::RoundHalfEven(ascent / 2.0))) +
                     " /Ascent " + text(ascent) + " /Descent " + text(descent) + " /MaxWidth " +
                     text(Scaled(font.advanceWidthMax, u)) + " /AvgWidth " +
                     text(Scaled(font.xAvgCharWidth, u));

        name = FontAlias.empty() ? font.fullName : FontAlias;
        // The key is upper-cased, while the name returned to the caller keeps its own case.
        record.key = lexical::UpperAscii(name);
        record.trueType = true;
        if (charset != 0)
            record.differences = GetEncodingDifferences(charset);
        // The style follows the full name after a comma, so a bold italic "Sample" gives
        // "Sample,BoldItalic"; a regular font gets no comma.
        std::string suffix = bold ? "Bold" : "";
        if (italic)
            suffix += "Italic";
        record.baseFont = PdfName(font.fullName + (suffix.empty() ? "" : "," + suffix));
        // The descent is negative, so subtracting it adds: 905 - (-212) = 1117.
        record.lineHeight = static_cast<std::int16_t>(ascent - descent);
        record.descent = descent;
        record.charset = charset;
    } catch (const RuntimeError& e) {
        impl.errors().Record(method, TTFFile, e);
        return "";
    }

    // The resource name must differ from every other font's.
    record.name = PdfName(name);
    // With "Body" taken and charset 0 the name becomes "Body-0", then "Body-0_", and so on until
    // it is free. Only the resource name changes; the name returned stays "Body".
    if (impl.fonts().NameTaken(record.name)) {
        record.name += "-" + std::to_string(charset);
        while (impl.fonts().NameTaken(record.name))
            record.name += "_";
    }

    impl.fonts().Add(std::move(record));
    // Copied before the font object is written, so the failure path can hand WithdrawNewest the
    // value from that moment.
    const std::string resources = impl.fonts().resources();
    try {
        // The record has been moved into the font list, so its name is read back from there. The
        // length argument is 0 without embedding, and is capped at the 32-bit maximum because the
        // cast would otherwise wrap.
        WriteFontObject(impl, impl.fonts().newest().name, bytes,
                        embed ? static_cast<std::int32_t>(std::min<std::size_t>(
                                    bytes.size(), std::numeric_limits<std::int32_t>::max()))
                              : 0,
                        descriptor);
    } catch (const RuntimeError& e) {
        // A record without its font object would let text name a font that does not exist.
        impl.fonts().WithdrawNewest(resources);
        impl.errors().Record(method, TTFFile, e);
        return "";
    }
    // The font is complete by now, so a failure to select it is recorded but the font stays and
    // its name is still returned.
    try {
        SetFont(name, 0, 0, charset);
    } catch (const RuntimeError& e) {
        impl.errors().Record(method, TTFFile, e);
    }
    return name;
}

} // namespace vorn::pdf
