// Rectangles with separate sides and rounded corners, and the painting word of paths: the
// frames of text boxes and table cells.
#include <algorithm>

#include "pdf/vbpdf.h"

namespace vorn::pdf {

void vbPDF::PaintPath(std::int32_t Options)
{
    std::string op;
    if (Options & 4)
        op = (Options & 1) ? "f*" : (Options & 2) ? "b*" : "B*";
    else if (Options & 2)
        op = (Options & 1) ? "h" : "h S";
    else if (!(Options & 1))
        op = "S";
    if (Options & 128)
        op = "W " + op;
    AddToContent(op);
}

void vbPDF::DrawRect(float x, float y, float xDim, float YDim, std::int32_t Options,
                     std::int32_t Border, float Ray)
{
    const bool all = (Border & 15) == 15;
    const auto point = [this](float px, float py) {
        return FormatCoord(px) + " " + FormatCoord(py);
    };
    if (Ray > 0 || !all) {
        const float r = std::min(std::min(Ray, xDim / 2), YDim / 2);
        const float k = 0.55f * r;
        const float rTL = (Border & 16) ? r : 0, rTR = (Border & 32) ? r : 0;
        const float rBR = (Border & 64) ? r : 0, rBL = (Border & 128) ? r : 0;
        const float right = x + xDim, bottom = y + YDim;
        const std::string topRight = point(right - r + k, y) + " " + point(right, y + r - k) +
                                     " " + point(right, y + r) + " c";
        const std::string bottomRight = point(right, bottom - r + k) + " " +
                                        point(right - r + k, bottom) + " " +
                                        point(right - r, bottom) + " c";
        const std::string bottomLeft = point(x + r - k, bottom) + " " +
                                       point(x, bottom - r + k) + " " + point(x, bottom - r) +
                                       " c";
        const std::string topLeft = point(x, y + r - k) + " " + point(x + r - k, y) + " " +
                                    point(x + r, y) + " c";
        if (all || Options != 0) {
            std::string outline = point(x + rTL, y) + " m\r" + point(right - rTR, y) + " l\r";
            if (Border & 32) outline += topRight + "\r";
            outline += point(right, bottom - rBR) + " l\r";
            if (Border & 64) outline += bottomRight + "\r";
            outline += point(x + rBL, bottom) + " l\r";
            if (Border & 128) outline += bottomLeft + "\r";
            outline += point(x, y + rTL) + " l\r";
            if (Border & 16) outline += topLeft + "\r";
            AddToContent(outline);
        }
        if (all) {
            PaintPath(Options);
        } else {
            if (Options != 0)
                PaintPath(Options | 1);
            std::string sides;
            if (Border & 4)
                sides += point(x + rTL, y) + " m\r" + point(right - rTR, y) + " l S\r";
            if (Border & 32)
                sides += point(right - rTR, y) + " m\r" + topRight + " S\r";
            if (Border & 2)
                sides += point(right, y + rTR) + " m\r" + point(right, bottom - rBR) + " l S\r";
            if (Border & 64)
                sides += point(right, bottom - rBR) + " m\r" + bottomRight + " S\r";
            if (Border & 8)
                sides += point(right - rBR, bottom) + " m\r" + point(x + rBL, bottom) + " l S\r";
            if (Border & 128)
                sides += point(x + rBL, bottom) + " m\r" + bottomLeft + " S\r";
            if (Border & 1)
                sides += point(x, bottom - rBL) + " m\r" + point(x, y + rTL) + " l S\r";
            if (Border & 16)
                sides += point(x, y + rTL) + " m\r" + topLeft + " S\r";
            if (!sides.empty())
                AddToContent(sides);
        }
    } else {
        AddToContent(point(x, y) + " " + FormatCoord(xDim) + " " + FormatCoord(YDim) + " re");
        PaintPath(Options);
    }
    SetXY(x, y);
    const float s = st_.scale, h = st_.pageHeight;
    SetLastRect(s * x, h - s * y, s * x + s * xDim, h - s * y - s * YDim);
}

} // namespace vorn::pdf
