// pdfscript members of the extended drawing features: colours, line styles and transparency,
// transforms and shapes, form objects, tiling patterns and optional content.
#include <charconv>

#include "pdfscript.h"

namespace pdfscript {
namespace {

// A single-precision value as its shortest text.
std::string Short(float v) {
    // The float overload matters here: 0.1f comes out as 0.1, while Num would widen it to double
    // first and print 0.10000000149011612. The shortest form of a float stays well under 32
    // characters, so the result's error code needs no test.
    char buf[32];
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    // to_chars writes no terminating null, so r.ptr has to mark the end of the text.
    return std::string(buf, r.ptr);
}

// Constructing this object puts the handlers into the command table before main runs. Arguments
// left out at the end of a script line become an empty text, 0 or False unless the handler passes
// its own default. A malformed argument throws while the arguments are being converted, so the
// engine member is not entered and main ends the script.
Registrar graphics({
    {"SetColorFill", [](Context& c, const Call& a) { c.pdf.SetColorFill(Text(a, 0)); }},
    {"SetColorLine", [](Context& c, const Call& a) { c.pdf.SetColorLine(Text(a, 0)); }},
    {"SetColorText", [](Context& c, const Call& a) { c.pdf.SetColorText(Text(a, 0)); }},
    {"SetLineStyle",
     [](Context& c, const Call& a) { c.pdf.SetLineStyle(Long(a, 0), Single(a, 1)); }},
    {"SetDash", [](Context& c, const Call& a) { c.pdf.SetDash(Text(a, 0), Single(a, 1)); }},
    {"SetAlpha", [](Context& c, const Call& a) { c.pdf.SetAlpha(Long(a, 0)); }},
    {"SetAlphaFill", [](Context& c, const Call& a) { c.pdf.SetAlphaFill(Long(a, 0)); }},
    {"SetAlphaLine", [](Context& c, const Call& a) { c.pdf.SetAlphaLine(Long(a, 0)); }},
    {"SetBlend", [](Context& c, const Call& a) { c.pdf.SetBlend(Long(a, 0)); }},
    {"AxisScaling",
     [](Context& c, const Call& a) { c.pdf.AxisScaling(Single(a, 0), Single(a, 1)); }},
    {"AxisSkewing",
     [](Context& c, const Call& a) { c.pdf.AxisSkewing(Single(a, 0), Single(a, 1)); }},
    {"AxisTranslation",
     [](Context& c, const Call& a) { c.pdf.AxisTranslation(Single(a, 0), Single(a, 1)); }},
    {"MoveTo", [](Context& c, const Call& a) { c.pdf.MoveTo(Single(a, 0), Single(a, 1)); }},
    {"DrawLineTo",
     [](Context& c, const Call& a) { c.pdf.DrawLineTo(Single(a, 0), Single(a, 1), Long(a, 2)); }},
    {"DrawLine",
     [](Context& c, const Call& a) {
         c.pdf.DrawLine(Single(a, 0), Single(a, 1), Single(a, 2), Single(a, 3), Long(a, 4));
     }},
    // DrawRect x y xDim YDim Options Border Ray (Border 15 when left out).
    {"DrawRect",
     [](Context& c, const Call& a) {
         // Arguments are found by position, so Ray can be given only with Options and Border
         // written before it. `DrawRect 10 10 50 20` passes Options 0, Border 15 and Ray 0.
         c.pdf.DrawRect(Single(a, 0), Single(a, 1), Single(a, 2), Single(a, 3), Long(a, 4),
                        Long(a, 5, 15), Single(a, 6));
     }},
    {"DrawCircle",
     [](Context& c, const Call& a) {
         c.pdf.DrawCircle(Single(a, 0), Single(a, 1), Single(a, 2), Long(a, 3));
     }},
    {"DrawEllipse",
     [](Context& c, const Call& a) {
         c.pdf.DrawEllipse(Single(a, 0), Single(a, 1), Single(a, 2), Single(a, 3), Long(a, 4));
     }},
    // DrawArc x y Ray StartAngle EndAngle Ratio Pie Quality Options.
    {"DrawArc",
     [](Context& c, const Call& a) {
         // `DrawArc 50 50 20 0 90` stops at EndAngle and so passes Ratio 1, Pie False, Quality 1
         // and Options 0.
         c.pdf.DrawArc(Single(a, 0), Single(a, 1), Single(a, 2), Single(a, 3), Single(a, 4),
                       Single(a, 5, 1), Flag(a, 6), Long(a, 7, 1), Long(a, 8));
     }},
    {"DrawCurve",
     [](Context& c, const Call& a) {
         c.pdf.DrawCurve(Long(a, 0), Single(a, 1), Single(a, 2), Single(a, 3), Single(a, 4),
                         Single(a, 5), Single(a, 6), Long(a, 7));
     }},
    {"DrawPolygon",
     [](Context& c, const Call& a) {
         c.pdf.DrawPolygon(Single(a, 0), Single(a, 1), Single(a, 2), Long(a, 3), Long(a, 4));
     }},
    // DrawPolyline Options x1 y1 x2 y2 ... (the points follow the painting word).
    {"DrawPolyline",
     [](Context& c, const Call& a) {
         std::vector<float> points;
         // Index 0 holds the painting word, so the points start at 1. `DrawPolyline 1 0 0 10 5`
         // gives {0, 0, 10, 5} with Options 1. The values are not checked for pairs here, and
         // without arguments the list stays empty.
         for (std::size_t i = 1; i < a.args.size(); ++i)
             points.push_back(Single(a, i));
         c.pdf.DrawPolyline(points, Long(a, 0));
     }},
    {"PaintPath", [](Context& c, const Call& a) { c.pdf.PaintPath(Long(a, 0)); }},
    {"BeginObject", [](Context& c, const Call& a) { c.pdf.BeginObject(Text(a, 0), Long(a, 1)); }},
    {"EndObject", [](Context& c, const Call&) { c.pdf.EndObject(); }},
    {"DrawObject", [](Context& c, const Call& a) { c.pdf.DrawObject(Text(a, 0)); }},
    {"BeginTiling",
     [](Context& c, const Call& a) {
         c.pdf.BeginTiling(Text(a, 0), Single(a, 1), Single(a, 2), Single(a, 3), Single(a, 4),
                           Single(a, 5), Single(a, 6), Long(a, 7));
     }},
    {"EndTiling", [](Context& c, const Call&) { c.pdf.EndTiling(); }},
    // BeginLayer Layer StartState ShowInList Parent (on and listed when left out).
    {"BeginLayer",
     [](Context& c, const Call& a) {
         // An empty quoted text in a flag's place does not count as left out: Flag rejects it
         // instead of using True.
         c.pdf.BeginLayer(Text(a, 0), Flag(a, 1, true), Flag(a, 2, true), Text(a, 3));
     }},
    {"EndLayer", [](Context& c, const Call&) { c.pdf.EndLayer(); }},
    {"BeginConditionalLayer",
     [](Context& c, const Call& a) { c.pdf.BeginConditionalLayer(Text(a, 0), Long(a, 1)); }},
    {"EndConditionalLayer", [](Context& c, const Call&) { c.pdf.EndConditionalLayer(); }},
    // The last drawn box and the position, in points (for the shapes' checks).
    {"LastRect",
     [](Context& c, const Call&) {
         const auto& g = c.doc.graphics().current();
         c.Print("LastRect", Short(g.lastLeft) + " " + Short(g.lastTop) + " " + Short(g.lastRight) +
                                 " " + Short(g.lastBottom));
     }},
    {"Position",
     [](Context& c, const Call&) {
         // The stored position is printed as it is, whereas ShowPosition divides the same two
         // values by the document's scale.
         const auto& g = c.doc.graphics().current();
         c.Print("Position", Short(g.x) + " " + Short(g.y));
     }},
});

} // namespace
} // namespace pdfscript
