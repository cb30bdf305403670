// DrawImage end to end: pixels rendered by pdftoppm against the fixtures' source pixels, the
// JPEG data embedded byte for byte, the cache, the drawn sizes, the image objects and errors.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <regex>
#include <thread>

#include "image_test_util.h"
#include "pdf/detail/image_output.h"
#include "pdf/memory_image.h"
#include "pdf/testing/engine_access.h"
#include "pdf/vbpdf.h"
#include "pdf_test_tools.h"

using vorn::pdf::test_access::Content;
using vorn::pdf::test_access::Errors;
using vorn::pdf::test_access::Geometry;
using vorn::pdf::test_access::Graphics;
using vorn::pdf::test_access::Images;
using vorn::pdf::test_access::Internals;

using namespace vorn::pdf;
using namespace vorn::pdf::test;

namespace {

// Pins what would vary from run to run, the name prefix and the clock. The expected strings with
// /ATEST+IMG_1 depend on the prefix, and two documents can be compared byte for byte only when
// both are made with these hooks.
EngineHooks FixedHooks() {
    EngineHooks h;
    h.fixedPrefix = "ATEST+";
    h.clock = [] { return LocalDateTime{2024, 3, 1, 10, 0, 0}; };
    return h;
}

// qpdf's messages go to standard output through 2>&1, so a failure shows what qpdf objected to.
// EXPECT lets the calling test go on after a failure. qpdf also exits with a nonzero status on
// mere warnings, so those fail here too.
void Check(const std::filesystem::path& pdf) {
    int status = 0;
    const std::string out = RunTool("qpdf --check " + Quote(pdf.string()) + " 2>&1", &status);
    EXPECT_EQ(status, 0) << out;
}

// Renders every page at 288 dpi, where each point of the page is a block of 4 x 4 pixels, and
// takes the pixels of each block's inner 2 x 2 square (the edges of a block may be smoothed).
// A block whose inner pixels differ yields a colour no fixture uses.
std::vector<Pixels> RenderPages(const std::filesystem::path& pdf, const TempDir& dir) {
    // pdftoppm appends a dash, the page number and .ppm to this stem, hence the search for names
    // that start with "render-".
    const auto stem = dir / "render";
    int status = 0;
    const std::string out = RunTool(
        "pdftoppm -r 288 " + Quote(pdf.string()) + " " + Quote(stem.string()) + " 2>&1", &status);
    EXPECT_EQ(status, 0) << out;
    std::vector<std::filesystem::path> files;
    for (const auto& e : std::filesystem::directory_iterator(dir.path()))
        if (e.path().filename().string().rfind("render-", 0) == 0)
            files.push_back(e.path());
    // The directory is listed in no set order. pdftoppm pads page numbers to equal length, so
    // sorting by name gives page order even for documents of more than nine pages.
    std::sort(files.begin(), files.end());
    std::vector<Pixels> pages;
    for (const auto& f : files) {
        const Pixels big = ReadPpm(ReadBytes(f.string()));
        // Rendered pages are deleted once read, because a test may render several documents into
        // the same directory and leftovers would be taken for pages of the next one.
        std::filesystem::remove(f);
        Pixels p;
        // A page is laid out at 72 points to the inch, so 288 dpi gives 288 / 72 = 4 pixels per
        // point in each direction.
        p.width = big.width / 4;
        p.height = big.height / 4;
        for (int y = 0; y < p.height; ++y) {
            for (int x = 0; x < p.width; ++x) {
                const auto at = [&](int dx, int dy) {
                    // Three bytes per pixel, rows from the top. On a page 13 points wide the
                    // rendering is 52 pixels wide, so for x = 2, y = 1, dx = 1, dy = 1 the index
                    // is (5 * 52 + 9) * 3 = 807.
                    const std::size_t i = (std::size_t(4 * y + dy) * big.width + 4 * x + dx) * 3;
                    return std::array<std::uint8_t, 3>{big.rgb[i], big.rgb[i + 1], big.rgb[i + 2]};
                };
                auto c = at(1, 1);
                if (at(2, 1) != c || at(1, 2) != c || at(2, 2) != c)
                    c = {1, 2, 3};
                p.rgb.insert(p.rgb.end(), c.begin(), c.end());
            }
        }
        pages.push_back(std::move(p));
    }
    return pages;
}

// The dictionary of object n, as the file holds it (up to "stream" or "endobj").
std::string ObjectText(const std::string& bytes, std::int32_t n) {
    // The leading newline keeps the search for object 1 from matching the end of "11 0 obj". An
    // object that isn't in the file gives an empty text, which callers can test without a further
    // check.
    const std::string head = "\n" + std::to_string(n) + " 0 obj\n";
    const std::size_t at = bytes.find(head);
    if (at == std::string::npos)
        return {};
    const std::size_t begin = at + head.size();
    // For an object without a stream this finds a later object's stream or nothing at all (npos,
    // the largest value). Either way the smaller of the two positions is this object's own
    // "endobj".
    const std::size_t stream = bytes.find("stream\n", begin);
    const std::size_t end = bytes.find("endobj", begin);
    return bytes.substr(begin, std::min(stream, end) - begin);
}

// With raw set, the bytes come as they are stored, with the filters still applied; otherwise qpdf
// decodes them first. Standard error isn't merged in here as it is in Check, since a message would
// mix with the stream's bytes.
std::string StreamData(const std::filesystem::path& pdf, std::int32_t n, bool raw) {
    int status = 0;
    const std::string data = RunTool(
        "qpdf --show-object=" + std::to_string(n) +
            (raw ? " --raw-stream-data " : " --filtered-stream-data ") + Quote(pdf.string()),
        &status);
    EXPECT_EQ(status, 0);
    return data;
}

// The colour of palette entry 5 of bmp_8.bmp as "#RRGGBB".
std::string Bmp8Key() {
    // The palette holds three bytes per entry in the order red, green, blue, so entry 5 takes up
    // bytes 15 to 17.
    const auto palette =
        DecodeBmp(ReadBytes(FixturePath("bmp_8.bmp")), std::nullopt).image->palette;
    // Room for the # sign, six hex digits and the closing zero.
    char text[8];
    std::snprintf(text, sizeof text, "#%02X%02X%02X", palette[15], palette[16], palette[17]);
    return text;
}

// GoogleTest builds a new object of this class for each test, so the tests share neither the
// directory object nor any document.
class ImagePlacement : public ::testing::Test {
protected:
    // A failed ASSERT in SetUp keeps the test body from running, so a missing tool shows up as one
    // clear message instead of a series of failed comparisons.
    void SetUp() override {
        for (const char* tool : {"pdftoppm", "pdfimages", "qpdf"})
            ASSERT_TRUE(HaveTool(tool)) << tool << " is needed by these tests";
    }
    TempDir dir{"images"};
};

} // namespace

