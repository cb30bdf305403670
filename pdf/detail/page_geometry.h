// The page geometry of a document: the user unit (points per unit, SetScale), the paper size
// of the pages begun from then on and the margins, all kept in points. Coordinates are
// measured from the top-left corner of the margin box with y growing downwards.
#pragma once

#include <cstdint>

namespace vorn::pdf {

class PageGeometry {
public:
    // 0 points, 1 inches, 2 millimetres, 3 centimetres, 255 the user's factor; other modes
    // keep the unit.
    void SetScale(std::int32_t mode, float userFactor = 0);
    // The unit kept by a saved class state (EndSpace, EndTable).
    void RestoreScale(float scale) { scale_ = scale; }
    // A paper code of the size table, or 255 for the user's size in user units; unknown
    // codes keep the size.
    void SetPaperSize(std::int32_t paper, float userWidth = 0, float userHeight = 0);
    // Margins in user units; clip limits the drawing to the margin box.
    void SetMargins(float left, float right, float top, float bottom, bool clip);

    // Points per user unit.
    float scale() const { return scale_; }
    float pageWidth() const { return pageWidth_; }
    float pageHeight() const { return pageHeight_; }
    float marginLeft() const { return marginLeft_; }
    float marginRight() const { return marginRight_; }
    float marginTop() const { return marginTop_; }
    float marginBottom() const { return marginBottom_; }
    bool clip() const { return clip_; }
    // The room inside the margins, user units.
    float InnerWidth() const { return (pageWidth_ - (marginLeft_ + marginRight_)) / scale_; }
    float InnerHeight() const { return (pageHeight_ - (marginTop_ + marginBottom_)) / scale_; }

    void Reset() { *this = PageGeometry{}; }

private:
    float scale_ = 1;
    float pageWidth_ = 596, pageHeight_ = 842;
    float marginLeft_ = 0, marginRight_ = 0, marginTop_ = 0, marginBottom_ = 0;
    bool clip_ = false;
};

} // namespace vorn::pdf
