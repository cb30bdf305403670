// The barcode pictures of the print products: every barcode a page carries is painted on an
// off-screen canvas, saved in memory under its path text and placed on the page by the PDF
// engine's DrawImage of a picture in memory, with no file in between. The DataMatrix symbols
// come from the encoder; the Code 39 and Interleaved 2 of 5 pictures are the texts the barcode
// fonts would draw, painted bar by bar by the font stand-ins of the barcode library.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "pdf/memory_image.h"
#include "print/barcode/bar_fonts.h"
#include "print/barcode/raster.h"

namespace vorn::shell {
class Services;
}

namespace vorn::print {

// Sizes of the barcode fonts on a 96-dpi canvas. "Bar-Code 39" at 88 points: an em of 117
// pixels per line, narrow bars of 4 and wide of 10 pixels. "Code 2 of 5 interleaved" at 144
// points: a 12-digit code (start, six pairs, stop: 117 narrow widths) fills the 601-pixel
// canvas designed for it, whose 206 pixels are one line.
inline constexpr barcode::BarFontSize kCode39Font{4, 10, 117};
inline constexpr barcode::BarFontSize kItfFont{5, 15, 206};

// The text that the font "Code 2 of 5 interleaved" draws as the ITF symbol of the digits:
// character 201, one character per digit pair, character 202; "" for an empty text, a
// non-digit or an odd number of digits. With `checkDigit` the mod-10 check digit (weight 3
// from the right) is appended first, to `digits` too.
std::string bcodeITF(std::string& digits, bool checkDigit);

// The text that a Code 128 font (characters 32..126 for the values 0..94, 200..211 for
// 95..106) draws as the symbol of the text: code set B, or C for runs of digits, then the
// check character and the stop; "" for an empty text or a character outside 32..126 other
// than 203.
std::string bcodeCODE128(std::string_view text);

// A 32-bit picture (0x00RRGGBB per pixel, rows from the top) for the rotated drawing.
struct Bitmap32 {
    int width = 0, height = 0;
    std::vector<std::uint32_t> pixels;
    Bitmap32() = default;
    Bitmap32(int w, int h, std::uint32_t fill = 0xFFFFFF)
        : width(w), height(h), pixels(static_cast<std::size_t>(w) * h, fill) {}
    std::uint32_t& at(int x, int y) { return pixels[static_cast<std::size_t>(y) * width + x]; }
    std::uint32_t at(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
};

// Draws `source` (sourceWidth x sourceHeight) rotated by `angle` radians and zoomed around
// the pivot (-32767 for the source's centre), centred at (centreX, centreY) of `target`, with
// bilinear blending, the opacity (0..1) and a transparent colour.
void drawROTATED(Bitmap32& target, double angle, int centreX, int centreY, int sourceWidth,
                 int sourceHeight, const Bitmap32& source, std::uint32_t transparentColor,
                 double opacity, double zoom, int pivotX = -32767, int pivotY = -32767);

// The picture as the engine draws it from memory: the stored form of its BMP file (1 bit for
// two colours at most, else 8), rows from the top.
pdf::MemoryImage MemoryPicture(const barcode::Raster& canvas);

// The canvases of the main window and the routines that paint and save on them. A picture is
// saved under a path text of the file layer ("...\temp\dmcode_fp.bmp") as the name it is
// drawn by; nothing is written to disk. Every routine drops the picture it is about to save
// before anything else, so a failure never leaves another letter's code in place.
class BarcodePictures {
public:
    explicit BarcodePictures(shell::Services& services);

    // Square DataMatrix, no quiet zone, centred on the canvas, saved as folder + file name
    // (the folder gains a closing "\", the name loses one closing CR LF). On an encoder
    // failure a message box tells why and nothing is saved. Answers the Encode result.
    std::int16_t dmCREA(std::string_view text, std::string_view folder, std::string_view fileName,
                        barcode::Raster& canvas);
    // Rectangular DataMatrix with a quiet zone of 2 modules; silent on failure.
    std::int16_t dmCREA_2(std::string_view text, std::string_view path, barcode::Raster& canvas);
    // Code 39 of the code, two stacked copies, cropped to the bars.
    void bcCode39(std::string_view code, std::string_view path, barcode::Raster& canvas);
    // ITF of the tracking code (no check digit), cropped to the bars.
    void bcodeITFPICTURE(std::string_view code, barcode::Raster& canvas, std::string_view path);

    // The picture last saved under the path (as its BMP file would hold it), or null when
    // none is: never made, dropped, or not made because the code could not be encoded.
    const pdf::MemoryImage* picture(std::string_view path) const;
    // Drops the picture saved under the path, if any.
    void forget(std::string_view path);

    // The hidden picture boxes, at their designed sizes (96 dpi).
    barcode::Raster picDM{316, 316};
    barcode::Raster picDM2{632, 316};
    barcode::Raster pic39{948, 316};
    barcode::Raster picBCOD{601, 206};

private:
    std::int16_t PaintDataMatrix(std::string_view text, bool rectangle, int quietZone,
                                 std::string_view path, barcode::Raster& canvas);
    void PaintBars(barcode::BarFont font, const barcode::BarFontSize& size, std::string_view text,
                   std::string_view path, barcode::Raster& canvas);
    void Save(const barcode::Raster& canvas, std::string_view path);

    shell::Services& services_;
    std::map<std::string, pdf::MemoryImage, std::less<>> saved_;
};

} // namespace vorn::print
