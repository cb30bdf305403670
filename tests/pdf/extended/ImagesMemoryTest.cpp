// Images registered from memory, image patterns and gradients, checked with pdfimages, qpdf
// and rendered pixels.
#include <gtest/gtest.h>

#include <cmath>
#include <regex>

#include "pdf/engine_test_util.h"
#include "pdf/extended/annotations_links_tools.h"
#include "pdf/testing/engine_access.h"

using vorn::pdf::test_access::Content;

using namespace vorn::pdf;
using namespace vorn::pdf::test;

namespace {

std::string Fixture(const std::string& name) { return (FixtureDir() / "images" / name).string(); }

// The object field is the PDF object number: two rows with the same number are one stored image
// drawn twice. Width and height count samples, not the size on the page.
struct ImageRow {
    int page, width, height, object;
    std::string encoding;
};

// pdfimages -list: one row per image drawn.
std::vector<ImageRow> ListImages(const std::filesystem::path& file) {
    int status = -1;
    const std::string out = RunTool("pdfimages -list " + Quote(file.string()) + " 2>&1", &status);
    EXPECT_EQ(status, 0) << out;
    std::vector<ImageRow> rows;
    std::istringstream in(out);
    std::string line;
    // The groups are page, width, height, encoding and object number, and the closing 0 is the
    // generation. The heading and the dashed rule do not start with a number, so they are passed
    // over. The type column accepts any word, so a mask would count as a row too.
    const std::regex row(
        R"(^\s*(\d+)\s+\d+\s+\w+\s+(\d+)\s+(\d+)\s+\w+\s+\d+\s+\d+\s+(\w+)\s+\w+\s+(\d+)\s+0)");
    while (std::getline(in, line)) {
        std::smatch m;
        // Group 5 is stored ahead of group 4 because the struct holds the object number before the
        // encoding.
        if (std::regex_search(line, m, row))
            rows.push_back(
                {std::stoi(m[1]), std::stoi(m[2]), std::stoi(m[3]), std::stoi(m[5]), m[4]});
    }
    return rows;
}

// The RGB pixels of page 1 at 72 dpi.
struct Pixels {
    int width = 0, height = 0;
    std::string data;
    // Rows run from the top and x and y must lie inside the image, as nothing checks them. With a
    // width of 596, the pixel (2, 1) starts at byte (596 + 2) * 3 = 1794.
    std::array<int, 3> at(int x, int y) const {
        const std::size_t i = (static_cast<std::size_t>(y) * width + x) * 3;
        // A plain char may be signed, and 255 would then come out as -1.
        return {static_cast<unsigned char>(data[i]), static_cast<unsigned char>(data[i + 1]),
                static_cast<unsigned char>(data[i + 2])};
    }
};

// At 72 dpi one pixel is one point, so tests can use their drawing coordinates as pixel positions.
Pixels Render(const TempDir& dir, const std::filesystem::path& file) {
    int status = -1;
    const std::string prefix = (dir / "render").string();
    RunTool("pdftoppm -r 72 -f 1 -l 1 " + Quote(file.string()) + " " + Quote(prefix) + " 2>&1",
            &status);
    EXPECT_EQ(status, 0);
    // pdftoppm pads the page number to the digits of the page count, so "-1" fits documents of
    // fewer than ten pages.
    const std::string ppm = ReadFile(prefix + "-1.ppm");
    Pixels p;
    std::istringstream in(ppm);
    std::string magic;
    int maxValue = 0;
    in >> magic >> p.width >> p.height >> maxValue;
    // Exactly one whitespace byte separates the header from the samples. Reading on with >> would
    // also swallow samples that happen to look like blanks.
    in.get();
    p.data = ppm.substr(static_cast<std::size_t>(in.tellg()));
    // Three bytes per pixel must remain, or the index arithmetic of at() would not fit the data.
    EXPECT_EQ(p.data.size(), static_cast<std::size_t>(p.width) * p.height * 3);
    return p;
}

// The tolerance holds for each channel on its own. Flat colours get by with 2, while points inside
// a gradient need more, as the renderer samples the colour run.
void ExpectNear(std::array<int, 3> got, std::array<int, 3> want, int tolerance,
                const std::string& where) {
    for (int i = 0; i < 3; ++i)
        EXPECT_LE(std::abs(got[i] - want[i]), tolerance)
            << where << ": " << got[0] << "," << got[1] << "," << got[2];
}

// Hexadecimal text (blanks allowed) as bytes.
std::string HexText(const std::string& hex) {
    std::string digits, out;
    for (char c : hex)
        if (c != ' ')
            digits.push_back(c);
    // Digits are taken in pairs across the removed blanks, so "FF0000 0000FF" becomes six bytes. A
    // last digit without a partner is dropped.
    for (std::size_t i = 0; i + 1 < digits.size(); i += 2)
        out.push_back(static_cast<char>(std::stoi(digits.substr(i, 2), nullptr, 16)));
    return out;
}

// The dictionary of an object as qpdf prints it.
std::string ShowObject(const std::filesystem::path& file, int object, bool streamData = false) {
    // With streamData the decoded stream bytes come back in place of the dictionary, which lets a
    // caller compare sizes and contents byte by byte.
    int status = -1;
    const std::string out = RunTool("qpdf --show-object=" + std::to_string(object) +
                                        (streamData ? " --filtered-stream-data " : " ") +
                                        Quote(file.string()) + " 2>&1",
                                    &status);
    EXPECT_EQ(status, 0) << out;
    return out;
}

} // namespace

