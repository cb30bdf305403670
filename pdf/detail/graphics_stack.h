// The graphics state: colours, line width, position, text settings and current font, and the
// stack of states saved by BeginSpace, tables and barcodes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vorn::pdf {

// Canonical colour text: "#r g b", "@c m y k", "%g", an upper-case pattern name, or "" (none).
using ColorSpec = std::string;

struct GraphicsState {
    ColorSpec fill = "#1 1 1";
    ColorSpec line = "#0 0 0";
    ColorSpec text = "#0 0 0";
    std::string fillSecondary, lineSecondary, textSecondary;
    bool fillDisabled = false, lineDisabled = false, textDisabled = false;
    float lineWidth = 0;
    float x = 0, y = 0; // points, margin box, y downwards
    float charSpacing = 0;
    float wordSpacing = 0;
    float horizontalScaling = 100;
    float lineSpacing = 1;
    std::string fontFamily;
    std::int32_t fontStyle = 0;
    float fontSize = 0;
    std::int32_t fontCharset = 0;
    std::string fontKey;        // key of the current font record
    std::int32_t fontIndex = 0; // 1-based index into the font list, 0 = none
    // Last drawn box, page space in points: left, top, right, bottom.
    float lastLeft = 0, lastTop = 0, lastRight = 0, lastBottom = 0;
};

// One entry of the class state stack (BeginSpace/EndSpace, tables, barcodes).
struct StateRecord {
    float scale = 1;
    float x = 0, y = 0;
    ColorSpec fill, line, text;
    std::string fillSecondary, lineSecondary, textSecondary;
    bool fillDisabled = false, lineDisabled = false, textDisabled = false;
    std::string fontFamily;
    std::int32_t fontStyle = 0;
    float fontSize = 0;
    std::int32_t fontCharset = 0;
    float lineWidth = 0;
};

class GraphicsStack {
public:
    GraphicsState& current() { return current_; }
    const GraphicsState& current() const { return current_; }
    // Saves the state (BeginSpace, tables, barcodes) with the user unit `scale` in force.
    void Save(float scale);
    bool HasSaved() const { return !saved_.empty(); }
    // Removes the newest saved state and answers it; the caller restores what it holds.
    StateRecord TakeSaved();

    // A new document's state.
    void Reset() { *this = GraphicsStack{}; }

private:
    GraphicsState current_;
    std::vector<StateRecord> saved_;
};

} // namespace vorn::pdf
