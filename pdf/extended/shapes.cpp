// Transforms and shapes: axis scaling, skewing and translation, and the path members (lines,
// rectangles with separate sides and rounded corners, ellipses, arcs and pies, Bezier curves,
// regular polygons, polylines), each painted by one Options word. Every shape leaves the
// current position and the box of the last drawn item (page space, points).
#include <cmath>

#include "pdf/detail/content_output.h"
#include "pdf/detail/document.h"

namespace vorn::pdf {

namespace {

// Callers pass angles in degrees while the cmath functions take radians; 90 becomes about 1.5708.
constexpr double kRadiansPerDegree = 0.0174532925199433;

} // namespace

// Ends the path built so far with one PDF operator picked from the bits: 1 suppresses the stroke,
// 2 closes, 4 fills, 128 clips. Options 0 gives "S", 2 gives "h S", 5 gives "f*" and 6 gives "b*".
// The starred operators fill by the even-odd rule, so an area enclosed twice stays empty.
void vbPDF::PaintPath(std::int32_t Options) {
    Document& impl = *document_;
    const bool noStroke = (Options & 1) != 0, close = (Options & 2) != 0, fill = (Options & 4) != 0;
    std::string op;
    if (fill && noStroke)
        op = "f*";
    else if (fill && close)
        op = "b*";
    else if (fill)
        op = "B*";
    else if (close && !noStroke)
        op = "h S";
    else if (close)
        op = "h";
    else if (!noStroke)
        op = "S";
    // PDF wants the clipping operator after the path and before the painting operator; the clip
    // takes effect once the path is painted.
    if (Options & 128)
        op = "W " + op;
    // Options 1 yields no operator, so the path stays open and DrawLineTo or DrawCurve can extend
    // it until a later call paints it.
    AddToContent(impl, op);
}

void vbPDF::AxisScaling(float ScaleX, float ScaleY) {
    Document& impl = *document_;
    // A factor written as 0 would collapse the axes: everything drawn later would vanish.
    if (impl.writer().RoundNumber(ScaleX) == 0 || impl.writer().RoundNumber(ScaleY) == 0) {
        impl.errors().Record("AxisScaling", "", err::kInvalidCall, ErrorText(err::kInvalidCall));
        return;
    }
    // The cm operator multiplies into the matrix already in force, so repeated calls accumulate: 2
    // followed by 3 scales by 6. Factors have no unit and therefore bypass FormatCoord.
    AddToContent(impl, impl.writer().FormatNumber(ScaleX) + " 0 0 " +
                           impl.writer().FormatNumber(ScaleY) + " 0 0 cm");
}

// AngleX tilts the x axis and AngleY the y axis, in degrees. With 45 and 0 the matrix is 1 1 0 1,
// which takes the point (10, 0) to (10, 10).
void vbPDF::AxisSkewing(float AngleX, float AngleY) {
    Document& impl = *document_;
    const auto tx = static_cast<float>(std::tan(static_cast<double>(AngleX) * kRadiansPerDegree));
    const auto ty = static_cast<float>(std::tan(static_cast<double>(AngleY) * kRadiansPerDegree));
    // Skews whose written matrix is singular (1 - tan x tan y = 0, as at 45 and 45 degrees)
    // would collapse the axes likewise.
    if (1.0 - static_cast<double>(impl.writer().RoundNumber(tx)) * impl.writer().RoundNumber(ty) ==
        0) {
        impl.errors().Record("AxisSkewing", "", err::kInvalidCall, ErrorText(err::kInvalidCall));
        return;
    }
    AddToContent(impl, "1 " + impl.writer().FormatNumber(tx) + " " +
                           impl.writer().FormatNumber(ty) + " 1 0 0 cm");
}

void vbPDF::AxisTranslation(float TranslateX, float TranslateY) {
    Document& impl = *document_;
    AddToContent(impl, "1 0 0 1 " + FormatCoord(impl, TranslateX) + " " +
                           FormatCoord(impl, TranslateY) + " cm");
    // Coordinates after the cm count from the moved origin, so the position restarts there.
    SetXY(0, 0);
}

// Starts a subpath without painting it; DrawLineTo and DrawCurve go on from this point.
void vbPDF::MoveTo(float x, float y) {
    Document& impl = *document_;
    AddToContent(impl, FormatCoord(impl, x) + " " + FormatCoord(impl, y) + " m");
    SetXY(x, y);
}

// Adds a segment from the path's current point, so a MoveTo or an earlier unpainted segment must
// come first. To draw a connected chain, pass Options 1 for the inner segments and the real paint
// bits with the last.
void vbPDF::DrawLineTo(float x, float y, std::int32_t Options) {
    Document& impl = *document_;
    AddToContent(impl, FormatCoord(impl, x) + " " + FormatCoord(impl, y) + " l");
    PaintPath(Options);
    SetXY(x, y);
}

void vbPDF::DrawLine(float X1, float Y1, float X2, float Y2, std::int32_t Options) {
    Document& impl = *document_;
    AddToContent(impl, FormatCoord(impl, X1) + " " + FormatCoord(impl, Y1) + " m " +
                           FormatCoord(impl, X2) + " " + FormatCoord(impl, Y2) + " l");
    PaintPath(Options);
    SetXY(X2, Y2);
    // The box spans the two end points, so a link over the line covers it.
    const float s = impl.geometry().scale(), h = impl.geometry().pageHeight();
    // Page space measures y from the opposite edge, hence the subtraction from the page height:
    // with a height of 800, a scaled y of 100 becomes 700. The corners keep the order of the end
    // points and are not sorted.
    SetLastRect(impl, s * X1, h - s * Y1, s * X2, h - s * Y2);
}

// Takes one of three routes: a plain "re" when all sides are wanted without rounding, one painted
// outline when all sides are wanted with a radius, or a filled outline plus separately stroked
// sides when some side is left out. Border bits 1, 2, 4 and 8 are the left, right, top and bottom
// sides; 16, 32, 64 and 128 round the top left, top right, bottom right and bottom left corners.
void vbPDF::DrawRect(float x, float y, float xDim, float YDim, std::int32_t Options,
                     std::int32_t Border, float Ray) {
    Document& impl = *document_;
    const bool all = (Border & 15) == 15;
    if (Ray > 0 || !all) {
        // The radius fits the rectangle; a negative one rounds nothing.
        float r = Ray;
        // Half of each dimension is the limit, so two rounded corners on one side cannot overlap:
        // a 10 by 4 rectangle with Ray 5 ends up with a radius of 2.
        if (r > std::fabs(xDim) / 2)
            r = std::fabs(xDim) / 2;
        if (r > std::fabs(YDim) / 2)
            r = std::fabs(YDim) / 2;
        if (r < 0)
            r = 0;
        // Distance from a curve's end to its control point; about 0.55 of the radius makes a cubic
        // Bezier look like a quarter circle.
        const float k = 0.55f * r;
        // An unrounded corner gets an inset of 0, so the neighbouring sides run right up to it.
        const float rTL = (Border & 16) ? r : 0, rTR = (Border & 32) ? r : 0;
        const float rBR = (Border & 64) ? r : 0, rBL = (Border & 128) ? r : 0;
        auto pt = [&](float px, float py) {
            return FormatCoord(impl, px) + " " + FormatCoord(impl, py);
        };
        const float right = x + xDim, bottom = y + YDim;
        // The curves use r itself rather than the insets, which is sound because each is added
        // only where its corner bit is set and the two are equal.
        const std::string curveTR =
            pt(right - r + k, y) + " " + pt(right, y + r - k) + " " + pt(right, y + r) + " c";
        const std::string curveBR = pt(right, bottom - r + k) + " " + pt(right - r + k, bottom) +
                                    " " + pt(right - r, bottom) + " c";
        const std::string curveBL =
            pt(x + r - k, bottom) + " " + pt(x, bottom - r + k) + " " + pt(x, bottom - r) + " c";
        const std::string curveTL =
            pt(x, y + r - k) + " " + pt(x + r - k, y) + " " + pt(x + r, y) + " c";
        // With a side missing and Options 0 there is nothing to fill or clip, so no outline is
        // opened.
        if (all || Options != 0) {
            std::string outline = pt(x + rTL, y) + " m\r" + pt(right - rTR, y) + " l\r";
            if (Border & 32)
                outline += curveTR + "\r";
            outline += pt(right, bottom - rBR) + " l\r";
            if (Border & 64)
                outline += curveBR + "\r";
            outline += pt(x + rBL, bottom) + " l\r";
            if (Border & 128)
                outline += curveBL + "\r";
            // The left side, with its curve if rounded, ends exactly at the starting point, so the
            // outline is complete even without the close bit.
            outline += pt(x, y + rTL) + " l\r";
            if (Border & 16)
                outline += curveTL + "\r";
            AddToContent(impl, outline);
        }
        if (all) {
            PaintPath(Options);
        } else {
            if (Options != 0) {
                // The outline is only filled here; the sides come as separate strokes. Without
                // the fill bit the outline is ended unpainted, or the strokes below would
                // stroke the sides that were not asked for together with it.
                if (Options & 4)
                    PaintPath(Options | 1);
                else
                    AddToContent(impl, (Options & 128) ? "W n" : "n");
            }
            // Each piece has its own move and stroke, so a side left out leaves no connecting
            // line. Border alone picks the pieces: 5 strokes the left and top sides, and 0 leaves
            // just the fill, if any.
            std::string sides;
            if (Border & 4)
                sides += pt(x + rTL, y) + " m\r" + pt(right - rTR, y) + " l S\r";
            if (Border & 32)
                sides += pt(right - rTR, y) + " m\r" + curveTR + " S\r";
            if (Border & 2)
                sides += pt(right, y + rTR) + " m\r" + pt(right, bottom - rBR) + " l S\r";
            if (Border & 64)
                sides += pt(right, bottom - rBR) + " m\r" + curveBR + " S\r";
            if (Border & 8)
                sides += pt(right - rBR, bottom) + " m\r" + pt(x + rBL, bottom) + " l S\r";
            if (Border & 128)
                sides += pt(x + rBL, bottom) + " m\r" + curveBL + " S\r";
            if (Border & 1)
                sides += pt(x, bottom - rBL) + " m\r" + pt(x, y + rTL) + " l S\r";
            if (Border & 16)
                sides += pt(x, y + rTL) + " m\r" + curveTL + " S\r";
            if (!sides.empty())
                AddToContent(impl, sides);
        }
    } else {
        AddToContent(impl, FormatCoord(impl, x) + " " + FormatCoord(impl, y) + " " +
                               FormatCoord(impl, xDim) + " " + FormatCoord(impl, YDim) + " re");
        PaintPath(Options);
    }
    // The position stays at the given corner; DrawTextRich, which draws its frame here, moves it
    // on afterwards.
    SetXY(x, y);
    const float s = impl.geometry().scale(), h = impl.geometry().pageHeight();
    SetLastRect(impl, s * x, h - s * y, s * x + s * xDim, h - s * y - s * YDim);
}

// Joins four cubic curves, one per quadrant, starting and ending at (x + XRay, y). XRay and YRay
// are half the width and half the height.
void vbPDF::DrawEllipse(float x, float y, float XRay, float YRay, std::int32_t Options) {
    Document& impl = *document_;
    // About 0.5523, the control distance at which a cubic curve meets the middle of a quarter
    // circle; an XRay of 10 gives a kx of about 5.52.
    const double k = 4.0 / 3.0 * (std::sqrt(2.0) - 1.0);
    const auto kx = static_cast<float>(k * XRay), ky = static_cast<float>(k * YRay);
    auto pt = [&](float px, float py) {
        return FormatCoord(impl, px) + " " + FormatCoord(impl, py);
    };
    std::string text = pt(x + XRay, y) + " m\r";
    text += pt(x + XRay, y - ky) + " " + pt(x + kx, y - YRay) + " " + pt(x, y - YRay) + " c\r";
    text += pt(x - kx, y - YRay) + " " + pt(x - XRay, y - ky) + " " + pt(x - XRay, y) + " c\r";
    text += pt(x - XRay, y + ky) + " " + pt(x - kx, y + YRay) + " " + pt(x, y + YRay) + " c\r";
    text += pt(x + kx, y + YRay) + " " + pt(x + XRay, y + ky) + " " + pt(x + XRay, y) + " c";
    AddToContent(impl, text);
    PaintPath(Options);
    SetXY(x, y);
    const float s = impl.geometry().scale(), h = impl.geometry().pageHeight();
    SetLastRect(impl, s * (x - XRay), h - s * (y - YRay), s * (x + XRay), h - s * (y + YRay));
}

void vbPDF::DrawCircle(float x, float y, float Ray, std::int32_t Options) {
    DrawEllipse(x, y, Ray, Ray, Options);
}

// Approximates the arc by straight segments. Quality is the step in whole degrees, so smaller
// values are smoother, and a negative one runs from a larger start angle down to a smaller end
// angle.
void vbPDF::DrawArc(float x, float y, float Ray, float StartAngle, float EndAngle, float Ratio,
                    bool Pie, std::int32_t Quality, std::int32_t Options) {
    Document& impl = *document_;
    // A step of 0 would never reach the end angle, and a step too small for the range (or
    // for single precision) would not end in useful time: such an arc is refused.
    constexpr double kMaxSteps = 100000;
    if (Quality == 0 || (static_cast<double>(EndAngle) - StartAngle) / Quality > kMaxSteps ||
        static_cast<float>(StartAngle + static_cast<float>(Quality)) == StartAngle ||
        static_cast<float>(EndAngle + static_cast<float>(Quality)) == EndAngle) {
        impl.errors().Record("DrawArc", "", err::kInvalidCall, ErrorText(err::kInvalidCall));
        return;
    }
    AddToContent(impl, FormatCoord(impl, x) + " " + FormatCoord(impl, y) + " m");
    // A filled arc needs an enclosed area, so the fill bit turns it into a pie.
    if (Options & 4)
        Pie = true;
    bool first = true;
    const auto step = static_cast<float>(Quality);
    // The last point is the last step that does not pass EndAngle: 0 to 90 by 20 stops at 80,
    // while by 10 it reaches 90.
    for (float a = StartAngle; Quality > 0 ? a <= EndAngle : a >= EndAngle; a += step) {
        const double rad = static_cast<double>(a) * kRadiansPerDegree;
        const auto dx = static_cast<float>(Ray * std::cos(rad));
        // Ratio flattens or stretches the arc vertically: at 90 degrees, Ray 10 and Ratio 0.5 put
        // the point 5 below the centre, since positive angles turn towards larger y.
        const auto dy = static_cast<float>(static_cast<double>(Ratio) * Ray * std::sin(rad));
        const std::string p = FormatCoord(impl, x + dx) + " " + FormatCoord(impl, y + dy);
        // This second move overrides the one to the centre; without it an open arc would begin
        // with a radius.
        if (first && !Pie)
            AddToContent(impl, p + " m");
        first = false;
        AddToContent(impl, p + " l");
    }
    // Draws the second radius explicitly, so the pie is complete without the close bit.
    if (Pie)
        AddToContent(impl, FormatCoord(impl, x) + " " + FormatCoord(impl, y) + " l");
    PaintPath(Options);
    const float s = impl.geometry().scale(), h = impl.geometry().pageHeight();
    // The box comes from Ray alone and spans the whole circle, even when a small part of it is
    // drawn.
    SetLastRect(impl, s * (x - Ray), h - s * (y - Ray), s * (x + Ray), h - s * (y + Ray));
    SetXY(x, y);
}

// Continues from the path's current point, so a MoveTo or an unpainted segment must precede it.
// Type 1 takes two control points and the end point; the other types ignore X3 and Y3.
void vbPDF::DrawCurve(std::int32_t CurveType, float X1, float Y1, float X2, float Y2, float X3,
                      float Y3, std::int32_t Options) {
    Document& impl = *document_;
    auto pt = [&](float px, float py) {
        return FormatCoord(impl, px) + " " + FormatCoord(impl, py);
    };
    switch (CurveType) {
    case 1:
        AddToContent(impl, pt(X1, Y1) + " " + pt(X2, Y2) + " " + pt(X3, Y3) + " c");
        SetXY(X3, Y3);
        break;
    // Both take the end point from X2 and Y2. Type 2 uses the current point as the first control
    // point; type 3 uses the end point as the second.
    case 2:
    case 3:
        AddToContent(impl, pt(X1, Y1) + " " + pt(X2, Y2) + (CurveType == 2 ? " v" : " y"));
        SetXY(X2, Y2);
        break;
    default:
        // No segment: painting a path that has none would be a content error.
        impl.errors().Record("DrawCurve", "", err::kInvalidCall, ErrorText(err::kInvalidCall));
        return;
    }
    PaintPath(Options);
}

// Places the vertices on a circle of radius Ray at equal angles, the first one level with the
// centre. Positive Sides start at its right; negative Sides give the same figure turned by half a
// circle, starting at its left.
void vbPDF::DrawPolygon(float x, float y, float Ray, std::int32_t Sides, std::int32_t Options) {
    Document& impl = *document_;
    if (Sides == 0) {
        impl.errors().Record("DrawPolygon", "", err::kDivisionByZero,
                             ErrorText(err::kDivisionByZero));
        return;
    }
    // The side count is a 16-bit integer; more sides would not even advance the angle.
    if (Sides > 32767 || Sides < -32768) {
        impl.errors().Record("DrawPolygon", "", err::kOverflow, ErrorText(err::kOverflow));
        return;
    }
    const float step = 360.0f / static_cast<float>(Sides);
    const float sign = step < 0 ? -1.0f : 1.0f;
    const float d = std::fabs(Ray);
    std::string text = FormatCoord(impl, x + sign * d) + " " + FormatCoord(impl, y) + " m";
    // Starts at one step because the first vertex is already written, and stops before 360, which
    // would repeat it: 4 sides add the vertices at 90, 180 and 270.
    for (float a = step; std::fabs(a) < 360; a += step) {
        const double rad = static_cast<double>(a) * kRadiansPerDegree;
        text += "\r" + FormatCoord(impl, static_cast<float>(x + sign * d * std::cos(rad))) + " " +
                FormatCoord(impl, static_cast<float>(y + d * std::sin(rad))) + " l";
    }
    AddToContent(impl, text);
    // The loop leaves out the side from the last vertex back to the first; the forced close bit
    // supplies it.
    PaintPath(Options | 2);
    const float s = impl.geometry().scale(), h = impl.geometry().pageHeight();
    SetLastRect(impl, s * (x - d), h - s * (y - d), s * (x + d), h - s * (y + d));
    SetXY(x, y);
}

// Points is a flat list of pairs x0, y0, x1, y1 in user units. The first pair starts the path and
// each later one adds a segment.
void vbPDF::DrawPolyline(const std::vector<float>& Points, std::int32_t Options) {
    Document& impl = *document_;
    // Every x needs its y, and a path needs a point.
    if (Points.empty() || Points.size() % 2 != 0) {
        impl.errors().Record("DrawPolyline", "", err::kSubscript, ErrorText(err::kSubscript));
        return;
    }
    const float s = impl.geometry().scale(), h = impl.geometry().pageHeight();
    std::string text;
    float left = 0, top = 0, right = 0, bottom = 0;
    for (std::size_t i = 0; i < Points.size(); i += 2) {
        // Scaled here rather than by FormatCoord because the box needs the same values in points.
        const float px = s * Points[i], py = s * Points[i + 1];
        text += impl.writer().FormatNumber(px) + " " + impl.writer().FormatNumber(py) + " " +
                (i == 0 ? "m" : "l") + "\r";
        const float pageY = h - py;
        // The first point seeds all four limits; otherwise their initial zeros would stretch the
        // box to the page origin.
        if (i == 0 || px < left)
            left = px;
        if (i == 0 || px > right)
            right = px;
        if (i == 0 || pageY < top)
            top = pageY;
        if (i == 0 || pageY > bottom)
            bottom = pageY;
    }
    SetLastRect(impl, left, top, right, bottom);
    AddToContent(impl, text);
    PaintPath(Options);
    // A closed path ends where it began, so the position returns to the first point instead of
    // staying at the last.
    if (Options & 2)
        SetXY(Points[0], Points[1]);
    else
        SetXY(Points[Points.size() - 2], Points.back());
}

} // namespace vorn::pdf
