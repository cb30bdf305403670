// Form objects and tiling patterns: automatic placement read back per page with pdftotext,
// behind or in front of the page content from pixels, objects drawn before they exist (their
// annotations reach the pages' /Annots through qpdf's JSON), and pattern fills from pixels.
#include <gtest/gtest.h>

#include "drawing_test_tools.h"
#include "pdf/testing/engine_access.h"
#include "pdf/vbpdf.h"

using vorn::pdf::test_access::Images;
using vorn::pdf::test_access::Internals;
using vorn::pdf::test_access::Pages;
using vorn::pdf::test_access::Properties;
using vorn::pdf::test_access::Writer;

using namespace vorn::pdf;
using namespace vorn::pdf::test;

namespace {

// Each test writes its document to a path in dir and then reads it back through the helpers, which
// take the path from the member pdf. Run sets that member. A test that builds its document itself
// must assign pdf before it calls Objects or PageText.
class FormObjects : public ::testing::Test {
protected:
    void SetUp() override { RequireTools(); }
    // The body gives just the lines between the font setup and EndDoc. The font is set before any
    // page or object begins, so text recorded in an object ahead of the first page has one too.
    // The path is the same on each call, so a second Run within a test writes to the same file.
    std::string Run(const std::string& body) {
        pdf = dir / "out.pdf";
        output = RunPdfScript(dir, "BeginDoc \"" + pdf.string() + "\"\nSetFont \"Arial\" 20\n" +
                                       body + "EndDoc\n");
        ExpectQpdfClean(pdf);
        return output;
    }
    // -f and -l name the same page, so text from a neighbouring page cannot satisfy a search. The
    // lone "-" sends the text to standard output.
    std::string PageText(int page) {
        return RunTool("pdftotext -f " + std::to_string(page) + " -l " + std::to_string(page) +
                       " " + Quote(pdf.string()) + " - 2>&1");
    }
    // The arguments go to the script unquoted, so "annots 2" arrives as two words. The answer
    // keeps its line end, which the comparisons must include.
    std::string Objects(const std::string& args) {
        return RunTool("/usr/bin/python3 " +
                       Quote(std::string(VORN_SOURCE_DIR) + "/tests/pdf/extended/pdf_objects.py") +
                       " " + Quote(pdf.string()) + " " + args + " 2>&1");
    }
    TempDir dir{"forms"};
    std::filesystem::path pdf;
    // What the script run printed, kept so that a test can look for the error lines of calls that
    // were refused.
    std::string output;
};

// Five pages "P1".."P5" after the object lines.
std::string FivePages() {
    std::string s;
    // No EndPage is written: a page ends with the next BeginPage, the last one with the EndDoc
    // that Run appends.
    for (int p = 1; p <= 5; ++p)
        s += "BeginPage\nDrawText 100 100 \"P" + std::to_string(p) + "\" 1\n";
    return s;
}

TEST_F(FormObjects, AutomaticPlacementFollowsThePageBits) {
    struct Case {
        int bits;
        const char* pages; // the pages showing the object's mark, as digits
    };
    // Read from the table, bit 1 picks page 1, bit 2 the even pages, bit 4 the odd pages including
    // page 1, and bit 8 takes page 1 out again. So 4 + 8 leaves 3 and 5, 7 + 8 leaves 2 to 5, and
    // 1 + 8 leaves nothing. Bit 16 does not change which pages are chosen.
    const Case cases[] = {{4 + 8, "35"}, {1 + 16, "1"}, {2, "24"}, {7, "12345"}, {7 + 8, "2345"},
                          {4, "135"},    {0, ""},       {8, ""},   {1 + 8, ""}};
    // One object per case, each with its own mark.
    std::string objects;
    // The marks run from MARKA to MARKI and sit 30 units apart, so several objects on one page do
    // not print over each other and pdftotext can tell them apart.
    for (std::size_t i = 0; i < std::size(cases); ++i)
        objects += "BeginObject \"M" + std::to_string(i) + "\" " + std::to_string(cases[i].bits) +
                   "\nDrawText 100 " + std::to_string(200 + 30 * i) + " \"MARK" +
                   std::string(1, char('A' + i)) + "\" 1\nEndObject\n";
    // The objects come before the first BeginPage because placement has to reach page 1 as well.
    Run(objects + FivePages());
    // pdftotext ends each page with a form feed.
    const std::string all = RunTool("pdftotext " + Quote(pdf.string()) + " - 2>&1");
    std::vector<std::string> texts;
    // Each form feed closes one entry, and whatever follows the last one is dropped, so five pages
    // give exactly five entries.
    for (std::size_t at = 0, ff; (ff = all.find('\f', at)) != std::string::npos; at = ff + 1)
        texts.push_back(all.substr(at, ff - at));
    // This has to stop the test, because the loops below index texts up to 4.
    ASSERT_EQ(texts.size(), 5u) << all;
    for (int p = 1; p <= 5; ++p)
        EXPECT_NE(texts[p - 1].find("P" + std::to_string(p)), std::string::npos);
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        std::string shown;
        // The digits are collected in page order, so one string comparison finds a missing page as
        // well as one too many.
        for (int p = 1; p <= 5; ++p)
            if (texts[p - 1].find("MARK" + std::string(1, char('A' + i))) != std::string::npos)
                shown += std::to_string(p);
        EXPECT_EQ(shown, cases[i].pages) << "bits " << cases[i].bits;
    }
}

