#include <gtest/gtest.h>

#include "print/barcode/bar_fonts.h"
#include "print/barcode/decoder_tools.h"
#include "print/barcode/raster.h"

namespace vorn::print::barcode {
namespace {

using testing::ScratchDir;
using testing::WriteFile;
using testing::ZbarRead;
using testing::ZXingReadBytes;

// The font text drawn with a white margin of `margin` pixels (the page around a picture).
std::string PaddedBmp(BarFont font, const std::string& text, const BarFontSize& size, int margin) {
    const TextExtent e = MeasureBarText(font, text, size);
    Raster canvas(e.width + 2 * margin, e.height + 2 * margin);
    DrawBarText(canvas, margin, margin, font, text, size);
    return WriteBmp(canvas);
}

TEST(BarFonts, Code39GlyphsAndExtent) {
    const BarFontSize size{4, 10, 117};
    // "*": n w n n w n w n n, then the narrow gap.
    EXPECT_EQ(BarElements(BarFont::Code39, "*", size),
              (std::vector<int>{4, 10, 4, 4, 10, 4, 10, 4, 4, 4}));
    // Every character is six narrow and three wide elements plus the gap; unknown ones
    // draw nothing.
    const std::string all = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ-. $/+%*";
    for (char c : all) {
        const std::vector<int> e = BarElements(BarFont::Code39, std::string(1, c), size);
        ASSERT_EQ(e.size(), 10u) << c;
        int wide = 0, sum = 0;
        for (int w : e) {
            wide += w == 10;
            sum += w;
        }
        EXPECT_EQ(wide, 3) << c;
        EXPECT_EQ(sum, 6 * 4 + 3 * 10 + 4) << c;
    }
    EXPECT_TRUE(BarElements(BarFont::Code39, "a#\xE9", size).empty());
    const TextExtent e = MeasureBarText(BarFont::Code39, "*12*\r\n*12*", size);
    EXPECT_EQ(e.width, 4 * 58);
    EXPECT_EQ(e.height, 2 * 117);
}

TEST(BarFonts, DecodersReadThePaintedSymbols) {
    struct Case {
        BarFont font;
        std::string text;
        BarFontSize size;
        std::string zbar;     // what zbarimg reports
        std::string zxFormat; // and ZXingReader's format
        std::string zxing;
    } cases[] = {
        {BarFont::Code39,
         "*123456789012*\r\n*123456789012*",
         {4, 10, 117},
         "CODE-39:123456789012",
         "Code39",
         "123456789012"},
        {BarFont::Code39,
         "*RS-0001 $/+%.*",
         {3, 8, 60},
         "CODE-39:RS-0001 $/+%.",
         "Code39",
         "RS-0001 $/+%."},
        // ITF: start, the pairs 12 34 56 78 90 12 as 45 67 89 111 123 45, stop.
        {BarFont::Itf, "\xC9-CYo{-\xCA", {5, 15, 206}, "I2/5:123456789012", "ITF", "123456789012"},
        // The pairs 94 to 99 are the characters 195 to 200; 93 is 126.
        {BarFont::Itf,
         "\xC9\xC3\xC4\xC5\xC6\xC7\xC8~\xCA",
         {4, 12, 120},
         "I2/5:94959697989993",
         "ITF",
         "94959697989993"},
        // Code 128: start C, 50, 90, check 26, stop.
        {BarFont::Code128, "\xD2Rz;\xD3", {3, 0, 100}, "", "", ""}, // wrong check character
        {BarFont::Code128, "\xD2Rz:\xD3", {3, 0, 100}, "CODE-128:5090", "Code128", "5090"},
        // Start B, "ABC", check (104 + 33 + 2*34 + 3*35) mod 103 = 1, stop.
        {BarFont::Code128,
         "\xD1"
         "ABC!\xD3",
         {2, 0, 80},
         "CODE-128:ABC",
         "Code128",
         "ABC"},
    };
    ScratchDir dir;
    const int count = static_cast<int>(std::size(cases));
    std::vector<std::string> zbar(count), zxing(count);
    std::vector<int> exits(count);
    for (int i = 0; i < count; ++i) {
        const Case& c = cases[i];
        WriteFile(dir.File("bars" + std::to_string(i) + ".bmp"),
                  PaddedBmp(c.font, c.text, c.size, 12 * c.size.narrow));
    }
    testing::ParallelFor(count, [&](int i) {
        const std::string file = dir.File("bars" + std::to_string(i) + ".bmp");
        zbar[i] = ZbarRead(file, &exits[i]);
        if (!cases[i].zxFormat.empty())
            zxing[i] = ZXingReadBytes({file}, cases[i].zxFormat)[0];
    });
    for (int i = 0; i < count; ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.zbar.empty() ? "broken check character" : c.zbar);
        EXPECT_NE(exits[i], 127) << "zbarimg is not installed";
        EXPECT_EQ(zbar[i], c.zbar);
        EXPECT_EQ(zxing[i], c.zxing);
    }
}

TEST(Raster, FillClipResize) {
    Raster r(10, 4);
    r.FillRect(-5, 1, 8, 2, kBlack); // clipped at the left edge
    r.FillRect(8, 3, 10, 10, kRed);  // and at the bottom-right corner
    EXPECT_EQ(r.Pixel(0, 1), kBlack);
    EXPECT_EQ(r.Pixel(2, 2), kBlack);
    EXPECT_EQ(r.Pixel(3, 1), kWhite);
    EXPECT_EQ(r.Pixel(9, 3), kRed);
    EXPECT_EQ(r.Pixel(7, 3), kWhite);
    r.Resize(3, 6); // keeps the top-left, new area is background
    EXPECT_EQ(r.Width(), 3);
    EXPECT_EQ(r.Pixel(2, 2), kBlack);
    EXPECT_EQ(r.Pixel(2, 5), kWhite);
    r.Resize(3, 6); // the same size: nothing changes
    EXPECT_EQ(r.Pixel(2, 2), kBlack);
    r.Clear();
    EXPECT_EQ(r.Pixel(0, 1), kWhite);
    EXPECT_EQ(r.Palette().size(), 1u);
    // Cleared at a new size: background everywhere, the palette reset.
    r.FillRect(0, 0, 3, 6, kBlue);
    r.Clear(12, 2);
    EXPECT_EQ(r.Width(), 12);
    EXPECT_EQ(r.Height(), 2);
    EXPECT_EQ(r.Pixel(1, 1), kWhite);
    EXPECT_EQ(r.Pixel(11, 1), kWhite);
    EXPECT_EQ(r.Palette().size(), 1u);
}

// A masked fill paints exactly what one FillRect per run of set mask bytes paints, over an
// earlier drawing, clipped at every edge, and adds its colour to the palette only when a pixel
// takes it.
TEST(Raster, FillMaskedPaintsWhatItsRunsOfRectanglesPaint) {
    struct Case {
        int x, y, h;
        std::vector<std::uint8_t> mask;
    };
    std::vector<std::uint8_t> wide(37, 0);
    for (std::size_t i = 0; i < wide.size(); ++i)
        wide[i] = (i % 5 < 2 || i == 20) ? 0xFF : 0;
    const std::vector<Case> cases = {
        {2, 1, 3, wide},          // inside, with an 8-pixel stretch and a tail
        {-6, -2, 4, wide},        // clipped left and top
        {20, 5, 9, wide},         // clipped right and bottom
        {3, 2, 2, {0, 0, 0, 0}},  // nothing set: no colour added
        {45, 0, 3, {0xFF, 0xFF}}, // wholly outside
        {0, 0, 1, std::vector<std::uint8_t>(40, 0xFF)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x);
        Raster a(40, 8), b(40, 8);
        for (Raster* r : {&a, &b})
            r->FillRect(0, 3, 40, 2, kBlue); // an earlier drawing the fill must keep
        a.FillMasked(c.x, c.y, c.mask, c.h, kRed);
        for (std::size_t i = 0; i < c.mask.size(); ++i)
            if (c.mask[i])
                b.FillRect(c.x + static_cast<int>(i), c.y, 1, c.h, kRed);
        ASSERT_EQ(a.Palette(), b.Palette());
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 40; ++x)
                ASSERT_EQ(a.Index(x, y), b.Index(x, y)) << x << "," << y;
    }
}

