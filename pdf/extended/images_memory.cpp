// Images from memory: AddImage decodes the bytes of an image file under an alias, and
// AddImagePattern writes raw samples with an optional palette. Both register the image in the
// document's image list, where DrawImage finds it by the alias.
#include <algorithm>
#include <cstdint>

#include "pdf/detail/color_values.h"
#include "pdf/detail/document.h"
#include "pdf/detail/image_output.h"
#include "pdf/extended/names.h"
#include "pdf/lexical.h"

namespace vorn::pdf {

std::string vbPDF::AddImage(const std::string& Alias, const std::vector<std::uint8_t>& ImgSample,
                            std::int32_t FrameNumber, const std::string& ColorMask) {
    Document& impl = *document_;
    // The decoder by the alias' last four characters; any other ending registers nothing.
    const std::string ending = lexical::LastChars(lexical::UpperAscii(Alias), 4);
    if (ending != ".GIF" && ending != ".BMP" && ending != ".JPG" && ending != ".PNG" &&
        ending != ".TGA")
        return "";

    const std::size_t count = impl.images().records().size();
    ImageRecord added;
    added.name = extended::RegisteredImageKey(Alias);
    added.registered = true;
    impl.images().Add(std::move(added));
    const std::string_view bytes(reinterpret_cast<const char*>(ImgSample.data()), ImgSample.size());
    if (ending == ".GIF")
        LoadGIF(impl, "", bytes, FrameNumber);
    else if (ending == ".BMP")
        LoadBMP(impl, "", ColorMask, bytes);
    else if (ending == ".JPG")
        LoadJPEG(impl, "", bytes);
    else if (ending == ".PNG")
        LoadPNG(impl, "", bytes);
    else
        LoadTGA(impl, "", bytes);

    // Bytes that did not decode leave no record behind: the alias must not stand for an image
    // that was never written (the decoder has recorded why).
    if (impl.images().records().size() != count + 1 ||
        impl.images().records().back().objectNumber == 0) {
        impl.images().KeepFirst(count);
        return "";
    }
    return Alias;
}

namespace {

// Bits per palette index (24 for RGB samples without a palette) by the palette's entries.
int PatternBits(std::size_t entries) {
    if (entries == 0)
        return 24;
    if (entries == 2)
        return 1;
    if (entries == 16)
        return 4;
    return 8;
}

} // namespace

std::string vbPDF::AddImagePattern(const std::string& Alias, std::int32_t ImgWidth,
                                   std::int32_t ImgHeight,
                                   const std::vector<std::uint8_t>& ImgSample,
                                   const std::vector<std::uint8_t>& ImgPalette,
                                   const std::string& ColorMask) {
    Document& impl = *document_;
    // The bit depth, and the samples the size needs: viewers reject an image whose data
    // ends early, so such a call writes nothing.
    const std::size_t entries = ImgPalette.size() / 3;
    const int bits = PatternBits(entries);
    if (ImgWidth <= 0 || ImgHeight <= 0)
        throw RuntimeError(err::kInvalidCall);
    const auto width = static_cast<std::uint64_t>(ImgWidth);
    const auto height = static_cast<std::uint64_t>(ImgHeight);
    if (width * height > DecodeLimits{}.maxPixels)
        throw RuntimeError(err::kOutOfMemory);
    const std::uint64_t rowBytes =
        bits == 24 ? width * 3 : (width * static_cast<unsigned>(bits) + 7) / 8;
    if (ImgSample.size() < rowBytes * height)
        throw RuntimeError(err::kInvalidCall);

    // The colour key: an RGB colour gives its bytes, any other colour black.
    std::string mask;
    if (!ColorMask.empty()) {
        const extended::RgbBytes key = extended::ColorKeyBytes(impl, ColorMask);
        if (entries == 0) {
            for (std::uint8_t v : {key.red, key.green, key.blue})
                mask += std::to_string(v) + " " + std::to_string(v) + " ";
        } else {
            // The last entry equal to the key wins; only entries the index width can name.
            const std::size_t usable = std::min<std::size_t>(entries, std::size_t{1} << bits);
            std::int64_t found = -1;
            for (std::size_t i = 0; i < usable; ++i)
                if (ImgPalette[3 * i] == key.red && ImgPalette[3 * i + 1] == key.green &&
                    ImgPalette[3 * i + 2] == key.blue)
                    found = static_cast<std::int64_t>(i);
            if (found >= 0)
                mask = std::to_string(found) + " " + std::to_string(found) + " ";
        }
    }

    // The record.
    ImageRecord r;
    r.name = extended::RegisteredImageKey(Alias);
    r.registered = true;
    r.frame = 1;
    r.width = ImgWidth;
    r.height = ImgHeight;
    r.kind = ImageKind::Raw;
    const std::string name = "/" + impl.props().resourcePrefix() + "IMG_" +
                             std::to_string(impl.images().Add(std::move(r)));

    // The image object, the palette (whole entries only) after it.
    const std::vector<std::uint8_t> palette(
        ImgPalette.begin(), ImgPalette.begin() + static_cast<std::ptrdiff_t>(entries * 3));
    const std::int32_t n = WriteImageObject(impl, ColorModel::Raw, ImgSample, palette, ImgWidth,
                                            ImgHeight, bits, name, "DeviceRGB", "", mask);
    impl.images().SetNewestObject(n);

    // The image joins the page's resources.
    impl.images().AddResource(name + " " + std::to_string(n) + " 0 R ");
    return Alias;
}

} // namespace vorn::pdf