TEST_F(FormObjects, BehindOrInFrontOfThePageContent) {
    for (int bits : {1, 1 + 16}) {
        // The blue box covers 100 to 200 in both directions and the page's red one 150 to 250, so
        // they overlap from 150 to 200.
        Run("BeginObject \"BOX\" " + std::to_string(bits) +
            "\nSetColorFill \"Blue\"\nDrawRect 100 100 100 100 5 15 0\nEndObject\n"
            "BeginPage\nSetColorFill \"Red\"\nDrawRect 150 150 100 100 5 15 0\n");
        const std::string content = PageContent(pdf, 1);
        // Later operators paint over earlier ones. With bits 1 the object's Do must come before
        // the page's red, with 1 + 16 after it.
        const auto use = content.find("q /P+BOX Do Q"), red = content.find("1 0 0 rg");
        ASSERT_NE(use, std::string::npos) << content;
        EXPECT_EQ(use < red, bits == 1) << content;
        const Raster r = RenderPage(dir, pdf, 1);
        // This point lies in the blue box alone and shows the object was drawn. The next one, at
        // 175, lies in the overlap and shows which box is on top.
        EXPECT_TRUE(Near(r.At(125, 125), {0, 0, 255}));
        EXPECT_TRUE(Near(r.At(175, 175),
                         bits == 1 ? std::array<int, 3>{255, 0, 0} : std::array<int, 3>{0, 0, 255}))
            << "bits " << bits;
        // The object spans the page area twice over in each direction.
        EXPECT_NE(ReadFile(pdf).find(
                      "/Name /P+BOX\r/BBox [-1192 -1684 1192 1684]\r/Matrix [1 0 0 1 0 0]"),
                  std::string::npos);
    }
}

