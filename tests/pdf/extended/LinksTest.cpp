// Links and named destinations, checked with pdfinfo -url, qpdf (annotation facts: each /Dest
// resolved through the catalog's /Dests to the page it reaches) and pdftotext.
#include <gtest/gtest.h>

#include "pdf/engine_test_util.h"
#include "pdf/extended/annotations_links_tools.h"
#include "pdf/testing/engine_access.h"

using vorn::pdf::test_access::Pages;
using vorn::pdf::test_access::Properties;

using namespace vorn::pdf;
using namespace vorn::pdf::test;

namespace {

// The last drawn box: a small image at (x, y), 30 x 40 points.
std::string Box(int x, int y) {
    // LinkTo takes its rectangle from the box drawn last, so each LinkTo line in these tests
    // follows a Box line.
    return "DrawImage \"DOT\" " + std::to_string(x) + " " + std::to_string(y) + " 30 40";
}

// Defined as "dot" and drawn as "DOT", so every box also depends on names being matched without
// regard to case. This line has to come before the first Box of a document.
const char* kDot = "AddImagePattern \"dot\" 1 1 \"FF0000\" \"\"";

// Pages 1..count each showing "P<n>", with the lines of each page after its text.
std::vector<std::string> Pages(const std::filesystem::path& file, int count,
                               const std::vector<std::vector<std::string>>& perPage) {
    std::vector<std::string> lines = {"BeginDoc \"" + file.string() + "\"", kDot};
    for (int p = 1; p <= count; ++p) {
        lines.push_back("BeginPage");
        lines.push_back("SetFont \"Arial\" 12");
        lines.push_back("DrawText 100 100 \"P" + std::to_string(p) + "\"");
        // perPage may be shorter than count: pages without an entry get only their text. Page p
        // takes entry p - 1.
        if (static_cast<std::size_t>(p) <= perPage.size())
            for (const std::string& l : perPage[static_cast<std::size_t>(p - 1)])
                lines.push_back(l);
    }
    lines.push_back("EndDoc");
    return lines;
}

std::string PageText(const std::filesystem::path& file, int page) {
    const std::string n = std::to_string(page);
    // Equal -f and -l values limit the output to one page, and the final "-" sends it to standard
    // output.
    std::string t = RunTool("pdftotext -f " + n + " -l " + n + " " + Quote(file.string()) + " -");
    // pdftotext adds line ends and a form feed after the page, so they are removed to let callers
    // compare the text exactly, as with "P2".
    t.erase(std::remove_if(t.begin(), t.end(), [](char c) { return c == '\n' || c == '\f'; }),
            t.end());
    return t;
}

} // namespace

TEST(Links, ActionKindsByTheDestinationText) {
    TempDir dir("links");
    const auto file = dir / "links.pdf";
    // The prefix picks the action: http: and mailto: give a URI, file: a GoToR and script:
    // JavaScript. The first number after the text is the border width, the second the highlight: 0
    // to 3 come out as /N, /I, /O and /P.
    const std::string out = RunScript(dir, "links",
                                      {
                                          "BeginDoc \"" + file.string() + "\"",
                                          kDot,
                                          "BeginPage",
                                          Box(10, 20),
                                          "LinkTo \"http://example.org/uno\"",
                                          Box(50, 20),
                                          "LinkTo \"mailto:ufficio@example.org\" 2 1",
                                          Box(90, 20),
                                          "LinkTo \"file:altro.pdf\" 0 2",
                                          Box(130, 20),
                                          "LinkTo \"script:app.alert('x (1)');\" 0 3",
                                          // None of these is a link.
                                          Box(170, 20),
                                          "LinkTo \"https://example.org/\"",
                                          Box(170, 20),
                                          "LinkTo \"bookmark:xyz\"",
                                          Box(170, 20),
                                          "LinkTo \"HTTP://example.org/\"",
                                          "EndDoc",
                                      });
    // The last three texts make no link and raise no error either. HTTP: in capitals is among
    // them, so the prefix is matched with its case.
    EXPECT_EQ(out.find("Raised"), std::string::npos) << out;
    ExpectQpdfClean(file);
    int status = -1;
    const std::string urls = RunTool("pdfinfo -url " + Quote(file.string()), &status);
    EXPECT_EQ(status, 0);
    EXPECT_NE(urls.find("   1  Annotation    http://example.org/uno\n"), std::string::npos) << urls;
    EXPECT_NE(urls.find("   1  Annotation    mailto:ufficio@example.org\n"), std::string::npos)
        << urls;
    const std::vector<std::string> links = FactLines(Facts(file), "p1 Link ");
    // Seven boxes were drawn, but only the first four carry a link. The count is asserted because
    // the lines below index into the list.
    ASSERT_EQ(links.size(), 4u);
    // The box of the image drawn last, in page space.
    EXPECT_EQ(
        links[0],
        "p1 Link A={/S:/URI,/URI:http://example.org/uno} Border=[0,0,0] H=/N Rect=[10,822,40,782]");
    // Border width 2 becomes the third number of /Border, and highlight 1 becomes /I.
    EXPECT_EQ(links[1], "p1 Link A={/S:/URI,/URI:mailto:ufficio@example.org} Border=[0,0,2] H=/I "
                        "Rect=[50,822,80,782]");
    EXPECT_EQ(
        links[2],
        "p1 Link A={/D:[-1,/XYZ,0,0,0],/F:altro.pdf,/S:/GoToR,/Type:/Action} Border=[0,0,0] H=/O "
        "Rect=[90,822,120,782]");
    EXPECT_EQ(links[3],
              "p1 Link A={/JS:stream({}:app.alert('x (1)');),/S:/JavaScript} Border=[0,0,0] H=/P "
              "Rect=[130,822,160,782]");
}

