// Colours: the colour notation every colour argument accepts, its canonical form, and the
// fill and stroke colour operators.
#include "pdf/detail/content_output.h"
#include "pdf/detail/document.h"
#include "pdf/extended/pdf_names.h"
#include "pdf/lexical.h"
#include "platform/hex_digit.h"

namespace vorn::pdf {

namespace {

// Turns a colour argument into canonical text and that text into PDF colour operators. ParseColor
// rewrites its argument in place, choosing the notation by the first character, and hands back a
// pattern's own colour through `secondary`. EmitFillColor and EmitStrokeColor take the parsed
// text, get the operator from ColorOperator and send it to AddToContent. The leading '#', '@' or
// '%' links the two halves: it selects the operator, and other non-empty text is taken as a
// pattern name. Empty text means no colour and only sets a flag in the current graphics state.
std::string ConvertHexColor(const Document& doc, std::string_view hex);

// `name` must be upper case, because ParseColor upper-cases its input before the exact comparison;
// `spec` must already be canonical, since it is returned unconverted.
struct NamedColor {
    const char* name;
    const char* spec;
};

// The named colours; each gives its fixed text whatever the precision.
constexpr NamedColor kNamedColors[] = {
    {"BLACK", "#0 0 0"},
    {"GRAY", "#0.502 0.502 0.502"},
    {"SILVER", "#0.753 0.753 0.753"},
    {"WHITE", "#1 1 1"},
    {"MAROON", "#0.502 0 0"},
    {"RED", "#1 0 0"},
    {"PURPLE", "#0.502 0 0.502"},
    {"FUCHSIA", "#1 0 1"},
    {"MAGENTA", "#1 0 1"},
    {"GREEN", "#0 0.502 0"},
    {"LIME", "#0 1 0"},
    {"OLIVE", "#0.502 0.502 0"},
    {"YELLOW", "#1 1 0"},
    {"NAVY", "#0 0 0.502"},
    {"BLUE", "#0 0 1"},
    {"DARKGRAY", "#0.663 0.663 0.663"},
    {"DARKBLUE", "#0 0 0.545"},
    {"BEIGE", "#0.961 0.961 0.863"},
    {"TEAL", "#0 0.502 0.502"},
    {"AQUA", "#0 1 1"},
    {"CYAN", "#0 1 1"},
    {"ORANGE", "#1 0.498 0"},
    {"AZURE", "#0.941 1 1"},
    {"GOLD", "#1 0.843 0"},
    {"LIGHTBLUE", "#0.678 0.847 0.902"},
    {"LIGHTCYAN", "#0.878 1 1"},
    {"LIGHTGREEN", "#0.565 0.933 0.565"},
    {"LIGHTPINK", "#1 0.714 0.757"},
    {"LIGHTYELLOW", "#1 1 0.878"},
    {"TOMATO", "#1 0.388 0.278"},
    {"VIOLET", "#0.933 0.51 0.933"},
    {"PINK", "#1 0.753 0.796"},
    {"IVORY", "#1 1 0.941"},
    {"DARKCYAN", "#0 0.545 0.545"},
    {"BROWN", "#0.647 0.165 0.165"},
};

std::string ConvertHexColor(const Document& doc, std::string_view hex) {
    // The digits after "#", read as one hexadecimal number up to the first non-digit.
    std::uint32_t v = 0;
    // Starts after the "#" and takes at most six digits. Shorter input fills from the low end:
    // "#FF" gives v = 255, which is blue alone.
    for (std::size_t i = 1; i < hex.size() && i < 7; ++i) {
        char c = hex[i];
        const int d = platform::hexDigitValue(static_cast<unsigned char>(c));
        if (d < 0)
            break;
        v = v * 16 + static_cast<std::uint32_t>(d);
    }
    // Red is the highest byte here, so "#FF8000" splits into 255, 128 and 0 before the division by
    // 255.
    const float r = doc.writer().RoundNumber(static_cast<float>((v >> 16) & 255) / 255.0f);
    const float g = doc.writer().RoundNumber(static_cast<float>((v >> 8) & 255) / 255.0f);
    const float b = doc.writer().RoundNumber(static_cast<float>(v & 255) / 255.0f);
    return doc.writer().FormatNumber(r) + " " + doc.writer().FormatNumber(g) + " " +
           doc.writer().FormatNumber(b);
}

} // namespace

// Not repeatable: canonical text must not be passed in again. "#1 0 0" would be read as
// hexadecimal, stopping at the space with the value 1.
void ParseColor(const Document& doc, std::string& c, std::string& secondary) {
    // A Windows colour number 0x00BBGGRR becomes the red;green;blue form.
    double num = 0;
    if (lexical::IsNumberText(c, &num)) {
        std::int64_t n = lexical::RoundHalfEven(num);
        // Without this, -1 would wrap to 0xFFFFFFFF and come out as white instead of black.
        if (n == -1)
            n = 0;
        auto u = static_cast<std::uint32_t>(n);
        // Red is the lowest byte here, the reverse of the "#" notation. 65280 becomes "@0;255;0",
        // which the '@' branch below turns into green.
        c = "@" + std::to_string(u & 255) + ";" + std::to_string((u >> 8) & 255) + ";" +
            std::to_string((u >> 16) & 255);
    }
    // No colour: nothing to convert.
    if (c.empty())
        return;
    // A hexadecimal colour "#RRGGBB".
    if (c[0] == '#') {
        c = "#" + ConvertHexColor(doc, std::string_view(c).substr(0, 7));
        return;
    }
    // A percentage of black.
    if (c[0] == '%') {
        // PDF gray runs from 0 for black to 1 for white, so the percentage is inverted: "%30"
        // gives 0.7.
        c = "%" + doc.writer().FormatNumber(
                      static_cast<float>((100.0 - lexical::LeadingNumber(c.substr(1))) / 100.0));
        return;
    }
    // CMYK in per cent, or RGB 0..255.
    if (c[0] == '@') {
        // Commas become points so that a decimal comma is accepted; semicolons separate the
        // components.
        std::string rest = ReplaceText(c.substr(1), ",", ".");
        std::vector<std::string> parts = SplitText(rest, ";");
        if (parts.size() == 4) {
            std::string out = "@";
            for (std::size_t i = 0; i < 4; ++i) {
                if (i)
                    out += " ";
                out += doc.writer().FormatNumber(
                    static_cast<float>(lexical::LeadingNumber(parts[i]) / 100.0));
            }
            c = out;
        } else if (parts.size() == 3) {
            std::string out = "#";
            for (std::size_t i = 0; i < 3; ++i) {
                if (i)
                    out += " ";
                out += doc.writer().FormatNumber(
                    static_cast<float>(lexical::LeadingNumber(parts[i]) / 255.0));
            }
            c = out;
        } else {
            // Any other number of components leaves no colour, which the emitters treat as
            // painting disabled.
            c.clear();
        }
        return;
    }
    // A colour name, or a pattern name with an optional colour after "|".
    std::vector<std::string> parts = SplitText(c, "|");
    std::string name = lexical::UpperAscii(lexical::TrimBlanks(parts[0]));
    for (const NamedColor& nc : kNamedColors) {
        if (name == nc.name) {
            c = nc.spec;
            return;
        }
    }
    // An unknown name is not an error; it is kept as a pattern name.
    c = name;
    if (parts.size() > 1) {
        std::string second = lexical::UpperAscii(lexical::TrimBlanks(parts[1]));
        if (!second.empty()) {
            std::string unused;
            // The recursion goes one level deep, as the split has already removed every "|" from
            // this part.
            ParseColor(doc, second, unused);
            secondary = second;
        }
    }
}

namespace {

// The operator text of a colour; empty when there is none.
std::string ColorOperator(const std::string& spec, std::string& secondary, bool stroke,
                          const std::string& prefix) {
    switch (spec[0]) {
    case '#':
        return spec.substr(1) + (stroke ? " RG" : " rg");
    case '@':
        return spec.substr(1) + (stroke ? " K" : " k");
    case '%':
        return spec.substr(1) + (stroke ? " G" : " g");
    default:
        break;
    }
    if (!secondary.empty()) {
        // The colour space must match the component count of `secondary`: "#1 0 0" as a fill
        // starts the line with "/CS-RGB cs 1 0 0 /".
        const char* space = secondary[0] == '@'   ? "CS-CMYK"
                            : secondary[0] == '%' ? "CS-GRAY"
                                                  : "CS-RGB";
        return std::string("/") + space + (stroke ? " CS " : " cs ") + secondary.substr(1) + " /" +
               prefix + NameText(spec) + (stroke ? " SCN" : " scn");
    }
    secondary.clear();
    return std::string(stroke ? "/Pattern CS /" : "/Pattern cs /") + prefix + NameText(spec) +
           (stroke ? " SCN" : " scn");
}

} // namespace

void EmitFillColor(Document& doc, const ColorSpec& spec, std::string& secondary) {
    // An uncoloured tiling cell gets its colour where it is used, so no operator is written into
    // it and the disabled flag stays as it was.
    if (doc.content().uncolouredTiling() && doc.content().tilingOpen())
        return;
    if (spec.empty()) {
        doc.graphics().current().fillDisabled = true;
        return;
    }
    AddToContent(doc, ColorOperator(spec, secondary, false, doc.props().resourcePrefix()));
    // Cleared again here, or an earlier empty colour would keep fills disabled.
    doc.graphics().current().fillDisabled = false;
}

void EmitStrokeColor(Document& doc, const ColorSpec& spec, std::string& secondary) {
    if (doc.content().uncolouredTiling() && doc.content().tilingOpen())
        return;
    if (spec.empty()) {
        doc.graphics().current().lineDisabled = true;
        return;
    }
    AddToContent(doc, ColorOperator(spec, secondary, true, doc.props().resourcePrefix()));
    doc.graphics().current().lineDisabled = false;
}

} // namespace vorn::pdf
