// The graphics state's stack of saved states.
#include "pdf/detail/graphics_stack.h"

#include <utility>

namespace vorn::pdf {

// Copies the fields that PopState puts back; a field added here has to be restored there too.
// fontKey and fontIndex are left out because PopState derives them again through SetFont.
void GraphicsStack::Save(float scale) {
    StateRecord r;
    const GraphicsState& g = current_;
    r.scale = scale;
    r.x = g.x;
    r.y = g.y;
    r.fill = g.fill;
    r.line = g.line;
    r.text = g.text;
    r.fillSecondary = g.fillSecondary;
    r.lineSecondary = g.lineSecondary;
    r.textSecondary = g.textSecondary;
    r.fillDisabled = g.fillDisabled;
    r.lineDisabled = g.lineDisabled;
    r.textDisabled = g.textDisabled;
    r.fontFamily = g.fontFamily;
    r.fontStyle = g.fontStyle;
    r.fontSize = g.fontSize;
    r.fontCharset = g.fontCharset;
    r.lineWidth = g.lineWidth;
    saved_.push_back(std::move(r));
}

// The stack must not be empty, since back() on an empty vector is undefined; PopState tests
// HasSaved first.
StateRecord GraphicsStack::TakeSaved() {
    StateRecord r = std::move(saved_.back());
    saved_.pop_back();
    return r;
}

} // namespace vorn::pdf