TEST(ImagesFromMemory, RegisteredImageIsOneObjectDrawnTwice) {
    TempDir dir("imgmem");
    const auto file = dir / "logo.pdf";
    // The image is registered as LOGO.png and drawn as logo.PNG and Logo.Png, so the lookup must
    // ignore case. An unknown alias would be tried as a file name and reported as an error.
    const std::string out =
        RunScript(dir, "logo",
                  {
                      "BeginDoc \"" + file.string() + "\"",
                      "BeginPage",
                      "AddImage \"LOGO.png\" \"" + Fixture("png_rgb8.png") + "\"",
                      "DrawImage \"logo.PNG\" 10 10 52 40",
                      "DrawImage \"Logo.Png\" 100 10 26 20",
                      "EndDoc",
                  });
    EXPECT_NE(out.find("AddImage: \"LOGO.png\""), std::string::npos) << out;
    EXPECT_EQ(out.find("Error:"), std::string::npos) << out;
    ExpectQpdfClean(file);
    const std::vector<ImageRow> rows = ListImages(file);
    // Two rows are needed before they can be indexed. The equal object numbers then show that the
    // second drawing reuses the first image.
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].object, rows[1].object);
    EXPECT_EQ(rows[0].width, 13);
    EXPECT_EQ(rows[0].height, 10);
    // The samples are the PNG's pixels.
    int status = -1;
    // Without -list, pdfimages extracts the images, numbered from 000. Comparing whole files
    // covers the header and each sample.
    RunTool("pdfimages -f 1 -l 1 " + Quote(file.string()) + " " + Quote((dir / "x").string()),
            &status);
    EXPECT_EQ(ReadFile(dir / "x-000.ppm"), ReadFile(Fixture("png_rgb8.ppm")));
}

