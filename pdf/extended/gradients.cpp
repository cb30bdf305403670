// Gradients: AddGradient writes an axial or radial shading pattern, which SetColorFill and
// SetColorLine then use by its alias. The pattern matrix flips the Y axis over the page
// height, so the coordinates count from the page's top-left corner, Y downwards.
#include "pdf/detail/color_values.h"
#include "pdf/detail/content_output.h"
#include "pdf/detail/document.h"
#include "pdf/extended/names.h"
#include "pdf/lexical.h"

namespace vorn::pdf {

namespace {

bool IsDeviceColor(const std::string& spec) {
    return !spec.empty() && (spec[0] == '#' || spec[0] == '@' || spec[0] == '%');
}

} // namespace

void vbPDF::AddGradient(const std::string& Alias, std::int32_t Style, const std::string& StartColor,
                        const std::string& EndColor, float XStart, float YStart, float XEnd,
                        float YEnd, float RStart, float REnd, bool ExtendBefore, bool ExtendAfter) {
    Document& impl = *document_;
    // The resource name must stand as a PDF name, and both colours need a colour space; a
    // call that cannot give a valid pattern writes nothing.
    const std::string alias = lexical::UpperAscii(lexical::TrimBlanks(Alias));
    if (!extended::IsPlainName(alias))
        throw RuntimeError(err::kInvalidCall);

    // The colours; an end colour of another kind is converted to the start colour's kind.
    std::string start = StartColor, end = EndColor, secondary;
    ParseColor(impl, start, secondary);
    ParseColor(impl, end, secondary);
    if (!IsDeviceColor(start) || !IsDeviceColor(end))
        throw RuntimeError(err::kInvalidCall);
    const char kind = start[0];
    std::string endComponents = end.substr(1);
    if (end[0] != kind) {
        endComponents.clear();
        for (double v : extended::ConvertColor(end[0], extended::ColorComponents(end), kind)) {
            if (!endComponents.empty())
                endComponents += " ";
            endComponents += impl.writer().FormatNumber(static_cast<float>(v));
        }
    }
    const char* space = kind == '#' ? "/DeviceRGB" : kind == '@' ? "/DeviceCMYK" : "/DeviceGray";

    // Inside a form object the Y values count from the bottom of the margin box.
    if (impl.content().formOpen()) {
        const float height = (impl.geometry().pageHeight() -
                              (impl.geometry().marginTop() + impl.geometry().marginBottom())) /
                             impl.geometry().scale();
        YStart = height - YStart;
        YEnd = height - YEnd;
    }

    // One line of text for the whole pattern.
    std::string t = "<</Type /Pattern /PatternType 2 /Matrix [ 1 0 0 -1 0 " +
                    impl.writer().FormatNumber(impl.geometry().pageHeight()) + "] /Shading <<\r\n";
    t += std::string("/ColorSpace ") + space + "\r";
    if (Style == 1)
        t += "/ShadingType 3 /Coords [" + FormatCoord(impl, XStart) + " " +
             FormatCoord(impl, YStart) + " " + FormatCoord(impl, RStart) + " " +
             FormatCoord(impl, XEnd) + " " + FormatCoord(impl, YEnd) + " " +
             FormatCoord(impl, REnd) + "]\r";
    else
        t += "/ShadingType 2 /Coords [" + FormatCoord(impl, XStart) + " " +
             FormatCoord(impl, YStart) + " " + FormatCoord(impl, XEnd) + " " +
             FormatCoord(impl, YEnd) + "]\r";
    t += "/Extend [" + ObjectWriter::FormatBoolean(ExtendBefore) + " " +
         ObjectWriter::FormatBoolean(ExtendAfter) + "] \r";
    t += "/Function \r<< /FunctionType 3 /Domain [0.000 1.000] /Bounds [] /Encode [0 1 ] \r";
    t += "/Functions [\r<< /FunctionType 2 /Domain [0.000 1.000] /C0 [" + start.substr(1) +
         "] /C1 [" + endComponents + "] /N 1 >>]\r";
    t += ">>\r>>\r>>";
    const std::int32_t n = impl.writer().StartObject(0);
    impl.writer().WriteLine(t);
    impl.writer().WriteEndObj();

    // The pattern joins the page's resources.
    impl.drawing().AddPattern("/" + impl.props().resourcePrefix() + alias + " " +
                              std::to_string(n) + " 0 R \r");
}

} // namespace vorn::pdf
