/*
 * Keeps a picture as one palette index per pixel, row after row, and turns it into a 1-bit or
 * 8-bit bitmap. Index 0 is the background, so a zeroed buffer is an empty picture; the fills find
 * or add their colour through ColorIndex and write its index. The palette grows until a Clear cuts
 * it back, and its size alone decides the stored depth. WriteBmp takes depth and palette from
 * StoredBits and StoredPalette and lets PackRow convert the rows, so these must agree.
 */
#include "print/barcode/raster.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <stdexcept>

namespace vorn::print::barcode {

// The members are set in the order the class declares them, so pixels_ is sized from a width and
// height already raised to at least 0; a negative size gives an empty picture.
Raster::Raster(int width, int height, Rgb background)
    : width_(std::max(width, 0)), height_(std::max(height, 0)), palette_{background},
      pixels_(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_), 0) {}

Rgb Raster::Pixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= width_ || y >= height_)
        return palette_[0];
    return palette_[Index(x, y)];
}

// A colour keeps its index until the next Clear, as entries are only appended. The index must fit
// a byte: a 257th colour throws, and the fills ask for the index before they change a pixel.
std::uint8_t Raster::ColorIndex(Rgb c) {
    for (std::size_t i = 0; i < palette_.size(); ++i)
        if (palette_[i] == c)
            return static_cast<std::uint8_t>(i);
    if (palette_.size() >= 256)
        throw std::length_error("more than 256 colours in one picture");
    palette_.push_back(c);
    return static_cast<std::uint8_t>(palette_.size() - 1);
}

void Raster::FillRect(int x, int y, int w, int h, Rgb color) {
    const int x0 = std::max(x, 0), y0 = std::max(y, 0);
    // The far edges are added in 64 bits, as x + w could overflow an int. With x = -2 and w = 5
    // the columns 0 to 2 are filled; a zero w or h fills nothing and adds no colour.
    const int x1 = static_cast<int>(std::min<long long>(static_cast<long long>(x) + w, width_));
    const int y1 = static_cast<int>(std::min<long long>(static_cast<long long>(y) + h, height_));
    if (x0 >= x1 || y0 >= y1)
        return;
    const std::uint8_t index = ColorIndex(color);
    for (int row = y0; row < y1; ++row)
        std::fill_n(pixels_.begin() + static_cast<std::ptrdiff_t>(row) * width_ + x0, x1 - x0,
                    index);
}

void Raster::FillMasked(int x, int y, const std::vector<std::uint8_t>& mask, int h, Rgb color) {
    const long long first = std::max<long long>(x, 0);
    const long long last = std::min<long long>(
        static_cast<long long>(x) + static_cast<long long>(mask.size()), width_);
    const int y0 = std::max(y, 0);
    const int y1 = static_cast<int>(std::min<long long>(static_cast<long long>(y) + h, height_));
    if (first >= last || y0 >= y1)
        return;
    const auto m0 = static_cast<std::size_t>(first - x), m1 = static_cast<std::size_t>(last - x);
    // The colour joins the palette only when a pixel takes it, as with FillRect.
    if (std::all_of(mask.begin() + static_cast<std::ptrdiff_t>(m0),
                    mask.begin() + static_cast<std::ptrdiff_t>(m1),
                    [](std::uint8_t m) { return m == 0; }))
        return;
    const std::uint8_t index = ColorIndex(color);
    // The product repeats the index in all eight bytes: index 2 gives 0x0202020202020202. The
    // words below go through memcpy because their addresses need not be multiples of 8.
    const std::uint64_t fill = 0x0101010101010101ull * index;
    const std::size_t n = m1 - m0;
    for (int row = y0; row < y1; ++row) {
        std::uint8_t* out = pixels_.data() +
                            static_cast<std::size_t>(row) * static_cast<std::size_t>(width_) +
                            static_cast<std::size_t>(first);
        const std::uint8_t* m = mask.data() + m0;
        std::size_t i = 0;
        // Eight pixels at a time: the mask's bytes select the new colour or the old one.
        for (; i + 8 <= n; i += 8) {
            std::uint64_t old, sel;
            std::memcpy(&old, out + i, 8);
            std::memcpy(&sel, m + i, 8);
            const std::uint64_t mixed = (old & ~sel) | (fill & sel);
            std::memcpy(out + i, &mixed, 8);
        }
        // The last n % 8 pixels. Any nonzero mask byte counts here, while the word step needs 0xFF
        // to replace all the bits of an index.
        for (; i < n; ++i)
            if (m[i])
                out[i] = index;
    }
}

void Raster::Clear() {
    // Old indices would point past the end of the shortened palette, so the pixels must go back to
    // 0 with it.
    palette_.resize(1);
    std::fill(pixels_.begin(), pixels_.end(), 0);
}

void Raster::Clear(int width, int height) {
    width_ = std::max(width, 0);
    height_ = std::max(height, 0);
    palette_.resize(1);
    // The memory of the last picture is used again: a code is painted for every document.
    pixels_.assign(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_), 0);
}

