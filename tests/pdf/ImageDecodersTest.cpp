// Raster decoders on the committed fixtures, hand-made edge cases, and damaged input.
#include <gtest/gtest.h>

#include "image_test_util.h"
#include "pdf/inflate.h"

using namespace vorn::pdf;
using namespace vorn::pdf::test;

namespace {

// Runs the BMP, Targa, GIF, PNG and JPEG decoders over fixture files and hand-built bytes and
// checks the DecodeResult that comes back. Three outcomes are told apart: an image with
// errorNumber 0, a refusal with no image and errorNumber 0, and a failure with no image and a
// nonzero number. DecodeFixture picks the decoder from the file extension; tests that need altered
// bytes call a decoder directly. BMP, Targa and GIF images hold unpacked samples, while PNG and
// JPEG images keep their compressed data and name a filter.
DecodeResult DecodeFixture(const std::string& name, std::int32_t frame = 1,
                           std::optional<RgbKey> key = std::nullopt) {
    const auto bytes = ReadBytes(FixturePath(name));
    const std::string ext = name.substr(name.rfind('.') + 1);
    if (ext == "jpg")
        return DecodeJpeg(bytes);
    if (ext == "png")
        return DecodePng(bytes);
    if (ext == "tga")
        return DecodeTga(bytes);
    if (ext == "bmp")
        return DecodeBmp(bytes, key);
    // Any extension not matched above ends here. The frame number reaches only this decoder and
    // the colour key only DecodeBmp; for other formats they are ignored.
    return DecodeGif(bytes, frame);
}

} // namespace

TEST(ImageDecoders, DecodedFixturesShowTheSourcePixels) {
    struct Case {
        const char* file;
        std::int32_t frame;
        const char* truth;
        ColorModel model;
        int bits;
        ImageKind kind;
    };
    // For BMP the bits column is the depth after decoding, so the 16 and 32-bit files expect 24.
    // In a GIF it can differ by frame: gif_frames.gif gives 8 for frame 1 and 4 for frame 2.
    const Case cases[] = {
        {"bmp_1.bmp", 1, "bmp_1.ppm", ColorModel::Bmp, 1, ImageKind::Bmp},
        {"bmp_4.bmp", 1, "bmp_4.ppm", ColorModel::Bmp, 4, ImageKind::Bmp},
        {"bmp_8.bmp", 1, "bmp_8.ppm", ColorModel::Bmp, 8, ImageKind::Bmp},
        {"bmp_8_v5.bmp", 1, "bmp_8_v5.ppm", ColorModel::Bmp, 8, ImageKind::Bmp},
        {"bmp_16.bmp", 1, "bmp_16.ppm", ColorModel::Bmp, 24, ImageKind::Bmp},
        {"bmp_24.bmp", 1, "bmp_24.ppm", ColorModel::Bmp, 24, ImageKind::Bmp},
        {"bmp_24_topdown.bmp", 1, "bmp_24_topdown.ppm", ColorModel::Bmp, 24, ImageKind::Bmp},
        {"bmp_32.bmp", 1, "bmp_32.ppm", ColorModel::Bmp, 24, ImageKind::Bmp},
        {"bmp_rle8.bmp", 1, "bmp_rle8.ppm", ColorModel::Bmp, 8, ImageKind::Bmp},
        {"bmp_rle4.bmp", 1, "bmp_rle4.ppm", ColorModel::Bmp, 4, ImageKind::Bmp},
        {"bmp_rle4_odd.bmp", 1, "bmp_rle4_odd.ppm", ColorModel::Bmp, 4, ImageKind::Bmp},
        {"tga_24.tga", 1, "tga_24.ppm", ColorModel::Targa, 24, ImageKind::Targa},
        {"tga_rle24.tga", 1, "tga_rle24.ppm", ColorModel::Targa, 24, ImageKind::Targa},
        {"tga_24_topleft.tga", 1, "tga_24_topleft.ppm", ColorModel::Targa, 24, ImageKind::Targa},
        {"tga_32.tga", 1, "tga_32.ppm", ColorModel::Targa, 32, ImageKind::Targa},
        {"tga_rle32.tga", 1, "tga_rle32.ppm", ColorModel::Targa, 32, ImageKind::Targa},
        {"gif_plain.gif", 1, "gif_plain.ppm", ColorModel::Gif, 8, ImageKind::Gif},
        {"gif_interlaced.gif", 1, "gif_interlaced.ppm", ColorModel::Gif, 8, ImageKind::Gif},
        {"gif_4bit.gif", 1, "gif_4bit.ppm", ColorModel::Gif, 4, ImageKind::Gif},
        {"gif_1bit.gif", 1, "gif_1bit.ppm", ColorModel::Gif, 1, ImageKind::Gif},
        {"gif_frames.gif", 1, "gif_frames_1.ppm", ColorModel::Gif, 8, ImageKind::Gif},
        {"gif_frames.gif", 2, "gif_frames_2.ppm", ColorModel::Gif, 4, ImageKind::Gif},
        {"gif_large.gif", 1, "gif_large.ppm", ColorModel::Gif, 2, ImageKind::Gif},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const DecodeResult r = DecodeFixture(c.file, c.frame);
        ASSERT_EQ(r.errorNumber, 0);
        ASSERT_TRUE(r.image.has_value());
        EXPECT_EQ(r.image->model, c.model);
        EXPECT_EQ(r.image->bits, c.bits);
        EXPECT_EQ(r.image->kind, c.kind);
        EXPECT_EQ(r.image->frame, c.frame);
        EXPECT_TRUE(r.image->filter.empty());
        EXPECT_TRUE(Render(*r.image) == ReadPpm(ReadBytes(FixturePath(c.truth))));
    }
}

