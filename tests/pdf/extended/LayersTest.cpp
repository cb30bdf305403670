// Optional content: layers on and off read from rendered pixels, the catalog's /OCProperties
// and the groups read back through qpdf's JSON (references shown by layer name), visibility
// rules over several layers, and the argument edge cases.
#include <gtest/gtest.h>

#include "drawing_test_tools.h"
#include "pdf/testing/engine_access.h"
#include "pdf/vbpdf.h"

using vorn::pdf::test_access::Writer;

using namespace vorn::pdf;
using namespace vorn::pdf::test;

namespace {

// Checks how layers made by drawing calls come out in the finished PDF, both in its objects and in
// its rendered pixels. Most tests hand script lines to Run, which wraps them in a document titled
// Map, checks the file with qpdf and leaves its path in pdf and the script's messages in output.
// Objects, PageContent and RenderPage then read that file, so Run comes first, or the test sets
// pdf itself. Where a test draws squares, a pixel at a square's centre tells whether its layer was
// shown.
class Layers : public ::testing::Test {
protected:
    void SetUp() override { RequireTools(); }
    // The body starts on an open page and has to end with a line break, because EndDoc is appended
    // straight after it. It may begin further pages itself. A second call in one test writes
    // out.pdf again.
    std::string Run(const std::string& body) {
        pdf = dir / "out.pdf";
        output = RunPdfScript(dir, "BeginDoc \"" + pdf.string() +
                                       "\"\nSetDocProperty \"Map\" \"\" \"\" \"\" \"\" \"\"\n"
                                       "BeginPage\n" +
                                       body + "EndDoc\n");
        ExpectQpdfClean(pdf);
        return output;
    }
    // Error text of the Python script joins the returned string through 2>&1, so a failure there
    // shows up in the exact comparisons of the callers.
    std::string Objects(const std::string& args) {
        return RunTool("/usr/bin/python3 " +
                       Quote(std::string(VORN_SOURCE_DIR) + "/tests/pdf/extended/pdf_objects.py") +
                       " " + Quote(pdf.string()) + " " + args + " 2>&1");
    }
    TempDir dir{"layers"};
    std::filesystem::path pdf;
    std::string output;
};

// A filled square of 50 points in a colour at (x, 100).
std::string Square(int x, const char* colour) {
    // The square covers x to x + 50 and 100 to 150, so tests probe (x + 25, 125): for x = 100 that
    // is (125, 125).
    return "SetColorFill \"" + std::string(colour) + "\"\nDrawRect " + std::to_string(x) +
           " 100 50 50 5 15 0\n";
}

TEST_F(Layers, LayersOnAndOffShowInRenders) {
    // The two numbers after a name are its initial state and whether it is listed in /Order. SEA
    // asks for off and unlisted, but it matches Sea without regard to case, so Sea's earlier 1 1
    // holds and the third square is visible.
    Run("BeginLayer \"Sea\" 1 1 \"\"\n" + Square(0, "Blue") +
        "EndLayer\n"
        "BeginLayer \"Land\" 0 1 \"\"\n" +
        Square(100, "Red") +
        "EndLayer\n"
        "BeginLayer \"SEA\" 0 0 \"\"\n" +
        Square(200, "Blue") + "EndLayer\n" + Square(300, "Green"));
    // Optional content belongs to PDF 1.5, so using a layer has to bring the header to that
    // version.
    EXPECT_EQ(ReadFile(pdf).rfind("%PDF-1.5", 0), 0u);
    const std::string content = PageContent(pdf, 1);
    EXPECT_EQ(Count(content, "/OC /P+LAY_1 BDC"), 2) << "Sea and SEA are one layer";
    EXPECT_EQ(Count(content, "/OC /P+LAY_2 BDC"), 1);
    EXPECT_EQ(Count(content, "EMC"), 3);
    EXPECT_EQ(Objects("names"), "Sea,Land\n") << "the first spelling and settings stay";
    // The whole dictionary is compared, so an extra group or a changed order fails too. The
    // document title heads /Order as a plain label above the layers.
    EXPECT_EQ(Objects("ocproperties"), "{\"/D\": {\"/AS\": [], \"/OFF\": [\"Land\"], \"/ON\": "
                                       "[\"Sea\"], \"/Order\": [\"Map\", \"Sea\", "
                                       "\"Land\"]}, \"/OCGs\": [\"Sea\", \"Land\"]}\n");
    const Raster r = RenderPage(dir, pdf, 1);
    EXPECT_TRUE(Near(r.At(25, 125), {0, 0, 255})) << "Sea is on";
    EXPECT_TRUE(Near(r.At(125, 125), {255, 255, 255})) << "Land is off";
    EXPECT_TRUE(Near(r.At(225, 125), {0, 0, 255})) << "SEA is Sea";
    EXPECT_TRUE(Near(r.At(325, 125), {0, 128, 0})) << "outside any layer";
}

TEST_F(Layers, ChildrenNestInTheOrderAndCyclesAreCut) {
    // The last argument names the parent. Ping names Pong before Pong exists, so parents can't be
    // settled at the call. Ping and Pong then name each other: the loop is cut by keeping Ping at
    // the top with Pong below it, and Self, its own parent, becomes a top entry.
    Run("BeginLayer \"World\" 1 1 \"\"\nEndLayer\n"
        "BeginLayer \"Europe\" 1 1 \"World\"\nEndLayer\n"
        "BeginLayer \"Italy\" 1 1 \"Europe\"\nEndLayer\n"
        "BeginLayer \"Asia\" 1 1 \"World\"\nEndLayer\n"
        "BeginLayer \"Hidden\" 1 0 \"\"\nEndLayer\n"
        "BeginLayer \"Ping\" 1 1 \"Pong\"\nEndLayer\n"
        "BeginLayer \"Pong\" 0 1 \"Ping\"\nEndLayer\n"
        "BeginLayer \"Self\" 1 1 \"Self\"\nEndLayer\n");
    // In /Order the children follow their parent as a nested array, so Italy sits inside Europe's
    // array, which sits inside World's. Hidden has 0 as its second number: it is missing from
    // /Order but still stands in /ON and /OCGs.
    EXPECT_EQ(Objects("ocproperties"), "{\"/D\": {\"/AS\": [], \"/OFF\": [\"Pong\"], \"/ON\": "
                                       "[\"World\", \"Europe\", \"Italy\", \"Asia\", "
                                       "\"Hidden\", \"Ping\", \"Self\"], \"/Order\": [\"Map\", "
                                       "\"World\", [\"Europe\", [\"Italy\"], \"Asia\"], "
                                       "\"Ping\", [\"Pong\"], \"Self\"]}, \"/OCGs\": [\"World\", "
                                       "\"Europe\", \"Italy\", \"Asia\", \"Hidden\", "
                                       "\"Ping\", \"Pong\", \"Self\"]}\n");
}

TEST_F(Layers, PrinterAndScreenLayersGetTheirUsage) {
    // The states passed here are the reverse of the expected ones: SCREEN is given 0 and ends in
    // /ON, PRINTER is given 1 and ends in /OFF. The two names decide the state, not the argument.
    Run("BeginLayer \"SCREEN\" 0 1 \"\"\n" + Square(0, "Blue") +
        "EndLayer\n"
        "BeginLayer \"PRINTER\" 1 1 \"\"\n" +
        Square(100, "Red") + "EndLayer\n");
    EXPECT_EQ(Objects("ocproperties"), "{\"/D\": {\"/AS\": [{\"/Category\": [\"/Print\"], "
                                       "\"/Event\": \"/Print\", \"/OCGs\": [\"PRINTER\", "
                                       "\"SCREEN\"]}, {\"/Category\": [\"/View\"], \"/Event\": "
                                       "\"/View\", \"/OCGs\": [\"PRINTER\", \"SCREEN\"]}], "
                                       "\"/OFF\": [\"PRINTER\"], \"/ON\": [\"SCREEN\"], "
                                       "\"/Order\": [\"Map\", \"SCREEN\", \"PRINTER\"]}, "
                                       "\"/OCGs\": [\"SCREEN\", \"PRINTER\"]}\n");
    const std::string file = ReadFile(pdf);
    EXPECT_NE(file.find("/Usage <</Print <</PrintState /OFF>> /View <</ViewState /ON>> >>"),
              std::string::npos);
    EXPECT_NE(file.find("/Usage <</Print <</PrintState /ON>> /View <</ViewState /OFF>> >>"),
              std::string::npos);
    const Raster r = RenderPage(dir, pdf, 1);
    EXPECT_TRUE(Near(r.At(25, 125), {0, 0, 255})) << "the screen layer is shown on screen";
    EXPECT_TRUE(Near(r.At(125, 125), {255, 255, 255})) << "the printer layer is not";
}

TEST_F(Layers, ConditionalLayersFollowTheirRule) {
    // Rule 0 shows the content if at least one listed layer is on, 2 if all are on, 3 if all are
    // off. Rule 1 is tried with single layers and shows the content when that layer is off. An
    // empty list, or one with only unknown names, leaves it visible.
    struct Case {
        int visibility;
        const char* list;
        bool shown;
    };
    // Sea is on, Land is off.
    const Case cases[] = {
        {0, "sea, land", true}, {0, "Land", false},   {1, " LAND ", true}, {1, "Sea", false},
        {2, "Sea,Land", false}, {2, "sea", true},     {3, "Land", true},   {3, "Sea,Land", false},
        {0, "", true},          {0, "Nowhere", true},
    };
    // A page per case, each with its own group.
    std::vector<std::string> pages;
    for (const Case& c : cases)
        pages.push_back("BeginConditionalLayer \"" + std::string(c.list) + "\" " +
                        std::to_string(c.visibility) + "\n" + Square(0, "Blue") +
                        "EndConditionalLayer\n");
    // Only the first page defines the two layers; the later pages refer to them by name, with case
    // and surrounding spaces ignored.
    pages[0] = "BeginLayer \"Sea\" 1 1 \"\"\nEndLayer\nBeginLayer \"Land\" 0 1 \"\"\nEndLayer\n" +
               pages[0];
    pdf = dir / "rules.pdf";
    const auto runs = DrawPages(dir, pdf, pages);
    const auto rasters = RenderPages(dir, pdf);
    // The loop below indexes rasters by case, so a missing page has to stop the test here.
    ASSERT_EQ(rasters.size(), std::size(cases));
    for (std::size_t i = 0; i < runs.size(); ++i) {
        // Group numbers run on through the document instead of restarting on each page: the case
        // at index 4, on page 5, uses GRLAY_5.
        EXPECT_NE(runs[i].content.find("/OC /P+GRLAY_" + std::to_string(i + 1) + " BDC"),
                  std::string::npos);
        EXPECT_TRUE(Near(rasters[i].At(25, 125), cases[i].shown
                                                     ? std::array<int, 3>{0, 0, 255}
                                                     : std::array<int, 3>{255, 255, 255}))
            << cases[i].visibility << " " << cases[i].list;
    }
    // The membership written for a list, with its rule.
    Run("BeginLayer \"Sea\" 1 1 \"\"\nEndLayer\nBeginLayer \"Land\" 0 1 \"\"\nEndLayer\n"
        "BeginConditionalLayer \"land, SEA\" 3\nEndConditionalLayer\n");
    EXPECT_NE(ReadFile(pdf).find("/P /AllOff"), std::string::npos);
    EXPECT_NE(RunTool("qpdf --json=2 --json-key=qpdf " + Quote(pdf.string()))
                  .find("\"/Type\": \"/OCMD\""),
              std::string::npos);
}

TEST_F(Layers, ManyGroupsKeepWorking) {
    // Only four different rules occur, since i % 4 repeats, yet each of the 25 calls gets its own
    // membership object and its own resource name.
    std::string body = "BeginLayer \"Sea\" 0 1 \"\"\nEndLayer\n";
    for (int i = 0; i < 25; ++i)
        body += "BeginConditionalLayer \"Sea\" " + std::to_string(i % 4) + "\n" +
                Square(i * 20, "Blue") + "EndConditionalLayer\n";
    Run(body);
    const std::string content = PageContent(pdf, 1);
    EXPECT_NE(content.find("/OC /P+GRLAY_25 BDC"), std::string::npos);
    EXPECT_EQ(Count(ReadFile(pdf), "/Type /OCMD"), 25);
    RenderPage(dir, pdf, 1);
}

TEST_F(Layers, UnbalancedEndsAndOddRulesStayValid) {
    // Six ends are called but only two sections are opened, so four ends have nothing to close and
    // must write no EMC.
    Run("EndLayer\nEndConditionalLayer\nBeginLayer \"A\" 1 1 \"\"\nEndLayer\nEndLayer\n"
        "BeginConditionalLayer \"A\" 9\nEndConditionalLayer\nEndConditionalLayer\n");
    // Visibility 9 is recorded as error 5, but the section is still opened: it is the second BDC
    // counted below.
    EXPECT_NE(output.find("Error: 5 | vbPDF.BeginConditionalLayer"), std::string::npos) << output;
    const std::string content = PageContent(pdf, 1);
    EXPECT_EQ(Count(content, "BDC"), 2);
    EXPECT_EQ(Count(content, "EMC"), 2);
    const std::string file = ReadFile(pdf);
    EXPECT_EQ(file.find("/P /"), std::string::npos) << "no rule for an unknown visibility";
    RenderPage(dir, pdf, 1);
}

TEST_F(Layers, AnEndClosesOnlyASectionOfItsOwnContent) {
    // The first EndLayer runs inside object F, where nothing is open yet, and must not close the
    // page's A. The section begun in F is still open at EndObject, so the next EndLayer closes A
    // on page 1. B is left open when page 2 begins, and the EndLayer there finds nothing to close.
    Run("BeginLayer \"A\" 1 1 \"\"\nBeginObject \"F\" 0\nEndLayer\nBeginLayer \"A\" 1 1 "
        "\"\"\nEndObject\n"
        "EndLayer\nBeginLayer \"B\" 1 1 \"\"\nBeginPage\nEndLayer\nDrawObject \"F\"\n");
    const std::string page1 = PageContent(pdf, 1), page2 = PageContent(pdf, 2);
    EXPECT_EQ(Count(page1, "BDC"), 2);
    EXPECT_EQ(Count(page1, "EMC"), 1) << page1;
    EXPECT_EQ(Count(page2, "EMC"), 0) << "the section was begun on page 1";
    const std::string file = ReadFile(pdf);
    const auto form = file.find("/Subtype /Form");
    ASSERT_NE(form, std::string::npos);
    // Only the text from the form's dictionary to its endobj is searched, so the EMC of page 1
    // isn't counted.
    EXPECT_EQ(Count(file.substr(form, file.find("endobj", form) - form), "EMC"), 0);
    for (int page : {1, 2})
        RenderPage(dir, pdf, page); // no mismatched section
}

TEST_F(Layers, NoOptionalContentUnderPdfA) {
    const auto path = dir / "pdfa.pdf";
    {
        // The inner block destroys the document object before the file is read. PDF/A is switched
        // on before the first page, so it already holds when the layer calls arrive.
        vbPDF doc;
        doc.BeginDoc(path.string());
        Writer(doc).SetPdfa(true);
        doc.BeginPage(0);
        doc.BeginLayer("Sea", true, true, "");
        doc.DrawRect(10, 10, 50, 50, 5, 15, 0);
        doc.EndLayer();
        doc.BeginConditionalLayer("Sea", 0);
        doc.EndConditionalLayer();
        doc.EndDoc();
    }
    ExpectQpdfClean(path);
    RenderPage(dir, path, 1);
    const std::string file = ReadFile(path);
    EXPECT_EQ(file.find("/OCProperties"), std::string::npos);
    EXPECT_EQ(file.find("/OCG"), std::string::npos);
    const std::string content = PageContent(path, 1);
    EXPECT_EQ(content.find("BDC"), std::string::npos);
    EXPECT_EQ(content.find("EMC"), std::string::npos);
    // The rectangle's path operator must remain: the layer calls drop out, the drawing between
    // them does not.
    EXPECT_NE(content.find(" re"), std::string::npos);
}

} // namespace
