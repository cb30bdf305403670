// An off-screen picture of palette colours and its Windows bitmap (BMP) file form: what the
// barcode pictures are painted into and saved as.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vorn::print::barcode {

struct Rgb {
    std::uint8_t r = 0, g = 0, b = 0;
    bool operator==(const Rgb&) const = default;
};

inline constexpr Rgb kWhite{255, 255, 255};
inline constexpr Rgb kBlack{0, 0, 0};
inline constexpr Rgb kRed{255, 0, 0};
inline constexpr Rgb kGreen{0, 255, 0};
inline constexpr Rgb kBlue{0, 0, 255};

class Raster {
public:
    // A picture of width x height pixels filled with the background colour.
    Raster(int width, int height, Rgb background = kWhite);

    int Width() const { return width_; }
    int Height() const { return height_; }
    Rgb Pixel(int x, int y) const; // outside the picture: the background colour
    const std::vector<Rgb>& Palette() const { return palette_; }
    std::uint8_t Index(int x, int y) const {
        return pixels_[static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) +
                       static_cast<std::size_t>(x)];
    }
    // The palette indices of row y, left to right.
    const std::uint8_t* Row(int y) const {
        return pixels_.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(width_);
    }

    // Fills the rectangle, clipped to the picture.
    void FillRect(int x, int y, int w, int h, Rgb color);
    // Fills, in rows y to y + h - 1, the pixels of the columns x + i whose mask[i] is 0xFF
    // (the others are 0 and keep their colour), clipped to the picture: a row of bars drawn in
    // one pass over each row.
    void FillMasked(int x, int y, const std::vector<std::uint8_t>& mask, int h, Rgb color);
    // Clears to the background colour.
    void Clear();
    // Clears to the background colour at a new size (Clear, then Resize, without copying).
    void Clear(int width, int height);
    // Sets a new size keeping the drawing at the top-left corner: what lies beyond is cut
    // off, new area is background.
    void Resize(int width, int height);

private:
    std::uint8_t ColorIndex(Rgb c);

    int width_, height_;
    std::vector<Rgb> palette_; // entry 0 is the background; 256 entries at most
    std::vector<std::uint8_t> pixels_;
};

// The stored form of the picture, which its BMP file and its in-memory copy share: 1 bit per
// pixel when it holds two colours at most, else 8 bits with its palette.
int StoredBits(const Raster& raster);
// The palette of the stored form; at 1 bit always two entries (a picture of one colour gets
// the other of black and white as its second).
std::vector<Rgb> StoredPalette(const Raster& raster);
// Row y in the stored form: (width * bits + 7) / 8 bytes, the leftmost pixel in the highest
// bits, the bits past the width 0.
void PackRow(const Raster& raster, int y, std::uint8_t* out);

// The picture as a BMP file: bottom-up rows, a 40-byte information header, 96 dpi, the
// stored form's bits and palette.
std::string WriteBmp(const Raster& raster);

} // namespace vorn::print::barcode