TEST(Links, PageDestinationsResolveAgainstTheFinishedDocument) {
    struct Case {
        int page;           // page the link is on
        std::string target; // after "page:"
        std::string args;   // border, mouse-down, type, x, y, width, height, zoom
        std::string dest;   // what the destination resolves to
    };
    // Targets past either end are held to the document: 9 gives page 5, and -1 from page 1 gives
    // page 1. "+2" counts from the link's own page, so page 2 reaches 4. An unknown word such as
    // #ELSE stays on the link's page. A y of 30 becomes 842 - 30 = 812, and a zoom of 150 is
    // written as 1.5.
    const std::vector<Case> cases = {
        {1, "2", "0 0 0", "[p2,/FitB]"},
        {1, "#LAST", "0 0 1 20", "[p5,/FitV,20]"},
        {1, "9", "0 0 2 0 30", "[p5,/FitH,812]"},
        {1, "-1", "0 0 3 10 20 100 50", "[p1,/FitR,10,822,110,772]"},
        {2, "+2", "0 0 4 10 20 0 0 150", "[p4,/XYZ,10,822,1.5]"},
        {3, "#NEXT", "0 0 0", "[p4,/FitB]"},
        {3, "#prev", "0 0 0", "[p2,/FitB]"},
        {3, "#FIRST", "0 0 0", "[p1,/FitB]"},
        {3, "#ELSE", "0 0 0", "[p3,/FitB]"},
        {5, "#NEXT", "0 0 0", "[p5,/FitB]"},
        // A type outside 0..4 gets the default fit.
        {5, "1", "0 0 9", "[p1,/FitB]"},
    };
    // One list for each of the five pages. A case's page must lie in 1..5, since page - 1 is used
    // as the index.
    std::vector<std::vector<std::string>> perPage(5);
    for (const Case& c : cases) {
        perPage[static_cast<std::size_t>(c.page - 1)].push_back(Box(10, 20));
        perPage[static_cast<std::size_t>(c.page - 1)].push_back("LinkTo \"page:" + c.target +
                                                                "\" " + c.args);
    }
    TempDir dir("pagelinks");
    const auto file = dir / "pages.pdf";
    const std::string out = RunScript(dir, "pages", Pages(file, 5, perPage));
    EXPECT_EQ(out.find("Raised"), std::string::npos) << out;
    ExpectQpdfClean(file);
    const std::string facts = Facts(file);
    // Link names are numbered through the whole document, so index runs on from page to page while
    // k restarts on each one. Walking pages first and table rows second repeats the order in which
    // the links were created.
    std::size_t index = 0;
    for (int page = 1; page <= 5; ++page) {
        const std::vector<std::string> links =
            FactLines(facts, "p" + std::to_string(page) + " Link ");
        std::size_t k = 0;
        for (const Case& c : cases) {
            if (c.page != page)
                continue;
            ++index;
            SCOPED_TRACE(std::to_string(c.page) + " page:" + c.target);
            // Stops the test before links[k] would read past the end when a link is missing.
            ASSERT_LT(k, links.size());
            const std::string name = "/PX+LINK_" + std::to_string(index);
            EXPECT_NE(links[k].find("Dest=" + name + "->" + c.dest + " "), std::string::npos)
                << links[k];
            ++k;
        }
        // Catches links on this page that no case asked for.
        EXPECT_EQ(k, links.size());
    }
    // The destination of "page:2" is the page that shows P2.
    EXPECT_EQ(PageText(file, 2), "P2");
}

