// Standard fonts: selection of the current font, the font list and the font objects.
#include <algorithm>

#include "pdf/codepages.h"
#include "pdf/detail/document.h"
#include "pdf/detail/text_output.h"
#include "pdf/font_metrics.h"
#include "pdf/lexical.h"

namespace vorn::pdf {

namespace {

enum class Family { Times, Courier, Arial, Symbol, ZapfDingbats, Other };

struct Canonical {
    Family family;
    std::string name;
};

// Maps aliases to one spelling, ignoring spaces and ASCII case: "times new roman" becomes
// "TIMESNEWROMAN" and yields TimesNewRoman, "Helvetica" yields Arial. An unknown family keeps its
// own letter case but loses its spaces, since the name ends up inside a PDF name, where a space
// would end it.
Canonical CanonicalFamily(const std::string& given) {
    std::string compact;
    for (const char c : given)
        if (c != ' ')
            compact += c;
    const std::string upper = lexical::UpperAscii(compact);
    if (upper == "TIMES" || upper == "TIMESNEWROMAN")
        return {Family::Times, "TimesNewRoman"};
    if (upper == "COURIERPS" || upper == "COURIERNEW" || upper == "COURIER")
        return {Family::Courier, "CourierNew"};
    if (upper == "HELVETICA" || upper == "ARIAL")
        return {Family::Arial, "Arial"};
    if (upper == "SYMBOL")
        return {Family::Symbol, "Symbol"};
    if (upper == "ZAPFDINGBATS")
        return {Family::ZapfDingbats, "ZapfDingbats"};
    return {Family::Other, compact};
}

} // namespace

void vbPDF::SetFont(const std::string& Family, float Size, std::int32_t Style,
                    std::int32_t Charset) {
    Document& impl = *document_;
    GraphicsState& gs = impl.graphics().current();
    gs.fontFamily = Family;
    gs.fontCharset = Charset;
    gs.fontStyle = Style;
    // A size of 0 keeps the size in force; if none has been set yet, 10 is used.
    if (Size != 0)
        gs.fontSize = Size;
    if (gs.fontSize == 0)
        gs.fontSize = 10;

    const Canonical canonical = CanonicalFamily(Family);
    std::string fontName = canonical.name;
    if (canonical.family == Family::Times || canonical.family == Family::Courier ||
        canonical.family == Family::Arial) {
        // Bit 1 of Style is bold and bit 2 italic; other bits don't reach the name. "arial" with
        // style 3 and charset 238 becomes "Arial,BoldItalic-238", while Symbol and unknown
        // families get neither suffix.
        std::string word = (Style & 1) ? "Bold" : "";
        if (Style & 2)
            word += "Italic";
        if (!word.empty())
            fontName += "," + word;
        if (Charset != 0)
            fontName += "-" + std::to_string(Charset);
    }

    const std::string key = lexical::UpperAscii(fontName);
    std::int32_t index = impl.fonts().Find(key, Charset);

    if (index == 0) {
        FontRecord r;
        r.charset = Charset;
        // Symbol and ZapfDingbats have their own glyph sets, so no differences are looked up for
        // them. Charset 0 leaves the text empty too, which WriteFontObject turns into plain
        // WinAnsiEncoding.
        if (canonical.family != Family::Symbol && canonical.family != Family::ZapfDingbats &&
            Charset != 0)
            r.differences = GetEncodingDifferences(Charset);
        switch (canonical.family) {
        case Family::Times:
            LoadTimesMetrics(r, Style);
            break;
        case Family::Courier:
            LoadCourierMetrics(r, Style);
            break;
        case Family::Symbol:
            LoadSymbolMetrics(r);
            break;
        case Family::ZapfDingbats:
            LoadZapfDingbatsMetrics(r);
            break;
        // An unknown family is given the Arial metrics and BaseFont, though its key and resource
        // name still carry the name that was asked for.
        case Family::Arial:
        case Family::Other:
            LoadArialMetrics(r, Style);
            break;
        }
        r.key = key;
        // A name without a charset suffix (Symbol, ZapfDingbats, other families) can be
        // taken already by the record of another charset; the resource names must differ.
        r.name = fontName;
        // With Symbol already listed for charset 0, selecting it in charset 2 finds no record for
        // that pair and names the new one "Symbol-2". Underscores are added for as long as that
        // name is in use as well.
        if (impl.fonts().NameTaken(r.name)) {
            r.name = fontName + "-" + std::to_string(Charset);
            while (impl.fonts().NameTaken(r.name))
                r.name += "_";
        }
        // Copied before the record is moved into the list, because WriteFontObject still needs the
        // name afterwards.
        const std::string name = r.name;
        index = impl.fonts().Add(std::move(r));
        // The record stays only when its font object was written: a record without one
        // would let later text name a font that does not exist.
        const std::string resources = impl.fonts().resources();
        // WriteFontObject takes its data from the newest record, so Add has to come first and the
        // record has to be withdrawn if writing fails.
        try {
            WriteFontObject(impl, name, {}, 0, {});
        } catch (...) {
            // The resource entry may already have been appended when the failure came, so the text
            // is put back together with the record. The exception then goes on to the caller, and
            // fontKey and fontIndex still name the previous font.
            impl.fonts().WithdrawNewest(resources);
            throw;
        }
    }

    // The index counts from 1. The record's name is taken instead of fontName because it may have
    // received a suffix to make it unique.
    gs.fontKey = impl.fonts().records()[static_cast<std::size_t>(index - 1)].name;
    gs.fontIndex = index;
}

// Writes the newest record as a font object and returns that object's number. A TrueType font is
// followed by its descriptor and, if embedded, its file stream. References are written ahead as n
// + 1 and d + 1 (font 12, descriptor 13, file 14), so no other object may be started in between.
std::int32_t WriteFontObject(Document& doc, const std::string& fontName, std::string_view fontFile,
                             std::int32_t fontFileLength, const std::string& descriptor) {
    const FontRecord& r = doc.fonts().newest();
    const std::int32_t n = doc.writer().StartObject(0);
    doc.fonts().AddResource("/" + doc.props().resourcePrefix() + fontName + " " +
                            std::to_string(n) + " 0 R ");
    doc.writer().WriteLine(std::string("<< /Type /Font /Subtype /") +
                           (r.trueType ? "TrueType" : "Type1") + " /Name /" +
                           doc.props().resourcePrefix() + fontName + " /BaseFont /" + r.baseFont +
                           " /FirstChar 32 /LastChar 255");
    // Symbol and ZapfDingbats keep the encoding built into the font; WinAnsiEncoding would map
    // their codes to Latin letter names.
    const std::string base = lexical::UpperAscii(r.baseFont);
    if (base != "ZAPFDINGBATS" && base != "SYMBOL")
        doc.writer().WriteLine(
            "/Encoding << /Type /Encoding /BaseEncoding /WinAnsiEncoding " +
            (r.differences.empty() ? std::string() : "/Differences " + r.differences) + " >>");
    // A built-in family is complete here: it is written without widths or descriptor.
    if (!r.trueType) {
        doc.writer().WriteLine(" >>");
        doc.writer().WriteEndObj();
        return n;
    }

    std::string widths = "/FontDescriptor " + std::to_string(n + 1) + " 0 R\r/Widths [";
    // The range must match /FirstChar 32 and /LastChar 255 above: 224 widths, broken after codes
    // 47, 63 and so on into 14 rows of 16.
    for (int code = 32; code < 256; ++code) {
        widths += std::to_string(r.widths[static_cast<std::size_t>(code)]) + " ";
        if (code % 16 == 15)
            widths += '\r';
    }
    doc.writer().WriteLine(widths + "]\r>>");
    doc.writer().WriteEndObj();

    const std::int32_t d = doc.writer().StartObject(0);
    doc.writer().WriteLine("<< /Type /FontDescriptor /FontName /" + r.baseFont + " " + descriptor +
                           " ");
    // A length of 0 or less means the font is not embedded; testing the sign first keeps a
    // negative length from turning into a huge size. Otherwise no more bytes are taken than
    // fontFile holds.
    const std::size_t embed =
        fontFileLength > 0
            ? std::min<std::size_t>(fontFile.size(), static_cast<std::size_t>(fontFileLength))
            : 0;
    if (embed > 0) {
        doc.writer().WriteLine("/FontFile2 " + std::to_string(d + 1) + " 0 R >>");
        doc.writer().WriteEndObj();
        doc.writer().StartObject(0);
        doc.writer().WriteLine("<<");
        doc.writer().WriteStream(std::string(fontFile.substr(0, embed)), 0, "", fontFileLength,
                                 kStreamEmbedded);
        doc.writer().WriteEndObj();
    } else {
        doc.writer().WriteLine(" >>");
        doc.writer().WriteEndObj();
    }
    return n;
}

} // namespace vorn::pdf