// Each page is exactly as large as its picture, and zero width and height draw the picture at its
// own size. One source pixel then covers one point, which RenderPages turns back into one pixel,
// so the comparison can be exact.
TEST_F(ImagePlacement, LosslessFixturesRenderToTheirSourcePixels) {
    struct Case {
        const char* file;
        std::int32_t frame;
        const char* truth;
    };
    // The position in this table is also the page number less one, which is how a rendered page
    // finds its truth. gif_frames.gif has two rows, one for each frame drawn, with its own truth.
    const Case cases[] = {
        {"png_gray1.png", 1, "png_gray1.ppm"},
        {"png_gray2.png", 1, "png_gray2.ppm"},
        {"png_gray4.png", 1, "png_gray4.ppm"},
        {"png_gray8.png", 1, "png_gray8.ppm"},
        {"png_pal1.png", 1, "png_pal1.ppm"},
        {"png_pal2.png", 1, "png_pal2.ppm"},
        {"png_pal4.png", 1, "png_pal4.ppm"},
        {"png_pal8.png", 1, "png_pal8.ppm"},
        {"png_rgb8.png", 1, "png_rgb8.ppm"},
        {"png_rgb8_3idat.png", 1, "png_rgb8_3idat.ppm"},
        {"png_pal_trns.png", 1, "png_pal_trns.ppm"},
        {"png_gray_trns.png", 1, "png_gray_trns.ppm"},
        {"png_rgb_trns.png", 1, "png_rgb_trns.ppm"},
        {"bmp_1.bmp", 1, "bmp_1.ppm"},
        {"bmp_4.bmp", 1, "bmp_4.ppm"},
        {"bmp_8.bmp", 1, "bmp_8.ppm"},
        {"bmp_8_v5.bmp", 1, "bmp_8_v5.ppm"},
        {"bmp_16.bmp", 1, "bmp_16.ppm"},
        {"bmp_24.bmp", 1, "bmp_24.ppm"},
        {"bmp_24_topdown.bmp", 1, "bmp_24_topdown.ppm"},
        {"bmp_32.bmp", 1, "bmp_32.ppm"},
        {"bmp_rle8.bmp", 1, "bmp_rle8.ppm"},
        {"bmp_rle4.bmp", 1, "bmp_rle4.ppm"},
        {"bmp_rle4_odd.bmp", 1, "bmp_rle4_odd.ppm"},
        {"tga_24.tga", 1, "tga_24.ppm"},
        {"tga_rle24.tga", 1, "tga_rle24.ppm"},
        {"tga_24_topleft.tga", 1, "tga_24_topleft.ppm"},
        {"tga_32.tga", 1, "tga_32.ppm"},
        {"tga_rle32.tga", 1, "tga_rle32.ppm"},
        {"gif_plain.gif", 1, "gif_plain.ppm"},
        {"gif_interlaced.gif", 1, "gif_interlaced.ppm"},
        {"gif_4bit.gif", 1, "gif_4bit.ppm"},
        {"gif_1bit.gif", 1, "gif_1bit.ppm"},
        {"gif_frames.gif", 1, "gif_frames_1.ppm"},
        {"gif_frames.gif", 2, "gif_frames_2.ppm"},
        {"gif_large.gif", 1, "gif_large.ppm"},
    };
    // Without compression, with the application's setting (Flate text, LZW images), and with
    // the ASCII filters in front of the image data: one page per fixture.
    for (const std::int32_t setting : {0, 4, 2 + 8 + 16}) {
        SCOPED_TRACE("image setting " + std::to_string(setting));
        // The three rounds write to the same name, so each document replaces the one before it.
        const auto file = dir / "images.pdf";
        vbPDF pdf(FixedHooks());
        pdf.SetCompression(2, setting, 2);
        pdf.BeginDoc(file.string());
        std::vector<Pixels> truths;
        for (const auto& c : cases) {
            truths.push_back(ReadPpm(ReadBytes(FixturePath(c.truth))));
            // The size has to be set before BeginPage, since it changes from page to page with the
            // fixture.
            pdf.SetPaperSize(255, static_cast<float>(truths.back().width),
                             static_cast<float>(truths.back().height));
            pdf.BeginPage();
            pdf.DrawImage(FixturePath(c.file), 0, 0, 0, 0, c.frame);
            pdf.EndPage();
        }
        pdf.EndDoc();
        ASSERT_EQ(pdf.ErrNumber(), 0);
        Check(file);
        const std::vector<Pixels> pages = RenderPages(file, dir);
        // An ASSERT, because the loop below uses the page index for the truths and the cases as
        // well.
        ASSERT_EQ(pages.size(), std::size(cases));
        for (std::size_t i = 0; i < pages.size(); ++i)
            EXPECT_TRUE(pages[i] == truths[i]) << cases[i].file << " frame " << cases[i].frame;
    }
}