TEST_F(FormObjects, DrawnBeforeRecordedGetsTheObjectsAnnotations) {
    const auto path = dir / "late.pdf";
    std::int32_t note = 0;
    std::string prefix;
    {
        vbPDF doc;
        doc.BeginDoc(path.string());
        prefix = Properties(doc).resourcePrefix();
        doc.BeginPage(0);
        doc.DrawObject("LOGO");
        doc.EndPage();
        // Drawing an unknown name leaves the marker ##LOGO## in the page's annotations and sets
        // the placeholder flag, so the real references can be put in once the object exists.
        EXPECT_EQ(Pages(doc).records()[0].annotations, "##LOGO## ");
        EXPECT_TRUE(Pages(doc).records()[0].placeholder);
        doc.BeginPage(0);
        // This page draws the object twice before it is recorded and once afterwards, and it stays
        // open throughout. That makes three references to the same annotation, against one on the
        // page already ended.
        doc.DrawObject("LOGO");
        doc.DrawObject("LOGO");
        doc.BeginObject("LOGO", 0);
        doc.DrawRect(0, 0, 10, 10, 5, 15, 0);
        // An annotation made while recording, as the annotation writer records it.
        note = Writer(doc).StartObject(0);
        Writer(doc).WriteLine("<< /Type /Annot /Subtype /Text /Rect [0 0 20 20] /Contents (n) >>");
        Writer(doc).WriteEndObj();
        // The reference belongs to the newest form, so it must be added between BeginObject and
        // EndObject. The trailing blank separates it from the next reference when several are
        // joined.
        Images(doc).AddToNewestForm(std::to_string(note) + " 0 R ");
        doc.EndObject();
        doc.DrawObject("LOGO");
        doc.EndDoc();
    }
    // Objects reads the member, which Run has not set in this test.
    pdf = path;
    ExpectQpdfClean(pdf);
    const std::string n = std::to_string(note);
    EXPECT_EQ(Objects("annots 1"), n + "\n");
    EXPECT_EQ(Objects("annots 2"), n + " " + n + " " + n + "\n")
        << "the open page's and every placeholder";
    EXPECT_NE(PageContent(pdf, 1).find("q /" + prefix + "LOGO Do Q"), std::string::npos);
    EXPECT_EQ(Count(PageContent(pdf, 2), " Do Q"), 3);
    RenderPage(dir, pdf, 1);
}

TEST_F(FormObjects, NeverRecordedObjectBecomesEmptyAndIsReported) {
    // The page keeps its Do operator for GHOST although nothing was recorded, so the name must
    // still lead to a form in the finished file.
    Run("BeginPage\nDrawObject \"GHOST\"\nDrawText 100 100 \"Here\" 1\n");
    EXPECT_NE(
        output.find("Error: 5 | vbPDF.DrawObject | Invalid procedure call or argument - GHOST"),
        std::string::npos)
        << output;
    EXPECT_EQ(Objects("annots 1"), "none\n") << "no placeholder left in /Annots";
    EXPECT_NE(PageContent(pdf, 1).find("q /P+GHOST Do Q"), std::string::npos);
    RenderPage(dir, pdf, 1); // the renderer finds the resource
    EXPECT_NE(PageText(1).find("Here"), std::string::npos);
}

TEST_F(FormObjects, RecordingTakesTheOperatorsAwayFromThePage) {
    // B is begun while A is still being recorded, and A is drawn within its own recording. "After"
    // comes behind both ends and must land on the page again.
    Run("BeginPage\nDrawText 10 10 \"Before\" 1\nBeginObject \"A\" 0\nDrawText 10 50 \"Inside\" 1\n"
        "BeginObject \"B\" 0\nDrawObject \"A\"\nEndObject\nEndObject\nDrawText 10 90 \"After\" "
        "1\n");
    EXPECT_NE(output.find("Error: 5 | vbPDF.DrawObject | Invalid procedure call or argument - A"),
              std::string::npos)
        << "an object does not draw itself";
    const std::string text = PageText(1);
    EXPECT_NE(text.find("Before"), std::string::npos);
    EXPECT_NE(text.find("After"), std::string::npos);
    EXPECT_EQ(text.find("Inside"), std::string::npos) << "recorded, never drawn";
    const std::string file = ReadFile(pdf);
    EXPECT_EQ(Count(file, "/Subtype /Form"), 1) << "the second begin and end are ignored";
}

TEST_F(FormObjects, AnObjectBeingRecordedIsNotPlacedIntoItself) {
    // Bits 7 ask for each page, but page 1 begins while SELF is still open. Placing it there would
    // write its Do into its own stream. Page 2 begins after EndObject and gets it.
    Run("BeginObject \"SELF\" 7\nBeginPage\nDrawText 10 10 \"x\" 1\nEndObject\nBeginPage\n");
    const std::string file = ReadFile(pdf);
    const auto form = file.find("/Subtype /Form");
    ASSERT_NE(form, std::string::npos);
    // The slice runs from the form's subtype to its endobj and so takes in the stream.
    EXPECT_EQ(file.substr(form, file.find("endobj", form) - form).find("Do"), std::string::npos);
    EXPECT_NE(PageContent(pdf, 2).find("q /P+SELF Do Q"), std::string::npos);
    RenderPage(dir, pdf, 2);
}