TEST(Links, PagesAndBookmarksThatDoNotExistAreRefused) {
    TempDir dir("badlinks");
    const auto file = dir / "bad.pdf";
    // Six links are tried and four are refused. The script continues after each raised error, so
    // the last two links are still made. The single inner list belongs to page 1; page 2 carries
    // only its text.
    const std::string out =
        RunScript(dir, "bad",
                  Pages(file, 2,
                        {{
                            "AddBookmark \"Capitolo\" 1 4 10 20 100",
                            "AddBookmark \"Sito\" 1 5 0 0 0 0 \"http://example.org/\"",
                            Box(10, 20),
                            "LinkTo \"page:0\"",
                            Box(10, 20),
                            "LinkTo \"page:abc\"",
                            Box(10, 20),
                            "LinkTo \"bookmark:@4\"",
                            Box(10, 20),
                            "LinkTo \"bookmark:@3\"",
                            Box(10, 20),
                            "LinkTo \"bookmark:@2\"",
                            Box(10, 20),
                            "LinkTo \"bookmark:@1\"",
                        }}));
    // The counts are exact: three calls raise error 9 and one raises error 5, which leaves @2 and
    // @1 as the links that succeed.
    EXPECT_EQ(CountOf(out, "Raised: 9 | Subscript out of range"), 3u) << out;
    EXPECT_EQ(CountOf(out, "Raised: 5 | Invalid procedure call or argument"), 1u) << out;
    ExpectQpdfClean(file);
    const std::vector<std::string> links = FactLines(Facts(file), "p1 Link ");
    // Refused calls leave no annotation and use up no number, so the two good links are LINK_1 and
    // LINK_2. The view of @2 repeats the bookmark's arguments: x 10, y 842 - 20 = 822, and zoom
    // 100 as 1.
    ASSERT_EQ(links.size(), 2u);
    // Entry 2 is the bookmark with its view, entry 1 the document title on page 1.
    EXPECT_NE(links[0].find("Dest=/PX+LINK_1->[p1,/XYZ,10,822,1]"), std::string::npos) << links[0];
    EXPECT_NE(links[1].find("Dest=/PX+LINK_2->[p1,/FitB]"), std::string::npos) << links[1];
}

TEST(Links, LayerSwitchScript) {
    TempDir dir("layers");
    const auto file = dir / "layers.pdf";
    // No layer is defined in this document: the script is built from the link text alone and
    // compares names when it runs in the viewer.
    RunScript(dir, "layers",
              {
                  "BeginDoc \"" + file.string() + "\"",
                  kDot,
                  "BeginPage",
                  Box(10, 20),
                  "LinkTo \"layer: ON(TOP , Base) OFF(Mid)\"",
                  Box(10, 20),
                  "LinkTo \"layer:TOGGLE(it's) ON(Open\"",
                  "EndDoc",
              });
    ExpectQpdfClean(file);
    const std::vector<std::string> links = FactLines(Facts(file), "p1 Link ");
    ASSERT_EQ(links.size(), 2u);
    // Both scripts open with this loop over the document's layers. The \\r in the literal is a
    // backslash and an r, which is how a line break of the script appears in a fact line.
    const std::string head = "A={/JS:stream({}:var ocgArray = this.getOCGs();for (var i=0; i < "
                             "ocgArray.length; i++) {\\r";
    // Names lose their surrounding spaces and are put in capitals, to match toUpperCase() in the
    // script: "TOP " gives 'TOP' and "Base" gives 'BASE'. ON sets true and OFF sets false, in the
    // order of the text.
    EXPECT_NE(
        links[0].find(
            head +
            "if (ocgArray[i].name.toUpperCase() == 'TOP') { ocgArray[i].state = true; };\\r"
            "if (ocgArray[i].name.toUpperCase() == 'BASE') { ocgArray[i].state = true; };\\r"
            "if (ocgArray[i].name.toUpperCase() == 'MID') { ocgArray[i].state = false; };\\r}),"
            "/S:/JavaScript}"),
        std::string::npos)
        << links[0];
    // A list without its ")" is left out; a quote in a name stays inside the script string.
    EXPECT_NE(links[1].find(
                  head + "if (ocgArray[i].name.toUpperCase() == 'IT\\\\'S') { ocgArray[i].state = "
                         "!ocgArray[i].state; };\\r}),"),
              std::string::npos)
        << links[1];
}