// Three pages draw the same file. The document must hold a single record and a single image
// object, whose stream is the JPEG file itself.
TEST_F(ImagePlacement, JpegIsEmbeddedOnceByteForByte) {
    const std::string jpeg = FixturePath("jpeg_600x300.jpg");
    const auto file = dir / "jpeg.pdf";
    vbPDF pdf(FixedHooks());
    pdf.SetScale(2);
    pdf.SetCompression(2, 4, 2); // image compression never touches DCT data
    pdf.BeginDoc(file.string());
    for (int page = 0; page < 3; ++page) {
        pdf.BeginPage();
        // The height of 0 is worked out from the picture's proportions. In millimetres, width 100
        // gives 283.465 points, and 283.465 * 300 / 600 = 141.732 is the height. The last matrix
        // entry is y plus height, 56.693 + 141.732 = 198.425, because y grows downwards and the
        // negative height draws up from the lower edge.
        pdf.DrawImage(jpeg, 10, 20, 100, 0);
        EXPECT_NE(Content(pdf).pageText().find(
                      "\rq 283.465 0 0 -141.732 28.346 198.425 cm /ATEST+IMG_1 Do Q"),
                  std::string::npos);
        pdf.EndPage();
    }
    pdf.EndDoc();
    EXPECT_EQ(pdf.ErrNumber(), 0);
    Check(file);
    // The records can still be read after EndDoc; this and other tests take the object numbers
    // from them to find the images in the finished file.
    ASSERT_EQ(Images(pdf).records().size(), 1u);
    const ImageRecord& r = Images(pdf).records()[0];
    EXPECT_EQ(r.width, 600);
    EXPECT_EQ(r.height, 300);
    // The raw stream is compared, so any further filter around the JPEG data would show up here.
    EXPECT_EQ(StreamData(file, r.objectNumber, true), ReadFile(jpeg));

    const std::string bytes = ReadFile(file);
    // ObjectText cuts right at "stream", so the carriage return that the file has in front of it
    // remains at the end of the expected text.
    EXPECT_EQ(ObjectText(bytes, r.objectNumber),
              "<< /Type /XObject /Subtype /Image /Name /ATEST+IMG_1 /Width 600 /Height 300\n"
              "/BitsPerComponent 8 /ColorSpace /DeviceRGB\n/Filter [/DCTDecode ]\n/Length " +
                  std::to_string(ReadFile(jpeg).size()) + " >>\r");
    // pdfimages lists the one image object on all three pages.
    const std::string list = RunTool("pdfimages -list " + Quote(file.string()));
    // The columns are page, image number, type, width, height, colour, components, bits, encoding,
    // interpolation, object number and generation. A match starts at the newline before its row
    // and stops short of the next one, so neighbouring rows can all match.
    const std::regex row("\\n +[123] +[0-9]+ image +600 +300 +rgb +3 +8 +jpeg +no +" +
                         std::to_string(r.objectNumber) + " +0 ");
    EXPECT_EQ(
        std::distance(std::sregex_iterator(list.begin(), list.end(), row), std::sregex_iterator()),
        3)
        << list;
}

// A picture that every document of a run carries is written alike in each of them: nothing of
// one document's encoding (the encoders' per-thread tables) reaches the next, another setting
// gets its own encoding, and each renders to the source pixels.
TEST_F(ImagePlacement, APictureEncodedForOneDocumentIsWrittenAlikeInTheNext) {
    const std::string picture = FixturePath("bmp_24.bmp");
    const Pixels truth = ReadPpm(ReadBytes(FixturePath("bmp_24.ppm")));
    // The image's dictionary and its stored stream, kept as text so that they can be compared
    // after the document object is gone.
    struct Written {
        std::string head, raw;
    };
    // Every call builds its own vbPDF, so anything carried from one call to the next would have to
    // live outside the document object.
    auto write = [&](const std::string& name, std::int32_t setting) {
        const auto file = dir / name;
        vbPDF pdf(FixedHooks());
        pdf.SetCompression(2, setting, 2);
        pdf.SetPaperSize(255, static_cast<float>(truth.width), static_cast<float>(truth.height));
        pdf.BeginDoc(file.string());
        pdf.BeginPage();
        pdf.DrawImage(picture, 0, 0, 0, 0);
        pdf.EndPage();
        pdf.EndDoc();
        EXPECT_EQ(pdf.ErrNumber(), 0);
        Check(file);
        const std::vector<Pixels> pages = RenderPages(file, dir);
        EXPECT_TRUE(pages.size() == 1 && pages[0] == truth) << name;
        // at() throws when nothing was recorded, which fails the test instead of reading past the
        // end.
        const std::int32_t n = Images(pdf).records().at(0).objectNumber;
        return Written{ObjectText(ReadFile(file), n), StreamData(file, n, true)};
    };
    // The order matters: the second document follows the first with the same setting, and the two
    // with other settings come before the final one, so leftovers from either kind of neighbour
    // would change the bytes.
    const Written first = write("first.pdf", 4);
    const Written again = write("again.pdf", 4);
    const Written ascii = write("ascii.pdf", 2 + 8 + 16);
    const Written plain = write("plain.pdf", 0);
    EXPECT_EQ(again.head, first.head);
    EXPECT_EQ(again.raw, first.raw);
    EXPECT_NE(first.head.find("/Filter [/LZWDecode ]"), std::string::npos) << first.head;
    EXPECT_NE(ascii.head.find("/ASCII85Decode"), std::string::npos) << ascii.head;
    EXPECT_NE(ascii.raw, first.raw);
    EXPECT_EQ(plain.head.find("/Filter"), std::string::npos) << plain.head;
    // The setting of the first document again, after the others: still its own encoding.
    EXPECT_EQ(write("last.pdf", 4).raw, first.raw);
}