TEST(ImagesFromMemory, EachEndingPicksItsDecoder) {
    // drawAs is the alias in other letter case, except for the folder in the last one. The frame
    // goes to both AddImage and DrawImage and must agree, because it is part of the key.
    struct Case {
        std::string alias, fixture, drawAs;
        int frame, width, height;
        std::string encoding;
    };
    // The JPEG is reported as "jpeg" because its compressed data goes into the file as it is,
    // while the other formats are decoded and stored as plain samples, listed as "image".
    const std::vector<Case> cases = {
        {"a.GIF", "gif_frames.gif", "A.gif", 2, 13, 10, "image"},
        {"b.bmp", "bmp_24.bmp", "B.BMP", 1, 13, 10, "image"},
        {"c.jpg", "jpeg_600x300.jpg", "c.JPG", 1, 600, 300, "jpeg"},
        {"d.tga", "tga_24.tga", "D.tga", 1, 13, 10, "image"},
        // A folder in the alias is no part of its name.
        {"/srv/img/e.png", "png_pal4.png", "E.png", 1, 13, 10, "image"},
    };
    TempDir dir("imgkinds");
    const auto file = dir / "kinds.pdf";
    std::vector<std::string> lines = {"BeginDoc \"" + file.string() + "\"", "BeginPage"};
    for (const Case& c : cases) {
        lines.push_back("AddImage \"" + c.alias + "\" \"" + Fixture(c.fixture) + "\" " +
                        std::to_string(c.frame));
        lines.push_back("DrawImage \"" + c.drawAs + "\" 10 10 20 20 " + std::to_string(c.frame));
    }
    // The frame is part of the key: frame 1 of the GIF was never registered, so the alias is
    // taken as a file name.
    lines.push_back("DrawImage \"a.gif\" 10 10 20 20 1");
    lines.push_back("EndDoc");
    const std::string out = RunScript(dir, "kinds", lines);
    for (const Case& c : cases)
        EXPECT_NE(out.find("AddImage: \"" + c.alias + "\""), std::string::npos) << out;
    EXPECT_NE(out.find("Error: 53 | vbPDF.DrawImage | File not found - a.gif"), std::string::npos)
        << out;
    ExpectQpdfClean(file);
    const std::vector<ImageRow> rows = ListImages(file);
    // The refused drawing of a.gif adds no row, so the rows match the cases one to one and in
    // order.
    ASSERT_EQ(rows.size(), cases.size());
    for (std::size_t i = 0; i < cases.size(); ++i) {
        EXPECT_EQ(rows[i].width, cases[i].width) << cases[i].alias;
        EXPECT_EQ(rows[i].height, cases[i].height) << cases[i].alias;
        EXPECT_EQ(rows[i].encoding, cases[i].encoding) << cases[i].alias;
    }
}

TEST(ImagesFromMemory, BytesThatDoNotDecodeRegisterNothing) {
    TempDir dir("imgbad");
    const auto file = dir / "bad.pdf";
    // The first call has intact PNG bytes under an ending that is not accepted, the second an
    // accepted ending with cut-off data. Both must return an empty name.
    const std::string out =
        RunScript(dir, "bad",
                  {
                      "BeginDoc \"" + file.string() + "\"",
                      "BeginPage",
                      "AddImage \"picture.tif\" \"" + Fixture("png_rgb8.png") + "\"",
                      "AddImage \"broken.png\" \"" + Fixture("png_truncated.png") + "\"",
                      // Not registered: the name is looked for as a file.
                      "DrawImage \"broken.png\" 10 10 20 20",
                      "EndDoc",
                  });
    // The two empty results are followed directly by the error of DrawImage, which shows that the
    // AddImage calls print no error of their own.
    EXPECT_NE(out.find("AddImage: \"\"\nAddImage: \"\"\nError: "), std::string::npos) << out;
    EXPECT_NE(out.find("Error: 53 | vbPDF.DrawImage | File not found - broken.png"),
              std::string::npos)
        << out;
    ExpectQpdfClean(file);
    EXPECT_TRUE(ListImages(file).empty());
    // This also covers an image object written but never drawn, which pdfimages would not list.
    EXPECT_EQ(ReadFile(file).find("/Subtype /Image"), std::string::npos);
}