TEST(NamedDestinations, DefineRefAndRefLinks) {
    TempDir dir("refs");
    const auto file = dir / "refs.pdf";
    // A reference belongs to the page that is open when it is defined: two on page 1, three on
    // page 2. Intro passes 0 for x and y and takes the position set by SetXY instead: x 20 and y
    // 842 - 30 = 812. Type 8 falls back to the default fit.
    const std::string out =
        RunScript(dir, "refs",
                  Pages(file, 3,
                        {
                            {"SetXY 20 30", "DefineRef \"Intro\" 4 0 0 0 0 100",
                             "DefineRef \"con spazio\" 0"},
                            {"DefineRef \"Due\" 1 15", "DefineRef \"Tipo\" 8 15 25",
                             "DefineRef \"Riquadro\" 3 10 20 100 50"},
                            {Box(10, 20), "LinkTo \"ref:Intro\"", Box(10, 20),
                             "LinkTo \"ref:con spazio\"", Box(10, 20), "LinkTo \"ref:Due\""},
                        }));
    EXPECT_EQ(out.find("Raised"), std::string::npos) << out;
    ExpectQpdfClean(file);
    const std::string facts = Facts(file);
    for (const char* d :
         {"dest /PX+REF_Intro [p1,/XYZ,20,812,1]", "dest /PX+REF_con spazio [p1,/FitB]",
          "dest /PX+REF_Due [p2,/FitV,15]", "dest /PX+REF_Tipo [p2,/FitB]",
          "dest /PX+REF_Riquadro [p2,/FitR,10,822,110,772]"})
        EXPECT_NE(facts.find(std::string(d) + "\n"), std::string::npos) << d << "\n" << facts;
    const std::vector<std::string> links = FactLines(facts, "p3 Link ");
    ASSERT_EQ(links.size(), 3u);
    // A ref: link uses the name given to DefineRef, so its /Dest is REF_Intro and not a numbered
    // LINK_ name.
    EXPECT_NE(links[0].find("Dest=/PX+REF_Intro->[p1,/XYZ,20,812,1]"), std::string::npos)
        << links[0];
    EXPECT_NE(links[1].find("Dest=/PX+REF_con spazio->[p1,/FitB]"), std::string::npos) << links[1];
    EXPECT_NE(links[2].find("Dest=/PX+REF_Due->[p2,/FitV,15]"), std::string::npos) << links[2];
}

// Swapping two pages: the destinations follow their pages.
TEST(NamedDestinations, DestinationsFollowSwappedPages) {
    TempDir dir("swap");
    const std::string file = (dir / "swap.pdf").string();
    // Drives the class directly, because the resource prefix is read back from the document object
    // further down.
    vbPDF pdf(enginetest::FixedHooks());
    pdf.BeginDoc(file);
    pdf.SetFont("Arial", 12);
    std::vector<std::uint8_t> red = {255, 0, 0};
    pdf.AddImagePattern("dot", 1, 1, red, {});
    for (int p = 1; p <= 5; ++p) {
        pdf.BeginPage(0);
        pdf.DrawText(100, 100, "P" + std::to_string(p));
        pdf.DrawImage("DOT", 10, 20, 30, 40);
        // Page 5 does not exist yet at this call, so the target can only be settled later. P1
        // links to it by number, and the link has to end at the page that showed P5.
        if (p == 1)
            pdf.LinkTo("page:5");
        if (p == 2) {
            pdf.DefineRef("Due");
            // Called while P2 is second, where the next page would be P3. The expected result
            // below counts from its place after the swap instead.
            pdf.LinkTo("page:+1");
        }
    }
    // The last page is closed before the swap, so that all five pages are finished when two of
    // them change places.
    pdf.EndPage();
    pdf.SwapPages(2, 5);
    pdf.EndDoc();
    ExpectQpdfClean(file);
    // Confirms the swap itself before the destinations are checked: P2 now stands fifth and P5
    // second.
    EXPECT_EQ(PageText(file, 5), "P2");
    EXPECT_EQ(PageText(file, 2), "P5");
    const std::string facts = Facts(file);
    // No prefix is set in this test, so the expected names are built from the one the document
    // actually uses.
    const std::string prefix = Properties(pdf).resourcePrefix();
    // The name stays with the page that showed P2; the link to P5 follows P5 to position 2; the
    // link to the next page counts from where its page now stands (the last one).
    EXPECT_NE(facts.find("dest /" + prefix + "REF_Due [p5,"), std::string::npos) << facts;
    EXPECT_NE(facts.find("p1 Link Border=[0,0,0] Dest=/" + prefix + "LINK_1->[p2,/FitB]"),
              std::string::npos)
        << facts;
    // P2 now stands at 5, and 5 + 1 is past the end, so the link is held to page 5. It is LINK_3
    // although it is the second link: the DefineRef before it took number 2.
    EXPECT_NE(facts.find("p5 Link Border=[0,0,0] Dest=/" + prefix + "LINK_3->[p5,/FitB]"),
              std::string::npos)
        << facts;
}