TEST(ImageDecoders, IndexedPalettesAreSizedForTheirIndexWidth) {
    // 8-bit tables fill 768 bytes and 4-bit ones 48, so that hival 2^bits - 1 is backed.
    EXPECT_EQ(DecodeFixture("gif_4bit.gif").image->palette.size(), 48u);
    EXPECT_EQ(DecodeFixture("gif_plain.gif").image->palette.size(), 768u);
    EXPECT_EQ(DecodeFixture("gif_1bit.gif").image->palette.size(), 6u);
    EXPECT_EQ(DecodeFixture("bmp_8.bmp").image->palette.size(), 768u);
    EXPECT_EQ(DecodeFixture("bmp_rle4.bmp").image->palette.size(), 48u);
    EXPECT_TRUE(DecodeFixture("bmp_24.bmp").image->palette.empty());
}

TEST(ImageDecoders, ColourKeys) {
    // A mask is a low and a high bound per component, each followed by a space. An indexed or gray
    // image needs one pair and an RGB one three, so the red key on bmp_24.bmp gives "255 255 0 0 0
    // 0 ".
    EXPECT_EQ(DecodeFixture("gif_plain.gif").image->mask, "0 0 ");
    EXPECT_EQ(DecodeFixture("gif_frames.gif", 2).image->mask, "9 9 ");
    auto gif = ReadBytes(FixturePath("gif_1bit.gif"));
    EXPECT_EQ(DecodeGif(gif, 1).image->mask, "1 1 ");
    gif[11] = 5; // background beyond the 1-bit indices
    EXPECT_EQ(DecodeGif(gif, 1).image->mask, "");
    EXPECT_EQ(DecodeFixture("png_pal_trns.png").image->mask, "5 5 ");
    EXPECT_EQ(DecodeFixture("png_gray_trns.png").image->mask, "108 108 ");
    EXPECT_EQ(DecodeFixture("png_rgb8.png").image->mask, "");
    EXPECT_EQ(DecodeFixture("bmp_24.bmp", 1, RgbKey{255, 0, 0}).image->mask, "255 255 0 0 0 0 ");
    EXPECT_EQ(DecodeFixture("bmp_24.bmp").image->mask, "");
    // On an indexed image the key has to become a palette index. This one yields no mask, while
    // white in the hand-built file below becomes index 255.
    EXPECT_EQ(DecodeFixture("bmp_8.bmp", 1, RgbKey{1, 2, 3}).image->mask, "");

    // An 8-bit BMP of width 5 (rows padded to 8 bytes) with white at index 255: five index
    // bytes per row, and the key white gives the mask 255 255.
    std::vector<std::uint8_t> bmp = {'B', 'M'};
    const auto le32 = [&](std::uint32_t v) {
        for (int i = 0; i < 4; ++i)
            bmp.push_back(std::uint8_t(v >> (8 * i)));
    };
    const auto le16 = [&](std::uint16_t v) {
        bmp.push_back(std::uint8_t(v));
        bmp.push_back(std::uint8_t(v >> 8));
    };
    // The comma operator runs these left to right, so the fields land in file order. The last
    // value is the offset of the pixels: 14 bytes of file header, 40 of info header and 256
    // palette entries of 4 bytes make 1078.
    le32(0), le16(0), le16(0), le32(54 + 1024);
    le32(40), le32(5), le32(2), le16(1), le16(8), le32(0), le32(0), le32(0), le32(0), le32(0),
        le32(0);
    // Entries are stored blue, green, red, reserved. Red is 0 for every index except 255, so white
    // occurs once and the key can match no other index.
    for (int i = 0; i < 256; ++i) {
        const std::uint8_t v = i == 255 ? 255 : std::uint8_t(i);
        bmp.insert(bmp.end(), {v, v, std::uint8_t(i == 255 ? 255 : 0), 0});
    }
    bmp.insert(bmp.end(), {1, 2, 3, 4, 255, 9, 9, 9, 5, 6, 7, 8, 255, 9, 9, 9});
    const DecodeResult r = DecodeBmp(bmp, RgbKey{255, 255, 255});
    ASSERT_TRUE(r.image);
    EXPECT_EQ(r.image->mask, "255 255 ");
    // Each 8-byte stored row loses its three padding bytes, the 9s, and the rows stay in file
    // order: 5 pixels of 8 bits take (40 + 7) / 8 = 5 bytes.
    EXPECT_EQ(r.image->samples, (std::vector<std::uint8_t>{1, 2, 3, 4, 255, 5, 6, 7, 8, 255}));
}

