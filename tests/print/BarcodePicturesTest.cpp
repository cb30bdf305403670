#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "pdf/vbpdf.h"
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
    bool exists(const std::string& pathText) const { return services->files().exists(pathText); }
    std::string transcript() const { return bt::ReadFile(dir.File("transcript.txt")); }
};

// The picture saved in memory under the path, as a raster (a failure when there is none).
Raster Saved(const Server& s, const std::string& path) {
    const pdf::MemoryImage* m = s.pictures->picture(path);
    EXPECT_NE(m, nullptr) << path;
    if (!m)
        return Raster(0, 0);
    EXPECT_TRUE(m->bits == 1 || m->bits == 8);
    const std::size_t rowBytes = (static_cast<std::size_t>(m->width) * m->bits + 7) / 8;
    EXPECT_EQ(m->rows.size(), rowBytes * m->height);
    Raster r(m->width, m->height);
    for (int y = 0; y < m->height; ++y)
        for (int x = 0; x < m->width; ++x) {
            const std::uint8_t byte = m->rows.at(y * rowBytes + (m->bits == 1 ? x / 8 : x));
            const std::size_t index = m->bits == 1 ? (byte >> (7 - x % 8)) & 1 : byte;
            const std::size_t p = 3 * index;
            const print::barcode::Rgb c{m->palette.at(p), m->palette.at(p + 1),
                                        m->palette.at(p + 2)};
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
    ASSERT_NE(s.pictures->picture(file), nullptr);
    EXPECT_FALSE(s.exists(file)); // held in memory, nothing written to the scratch folder
    EXPECT_EQ(s.pictures->picture(file)->bits, 1);
    const Raster pic = Saved(s, file);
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
        ASSERT_NE(s.pictures->picture(file), nullptr);
        EXPECT_EQ(
            s.pictures->dmCREA(c.text, s.services->tempPERC(), "dmcode_fp.bmp", s.pictures->picDM),
            c.result);
        EXPECT_EQ(s.pictures->picture(file), nullptr) << c.box; // another letter's code never stays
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
    const Raster pic = Saved(s, file);
    EXPECT_EQ(pic.Width(), 632);
    EXPECT_EQ(pic.Height(), 316);
    // 16 x 48 with 2 modules of quiet zone: 52 x 20 modules of min(632/52, 316/20) = 12
    // pixels, centred at (4, 38); the symbol starts 2 modules in.
    EXPECT_EQ(pic.Pixel(4 + 24 - 1, 38 + 24), print::barcode::kWhite);
    EXPECT_EQ(pic.Pixel(4 + 24, 38 + 24), print::barcode::kBlack);
    EXPECT_EQ(pic.Pixel(4 + 24, 38 + 24 + 16 * 12 - 1), print::barcode::kBlack);
    EXPECT_EQ(pic.Pixel(4 + 24, 38 + 24 + 16 * 12), print::barcode::kWhite);
    // The quiet zone is part of the picture: the decoders read it as it is.
    const std::string asIs = Padded(pic, 0, s.dir.File("dm2.bmp"));
    EXPECT_EQ(bt::DmtxRead(asIs), text);
    EXPECT_EQ(bt::ZXingReadBytes({asIs}, "DataMatrix")[0], text);

    // A failure is silent and leaves no picture.
    EXPECT_EQ(s.pictures->dmCREA_2(std::string(200, 'x'), file, s.pictures->picDM2), 2);
    EXPECT_EQ(s.pictures->picture(file), nullptr);
    EXPECT_TRUE(s.dialogs->entries().empty());
}

TEST(BarcodePictures, Code39PictureIsTwoStackedCopiesCroppedToTheBars) {
    Server s;
    const std::string file = s.temp("bc100001_temp.bmp");
    s.pictures->bcCode39("123456789012", file, s.pictures->pic39);
    const Raster pic = Saved(s, file);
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
    const Raster wide = Saved(s, file);
    EXPECT_EQ(wide.Width(), 22 * 58);
    EXPECT_EQ(bt::ZbarRead(Padded(wide, 60, s.dir.File("c39b.bmp"))),
              "CODE-39:ABCDEFGHIJKLMNOPQRST");
}

TEST(BarcodePictures, APictureInMemoryDrawsAsItsBmpFileDid) {
    // Every stored form, each drawn twice (the second time from the document's cache), once
    // from memory and once from the BMP file the pictures used to be saved as: the documents
    // are the same bytes.
    Server s;
    ASSERT_EQ(s.pictures->dmCREA("JOB10107", s.services->tempPERC(), "dm.bmp", s.pictures->picDM),
              0);
    const Raster square = Saved(s, s.temp("dm.bmp"));
    s.pictures->bcCode39("123456789012", s.temp("bc.bmp"), s.pictures->pic39);
    const Raster bars = s.pictures->pic39; // 812 pixels: each row ends in a part byte
    s.pictures->bcodeITFPICTURE("1", s.pictures->picBCOD, s.temp("itf.bmp"));
    const Raster blank = s.pictures->picBCOD; // one colour only
    Raster black(9, 3, print::barcode::kBlack);
    Raster colours(13, 5);
    colours.FillRect(1, 1, 4, 2, print::barcode::kRed);
    colours.FillRect(6, 0, 3, 5, print::barcode::kBlue);
    colours.FillRect(10, 2, 3, 3, print::barcode::kBlack);
    struct Case {
        const char* name;
        const Raster& picture;
        int bits;
    } cases[] = {{"square", square, 1},
                 {"bars", bars, 1},
                 {"blank", blank, 1},
                 {"black", black, 1},
                 {"colours", colours, 8}};
    const auto draw = [&](const std::string& out, const auto& place) {
        pdf::EngineHooks hooks;
        hooks.clock = [] { return pdf::LocalDateTime{2026, 1, 2, 3, 4, 5}; };
        hooks.random = [] { return 0.5; };
        pdf::vbPDF doc(hooks);
        doc.SetScale(2);
        doc.SetCompression(2, 4, 2); // the products' compression
        doc.BeginDoc(out);
        doc.BeginPage();
        for (std::size_t i = 0; i < std::size(cases); ++i)
            for (int copy = 0; copy < 2; ++copy)
                place(doc, i, 10.0f + 40.0f * static_cast<float>(copy),
                      10.0f + 30.0f * static_cast<float>(i));
        doc.EndPage();
        doc.EndDoc();
        EXPECT_EQ(doc.ErrNumber(), 0);
        return bt::ReadFile(out);
    };
    std::vector<std::string> files;
    for (const Case& c : cases) {
        files.push_back(s.dir.File(std::string(c.name) + ".bmp"));
        bt::WriteFile(files.back(), print::barcode::WriteBmp(c.picture));
        EXPECT_EQ(MemoryPicture(c.picture).bits, c.bits) << c.name;
    }
    const std::string fromFiles =
        draw(s.dir.File("files.pdf"), [&](pdf::vbPDF& doc, std::size_t i, float x, float y) {
            doc.DrawImage(files[i], x, y, 30, 20);
        });
    const std::string fromMemory =
        draw(s.dir.File("memory.pdf"), [&](pdf::vbPDF& doc, std::size_t i, float x, float y) {
            doc.DrawImage(cases[i].name, MemoryPicture(cases[i].picture), x, y, 30, 20);
        });
    EXPECT_GT(fromFiles.size(), 2000u);
    EXPECT_EQ(fromFiles.find("IMG_6"), std::string::npos); // five images, each embedded once
    EXPECT_NE(fromFiles.find("IMG_5"), std::string::npos);
    EXPECT_TRUE(fromMemory == fromFiles);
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
    const Raster pic = Saved(s, file);
    EXPECT_EQ(pic.Width(), 117 * 5); // start 4, six pairs of 18, stop 5 narrow widths
    EXPECT_EQ(pic.Height(), 206);
    const std::string padded = Padded(pic, 60, s.dir.File("itf.bmp"));
    EXPECT_EQ(bt::ZbarRead(padded), "I2/5:123456789012");
    EXPECT_EQ(bt::ZXingReadBytes({padded}, "ITF")[0], "123456789012");

    // An 11-digit code has no ITF text: the picture shows no bars.
    s.pictures->bcodeITFPICTURE("12345678901", s.pictures->picBCOD, file);
    const Raster empty = Saved(s, file);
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
