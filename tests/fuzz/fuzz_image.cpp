// libFuzzer target over one raster decoder, chosen at build time (VORN_FUZZ_IMAGE = jpeg, png,
// tga, bmp or gif). The decoder must answer every input without reading outside it, and an
// image it answers must be self-consistent: a positive size, samples that cover the size, and a
// palette that covers the index range.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <span>

#include "pdf/image_decoders.h"

using namespace vorn::pdf;

namespace {

void Require(bool condition) {
    if (!condition)
        std::abort();
}

void CheckImage(const DecodeResult& r, std::span<const std::uint8_t> input) {
    // An error always means no image.
    Require(r.errorNumber == 0 || !r.image);
    if (!r.image)
        return;
    const DecodedImage& img = *r.image;
    Require(img.width > 0 && img.height > 0);
    switch (img.model) {
    case ColorModel::Jpeg:
        Require(img.samples.size() == input.size());
        break;
    case ColorModel::Png:
    case ColorModel::PngIndexed:
        Require(!img.samples.empty());
        if (img.model == ColorModel::PngIndexed)
            Require(!img.palette.empty() && img.palette.size() % 3 == 0);
        break;
    case ColorModel::Targa:
        Require(img.samples.size() == std::size_t(img.width) * img.height * 3);
        break;
    default: {
        const std::size_t row = (std::size_t(img.width) * img.bits + 7) / 8;
        Require(img.samples.size() == row * img.height);
        if (img.bits <= 8)
            Require(img.palette.size() >= (std::size_t{3} << img.bits));
        break;
    }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    DecodeLimits limits;
    limits.maxPixels = std::uint64_t{1} << 20;
    std::span<const std::uint8_t> input(data, size);
#if VORN_FUZZ_IMAGE_JPEG
    CheckImage(DecodeJpeg(input, limits), input);
#elif VORN_FUZZ_IMAGE_PNG
    CheckImage(DecodePng(input, limits), input);
#elif VORN_FUZZ_IMAGE_TGA
    CheckImage(DecodeTga(input, limits), input);
#elif VORN_FUZZ_IMAGE_BMP
    // The first byte chooses the colour key (none, black, white, a colour).
    if (size < 1)
        return 0;
    std::optional<RgbKey> key;
    if (data[0] & 1)
        key = RgbKey{std::uint8_t(data[0] & 0xE0), std::uint8_t(data[0] << 3), 255};
    input = input.subspan(1);
    CheckImage(DecodeBmp(input, key, limits), input);
#elif VORN_FUZZ_IMAGE_GIF
    // The first byte chooses the frame (0..7; 0 matches none).
    if (size < 1)
        return 0;
    input = input.subspan(1);
    CheckImage(DecodeGif(input, data[0] & 7, limits), input);
#else
#error "VORN_FUZZ_IMAGE_<FORMAT> must be set"
#endif
    return 0;
}
