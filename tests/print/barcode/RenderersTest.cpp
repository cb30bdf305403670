/*
 * Renders small symbols as BMP, font text, EPS, HTML, SVG, WMF and printer boxes, and compares the
 * results with the grid that Module reports. Encoded makes the symbol, a Get method or ToPrinter
 * draws it, and the helpers take the output apart again into numbers, lines or records. The grid
 * includes the quiet zone, so a 12 x 12 symbol with a zone of 1 is compared as 14 x 14. Lists of
 * boxes are compared in order, row by row from the top, so a renderer that visits the modules
 * otherwise fails even if its picture is right. Some outputs also go to a scratch directory, where
 * external programs must accept them.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <sstream>

#include "print/barcode/datamatrix.h"
#include "print/barcode/decoder_tools.h"
#include "print/barcode/errors.h"

namespace vorn::print::barcode {
namespace {

using testing::DmtxRead;
using testing::RunTool;
using testing::ScratchDir;
using testing::WriteFile;
using testing::ZXingReadBytes;

// Reads two bytes, low byte first. The casts to unsigned char matter: where char is signed, 0xFF
// would otherwise be extended to -1 and spoil the high bits. The caller must make sure that at + 1
// is inside the string, since operator[] does not check.
unsigned U16(const std::string& b, std::size_t at) {
    return static_cast<unsigned char>(b[at]) | static_cast<unsigned char>(b[at + 1]) << 8;
}
// Joins two U16 halves, the low half first: the bytes 3E 00 00 00 give 62.
unsigned long U32(const std::string& b, std::size_t at) {
    return U16(b, at) | static_cast<unsigned long>(U16(b, at + 2)) << 16;
}

// The lines of a text whose lines end with CR LF.
std::vector<std::string> Lines(const std::string& text) {
    // Text after the last CR LF is dropped, so an unterminated last line does not show up here;
    // the tests check the end of the output with EndsWith.
    std::vector<std::string> lines;
    for (std::size_t at = 0, next; (next = text.find("\r\n", at)) != std::string::npos;
         at = next + 2)
        lines.push_back(text.substr(at, next - at));
    return lines;
}

// The length test must come first: with a shorter s the unsigned subtraction would wrap to a huge
// position and compare would throw.
bool EndsWith(const std::string& s, const std::string& end) {
    return s.size() >= end.size() && s.compare(s.size() - end.size(), end.size(), end) == 0;
}

// Counts every non-zero module value as one, whatever the value, because markers may be on. Module
// takes the column first and then the row.
int DarkCount(const vbDataMatrix& dm) {
    int n = 0;
    for (int r = 0; r < dm.Rows(); ++r)
        for (int c = 0; c < dm.Cols(); ++c)
            n += dm.Module(c, r) != 0;
    return n;
}

// The options are set before Encode so that they apply to this symbol. The check is an EXPECT
// because an ASSERT cannot be used in a function that returns a value; after a failure the caller
// still gets the object and goes on.
vbDataMatrix Encoded(const std::string& text, int quiet = 0, bool markers = false) {
    vbDataMatrix dm;
    dm.QuietZone(quiet);
    dm.ShowMarkers(markers);
    EXPECT_EQ(dm.Encode(text), dm::kDone);
    return dm;
}

TEST(Renderers, BmpOfTheSmallestSymbol) {
    const vbDataMatrix dm = Encoded("987654");
    const std::string bmp = dm.GetBMP(1);
    // The 62 bytes are a file header of 14, an info header of 40 and a palette of two 4-byte
    // colours.
    ASSERT_EQ(bmp.size(), 102u); // 62 + 10 rows of 2 data and 2 filler bytes
    EXPECT_EQ(bmp.substr(0, 2), "BM");
    EXPECT_EQ(U32(bmp, 2), 0u);
    // The pixels start right after the palette.
    EXPECT_EQ(U32(bmp, 10), 62u);
    EXPECT_EQ(U32(bmp, 14), 40u);
    EXPECT_EQ(U32(bmp, 18), 10u);
    EXPECT_EQ(U32(bmp, 22), 10u);
    EXPECT_EQ(U16(bmp, 26), 1u);
    EXPECT_EQ(U16(bmp, 28), 1u);
    EXPECT_EQ(U32(bmp, 38), 3621u);
    EXPECT_EQ(U32(bmp, 42), 3621u);
    // Palette entry 0 is white and entry 1 black, which is why a set bit means a dark module.
    EXPECT_EQ(bmp.substr(54, 8), std::string("\xFF\xFF\xFF\x00\x00\x00\x00\x00", 8));
    // Bottom-up rows, most significant bit first, 1 for dark.
    for (int r = 0; r < 10; ++r) {
        // The file stores the bottom row first: symbol row 9 is at offset 62 and row 0 at 62 + 9 *
        // 4 = 98.
        const std::size_t row = 62 + static_cast<std::size_t>(9 - r) * 4;
        for (int c = 0; c < 10; ++c) {
            const int bit = (static_cast<unsigned char>(bmp[row + c / 8]) >> (7 - c % 8)) & 1;
            EXPECT_EQ(bit, dm.Module(c, r)) << r << "," << c;
        }
        // Ten columns use the top two bits of the second byte; the mask covers the six left over.
        EXPECT_EQ(bmp[row + 1] & 0x3F, 0); // the last partial byte is filled with 0
        EXPECT_EQ(bmp[row + 2], 0);
        EXPECT_EQ(bmp[row + 3], 0);
    }
    ScratchDir dir;
    WriteFile(dir.File("dm.bmp"), bmp);
    const testing::ToolResult file = RunTool({"file", "-b", dir.File("dm.bmp")});
    // rfind with position 0 can match only at the start, so this is a prefix test.
    EXPECT_EQ(file.out.rfind("PC bitmap", 0), 0u) << file.out;
}

TEST(Renderers, BmpScalesEveryModule) {
    const vbDataMatrix dm = Encoded("ABCDEF", 1);
    const int s = 5;
    const std::string bmp = dm.GetBMP(s);
    // Six capitals fill a 12 x 12 symbol, and the quiet zone adds one module on each side.
    const int w = 14 * s;
    // Bits are rounded up to whole bytes and then to a multiple of four: 70 pixels need 9 bytes,
    // stored as 12.
    const std::size_t rowBytes = ((w + 7) / 8 + 3) / 4 * 4;
    ASSERT_EQ(bmp.size(), 62 + rowBytes * w);
    for (int y = 0; y < w; ++y)
        for (int x = 0; x < w; ++x) {
            // Every pixel is checked, not just one per module, so a scaling error at a module's
            // edge is seen. The division by s maps pixels 0 to 4 to module 0, 5 to 9 to module 1.
            const std::size_t row = 62 + static_cast<std::size_t>(w - 1 - y) * rowBytes;
            const int bit = (static_cast<unsigned char>(bmp[row + x / 8]) >> (7 - x % 8)) & 1;
            ASSERT_EQ(bit, dm.Module(x / s, y / s)) << x << "," << y;
        }
}

// Without a symbol the BMP is headers and palette only, and the font text is empty. A failed
// Encode of an empty text must leave the width at 0 as well.
TEST(Renderers, EmptyPictureBeforeTheFirstSymbol) {
    vbDataMatrix dm;
    EXPECT_EQ(dm.GetBMP(4).size(), 62u);
    EXPECT_EQ(dm.GetFont(), "");
    EXPECT_EQ(dm.Encode(""), dm::kNoData);
    EXPECT_EQ(U32(dm.GetBMP(4), 18), 0u);
}

TEST(Renderers, DimensionsBeyondSixteenBitsRaise) {
    const vbDataMatrix dm = Encoded("A"); // 10 x 10
    // The limit is that of a signed 16-bit number: 10 * 3276 = 32760 fits, while 10 * 3277 = 32770
    // is over 32767.
    EXPECT_NO_THROW(dm.GetSVG(3276));
    try {
        dm.GetBMP(3277);
        FAIL() << "no error";
    } catch (const BarcodeError& e) {
        EXPECT_EQ(e.number(), err::kOverflow);
    }
    // 40000 would still fit an unsigned 16-bit number, so these calls also show that the signed
    // limit holds for the other formats.
    EXPECT_THROW(dm.GetSVG(4000), BarcodeError);
    EXPECT_THROW(dm.GetHTML(4000), BarcodeError);
    EXPECT_THROW(dm.GetEPS(4000), BarcodeError);
    EXPECT_THROW(dm.GetWMF(4000, false), BarcodeError);
}

TEST(Renderers, EpsTextAndItsRendering) {
    const vbDataMatrix dm = Encoded("hello world", 2);
    // A fixed time makes the header comparable as text. tm_year counts from 1900 and tm_mon from
    // 0, so 11 is December; the weekday is given by hand as 1, Monday.
    std::tm when{};
    when.tm_year = 2026 - 1900;
    when.tm_mon = 11;
    when.tm_mday = 14;
    when.tm_wday = 1;
    when.tm_hour = 17;
    when.tm_min = 27;
    when.tm_sec = 41;
    const std::string eps = dm.GetEPS(4, when);
    const std::string head =
        "%!PS-Adobe-3.0 EPSF-3.0\r\n%%Creator: vbDataMatrix 2020.1\r\n%%Title: datamatrix\r\n"
        "%%CreationDate: Mon Dec 14 17:27:41 2026\r\n%%BoundingBox: 0 0 80 80\r\n"
        "%%DocumentData: Clean7Bit\r\n%%EndComments\r\n%%BeginProlog\r\n";
    // The bounding box of 80 is 16 modules plus a quiet zone of 2 on both sides, times 4.
    EXPECT_EQ(eps.substr(0, head.size()), head);
    EXPECT_NE(eps.find("%%EndSetup\r\n0.000 0.000 0.000 0.000 k\r\n0 0 m\r\n0 0 l\r\n80 0 l\r\n"
                       "80 80 l\r\n0 80 l\r\nf\r\n*U\r\n0.000 0.000 0.000 1.000 k\r\n"),
              std::string::npos);
    EXPECT_TRUE(EndsWith(eps, "\r\nf\r\n*U\r\n%%Trailer\r\n%%EOF\r\n"));
    // The first dark module: row 2, column 2 (the finder's top-left) at x = 8, y = 4 * 18.
    EXPECT_NE(eps.find("k\r\n8 72 m\r\n8 72 l\r\n12 72 l\r\n12 68 l\r\n8 68 l\r\nf\r\n"),
              std::string::npos);
    // Each filled path ends with a line holding only f. The background is one such path, hence the
    // extra 1 in the expected count.
    std::size_t boxes = 0;
    for (std::size_t p = 0; (p = eps.find("\r\nf\r\n", p)) != std::string::npos; ++p)
        ++boxes;
    EXPECT_EQ(boxes, 1u + DarkCount(dm));

    // Ghostscript draws it, and both decoders read the drawing.
    ScratchDir dir;
    WriteFile(dir.File("dm.eps"), eps);
    // At 144 dots per inch a point becomes two pixels, so a module of 4 points is 8 pixels wide.
    // The crop option limits the page to the bounding box.
    const testing::ToolResult gs =
        RunTool({"gs", "-q", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-dEPSCrop", "-sDEVICE=pnggray",
                 "-r144", "-o", dir.File("dm.png"), dir.File("dm.eps")});
    // Without a successful drawing there is no picture to decode, so the test stops here.
    ASSERT_EQ(gs.exitCode, 0);
    EXPECT_EQ(DmtxRead(dir.File("dm.png")), "hello world");
    EXPECT_EQ(ZXingReadBytes({dir.File("dm.png")}, "DataMatrix")[0], "hello world");
}

TEST(Renderers, EpsDateIsCurrent) {
    const vbDataMatrix dm = Encoded("A");
    const std::string eps = dm.GetEPS(1);
    const std::size_t at = eps.find("%%CreationDate: ");
    ASSERT_NE(at, std::string::npos);
    // 16 is the length of the key with its colon and space; the date runs from there to the end of
    // the line.
    const std::string date = eps.substr(at + 16, eps.find("\r\n", at) - at - 16);
    // Three letters and the terminating zero, matching the %3s in the format.
    char day[4] = {}, month[4] = {};
    int mday = 0, h = 0, m = 0, sec = 0, year = 0;
    ASSERT_EQ(
        std::sscanf(date.c_str(), "%3s %3s %d %d:%d:%d %d", day, month, &mday, &h, &m, &sec, &year),
        7)
        << date;
    EXPECT_NE(std::string("SunMonTueWedThuFriSat").find(day), std::string::npos) << date;
    EXPECT_NE(std::string("JanFebMarAprMayJunJulAugSepOctNovDec").find(month), std::string::npos);
    EXPECT_GE(year, 2024);
    EXPECT_EQ(date.substr(date.size() - 14, 1), " "); // " hh:mm:ss yyyy"
}

TEST(Renderers, FontTextPairsTheRows) {
    const vbDataMatrix dm = Encoded("987654");
    const std::string font = dm.GetFont();
    // Ten rows make five lines, each of ten characters and a CR LF.
    ASSERT_EQ(font.size(), 5u * 12);
    for (int line = 0; line < 5; ++line) {
        EXPECT_EQ(font.substr(line * 12 + 10, 2), "\r\n");
        for (int c = 0; c < 10; ++c) {
            // One character stands for two modules, one above the other: DB for both dark, DF for
            // the upper, DC for the lower, a space for neither.
            const bool upper = dm.Module(c, 2 * line), lower = dm.Module(c, 2 * line + 1);
            const char expected = upper ? (lower ? '\xDB' : '\xDF') : (lower ? '\xDC' : ' ');
            EXPECT_EQ(font[line * 12 + c], expected) << line << "," << c;
        }
    }
    // Symbols always have an even number of rows, quiet zone included, so every line pairs
    // two real rows.
}

TEST(Renderers, HtmlAndSvgPlaceEveryDarkModule) {
    const vbDataMatrix dm = Encoded("ABCDEF", 1, true); // markers are drawn dark too
    const std::string html = dm.GetHTML(3);
    EXPECT_EQ(html.substr(0, html.find("\r\n")),
              "<div style='font-size:0;background-color:#ffffff;position:relative;width:42px;"
              "height:42px;'>");
    EXPECT_TRUE(EndsWith(html, "&nbsp;</div>\r\n</div>\r\n"));
    std::vector<std::pair<int, int>> fromHtml, fromSvg, expected;
    // Lines of another form, such as the outer div and its end, do not give three conversions and
    // are skipped. The position divided by the module size of 3 gives back column and row.
    for (const std::string& line : Lines(html)) {
        int left = -1, top = -1;
        // The formats read at most 31 characters here, which leaves room for the terminating zero.
        char end[32] = {};
        if (std::sscanf(line.c_str(),
                        "  <div style='background-color:#000000;width:3px;height:3px;position:"
                        "absolute;left:%dpx;top:%dpx;'>%31s",
                        &left, &top, end) == 3) {
            EXPECT_STREQ(end, "&nbsp;</div>");
            fromHtml.emplace_back(left / 3, top / 3);
        }
    }
    // The order of these loops is part of the expectation, since the vectors are compared element
    // by element.
    for (int r = 0; r < dm.Rows(); ++r)
        for (int c = 0; c < dm.Cols(); ++c)
            if (dm.Module(c, r))
                expected.emplace_back(c, r);
    EXPECT_EQ(fromHtml, expected);

    const std::string svg = dm.GetSVG(3);
    EXPECT_EQ(svg.substr(0, svg.find("\r\n")), "<?xml version='1.0' standalone='no'?>");
    EXPECT_NE(svg.find("<svg width='42' height='42' version='1.1' "
                       "xmlns='http://www.w3.org/2000/svg'>\r\n  <g id='datamatrix'>\r\n"
                       "    <g id='background' fill='#ffffff' stroke='#ffffff'><rect x='0' y='0' "
                       "width='42' height='42' /></g>\r\n"
                       "    <g id='pattern' fill='#000000' stroke='#000000'>\r\n"),
              std::string::npos);
    for (const std::string& line : Lines(svg)) {
        int r = -1, c = -1, x = -1, y = -1;
        char end[32] = {};
        // The id carries row before column while the position has x first, so both are checked
        // against each other. The last conversion takes the rest of the line, spaces included.
        if (std::sscanf(line.c_str(), "      <g id='R%dC%d' ><rect x='%d' y='%d' %31[^\n]", &r, &c,
                        &x, &y, end) == 5) {
            EXPECT_STREQ(end, "width='3' height='3' /></g>");
            EXPECT_EQ(x, 3 * c);
            EXPECT_EQ(y, 3 * r);
            fromSvg.emplace_back(c, r);
        }
    }
    EXPECT_EQ(fromSvg, expected);
    EXPECT_TRUE(EndsWith(svg, "/></g>\r\n    </g>\r\n  </g>\r\n</svg>\r\n"));

    ScratchDir dir;
    WriteFile(dir.File("dm.svg"), svg);
    // Only the exit code counts: xmllint parses the file, prints no tree and fetches nothing from
    // the network.
    EXPECT_EQ(RunTool({"xmllint", "--noout", "--nonet", dir.File("dm.svg")}).exitCode, 0);
}

// Rebuilds the module picture from a metafile's rectangle records.
struct Wmf {
    unsigned records = 0, objects = 0, maxRecord = 0;
    // Size of the whole metafile, header included, in 16-bit words.
    unsigned long totalWords = 0;
    std::vector<std::pair<unsigned, std::vector<unsigned>>> list; // function, parameters
};

// Checks the fixed fields of the 18-byte header and then walks the records up to the end of the
// string. The checks are EXPECTs because the function returns a value.
Wmf ParseWmf(const std::string& b) {
    Wmf w;
    EXPECT_EQ(U16(b, 0), 1u);
    EXPECT_EQ(U16(b, 2), 9u);
    EXPECT_EQ(U16(b, 4), 0x0300u);
    w.totalWords = U32(b, 6);
    w.objects = U16(b, 10);
    w.maxRecord = static_cast<unsigned>(U32(b, 12));
    EXPECT_EQ(U16(b, 16), 0u);
    EXPECT_EQ(b.size(), w.totalWords * 2);
    for (std::size_t at = 18; at < b.size();) {
        const unsigned long words = U32(b, at);
        std::vector<unsigned> params;
        // A record starts with its length in words, two words long, and the function number, so
        // the parameters begin at word 3. The length counts these three words too.
        for (unsigned long k = 3; k < words; ++k)
            params.push_back(U16(b, at + 2 * k));
        w.list.emplace_back(U16(b, at + 4), params);
        // The length is in words, the position in bytes.
        at += words * 2;
    }
    return w;
}

TEST(Renderers, MetafileRecords) {
    const vbDataMatrix dm = Encoded("987654", 1);
    const int dark = DarkCount(dm);
    for (bool background : {false, true}) {
        SCOPED_TRACE(background);
        const Wmf w = ParseWmf(dm.GetWMF(0, background)); // module size 0 counts as 2
        // With a background, four set-up records and a box come before the four set-up records of
        // the dark modules.
        const std::size_t head = background ? 9 : 4;
        // The three at the end are two records for the extent and origin, and the end record.
        ASSERT_EQ(w.list.size(), head + dark + 3);
        EXPECT_EQ(w.objects, w.list.size() - 1); // the records before the end record
        EXPECT_EQ(w.maxRecord, 12u);
        using P = std::vector<unsigned>;
        std::size_t i = 0;
        if (background) {
            // The colour white is split into two words, the low one first: 0xFFFF and 0x00FF.
            EXPECT_EQ(w.list[0], std::make_pair(0x02FAu, P{0, 0, 0, 0xFFFF, 0x00FF}));
            EXPECT_EQ(w.list[1], std::make_pair(0x012Du, P{0}));
            EXPECT_EQ(w.list[2], std::make_pair(0x02FCu, P{0, 0xFFFF, 0x00FF, 0}));
            EXPECT_EQ(w.list[3], std::make_pair(0x012Du, P{1}));
            // Twelve modules with the quiet zone, at 2 units each, give a background of 24 x 24.
            EXPECT_EQ(w.list[4], std::make_pair(0x041Bu, P{24, 24, 0, 0}));
            i = 5;
        }
        EXPECT_EQ(w.list[i], std::make_pair(0x02FAu, P{0, 0, 0, 0, 0}));
        // The background has used the numbers 0 and 1, so the dark modules' objects go on with 2
        // and 3; without it they start at 0.
        EXPECT_EQ(w.list[i + 1], std::make_pair(0x012Du, P{background ? 2u : 0u}));
        EXPECT_EQ(w.list[i + 2], std::make_pair(0x02FCu, P{0, 0, 0, 0}));
        EXPECT_EQ(w.list[i + 3], std::make_pair(0x012Du, P{background ? 3u : 1u}));
        std::vector<std::pair<int, int>> boxes, expected;
        for (std::size_t k = i + 4; k < i + 4 + dark; ++k) {
            const auto& [function, p] = w.list[k];
            ASSERT_EQ(function, 0x041Bu);
            EXPECT_EQ(p[0], p[2] + 2); // bottom, right, top, left; 2 units a module
            EXPECT_EQ(p[1], p[3] + 2);
            boxes.emplace_back(p[3] / 2, p[2] / 2);
        }
        for (int r = 0; r < dm.Rows(); ++r)
            for (int c = 0; c < dm.Cols(); ++c)
                if (dm.Module(c, r))
                    expected.emplace_back(c, r);
        EXPECT_EQ(boxes, expected);
        EXPECT_EQ(w.list[i + 4 + dark], std::make_pair(0x020Cu, P{24, 24}));
        EXPECT_EQ(w.list[i + 5 + dark], std::make_pair(0x020Bu, P{0, 0}));
        EXPECT_EQ(w.list.back(), std::make_pair(0x0000u, P{}));
    }
    // Sizes below 2 are raised to 2, but 3 is taken as given, as the next line shows.
    EXPECT_EQ(dm.GetWMF(1, false), dm.GetWMF(2, false));
    EXPECT_NE(dm.GetWMF(3, false), dm.GetWMF(2, false));
}

// A drawing surface that records what is drawn on it.
class RecordingSurface : public DrawingSurface {
public:
    ScaleMode GetScaleMode() const override { return mode; }
    void SetScaleMode(ScaleMode m) override {
        mode = m;
        modes.push_back(m);
    }
    DrawSettings GetDrawSettings() const override { return settings; }
    void SetDrawSettings(const DrawSettings& s) override { settings = s; }
    // The checks run at the moment of drawing, because ToPrinter puts mode and settings back
    // before it returns and the test could no longer see them.
    void FillBox(double x1, double y1, double x2, double y2, std::uint32_t color) override {
        EXPECT_EQ(mode, ScaleMode::Millimeters);
        EXPECT_EQ(settings.fillStyle, 0);
        EXPECT_EQ(color, 0u);
        boxes.push_back({x1, y1, x2, y2});
    }
    ScaleMode mode = ScaleMode::Twips;
    // Non-zero values that differ from what FillBox expects, so a renderer that forgets to set or
    // restore them is noticed.
    DrawSettings settings{3, 2, 7, 1, 0xFF00FF, 0x00FF00};
    std::vector<ScaleMode> modes;
    std::vector<std::array<double, 4>> boxes;
};

TEST(Renderers, PrinterDrawsMillimetreBoxesAndRestoresTheSurface) {
    const vbDataMatrix dm = Encoded("ABCDEF", 2);
    RecordingSurface surface;
    // A copy, taken before the call, to compare with afterwards.
    const DrawingSurface::DrawSettings before = surface.settings;
    dm.ToPrinter(surface, 10.0, 20.0, 0.5);
    EXPECT_EQ(surface.mode, DrawingSurface::ScaleMode::Twips);
    EXPECT_EQ(surface.settings, before);
    ASSERT_EQ(surface.boxes.size(), static_cast<std::size_t>(DarkCount(dm)));
    std::size_t k = 0;
    for (int r = 0; r < dm.Rows(); ++r)
        for (int c = 0; c < dm.Cols(); ++c)
            if (dm.Module(c, r)) {
                const auto& b = surface.boxes[k++];
                // The offset is that of the quiet zone's corner, not of the first dark module: the
                // finder's top-left module, column 2, starts at 10 + 0.5 * 2 = 11 mm.
                EXPECT_DOUBLE_EQ(b[0], 10.0 + 0.5 * c);
                EXPECT_DOUBLE_EQ(b[1], 20.0 + 0.5 * r);
                EXPECT_DOUBLE_EQ(b[2], b[0] + 0.5);
                EXPECT_DOUBLE_EQ(b[3], b[1] + 0.5);
            }
}

} // namespace
} // namespace vorn::print::barcode
