// EPS, Illustrator and WMF import: operators written, q/Q balance, renders, damaged files.
#include <gtest/gtest.h>

#include "pdf/detail/image_output.h"
#include "pdf/pdf_test_tools.h"
#include "pdf/testing/engine_access.h"
#include "pdf/vbpdf.h"

using vorn::pdf::test_access::Content;
using vorn::pdf::test_access::Internals;

namespace vorn::pdf {
namespace {

namespace fs = std::filesystem;
using test::Quote;
using test::RunTool;

fs::path Vector(const std::string& name) { return test::FixtureDir() / "vector" / name; }

// A fixed clock and font prefix, so that what the engine writes does not depend on when the tests
// run.
EngineHooks Hooks() {
    EngineHooks h;
    h.clock = [] { return LocalDateTime{2024, 3, 5, 10, 20, 30}; };
    h.fixedPrefix = "P";
    return h;
}

// The page content that one importer call writes (the operators after the page prefix).
struct Drawn {
    std::string content;
    std::int32_t error = 0;
    std::string source;
    // The size after the call: the importer takes the width and height as variables and fills in
    // one that was passed as 0.
    float width = 0, height = 0;
};

// Runs one import at the page origin in a fresh document, so no error or graphics state carries
// over between calls. With `out` null the PDF goes to a directory of this call's own; a test that
// hands the file to another tool passes a path it keeps itself. A failed import does not stop the
// run: the page and the document are still closed.
Drawn Draw(const fs::path& file, bool wmf, float w, float h, const fs::path* out = nullptr,
           float pageW = 200, float pageH = 100) {
    vbPDF pdf(Hooks());
    test::TempDir dir("vector");
    const fs::path target = out ? *out : dir / "v.pdf";
    pdf.BeginDoc(target.string());
    pdf.SetPaperSize(255, pageW, pageH);
    pdf.BeginPage(0);
    float x = 0, y = 0;
    if (wmf)
        DrawWMF(Internals(pdf), file.string(), x, y, w, h);
    else
        DrawEPS(Internals(pdf), file.string(), x, y, w, h);
    // Read while the page is still open and before EndPage and EndDoc run, so the text and the
    // error are those the importer left.
    Drawn d;
    d.content = Content(pdf).pageText();
    d.error = pdf.ErrNumber();
    d.source = pdf.ErrSource();
    d.width = w;
    d.height = h;
    pdf.EndPage();
    pdf.EndDoc();
    return d;
}

// Splits at carriage returns and drops empty pieces, so a leading or doubled '\r' adds no line:
// "\rq\r\rS" gives "q" and "S". Spaces are kept, and the expected lines must match them exactly.
std::vector<std::string> Lines(const std::string& content) {
    std::vector<std::string> out;
    std::string cur;
    for (char c : content) {
        if (c == '\r') {
            if (!cur.empty())
                out.push_back(cur);
            cur.clear();
        } else {
            cur.push_back(c);
        }
    }
    // The last operator need not be followed by a '\r'.
    if (!cur.empty())
        out.push_back(cur);
    return out;
}

// Checks the depth after each line and not just at the end: "Q" followed by "q" also sums to 0,
// but falls to -1 on the way. A q or Q that shares its line with other operators is not counted
// here.
void ExpectBalanced(const std::string& content) {
    int depth = 0;
    for (const std::string& l : Lines(content)) {
        if (l == "q")
            ++depth;
        if (l == "Q")
            --depth;
        EXPECT_GE(depth, 0);
    }
    EXPECT_EQ(depth, 0) << content;
}

TEST(VectorImport, EpsOperators) {
    const Drawn d = Draw(Vector("shapes.eps"), false, 200, 100);
    EXPECT_EQ(d.error, 0);
    // The file is drawn at its own size, so the scale is 1. EPS counts y upwards and the page
    // downwards, hence the second cm: file y 10 lands at 100 - 10 = 90. The coordinates themselves
    // are copied as they stand.
    const std::vector<std::string> want = {
        "q",       "1 0 0 1 0 0 cm", "1 0 0 -1 0 100 cm", "0 0 1 0 k", "10 10 m",
        "90 10 l", "90 90 l",        "10 90 l",           "f*",        "0 0 0 1 K",
        "4 w",     "110 20 m",       "190 80 l",          "S",         "Q"};
    EXPECT_EQ(Lines(d.content), want);
}

TEST(VectorImport, IllustratorOperatorsAndSizeRule) {
    // Width 0 and height 10 for a box of 200 x 100: 20 wide.
    const Drawn d = Draw(Vector("drawing.ai"), false, 0, 10);
    // 10 x 200 / 100 = 20. The same ratio, 10 / 100, is the 0.1 of the first cm.
    EXPECT_EQ(d.width, 20);
    const std::vector<std::string> want = {"q",
                                           "0.1 0 0 0.1 0 0 cm",
                                           "1 0 0 -1 0 100 cm",
                                           "0.5 0.2 0.1 rg",
                                           "0 0 0 G",
                                           "10 20 m",
                                           "100 20 l",
                                           "100 80 l",
                                           "f*",
                                           "Q"};
    EXPECT_EQ(Lines(d.content), want);
}

TEST(VectorImport, DeferredBoundingBoxAndMissingBoxStayBalanced) {
    const Drawn atend = Draw(Vector("atend.eps"), false, 200, 100);
    ExpectBalanced(atend.content);
    // Counts the letter, not the line, so a second q anywhere in the content fails, even one that
    // is properly closed.
    EXPECT_EQ(std::count(atend.content.begin(), atend.content.end(), 'q'), 1);
    EXPECT_NE(atend.content.find("1 0 0 -1 0 100 cm"), std::string::npos);
    const Drawn nobox = Draw(Vector("nobox.eps"), false, 50, 50);
    ExpectBalanced(nobox.content);
    // Without a box there is nothing to scale or flip by: no cm is written and the path keeps its
    // file coordinates.
    EXPECT_EQ(Lines(nobox.content), (std::vector<std::string>{"q", "0 0 m", "10 10 l", "S", "Q"}));
    // A file that is not there is recorded as an error, not thrown, and this happens before the
    // opening q, so the page stays empty.
    const Drawn missing = Draw(Vector("no-such.eps"), false, 10, 10);
    EXPECT_EQ(missing.error, 53);
    EXPECT_EQ(missing.source, "vbPDF.DrawImage");
    EXPECT_EQ(missing.content, "");
}

// The EPS drawn on a page of its own size renders like Ghostscript renders the EPS itself.
TEST(VectorImport, EpsRendersLikeGhostscript) {
    test::TempDir dir("eps-render");
    const fs::path out = dir / "eps.pdf";
    Draw(Vector("shapes.eps"), false, 200, 100, &out);
    int st = 0;
    RunTool("qpdf --check " + Quote(out.string()) + " >/dev/null 2>&1", &st);
    EXPECT_EQ(st, 0);
    // -dEPSCrop makes the image as large as the bounding box. At 36 dpi the 200 x 100 points
    // become 100 x 50 pixels, the size pdftoppm gives for the PDF page below.
    RunTool("gs -q -dSAFER -dBATCH -dNOPAUSE -dEPSCrop -sDEVICE=pgmraw -r36 -sOutputFile=" +
                Quote((dir / "gs.pgm").string()) + " " + Quote(Vector("shapes.eps").string()),
            &st);
    ASSERT_EQ(st, 0) << "ghostscript is needed";
    RunTool("pdftoppm -gray -r 36 -singlefile " + Quote(out.string()) + " " +
                Quote((dir / "ours").string()),
            &st);
    ASSERT_EQ(st, 0) << "pdftoppm is needed";
    // A binary PNM; header tokens may be separated by comment lines.
    auto read = [](const fs::path& p, int& w, int& h) {
        const std::string s = test::ReadFile(p);
        std::size_t i = 0;
        auto token = [&] {
            for (;;) {
                while (i < s.size() && std::isspace(static_cast<unsigned char>(s[i])))
                    ++i;
                if (i < s.size() && s[i] == '#') {
                    while (i < s.size() && s[i] != '\n')
                        ++i;
                    continue;
                }
                break;
            }
            const std::size_t b = i;
            while (i < s.size() && !std::isspace(static_cast<unsigned char>(s[i])))
                ++i;
            return s.substr(b, i - b);
        };
        token();
        w = std::stoi(token());
        h = std::stoi(token());
        token();
        // Exactly one whitespace byte separates the header from the pixels. Skipping more would
        // swallow pixels whose value happens to be that of a blank or a line end.
        return s.substr(i + 1);
    };
    int w1, h1, w2, h2;
    const std::string a = read(dir / "gs.pgm", w1, h1);
    const std::string b = read(dir / "ours.pgm", w2, h2);
    // The pixels are compared by index, which means the same place in both images only if the
    // sizes agree.
    ASSERT_EQ(w1, w2);
    ASSERT_EQ(h1, h2);
    int bad = 0, dark = 0;
    for (std::size_t i = 0; i < a.size() && i < b.size(); ++i) {
        // Through unsigned char, since a plain char may be signed and would turn 200 into -56. The
        // margin of 64 leaves room for edges that the two renderers smooth differently.
        if (std::abs(static_cast<unsigned char>(a[i]) - static_cast<unsigned char>(b[i])) > 64)
            ++bad;
        // The square is pure yellow (0 0 1 0 k), a light grey once converted, so the threshold has
        // to lie close to white.
        if (static_cast<unsigned char>(b[i]) < 240)
            ++dark;
    }
    // At most about 2 percent may differ: fewer than 100 of 5000 pixels. The square covers 80 x 80
    // of 200 x 100 points, about 1600 pixels, well over the 1000 asked for next.
    EXPECT_LT(bad, static_cast<int>(a.size() / 50));
    EXPECT_GT(dark, static_cast<int>(a.size() / 5)); // the filled square is there
}

TEST(VectorImport, WmfOperators) {
    const Drawn d = Draw(Vector("shapes.wmf"), true, 200, 100);
    EXPECT_EQ(d.error, 0);
    ExpectBalanced(d.content);
    const std::vector<std::string> lines = Lines(d.content);
    // File units are tenths of a point, hence the scale 0.1, and y already runs downwards, so the
    // second cm does not flip. Colours are bytes over 255: 0x80 gives 0.502. The square and the
    // triangle of the poly-polygon share one f*; painted one by one, the triangle would be filled
    // instead of left open.
    const std::vector<std::string> want = {
        "q", "0.1 0 0 0.1 0 0 cm", "1 0 0 1 0 0 cm", "[ ] 0 d", "0.753 0.063 0.125 RG",
        "144 w", // 40 x 72 / 20 at scale 1
        "0.063 0.502 0.878 rg", "100 900 m", "900 900 l", "900 100 l", "100 100 l", "b*",
        "1100 900 m", "1900 500 l", "1100 100 l", "S",
        // The deleted pen's slot is reused by the null pen: polygons are filled only.
        "1200 950 m", "1800 950 l", "1800 600 l", "1200 600 l", "1500 900 m", "1700 650 l",
        "1300 650 l", "f*", "Q"};
    EXPECT_EQ(lines, want);
    // The same metafile without its placeable header draws the same.
    EXPECT_EQ(Draw(Vector("shapes_plain.wmf"), true, 200, 100).content, d.content);
}

TEST(VectorImport, WmfRenders) {
    test::TempDir dir("wmf-render");
    const fs::path out = dir / "wmf.pdf";
    Draw(Vector("shapes.wmf"), true, 200, 100, &out);
    int st = 0;
    RunTool("qpdf --check " + Quote(out.string()) + " >/dev/null 2>&1", &st);
    EXPECT_EQ(st, 0);
    // At 72 dpi one pixel is one point, so a pixel coordinate is the file coordinate divided by
    // 10.
    RunTool("pdftoppm -r 72 -singlefile " + Quote(out.string()) + " " + Quote((dir / "w").string()),
            &st);
    ASSERT_EQ(st, 0) << "pdftoppm is needed";
    const std::string ppm = test::ReadFile(dir / "w.ppm");
    std::istringstream in(ppm);
    std::string magic;
    int w, h, maxv;
    in >> magic >> w >> h >> maxv;
    // Takes the single whitespace byte after the maximum value, so that tellg points at the first
    // pixel.
    in.get();
    const std::string px = ppm.substr(static_cast<std::size_t>(in.tellg()));
    ASSERT_EQ(w, 200);
    ASSERT_EQ(h, 100);
    // Three bytes per pixel, row by row from the top: (50, 50) starts at (50 x 200 + 50) x 3 =
    // 30150.
    auto at = [&](int x, int y) {
        const std::size_t i = (static_cast<std::size_t>(y) * w + x) * 3;
        return std::array<int, 3>{static_cast<unsigned char>(px[i]),
                                  static_cast<unsigned char>(px[i + 1]),
                                  static_cast<unsigned char>(px[i + 2])};
    };
    // Inside the polygon (file 500, 500 = page 50, 50): the brush colour 10 80 e0.
    const auto inside = at(50, 50);
    EXPECT_NEAR(inside[0], 0x10, 8);
    EXPECT_NEAR(inside[1], 0x80, 8);
    EXPECT_NEAR(inside[2], 0xE0, 8);
    // Inside the triangle of the poly-polygon (even-odd): not filled.
    const auto hole = at(150, 80);
    // The fill has 0x10 in red and the bare page is near 255, so red alone tells them apart.
    EXPECT_GT(hole[0], 200);
    // In the square around it: filled.
    const auto ring = at(125, 92);
    // File point 1250, 920: inside the square, whose y runs from 600 to 950, and below the
    // triangle, which ends at 900. Blue is enough here, as white would be 31 away from 0xE0.
    EXPECT_NEAR(ring[2], 0xE0, 8);
}

TEST(VectorImport, DamagedMetafilesEnd) {
    const Drawn zero = Draw(Vector("zero_record.wmf"), true, 10, 10);
    // Nothing was replayed, yet the q is closed. Getting here also shows that the walk came to an
    // end.
    EXPECT_EQ(Lines(zero.content), (std::vector<std::string>{"q", "Q"}));
    const Drawn flat = Draw(Vector("zero_extent.wmf"), true, 10, 10);
    EXPECT_EQ(flat.error, 11);
    ExpectBalanced(flat.content);
    // A division by the zero extent must not reach the page as a number no PDF reader can parse.
    EXPECT_EQ(flat.content.find("inf"), std::string::npos);
    EXPECT_EQ(flat.content.find("nan"), std::string::npos);
    const Drawn cut = Draw(Vector("short_polygon.wmf"), true, 10, 10);
    EXPECT_EQ(cut.error, 9);
    ExpectBalanced(cut.content);
    const Drawn missing = Draw(Vector("none.wmf"), true, 10, 10);
    EXPECT_EQ(missing.error, 53);
    EXPECT_EQ(missing.content, "");
}

} // namespace
} // namespace vorn::pdf