TEST_F(ImagePlacement, CacheByExactPathAndFrame) {
    // Two files whose names differ only in letter case are two pictures: each gets its own
    // entry and image object, and drawing the first again reuses its entry.
    const auto lower = dir / "logo.jpg";
    const auto upper = dir / "LOGO.JPG";
    // The test needs a file system that tells upper from lower case; otherwise this second file
    // would replace the first.
    WriteFile(lower, ReadFile(FixturePath("jpeg_gray.jpg")));
    WriteFile(upper, ReadFile(FixturePath("jpeg_600x300.jpg")));
    const auto file = dir / "cache.pdf";
    vbPDF pdf(FixedHooks());
    pdf.BeginDoc(file.string());
    pdf.BeginPage();
    pdf.DrawImage(lower.string(), 0, 0);
    pdf.DrawImage(upper.string(), 10, 10);
    pdf.DrawImage(lower.string(), 20, 20);
    EXPECT_EQ(pdf.ErrNumber(), 0);
    // Three draws but two records, in the order in which the files were first drawn: the small
    // grey picture is record 0 and the 600 pixel wide one record 1.
    ASSERT_EQ(Images(pdf).records().size(), 2u);
    EXPECT_EQ(Images(pdf).records()[1].width, 600);
    EXPECT_NE(Images(pdf).records()[0].width, 600);
    EXPECT_NE(Images(pdf).records()[0].objectNumber, Images(pdf).records()[1].objectNumber);
    // Frames of one GIF are separate entries.
    pdf.DrawImage(FixturePath("gif_frames.gif"), 0, 20, 0, 0, 1);
    pdf.DrawImage(FixturePath("gif_frames.gif"), 0, 40, 0, 0, 2);
    pdf.DrawImage(FixturePath("gif_frames.gif"), 0, 60, 0, 0, 1);
    // The three GIF draws add two records, one for frame 1 and one for frame 2; the third draw
    // finds frame 1 again.
    ASSERT_EQ(Images(pdf).records().size(), 4u);
    EXPECT_NE(Images(pdf).records()[2].objectNumber, Images(pdf).records()[3].objectNumber);
    EXPECT_EQ(Images(pdf).records()[3].frame, 2);
    pdf.EndPage();
    pdf.EndDoc();
    Check(file);
    const std::string bytes = ReadFile(file);
    std::size_t images = 0;
    // Stepping at on by one after a match keeps the search from finding the same place forever.
    // Six draws must leave four image objects in the file.
    for (std::size_t at = 0; (at = bytes.find("/Subtype /Image", at)) != std::string::npos; ++at)
        ++images;
    EXPECT_EQ(images, 4u);
}

TEST_F(ImagePlacement, PictureFilesAreReadAgainWhenTheyChange) {
    // A picture drawn in one document after another is read from the disk only while it has
    // not changed since the last time: every change shows in the next document.
    const auto picture = dir / "mark.jpg";
    const std::string original = ReadFile(FixturePath("jpeg_600x300.jpg"));
    std::string changed = original;
    // XOR with a nonzero value always changes the byte, while the file keeps its size. The place
    // near the end leaves the header with the picture's dimensions alone, so the change shows only
    // in the data.
    changed[changed.size() - 10] = static_cast<char>(changed[changed.size() - 10] ^ 0x5A);
    // Returns the JPEG data embedded in a fresh document, or the error number as text, so that one
    // comparison covers both outcomes. A new vbPDF each time means that the document's own records
    // can't supply the picture.
    const auto drawn = [&](const std::string& name) {
        const auto file = dir / (name + ".pdf");
        vbPDF pdf(FixedHooks());
        pdf.BeginDoc(file.string());
        pdf.BeginPage();
        pdf.DrawImage(picture.string(), 10, 20, 100, 0);
        pdf.EndPage();
        pdf.EndDoc();
        if (pdf.ErrNumber() != 0)
            return "error " + std::to_string(pdf.ErrNumber());
        return StreamData(file, Images(pdf).records().at(0).objectNumber, true);
    };
    // Lets just over two seconds pass, so that the last write is no longer recent when the next
    // document draws the picture. Document "c" goes without the wait in order to draw straight
    // after a write.
    const auto settle = [] { std::this_thread::sleep_for(std::chrono::milliseconds(2100)); };
    WriteFile(picture, original);
    settle();
    EXPECT_EQ(drawn("a"), original);
    EXPECT_EQ(drawn("b"), original);
    WriteFile(picture, changed); // in place, same size, at once
    EXPECT_EQ(drawn("c"), changed);
    settle();
    EXPECT_EQ(drawn("d"), changed);
    // Here the path comes to name another file of the same size instead of having its contents
    // rewritten in place.
    WriteFile(dir / "new.jpg", original);
    std::filesystem::rename(dir / "new.jpg", picture);
    EXPECT_EQ(drawn("e"), original);
    std::filesystem::remove(picture);
    // Once the file is gone, the data read for earlier documents must not stand in for it.
    EXPECT_EQ(drawn("f"), "error 53");
}

