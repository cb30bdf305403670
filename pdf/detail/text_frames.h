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
    // Points.
    float& firstLineIndent() { return firstLineIndent_; }
    float firstLineIndent() const { return firstLineIndent_; }
    // Padding, points.
    float& innerLeft() { return innerLeft_; }
    float innerLeft() const { return innerLeft_; }
    float& innerTop() { return innerTop_; }
    float innerTop() const { return innerTop_; }
    float& innerRight() { return innerRight_; }
    float innerRight() const { return innerRight_; }
    float& innerBottom() { return innerBottom_; }
    float innerBottom() const { return innerBottom_; }
    std::int32_t& boxBorder() { return boxBorder_; }
    std::int32_t boxBorder() const { return boxBorder_; }
    // User units.
    float& cornerRadius() { return cornerRadius_; }
    float cornerRadius() const { return cornerRadius_; }
    // 1..255 used.
    std::array<TextTagRecord, 256>& tags() { return tags_; }
    const std::array<TextTagRecord, 256>& tags() const { return tags_; }
    std::int32_t& tagCount() { return tagCount_; }
    std::int32_t tagCount() const { return tagCount_; }
    std::vector<RichLine>& richLines() { return richLines_; }
    const std::vector<RichLine>& richLines() const { return richLines_; }
    std::vector<TableRecord>& tables() { return tables_; }
    const std::vector<TableRecord>& tables() const { return tables_; }
    std::int32_t& tableDepth() { return tableDepth_; }
    std::int32_t tableDepth() const { return tableDepth_; }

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