namespace vorn::pdf {
namespace {

// A vector file larger than the importers' limit is refused whole (error 7, nothing drawn);
// one at the limit is read and replayed (a metafile: its walk ends at its first record, so the
// case is quick). The files are sparse: their size costs no disk.
TEST(VectorImport, FilesPastTheSizeLimitAreRefused) {
    test::TempDir dir("vector-limit");
    struct Case {
        const char* name;
        bool wmf;
        std::size_t size;
        std::int32_t error;
    };
    // One byte past the limit and exactly at it, so the limit itself still counts as allowed.
    const Case cases[] = {
        {"big.eps", false, kMaxVectorFileBytes + 1, 7},
        {"big.wmf", true, kMaxVectorFileBytes + 1, 7},
        {"limit.wmf", true, kMaxVectorFileBytes, 0},
    };
    for (const Case& c : cases) {
        const fs::path file = dir / c.name;
        // A small valid file is copied and then grown; the added part reads as zeros.
        fs::copy_file(Vector(c.wmf ? "zero_record.wmf" : "nobox.eps"), file);
        fs::resize_file(file, c.size);
        const Drawn d = Draw(file, c.wmf, 10, 10);
        EXPECT_EQ(d.error, c.error) << c.name;
        if (c.error != 0) {
            EXPECT_EQ(d.source, "vbPDF.DrawImage") << c.name;
            EXPECT_EQ(d.content, "") << c.name;
        } else {
            ExpectBalanced(d.content);
            // Even a metafile that draws nothing leaves its q and Q, which tells a file that was
            // read from one that was refused.
            EXPECT_FALSE(d.content.empty()) << c.name;
        }
    }
}

// The copied lines stay inside the importer's q/Q: a "Q" the file never opened and the text
// operators are dropped, a "q" the file leaves open is closed.
TEST(VectorImport, EpsLinesAreKeptInsideTheirOwnState) {
    test::TempDir dir("vector-eps-state");
    const fs::path out = dir / "state.pdf";
    const Drawn d = Draw(Vector("unbalanced.eps"), false, 50, 50, &out);
    const std::vector<std::string> lines = Lines(d.content);
    ASSERT_GE(lines.size(), 3u);
    // Skips the importer's own opening lines; the size check above keeps begin() + 3 within the
    // vector. Of the two Q at the end, the first closes the q the file left open and the second
    // the importer's.
    const std::vector<std::string> replay(lines.begin() + 3, lines.end());
    EXPECT_EQ(replay, (std::vector<std::string>{"0 0 m", "10 10 l", "q 0.5 g 20 20 m", "30 30 l",
                                                "S", "Q", "Q"}));
    EXPECT_EQ(d.content.find("BT"), std::string::npos);
    EXPECT_EQ(d.content.find("Tf"), std::string::npos);
    // Counted word by word, because the file has a q in the middle of a line of operators, which
    // ExpectBalanced would not see.
    int depth = 0;
    for (const std::string& l : lines)
        for (std::size_t at = 0; at < l.size();) {
            // For the last word find returns npos, and min turns that into the end of the line;
            // `at` then passes the size and the loop stops.
            const std::size_t end = std::min(l.find(' ', at), l.size());
            const std::string word = l.substr(at, end - at);
            if (word == "q")
                ++depth;
            if (word == "Q") {
                EXPECT_GE(--depth, 0) << d.content;
            }
            at = end + 1;
        }
    EXPECT_EQ(depth, 0) << d.content;
    int st = 0;
    const std::string check = RunTool("qpdf --check " + Quote(out.string()) + " 2>&1", &st);
    EXPECT_EQ(st, 0) << check;
}

// A record that fails is recorded and the walk goes on with the next one.
TEST(VectorImport, WmfWalkGoesOnAfterAFailingRecord) {
    const Drawn d = Draw(Vector("failing_record.wmf"), true, 10, 10);
    // The error stays on record although later records are drawn.
    EXPECT_EQ(d.error, 9);
    EXPECT_EQ(d.source, "vbPDF.DrawImage");
    ExpectBalanced(d.content);
    // The search text ends at "b", so it matches both b and b*.
    EXPECT_NE(d.content.find("50 50 m\r50 0 l\r0 0 l\rb"), std::string::npos) << d.content;
}

} // namespace
} // namespace vorn::pdf
