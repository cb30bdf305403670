// One entry of a document's image list: a decoded (or embedded) image file and frame.
#pragma once

#include <cstdint>
#include <string>

namespace vorn::pdf {

// Row order and origin of the stored samples, which decides how DrawImage places them.
enum class ImageKind : std::uint8_t {
    JpegOrPng = 0, // rows top first: drawn with a negative height
    Targa = 1,     // rows bottom first
    Raw = 2,       // raw pixels of an image pattern, rows top first
    Gif = 3,       // rows bottom first
    Bmp = 4,       // rows bottom first
};

struct ImageRecord {
    // The path exactly as given; the cache key together with the frame.
    std::string name;
    // Size in pixels; both stay 0 when the file could not be decoded.
    std::int32_t width = 0;
    std::int32_t height = 0;
    // 1, or for a GIF the frame asked for (counted from 1).
    std::int16_t frame = 1;
    ImageKind kind = ImageKind::JpegOrPng;
    // Object number of the image XObject; 0 when no image object was written (a missing or
    // malformed file), in which case nothing is drawn for the record.
    std::int32_t objectNumber = 0;
    // Registered from memory (AddImage, AddImagePattern): the name is then an alias, upper
    // case without folders, and DrawImage matches it in the same form.
    bool registered = false;
};

} // namespace vorn::pdf
