// The page geometry: the user unit, the paper sizes and the margins.
#include "pdf/detail/page_geometry.h"

namespace vorn::pdf {

void PageGeometry::SetScale(std::int32_t mode, float userFactor) {
    switch (mode) {
    case 0:
        scale_ = 1;
        break;
    case 1:
        scale_ = 72;
        break;
    case 2:
        scale_ = 2.8346455f;
        break;
    case 3:
        scale_ = 28.346457f;
        break;
    case 255:
        scale_ = userFactor;
        break;
    default:
        break;
    }
}

void PageGeometry::SetPaperSize(std::int32_t paper, float userWidth, float userHeight) {
    struct Size {
        std::int32_t code;
        float w, h;
    };
    static const Size kSizes[] = {
        {0, 596, 842},    {1, 842, 596},    {2, 421, 596},    {3, 596, 421},    {4, 298, 421},
        {5, 421, 298},    {6, 210, 298},    {7, 298, 210},    {8, 612, 792},    {9, 792, 612},
        {10, 792, 1224},  {11, 1224, 792},  {12, 612, 1008},  {13, 1008, 612},  {14, 396, 612},
        {15, 612, 396},   {16, 522, 756},   {17, 756, 522},   {-1, 1192, 842},  {-2, 842, 1192},
        {-3, 1685, 1192}, {-4, 1192, 1685}, {-5, 2384, 1685}, {-6, 1685, 2384}, {-7, 3371, 2384},
        {-8, 2384, 3371},
    };
    if (paper == 255) {
        pageWidth_ = userWidth * scale_;
        pageHeight_ = userHeight * scale_;
        return;
    }
    for (const Size& s : kSizes) {
        if (s.code == paper) {
            pageWidth_ = s.w;
            pageHeight_ = s.h;
            return;
        }
    }
}

void PageGeometry::SetMargins(float left, float right, float top, float bottom, bool clip) {
    marginLeft_ = left * scale_;
    marginRight_ = right * scale_;
    marginTop_ = top * scale_;
    marginBottom_ = bottom * scale_;
    clip_ = clip;
}

} // namespace vorn::pdf