unsigned long Le32(const std::string& b, std::size_t at) {
    unsigned long v = 0;
    for (int i = 3; i >= 0; --i)
        v = v << 8 | static_cast<unsigned char>(b[at + i]);
    return v;
}

TEST(Raster, BmpOfTwoColoursIsOneBit) {
    Raster r(9, 3);
    r.FillRect(0, 0, 1, 1, kBlack); // top-left
    r.FillRect(8, 2, 1, 1, kBlack); // bottom-right
    const std::string bmp = WriteBmp(r);
    ASSERT_EQ(bmp.size(), 62u + 3 * 4);
    EXPECT_EQ(Le32(bmp, 2), bmp.size());
    EXPECT_EQ(Le32(bmp, 10), 62u);
    EXPECT_EQ(Le32(bmp, 14), 40u);
    EXPECT_EQ(Le32(bmp, 18), 9u);
    EXPECT_EQ(Le32(bmp, 22), 3u); // positive: bottom-up
    EXPECT_EQ(static_cast<unsigned char>(bmp[28]), 1);
    EXPECT_EQ(bmp.substr(54, 8), std::string("\xFF\xFF\xFF\x00\x00\x00\x00\x00", 8));
    // Bottom row first: its last pixel is bit 0x80 of byte 1; the top row's first pixel is
    // bit 0x80 of byte 0 of the last row.
    EXPECT_EQ(bmp.substr(62, 4), std::string("\x00\x80\x00\x00", 4));
    EXPECT_EQ(bmp.substr(62 + 8, 4), std::string("\x80\x00\x00\x00", 4));
}