TEST(ImagePatterns, PaletteSizeChoosesTheDepthAndTheMaskTheKey) {
    struct Case {
        std::string name;
        int width, height;
        std::string samples, palette, mask;
        std::string expect;      // in qpdf's print of the image dictionary
        std::string absent;      // must not be there
        std::size_t lookupBytes; // 0 for no palette object
    };
    const std::string white = "FFFFFF", black = "000000";
    std::string sixteen;
    // White stands at entries 3 and 9, and the expected mask is [ 9 9 ]: when a key colour occurs
    // twice, the last entry wins.
    for (int i = 0; i < 16; ++i)
        sixteen += (i == 3 || i == 9) ? white : black;
    // Two colours take 1 bit per sample, sixteen take 4, and three take 8. The lookup holds three
    // bytes per entry: 2 * 3 = 6, 16 * 3 = 48, and 256 * 3 = 768 for the padded one. A mask lists
    // a lowest and a highest value per component, so Red over RGB samples is 255 255 0 0 0 0,
    // while over a palette it is one pair of indices.
    const std::vector<Case> cases = {
        {"two", 2, 2, "40 80", "FF0000 0000FF", "",
         "/BitsPerComponent 1 /ColorSpace [ /Indexed /DeviceRGB 1 ", "/Mask", 6},
        {"rgb", 2, 1, "FF0000 FFFF00", "", "Red",
         "/BitsPerComponent 8 /ColorSpace /DeviceRGB /Height 1 ", "", 0},
        {"rgbkey", 2, 1, "FF0000 FFFF00", "", "Red", "/Mask [ 255 255 0 0 0 0 ]", "", 0},
        {"sixteen", 2, 1, "39", sixteen, "#FFFFFF",
         "/BitsPerComponent 4 /ColorSpace [ /Indexed /DeviceRGB 15 ", "", 48},
        {"sixteenkey", 2, 1, "39", sixteen, "#FFFFFF", "/Mask [ 9 9 ]", "", 48},
        // Three entries: 8-bit indices over a lookup padded to the whole index range.
        {"three", 3, 1, "000102", "FF0000 00FF00 0000FF", "Lime",
         "/BitsPerComponent 8 /ColorSpace [ /Indexed /DeviceRGB 255 ", "", 768},
        {"threekey", 3, 1, "000102", "FF0000 00FF00 0000FF", "Lime", "/Mask [ 1 1 ]", "", 768},
        // A key that is no RGB colour is black; no entry is black, so there is no mask.
        {"graykey", 3, 1, "000102", "FF0000 00FF00 0000FF", "%50", "/Width 3", "/Mask", 768},
        {"graykeyrgb", 1, 1, "102030", "", "%50", "/Mask [ 0 0 0 0 0 0 ]", "", 0},
    };
    // One document, one image per case, in the order of the cases.
    TempDir dir("imgpat");
    const auto file = dir / "patterns.pdf";
    std::vector<std::string> lines = {"BeginDoc \"" + file.string() + "\"", "BeginPage"};
    for (const Case& c : cases) {
        lines.push_back("AddImagePattern \"" + c.name + "\" " + std::to_string(c.width) + " " +
                        std::to_string(c.height) + " \"" + c.samples + "\" \"" + c.palette +
                        "\" \"" + c.mask + "\"");
        lines.push_back("DrawImage \"" + c.name + "\" 10 10 20 20");
    }
    lines.push_back("EndDoc");
    const std::string out = RunScript(dir, "patterns", lines);
    ExpectQpdfClean(file);
    const std::vector<ImageRow> rows = ListImages(file);
    // Each case draws its image once, so row i belongs to case i, and its object number leads to
    // the dictionary.
    ASSERT_EQ(rows.size(), cases.size());
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.name);
        EXPECT_NE(out.find("AddImagePattern: \"" + c.name + "\""), std::string::npos) << out;
        const std::string dict = ShowObject(file, rows[i].object);
        EXPECT_NE(dict.find(c.expect), std::string::npos) << dict;
        // An empty string is found at position 0 of any text, so the check must be skipped when
        // nothing has to be absent.
        if (!c.absent.empty()) {
            EXPECT_EQ(dict.find(c.absent), std::string::npos) << dict;
        }
        if (c.lookupBytes) {
            // The palette is the object after the image.
            EXPECT_NE(dict.find(std::to_string(rows[i].object + 1) + " 0 R ]"), std::string::npos)
                << dict;
            const std::string lookup = ShowObject(file, rows[i].object + 1, true);
            EXPECT_EQ(lookup.size(), c.lookupBytes);
            // The lookup starts with the given colours and the rest must be zero. For three
            // colours that is 9 bytes followed by 759 zeros. A full palette has nothing left to
            // search, which gives npos as well.
            const std::string entries = HexText(c.palette);
            EXPECT_EQ(lookup.substr(0, entries.size()), entries);
            EXPECT_EQ(lookup.find_first_not_of('\0', entries.size()), std::string::npos);
        }
    }
}

