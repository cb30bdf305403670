// The text frames' bookkeeping: the box style, the tags, the lines of a rich-text layout and the
// stack of tables.
#include "pdf/detail/text_frames.h"

#include <utility>

namespace vorn::pdf {

// Stores what text layout needs between calls: box settings, tags in slots counted from 1, rich
// lines built from runs, and a table stack whose live part is tableDepth_ records. A rich line is
// started first, then its runs are set; the later calls act on the last line.
void TextFrames::SetBoxStyle(float firstLineIndent, float innerLeft, float innerTop,
                             float innerRight, float innerBottom, std::int32_t boxBorder,
                             float cornerRadius) {
    firstLineIndent_ = firstLineIndent;
    innerLeft_ = innerLeft;
    innerTop_ = innerTop;
    innerRight_ = innerRight;
    innerBottom_ = innerBottom;
    boxBorder_ = boxBorder;
    cornerRadius_ = cornerRadius;
}

// A known name is replaced in its slot, even when all 255 are taken; only a new name can be
// refused. Index 0 means not found.
bool TextFrames::DefineTag(TextTagRecord tag) {
    std::int32_t index = 0;
    for (std::int32_t i = 1; i <= tagCount_; ++i) {
        if (tags_[static_cast<std::size_t>(i)].name == tag.name) {
            index = i;
            break;
        }
    }
    if (index == 0) {
        if (tagCount_ >= 255)
            return false;
        index = ++tagCount_;
    }
    tags_[static_cast<std::size_t>(index)] = std::move(tag);
    return true;
}

void TextFrames::StartRichLine(float width, bool indented) {
    RichLine& line = richLines_.emplace_back();
    line.width = width;
    line.indent = indented;
}

// Both numbers count from 1, and the line must already be started. Set each run once, as its width
// is added to the line every time.
void TextFrames::SetRichRun(std::int32_t lineNumber, std::int32_t runNumber, RichRun run,
                            float lineHeight, float descent) {
    RichLine& line = richLines_[static_cast<std::size_t>(lineNumber - 1)];
    if (line.runs.size() < static_cast<std::size_t>(runNumber))
        line.runs.resize(static_cast<std::size_t>(runNumber));
    line.width += run.width;
    line.runs[static_cast<std::size_t>(runNumber - 1)] = std::move(run);
    // The tallest run decides both values: 10 + 2 replaces an ascent of 9 with 12, and a later 11
    // + 0.5 changes nothing.
    if (lineHeight + descent > line.ascent) {
        line.descent = descent;
        line.ascent = lineHeight + descent;
    }
}

// Needs a line with at least one run. The width is only noted here; the run's own width must
// already include it.
void TextFrames::SetLastRunSpace(float width, bool afterClosingTag) {
    RichRun& run = richLines_.back().runs.back();
    run.trailingSpaceWidth = width;
    run.spaceAfterClosingTag = afterClosingTag;
}

bool TextFrames::CountRichSpace() {
    RichLine& line = richLines_.back();
    if (line.spaceCount == 32767)
        return false;
    ++line.spaceCount;
    return true;
}

void TextFrames::DropTrailingSpace() {
    RichLine& line = richLines_.back();
    // Zero means no space is pending, so a second call does nothing.
    if (line.runs.empty() || line.runs.back().trailingSpaceWidth == 0)
        return;
    RichRun& last = line.runs.back();
    // Removes one byte, so the text must end in that space. With a space of 3, a run of 50 becomes
    // 47 and a line of 120 becomes 117.
    last.text.pop_back();
    last.width -= last.trailingSpaceWidth;
    line.width -= last.trailingSpaceWidth;
    last.trailingSpaceWidth = 0;
    --line.spaceCount;
}

void TextFrames::SetRichOverflow(std::string prefix, std::string rest) {
    RichLine& line = richLines_.back();
    line.overflowPrefix = std::move(prefix);
    line.overflowRest = std::move(rest);
}

void TextFrames::PushTable(TableRecord table) {
    // Fits the vector to the depth so the new record lands at index tableDepth_.
    tables_.resize(static_cast<std::size_t>(tableDepth_));
    tables_.push_back(std::move(table));
    ++tableDepth_;
}

bool TextFrames::PopTable() {
    if (tableDepth_ <= 0)
        return false;
    --tableDepth_;
    tables_.resize(static_cast<std::size_t>(tableDepth_));
    return true;
}

// Needs an open table with a first edge. From edge 0 and height 20, three rows add edges 20, 40
// and 60.
void TextFrames::AddTableRows(std::int64_t rows) {
    TableRecord& table = tables_[static_cast<std::size_t>(tableDepth_ - 1)];
    while (table.rows < rows) {
        table.rowEdges.push_back(table.rowEdges.back() + table.rowHeight);
        ++table.rows;
    }
}

// Existing edges stay put; only rows added later use the new height.
void TextFrames::SetTableRowHeight(float height) {
    if (tableDepth_ > 0)
        tables_[static_cast<std::size_t>(tableDepth_ - 1)].rowHeight = height;
}

} // namespace vorn::pdf
