// Raster image decoders: turn the bytes of a JPEG, PNG, Targa, BMP or GIF file into the
// samples, palette and colour-key mask of one PDF image. They know nothing of a document;
// the class's loaders read the file, call them, and write the image object.
//
// The input is untrusted: every offset, length and size is checked, nothing is read outside
// the bytes, and a file that does not hold what its headers promise gives no image and an
// error number (a variant that a decoder does not support gives no image and no error).
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "pdf/image_record.h"

namespace vorn::pdf {

// Colour models of the image object writer (the first argument of WriteImageObject).
enum class ColorModel : std::uint8_t {
    Jpeg = 0,       // embedded DCT data in the given colour space
    Targa = 1,      // decoded RGB
    Raw = 2,        // raw samples from memory: RGB, or indexed when bits are at most 8
    Gif = 3,        // decoded palette indices
    Bmp = 4,        // decoded palette indices, or RGB when bits are 24
    PngIndexed = 5, // embedded PNG data over a palette
    Png = 6,        // embedded PNG data in the given colour space
};

struct DecodedImage {
    ColorModel model = ColorModel::Jpeg;
    std::vector<std::uint8_t> samples;
    std::vector<std::uint8_t> palette; // red, green, blue triples
    std::int32_t width = 0;
    std::int32_t height = 0;
    int bits = 0;           // per component or per index (JPEG: 8 x components)
    std::string colorSpace; // "DeviceGray", "DeviceRGB", "DeviceCMYK" or empty
    std::string filter;     // "/DCTDecode ", "/FlateDecode" or empty
    std::string mask;       // colour-key numbers, each followed by a blank
    ImageKind kind = ImageKind::JpegOrPng;
    std::int16_t frame = 1;
};

struct DecodeResult {
    std::optional<DecodedImage> image;
    // 0 when decoded or refused without an error; else the run-time error number
    // (9 data ends early or an offset points outside, 321 inconsistent data, 7 too large,
    // 53 a BMP file without its "BM" signature).
    std::int32_t errorNumber = 0;
};

struct DecodeLimits {
    // Largest pixel count a decoder expands; larger images are refused with error 7.
    std::uint64_t maxPixels = std::uint64_t{1} << 26;
};

struct RgbKey {
    std::uint8_t red = 0, green = 0, blue = 0;
};

DecodeResult DecodeJpeg(std::span<const std::uint8_t> data, const DecodeLimits& limits = {});
DecodeResult DecodePng(std::span<const std::uint8_t> data, const DecodeLimits& limits = {});
DecodeResult DecodeTga(std::span<const std::uint8_t> data, const DecodeLimits& limits = {});
// colorKey: the colour that becomes transparent (DrawImage's colour mask), if any.
DecodeResult DecodeBmp(std::span<const std::uint8_t> data, std::optional<RgbKey> colorKey,
                       const DecodeLimits& limits = {});
// frame: the image descriptor to decode, counted from 1.
DecodeResult DecodeGif(std::span<const std::uint8_t> data, std::int32_t frame,
                       const DecodeLimits& limits = {});

} // namespace vorn::pdf