TEST(ImagePatterns, SamplesRunFromTheTopLeft) {
    // 2 x 2 one-bit indices over red (0) and blue (1): red blue / blue red.
    TempDir dir("imgpix");
    const auto file = dir / "pix.pdf";
    // Each row starts on a new byte with its first sample in the highest bit: 40 is 01 in its top
    // two bits, red then blue, and 80 is 10, blue then red.
    RunScript(dir, "pix",
              {
                  "BeginDoc \"" + file.string() + "\"",
                  "BeginPage",
                  "AddImagePattern \"chk\" 2 2 \"40 80\" \"FF0000 0000FF\"",
                  "DrawImage \"CHK\" 100 100 200 200",
                  "EndDoc",
              });
    ExpectQpdfClean(file);
    const Pixels p = Render(dir, file);
    // The image covers 100 to 300 in both directions, so each sample is 100 points wide and the
    // four points are the centres of the quarters.
    ExpectNear(p.at(150, 150), {255, 0, 0}, 2, "top left");
    ExpectNear(p.at(250, 150), {0, 0, 255}, 2, "top right");
    ExpectNear(p.at(150, 250), {0, 0, 255}, 2, "bottom left");
    ExpectNear(p.at(250, 250), {255, 0, 0}, 2, "bottom right");
}

TEST(ImagePatterns, TooFewSamplesWriteNothing) {
    TempDir dir("imgshort");
    const auto file = dir / "short.pdf";
    // Without a palette, 4 x 4 samples need 48 bytes and get 3. Nine one-bit samples take two
    // bytes per row, so two rows need 4 bytes and get 2. The third call has no width. Each one
    // raises error 5.
    const std::string out =
        RunScript(dir, "short",
                  {
                      "BeginDoc \"" + file.string() + "\"",
                      "BeginPage",
                      "AddImagePattern \"short\" 4 4 \"FF0000\" \"\"",
                      "AddImagePattern \"bits\" 9 2 \"FF 00\" \"000000 FFFFFF\"",
                      "AddImagePattern \"none\" 0 2 \"\" \"\"",
                      "DrawImage \"short\" 10 10 20 20",
                      "EndDoc",
                  });
    EXPECT_EQ(CountOf(out, "Raised: 5 | Invalid procedure call or argument"), 3u) << out;
    ExpectQpdfClean(file);
    EXPECT_TRUE(ListImages(file).empty());
}

namespace {

// A page filled by the pattern over the rectangle (points from the top-left corner).
std::vector<std::string> GradientPage(const std::filesystem::path& file,
                                      const std::string& gradient, const std::string& fill) {
    // The fill operators name /PX+G, so the gradient line must register its pattern under the name
    // g. The fill text is the four operands of re: left, top, width and height.
    return {"BeginDoc \"" + file.string() + "\"", "BeginPage", gradient,
            "AddToContent \"/Pattern cs /PX+G scn " + fill + " re f\"", "EndDoc"};
}

} // namespace

