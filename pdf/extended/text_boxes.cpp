// Text boxes: plain text split into paragraphs and words, broken into lines that fit the box,
// aligned, optionally framed, with the text that did not fit answered for a further box.
// The layout works on the single-byte text: code 1 marks a continued paragraph, code 133 is
// the ellipsis, CR separates paragraphs.
#include <vector>

#include "pdf/detail/content_output.h"
#include "pdf/detail/document.h"
#include "pdf/detail/text_layout.h"
#include "pdf/detail/text_output.h"
#include "pdf/lexical.h"

namespace vorn::pdf {

namespace {

struct BoxLine {
    std::string text;
    bool first = false; // first line of a paragraph: indented
    bool last = false;  // last line of a paragraph: not justified
};

// Cuts the text by two characters and ends it with the ellipsis until it fits the room.
// A text that cannot be cut any more (the room is narrower than the ellipsis) is an invalid
// argument: the call ends before anything is drawn.
void CutToFit(Document& pdf, std::string& text, float& width, float room) {
    while (width > room) {
        if (text.size() < 2)
            layout::Fail(pdf, "DrawTextBox", err::kInvalidCall);
        text.resize(text.size() - 2);
        text.push_back(layout::kEllipsis);
        width = pdf.owner().GetTextWidth(text);
    }
}

// The clean-up of the text before the layout: under justification runs of blanks become one,
// CR LF becomes CR, and an empty paragraph between two CRs gets a blank.
std::string CleanBoxText(std::string text, bool justify) {
    std::string out;
    out.reserve(text.size() + 8);
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (justify && c == ' ' && !out.empty() && out.back() == ' ')
            continue;
        if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
            out.push_back('\r');
            ++i;
        } else {
            out.push_back(c);
        }
    }
    std::string spaced;
    spaced.reserve(out.size() + 8);
    for (const char c : out) {
        if (c == '\r' && !spaced.empty() && spaced.back() == '\r')
            spaced.push_back(' ');
        spaced.push_back(c);
    }
    return spaced;
}

// What the line breaking of one box needs: widths in user units, the pitch in points.
struct BoxGeometry {
    float room = 0;      // the width inside the box
    float available = 0; // the height inside the box
    float indent = 0;    // the first line's indent
    float pitch = 0;     // one line, points
    float blank = 0;     // the width of a blank
    std::int32_t align = 0;
};

// One line from the word `next` on: words while they fit (all of them when narrowed or
// fitted; with 512 the rest cut to the room after an ellipsis). `used` is the width already
// taken on the line (the indent).
std::string FillBoxLine(Document& pdf, const std::vector<std::string>& shown,
                        const std::vector<float>& widths, std::size_t& next, float used,
                        const BoxGeometry& g) {
    std::string line = shown[next];
    used += widths[next];
    ++next;
    std::int64_t added = 0;
    while (next < shown.size()) {
        if (used + static_cast<float>(added + 1) * g.blank + widths[next] <= g.room ||
            (g.align & (128 | 256))) {
            line += " " + shown[next];
            used += widths[next];
            ++next;
            ++added;
        } else if (g.align & 512) {
            line += " " + shown[next] + layout::kEllipsis;
            float width = pdf.owner().GetTextWidth(line);
            CutToFit(pdf, line, width, g.room);
            next = shown.size();
        } else {
            break;
        }
    }
    return line;
}

// The text a further box goes on with: the words of paragraph p from `next` on (marked as a
// continued paragraph), then the paragraphs after it.
std::string BoxOverflow(const std::vector<std::string>& paragraphs, std::size_t p,
                        const std::vector<std::string>& words, std::size_t next) {
    std::string result;
    if (next < words.size()) {
        result.push_back(layout::kContinuation);
        for (std::size_t w = next; w < words.size(); ++w)
            result += (w > next ? " " : "") + words[w];
    }
    for (std::size_t q = p + 1; q < paragraphs.size(); ++q) {
        if (!result.empty())
            result += "\r\n";
        result += paragraphs[q];
    }
    return result;
}

// Paragraph p broken into lines; false when the next line would pass the bottom of the box,
// with the overflow in `result` (with 512 the lines go on being cut, and nothing overflows).
bool BreakBoxParagraph(Document& pdf, const std::vector<std::string>& paragraphs, std::size_t p,
                       bool& continuation, const BoxGeometry& g, std::vector<BoxLine>& lines,
                       std::string& result) {
    // Words, each cut to the room; the overflow keeps them whole.
    const std::vector<std::string> words = SplitText(paragraphs[p], " ");
    std::vector<std::string> shown = words;
    std::vector<float> widths(words.size());
    for (std::size_t w = 0; w < words.size(); ++w) {
        widths[w] = pdf.owner().GetTextWidth(shown[w]);
        CutToFit(pdf, shown[w], widths[w], g.room);
    }
    std::size_t next = 0;
    bool firstOfParagraph = true;
    float used = g.indent;
    while (next < words.size()) {
        std::string line = FillBoxLine(pdf, shown, widths, next, used, g);
        // The line with its marks.
        lines.push_back({std::move(line), firstOfParagraph && !continuation, next == words.size()});
        continuation = false;
        firstOfParagraph = false;
        used = 0;
        // Would the next line pass the bottom?
        if (static_cast<float>(lines.size() + 1) * g.pitch >
            g.available * pdf.owner().ScaleFactor()) {
            result.clear();
            if (g.align & 512)
                continue;
            result = BoxOverflow(paragraphs, p, words, next);
            return false;
        }
    }
    return true;
}

} // namespace

