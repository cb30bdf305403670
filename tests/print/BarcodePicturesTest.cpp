#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "platform/clock.h"
#include "platform/dialogs.h"
#include "print/barcode/decoder_tools.h"
#include "print/barcode_pictures.h"
#include "shell/services.h"

namespace vorn::print {
namespace {

namespace bt = vorn::print::barcode::testing;
using print::barcode::Raster;

// A server in a scratch program folder with scripted dialogs and its temp folder.
struct Server {
    bt::ScratchDir dir;
    platform::ScriptedDialogs* dialogs = nullptr;
    std::unique_ptr<shell::Services> services;
    std::unique_ptr<BarcodePictures> pictures;

    Server() {
        auto d = std::make_unique<platform::ScriptedDialogs>(std::vector<std::string>{},
                                                             dir.File("transcript.txt"));
        dialogs = d.get();
        shell::Services::Options o;
        o.programFolder = dir.path();
        o.clock = std::make_unique<platform::ManualClock>();
        o.dialogs = std::move(d);
        services = std::make_unique<shell::Services>(std::move(o));
        EXPECT_TRUE(services->files().createFolder(services->tempPERC()));
        pictures = std::make_unique<BarcodePictures>(*services);
    }
    std::string temp(const std::string& name) const { return services->tempPERC() + name; }
    std::string native(const std::string& pathText) const {
        return services->files().native(pathText)->string();
    }
    bool exists(const std::string& pathText) const { return services->files().exists(pathText); }
    std::string transcript() const { return bt::ReadFile(dir.File("transcript.txt")); }
};

// Reads back a BMP the pictures wrote (bottom-up, 1 or 8 bits per pixel) into a raster.
Raster ReadBmp(const std::string& bytes) {
    auto u32 = [&](std::size_t at) {
        unsigned long v = 0;
        for (int i = 3; i >= 0; --i)
            v = v << 8 | static_cast<unsigned char>(bytes.at(at + i));
        return v;
    };
    EXPECT_EQ(bytes.substr(0, 2), "BM");
    EXPECT_EQ(u32(2), bytes.size());
    const int w = static_cast<int>(u32(18)), h = static_cast<int>(u32(22));
    const int bits = static_cast<unsigned char>(bytes.at(28));
    const std::size_t offset = u32(10);
    const std::size_t rowBytes = (static_cast<std::size_t>(w) * bits + 31) / 32 * 4;
    EXPECT_EQ(bytes.size(), offset + rowBytes * h);
    Raster r(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const std::size_t row = offset + static_cast<std::size_t>(h - 1 - y) * rowBytes;
            int index;
            if (bits == 1)
                index = (static_cast<unsigned char>(bytes.at(row + x / 8)) >> (7 - x % 8)) & 1;
            else
                index = static_cast<unsigned char>(bytes.at(row + x));
            const std::size_t p = 54 + 4 * static_cast<std::size_t>(index);
            const print::barcode::Rgb c{static_cast<std::uint8_t>(bytes[p + 2]),
                                        static_cast<std::uint8_t>(bytes[p + 1]),
                                        static_cast<std::uint8_t>(bytes[p])};
            if (!(c == print::barcode::kWhite))
                r.FillRect(x, y, 1, 1, c);
        }
    return r;
}

// The picture as a page shows it: with white around it, written for the decoders.
std::string Padded(const Raster& picture, int margin, const std::string& file) {
    Raster page(picture.Width() + 2 * margin, picture.Height() + 2 * margin);
    for (int y = 0; y < picture.Height(); ++y)
        for (int x = 0; x < picture.Width(); ++x)
            if (!(picture.Pixel(x, y) == print::barcode::kWhite))
                page.FillRect(x + margin, y + margin, 1, 1, picture.Pixel(x, y));
    bt::WriteFile(file, print::barcode::WriteBmp(page));
    return file;
}

TEST(BarcodePictures, CoverDataMatrixIsCentredAndReadable) {
    Server s;
    // Folder without its closing separator, name with a closing CR LF.
    std::string folder = s.services->tempPERC();
    folder.pop_back();
    ASSERT_EQ(s.pictures->dmCREA("JOB10107", folder, "dmcode_fp.bmp\r\n", s.pictures->picDM), 0);
    const std::string file = s.temp("dmcode_fp.bmp");
    ASSERT_TRUE(s.exists(file));
    const Raster pic = ReadBmp(*s.services->files().readAll(file));
    EXPECT_EQ(pic.Width(), 316);
    EXPECT_EQ(pic.Height(), 316);
    EXPECT_EQ(pic.Palette().size(), 2u);
    // "JOB10107": three letters and the pairs 10, 10 and a 7 in ASCII, 6 codewords: 14 x 14
    // with modules of 316 / 14 = 22 pixels and (316 - 308) / 2 = 4 pixels of margin.
    EXPECT_EQ(pic.Pixel(3, 3), print::barcode::kWhite);
    EXPECT_EQ(pic.Pixel(4, 4), print::barcode::kBlack);      // finder's top-left module
    EXPECT_EQ(pic.Pixel(4, 311), print::barcode::kBlack);    // bottom-left corner
    EXPECT_EQ(pic.Pixel(311, 311), print::barcode::kBlack);  // bottom-right
    EXPECT_EQ(pic.Pixel(4 + 22, 4), print::barcode::kWhite); // timing: light second module
    EXPECT_EQ(pic.Pixel(4 + 22 - 1, 4), print::barcode::kBlack);
    EXPECT_EQ(pic.Pixel(312, 312), print::barcode::kWhite);
    const std::string padded = Padded(pic, 40, s.dir.File("cover.bmp"));
    EXPECT_EQ(bt::DmtxRead(padded), "JOB10107");
    EXPECT_EQ(bt::ZXingReadBytes({padded}, "DataMatrix")[0], "JOB10107");
    EXPECT_EQ(s.transcript(), ""); // no box
}

TEST(BarcodePictures, CoverDataMatrixFailuresShowTheirBoxAndLeaveNoOldPicture) {
    Server s;
    struct Case {
        std::string text;
        std::int16_t result;
        std::string box;
    } cases[] = {
        {"   ", 1, "Non ci sono dati per creare il codice!"},
        {std::string(3117, 'A'), 2, "Troppi dati o dimensione matrice insufficiente!"},
        // A Base 256 run whose second length codeword the planner does not count, in front
        // of digits that fill the largest size exactly: the writer cannot place it.
        {std::string(250, '\xE9') + std::string(2611, '1'), 3, "Errore codificando i dati!"},
    };
    const std::string file = s.temp("dmcode_fp.bmp");
    std::string expected;
    for (const Case& c : cases) {
        ASSERT_EQ(s.pictures->dmCREA("OLD LETTER", s.services->tempPERC(), "dmcode_fp.bmp",
                                     s.pictures->picDM),
                  0);
        ASSERT_TRUE(s.exists(file));
        EXPECT_EQ(
            s.pictures->dmCREA(c.text, s.services->tempPERC(), "dmcode_fp.bmp", s.pictures->picDM),
            c.result);
        EXPECT_FALSE(s.exists(file)) << c.box; // another letter's code never stays
        expected += " | " + c.box + " | OK | OK\n";
    }
    EXPECT_EQ(s.transcript(), expected);
    ASSERT_EQ(s.dialogs->entries().size(), 3u);
    EXPECT_EQ(s.dialogs->entries()[0].box.buttons, platform::Buttons::OK);
}

TEST(BarcodePictures, PostcardDataMatrixIsRectangularWithQuietZone) {
    Server s;
    const std::string text =
        "AR1 30123456 MKT 37100 VR 00000 000001 0003 OXL 123456789012 00000 01 AB";
    const std::string file = s.temp("dm100001_temp.bmp");
    ASSERT_EQ(s.pictures->dmCREA_2(text, file, s.pictures->picDM2), 0);
    const Raster pic = ReadBmp(*s.services->files().readAll(file));
    EXPECT_EQ(pic.Width(), 632);
    EXPECT_EQ(pic.Height(), 316);
    // 16 x 48 with 2 modules of quiet zone: 52 x 20 modules of min(632/52, 316/20) = 12
    // pixels, centred at (4, 38); the symbol starts 2 modules in.
    EXPECT_EQ(pic.Pixel(4 + 24 - 1, 38 + 24), print::barcode::kWhite);
    EXPECT_EQ(pic.Pixel(4 + 24, 38 + 24), print::barcode::kBlack);
    EXPECT_EQ(pic.Pixel(4 + 24, 38 + 24 + 16 * 12 - 1), print::barcode::kBlack);
    EXPECT_EQ(pic.Pixel(4 + 24, 38 + 24 + 16 * 12), print::barcode::kWhite);
    // The quiet zone is part of the picture: the decoders read it as it is.
    EXPECT_EQ(bt::DmtxRead(s.native(file)), text);
    EXPECT_EQ(bt::ZXingReadBytes({s.native(file)}, "DataMatrix")[0], text);

    // A failure is silent and leaves no picture.
    EXPECT_EQ(s.pictures->dmCREA_2(std::string(200, 'x'), file, s.pictures->picDM2), 2);
    EXPECT_FALSE(s.exists(file));
    EXPECT_TRUE(s.dialogs->entries().empty());
}

TEST(BarcodePictures, Code39PictureIsTwoStackedCopiesCroppedToTheBars) {
    Server s;
    const std::string file = s.temp("bc100001_temp.bmp");
    s.services->files().writeAll(file, "stale");
    s.pictures->bcCode39("123456789012", file, s.pictures->pic39);
    const Raster pic = ReadBmp(*s.services->files().readAll(file));
    // "*123456789012*": 14 characters of 6 x 4 + 3 x 10 + 4 pixels; two lines of 117.
    EXPECT_EQ(pic.Width(), 14 * 58);
    EXPECT_EQ(pic.Height(), 2 * 117);
    EXPECT_EQ(s.pictures->pic39.Width(), 14 * 58); // the canvas keeps the size drawn
    EXPECT_EQ(pic.Pixel(0, 0), print::barcode::kBlack);
    EXPECT_EQ(pic.Pixel(0, 233), print::barcode::kBlack); // bars run through both lines
    const std::string padded = Padded(pic, 60, s.dir.File("c39.bmp"));
    EXPECT_EQ(bt::ZbarRead(padded), "CODE-39:123456789012");
    EXPECT_EQ(bt::ZXingReadBytes({padded}, "Code39")[0], "123456789012");

    // A longer code than the canvas was still gets all its bars.
    s.pictures->bcCode39("ABCDEFGHIJKLMNOPQRST", file, s.pictures->pic39);
    const Raster wide = ReadBmp(*s.services->files().readAll(file));
    EXPECT_EQ(wide.Width(), 22 * 58);
    EXPECT_EQ(bt::ZbarRead(Padded(wide, 60, s.dir.File("c39b.bmp"))),
              "CODE-39:ABCDEFGHIJKLMNOPQRST");
}

TEST(BarcodePictures, ItfText) {
    struct Case {
        std::string digits;
        bool check;
        std::string text;
        std::string digitsAfter;
    } cases[] = {
        {"", false, "", ""},
        {"", true, "", ""},
        {"12a4", true, "", "12a4"},
        {"12345678901", false, "", "12345678901"}, // odd
        {"123456789012", false, "\xC9-CYo{-\xCA", "123456789012"},
        {"94", false, "\xC9\xC3\xCA", "94"}, // 94 is 195
        {"93", false, "\xC9~\xCA", "93"},    // 93 is 126
        {"99", false, "\xC9\xC8\xCA", "99"},
        {"00", false, "\xC9!\xCA", "00"},
        // S = 3 x (6 + 7 + 8 + 9) + (2 + 1 + 0) = 93: check digit 7, then eight digits.
        {"9081726", true, "\xC9{rid\xCA", "90817267"},
        {"12", true, "", "123"}, // odd after the check digit
    };
    for (const Case& c : cases) {
        std::string digits = c.digits;
        EXPECT_EQ(bcodeITF(digits, c.check), c.text) << c.digits;
        EXPECT_EQ(digits, c.digitsAfter) << c.digits;
    }
    std::string twelve = "123456789012";
    EXPECT_EQ(bcodeITF(twelve, false).size(), 8u);
}

TEST(BarcodePictures, ItfPictureOfTheTrackingCode) {
    Server s;
    const std::string file = s.temp("bcode_fp.bmp");
    s.pictures->bcodeITFPICTURE("123456789012", s.pictures->picBCOD, file);
    const Raster pic = ReadBmp(*s.services->files().readAll(file));
    EXPECT_EQ(pic.Width(), 117 * 5); // start 4, six pairs of 18, stop 5 narrow widths
    EXPECT_EQ(pic.Height(), 206);
    const std::string padded = Padded(pic, 60, s.dir.File("itf.bmp"));
    EXPECT_EQ(bt::ZbarRead(padded), "I2/5:123456789012");
    EXPECT_EQ(bt::ZXingReadBytes({padded}, "ITF")[0], "123456789012");

    // An 11-digit code has no ITF text: the picture shows no bars.
    s.pictures->bcodeITFPICTURE("12345678901", s.pictures->picBCOD, file);
    const Raster empty = ReadBmp(*s.services->files().readAll(file));
    EXPECT_EQ(empty.Height(), 206);
    for (int x = 0; x < empty.Width(); ++x)
        EXPECT_EQ(empty.Pixel(x, 100), print::barcode::kWhite);
    int exit = 0;
    EXPECT_EQ(bt::ZbarRead(Padded(empty, 60, s.dir.File("none.bmp")), &exit), "");
    EXPECT_EQ(exit, 4); // nothing found
}

TEST(BarcodePictures, Code128Text) {
    struct Case {
        std::string in, out;
    } cases[] = {
        {"5090", "\xD2Rz:\xD3"},
        {"", ""},
        {"caff\xE8", ""},
        {"A\tB", ""},
        {"ABC", "\xD1"
                "ABC!\xD3"},
        // Four digits then one: start C, 12 34, code B, "5".
        {"12345", std::string("\xD2,B\xCD"
                              "5") +
                      static_cast<char>(32 + (105 + 12 + 34 * 2 + 100 * 3 + 21 * 4) % 103) +
                      "\xD3"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(bcodeCODE128(c.in), c.out) << c.in;
    // Character 203 passes through in code set B.
    const std::string shifted = bcodeCODE128("A\xCB"
                                             "B");
    EXPECT_EQ(shifted.substr(0, 4), "\xD1"
                                    "A\xCB"
                                    "B");
}

TEST(BarcodePictures, Code128TextsScanAsTheirInput) {
    // The prepared texts, painted by the Code 128 font stand-in, read back as the input.
    const std::vector<std::string> inputs = {"5090",         "ABC123456", "Order 2026-0042",
                                             "1234567890",   "x1234y",    "12345",
                                             "AB12CD3456EF", "~!{}|",     "99999999"};
    bt::ScratchDir dir;
    std::vector<std::string> files, found(inputs.size());
    const print::barcode::BarFontSize size{2, 0, 80};
    for (std::size_t i = 0; i < inputs.size(); ++i) {
        const std::string text = bcodeCODE128(inputs[i]);
        const print::barcode::TextExtent e =
            print::barcode::MeasureBarText(print::barcode::BarFont::Code128, text, size);
        Raster page(e.width + 48, e.height + 48);
        print::barcode::DrawBarText(page, 24, 24, print::barcode::BarFont::Code128, text, size);
        files.push_back(dir.File("c128_" + std::to_string(i) + ".bmp"));
        bt::WriteFile(files.back(), print::barcode::WriteBmp(page));
    }
    bt::ParallelFor(static_cast<int>(inputs.size()),
                    [&](int i) { found[i] = bt::ZbarRead(files[i]); });
    for (std::size_t i = 0; i < inputs.size(); ++i)
        EXPECT_EQ(found[i], "CODE-128:" + inputs[i]);
}

TEST(BarcodePictures, RotatedDrawing) {
    // A 4 x 2 source, every pixel its own colour.
    Bitmap32 source(4, 2);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x)
            source.at(x, y) = 0x010000u * (10 + x) + 0x000100u * (20 + y) + 7;

    // No rotation, no zoom, full opacity: the square of side floor(sqrt(20)) = 4 centred at
    // (10, 10) copies the source where the bilinear neighbours exist (x <= 2, y <= 0).
    Bitmap32 target(20, 20, 0xFFFFFF);
    drawROTATED(target, 0.0, 10, 10, 4, 2, source, 0xABCDEF, 1.0, 1.0);
    // Square left/top = 10 - 2 = 8; offsets (4 - 4) / 2 = 0 and (4 - 2) / 2 = 1.
    EXPECT_EQ(target.at(8, 9), source.at(0, 0));
    EXPECT_EQ(target.at(10, 9), source.at(2, 0));
    EXPECT_EQ(target.at(11, 9), 0xFFFFFFu); // x = 3: no right neighbour
    EXPECT_EQ(target.at(8, 10), 0xFFFFFFu); // y = 1: no lower neighbour
    EXPECT_EQ(target.at(8, 8), 0xFFFFFFu);  // above the source

    // Half opacity mixes with the background; the transparent colour shows it.
    Bitmap32 half(20, 20, 0x000000);
    Bitmap32 flat(4, 2, 0xC8C8C8);
    flat.at(1, 0) = 0x123456;
    drawROTATED(half, 0.0, 10, 10, 4, 2, flat, 0x123456, 0.5, 1.0);
    EXPECT_EQ(half.at(8, 9), 0x646464u); // 200 mixed half and half with 0
    EXPECT_EQ(half.at(9, 9), 0x000000u); // the transparent pixel

    // Zoom 2: the square is floor(sqrt(18)) x 2 = 8 wide at (6, 6), offsets (8 - 3) / 2 = 2;
    // its pixel (2, 2) reads the source at (0.75, 0.75), a quarter of the black column and
    // three quarters of the grey one.
    Bitmap32 zoomed(20, 20, 0xFFFFFF);
    Bitmap32 three(3, 3, 0xC8C8C8);
    for (int y = 0; y < 3; ++y)
        three.at(0, y) = 0;
    drawROTATED(zoomed, 0.0, 10, 10, 3, 3, three, 0x123456, 1.0, 2.0);
    EXPECT_EQ(zoomed.at(8, 8), 0x969696u);

    // A quarter turn around the centre: side floor(sqrt(128)) = 11 at (3, 3), offsets 1;
    // target pixel (i, j) reads x = 4 - (j - 5), y = (i - 5) + 4, so the red source pixel
    // (2, 1) appears at (3 + 2, 3 + 7) instead of (3 + 3, 3 + 2).
    Bitmap32 turned(16, 16, 0x777777), straight(16, 16, 0x777777);
    Bitmap32 solid(8, 8, 0x000000);
    solid.at(2, 1) = 0xFF0000;
    drawROTATED(turned, std::acos(-1.0) / 2, 8, 8, 8, 8, solid, 0x123456, 1.0, 1.0);
    drawROTATED(straight, 0.0, 8, 8, 8, 8, solid, 0x123456, 1.0, 1.0);
    EXPECT_EQ(turned.at(5, 10), 0xFF0000u);
    EXPECT_EQ(straight.at(6, 5), 0xFF0000u);
    EXPECT_NE(turned.at(6, 5), 0xFF0000u);
}

} // namespace
} // namespace vorn::print