TEST_F(FormObjects, ColouredAndUncolouredTilingPatternsFillShapes) {
    // The last argument chooses the paint type: 0 gives a cell with its own colours, 1 a cell
    // coloured by its user. Names are trimmed and upper-cased, so " dots " is found as "Dots". The
    // green set inside Hatch does not show, since "hatch|Blue" supplies the colour.
    Run("BeginTiling \" dots \" 0 0 10 10 20 20 0\nSetColorFill \"Red\"\nDrawRect 0 0 10 10 5 15 "
        "0\nEndTiling\n"
        "BeginTiling \"Hatch\" 0 0 10 10 20 20 1\nSetColorFill \"Green\"\nDrawRect 0 0 10 5 5 15 "
        "0\nEndTiling\n"
        "BeginPage\nSetColorFill \"Dots\"\nDrawRect 0 0 596 400 5 15 0\n"
        "SetColorFill \"hatch|Blue\"\nDrawRect 0 440 596 402 5 15 0\n");
    const std::string file = ReadFile(pdf);
    EXPECT_NE(
        file.find(
            "<< /Type /Pattern /PatternType 1 /PaintType 1\r/TilingType 1\r/BBox [0 0 10 10]\r"
            "/Resources 3 0 R\r/XStep 20 /YStep 20\r/Matrix [1 0 0 1 0 0]"),
        std::string::npos);
    EXPECT_NE(file.find("/PaintType 2"), std::string::npos);
    EXPECT_NE(file.find("stream\n1 0 0 -1 0 10 cm\r"), std::string::npos)
        << "the cell is drawn downwards";
    const std::string content = PageContent(pdf, 1);
    EXPECT_NE(content.find("/Pattern cs /P+DOTS scn"), std::string::npos) << content;
    EXPECT_NE(content.find("/CS-RGB cs 0 0 1 /P+HATCH scn"), std::string::npos) << content;
    const Raster r = RenderPage(dir, pdf, 1);
    // Pattern space starts at the page's bottom-left corner: cells at 0..10 + 20k from there.
    // The uncoloured cell paints its upper half (rows 0..5 downwards from the cell's top).
    const int bottom = 841;
    auto pageY = [&](int y) { return bottom - y; };
    EXPECT_TRUE(Near(r.At(5, pageY(8)), {0, 0, 255})) << "hatch cell top half";
    EXPECT_TRUE(Near(r.At(5, pageY(2)), {255, 255, 255})) << "hatch cell bottom half";
    EXPECT_TRUE(Near(r.At(15, pageY(8)), {255, 255, 255})) << "between hatch cells";
    // The dots fill covers heights 442 to 842. A cell starts at 20 * 22 = 440 and ends at 450, so
    // 445 is painted and 455 falls in the gap.
    EXPECT_TRUE(Near(r.At(5, pageY(445)), {255, 0, 0})) << "dots cell";
    EXPECT_TRUE(Near(r.At(15, pageY(445)), {255, 255, 255})) << "between dots";
    EXPECT_TRUE(Near(r.At(5, pageY(455)), {255, 255, 255})) << "between dots rows";
}

TEST_F(FormObjects, ZeroStepTilesByTheCell) {
    // Z has zero steps and a box 10 wide and high, so it steps by 10 and is still written although
    // the call is reported. E's box has no extent, so its zero X step becomes 1, while the given Y
    // step of 4 stays.
    Run("BeginTiling \"Z\" 0 0 10 10 0 0 0\nSetColorFill \"Red\"\nDrawRect 0 0 5 5 5 15 "
        "0\nEndTiling\n"
        "BeginTiling \"E\" 3 3 3 3 0 4 0\nEndTiling\n"
        "BeginPage\nSetColorFill \"Z\"\nDrawRect 0 0 100 100 5 15 0\nSetColorFill \"E\"\nDrawRect "
        "0 200 100 100 5 15 0\n");
    EXPECT_NE(output.find("Error: 5 | vbPDF.BeginTiling | Invalid procedure call or argument - Z"),
              std::string::npos);
    const std::string file = ReadFile(pdf);
    EXPECT_NE(file.find("/XStep 10 /YStep 10"), std::string::npos);
    EXPECT_NE(file.find("/XStep 1 /YStep 4"), std::string::npos);
    RenderPage(dir, pdf, 1);
}

