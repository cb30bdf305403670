// Rich text: named tags that switch the font and colours of the text between them, laid out in
// a box as lines of runs with uniform attributes. Text that does not fit is answered with a
// prefix that opens the tags again, so a further box goes on with the same attributes.
//
// The layout works on the single-byte text. Inside it, the pair (1, i) opens tag i and
// (2, i) closes the innermost open tag; code 255 at the very start marks a continuation.
#include <vector>

#include "pdf/detail/engine.h"
#include "pdf/extended/text_layout.h"

namespace vorn::pdf {

namespace {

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

void Engine::SetTextTag(const std::string& TagName, const std::string& FontFamily, float FontSize,
                        std::int32_t FontStyle, std::int32_t encoding, const std::string& FontColor,
                        const std::string& BackColor) {
    if (TagName.empty()) {
        st_.textTagCount = 0;
        return;
    }
    std::int32_t index = 0;
    for (std::int32_t i = 1; i <= st_.textTagCount; ++i) {
        if (st_.textTags[i].name == TagName) {
            index = i;
            break;
        }
    }
    if (index == 0) {
        if (st_.textTagCount >= 255)
            return;
        index = ++st_.textTagCount;
    }
    TextTagRecord& tag = st_.textTags[index];
    tag.name = TagName;
    tag.fontFamily = FontFamily;
    tag.size = FontSize;
    tag.style = FontStyle;
    tag.charset = encoding;
    tag.fontIndex = 0;
    std::string secondary;
    tag.textColor = FontColor;
    ParseColor(tag.textColor, secondary);
    secondary.clear();
    tag.backColor = BackColor;
    ParseColor(tag.backColor, secondary);
}

void Engine::AddRichSegment(std::int32_t LineNumber, std::int32_t RunNumber,
                            const std::string& RunText, const std::vector<TextTagRecord>& Stack,
                            std::int32_t Depth, float& LineHeight, float& Descent) {
    if (LineNumber < 1 || static_cast<std::size_t>(LineNumber) > st_.richLines.size() ||
        RunNumber < 1 || Depth < 0 || static_cast<std::size_t>(Depth) >= Stack.size())
        throw RuntimeError(err::kSubscript);
    const TextTagRecord& e = Stack[Depth];
    if (e.fontIndex <= 0 || static_cast<std::size_t>(e.fontIndex) > st_.fonts.size())
        throw RuntimeError(err::kSubscript);
    RichLine& line = st_.richLines[LineNumber - 1];
    if (line.runs.size() < static_cast<std::size_t>(RunNumber))
        line.runs.resize(RunNumber);
    RichRun& run = line.runs[RunNumber - 1];
    run = RichRun{};
    run.text = RunText;
    run.width = MeasureText(RunText, e.fontIndex, e.size);
    run.fontFamily = e.fontFamily;
    run.style = e.style;
    run.charset = e.charset;
    run.fontIndex = e.fontIndex;
    run.size = e.size;
    run.textColor = e.textColor;
    run.backColor = e.backColor;
    line.width += run.width;

    const FontRecord& font = st_.fonts[e.fontIndex - 1];
    const float k = st_.scale;
    LineHeight = (LineNumber > 1 ? st_.gs.lineSpacing : 1) * e.size *
                 static_cast<float>(font.lineHeight) / 1000 / k;
    Descent = e.size * static_cast<float>(font.descent) / 1000 / k;
    if (LineHeight + Descent > line.ascent) {
        line.descent = Descent;
        line.ascent = LineHeight + Descent;
    }
}

std::string Engine::DrawTextRich(float x, float y, float Width, float Height,
                                 const std::string& Text, std::int32_t Align,
                                 std::int32_t Options) {
    GraphicsState& gs = st_.gs;
    const float k = st_.scale;

    // Geometry.
    const float indent = st_.firstLineIndent / k;
    if (Width == 0)
        Width = layout::InnerPageWidth(st_) - x;
    const bool fitHeight = Height == 0;
    const float room = Width - (st_.innerLeft + st_.innerRight) / k;
    const float area = (fitHeight ? layout::InnerPageHeight(st_) - y : Height) -
                       (st_.innerTop + st_.innerBottom) / k;
    st_.richLines.clear();

    // Nothing to lay out.
    if (OnlySpaces(Text))
        return "";
    if (gs.fontIndex <= 0 || static_cast<std::size_t>(gs.fontIndex) > st_.fonts.size())
        throw RuntimeError(err::kSubscript);
    // No room for a single character: no line could ever be completed.
    if (!(room > 0))
        layout::Fail(*this, "DrawTextRich", err::kInvalidCall);

    // The state at the call (stack entry 0), the working text with the tags as pairs.
    std::vector<TextTagRecord> stack(1);
    TextTagRecord& base = stack[0];
    base.fontFamily = gs.fontFamily;
    base.style = gs.fontStyle;
    base.charset = gs.fontCharset;
    base.size = gs.fontSize;
    base.fontIndex = gs.fontIndex;
    base.textColor = gs.textDisabled ? "" : gs.text;
    base.backColor = gs.fillDisabled ? "" : gs.fill;
    const TextTagRecord entry0 = base;
    const ColorSpec keptText = gs.text, keptTextSecondary = gs.textSecondary;
    const bool keptTextDisabled = gs.textDisabled;
    const ColorSpec keptFill = gs.fill, keptFillSecondary = gs.fillSecondary;

    std::string openTags = {layout::kTagOpen, layout::kRichContinuation};
    std::string text = Text;
    const bool continuation = text[0] == layout::kRichContinuation;
    if (continuation)
        text.erase(0, 1);
    text = ReplaceText(text, "\r\n", "\r");
    for (std::int32_t i = 1; i <= st_.textTagCount; ++i) {
        const std::string& name = st_.textTags[i].name;
        const char code = static_cast<char>(i);
        text = ReplaceText(text, "<" + name + ">", std::string{layout::kTagOpen, code});
        text = ReplaceText(text, "</" + name + ">", std::string{layout::kTagClose, code});
    }

    // The first line.
    std::vector<RichLine>& lines = st_.richLines;
    const auto startLine = [&](float width, bool indented) {
        RichLine& line = lines.emplace_back();
        line.width = width;
        line.indent = indented;
    };
    startLine(continuation ? 0 : indent, !continuation);
    std::string pending;
    float pendingWidth = 0;
    float lineHeight = 0, descent = 0;
    const auto closeRun = [&](const std::string& run, float trailingSpace, bool afterTag) {
        RichLine& line = lines.back();
        AddRichSegment(static_cast<std::int32_t>(lines.size()),
                       static_cast<std::int32_t>(line.runs.size() + 1), run, stack,
                       static_cast<std::int32_t>(stack.size() - 1), lineHeight, descent);
        line.runs.back().trailingSpaceWidth = trailingSpace;
        line.runs.back().spaceAfterClosingTag = afterTag;
    };
    const auto countSpace = [&] {
        RichLine& line = lines.back();
        if (line.spaceCount == 32767)
            layout::Fail(*this, "DrawTextRich", err::kOverflow);
        ++line.spaceCount;
        return MeasureText(" ", stack.back().fontIndex, stack.back().size);
    };
    const auto measure = [&](const std::string& t) {
        return MeasureText(t, stack.back().fontIndex, stack.back().size);
    };
    const auto endLine = [&](const std::string& rest) {
        lines.back().overflowPrefix = layout::kRichContinuation + openTags;
        lines.back().overflowRest = rest;
    };

    // The scan.
    const std::size_t n = text.size();
    for (std::size_t p = 0; p < n; ++p) {
        const char c = text[p];
        if (c == layout::kTagOpen || c == layout::kTagClose) {
            // A marker at the very end has no tag number: it is dropped.
            if (p + 1 >= n)
                continue;
            const auto tag = static_cast<unsigned char>(text[p + 1]);
            if (c == layout::kTagOpen) {
                if (!pending.empty())
                    closeRun(pending, 0, false);
                pending.clear();
                pendingWidth = 0;
                openTags += text.substr(p, 2);
                // Code 0 names no tag: its empty entry changes nothing.
                TextTagRecord entry = OpenedEntry(stack.back(), st_.textTags[tag]);
                SetFont(entry.fontFamily, entry.size, entry.style, entry.charset);
                entry.fontIndex = gs.fontIndex;
                stack.push_back(std::move(entry));
            } else if (stack.size() > 1) {
                const bool spaceFollows = p + 2 < n && text[p + 2] == ' ';
                std::string run = pending;
                float trailing = 0;
                if (spaceFollows) {
                    run.push_back(' ');
                    trailing = countSpace();
                }
                closeRun(run, trailing, spaceFollows);
                pending.clear();
                openTags.erase(openTags.size() - 2);
                stack.pop_back();
                pendingWidth = 0;
            }
            // A closing pair with no tag open is dropped.
            ++p;
        } else if (c == ' ' || c == '\r') {
            if (!pending.empty()) {
                if (c == ' ') {
                    const float trailing = countSpace();
                    closeRun(pending + " ", trailing, false);
                } else {
                    closeRun(pending, 0, false);
                }
            }
            pending.clear();
            pendingWidth = 0;
            if (c == '\r') {
                lines.back().hardBreak = true;
                endLine(text.substr(p));
                startLine(indent, true);
                continue; // no width test after a CR
            }
        } else {
            pending.push_back(c);
            pendingWidth = measure(pending);
        }

        // e. Width test.
        RichLine& line = lines.back();
        if (!(line.width + pendingWidth > room))
            continue;
        const std::string after = text.substr(p + 1);
        if (line.runs.empty() && line.width == 0 && !pending.empty()) {
            // A word wider than the box on a line of its own: cut before its last character
            // (a single character is placed alone), so every line holds something.
            const std::string carry = pending.size() > 1 ? pending.substr(pending.size() - 1) : "";
            closeRun(pending.substr(0, pending.size() - carry.size()), 0, false);
            endLine(carry + after);
            startLine(0, false);
            pending = carry;
            pendingWidth = carry.empty() ? 0 : measure(carry);
            continue;
        }
        if (!line.runs.empty() && line.runs.back().trailingSpaceWidth != 0) {
            RichRun& last = line.runs.back();
            last.text.pop_back();
            last.width -= last.trailingSpaceWidth;
            line.width -= last.trailingSpaceWidth;
            last.trailingSpaceWidth = 0;
            --line.spaceCount;
        }
        endLine(pending + after);
        startLine(0, false);
    }

    // The last run; the last line is never justified.
    if (!pending.empty())
        closeRun(pending, 0, false);
    lines.back().hardBreak = true;

    // Height of the text.
    float height = 0;
    for (const RichLine& line : lines)
        height += line.ascent - line.descent;
    if (fitHeight)
        Height = height + (st_.innerTop + st_.innerBottom) / k;

    // The frame.
    if (Options != 1)
        DrawRect(x, y, Width, Height, Options, st_.boxBorder, st_.cornerRadius);

    // The font and text colour of the call.
    SetFont(entry0.fontFamily, entry0.size, entry0.style, entry0.charset);
    gs.text = keptText;
    gs.textSecondary = keptTextSecondary;
    gs.textDisabled = keptTextDisabled;

    // Vertical placement.
    float offset = 0;
    if (Align & 32)
        offset = (area - height) / 2;
    else if (Align & 16)
        offset = area - height;
    const float top = y + st_.innerTop / k;
    float baseline = (top + offset) * k;

    // The lines, as long as they fit.
    std::string result;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        RichLine& line = lines[i];
        baseline += line.ascent * k;
        if (baseline > (line.descent + area + top) * k) {
            // When not even the first line fits, nothing is drawn and the text is answered.
            result = i == 0 ? Text : lines[i - 1].overflowPrefix + lines[i - 1].overflowRest;
            break;
        }
        float left = x + st_.innerLeft / k;
        const float spare = room - line.width;
        float perSpace = 0;
        if (Align & 2)
            left += spare;
        else if (Align & 4)
            left += spare / 2;
        else if ((Align & 64) && line.spaceCount != 0)
            perSpace = (line.hardBreak ? 0 : spare) / line.spaceCount;
        if (line.indent)
            left += indent;
        gs.x = left * k;
        gs.y = baseline;
        for (RichRun& run : line.runs) {
            SetFont(run.fontFamily, run.size, run.style, run.charset);
            const float g = run.trailingSpaceWidth != 0 ? perSpace : 0;
            if (!run.backColor.empty()) {
                const float keptX = gs.x, keptY = gs.y;
                const ColorSpec fill = gs.fill, fillSecondary = gs.fillSecondary;
                const bool fillDisabled = gs.fillDisabled;
                std::string none;
                EmitFillColor(run.backColor, none);
                const float t = run.spaceAfterClosingTag ? run.trailingSpaceWidth : 0;
                const float h = GetTextHeight();
                AddToContent(FormatNumber(gs.x) + " " + FormatCoord(gs.y / k + h / 4) + " " +
                             FormatCoord(run.width + g - t) + " " + FormatCoord(-h) + " re");
                PaintPath(5);
                gs.x = keptX;
                gs.y = keptY;
                gs.fill = fill;
                gs.fillSecondary = fillSecondary;
                // The fill colour in force again, or text in the fill colour of the call
                // would be written in the background's.
                if (!fillDisabled && (fill != run.backColor || !fillSecondary.empty()))
                    EmitFillColor(gs.fill, gs.fillSecondary);
                gs.fillDisabled = fillDisabled;
            }
            gs.text = run.textColor;
            gs.textSecondary.clear();
            gs.textDisabled = run.textColor.empty();
            std::string shown = run.text;
            PlaceText(gs.x / k, gs.y / k, 0, shown, 0, 1, false);
            gs.x += g * k;
        }
        baseline -= line.descent * k;
    }

    // Position, and the font and colours of the call.
    if (Options != 0)
        SetXY(x, y + Height);
    else
        SetXY(x, baseline / k);
    SetFont(entry0.fontFamily, entry0.size, entry0.style, entry0.charset);
    gs.text = keptText;
    gs.textSecondary = keptTextSecondary;
    gs.textDisabled = keptTextDisabled;
    gs.fill = keptFill;
    gs.fillSecondary = keptFillSecondary;
    std::string secondary = keptFillSecondary;
    EmitFillColor(entry0.backColor, secondary);
    return result;
}

} // namespace vorn::pdf
