// Graphics state: line width, rotation, local coordinate spaces and the class state stack.
#include <cmath>

#include "pdf/detail/content_output.h"
#include "pdf/detail/document.h"
#include "pdf/lexical.h"

namespace vorn::pdf {

// The stored width is already multiplied by the scale, which is why PopState divides before
// calling this again. A negative width changes nothing; 0 is accepted.
void vbPDF::SetLineWidth(float Width) {
    Document& impl = *document_;
    if (Width < 0)
        return;
    impl.graphics().current().lineWidth = Width * impl.geometry().scale();
    AddToContent(impl, impl.writer().FormatNumber(impl.graphics().current().lineWidth) + " w");
}

// The angle is rounded just for the test: 0.4 or 360 writes nothing, while 30.5 is applied
// unrounded. The matrix is "c -s s c", so 90 degrees sends the x axis to (0, -1), a clockwise turn
// in PDF's upward y axis.
void vbPDF::AxisRotation(float anGLE) {
    Document& impl = *document_;
    if (lexical::RoundHalfEven(anGLE) % 360 == 0)
        return;
    const double theta = static_cast<double>(anGLE) * 0.0174532925199433;
    const float c = static_cast<float>(std::cos(theta));
    const float s = static_cast<float>(std::sin(theta));
    AddToContent(impl, impl.writer().FormatNumber(c) + " " + impl.writer().FormatNumber(-s) + " " +
                           impl.writer().FormatNumber(s) + " " + impl.writer().FormatNumber(c) +
                           " 0 0 cm");
}

void vbPDF::BeginSpace(float NewX, float NewY, float ScaleX, float ScaleY, float anGLE) {
    Document& impl = *document_;
    // The state is saved and "q" written whatever the arguments are, so that EndSpace can undo
    // both without knowing them.
    PushState(impl);
    AddToContent(impl, "q");
    if (!(NewX == 0 && NewY == 0 && ScaleX == 1 && ScaleY == 1))
        AddToContent(impl, impl.writer().FormatNumber(ScaleX) + " 0 0 " +
                               impl.writer().FormatNumber(ScaleY) + " " + FormatCoord(impl, NewX) +
                               " " + FormatCoord(impl, NewY) + " cm");
    // Comes after the move and scaling: a later "cm" acts inside the earlier one, so the rotation
    // turns about the new origin.
    if (anGLE != 0)
        AxisRotation(anGLE);
    SetXY(0, 0);
}

void vbPDF::EndSpace() {
    Document& impl = *document_;
    // Without an open space there is nothing to close: a "Q" there would unbalance the page.
    if (!impl.graphics().HasSaved())
        return;
    // "Q" has to precede PopState, which writes operators such as the line width itself. Written
    // before "Q", they would be discarded with the inner state.
    AddToContent(impl, "Q");
    PopState(impl);
}

void AddToContent(Document& doc, std::string_view text) {
    doc.content().Append(doc.pages().open(), text);
}

std::string FormatCoord(const Document& doc, float x) {
    return doc.writer().FormatNumber(x * doc.geometry().scale());
}

void PushState(Document& doc) { doc.graphics().Save(doc.geometry().scale()); }

void PopState(Document& doc) {
    if (!doc.graphics().HasSaved())
        return;
    StateRecord r = doc.graphics().TakeSaved();
    GraphicsState& g = doc.graphics().current();
    g.x = r.x;
    g.y = r.y;
    // The scale must be back before the width is restored, because SetLineWidth multiplies by it.
    // A stored width of 4 at scale 2 is passed as 2 and becomes 4 again; a scale of 0 would divide
    // by zero, so the width is then left alone.
    doc.geometry().RestoreScale(r.scale);
    g.line = r.line;
    g.lineSecondary = r.lineSecondary;
    g.lineDisabled = r.lineDisabled;
    EmitStrokeColor(doc, g.line, g.lineSecondary);
    g.fill = r.fill;
    g.fillSecondary = r.fillSecondary;
    g.fillDisabled = r.fillDisabled;
    EmitFillColor(doc, g.fill, g.fillSecondary);
    g.text = r.text;
    g.textSecondary = r.textSecondary;
    g.textDisabled = r.textDisabled;
    if (doc.geometry().scale() != 0)
        doc.owner().SetLineWidth(r.lineWidth / doc.geometry().scale());
    // Also finds fontKey and fontIndex again, which the saved record does not carry.
    doc.owner().SetFont(r.fontFamily, r.fontSize, r.fontStyle, r.fontCharset);
}

void SetLastRect(Document& doc, float left, float top, float right, float bottom) {
    doc.graphics().current().lastLeft = left;
    doc.graphics().current().lastTop = top;
    doc.graphics().current().lastRight = right;
    doc.graphics().current().lastBottom = bottom;
}

} // namespace vorn::pdf
