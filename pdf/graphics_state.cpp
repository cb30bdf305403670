// Graphics state: line width, rotation, local coordinate spaces and the class state stack.
#include <cmath>

#include "pdf/detail/engine.h"
#include "pdf/lexical.h"

namespace vorn::pdf {

void vbPDF::SetLineWidth(float Width) {
    Engine& impl = *engine_;
    if (Width < 0)
        return;
    impl.graphics().current().lineWidth = Width * impl.geometry().scale();
    impl.AddToContent(impl.writer().FormatNumber(impl.graphics().current().lineWidth) + " w");
}

void vbPDF::AxisRotation(float anGLE) {
    Engine& impl = *engine_;
    if (lexical::RoundHalfEven(anGLE) % 360 == 0)
        return;
    const double theta = static_cast<double>(anGLE) * 0.0174532925199433;
    const float c = static_cast<float>(std::cos(theta));
    const float s = static_cast<float>(std::sin(theta));
    impl.AddToContent(impl.writer().FormatNumber(c) + " " + impl.writer().FormatNumber(-s) + " " +
                      impl.writer().FormatNumber(s) + " " + impl.writer().FormatNumber(c) +
                      " 0 0 cm");
}

void vbPDF::BeginSpace(float NewX, float NewY, float ScaleX, float ScaleY, float anGLE) {
    Engine& impl = *engine_;
    impl.PushState();
    impl.AddToContent("q");
    if (!(NewX == 0 && NewY == 0 && ScaleX == 1 && ScaleY == 1))
        impl.AddToContent(impl.writer().FormatNumber(ScaleX) + " 0 0 " +
                          impl.writer().FormatNumber(ScaleY) + " " + impl.FormatCoord(NewX) + " " +
                          impl.FormatCoord(NewY) + " cm");
    if (anGLE != 0)
        AxisRotation(anGLE);
    SetXY(0, 0);
}

void vbPDF::EndSpace() {
    Engine& impl = *engine_;
    // Without an open space there is nothing to close: a "Q" there would unbalance the page.
    if (!impl.graphics().HasSaved())
        return;
    impl.AddToContent("Q");
    impl.PopState();
}

void Engine::PushState() { graphics_.Save(geometry_.scale()); }

void Engine::PopState() {
    if (!graphics_.HasSaved())
        return;
    StateRecord r = graphics_.TakeSaved();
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
        owner_.SetLineWidth(r.lineWidth / geometry_.scale());
    owner_.SetFont(r.fontFamily, r.fontSize, r.fontStyle, r.fontCharset);
}

void Engine::SetLastRect(float left, float top, float right, float bottom) {
    graphics_.current().lastLeft = left;
    graphics_.current().lastTop = top;
    graphics_.current().lastRight = right;
    graphics_.current().lastBottom = bottom;
}

} // namespace vorn::pdf