TEST(Gradients, AxialRunsFromStartToEndColour) {
    TempDir dir("grad");
    const auto file = dir / "axial.pdf";
    // After the colours come the start point, the end point, two radii and the two extension
    // flags. Type 2 is axial and leaves the radii out of /Coords.
    const std::string out =
        RunScript(dir, "axial",
                  GradientPage(file, "AddGradient \"g\" 2 \"Red\" \"Blue\" 100 0 300 0 0 0 0 0",
                               "50 50 300 100"));
    ExpectQpdfClean(file);
    // The pattern matrix flips y about the page height of 842, so the coordinates can be written
    // as given, counted from the top.
    const std::string facts = Facts(file);
    EXPECT_NE(
        facts.find("pattern /PX+G "
                   "{/Matrix:[1,0,0,-1,0,842],/PatternType:2,/Shading:{/ColorSpace:/DeviceRGB,"
                   "/Coords:[100,0,300,0],/Extend:[false,false],"),
        std::string::npos)
        << facts;
    EXPECT_NE(facts.find("/C0:[1,0,0],/C1:[0,0,1]"), std::string::npos) << facts;
    EXPECT_NE(facts.find("/ShadingType:2}"), std::string::npos) << facts;
    const Pixels p = Render(dir, file);
    // The run is 200 points long. At 102 it is 1 % along, within the tolerance of pure red, and at
    // 200 it is half way, where red and blue are both about 128.
    ExpectNear(p.at(102, 100), {255, 0, 0}, 6, "start");
    ExpectNear(p.at(200, 100), {128, 0, 128}, 6, "middle");
    ExpectNear(p.at(298, 100), {0, 0, 255}, 6, "end");
    // Without extension nothing is painted before the start.
    ExpectNear(p.at(70, 100), {255, 255, 255}, 2, "before");
}

TEST(Gradients, RadialExtendsAfterTheEndCircle) {
    TempDir dir("gradr");
    const auto file = dir / "radial.pdf";
    // Type 1 is radial. Both circles share the centre 200, 200 and have the radii 0 and 50, which
    // /Coords puts after each centre. The flags 0 1 extend the end alone.
    RunScript(dir, "radial",
              GradientPage(file, "AddGradient \"g\" 1 \"White\" \"Black\" 200 200 200 200 0 50 0 1",
                           "100 100 200 200"));
    ExpectQpdfClean(file);
    const std::string facts = Facts(file);
    EXPECT_NE(facts.find("/Coords:[200,200,0,200,200,50],/Extend:[false,true]"), std::string::npos)
        << facts;
    EXPECT_NE(facts.find("/ShadingType:3}"), std::string::npos) << facts;
    const Pixels p = Render(dir, file);
    ExpectNear(p.at(200, 200), {255, 255, 255}, 8, "centre");
    // 25 of the 50 points of radius give the middle grey. The point at 280, 280 lies about 113
    // from the centre, outside the circle but inside the filled rectangle, so its black comes from
    // the extension.
    ExpectNear(p.at(225, 200), {128, 128, 128}, 10, "half way");
    ExpectNear(p.at(280, 280), {0, 0, 0}, 2, "beyond the end circle");
}

TEST(Gradients, ColourKindsAndTheirSpace) {
    struct Case {
        std::string start, end, expect;
    };
    // Some pairs appear twice, once for the colour space and once for the values. A % value is the
    // share of black, so %0 is gray 1 and %100 is gray 0; @ gives four CMYK percentages. Since the
    // start colour decides the kind, Red after %50 becomes gray 0.3 and Blue after a CMYK start
    // becomes 1 1 0 0.
    const std::vector<Case> cases = {
        {"%0", "%100", "/ColorSpace:/DeviceGray,"},
        {"%0", "%100", "/C0:[1],/C1:[0]"},
        {"@0;0;0;100", "@100;0;0;0", "/ColorSpace:/DeviceCMYK,"},
        {"@0;0;0;100", "@100;0;0;0", "/C0:[0,0,0,1],/C1:[1,0,0,0]"},
        // Mixed kinds: the end colour is converted to the start colour's kind.
        {"Red", "@0;100;100;0", "/C0:[1,0,0],/C1:[1,0,0]"},
        {"#0000FF", "%100", "/ColorSpace:/DeviceRGB,"},
        {"#0000FF", "%100", "/C0:[0,0,1],/C1:[0,0,0]"},
        {"%50", "Red", "/C0:[0.5],/C1:[0.3]"},
        {"@0;0;0;0", "Blue", "/C0:[0,0,0,0],/C1:[1,1,0,0]"},
    };
    // One document, one pattern per case ("G1".. in the order of the cases).
    TempDir dir("gradk");
    const auto file = dir / "kinds.pdf";
    std::vector<std::string> lines = {"BeginDoc \"" + file.string() + "\"", "BeginPage"};
    for (std::size_t i = 0; i < cases.size(); ++i)
        lines.push_back("AddGradient \"g" + std::to_string(i + 1) + "\" 2 \"" + cases[i].start +
                        "\" \"" + cases[i].end + "\" 0 0 100 0 0 0 1 1");
    // Painting with the first pattern is enough, because the checks below read the pattern
    // dictionaries and not pixels.
    lines.push_back("AddToContent \"/Pattern cs /PX+G1 scn 0 0 100 100 re f\"");
    lines.push_back("EndDoc");
    RunScript(dir, "kinds", lines);
    ExpectQpdfClean(file);
    const std::string facts = Facts(file);
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].start + " " + cases[i].end);
        // The blank after the number ends the name, so that G1 would not also match a G10 if more
        // cases were added.
        const std::vector<std::string> pattern =
            FactLines(facts, "pattern /PX+G" + std::to_string(i + 1) + " ");
        ASSERT_EQ(pattern.size(), 1u) << facts;
        EXPECT_NE(pattern[0].find(cases[i].expect), std::string::npos) << pattern[0];
    }
}