TEST_F(ImagePlacement, DrawnSizes) {
    // A 30 x 60 picture beside the 600 x 300 JPEG.
    const auto tall = dir / "tall.tga";
    // An 18-byte TGA header: type 2 is uncompressed true colour, bytes 12 and 14 are the low bytes
    // of width and height, and byte 16 is the bits per pixel. The zero in byte 17 means that the
    // rows run from the bottom up.
    std::string tga(18, '\0');
    tga[2] = 2;
    tga[12] = 30;
    tga[14] = 60;
    tga[16] = 24;
    tga += std::string(30 * 60 * 3, '\x40');
    WriteFile(tall, tga);
    const std::string wide = FixturePath("jpeg_600x300.jpg");

    struct Case {
        std::string file;
        float x, y, w, h;
        bool ratio;
        std::int32_t scaleMode;
        const char* op;
    };
    // A missing side follows the picture's proportions: height 50 mm gives width 50 * 600 / 300 =
    // 100 mm. With ratio set, the picture shrinks to fit the box: 600 x 300 in 100 x 100 becomes
    // 100 x 50, and with y = 5 the offset is 5 + 50 = 55. The TGA's matrix has a positive height
    // because its rows are stored bottom first. In the last row, height -30 at y = 100 gives the
    // offset 100 - 30 = 70.
    const Case cases[] = {
        {wide, 0, 0, 100, 0, false, 2, "q 283.465 0 0 -141.732 0 141.732 cm"},
        {wide, 0, 0, 0, 50, false, 2, "q 283.465 0 0 -141.732 0 141.732 cm"},
        {wide, 0, 0, 0, 0, false, 0, "q 600 0 0 -300 0 300 cm"},
        {wide, 5, 5, 100, 100, true, 0, "q 100 0 0 -50 5 55 cm"},
        {wide, 0, 0, 100, 100, false, 0, "q 100 0 0 -100 0 100 cm"},
        {tall.string(), 0, 0, 100, 100, true, 0, "q 50 0 0 100 0 0 cm"},
        {tall.string(), 10, 20, 0, 0, false, 0, "q 30 0 0 60 10 20 cm"},
        // A negative height mirrors the picture into the box above y.
        {wide, 0, 100, 60, -30, false, 0, "q 60 0 0 30 0 70 cm"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.op);
        vbPDF pdf(FixedHooks());
        pdf.SetScale(c.scaleMode);
        pdf.BeginDoc((dir / "sizes.pdf").string());
        pdf.BeginPage();
        pdf.DrawImage(c.file, c.x, c.y, c.w, c.h, 1, "", c.ratio);
        const std::string& content = Content(pdf).pageText();
        EXPECT_NE(content.find(std::string("\r") + c.op + " /ATEST+IMG_1 Do Q"), std::string::npos)
            << content;
        // Drawing also moves the current point to the picture's x, held in points and not in the
        // units of the call.
        EXPECT_FLOAT_EQ(Graphics(pdf).current().x, c.x * Geometry(pdf).scale());
    }
}

TEST_F(ImagePlacement, MissingAndDamagedFilesDrawNothing) {
    const auto file = dir / "errors.pdf";
    const auto missing = (dir / "nowhere" / "logo.jpg").string();
    const auto notBmp = dir / "fake.bmp";
    WriteFile(notBmp, "this is not a bitmap at all");
    vbPDF pdf(FixedHooks());
    pdf.BeginDoc(file.string());
    pdf.BeginPage();
    // The page's content before any drawing; the comparison at the end shows that none of the
    // failed calls wrote to it.
    const std::string before = Content(pdf).pageText();

    pdf.DrawImage(missing, 10, 10, 50, 50);
    EXPECT_EQ(pdf.ErrNumber(), 53);
    EXPECT_EQ(pdf.ErrSource(), "vbPDF.DrawImage");
    EXPECT_EQ(pdf.ErrDescription(), "File not found - " + missing);
    // The failed entry stays: the file is not read again in this document.
    const auto serial = Errors(pdf).serial();
    pdf.DrawImage(missing, 20, 20, 50, 50);
    // The error number would still be 53 from the first draw, so only the serial can show that the
    // second draw reported nothing new.
    EXPECT_EQ(Errors(pdf).serial(), serial);

    // A file that exists but isn't a bitmap reports the same error as a missing one, whereas the
    // truncated PNG below has an error of its own.
    pdf.DrawImage(notBmp.string(), 10, 10);
    EXPECT_EQ(pdf.ErrNumber(), 53);
    EXPECT_EQ(pdf.ErrDescription(), "File not found - " + notBmp.string());
    pdf.DrawImage(FixturePath("png_truncated.png"), 10, 10);
    EXPECT_EQ(pdf.ErrNumber(), 321);
    EXPECT_EQ(pdf.ErrDescription(), "Invalid file format - " + FixturePath("png_truncated.png"));
    // Refused variants and unknown extensions record nothing and draw nothing.
    Errors(pdf).ClearNumber();
    pdf.DrawImage(FixturePath("png_rgba.png"), 10, 10);
    const auto jpeg = dir / "logo.jpeg";
    WriteFile(jpeg, ReadFile(FixturePath("jpeg_gray.jpg")));
    pdf.DrawImage(jpeg.string(), 10, 10);
    // This means something only because the number was cleared above; it would otherwise still
    // hold the PNG's error.
    EXPECT_EQ(pdf.ErrNumber(), 0);
    // One record for each distinct file: the missing JPEG, the false bitmap, the truncated PNG,
    // the refused PNG and the .jpeg file. The repeated draw of the missing file added none.
    EXPECT_EQ(Images(pdf).records().size(), 5u);
    EXPECT_EQ(Content(pdf).pageText(), before);
    EXPECT_TRUE(Images(pdf).resources().empty());
    pdf.EndPage();
    pdf.EndDoc();
    Check(file);
    EXPECT_EQ(ReadFile(file).find("IMG_"), std::string::npos);
}