void Raster::Resize(int width, int height) {
    width = std::max(width, 0);
    height = std::max(height, 0);
    if (width == width_ && height == height_)
        return;
    // Rows are copied one by one because their length changes, and width_ stays the old one until
    // the copy is done. The palette is kept whole, so a colour that was cut off still counts in
    // StoredBits.
    std::vector<std::uint8_t> pixels(
        static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0);
    for (int y = 0; y < std::min(height, height_); ++y)
        std::copy_n(pixels_.begin() + static_cast<std::ptrdiff_t>(y) * width_,
                    std::min(width, width_),
                    pixels.begin() + static_cast<std::ptrdiff_t>(y) * width);
    pixels_ = std::move(pixels);
    width_ = width;
    height_ = height;
}

namespace {
void Le16(std::string& o, unsigned v) {
    o += static_cast<char>(v & 0xFF);
    o += static_cast<char>((v >> 8) & 0xFF);
}
void Le32(std::string& o, unsigned long v) {
    Le16(o, static_cast<unsigned>(v & 0xFFFF));
    Le16(o, static_cast<unsigned>((v >> 16) & 0xFFFF));
}
} // namespace

// Palette entries are counted, not colours still visible: a third colour that was painted over
// later keeps the picture at 8 bits until a Clear.
int StoredBits(const Raster& raster) { return raster.Palette().size() <= 2 ? 1 : 8; }

std::vector<Rgb> StoredPalette(const Raster& raster) {
    std::vector<Rgb> palette = raster.Palette();
    if (palette.size() == 1)
        palette.push_back(palette[0] == kBlack ? kWhite : kBlack);
    return palette;
}

void PackRow(const Raster& raster, int y, std::uint8_t* out) {
    const std::uint8_t* p = raster.Row(y);
    const int w = raster.Width();
    if (StoredBits(raster) == 8) {
        std::copy_n(p, w, out);
        return;
    }
    // Eight pixels to a byte, whose indices are 0 and 1 at this depth. On a little-endian
    // machine the eight index bytes read as one word; the multiplication moves the byte at
    // offset k to bit 63 - k without carries (every other product lands outside the top byte).
    int x = 0;
    if constexpr (std::endian::native == std::endian::little) {
        for (; x + 8 <= w; x += 8) {
            std::uint64_t word;
            std::memcpy(&word, p + x, sizeof word);
            *out++ = static_cast<std::uint8_t>((word * 0x8040201008040201ull) >> 56);
        }
    } else {
        for (; x + 8 <= w; x += 8) {
            unsigned byte = 0;
            for (int k = 0; k < 8; ++k)
                byte = (byte << 1) | p[x + k];
            *out++ = static_cast<std::uint8_t>(byte);
        }
    }
    // The last w % 8 pixels fill a byte from its top bit down: two pixels of index 1 give 0xC0.
    if (x < w) {
        unsigned byte = 0;
        for (int k = 0; x + k < w; ++k)
            byte |= (p[x + k] != 0 ? 0x80u : 0u) >> k;
        *out = static_cast<std::uint8_t>(byte);
    }
}

std::string WriteBmp(const Raster& raster) {
    const std::vector<Rgb> palette = StoredPalette(raster);
    const int bits = StoredBits(raster);
    const unsigned long colors = static_cast<unsigned long>(palette.size());
    const unsigned long w = static_cast<unsigned long>(raster.Width());
    const unsigned long h = static_cast<unsigned long>(raster.Height());
    // BMP rows are padded to a multiple of four bytes: 10 pixels take 4 bytes at 1 bit and 12 at 8
    // bits.
    const unsigned long rowBytes = ((w * static_cast<std::size_t>(bits) + 31) / 32) * 4;
    const unsigned long dataOffset = 14 + 40 + 4 * colors;
    const unsigned long fileSize = dataOffset + rowBytes * h;

    std::string out;
    out.reserve(fileSize);
    out += "BM";
    Le32(out, fileSize);
    Le32(out, 0);
    Le32(out, dataOffset);
    Le32(out, 40);
    Le32(out, w);
    Le32(out, h);
    Le16(out, 1);
    Le16(out, static_cast<unsigned>(bits));
    Le32(out, 0); // no compression
    Le32(out, rowBytes * h);
    Le32(out, 3780); // 96 dots per inch
    Le32(out, 3780);
    Le32(out, colors);
    Le32(out, 0);
    for (const Rgb& c : palette) {
        out += static_cast<char>(c.b);
        out += static_cast<char>(c.g);
        out += static_cast<char>(c.r);
        out += '\0';
    }
    // One buffer serves all rows. PackRow writes the same number of bytes each time and leaves the
    // padding behind them at 0.
    std::vector<std::uint8_t> row(rowBytes, 0);
    for (long y = static_cast<long>(h) - 1; y >= 0; --y) {
        PackRow(raster, static_cast<int>(y), row.data());
        out.append(reinterpret_cast<const char*>(row.data()), row.size());
    }
    return out;
}

} // namespace vorn::print::barcode
