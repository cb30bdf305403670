// Stand-ins for the barcode fonts: every character of a font text is drawn as the bars and
// spaces that the symbology gives it, the way a barcode font's glyph would draw it.
//  - Code 39: the 43 characters and the start/stop "*", nine elements (three wide) and a
//    narrow gap after each character.
//  - Interleaved 2 of 5 (ITF), the font layout the pictures prepare: character 201 the start
//    pattern, 202 the stop pattern, and one character per digit pair v: v + 33 for v below
//    94, v + 101 for 94 to 99; the pair's first digit in the bars, the second in the spaces.
//  - Code 128: characters 32 to 126 for the symbol values 0 to 94 and 200 to 211 for the
//    values 95 to 106 (106 the stop pattern with its final bar).
// Characters without a glyph draw nothing. Lines of the text are separated by CR LF.
#pragma once

#include <string_view>
#include <vector>

#include "print/barcode/raster.h"

namespace vorn::print::barcode {

enum class BarFont { Code39, Itf, Code128 };

// Sizes of a font in pixels: the narrow element (the module of Code 128), the wide element of
// the two-width symbologies, and the line height, which the bars fill.
struct BarFontSize {
    int narrow = 1;
    int wide = 3;
    int lineHeight = 50;
};

// Widths in pixels of the elements of one line of font text: bar, space, bar, ...
std::vector<int> BarElements(BarFont font, std::string_view line, const BarFontSize& size);

struct TextExtent {
    int width = 0;  // the widest line
    int height = 0; // lines x line height
};
TextExtent MeasureBarText(BarFont font, std::string_view text, const BarFontSize& size);

// Draws the text with its top-left corner at (x, y), in the colour given, on the picture.
void DrawBarText(Raster& canvas, int x, int y, BarFont font, std::string_view text,
                 const BarFontSize& size, Rgb color = kBlack);

} // namespace vorn::print::barcode
