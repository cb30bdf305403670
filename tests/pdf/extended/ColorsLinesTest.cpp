// Colours, line styles and transparency through pdfscript: the operators in the page content
// as qpdf decodes it, the graphics-state objects, and the effect on rendered pixels.
#include <gtest/gtest.h>

#include "drawing_test_tools.h"
#include "pdf/testing/engine_access.h"
#include "pdf/vbpdf.h"

using vorn::pdf::test_access::Drawing;
using vorn::pdf::test_access::Graphics;
using vorn::pdf::test_access::Properties;
using vorn::pdf::test_access::Writer;

using namespace vorn::pdf;
using namespace vorn::pdf::test;

namespace {

// gtest builds a fresh fixture for each test, so the directory, path and output below are not
// shared between tests. Only Draw fills in the path and output; a test that runs a script or a
// vbPDF itself must set the path before using it.
class ColorsLines : public ::testing::Test {
protected:
    void SetUp() override { RequireTools(); }
    // A one-page document drawn by the script lines; answers the page content.
    std::string Draw(const std::string& lines, const std::string& name = "out.pdf") {
        // Kept in a member so that a test can go on to render the file or search its raw bytes
        // after Draw has answered the content of page 1.
        pdf = dir / name;
        // The script lines land after BeginPage and before EndDoc, so they must contain neither;
        // no EndPage is written, and EndDoc finishes the open page.
        output = RunPdfScript(dir, "BeginDoc \"" + pdf.string() + "\"\nBeginPage\n" + lines +
                                       "\nEndDoc\n");
        ExpectQpdfClean(pdf);
        return PageContent(pdf, 1);
    }
    TempDir dir{"colors"};
    std::filesystem::path pdf;
    // What the script run printed in the last Draw; tests search it for recorded errors.
    std::string output;
};

// The same opacity is set on both pages, yet the file may hold one object for it. Each page still
// has to select it by name in its own content, because a PDF page starts with a default graphics
// state.
TEST_F(ColorsLines, HalfTransparentRedOnTwoPagesSharesOneGraphicsState) {
    pdf = dir / "alpha.pdf";
    RunPdfScript(
        dir,
        "BeginDoc \"" + pdf.string() +
            "\"\n"
            "BeginPage\nSetColorFill \"Red\"\nSetAlpha 50\nDrawRect 100 100 200 200 5\n"
            "BeginPage\nSetColorFill \"Red\"\nSetAlpha 50\nDrawRect 100 100 200 200 5\nEndDoc\n");
    ExpectQpdfClean(pdf);
    const std::string file = ReadFile(pdf);
    EXPECT_EQ(Count(file, "<</Type /ExtGState /ca 0.5 /CA 0.5 /BM /Normal >>"), 1);
    // Listed once in each of the two shared resource dictionaries.
    EXPECT_EQ(Count(file, "/ExtGState << /P+GS_50 "), 2);
    // This searches the raw file, so it holds only while page contents are written uncompressed.
    EXPECT_EQ(Count(file, "/P+GS_50 gs"), 2);
    EXPECT_EQ(file.rfind("%PDF-1.4", 0), 0u) << "transparency needs 1.4";
    for (int page : {1, 2}) {
        // Red stays 255, while green and blue mix 0 and 255 in equal parts: 127.5, shown as 128.
        // The point (200, 200) is the centre of the rectangle.
        EXPECT_EQ(Count(PageContent(pdf, page), "/P+GS_50 gs"), 1) << page;
        // Red at half opacity over white paper.
        EXPECT_TRUE(Near(RenderPage(dir, pdf, page).At(200, 200), {255, 128, 128})) << page;
    }
}

// Both documents come from one script run with the same settings. If a record of states already
// written outlived the first document, the second would name objects it does not contain; hence
// the same counts are asked of each file.
TEST_F(ColorsLines, EachDocumentWritesItsOwnGraphicsStates) {
    const auto first = dir / "first.pdf", second = dir / "second.pdf";
    RunPdfScript(dir, "BeginDoc \"" + first.string() +
                          "\"\nBeginPage\nSetAlpha 50\nSetBlend 2\nEndDoc\n"
                          "Abort\nBeginDoc \"" +
                          second.string() +
                          "\"\nBeginPage\nSetAlpha 50\nSetBlend 2\n"
                          "SetColorFill \"Red\"\nDrawRect 0 0 50 50 5 15 0\nEndDoc\n");
    for (const auto& path : {first, second}) {
        ExpectQpdfClean(path);
        const std::string file = ReadFile(path);
        EXPECT_EQ(Count(file, "<</Type /ExtGState /ca 0.5 /CA 0.5 /BM /Normal >>"), 1) << path;
        EXPECT_EQ(Count(file, "<</Type /ExtGState /BM /Screen >>"), 1) << path;
    }
    EXPECT_TRUE(Near(RenderPage(dir, second, 1).At(25, 25), {255, 128, 128}));
}

// The fill colour is set after the text colour and before the text is drawn, so a mix-up in either
// direction shows: a blue letter, or a red rectangle.
TEST_F(ColorsLines, TextColourAppliesToTextOnly) {
    Draw("SetFont \"Arial\" 200 1\nSetColorText \"Red\"\nSetColorFill \"Blue\"\nDrawText 0 300 "
         "\"I\" 1\n"
         "DrawRect 200 100 100 100 5 15 0\n");
    const Raster r = RenderPage(dir, pdf, 1);
    int red = 0;
    // The baseline is at y = 300 and y grows downwards, so a 200 point letter stands in the rows
    // above it. Only pure red is counted, which leaves out the blended pixels at its edges.
    for (int y = 150; y < 300; ++y)
        for (int x = 0; x < 150; ++x)
            red += r.At(x, y) == std::array<int, 3>{255, 0, 0};
    EXPECT_GT(red, 1000) << "the letter is red";
    EXPECT_TRUE(Near(r.At(250, 150), {0, 0, 255})) << "the fill stays blue";
}

// Opacities are percentages held to 0..100 and blend modes numbers held to 0..15. The resource
// name carries the clamped value: 250 becomes GSF_100 and blend 20 becomes GSB_15. Fill opacity
// writes ca, line opacity CA, and SetAlpha both.
TEST_F(ColorsLines, OpacityAndBlendValuesAreClampedAndNamedByValue) {
    struct Case {
        const char* call;
        const char* name;
        const char* object;
    };
    const Case cases[] = {
        {"SetAlphaFill -5", "/P+GSF_0 gs", "<</Type /ExtGState /ca 0 /BM /Normal >>"},
        {"SetAlphaFill 250", "/P+GSF_100 gs", "<</Type /ExtGState /ca 1 /BM /Normal >>"},
        {"SetAlphaLine 30", "/P+GSL_30 gs", "<</Type /ExtGState /CA 0.3 /BM /Normal >>"},
        {"SetAlpha 7", "/P+GS_7 gs", "<</Type /ExtGState /ca 0.07 /CA 0.07 /BM /Normal >>"},
        {"SetBlend 20", "/P+GSB_15 gs", "<</Type /ExtGState /BM /Luminosity >>"},
        {"SetBlend -1", "/P+GSB_0 gs", "<</Type /ExtGState /BM /Normal >>"},
        {"SetBlend 6", "/P+GSB_6 gs", "<</Type /ExtGState /BM /ColorDodge >>"},
    };
    const auto runs = DrawPages(dir, dir / "cases.pdf", Calls(cases));
    const std::string file = ReadFile(dir / "cases.pdf");
    for (std::size_t i = 0; i < runs.size(); ++i) {
        EXPECT_NE(runs[i].content.find(cases[i].name), std::string::npos) << cases[i].call << "\n"
                                                                          << runs[i].content;
        // Blend 0 and opacity 1 share no text; each object once per document.
        EXPECT_EQ(Count(file, cases[i].object), 1) << cases[i].call;
    }
}

// The rectangles cover x 0..100 and 50..150, so x = 75 lies in the overlap and 25 and 125 in one
// colour each. Multiplying (0, 255, 255) by (255, 255, 0) leaves only green; over white paper
// yellow stays yellow. Black at 25 % leaves 255 * 0.75 = 191.
TEST_F(ColorsLines, OpacityAndBlendShowInPixels) {
    Draw("SetColorFill \"#00FFFF\"\nDrawRect 0 0 100 100 5\n"
         "SetBlend 1\nSetColorFill \"#FFFF00\"\nDrawRect 50 0 100 100 5\n"
         "SetBlend 0\nSetColorFill \"Black\"\nSetAlphaFill 25\nDrawRect 0 200 100 100 5\n"
         "SetAlphaFill 100\nSetAlphaLine 50\nSetColorLine \"Blue\"\nSetLineWidth 20\n"
         "DrawLine 0 400 200 400 0\n");
    const Raster r = RenderPage(dir, pdf, 1);
    EXPECT_TRUE(Near(r.At(25, 50), {0, 255, 255}));
    EXPECT_TRUE(Near(r.At(75, 50), {0, 255, 0})) << "cyan multiplied by yellow";
    EXPECT_TRUE(Near(r.At(125, 50), {255, 255, 0}));
    EXPECT_TRUE(Near(r.At(50, 250), {191, 191, 191})) << "black at a quarter";
    EXPECT_TRUE(Near(r.At(100, 400), {128, 128, 255})) << "blue stroke at half";
}

// PDF/A-1 forbids transparency, so with the flag set the four calls must leave no trace: no state
// object, no gs operator, and no rise to the 1.4 header that opacity otherwise brings.
TEST_F(ColorsLines, TransparencyIsLeftOutUnderPdfA) {
    const auto path = dir / "pdfa.pdf";
    {
        vbPDF doc;
        doc.BeginDoc(path.string());
        Writer(doc).SetPdfa(true);
        doc.BeginPage(0);
        doc.SetAlpha(50);
        doc.SetAlphaFill(10);
        doc.SetAlphaLine(20);
        doc.SetBlend(3);
        doc.DrawRect(10, 10, 50, 50, 5, 15, 0);
        doc.EndDoc();
    }
    ExpectQpdfClean(path);
    // The image is not needed; the call is made for RenderPage's own check that the renderer
    // reports nothing.
    RenderPage(dir, path, 1);
    const std::string file = ReadFile(path);
    EXPECT_EQ(file.find("ExtGState"), std::string::npos);
    EXPECT_EQ(file.rfind("%PDF-1.3", 0), 0u) << "version not raised";
    EXPECT_EQ(Count(PageContent(path, 1), " gs"), 0);
}

// Four numbers after @ are CMYK percentages (100 gives 1), three are RGB bytes (128 / 255 =
// 0.502), and %25 is a quarter of black, hence grey 0.75. The operators must follow each other
// directly, so the text colour set between the last two may write nothing there.
TEST_F(ColorsLines, ColoursWriteTheirOperatorsAndCanBeSwitchedOff) {
    const std::string content =
        Draw("SetColorFill \"\"\nSetColorFill \"Red\"\nSetColorLine \"@0;100;100;0\"\n"
             "SetColorFill \"%25\"\nSetColorLine \"#0000FF\"\nSetColorText \"Green\"\n"
             "SetColorFill \"@255;128;0\"\n");
    EXPECT_NE(content.find("\n1 0 0 rg\n0 1 1 0 K\n0.75 g\n0 0 1 RG\n1 0.502 0 rg\n"),
              std::string::npos)
        << content;
    EXPECT_EQ(content.find("0 0.502 0"), std::string::npos) << "text colour waits for text";
}

TEST_F(ColorsLines, AColourNamingNoPatternGetsAnEmptyOne) {
    Draw("SetColorFill \"Nowhere\"\nDrawRect 0 0 50 50 5 15 0\nSetColorLine \"Lost|Red\"\nDrawRect "
         "100 0 50 50 0 15 0\n"
         "SetColorText \"Gone\"\nSetFont \"Arial\" 20\nDrawText 10 100 \"x\" 1\n");
    // EndDoc records one error per name; the driver shows the last.
    EXPECT_NE(
        output.find("Error: 5 | vbPDF.SetColorFill | Invalid procedure call or argument - GONE"),
        std::string::npos)
        << output;
    EXPECT_EQ(Count(ReadFile(pdf), "/Type /Pattern"), 3);
    // The renderer knows every pattern (RenderPage checks it says nothing); they paint nothing.
    const Raster r = RenderPage(dir, pdf, 1);
    EXPECT_TRUE(Near(r.At(25, 25), {255, 255, 255}));
    EXPECT_EQ(Count(ReadFile(pdf), "/PaintType 2"), 1)
        << "the uncoloured use gets an uncoloured one";
}

// An empty colour only raises a flag, and the next real colour has to clear it, for fill and text
// separately. The engine's state is read directly; it keeps colours as "#" and the operands, so
// Navy is "#0 0 0.502".
TEST_F(ColorsLines, DisabledFillIsEnabledAgainByTheNextColour) {
    vbPDF doc;
    doc.BeginDoc((dir / "x.pdf").string());
    doc.BeginPage(0);
    doc.SetColorFill("");
    EXPECT_TRUE(Graphics(doc).current().fillDisabled);
    doc.SetColorFill("Red");
    EXPECT_FALSE(Graphics(doc).current().fillDisabled);
    EXPECT_EQ(Graphics(doc).current().fill, "#1 0 0");
    doc.SetColorText("");
    EXPECT_TRUE(Graphics(doc).current().textDisabled);
    doc.SetColorText("Navy");
    EXPECT_FALSE(Graphics(doc).current().textDisabled);
    EXPECT_EQ(Graphics(doc).current().text, "#0 0 0.502");
    doc.EndDoc();
    ExpectQpdfClean(dir / "x.pdf");
}

// An uncoloured pattern takes its colour from where it is used, and PDF allows no colour operators
// in its content. The three calls inside it must therefore change neither the state nor the
// stream: the line stays red, fill and text keep their white and black defaults.
TEST_F(ColorsLines, ColourCallsAreIgnoredInsideAnUncolouredPattern) {
    vbPDF doc;
    doc.BeginDoc((dir / "x.pdf").string());
    doc.BeginPage(0);
    doc.SetColorLine("Red");
    doc.BeginTiling("Hatch", 0, 0, 10, 10, 10, 10, 1);
    doc.SetColorLine("Blue");
    doc.SetColorFill("Blue");
    doc.SetColorText("Blue");
    doc.DrawLine(0, 0, 10, 10, 0);
    EXPECT_EQ(Graphics(doc).current().line, "#1 0 0");
    EXPECT_EQ(Graphics(doc).current().fill, "#1 1 1");
    EXPECT_EQ(Graphics(doc).current().text, "#0 0 0");
    doc.EndTiling();
    // The pattern is registered under its upper-case name, here first in the list, as soon as
    // EndTiling returns.
    EXPECT_EQ(
        Drawing(doc).patternResources().rfind("/" + Properties(doc).resourcePrefix() + "HATCH ", 0),
        0u);
    // The block ends with the pattern: the same call now takes effect.
    doc.SetColorLine("Blue");
    EXPECT_EQ(Graphics(doc).current().line, "#0 0 1");
    doc.EndDoc();
    ExpectQpdfClean(dir / "x.pdf");
    RenderPage(dir, dir / "x.pdf", 1);
    const std::string file = ReadFile(dir / "x.pdf");
    const auto pattern = file.find("/PaintType 2");
    // Stops the test here, since substr with npos as its start would throw.
    ASSERT_NE(pattern, std::string::npos);
    EXPECT_EQ(file.substr(pattern, file.find("endobj", pattern) - pattern).find("RG"),
              std::string::npos);
}

// The style packs two values: the upper four bits over 32 give the cap, the lower four over 2 the
// join. 34 is 32 + 2, so both are 1. Halves go to the even neighbour: 1.5 to 2, but 0.5 to 0. The
// miter limit is written for 1 and above, not for 0 or 0.5.
TEST_F(ColorsLines, LineStylesRoundCapAndJoinHalfToEven) {
    struct Case {
        const char* call;
        const char* want;
    };
    const Case cases[] = {
        {"SetLineStyle 34 0", "\n1 J\n1 j\n"},
        {"SetLineStyle 68 10", "\n2 J\n2 j\n10 M\n"},
        {"SetLineStyle 0 1", "\n0 J\n0 j\n1 M\n"},
        {"SetLineStyle 48 0.5", "\n2 J\n0 j\n"},          // 1.5 -> 2
        {"SetLineStyle 17 2.25", "\n0 J\n0 j\n2.25 M\n"}, // 16/32 = 0.5 -> 0, 1/2 -> 0
        {"SetLineStyle 3 0", "\n0 J\n2 j\n"},             // 3/2 = 1.5 -> 2
    };
    const auto runs = DrawPages(dir, dir / "cases.pdf", Calls(cases));
    for (std::size_t i = 0; i < runs.size(); ++i) {
        EXPECT_EQ(runs[i].content, cases[i].want) << cases[i].call;
    }
}

// SetScale 2 makes the unit a millimetre, 72 / 25.4 = 2.835 points, so "2;1" becomes 5.669 and
// 2.835. Names ignore case and surrounding blanks; a solid line drops the phase. In "x;3mm" the
// part without a number counts as 0 and the unit after the 3 is ignored.
TEST_F(ColorsLines, DashPatternsInMillimetres) {
    struct Case {
        const char* call;
        const char* want;
    };
    const Case cases[] = {
        {"SetDash \"DASH\" 0", "\n[0.283 ] 0 d\n"},
        {"SetDash \" dash \" 1", "\n[0.283 ] 2.835 d\n"},
        {"SetDash \"2;1\" 0", "\n[ 5.669 2.835 ] 0 d\n"},
        {"SetDash \"SOLID\" 5", "\n[ ] 0 d\n"},
        {"SetDash \"\" 5", "\n[ ] 0 d\n"},
        {"SetDash \"dot\" 0", "\n[0.142 ] 0 d\n"},
        {"SetDash \"DashDot\" 0", "\n[0.283 0.142 0.142 0.142 ] 0 d\n"},
        {"SetDash \"DASHDOTDOT\" 0", "\n[0.283 0.142 0.142 0.142 0.142 0.142 ] 0 d\n"},
        {"SetDash \"x;3mm\" 0", "\n[ 0 8.504 ] 0 d\n"},
        // Invalid dash arrays: recorded, drawn solid.
        {"SetDash \"0;0\" 2", "\n[ ] 0 d\n"},
        {"SetDash \"2;-1\" 0", "\n[ ] 0 d\n"},
    };
    const auto runs = DrawPages(dir, dir / "cases.pdf", Calls(cases), "SetScale 2\n");
    for (std::size_t i = 0; i < runs.size(); ++i) {
        EXPECT_EQ(runs[i].content, cases[i].want) << cases[i].call;
        // Only the last two cases may record an error, so a new valid case belongs before them.
        EXPECT_EQ(runs[i].output.find("Error: 5 | vbPDF.SetDash") != std::string::npos,
                  i + 2 >= runs.size())
            << cases[i].call;
    }
}

// Dashes of 20 start at x = 0 and repeat every 40, covering 0..20, 40..60 and so on. The samples
// sit in the middle of dashes and gaps, away from blurred ends.
TEST_F(ColorsLines, DashedLineRendersWithGaps) {
    Draw("SetLineWidth 4\nSetDash \"20;20\" 0\nDrawLine 0 100 400 100 0\n");
    const Raster r = RenderPage(dir, pdf, 1);
    for (int x : {10, 50, 90, 130})
        EXPECT_TRUE(Near(r.At(x, 100), {0, 0, 0}, 40)) << x;
    for (int x : {30, 70, 110, 150})
        EXPECT_TRUE(Near(r.At(x, 100), {255, 255, 255}, 40)) << x;
}

} // namespace
