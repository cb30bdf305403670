// Gradients: AddGradient writes an axial or radial shading pattern, which SetColorFill and
// SetColorLine then use by its alias. The pattern matrix flips the Y axis over the page
// height, so the coordinates count from the page's top-left corner, Y downwards.
#include "pdf/detail/engine.h"
#include "pdf/extended/color_values.h"
#include "pdf/extended/names.h"
#include "pdf/lexical.h"

namespace vorn::pdf {

namespace {

bool IsDeviceColor(const std::string& spec) {
    return !spec.empty() && (spec[0] == '#' || spec[0] == '@' || spec[0] == '%');
}

} // namespace

void Engine::AddGradient(const std::string& Alias, std::int32_t Style,
                         const std::string& StartColor, const std::string& EndColor, float XStart,
                         float YStart, float XEnd, float YEnd, float RStart, float REnd,
                         bool ExtendBefore, bool ExtendAfter) {
    // The resource name must stand as a PDF name, and both colours need a colour space; a
    // call that cannot give a valid pattern writes nothing.
    const std::string alias = lexical::UpperAscii(lexical::TrimBlanks(Alias));
    if (!extended::IsPlainName(alias))
        throw RuntimeError(err::kInvalidCall);

    // The colours; an end colour of another kind is converted to the start colour's kind.
    std::string start = StartColor, end = EndColor, secondary;
    ParseColor(start, secondary);
    ParseColor(end, secondary);
    if (!IsDeviceColor(start) || !IsDeviceColor(end))
        throw RuntimeError(err::kInvalidCall);
    const char kind = start[0];
    std::string endComponents = end.substr(1);
    if (end[0] != kind) {
        endComponents.clear();
        for (double v : extended::ConvertColor(end[0], extended::ColorComponents(end), kind)) {
            if (!endComponents.empty())
                endComponents += " ";
            endComponents += writer_.FormatNumber(static_cast<float>(v));
        }
    }
    const char* space = kind == '#' ? "/DeviceRGB" : kind == '@' ? "/DeviceCMYK" : "/DeviceGray";

    // Inside a form object the Y values count from the bottom of the margin box.
    if (content_.formOpen()) {
        const float height =
            (geometry_.pageHeight() - (geometry_.marginTop() + geometry_.marginBottom())) /
            geometry_.scale();
        YStart = height - YStart;
        YEnd = height - YEnd;
    }

    // One line of text for the whole pattern.
    std::string t = "<</Type /Pattern /PatternType 2 /Matrix [ 1 0 0 -1 0 " +
                    writer_.FormatNumber(geometry_.pageHeight()) + "] /Shading <<\r\n";
    t += std::string("/ColorSpace ") + space + "\r";
    if (Style == 1)
        t += "/ShadingType 3 /Coords [" + FormatCoord(XStart) + " " + FormatCoord(YStart) + " " +
             FormatCoord(RStart) + " " + FormatCoord(XEnd) + " " + FormatCoord(YEnd) + " " +
             FormatCoord(REnd) + "]\r";
    else
        t += "/ShadingType 2 /Coords [" + FormatCoord(XStart) + " " + FormatCoord(YStart) + " " +
             FormatCoord(XEnd) + " " + FormatCoord(YEnd) + "]\r";
    t += "/Extend [" + ObjectWriter::FormatBoolean(ExtendBefore) + " " +
         ObjectWriter::FormatBoolean(ExtendAfter) + "] \r";
    t += "/Function \r<< /FunctionType 3 /Domain [0.000 1.000] /Bounds [] /Encode [0 1 ] \r";
    t += "/Functions [\r<< /FunctionType 2 /Domain [0.000 1.000] /C0 [" + start.substr(1) +
         "] /C1 [" + endComponents + "] /N 1 >>]\r";
    t += ">>\r>>\r>>";
    const std::int32_t n = writer_.StartObject(0);
    writer_.WriteLine(t);
    writer_.WriteEndObj();

    // The pattern joins the page's resources.
    drawing_.patternResources() +=
        "/" + props_.resourcePrefix() + alias + " " + std::to_string(n) + " 0 R \r";
}

} // namespace vorn::pdf