// Draws one picture of each kind on a single page and then checks the dictionary lines each one
// gets, and whether a palette object follows it.
TEST_F(ImagePlacement, ImageObjectLayouts) {
    const auto file = dir / "objects.pdf";
    vbPDF pdf(FixedHooks());
    pdf.BeginDoc(file.string());
    pdf.BeginPage();
    struct Case {
        const char* file;
        const char* mask;
        // An @ in a line stands for the number of the palette object, which is known only after
        // the document is written.
        std::vector<std::string> lines; // after the /Name line
        std::size_t paletteBytes;       // 0: no palette object
    };
    // Needs a variable of its own, because the table keeps a bare pointer into this string.
    const std::string key = Bmp8Key();
    // A key on an indexed picture becomes a palette index as a range, [5 5 ]; on an RGB picture it
    // becomes a range per component, so red gives 255 255 0 0 0 0. png_pal_trns and gif_4bit get
    // their mask from the file, as they are drawn without a key. Palettes take three bytes per
    // colour: 256 * 3 = 768 and 16 * 3 = 48.
    const Case cases[] = {
        {"bmp_8.bmp",
         key.c_str(),
         {"/Mask [5 5 ]", "/BitsPerComponent 8 /ColorSpace [/Indexed /DeviceRGB 255 @ 0 R]"},
         768},
        {"bmp_24.bmp",
         "red",
         {"/Mask [255 255 0 0 0 0 ]", "/BitsPerComponent 8 /ColorSpace /DeviceRGB"},
         0},
        {"png_gray8.png",
         "",
         {"/BitsPerComponent 8 /ColorSpace /DeviceGray",
          "/DecodeParms <</Predictor 15 /Colors 1 /BitsPerComponent 8 /Columns 13>>",
          "/Filter /FlateDecode"},
         0},
        {"png_rgb8.png",
         "",
         {"/BitsPerComponent 8 /ColorSpace /DeviceRGB",
          "/DecodeParms <</Predictor 15 /Colors 3 /BitsPerComponent 8 /Columns 13>>"},
         0},
        {"png_pal_trns.png",
         "",
         {"/Mask [5 5 ]", "/BitsPerComponent 4 /ColorSpace [/Indexed /DeviceRGB 15 @ 0 R]",
          "/DecodeParms <</Predictor 15 /Colors 1 /BitsPerComponent 4 /Columns 13>>"},
         48},
        {"jpeg_cmyk.jpg",
         "",
         {"/BitsPerComponent 8 /ColorSpace /DeviceCMYK", "/Filter [/DCTDecode ]"},
         0},
        {"gif_4bit.gif",
         "",
         {"/Mask [7 7 ]", "/BitsPerComponent 4 /ColorSpace [/Indexed /DeviceRGB 15 @ 0 R]"},
         48},
        {"tga_24.tga", "", {"/BitsPerComponent 8 /ColorSpace /DeviceRGB"}, 0},
    };
    for (const auto& c : cases)
        pdf.DrawImage(FixturePath(c.file), 0, 0, 0, 0, 1, c.mask);
    EXPECT_EQ(pdf.ErrNumber(), 0);
    pdf.EndPage();
    pdf.EndDoc();
    Check(file);

    const std::string bytes = ReadFile(file);
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const auto& c = cases[i];
        SCOPED_TRACE(c.file);
        // The pictures are all different, so record i belongs to case i and carries the name IMG_
        // followed by i + 1.
        const ImageRecord& r = Images(pdf).records()[i];
        const std::string dict = ObjectText(bytes, r.objectNumber);
        // rfind with position 0 tests whether the text starts with this string, without searching
        // further on.
        EXPECT_EQ(dict.rfind("<< /Type /XObject /Subtype /Image /Name /ATEST+IMG_" +
                                 std::to_string(i + 1) + " /Width " + std::to_string(r.width) +
                                 " /Height " + std::to_string(r.height) + "\n",
                             0),
                  0u)
            << dict;
        // A copy, because the @ is replaced in it. The palette object directly follows its image:
        // for an image with number 7 the line would read "8 0 R".
        for (std::string line : c.lines) {
            const auto at = line.find('@');
            if (at != std::string::npos)
                line.replace(at, 1, std::to_string(r.objectNumber + 1));
            // The newlines on both sides make this a match of the whole line, so extra entries in
            // it would fail the test.
            EXPECT_NE(dict.find("\n" + line + "\n"), std::string::npos) << line << "\n" << dict;
        }
        const std::string next = ObjectText(bytes, r.objectNumber + 1);
        if (c.paletteBytes > 0) {
            // A palette's dictionary has a line break right after the opening brackets, whereas an
            // image's goes on with /Type on the same line. That difference tells the two apart,
            // also in the case without a palette below.
            EXPECT_EQ(next.rfind("<<\n", 0), 0u) << next;
            // The decoded length is measured, so the result doesn't depend on how the palette
            // stream is compressed.
            EXPECT_EQ(StreamData(file, r.objectNumber + 1, false).size(), c.paletteBytes);
        } else {
            EXPECT_NE(next.rfind("<<\n", 0), 0u) << "no palette object follows";
        }
    }
    // 128 / 255 = 0.50196 is rounded to three decimals, and a whole number is written without any.
    EXPECT_EQ(FormatColorByte(Internals(pdf), 128), "0.502");
    EXPECT_EQ(FormatColorByte(Internals(pdf), 255), "1");
}