TEST(Raster, PackedRowsHoldEveryPixelAtEveryWidth) {
    // Widths around the eight-pixel words, pixels set by a fixed pattern; each packed row
    // against the pixels one by one, the bits past the width 0.
    for (int w : {1, 7, 8, 9, 15, 16, 17, 63, 64, 65, 812}) {
        Raster r(w, 3);
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < w; ++x)
                if ((x * 7 + y * 3) % 5 < 2 || x == w - 1)
                    r.FillRect(x, y, 1, 1, kBlack);
        ASSERT_EQ(StoredBits(r), 1);
        const std::size_t rowBytes = (static_cast<std::size_t>(w) + 7) / 8;
        for (int y = 0; y < 3; ++y) {
            std::vector<std::uint8_t> row(rowBytes + 1, 0xAA);
            PackRow(r, y, row.data());
            EXPECT_EQ(row[rowBytes], 0xAA) << w; // nothing written past the row
            for (std::size_t x = 0; x < rowBytes * 8; ++x) {
                const bool set = (row[x / 8] >> (7 - x % 8)) & 1;
                const bool want = static_cast<int>(x) < w && r.Index(static_cast<int>(x), y) == 1;
                EXPECT_EQ(set, want) << "width " << w << " row " << y << " pixel " << x;
            }
        }
    }
    // Eight bits: the indices as they are.
    Raster c(5, 1);
    c.FillRect(1, 0, 1, 1, kRed);
    c.FillRect(3, 0, 2, 1, kBlue);
    std::vector<std::uint8_t> row(5);
    PackRow(c, 0, row.data());
    EXPECT_EQ(row, (std::vector<std::uint8_t>{0, 1, 0, 2, 2}));
}

TEST(Raster, BmpOfMoreColoursIsEightBit) {
    Raster r(3, 1);
    r.FillRect(0, 0, 1, 1, kBlack);
    r.FillRect(1, 0, 1, 1, kRed);
    const std::string bmp = WriteBmp(r);
    EXPECT_EQ(static_cast<unsigned char>(bmp[28]), 8);
    EXPECT_EQ(Le32(bmp, 46), 3u);       // colours used
    EXPECT_EQ(Le32(bmp, 10), 54u + 12); // palette of three
    EXPECT_EQ(bmp.substr(54, 12),
              std::string("\xFF\xFF\xFF\x00\x00\x00\x00\x00\x00\x00\xFF\x00", 12));
    EXPECT_EQ(bmp.substr(66, 4), std::string("\x01\x02\x00\x00", 4));
}

} // namespace
} // namespace vorn::print::barcode