TEST_F(FormObjects, RecordingANameAgainReplacesItsObject) {
    // DrawObject comes before the second recording of A, yet the page must show the new one,
    // because its content refers to the object by name. " p " and "P" count as the same name.
    Run("BeginObject \"A\" 0\nSetColorFill \"Red\"\nDrawRect 0 0 10 10 5 15 0\nEndObject\n"
        "BeginTiling \"P\" 0 0 10 10 10 10 0\nSetColorFill \"Red\"\nDrawRect 0 0 10 10 5 15 "
        "0\nEndTiling\n"
        "BeginPage\nDrawObject \"A\"\n"
        "BeginObject \"A\" 0\nSetColorFill \"Blue\"\nDrawRect 0 0 50 50 5 15 0\nEndObject\n"
        "BeginTiling \" p \" 0 0 10 10 10 10 0\nSetColorFill \"Green\"\nDrawRect 0 0 10 10 5 15 "
        "0\nEndTiling\n"
        "SetColorFill \"p\"\nDrawRect 100 100 50 50 5 15 0\n");
    // ExpectQpdfClean has found no duplicated key; the newest objects are drawn.
    const Raster r = RenderPage(dir, pdf, 1);
    EXPECT_TRUE(Near(r.At(5, 5), {0, 0, 255}));
    // The first A was 10 units wide, so this point is reached by the new 50-unit box alone.
    EXPECT_TRUE(Near(r.At(40, 40), {0, 0, 255}));
    EXPECT_TRUE(Near(r.At(125, 125), {0, 128, 0}));
}

TEST_F(FormObjects, NamesWithBlanksAndDelimitersStayOneName) {
    Run("BeginObject \"My Logo (1) %x\" 1\nSetColorFill \"Red\"\nDrawRect 0 0 50 50 5 15 "
        "0\nEndObject\n"
        "BeginTiling \"Cross/Hatch #2\" 0 0 10 10 10 10 0\nSetColorFill \"Blue\"\nDrawRect 0 0 10 "
        "10 5 15 0\nEndTiling\n"
        "BeginPage\nDrawObject \"My Logo (1) %x\"\nSetColorFill \"cross/hatch #2\"\nDrawRect 100 "
        "100 50 50 5 15 0\n");
    const std::string content = PageContent(pdf, 1);
    // Bit 1 places the object on page 1 and DrawObject adds a second use. A blank is written as
    // #20, brackets as #28 and #29, and the percent sign as #25. The object's name keeps its case,
    // unlike the pattern's.
    EXPECT_EQ(Count(content, "q /P+My#20Logo#20#281#29#20#25x Do Q"), 2) << content;
    EXPECT_NE(content.find("/Pattern cs /P+CROSS#2FHATCH#20#232 scn"), std::string::npos)
        << content;
    const Raster r = RenderPage(dir, pdf, 1);
    EXPECT_TRUE(Near(r.At(25, 25), {255, 0, 0}));
    EXPECT_TRUE(Near(r.At(125, 125), {0, 0, 255}));
}

TEST_F(FormObjects, EndWithoutBeginWritesNothing) {
    // The stray ends are tried both outside a page and on one.
    Run("EndObject\nEndTiling\nBeginPage\nEndObject\nEndTiling\n");
    const std::string file = ReadFile(pdf);
    EXPECT_EQ(file.find("/Subtype /Form"), std::string::npos);
    EXPECT_EQ(file.find("/Type /Pattern"), std::string::npos);
}

} // namespace