TEST_F(ImagePlacement, ColourKeyOfABitmapRenders) {
    // bmp_8.bmp with the colour of its palette entry 5 as key: those pixels show the paper.
    Pixels truth = ReadPpm(ReadBytes(FixturePath("bmp_8.ppm")));
    const auto palette =
        DecodeBmp(ReadBytes(FixturePath("bmp_8.bmp")), std::nullopt).image->palette;
    std::size_t keyed = 0;
    // Walks the truth pixel by pixel, three bytes at a time, and turns those of the key colour
    // white like the paper.
    for (std::size_t i = 0; i < truth.rgb.size(); i += 3) {
        if (std::equal(palette.begin() + 15, palette.begin() + 18, truth.rgb.begin() + i)) {
            truth.rgb[i] = truth.rgb[i + 1] = truth.rgb[i + 2] = 255;
            ++keyed;
        }
    }
    // Without a single pixel of the key colour, the test would pass even if the mask had no
    // effect.
    ASSERT_GT(keyed, 0u);
    const auto file = dir / "keyed.pdf";
    vbPDF pdf(FixedHooks());
    // The size of the fixture, so that the page again has one point for each source pixel.
    pdf.SetPaperSize(255, 13, 10);
    pdf.BeginDoc(file.string());
    pdf.BeginPage();
    pdf.DrawImage(FixturePath("bmp_8.bmp"), 0, 0, 0, 0, 1, Bmp8Key());
    pdf.EndPage();
    pdf.EndDoc();
    const auto pages = RenderPages(file, dir);
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_TRUE(pages[0] == truth);
}

TEST_F(ImagePlacement, LoadersDecodeGivenBytesWithoutAPath) {
    // With an empty path a loader decodes the bytes it is handed (images from memory).
    const auto file = dir / "memory.pdf";
    vbPDF pdf(FixedHooks());
    pdf.BeginDoc(file.string());
    // The loader puts its results into the record added last, so a record has to be there before
    // the call.
    Images(pdf).Add(ImageRecord{.name = "MEMORY"});
    LoadPNG(Internals(pdf), "", ReadFile(FixturePath("png_pal4.png")));
    EXPECT_EQ(pdf.ErrNumber(), 0);
    const ImageRecord& r = Images(pdf).records().back();
    EXPECT_EQ(r.width, 13);
    EXPECT_EQ(r.height, 10);
    EXPECT_GT(r.objectNumber, 0);
    EXPECT_EQ(Images(pdf).resources(), "/ATEST+IMG_1 " + std::to_string(r.objectNumber) + " 0 R ");
    // A damaged buffer records its error without a path.
    Images(pdf).Add(ImageRecord{.name = "DAMAGED"});
    using namespace std::string_literals;
    // The s suffix makes a std::string with its full length; a plain literal would end at the
    // first zero byte. The data announces a 2 x 1 picture with a colour table and stops before the
    // table begins.
    LoadGIF(Internals(pdf), "", "GIF89a\x02\x00\x01\x00\x80"s, 1);
    EXPECT_EQ(pdf.ErrNumber(), 9);
    EXPECT_EQ(pdf.ErrDescription(), "Subscript out of range");
    pdf.BeginPage();
    pdf.EndPage();
    pdf.EndDoc();
    Check(file);
}

TEST_F(ImagePlacement, VectorFilesGoToTheirImporters) {
    // EPS, Illustrator and metafiles are replayed as content, not embedded as image objects.
    const auto vector = SourceDir() / "tests" / "pdf" / "fixtures" / "vector";
    const auto file = dir / "vector.pdf";
    vbPDF pdf(FixedHooks());
    pdf.BeginDoc(file.string());
    pdf.BeginPage();
    for (const char* name : {"shapes.eps", "drawing.ai", "shapes.wmf"}) {
        // Measured anew for each file, so that every one of them has to add content of its own.
        const std::size_t before = Content(pdf).pageText().size();
        pdf.DrawImage((vector / name).string(), 10, 10, 100, 50);
        EXPECT_GT(Content(pdf).pageText().size(), before) << name;
    }
    EXPECT_EQ(pdf.ErrNumber(), 0);
    EXPECT_TRUE(Images(pdf).records().empty());
    // A missing vector file reports the same error and source as a missing picture, here with the
    // extension in capitals.
    pdf.DrawImage((dir / "missing.EPS").string(), 0, 0, 10, 10);
    EXPECT_EQ(pdf.ErrNumber(), 53);
    EXPECT_EQ(pdf.ErrSource(), "vbPDF.DrawImage");
    pdf.EndPage();
    pdf.EndDoc();
    Check(file);
}

