// The state of the text boxes, the rich text and the tables: the box style, the mark-up tags,
// the lines of the last rich-text layout and the stack of tables.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "pdf/detail/graphics_stack.h"

namespace vorn::pdf {

// A mark-up tag of the rich-text writer (extended SetTextTag); entries 1..255.
struct TextTagRecord {
    std::string name;
    std::string fontFamily;     // "" keeps the enclosing family and charset
    std::int32_t style = -1;    // -1 keeps the enclosing style, else ORed into it
    std::int32_t fontIndex = 0; // used on the layout's tag stack only
    float size = 0;             // points, 0 keeps the enclosing size
    std::int32_t charset = 0;
    ColorSpec textColor; // "" keeps the enclosing colour
    ColorSpec backColor;
};

// One run of a rich-text line.
struct RichRun {
    std::string text;
    float width = 0; // user units
    std::string fontFamily;
    std::int32_t style = 0, charset = 0, fontIndex = 0;
    float size = 0;
    ColorSpec textColor, backColor;
    float trailingSpaceWidth = 0;
    bool spaceAfterClosingTag = false;
};

// One laid-out line of the rich-text writer (rebuilt by every call).
struct RichLine {
    float width = 0; // user units
    std::int16_t spaceCount = 0;
    float ascent = 0;  // user units
    float descent = 0; // user units, negative
    std::vector<RichRun> runs;
    bool hardBreak = false;
    bool indent = false;
    std::string overflowPrefix;
    std::string overflowRest;
};

// A table of the extended table writer, kept on a stack.
struct TableRecord {
    float x = 0, y = 0; // user units
    std::int32_t columns = 0;
    std::int32_t rows = 0;
    float rowHeight = 0;
    std::vector<float> columnEdges; // 0..columns
    std::vector<float> rowEdges;    // 0..rows
};

class TextFrames {
public:
    // SetBoxStyle: the indent of a paragraph's first line and the padding, points; the border
    // sides and the corner radius (user units) of the frame.
    void SetBoxStyle(float firstLineIndent, float innerLeft, float innerTop, float innerRight,
                     float innerBottom, std::int32_t boxBorder, float cornerRadius);

    // SetTextTag with an empty name: no tag is defined any more.
    void ClearTags() { tagCount_ = 0; }
    // SetTextTag: the tag of the record's name is replaced, else added as the next entry;
    // false, and nothing changes, when the name is new and 255 tags are defined.
    bool DefineTag(TextTagRecord tag);

    // DrawTextRich: the lines of a new layout start empty.
    void ClearRichLines() { richLines_.clear(); }
    // A new last line of the layout, `width` taken by its indent.
    void StartRichLine(float width, bool indented);
    // Run `runNumber` of line `lineNumber` (both from 1, the line existing) becomes `run`, whose
    // width the line gains; a run higher than the line (its line height plus its descent, user
    // units) raises it.
    void SetRichRun(std::int32_t lineNumber, std::int32_t runNumber, RichRun run, float lineHeight,
                    float descent);
    // The last run of the last line ends in a space of `width` (0 for none), after a closing
    // tag or not.
    void SetLastRunSpace(float width, bool afterClosingTag);
    // One more space on the last line; false, and nothing changes, when it has 32767.
    bool CountRichSpace();
    // The last line's trailing space, if its last run ends in one, is dropped from the run and
    // from the line's width and spaces.
    void DropTrailingSpace();
    // The last line ends at a line break (never justified).
    void BreakRichLine() { richLines_.back().hardBreak = true; }
    // What a further box goes on with should the box end after the last line.
    void SetRichOverflow(std::string prefix, std::string rest);

    // BeginTable: a table on top of the stack.
    void PushTable(TableRecord table);
    // EndTable: the top table leaves the stack; false when the stack is empty.
    bool PopTable();
    // The top table has at least `rows` rows, each further one of its row height.
    void AddTableRows(std::int64_t rows);
    // TableRowHeight: the row height of the top table's rows made from now, if there is one.
    void SetTableRowHeight(float height);

    // Points.
    float firstLineIndent() const { return firstLineIndent_; }
    // Padding, points.
    float innerLeft() const { return innerLeft_; }
    float innerTop() const { return innerTop_; }
    float innerRight() const { return innerRight_; }
    float innerBottom() const { return innerBottom_; }
    std::int32_t boxBorder() const { return boxBorder_; }
    // User units.
    float cornerRadius() const { return cornerRadius_; }
    // 1..255 used; entries beyond tagCount() keep what they last held.
    const std::array<TextTagRecord, 256>& tags() const { return tags_; }
    std::int32_t tagCount() const { return tagCount_; }
    const std::vector<RichLine>& richLines() const { return richLines_; }
    const std::vector<TableRecord>& tables() const { return tables_; }
    std::int32_t tableDepth() const { return tableDepth_; }
    // The top table; tableDepth() must be above 0.
    const TableRecord& topTable() const {
        return tables_[static_cast<std::size_t>(tableDepth_ - 1)];
    }

    // A new document's state.
    void Reset() { *this = TextFrames{}; }

private:
    float firstLineIndent_ = 0;
    float innerLeft_ = 0;
    float innerTop_ = 0;
    float innerRight_ = 0;
    float innerBottom_ = 0;
    std::int32_t boxBorder_ = 15;
    float cornerRadius_ = 0;
    std::array<TextTagRecord, 256> tags_{};
    std::int32_t tagCount_ = 0;
    std::vector<RichLine> richLines_;
    std::vector<TableRecord> tables_;
    std::int32_t tableDepth_ = 0;
};

} // namespace vorn::pdf
