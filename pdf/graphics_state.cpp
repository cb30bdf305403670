// Graphics state: line width, rotation, local coordinate spaces and the class state stack.
#include <cmath>

#include "pdf/detail/engine.h"
#include "pdf/lexical.h"

namespace vorn::pdf {

void Engine::SetLineWidth(float Width) {
    if (Width < 0)
        return;
    graphics_.current().lineWidth = Width * geometry_.scale();
    AddToContent(writer_.FormatNumber(graphics_.current().lineWidth) + " w");
}

void Engine::AxisRotation(float anGLE) {
    if (lexical::RoundHalfEven(anGLE) % 360 == 0)
        return;
    const double theta = static_cast<double>(anGLE) * 0.0174532925199433;
    const float c = static_cast<float>(std::cos(theta));
    const float s = static_cast<float>(std::sin(theta));
    AddToContent(writer_.FormatNumber(c) + " " + writer_.FormatNumber(-s) + " " +
                 writer_.FormatNumber(s) + " " + writer_.FormatNumber(c) + " 0 0 cm");
}

void Engine::BeginSpace(float NewX, float NewY, float ScaleX, float ScaleY, float anGLE) {
    PushState();
    AddToContent("q");
    if (!(NewX == 0 && NewY == 0 && ScaleX == 1 && ScaleY == 1))
        AddToContent(writer_.FormatNumber(ScaleX) + " 0 0 " + writer_.FormatNumber(ScaleY) + " " +
                     FormatCoord(NewX) + " " + FormatCoord(NewY) + " cm");
    if (anGLE != 0)
        AxisRotation(anGLE);
    SetXY(0, 0);
}

void Engine::EndSpace() {
    // Without an open space there is nothing to close: a "Q" there would unbalance the page.
    if (graphics_.saved().empty())
        return;
    AddToContent("Q");
    PopState();
}

void Engine::PushState() {
    StateRecord r;
    const GraphicsState& g = graphics_.current();
    r.scale = geometry_.scale();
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
    graphics_.saved().push_back(std::move(r));
}

void Engine::PopState() {
    if (graphics_.saved().empty())
        return;
    StateRecord r = std::move(graphics_.saved().back());
    graphics_.saved().pop_back();
    GraphicsState& g = graphics_.current();
    g.x = r.x;
    g.y = r.y;
    geometry_.RestoreScale(r.scale);
    g.line = r.line;
    g.lineSecondary = r.lineSecondary;
    g.lineDisabled = r.lineDisabled;
    EmitStrokeColor(g.line, g.lineSecondary);
    g.fill = r.fill;
    g.fillSecondary = r.fillSecondary;
    g.fillDisabled = r.fillDisabled;
    EmitFillColor(g.fill, g.fillSecondary);
    g.text = r.text;
    g.textSecondary = r.textSecondary;
    g.textDisabled = r.textDisabled;
    if (geometry_.scale() != 0)
        SetLineWidth(r.lineWidth / geometry_.scale());
    SetFont(r.fontFamily, r.fontSize, r.fontStyle, r.fontCharset);
}

void Engine::SetLastRect(float left, float top, float right, float bottom) {
    graphics_.current().lastLeft = left;
    graphics_.current().lastTop = top;
    graphics_.current().lastRight = right;
    graphics_.current().lastBottom = bottom;
}

} // namespace vorn::pdf