TEST(Gradients, CallsThatCannotMakeAPatternWriteNothing) {
    TempDir dir("gradbad");
    const auto file = dir / "bad.pdf";
    // The refused calls have, in order, no start colour, an end that is no colour, a name with a
    // blank inside, and a name of blanks alone. The FormatBoolean lines after them show that the
    // script carries on.
    const std::string out =
        RunScript(dir, "bad",
                  {
                      "BeginDoc \"" + file.string() + "\"",
                      "BeginPage",
                      "AddGradient \"g\" 2 \"\" \"Red\" 0 0 100 0 0 0 1 1",
                      "AddGradient \"g\" 2 \"Red\" \"OTHERPATTERN\" 0 0 100 0 0 0 1 1",
                      "AddGradient \"my grad\" 2 \"Red\" \"Blue\" 0 0 100 0 0 0 1 1",
                      "AddGradient \"  \" 2 \"Red\" \"Blue\" 0 0 100 0 0 0 1 1",
                      "FormatBoolean True",
                      "FormatBoolean False",
                      "EndDoc",
                  });
    EXPECT_EQ(CountOf(out, "Raised: 5 | Invalid procedure call or argument"), 4u) << out;
    EXPECT_NE(out.find("FormatBoolean: true\nFormatBoolean: false"), std::string::npos) << out;
    ExpectQpdfClean(file);
    // The search is over the raw file, so a pattern that was written but not used on the page
    // would be found too.
    EXPECT_EQ(ReadFile(file).find("/PatternType"), std::string::npos);
}

TEST(Gradients, InsideAFormObjectYCountsFromTheMarginBoxBottom) {
    TempDir dir("gradform");
    const std::string file = (dir / "form.pdf").string();
    vbPDF pdf(enginetest::FixedHooks());
    // One millimetre is 72 / 25.4 = 2.83465 points, the factor s in the calculation below.
    pdf.SetScale(2); // millimetres
    // The 20 and 30 add up to the 50 mm that the calculation takes off the page height.
    pdf.SetMargins(10, 10, 20, 30, false);
    pdf.BeginDoc(file);
    pdf.BeginPage(0);
    // The gradient must be added while the form is open, since that is what changes how its y is
    // counted. The form is opened directly on the content, without a recorded object.
    Content(pdf).OpenForm();
    pdf.AddGradient("g", 2, "Red", "Blue", 0, 10, 0, 100, 0, 0, false, false);
    Content(pdf).CloseForm();
    pdf.EndDoc();
    ExpectQpdfClean(file);
    // y becomes (842 pt / s - 50 mm) - y, so in points 842 - 50 s - s y: 842 - 141.732 - 28.346
    // for y 10 and 842 - 141.732 - 283.465 for y 100.
    const std::string facts = Facts(file);
    // The x values stay 0, and the larger y gives the smaller result, because the coordinates now
    // count upwards from the bottom.
    EXPECT_NE(facts.find("/Coords:[0,671.921,0,416.803]"), std::string::npos) << facts;
}