TEST(ImageDecoders, JpegHeaderAndEmbedding) {
    struct Case {
        const char* file;
        int width, height, bits;
        const char* space;
    };
    // Bits here count the components together, 8 for each, so 3 give 24 and 4 give 32. PNG below
    // counts one component: an 8-bit RGB file reports 8.
    const Case cases[] = {
        {"jpeg_600x300.jpg", 600, 300, 24, "DeviceRGB"},
        {"jpeg_progressive.jpg", 600, 300, 24, "DeviceRGB"},
        {"jpeg_app1.jpg", 600, 300, 24, "DeviceRGB"},
        {"jpeg_cmyk.jpg", 40, 20, 32, "DeviceCMYK"},
        {"jpeg_gray.jpg", 30, 10, 8, "DeviceGray"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const auto bytes = ReadBytes(FixturePath(c.file));
        const DecodeResult r = DecodeJpeg(bytes);
        ASSERT_TRUE(r.image);
        EXPECT_EQ(r.image->width, c.width);
        EXPECT_EQ(r.image->height, c.height);
        EXPECT_EQ(r.image->bits, c.bits);
        EXPECT_EQ(r.image->colorSpace, c.space);
        EXPECT_EQ(r.image->filter, "/DCTDecode ");
        EXPECT_EQ(r.image->model, ColorModel::Jpeg);
        EXPECT_EQ(r.image->samples, bytes);
    }
    // Leading bytes before the start-of-image marker are allowed; the whole file is embedded.
    auto shifted = ReadBytes(FixturePath("jpeg_gray.jpg"));
    shifted.insert(shifted.begin(), {0, 1, 2});
    ASSERT_TRUE(DecodeJpeg(shifted).image);
    EXPECT_EQ(DecodeJpeg(shifted).image->samples, shifted);
    // No marker, or a frame header in the last ten bytes: no image, no error.
    const std::vector<std::uint8_t> none(100, 0xAB);
    EXPECT_FALSE(DecodeJpeg(none).image);
    EXPECT_EQ(DecodeJpeg(none).errorNumber, 0);
    // Twelve bytes with the frame header marker FF C0 at offset 2, exactly ten bytes before the
    // end.
    const std::vector<std::uint8_t> late = {0xFF, 0xD8, 0xFF, 0xC0, 0, 11, 8, 0, 10, 0, 10, 3};
    EXPECT_FALSE(DecodeJpeg(late).image);
}

TEST(ImageDecoders, PngVariants) {
    struct Case {
        const char* file;
        ColorModel model;
        int bits;
        const char* space;
        std::size_t paletteBytes;
    };
    // At three bytes an entry, the 600 bytes of png_pal8.png are 200 entries; a PNG palette is not
    // filled up to 768 bytes as the 8-bit GIF and BMP ones are.
    const Case cases[] = {
        {"png_gray1.png", ColorModel::Png, 1, "DeviceGray", 0},
        {"png_gray8.png", ColorModel::Png, 8, "DeviceGray", 0},
        {"png_rgb8.png", ColorModel::Png, 8, "DeviceRGB", 0},
        {"png_pal2.png", ColorModel::PngIndexed, 2, "", 12},
        {"png_pal8.png", ColorModel::PngIndexed, 8, "", 600},
        {"png_pal_trns.png", ColorModel::PngIndexed, 4, "", 48},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const DecodeResult r = DecodeFixture(c.file);
        ASSERT_TRUE(r.image);
        EXPECT_EQ(r.image->model, c.model);
        EXPECT_EQ(r.image->bits, c.bits);
        EXPECT_EQ(r.image->colorSpace, c.space);
        EXPECT_EQ(r.image->palette.size(), c.paletteBytes);
        EXPECT_EQ(r.image->filter, "/FlateDecode");
        EXPECT_EQ(r.image->width, 13);
        EXPECT_EQ(r.image->height, 10);
    }
    // Three IDAT chunks are joined into the one zlib stream of the single-chunk file.
    EXPECT_EQ(DecodeFixture("png_rgb8_3idat.png").image->samples,
              DecodeFixture("png_rgb8.png").image->samples);
    // Refused variants record nothing; a cut stream is damage.
    for (const char* refused : {"png_gray16.png", "png_rgba.png", "png_interlaced.png"}) {
        const DecodeResult r = DecodeFixture(refused);
        EXPECT_FALSE(r.image) << refused;
        EXPECT_EQ(r.errorNumber, 0) << refused;
    }
    EXPECT_FALSE(DecodeFixture("png_truncated.png").image);
    // A cut zlib stream reports 321, as does the undefined GIF code further down; the files cut
    // short in RefusalsAndErrors report 9.
    EXPECT_EQ(DecodeFixture("png_truncated.png").errorNumber, 321);
}

TEST(ImageDecoders, RefusalsAndErrors) {
    const std::vector<std::uint8_t> text = {'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l',
                                            'd', '!', '!', '!', '!', '!', '!', '!', '!', '!'};
    EXPECT_EQ(DecodeBmp(text, std::nullopt).errorNumber, 53); // no "BM"
    EXPECT_FALSE(DecodeGif(text, 1).image);
    EXPECT_EQ(DecodeGif(text, 1).errorNumber, 0);
    EXPECT_FALSE(DecodePng(text).image);
    EXPECT_EQ(DecodePng(text).errorNumber, 0);
    // A signature followed by too little is damage.
    for (const char* file : {"png_gray8.png", "gif_plain.gif"}) {
        auto cut = ReadBytes(FixturePath(file));
        // Ten bytes keep the signature whole, 8 bytes for PNG and 6 for GIF, but end before the
        // PNG header chunk or the 13 bytes up to the GIF colour table are complete.
        cut.resize(10);
        EXPECT_EQ((file[0] == 'p' ? DecodePng(cut) : DecodeGif(cut, 1)).errorNumber, 9) << file;
    }

    // A frame that does not exist gives no image and no error; a file cut before its trailer
    // is damage.
    EXPECT_FALSE(DecodeFixture("gif_frames.gif", 3).image);
    EXPECT_EQ(DecodeFixture("gif_frames.gif", 3).errorNumber, 0);
    auto gif = ReadBytes(FixturePath("gif_frames.gif"));
    gif.resize(gif.size() - 40);
    EXPECT_EQ(DecodeGif(gif, 2).errorNumber, 9);

    // Targa: only types 2 and 10, depths 24 and 32, and 32 bits with descriptor 8.
    auto tga = ReadBytes(FixturePath("tga_32.tga"));
    // 0x28 is descriptor 8 with the top-origin bit 0x20 added.
    tga[17] = 0x28;
    EXPECT_FALSE(DecodeTga(tga).image);
    // Puts the descriptor back, so that the image type changed next is the only reason left for a
    // refusal.
    tga[17] = 8;
    tga[2] = 1;
    EXPECT_FALSE(DecodeTga(tga).image);
    EXPECT_EQ(DecodeTga(tga).errorNumber, 0);

    // BMP: bit fields (compression 3) are not supported; pixel data cut short is damage.
    auto bmp = ReadBytes(FixturePath("bmp_32.bmp"));
    // Low byte of the compression field: 14 bytes of file header and 16 of info header come before
    // it.
    bmp[30] = 3;
    EXPECT_FALSE(DecodeBmp(bmp, std::nullopt).image);
    EXPECT_EQ(DecodeBmp(bmp, std::nullopt).errorNumber, 0);
    bmp = ReadBytes(FixturePath("bmp_24.bmp"));
    bmp.resize(bmp.size() - 50);
    EXPECT_EQ(DecodeBmp(bmp, std::nullopt).errorNumber, 9);

    // Sizes beyond the limit are refused before anything is allocated.
    DecodeLimits small;
    // Both fixtures decode under the default limits in the first test, so error 7 here comes from
    // the 100-pixel limit alone.
    small.maxPixels = 100;
    EXPECT_EQ(DecodeTga(ReadBytes(FixturePath("tga_24.tga")), small).errorNumber, 7);
    EXPECT_EQ(DecodeGif(ReadBytes(FixturePath("gif_large.gif")), 1, small).errorNumber, 7);
}

// The image record numbers frames in 16 bits: the last frame it can number decodes, the next
// one is an overflow (error 6) and gives no image.
TEST(ImageDecoders, GifFramesPastTheRecordsRangeAreAnOverflow) {
    // 2 x 1 screen, 2-entry table; each frame: minimum code size 2, clear, 0, 0, end.
    std::vector<std::uint8_t> gif = {'G',  'I', 'F', '8', '9', 'a', 2,   0,   1,  0,
                                     0x80, 0,   0,   0,   0,   0,   255, 255, 255};
    // Codes are 3 bits wide, lowest bit first: 0x04 0x0A gives 4 (clear), 0, 0 and 5 (end). The
    // two pixels at 1 bit each fill one byte, hence the single 0 expected as samples.
    const std::vector<std::uint8_t> frame = {',', 0, 0, 0, 0, 2, 0, 1, 0, 0, 2, 2, 0x04, 0x0A, 0};
    // Frame 32768 has to exist: a number past the last frame gives error 0, so with fewer frames
    // the overflow case would be answered as a missing frame. 32767 is the largest signed 16-bit
    // number.
    for (int i = 0; i < 32768; ++i)
        gif.insert(gif.end(), frame.begin(), frame.end());
    gif.push_back(';');
    const struct {
        std::int32_t frame;
        bool image;
        std::int32_t error;
    } cases[] = {{1, true, 0}, {32767, true, 0}, {32768, false, 6}};
    for (const auto& c : cases) {
        const DecodeResult r = DecodeGif(gif, c.frame);
        EXPECT_EQ(r.image.has_value(), c.image) << c.frame;
        EXPECT_EQ(r.errorNumber, c.error) << c.frame;
        if (r.image) {
            EXPECT_EQ(r.image->frame, c.frame);
            EXPECT_EQ(r.image->samples, std::vector<std::uint8_t>{0});
        }
    }
}

TEST(ImageDecoders, GifWithAnUndefinedCodeIsDamage) {
    // 2 x 1 screen, 2-entry table, minimum code size 2: clear (4), then code 7, which is
    // beyond the next free code (6).
    const std::vector<std::uint8_t> gif = {'G', 'I', 'F', '8', '9', 'a', 2,   0,    1, 0,  0x80, 0,
                                           0,   0,   0,   0,   255, 255, 255, ',',  0, 0,  0,    0,
                                           2,   0,   1,   0,   0,   2,   1,   0x3C, 0, ';'};
    // The one data byte 0x3C is 00111100 in binary. Read in 3-bit codes from the low end it gives
    // 100, which is 4, then 111, which is 7; the last two bits make no full code.
    const DecodeResult r = DecodeGif(gif, 1);
    EXPECT_FALSE(r.image);
    EXPECT_EQ(r.errorNumber, 321);
}

TEST(ImageDecoders, DamagedFilesNeverReadOutside) {
    // Every prefix of every fixture, and a sweep of byte flips: the decoders answer without
    // crashing (AddressSanitizer builds check the reads), and an image they do answer has the
    // sample count of its size.
    const char* files[] = {"bmp_4.bmp",      "bmp_rle8.bmp",     "bmp_rle4_odd.bmp",
                           "bmp_16.bmp",     "tga_rle32.tga",    "gif_interlaced.gif",
                           "gif_frames.gif", "png_pal_trns.png", "jpeg_gray.jpg"};
    for (const char* file : files) {
        const auto bytes = ReadBytes(FixturePath(file));
        const auto check = [&](const std::vector<std::uint8_t>& data) {
            // Each input goes to all five decoders whatever its format, so signature mismatches
            // are covered too. Asking for GIF frame 2 makes that decoder get past a first frame
            // before it can answer.
            const DecodeResult rs[] = {DecodeBmp(data, RgbKey{}), DecodeTga(data),
                                       DecodeGif(data, 2), DecodePng(data), DecodeJpeg(data)};
            for (const auto& r : rs) {
                // PNG and JPEG samples are compressed, so their length does not follow from width
                // and height.
                if (!r.image || r.image->model == ColorModel::Jpeg ||
                    r.image->filter == "/FlateDecode")
                    continue;
                const auto& img = *r.image;
                // Targa samples take three bytes a pixel even when bits is 32. Other rows are
                // rounded up to whole bytes: 5 pixels of 4 bits are 20 bits, and (20 + 7) / 8 = 3.
                // Widening to size_t first keeps a huge damaged width from overflowing int.
                const std::size_t row = img.model == ColorModel::Targa
                                            ? std::size_t(img.width) * 3
                                            : (std::size_t(img.width) * img.bits + 7) / 8;
                // ASSERT leaves only this lambda, so the loops below go on with the next input
                // after a failure.
                ASSERT_EQ(img.samples.size(), row * img.height) << file;
            }
        };
        // Starts with the empty input and ends one byte short of the whole file. Each prefix is
        // copied to a vector of its own length, so a read past the cut falls outside its elements.
        for (std::size_t n = 0; n < bytes.size(); ++n)
            check(std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + n));
        for (std::size_t i = 0; i < bytes.size(); i += 3) {
            // A new copy for each position keeps the damage to one byte. XOR with 0xA5 is sure to
            // change that byte, and 0xFF then overwrites it, so the two checks do not build on
            // each other.
            auto mutated = bytes;
            mutated[i] ^= 0xA5;
            check(mutated);
            mutated[i] = 0xFF;
            check(mutated);
        }
    }
}
