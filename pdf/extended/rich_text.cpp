// Rich text: named tags that switch the font and colours of the text between them, laid out in
// a box as lines of runs with uniform attributes. Text that does not fit is answered with a
// prefix that opens the tags again, so a further box goes on with the same attributes.
//
// The layout works on the single-byte text. Inside it, the pair (1, i) opens tag i and
// (2, i) closes the innermost open tag; code 255 at the very start marks a continuation.
#include <vector>

#include "pdf/detail/content_output.h"
#include "pdf/detail/document.h"
#include "pdf/detail/text_layout.h"
#include "pdf/detail/text_output.h"
#include "pdf/lexical.h"

namespace vorn::pdf {

struct RichLayout;

namespace {

void StartRichLayout(Document& doc, RichLayout& r, const std::string& Text);
void LayOutRichText(Document& doc, RichLayout& r);
void CloseRichRun(Document& doc, RichLayout& r, const std::string& run, float trailingSpace,
                  bool afterTag);
float CountRichSpace(Document& doc, const RichLayout& r);
float MeasureRichText(Document& doc, const RichLayout& r, const std::string& t);
void EndRichLine(Document& doc, const RichLayout& r, const std::string& rest);
void OpenRichTag(Document& doc, RichLayout& r, std::size_t p);
void CloseRichTag(Document& doc, RichLayout& r, std::size_t p);
bool EndRichWord(Document& doc, RichLayout& r, std::size_t p);
void WrapRichLine(Document& doc, RichLayout& r, std::size_t p);
float RichTextHeight(const Document& doc);
void RestoreRichCallFont(Document& doc, const RichLayout& r);
std::string DrawRichLines(Document& doc, RichLayout& r, float x, float y, std::int32_t Align,
                          float height, const std::string& Text, float& baseline);
void DrawRichLine(Document& doc, const RichLayout& r, const RichLine& line, float x, float baseline,
                  std::int32_t Align);
void PaintRichBackground(Document& doc, const RichRun& run, float extra);

bool OnlySpaces(const std::string& text) {
    return text.find_first_not_of(' ') == std::string::npos;
}

// The stack entry of a tag opened over the entry below it.
TextTagRecord OpenedEntry(const TextTagRecord& below, const TextTagRecord& tag) {
    TextTagRecord e = below;
    e.name = tag.name;
    if (!tag.fontFamily.empty()) {
        e.fontFamily = tag.fontFamily;
        e.charset = tag.charset;
    }
    if (tag.style != -1)
        e.style = below.style | tag.style;
    if (tag.size != 0)
        e.size = tag.size;
    if (!tag.textColor.empty())
        e.textColor = tag.textColor;
    if (!tag.backColor.empty())
        e.backColor = tag.backColor;
    return e;
}

} // namespace

void vbPDF::SetTextTag(const std::string& TagName, const std::string& FontFamily, float FontSize,
                       std::int32_t FontStyle, std::int32_t encoding, const std::string& FontColor,
                       const std::string& BackColor) {
    Document& impl = *document_;
    if (TagName.empty()) {
        impl.frames().ClearTags();
        return;
    }
    TextTagRecord tag;
    tag.name = TagName;
    tag.fontFamily = FontFamily;
    tag.size = FontSize;
    tag.style = FontStyle;
    tag.charset = encoding;
    std::string secondary;
    tag.textColor = FontColor;
    ParseColor(impl, tag.textColor, secondary);
    secondary.clear();
    tag.backColor = BackColor;
    ParseColor(impl, tag.backColor, secondary);
    impl.frames().DefineTag(std::move(tag));
}

void AddRichSegment(Document& doc, std::int32_t LineNumber, std::int32_t RunNumber,
                    const std::string& RunText, const std::vector<TextTagRecord>& Stack,
                    std::int32_t Depth, float& LineHeight, float& Descent) {
    if (LineNumber < 1 || static_cast<std::size_t>(LineNumber) > doc.frames().richLines().size() ||
        RunNumber < 1 || Depth < 0 || static_cast<std::size_t>(Depth) >= Stack.size())
        throw RuntimeError(err::kSubscript);
    const TextTagRecord& e = Stack[static_cast<std::size_t>(Depth)];
    if (e.fontIndex <= 0 || static_cast<std::size_t>(e.fontIndex) > doc.fonts().records().size())
        throw RuntimeError(err::kSubscript);
    RichRun run;
    run.text = RunText;
    run.width = MeasureText(doc, RunText, e.fontIndex, e.size);
    run.fontFamily = e.fontFamily;
    run.style = e.style;
    run.charset = e.charset;
    run.fontIndex = e.fontIndex;
    run.size = e.size;
    run.textColor = e.textColor;
    run.backColor = e.backColor;

    const FontRecord& font = doc.fonts().records()[static_cast<std::size_t>(e.fontIndex - 1)];
    const float k = doc.geometry().scale();
    LineHeight = (LineNumber > 1 ? doc.graphics().current().lineSpacing : 1) * e.size *
                 static_cast<float>(font.lineHeight) / 1000 / k;
    Descent = e.size * static_cast<float>(font.descent) / 1000 / k;
    doc.frames().SetRichRun(LineNumber, RunNumber, std::move(run), LineHeight, Descent);
}

// The working state of one DrawTextRich call.
struct RichLayout {
    float indent = 0; // the first line's indent, user units
    float room = 0;   // the width inside the box, user units
    float area = 0;   // the height inside the box, user units
    // The tag stack: entry 0 is the state at the call.
    std::vector<TextTagRecord> stack = std::vector<TextTagRecord>(1);
    TextTagRecord entry0;
    ColorSpec keptText, keptTextSecondary, keptFill, keptFillSecondary;
    bool keptTextDisabled = false;
    std::string openTags; // the prefix that opens the tags in force again
    std::string text;     // the working text, with the tags as pairs
    bool continuation = false;
    std::string pending; // the word being read
    float pendingWidth = 0;
    float lineHeight = 0, descent = 0;
};

std::string vbPDF::DrawTextRich(float x, float y, float Width, float Height,
                                const std::string& Text, std::int32_t Align, std::int32_t Options) {
    Document& impl = *document_;
    GraphicsState& gs = impl.graphics().current();
    const float k = impl.geometry().scale();
    RichLayout r;

    // Geometry.
    r.indent = impl.frames().firstLineIndent() / k;
    if (Width == 0)
        Width = layout::InnerPageWidth(impl) - x;
    const bool fitHeight = Height == 0;
    r.room = Width - (impl.frames().innerLeft() + impl.frames().innerRight()) / k;
    r.area = (fitHeight ? layout::InnerPageHeight(impl) - y : Height) -
             (impl.frames().innerTop() + impl.frames().innerBottom()) / k;
    impl.frames().ClearRichLines();

    // Nothing to lay out.
    if (OnlySpaces(Text))
        return "";
    if (gs.fontIndex <= 0 || static_cast<std::size_t>(gs.fontIndex) > impl.fonts().records().size())
        throw RuntimeError(err::kSubscript);
    // No room for a single character: no line could ever be completed.
    if (!(r.room > 0))
        layout::Fail(impl, "DrawTextRich", err::kInvalidCall);

    StartRichLayout(impl, r, Text);
    LayOutRichText(impl, r);
    const float height = RichTextHeight(impl);
    if (fitHeight)
        Height = height + (impl.frames().innerTop() + impl.frames().innerBottom()) / k;

    // The frame.
    if (Options != 1)
        DrawRect(x, y, Width, Height, Options, impl.frames().boxBorder(),
                 impl.frames().cornerRadius());

    RestoreRichCallFont(impl, r);
    float baseline = 0;
    const std::string result = DrawRichLines(impl, r, x, y, Align, height, Text, baseline);

    // Position, and the font and colours of the call.
    if (Options != 0)
        SetXY(x, y + Height);
    else
        SetXY(x, baseline / k);
    RestoreRichCallFont(impl, r);
    gs.fill = r.keptFill;
    gs.fillSecondary = r.keptFillSecondary;
    std::string secondary = r.keptFillSecondary;
    EmitFillColor(impl, r.entry0.backColor, secondary);
    return result;
}

// The state at the call (stack entry 0) and the colours to give back; the working text with the
// tags as pairs.
namespace {

void StartRichLayout(Document& doc, RichLayout& r, const std::string& Text) {
    const GraphicsState& gs = doc.graphics().current();
    TextTagRecord& base = r.stack[0];
    base.fontFamily = gs.fontFamily;
    base.style = gs.fontStyle;
    base.charset = gs.fontCharset;
    base.size = gs.fontSize;
    base.fontIndex = gs.fontIndex;
    base.textColor = gs.textDisabled ? "" : gs.text;
    base.backColor = gs.fillDisabled ? "" : gs.fill;
    r.entry0 = base;
    r.keptText = gs.text;
    r.keptTextSecondary = gs.textSecondary;
    r.keptTextDisabled = gs.textDisabled;
    r.keptFill = gs.fill;
    r.keptFillSecondary = gs.fillSecondary;

    r.openTags = {layout::kTagOpen, layout::kRichContinuation};
    std::string text = Text;
    r.continuation = text[0] == layout::kRichContinuation;
    if (r.continuation)
        text.erase(0, 1);
    text = ReplaceText(text, "\r\n", "\r");
    for (std::int32_t i = 1; i <= doc.frames().tagCount(); ++i) {
        const std::string& name = doc.frames().tags()[static_cast<std::size_t>(i)].name;
        const char code = static_cast<char>(i);
        text = ReplaceText(text, "<" + name + ">", std::string{layout::kTagOpen, code});
        text = ReplaceText(text, "</" + name + ">", std::string{layout::kTagClose, code});
    }
    r.text = std::move(text);
}

// The scan of the working text into the rich lines: runs end at tags, blanks and line breaks,
// and a line ends where the next word would not fit.
void LayOutRichText(Document& doc, RichLayout& r) {
    doc.frames().StartRichLine(r.continuation ? 0 : r.indent, !r.continuation);
    const std::string& text = r.text;
    const std::size_t n = text.size();
    for (std::size_t p = 0; p < n; ++p) {
        const char c = text[p];
        if (c == layout::kTagOpen || c == layout::kTagClose) {
            // A marker at the very end has no tag number: it is dropped.
            if (p + 1 >= n)
                continue;
            if (c == layout::kTagOpen)
                OpenRichTag(doc, r, p);
            else if (r.stack.size() > 1)
                CloseRichTag(doc, r, p);
            // A closing pair with no tag open is dropped.
            ++p;
        } else if (c == ' ' || c == '\r') {
            if (EndRichWord(doc, r, p))
                continue; // no width test after a CR
        } else {
            r.pending.push_back(c);
            r.pendingWidth = MeasureRichText(doc, r, r.pending);
        }
        WrapRichLine(doc, r, p);
    }

    // The last run; the last line is never justified.
    if (!r.pending.empty())
        CloseRichRun(doc, r, r.pending, 0, false);
    doc.frames().BreakRichLine();
}

void CloseRichRun(Document& doc, RichLayout& r, const std::string& run, float trailingSpace,
                  bool afterTag) {
    const std::vector<RichLine>& lines = doc.frames().richLines();
    AddRichSegment(doc, static_cast<std::int32_t>(lines.size()),
                   static_cast<std::int32_t>(lines.back().runs.size() + 1), run, r.stack,
                   static_cast<std::int32_t>(r.stack.size() - 1), r.lineHeight, r.descent);
    doc.frames().SetLastRunSpace(trailingSpace, afterTag);
}

// One more space on the line (at most 32767); answers its width in the font in force.
float CountRichSpace(Document& doc, const RichLayout& r) {
    if (!doc.frames().CountRichSpace())
        layout::Fail(doc, "DrawTextRich", err::kOverflow);
    return MeasureRichText(doc, r, " ");
}

float MeasureRichText(Document& doc, const RichLayout& r, const std::string& t) {
    return MeasureText(doc, t, r.stack.back().fontIndex, r.stack.back().size);
}

// The line ends: what a further box goes on with, should the box end here.
void EndRichLine(Document& doc, const RichLayout& r, const std::string& rest) {
    doc.frames().SetRichOverflow(layout::kRichContinuation + r.openTags, rest);
}

// An opening pair at p: the word before it is a run, and the tag's entry goes on the stack in
// its font.
void OpenRichTag(Document& doc, RichLayout& r, std::size_t p) {
    if (!r.pending.empty())
        CloseRichRun(doc, r, r.pending, 0, false);
    r.pending.clear();
    r.pendingWidth = 0;
    r.openTags += r.text.substr(p, 2);
    // Code 0 names no tag: its empty entry changes nothing.
    const auto tag = static_cast<unsigned char>(r.text[p + 1]);
    TextTagRecord entry = OpenedEntry(r.stack.back(), doc.frames().tags()[tag]);
    doc.owner().SetFont(entry.fontFamily, entry.size, entry.style, entry.charset);
    entry.fontIndex = doc.graphics().current().fontIndex;
    r.stack.push_back(std::move(entry));
}

// A closing pair at p: the word before it (with the space after the tag) is a run in the tag's
// font, and the tag leaves the stack.
void CloseRichTag(Document& doc, RichLayout& r, std::size_t p) {
    const bool spaceFollows = p + 2 < r.text.size() && r.text[p + 2] == ' ';
    std::string run = r.pending;
    float trailing = 0;
    if (spaceFollows) {
        run.push_back(' ');
        trailing = CountRichSpace(doc, r);
    }
    CloseRichRun(doc, r, run, trailing, spaceFollows);
    r.pending.clear();
    r.openTags.erase(r.openTags.size() - 2);
    r.stack.pop_back();
    r.pendingWidth = 0;
}

// A blank or a CR at p ends the word being read; a CR also ends the line. True after a CR.
bool EndRichWord(Document& doc, RichLayout& r, std::size_t p) {
    const char c = r.text[p];
    if (!r.pending.empty()) {
        if (c == ' ') {
            const float trailing = CountRichSpace(doc, r);
            CloseRichRun(doc, r, r.pending + " ", trailing, false);
        } else {
            CloseRichRun(doc, r, r.pending, 0, false);
        }
    }
    r.pending.clear();
    r.pendingWidth = 0;
    if (c != '\r')
        return false;
    doc.frames().BreakRichLine();
    EndRichLine(doc, r, r.text.substr(p));
    doc.frames().StartRichLine(r.indent, true);
    return true;
}

// The width test after the character at p: a new line where the word being read would not fit.
void WrapRichLine(Document& doc, RichLayout& r, std::size_t p) {
    const RichLine& line = doc.frames().richLines().back();
    if (!(line.width + r.pendingWidth > r.room))
        return;
    const std::string after = r.text.substr(p + 1);
    if (line.runs.empty() && line.width == 0 && !r.pending.empty()) {
        // A word wider than the box on a line of its own: cut before its last character
        // (a single character is placed alone), so every line holds something.
        const std::string carry =
            r.pending.size() > 1 ? r.pending.substr(r.pending.size() - 1) : "";
        CloseRichRun(doc, r, r.pending.substr(0, r.pending.size() - carry.size()), 0, false);
        EndRichLine(doc, r, carry + after);
        doc.frames().StartRichLine(0, false);
        r.pending = carry;
        r.pendingWidth = carry.empty() ? 0 : MeasureRichText(doc, r, carry);
        return;
    }
    doc.frames().DropTrailingSpace();
    EndRichLine(doc, r, r.pending + after);
    doc.frames().StartRichLine(0, false);
}

// Height of the laid-out text, user units.
float RichTextHeight(const Document& doc) {
    float height = 0;
    for (const RichLine& line : doc.frames().richLines())
        height += line.ascent - line.descent;
    return height;
}

// The font and text colour of the call.
void RestoreRichCallFont(Document& doc, const RichLayout& r) {
    doc.owner().SetFont(r.entry0.fontFamily, r.entry0.size, r.entry0.style, r.entry0.charset);
    doc.graphics().current().text = r.keptText;
    doc.graphics().current().textSecondary = r.keptTextSecondary;
    doc.graphics().current().textDisabled = r.keptTextDisabled;
}

// The lines placed in the box as long as they fit; answers the text that did not fit ("" when
// all did) and leaves `baseline` below the last line drawn (points).
std::string DrawRichLines(Document& doc, RichLayout& r, float x, float y, std::int32_t Align,
                          float height, const std::string& Text, float& baseline) {
    const float k = doc.geometry().scale();
    // Vertical placement.
    float offset = 0;
    if (Align & 32)
        offset = (r.area - height) / 2;
    else if (Align & 16)
        offset = r.area - height;
    const float top = y + doc.frames().innerTop() / k;
    baseline = (top + offset) * k;

    const std::vector<RichLine>& lines = doc.frames().richLines();
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const RichLine& line = lines[i];
        baseline += line.ascent * k;
        if (baseline > (line.descent + r.area + top) * k) {
            // When not even the first line fits, nothing is drawn and the text is answered.
            return i == 0 ? Text : lines[i - 1].overflowPrefix + lines[i - 1].overflowRest;
        }
        DrawRichLine(doc, r, line, x, baseline, Align);
        baseline -= line.descent * k;
    }
    return "";
}

// One line at its baseline (points): aligned, indented or justified over its spaces.
void DrawRichLine(Document& doc, const RichLayout& r, const RichLine& line, float x, float baseline,
                  std::int32_t Align) {
    GraphicsState& gs = doc.graphics().current();
    const float k = doc.geometry().scale();
    float left = x + doc.frames().innerLeft() / k;
    const float spare = r.room - line.width;
    float perSpace = 0;
    if (Align & 2)
        left += spare;
    else if (Align & 4)
        left += spare / 2;
    else if ((Align & 64) && line.spaceCount != 0)
        perSpace = (line.hardBreak ? 0 : spare) / line.spaceCount;
    if (line.indent)
        left += r.indent;
    gs.x = left * k;
    gs.y = baseline;
    for (const RichRun& run : line.runs) {
        doc.owner().SetFont(run.fontFamily, run.size, run.style, run.charset);
        const float g = run.trailingSpaceWidth != 0 ? perSpace : 0;
        if (!run.backColor.empty())
            PaintRichBackground(doc, run, g);
        gs.text = run.textColor;
        gs.textSecondary.clear();
        gs.textDisabled = run.textColor.empty();
        std::string shown = run.text;
        PlaceText(doc, gs.x / k, gs.y / k, 0, shown, 0, 1, false);
        gs.x += g * k;
    }
}

// The back colour of a run under its text, with `extra` the justification added to its space;
// the position and the fill colour stay as they were.
void PaintRichBackground(Document& doc, const RichRun& run, float extra) {
    GraphicsState& gs = doc.graphics().current();
    const float k = doc.geometry().scale();
    const float keptX = gs.x, keptY = gs.y;
    const ColorSpec fill = gs.fill, fillSecondary = gs.fillSecondary;
    const bool fillDisabled = gs.fillDisabled;
    std::string none;
    EmitFillColor(doc, run.backColor, none);
    const float t = run.spaceAfterClosingTag ? run.trailingSpaceWidth : 0;
    const float h = doc.owner().GetTextHeight();
    AddToContent(doc, doc.writer().FormatNumber(gs.x) + " " + FormatCoord(doc, gs.y / k + h / 4) +
                          " " + FormatCoord(doc, run.width + extra - t) + " " +
                          FormatCoord(doc, -h) + " re");
    doc.owner().PaintPath(5);
    gs.x = keptX;
    gs.y = keptY;
    gs.fill = fill;
    gs.fillSecondary = fillSecondary;
    // The fill colour in force again, or text in the fill colour of the call
    // would be written in the background's.
    if (!fillDisabled && (fill != run.backColor || !fillSecondary.empty()))
        EmitFillColor(doc, gs.fill, gs.fillSecondary);
    gs.fillDisabled = fillDisabled;
}

} // namespace

} // namespace vorn::pdf
