// Image objects: one image XObject per placed raster image, and the palette of an indexed
// image as the object that follows it.
#include "pdf/detail/document.h"
#include "pdf/detail/image_output.h"

namespace vorn::pdf {

std::int32_t WriteImageObject(Document& doc, ColorModel model,
                              const std::vector<std::uint8_t>& samples,
                              const std::vector<std::uint8_t>& palette, std::int32_t width,
                              std::int32_t height, int bits, const std::string& resourceName,
                              const std::string& colorSpace, const std::string& filter,
                              const std::string& mask) {
    const std::int32_t n = doc.writer().StartObject(0);
    const std::string paletteRef = " " + std::to_string(n + 1) + " 0 R]";
    doc.writer().WriteLine("<< /Type /XObject /Subtype /Image /Name " + resourceName + " /Width " +
                           std::to_string(width) + " /Height " + std::to_string(height));
    if (!mask.empty())
        doc.writer().WriteLine("/Mask [" + mask + "]");
    const std::string base =
        (model == ColorModel::Jpeg || model == ColorModel::Png) ? colorSpace : "DeviceRGB";
    const bool indexedModel = model == ColorModel::Raw || model == ColorModel::Gif ||
                              model == ColorModel::Bmp || model == ColorModel::PngIndexed;
    bool writePalette = false;
    if (filter != "/FlateDecode") {
        if (bits == 24 || model == ColorModel::Jpeg || model == ColorModel::Targa || bits > 8) {
            doc.writer().WriteLine("/BitsPerComponent 8 /ColorSpace /" + base);
        } else {
            // The high value is the full range of the index width, whatever the palette holds.
            doc.writer().WriteLine("/BitsPerComponent " + std::to_string(bits) +
                                   " /ColorSpace [/Indexed /" + base + " " +
                                   std::to_string((1 << bits) - 1) + paletteRef);
            writePalette = indexedModel;
        }
    } else {
        if (model == ColorModel::PngIndexed) {
            doc.writer().WriteLine(
                "/BitsPerComponent " + std::to_string(bits) + " /ColorSpace [/Indexed /DeviceRGB " +
                std::to_string(static_cast<int>(palette.size() / 3) - 1) + paletteRef);
            writePalette = true;
        } else {
            doc.writer().WriteLine("/BitsPerComponent " + std::to_string(bits) + " /ColorSpace /" +
                                   colorSpace);
        }
        // The ASCII filters of the image setting go in front of the Flate data, so the
        // predictor parameters then belong to the last filter of an array.
        std::string nulls;
        const std::int32_t ascii = doc.writer().compression(kStreamImage).filters;
        if (ascii & kCompressAscii85)
            nulls += "null ";
        if (ascii & kCompressAsciiHex)
            nulls += "null ";
        const std::string parms = "<</Predictor 15 /Colors " +
                                  std::string(colorSpace == "DeviceRGB" ? "3" : "1") +
                                  " /BitsPerComponent " + std::to_string(bits) + " /Columns " +
                                  std::to_string(width) + ">>";
        doc.writer().WriteLine("/DecodeParms " +
                               (nulls.empty() ? parms : "[" + nulls + parms + "]"));
    }
    doc.writer().WriteStream(std::string(samples.begin(), samples.end()), 0, filter, 0,
                             kStreamImage);
    doc.writer().WriteEndObj();

    if (writePalette) {
        // The lookup must cover the whole index range the colour space names.
        std::string lookup(palette.begin(), palette.end());
        if (model != ColorModel::PngIndexed && bits <= 8)
            lookup.resize(std::max<std::size_t>(lookup.size(), std::size_t{3} << bits), '\0');
        doc.writer().StartObject(n + 1);
        doc.writer().WriteLine("<<");
        doc.writer().WriteStream(std::move(lookup), 0, "", 0, kStreamImage);
        doc.writer().WriteEndObj();
    }
    return n;
}

std::string FormatColorByte(const Document& doc, std::uint8_t value) {
    return doc.writer().FormatNumber(static_cast<float>(value) / 255.0f);
}

} // namespace vorn::pdf