void vbPDF::SetBoxStyle(float LineSpacing, float Indentation, float PaddingLeft, float PaddingTop,
                        float PaddingRight, float PaddingBottom, std::int32_t BoxBorder,
                        float Ray) {
    Document& impl = *document_;
    const float k = impl.geometry().scale();
    if (LineSpacing >= 0)
        impl.graphics().current().lineSpacing = LineSpacing;
    impl.frames().SetBoxStyle(Indentation * k, PaddingLeft * k, PaddingTop * k, PaddingRight * k,
                              PaddingBottom * k, BoxBorder, Ray);
}

std::string vbPDF::DrawTextBox(float x, float y, float Width, float Height, const std::string& Text,
                               std::int32_t Align, std::int32_t Options) {
    Document& impl = *document_;
    GraphicsState& gs = impl.graphics().current();
    const float k = impl.geometry().scale();

    // Geometry.
    if (Width == 0)
        Width = layout::InnerPageWidth(impl) - x;
    const float left = x + impl.frames().innerLeft() / k;
    const float room = Width - (impl.frames().innerLeft() + impl.frames().innerRight()) / k;
    const float top = y + impl.frames().innerTop() / k;
    const float available = (Height != 0 ? Height : layout::InnerPageHeight(impl) - y) -
                            (impl.frames().innerTop() + impl.frames().innerBottom()) / k;
    const float indent = impl.frames().firstLineIndent() / k;
    const float pitch = k * GetTextHeight() * gs.lineSpacing;
    const float blank = GetTextWidth(" ");

    // Nothing to lay out.
    if (Text.empty()) {
        SetXY(x, Options == 1 ? y : y + Height);
        return "";
    }
    // Without a font the first line would raise after the frame was drawn.
    if (gs.fontIndex <= 0 || static_cast<std::size_t>(gs.fontIndex) > impl.fonts().records().size())
        throw RuntimeError(err::kSubscript);

    // Clean-up and paragraphs.
    bool continuation = Text[0] == layout::kContinuation;
    const std::vector<std::string> paragraphs =
        SplitText(CleanBoxText(continuation ? Text.substr(1) : Text, (Align & 64) != 0), "\r");

    // Lines, and the overflow where the next line would not fit.
    const BoxGeometry g{room, available, indent, pitch, blank, Align};
    std::vector<BoxLine> lines;
    std::string result;
    for (std::size_t p = 0; p < paragraphs.size(); ++p)
        if (!BreakBoxParagraph(impl, paragraphs, p, continuation, g, lines, result))
            break;
    const auto count = static_cast<float>(lines.size());

    // A box as high as its lines.
    if (Height == 0)
        Height = (pitch * count + impl.frames().innerTop() + impl.frames().innerBottom()) / k;

    // The first baseline, points.
    float baseline = 0;
    if (Align & 32)
        baseline = k * (top + available / 2) + (pitch / 2) * (2 - count);
    else if (Align & 16)
        baseline = k * (top + available) - pitch * (count - 1);
    else
        baseline = k * top + pitch;
    baseline += gs.fontSize *
                static_cast<float>(
                    impl.fonts().records()[static_cast<std::size_t>(gs.fontIndex - 1)].descent) /
                1000;

    // The frame.
    if (Options != 1)
        DrawRect(x, y, Width, Height, Options, impl.frames().boxBorder(),
                 impl.frames().cornerRadius());

    // The lines.
    for (std::size_t j = 0; j < lines.size(); ++j) {
        BoxLine& line = lines[j];
        const std::int32_t flags = (line.last && (Align & 64)) ? 1 : Align;
        PlaceText(impl, left, (baseline + static_cast<float>(j) * pitch) / k, room, line.text,
                  line.first ? indent : 0, flags, false);
    }

    // The box of the text block, and the position below it.
    const float page = impl.geometry().pageHeight();
    SetLastRect(impl, k * x, page - k * y, k * x + k * Width, page - k * y - pitch * count);
    SetXY(x, Options == 1 ? y + count * pitch / k : y + Height);
    return result;
}

} // namespace vorn::pdf