TEST_F(ImagePlacement, PicturesFromMemoryDrawAsTheirBmpFiles) {
    // The 1-, 4- and 8-bit fixtures as pictures in memory (rows from the top), each drawn twice:
    // the document is the one the files make, byte for byte, and renders to the same pixels.
    const char* bmps[] = {"bmp_1.bmp", "bmp_4.bmp", "bmp_8.bmp"};
    std::vector<MemoryImage> pictures;
    for (const char* bmp : bmps) {
        const DecodedImage d = *DecodeBmp(ReadBytes(FixturePath(bmp)), std::nullopt).image;
        MemoryImage m{d.width, d.height, d.bits, d.palette, {}};
        // Bits are rounded up to whole bytes, without the padding to four bytes that rows have in
        // a BMP file. A width of 13 gives 2 bytes at 1 bit, 7 at 4 bits and 13 at 8 bits.
        const std::size_t row = (static_cast<std::size_t>(d.width) * d.bits + 7) / 8;
        for (std::int32_t y = d.height - 1; y >= 0; --y) // the decoder's rows run bottom first
            m.rows.insert(m.rows.end(), d.samples.begin() + static_cast<std::ptrdiff_t>(y * row),
                          d.samples.begin() + static_cast<std::ptrdiff_t>((y + 1) * row));
        pictures.push_back(std::move(m));
    }
    // Builds the same document from either source. Apart from where the pictures come from, the
    // two calls differ only in the file name.
    const auto make = [&](const std::string& name, bool fromMemory) {
        const auto file = dir / name;
        vbPDF pdf(FixedHooks());
        pdf.SetCompression(2, 4, 2);
        pdf.BeginDoc(file.string());
        for (std::size_t i = 0; i < std::size(bmps); ++i) {
            const float w = static_cast<float>(pictures[i].width);
            const float h = static_cast<float>(pictures[i].height);
            // Twice the picture's width, so that the copies at x = 0 and x = w fill the page
            // without overlapping.
            pdf.SetPaperSize(255, 2 * w, h);
            pdf.BeginPage();
            for (const float x : {0.0f, w}) {
                if (fromMemory)
                    pdf.DrawImage(std::string("picture ") + bmps[i], pictures[i], x, 0);
                else
                    pdf.DrawImage(FixturePath(bmps[i]), x, 0);
            }
            pdf.EndPage();
        }
        pdf.EndDoc();
        EXPECT_EQ(pdf.ErrNumber(), 0);
        // Six draws but three records: the second copy is found by its name, which for a picture
        // in memory is the string passed with it.
        EXPECT_EQ(Images(pdf).records().size(), std::size(bmps));
        return file;
    };
    const auto files = make("files.pdf", false);
    const auto memory = make("memory.pdf", true);
    // EXPECT_TRUE on the comparison keeps a failure from printing both whole documents.
    EXPECT_TRUE(ReadFile(memory) == ReadFile(files));
    Check(memory);
    const std::vector<Pixels> pages = RenderPages(memory, dir);
    ASSERT_EQ(pages.size(), std::size(bmps));
    for (std::size_t i = 0; i < pages.size(); ++i) {
        const Pixels truth = ReadPpm(ReadBytes(
            FixturePath(std::string(bmps[i]).substr(0, std::string(bmps[i]).size() - 4) + ".ppm")));
        // Both copies side by side.
        for (int y = 0; y < truth.height; ++y)
            for (int copy = 0; copy < 2; ++copy) {
                // The three colour bytes of the pixel at x in row y. Each picture brings its own
                // width, as the page's rows are twice as long as the truth's.
                const auto at = [&](const Pixels& p, int x) {
                    return std::vector<std::uint8_t>(
                        p.rgb.begin() + (static_cast<std::ptrdiff_t>(y) * p.width + x) * 3,
                        p.rgb.begin() + (static_cast<std::ptrdiff_t>(y) * p.width + x) * 3 + 3);
                };
                for (int x = 0; x < truth.width; ++x)
                    ASSERT_EQ(at(pages[i], copy * truth.width + x), at(truth, x))
                        << bmps[i] << " copy " << copy << " at " << x << "," << y;
            }
    }
}

TEST_F(ImagePlacement, PicturesFromMemoryThatDoNotFitTogetherAreRefused) {
    // A valid picture to start from: 10 pixels at 1 bit need 2 bytes a row, so two rows make 4
    // bytes, and the two colours take 6.
    const MemoryImage good{10, 2, 1, {255, 255, 255, 0, 0, 0}, std::vector<std::uint8_t>(4, 0x5A)};
    // Changes a copy, so that each case departs from the valid picture in the one respect it
    // names.
    auto with = [&](auto change) {
        MemoryImage m = good;
        change(m);
        return m;
    };
    // A 1-bit picture can't use three colours, and 5 bytes aren't a whole number of them. The last
    // case has far too few rows for 16384 x 16384 pixels as well, yet expects 7 and not 5, so the
    // size has to be judged before the length of the rows.
    const struct Case {
        const char* what;
        MemoryImage picture;
        std::int32_t error;
    } cases[] = {
        {"no width", with([](MemoryImage& m) { m.width = 0; }), 5},
        {"negative height", with([](MemoryImage& m) { m.height = -2; }), 5},
        {"2 bits", with([](MemoryImage& m) { m.bits = 2; }), 5},
        {"three colours at 1 bit", with([](MemoryImage& m) { m.palette.resize(9); }), 5},
        {"part of a colour", with([](MemoryImage& m) { m.palette.resize(5); }), 5},
        {"rows end early", with([](MemoryImage& m) { m.rows.resize(3); }), 5},
        {"too large", with([](MemoryImage& m) { m.width = m.height = 1 << 14; }), 7},
    };
    const auto file = dir / "refused.pdf";
    vbPDF pdf(FixedHooks());
    pdf.BeginDoc(file.string());
    pdf.BeginPage();
    for (const Case& c : cases) {
        // Unlike a bad file, which only sets the error number, a bad picture in memory makes the
        // call throw. Reaching the line after it is therefore a failure.
        try {
            pdf.DrawImage(c.what, c.picture, 10, 10, 20, 20);
            ADD_FAILURE() << c.what << " was drawn";
        } catch (const RuntimeError& e) {
            EXPECT_EQ(e.number(), c.error) << c.what;
        }
    }
    // Nothing of the refused pictures stays behind; a good one under a refused name draws.
    EXPECT_TRUE(Images(pdf).records().empty());
    EXPECT_TRUE(Images(pdf).resources().empty());
    // A file that failed keeps its record for the rest of the document; a refused picture leaves
    // none, so its name is free for this one.
    pdf.DrawImage("no width", good, 10, 10, 20, 20);
    EXPECT_EQ(Images(pdf).records().size(), 1u);
    EXPECT_NE(Content(pdf).pageText().find("IMG_1 Do Q"), std::string::npos);
    pdf.EndPage();
    pdf.EndDoc();
    Check(file);
}
