// Rich text as the broadcast editor holds it, and its RTF form: paragraphs (left, right or
// centred) of runs, each run one text (Windows-1252) in one character format (font, size,
// bold, italic, underline, strike-through, colour). The writer puts out a font table, a colour
// table, "\fs" (half points), "\b", "\i", "\ul", "\strike", "\qc"/"\qr", "\cf" and "\'xx" for
// every byte above 127; the reader takes those back, plus what other writers commonly add
// ("\plain", "\pard", "\u" with its replacement characters, "\tab", "\line", "\~", skipped
// destinations such as "\*", "\stylesheet" or "\info"), and ignores any other control word.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace vorn::backoffice {

struct CharFormat {
    std::string font = "Segoe UI";
    double size = 10; // points
    bool bold = false, italic = false, underline = false, strike = false;
    uint32_t colour = 0; // &H00BBGGRR
    bool operator==(const CharFormat&) const = default;
};

enum class Alignment { Left, Right, Centre };

struct TextRun {
    CharFormat format;
    std::string text; // Windows-1252; a tab is "\t"
    bool operator==(const TextRun&) const = default;
};

struct Paragraph {
    Alignment align = Alignment::Left;
    std::vector<TextRun> runs;
    bool operator==(const Paragraph&) const = default;
};

struct RichText {
    std::vector<Paragraph> paragraphs;
    bool operator==(const RichText&) const = default;
    // The text alone, paragraphs joined by CR LF.
    std::string plainText() const;
};

// Thrown for bytes that are no RTF document.
class RtfError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The document as RTF: "{\rtf1" ... "}" (lines joined by CR LF, no line break after the
// closing brace).
std::string rtfWrite(const RichText& text);
// The RTF document read back; throws RtfError when it does not begin with "{\rtf".
RichText rtfRead(std::string_view rtf);

} // namespace vorn::backoffice
