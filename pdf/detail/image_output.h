// Image routines shared by DrawImage, the in-memory images and the tests: the raster loaders,
// the image object, and the vector importers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "pdf/detail/document.h"
#include "pdf/image_decoders.h"

namespace vorn::pdf {

// Raster loaders (image_placement.cpp): with an empty path the given bytes are decoded instead
// of a file. Each fills the newest image record and writes at most one image object.
void LoadJPEG(Document& doc, const std::string& path, std::string_view bytes);
void LoadPNG(Document& doc, const std::string& path, std::string_view bytes);
void LoadTGA(Document& doc, const std::string& path, std::string_view bytes);
void LoadBMP(Document& doc, const std::string& path, const std::string& colorMask,
             std::string_view bytes);
void LoadGIF(Document& doc, const std::string& path, std::string_view bytes, std::int32_t frame);
// The image XObject, and its palette as the next object for indexed models; returns the
// image's object number (image_objects.cpp).
std::int32_t WriteImageObject(Document& doc, ColorModel model,
                              const std::vector<std::uint8_t>& samples,
                              const std::vector<std::uint8_t>& palette, std::int32_t width,
                              std::int32_t height, int bits, const std::string& resourceName,
                              const std::string& colorSpace, const std::string& filter,
                              const std::string& mask);
// A colour byte / 255 at the document's precision ("0.502").
std::string FormatColorByte(const Document& doc, std::uint8_t value);
// A vector file is read whole, and no larger than this: a bigger one is refused with error 7.
inline constexpr std::size_t kMaxVectorFileBytes = std::size_t{64} << 20;
// The bytes of the vector file at `path` (image_placement.cpp); false with error 53 recorded
// when it cannot be read, 7 when it is larger than kMaxVectorFileBytes.
bool ReadVectorFile(Document& doc, const std::string& path, std::string& bytes);
// Vector importers (eps_import.cpp, wmf_import.cpp), called by DrawImage: replay the file in
// the box (x, y) width x height (user units; 0 sizes follow the file's extent). Failures are
// recorded as "vbPDF.DrawImage" with the path.
void DrawEPS(Document& doc, const std::string& path, float& x, float& y, float& width,
             float& height);
void DrawWMF(Document& doc, const std::string& path, float& x, float& y, float& width,
             float& height);

} // namespace vorn::pdf
