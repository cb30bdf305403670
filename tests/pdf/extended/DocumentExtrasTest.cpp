// Document and page extras as independent tools read them back: page labels, transitions and
// the viewer word from qpdf's JSON, swapped and reopened pages from pdftotext per page (and
// its word boxes), the queries and settings from the driver's answers, and the opener's
// argument vector as a recording stub received it.
#include <gtest/gtest.h>

#include <chrono>
#include <sstream>
#include <thread>
#include <vector>

#include "document_extras_tools.h"
#include "pdf/testing/engine_access.h"
#include "support/program.h"

using vorn::pdf::test_access::Navigation;
using vorn::pdf::test_access::Properties;

using namespace extrastest;
using enginetest::ReadFile;
using enginetest::TempDir;

namespace {

// The answers of one member, in the order printed ("Member: value").
std::vector<std::string> Answers(const std::string& out, const std::string& member) {
    // The match starts at column 0 and takes in the colon and the blank, so asking for GetPage
    // leaves out the GetPages and GetPageWidth lines. A member that printed nothing gives an empty
    // vector.
    std::vector<std::string> values;
    std::istringstream in(out);
    std::string line;
    while (std::getline(in, line))
        if (line.rfind(member + ": ", 0) == 0)
            values.push_back(line.substr(member.size() + 2));
    return values;
}

// "BeginPage 0" with one text line, for each text.
std::string TextPages(const std::vector<std::string>& texts) {
    std::string s;
    for (const std::string& t : texts)
        s += "BeginPage 0\nDrawText 50 60 \"" + t + "\"\nEndPage\n";
    return s;
}

// Leaves the document open with a font set and no page begun; the caller has to append its pages
// and EndDoc.
std::string Start(const std::string& file) {
    return "@clock 2024-03-05 14:07:09\n@prefix P1+\nBeginDoc \"" + file +
           "\"\nSetFont \"Arial\" 12\n";
}

// Word boxes of one page from pdftotext -bbox: word -> "xMin yMin".
std::vector<std::pair<std::string, std::pair<double, double>>> WordBoxes(const std::string& file,
                                                                         int page) {
    int status = -1;
    const std::string html = Shell("pdftotext -bbox -f " + std::to_string(page) + " -l " +
                                       std::to_string(page) + " " + Q(file) + " -",
                                   &status);
    EXPECT_EQ(status, 0);
    std::vector<std::pair<std::string, std::pair<double, double>>> words;
    std::size_t at = 0;
    // Each round reads the four coordinates of a word tag, then takes the text up to the next
    // opening bracket. Moving `at` to the start of that text is what ends the loop: left on the
    // tag, find would return the same word for ever.
    while ((at = html.find("<word xMin=\"", at)) != std::string::npos) {
        double x = 0, y = 0, x2 = 0, y2 = 0;
        std::sscanf(html.c_str() + at, "<word xMin=\"%lf\" yMin=\"%lf\" xMax=\"%lf\" yMax=\"%lf\"",
                    &x, &y, &x2, &y2);
        const auto b = html.find('>', at) + 1;
        words.push_back({html.substr(b, html.find('<', b) - b), {x, y}});
        at = b;
    }
    return words;
}

// The same questions are asked at several stages and the answers told apart by position alone.
// FileSize, for one, is asked before BeginDoc, after it, after the first page, after EndDoc and
// after Abort. Adding or moving a query in the script shifts the indexes checked below.
TEST(DocumentExtras, QueriesAnswerInUserUnits) {
    TempDir dir;
    const std::string file = dir / "q.pdf";
    const std::string out = RunScript(
        dir, "FileSize\nGetPage\nGetPages\nVersion\nSetScale 2\nSetMargins 10 20 5 15 False\n"
             "GetPageWidth True\nGetPageWidth False\nGetPageHeight True\nGetPageHeight False\n"
             "BeginDoc \"" +
                 file +
                 "\"\nFileSize\nBeginPage 0\nSetXY 12.5 30\nGetX\nGetY\nGetPage\nEndPage\n"
                 "FileSize\nBeginPage 0\nBeginPage "
                 "1\nGetPage\nGetPages\nEndDoc\nFileSize\nGetPage\nAbort\nFileSize\n"
                 "GetPages\n");
    EXPECT_EQ(Answers(out, "Version"), std::vector<std::string>{"2022.1"});
    const std::string size = std::to_string(std::filesystem::file_size(file));
    const std::vector<std::string> sizes = Answers(out, "FileSize");
    ASSERT_EQ(sizes.size(), 5u) << out;
    EXPECT_EQ(sizes[0], "0");
    EXPECT_EQ(sizes[1], "36"); // the three header lines
    EXPECT_GT(std::stoi(sizes[2]), 36);
    EXPECT_EQ(sizes[3], size);
    EXPECT_EQ(sizes[4], "0");
    // 0 before the document and 1 on the first page. Then BeginPage 1, called with the second page
    // still open, puts the third page created at position 1, and that number still answers after
    // EndDoc.
    EXPECT_EQ(Answers(out, "GetPage"), (std::vector<std::string>{"0", "1", "1", "1"}));
    EXPECT_EQ(Answers(out, "GetPages"), (std::vector<std::string>{"0", "3", "0"}));
    // The True answer comes first, the False one second. 596 by 842 points at 2.8346455 points to
    // the millimetre is 210.256 by 297.039. The margins 10 and 20 take 30 from the width, 5 and 15
    // take 20 from the height, leaving 180.256 and 277.039.
    const std::vector<std::string> widths = Answers(out, "GetPageWidth");
    const std::vector<std::string> heights = Answers(out, "GetPageHeight");
    ASSERT_EQ(widths.size(), 2u);
    ASSERT_EQ(heights.size(), 2u);
    // A4 in millimetres, less the margins when asked.
    EXPECT_NEAR(std::stod(widths[0]), 596 / 2.8346455 - 30, 1e-3);
    EXPECT_NEAR(std::stod(widths[1]), 596 / 2.8346455, 1e-3);
    EXPECT_NEAR(std::stod(heights[0]), 842 / 2.8346455 - 20, 1e-3);
    EXPECT_NEAR(std::stod(heights[1]), 842 / 2.8346455, 1e-3);
    EXPECT_NEAR(std::stod(Answers(out, "GetX").at(0)), 12.5, 1e-4);
    EXPECT_NEAR(std::stod(Answers(out, "GetY").at(0)), 30, 1e-4);
    ExpectValidPdf(dir, file);
}

// The default rounds 1.23456 to three decimals. Precision 0 turns 12.6 into 13; 7 and -1 change
// nothing, hence two more 13s; 6 is accepted. The last SetPrecision 0 comes before BeginDoc so
// that it governs the file written after it, where the width 1.6 becomes 2.
TEST(DocumentExtras, PrecisionAndMemorySettings) {
    TempDir dir;
    const std::string file = dir / "p.pdf";
    const std::string out =
        RunScript(dir, "FormatNumber 1.23456\nSetPrecision 0\nFormatNumber 12.6\nSetPrecision "
                       "7\nFormatNumber 12.6\n"
                       "SetPrecision -1\nFormatNumber 12.6\nSetPrecision 6\nFormatNumber "
                       "1.234567\nSetPrecision 0\n"
                       "BeginDoc \"" +
                           file + "\"\nBeginPage 0\nSetLineWidth 1.6\nEndPage\nEndDoc\n");
    EXPECT_EQ(Answers(out, "FormatNumber"),
              (std::vector<std::string>{"1.235", "13", "13", "13", "1.234567"}));
    // Every number of the page is written whole.
    const std::string raw = ReadFile(file);
    EXPECT_NE(raw.find("1 0 0 -1 0 842 cm \r\r2 w"), std::string::npos);
    EXPECT_NE(raw.find("/MediaBox [0 0 596 842]"), std::string::npos);
    ExpectValidPdf(dir, file);

    vorn::pdf::vbPDF pdf(enginetest::FixedHooks());
    // The second number is what growthFactor must hold after the call, so the order of the pairs
    // matters: 0 and 11 leave the 5 set before them, -3 leaves the 10. The accepted 1 and 10 stand
    // next to the refused 0 and 11, which fixes both ends of the range.
    for (auto [value, kept] : {std::pair{5, 5}, {0, 5}, {11, 5}, {10, 10}, {-3, 10}, {1, 1}}) {
        pdf.SetMemoryUsage(value);
        EXPECT_EQ(Properties(pdf).growthFactor(), kept) << value;
    }
    pdf.Abort();
    EXPECT_EQ(Properties(pdf).growthFactor(), 1);
}

// SetLabel takes a style, a prefix and a start number. The key in the file is a page index counted
// from 0: the open page's own or, with no page open, that of the page begun next. The call made
// after page 3 is closed thus writes key 3, which is page 4. An empty prefix writes no /P and a
// start of -1 no /St; styles 0, 6 and -1 leave key 3 as it was.
TEST(DocumentExtras, PageLabelsFromTheOpenOrNextPage) {
    TempDir dir;
    const std::string file = dir / "l.pdf";
    RunScript(dir, Start(file) + TextPages({"P1", "P2"}) +
                       "BeginPage 0\nSetLabel 1 \"A-\" 1\nEndPage\n" // page 3 open: index 2
                       "SetLabel 3 \"\" -1\n"                        // none open: index 3
                       "SetLabel 0 \"X\" 5\nSetLabel 6 \"X\" 5\nSetLabel -1 \"\" 1\n" // nothing
                       "BeginPage 0\nEndPage\nBeginPage 0\nSetLabel 5 \"\" 2\nEndPage\n"
                       "BeginPage 0\nSetLabel 2 \"Vol. (I)\" 4\nEndDoc\n");
    ExpectValidPdf(dir, file);
    EXPECT_NE(
        ReadFile(file).find("/PageLabels << /Nums [ 2 <<  /S /D /P (A-) /St 1 >> 3 <<  /S /r >> "
                            "4 <<  /S /a /St 2 >> 5 <<  /S /R /P (Vol. \\(I\\)) /St 4 >>  ] >>"),
        std::string::npos);
    EXPECT_EQ(
        QpdfJson(file, "[(l['index'], sorted(l['label'].items())) for l in d['pagelabels']]"),
        // qpdf adds the implicit first range and the default start value.
        "[(0, [('/St', 1)]), (2, [('/P', 'u:A-'), ('/S', '/D'), ('/St', 1)]), (3, [('/S', '/r'), "
        "('/St', 1)]), "
        "(4, [('/S', '/a'), ('/St', 2)]), (5, [('/P', 'u:Vol. (I)'), ('/S', '/R'), ('/St', 4)])]");
    EXPECT_EQ(QpdfJson(file, "[p['label'].get('/S') if p['label'] else None for p in d['pages']]"),
              "[None, None, '/D', '/r', '/a', '/R']");
}

TEST(DocumentExtras, NoLabelsNoEntry) {
    TempDir dir;
    const std::string file = dir / "n.pdf";
    // Style 0 is refused, so there is no range to write and the key must be missing altogether,
    // not present with an empty list.
    RunScript(dir, Start(file) + "SetLabel 0 \"A\" 1\n" + TextPages({"P1"}) + "EndDoc\n");
    EXPECT_EQ(ReadFile(file).find("/PageLabels"), std::string::npos);
    ExpectValidPdf(dir, file);
}

// The arguments are the style, the seconds a page is shown and the seconds the transition lasts.
// The call made before the first page sets the default, which P1 and P6 take; a call inside a page
// affects that page alone. Style 0 leaves its page without a transition. Styles 18 and -1 raise
// error 5, yet their pages still get /Dur 3 and a /Trans without /S.
TEST(DocumentExtras, TransitionsOfPagesAndDefaults) {
    TempDir dir;
    const std::string file = dir / "t.pdf";
    const std::string out =
        RunScript(dir, Start(file) + "SetPageTransition 13 2 1\n" + TextPages({"P1"}) +
                           "BeginPage 0\nSetPageTransition 6 0.5 1.5\nEndPage\n"
                           "BeginPage 0\nSetPageTransition 0 4 4\nEndPage\n"
                           "BeginPage 0\nSetPageTransition 18 3 1\nEndPage\n"
                           "BeginPage 0\nSetPageTransition -1 3 1\nEndPage\n" +
                           TextPages({"P6"}) + "EndDoc\n");
    EXPECT_EQ(Answers(out, "Error"),
              (std::vector<std::string>(
                  2, "5 | vbPDF.SetPageTransition | Invalid procedure call or argument")));
    ExpectValidPdf(dir, file);
    EXPECT_NE(ReadFile(file).find("/Dur 2 /Trans << /Type /Trans /D 1 /S /Dissolve >> >>"),
              std::string::npos);
    // Each page's object reference leads to its raw dictionary. Page 3 has no /Trans, and `or {}`
    // lets it print as an empty list where None would stop the expression.
    EXPECT_EQ(
        QpdfJson(file, "[(o.get('/Dur'), sorted((o.get('/Trans') or {}).items())) for o in "
                       "(d['qpdf'][1]['obj:' + p['object']]['value'] for p in d['pages'])]"),
        "[(2, [('/D', 1), ('/S', '/Dissolve'), ('/Type', '/Trans')]), "
        "(0.5, [('/D', 1.5), ('/Di', 0), ('/S', '/Wipe'), ('/Type', '/Trans')]), "
        "(None, []), (3, [('/D', 1), ('/Type', '/Trans')]), (3, [('/D', 1), ('/Type', '/Trans')]), "
        "(2, [('/D', 1), ('/S', '/Dissolve'), ('/Type', '/Trans')])]");
}

TEST(DocumentExtras, EveryTransitionStyleReadsBack) {
    TempDir dir;
    const std::string file = dir / "all.pdf";
    std::string script = Start(file);
    for (int t = 1; t <= 17; ++t)
        script += "BeginPage 0\nSetPageTransition " + std::to_string(t) + " 1 0.25\nEndPage\n";
    RunScript(dir, script + "EndDoc\n");
    ExpectValidPdf(dir, file);
    // Style, dimension, motion and direction are joined without a separator, and a missing key
    // counts as empty. Style 2 thus prints /Split/V/I, style 8 prints /Wipe90 from /Wipe and 90,
    // and style 17 has nothing but /R.
    EXPECT_EQ(
        QpdfJson(file,
                 "' '.join(''.join(str(t.get(k, '')) for k in ('/S', '/Dm', '/M', '/Di')) for t in "
                 "(d['qpdf'][1]['obj:' + p['object']]['value']['/Trans'] for p in d['pages']))"),
        "/Split/H/I /Split/V/I /Split/H/O /Split/V/O /Wipe180 /Wipe0 /Wipe270 /Wipe90 /Box/I "
        "/Box/O "
        "/Blinds/H /Blinds/V /Dissolve /Glitter0 /Glitter270 /Glitter315 /R");
}

// The argument is a sum of bits: 16385 is 16384 for the layout and 1 for the page mode, 65552 is
// 65536 and 16, and 5088 is 4096 + 512 + 256 + 128 + 64 + 32 for six preferences. 3 sets two mode
// bits at once and gives no mode. The header rises with the entries written, to 1.5 with /UseOC
// and 1.6 with /UseAttachments.
TEST(DocumentExtras, ViewerWordIntoTheCatalog) {
    struct Case {
        const char* calls;
        const char* catalog; // /PageLayout, /PageMode, /ViewerPreferences as python prints them
        const char* header;
    } const cases[] = {
        {"", "None None {}", "%PDF-1.3"},
        {"SetViewerPreferences 16385", "/OneColumn /FullScreen {}", "%PDF-1.3"},
        {"SetViewerPreferences -32764", "/TwoColumnLeft /UseThumbs {}", "%PDF-1.3"},
        // 32768 is not the widened 16-bit value: no layout.
        {"SetViewerPreferences 32772", "None /UseThumbs {}", "%PDF-1.3"},
        {"SetViewerPreferences 65552", "/TwoColumnRight /UseAttachments {}", "%PDF-1.6"},
        {"SetViewerPreferences 8200", "None /UseOC {}", "%PDF-1.5"},
        // Outlines only when the outline has entries besides the title.
        {"SetViewerPreferences 2", "None None {}", "%PDF-1.3"},
        {"AddBookmark \"Capitolo\" 1\nSetViewerPreferences 2", "None /UseOutlines {}", "%PDF-1.3"},
        {"SetViewerPreferences 3", "None None {}", "%PDF-1.3"},
        {"SetViewerPreferences 5088",
         "None None {'/CenterWindow': True, '/DisplayDocTitle': True, '/FitWindow': True, "
         "'/HideMenubar': True, '/HideToolbar': True, '/HideWindowUI': True}",
         "%PDF-1.4"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.calls);
        TempDir dir;
        const std::string file = dir / "v.pdf";
        RunScript(dir, Start(file) + "BeginPage 0\n" + c.calls + "\nEndPage\nEndDoc\n");
        ExpectValidPdf(dir, file);
        // Goes from the trailer through /Root to the catalog. /ViewerPreferences is indexed
        // directly, so it must be there even when empty, while a missing layout or mode prints
        // None. Sorting hides the order of the keys in the file, which the check after the loop
        // covers.
        EXPECT_EQ(
            QpdfJson(file,
                     "(lambda c: '%s %s %s' % (c.get('/PageLayout'), c.get('/PageMode'), "
                     "dict(sorted(c['/ViewerPreferences'].items()))))"
                     "(d['qpdf'][1]['obj:' + d['qpdf'][1]['trailer']['value']['/Root']]['value'])"),
            c.catalog);
        EXPECT_EQ(ReadFile(file).substr(0, 8), c.header);
    }
    // The preferences are written in the order of their bits.
    TempDir dir;
    const std::string file = dir / "v.pdf";
    RunScript(dir, Start(file) + "SetViewerPreferences 5088\nEndDoc\n");
    EXPECT_NE(ReadFile(file).find(
                  "/ViewerPreferences << /HideMenubar true /HideToolbar true /HideWindowUI true "
                  "/DisplayDocTitle true /CenterWindow true /FitWindow true  >>"),
              std::string::npos);
}

// The document has five pages, so 0, 6 and -1 are out of range and those swaps change nothing, nor
// does swapping 3 with itself. What remains is P2 and P5 changing places, and the bookmark set on
// page 2 has to follow its page to position 5.
TEST(DocumentExtras, SwappedPagesTakeTheirOutlineAlong) {
    TempDir dir;
    const std::string file = dir / "s.pdf";
    RunScript(dir, Start(file) + TextPages({"P1"}) +
                       "BeginPage 0\nDrawText 50 60 \"P2\"\nAddBookmark \"Due\" 1\nEndPage\n" +
                       TextPages({"P3", "P4", "P5"}) +
                       "SwapPages 2 5\nSwapPages 3 3\nSwapPages 0 2\nSwapPages 2 6\nSwapPages -1 "
                       "-1\nEndDoc\n");
    ExpectValidPdf(dir, file);
    std::vector<std::string> texts;
    for (int p = 1; p <= 5; ++p)
        texts.push_back(PageText(file, p));
    EXPECT_EQ(texts, (std::vector<std::string>{"P1", "P5", "P3", "P4", "P2"}));
    // The title entry holds the document's entries.
    EXPECT_EQ(
        QpdfJson(file, "[(o['title'], o['destpageposfrom1']) for o in d['outlines'][0]['kids']]"),
        "[('Due', 5)]");
}

// Drives the engine directly, as the destination goes in through the Navigation access with its
// page given as number 2. After the swap it must point at the page that was second and is now
// fifth, not at the one that took its place.
TEST(DocumentExtras, SwappedPagesRetargetNamedDestinations) {
    TempDir dir;
    const std::string file = dir / "d.pdf";
    vorn::pdf::vbPDF pdf(enginetest::FixedHooks());
    pdf.BeginDoc(file);
    for (int p = 1; p <= 5; ++p) {
        pdf.BeginPage(0);
        if (p == 2)
            Navigation(pdf).AddDestination({"/A400000+REF_due", 2, "/FitB", ""});
        pdf.EndPage();
    }
    pdf.SwapPages(2, 5);
    pdf.EndDoc();
    ExpectValidPdf(dir, file);
    EXPECT_EQ(
        QpdfJson(file,
                 "(lambda o: o['value']['/A400000+REF_due'][0] == d['pages'][4]['object'])"
                 "(d['qpdf'][1]['obj:' + d['qpdf'][1]['obj:' + d['qpdf'][1]['trailer']['value']"
                 "['/Root']]['value']['/Dests']])"),
        "True");
}

TEST(DocumentExtras, SwappingTheOpenPageKeepsEveryPageOnce) {
    TempDir dir;
    const std::string file = dir / "o.pdf";
    // A begun page moves with its position; a reopened one gets its added content still.
    const std::string out = RunScript(
        dir,
        Start(file) + TextPages({"P1", "P2"}) +
            "BeginPage 0\nDrawText 50 60 \"P3\"\nSwapPages 1 3\nGetPage\nEndPage\n"
            "BeginOnPage 2\nSwapPages 2 3\nGetPage\nDrawText 50 90 \"ADDED\"\nEndOnPage\nEndDoc\n");
    // The first swap moves the open P3 to position 1, giving P3, P2, P1, and GetPage answers 1.
    // Then P2 is reopened at 2 and swapped with 3, giving P3, P1, P2, and GetPage answers 3. ADDED
    // is drawn after that swap and must land on P2, not on P1, which now stands at position 2.
    EXPECT_EQ(Answers(out, "GetPage"), (std::vector<std::string>{"1", "3"}));
    ExpectValidPdf(dir, file);
    std::vector<std::string> texts;
    for (int p = 1; p <= 3; ++p)
        texts.push_back(PageText(file, p));
    EXPECT_EQ(texts, (std::vector<std::string>{"P3", "P1", "P2\nADDED"}));
}

// Each reopening adds a content stream to the page. The streams of a page are run as one, so the
// first stream's transform is still in force and writing it again would apply it twice. The lone
// EndOnPage has no page to close and must raise nothing; 0 and 3 lie outside the two pages and are
// refused.
TEST(DocumentExtras, ReopenedPagesDrawInTheFirstContentsCoordinates) {
    TempDir dir;
    const std::string file = dir / "r.pdf";
    const std::string out = RunScript(
        dir, Start(file) +
                 "SetScale 2\nSetMargins 20 10 30 10 True\nSetFont \"Arial\" 12\n"
                 "BeginPage 0\nDrawText 10 20 \"FIRST\"\nEndPage\n"
                 "BeginPage 0\nDrawText 10 20 \"SECOND\"\nEndPage\n"
                 "EndOnPage\n"
                 "BeginOnPage 1\nGetPage\nGetX\nSetFont \"Arial\" 12\nDrawText 10 40 "
                 "\"ADDED\"\nEndOnPage\n"
                 "BeginOnPage 1\nDrawText 10 60 \"AGAIN\"\nEndPage\n" // closed as a reopened page
                 "BeginOnPage 0\nBeginOnPage 3\nGetPages\nEndDoc\n");
    EXPECT_EQ(Answers(out, "GetPage"), std::vector<std::string>{"1"});
    EXPECT_EQ(Answers(out, "GetX"), std::vector<std::string>{"0"});
    EXPECT_EQ(Answers(out, "GetPages"), std::vector<std::string>{"2"});
    EXPECT_EQ(Answers(out, "Error"),
              (std::vector<std::string>(2, "9 | vbPDF.BeginOnPage | Subscript out of range")));
    EXPECT_EQ(Answers(out, "Raised"), (std::vector<std::string>(2, "9 | Subscript out of range")));
    ExpectValidPdf(dir, file);
    EXPECT_EQ(PageText(file, 1), "FIRST\n\nADDED\n\nAGAIN");
    EXPECT_EQ(PageText(file, 2), "SECOND");
    // Same x, and y 20 and 40 mm below the first line: the first stream's transform holds.
    const auto words = WordBoxes(file, 1);
    ASSERT_EQ(words.size(), 3u);
    EXPECT_NEAR(words[1].second.first, words[0].second.first, 0.01);
    EXPECT_NEAR(words[2].second.first, words[0].second.first, 0.01);
    // pdftotext measures y from the top, so lower lines give larger values. The texts were drawn
    // at 20, 40 and 60 mm, and the distances from the first are 56.69 and 113.39 points.
    EXPECT_NEAR(words[1].second.second - words[0].second.second, 20 * 2.8346455, 0.01);
    EXPECT_NEAR(words[2].second.second - words[0].second.second, 40 * 2.8346455, 0.01);
    // The page's contents: its first stream and one stream per reopening, each starting
    // with black fill and stroke.
    const std::string contents = QpdfJson(file, "' '.join(d['pages'][0]['contents'])");
    // The references arrive as one string such as "7 0 R 9 0 R". Dropping the tokens 0 and R
    // leaves the object numbers, here 7 and 9, which supposes generation 0 throughout.
    std::istringstream refs(contents);
    std::vector<std::string> numbers;
    for (std::string n; refs >> n;)
        if (n != "0" && n != "R")
            numbers.push_back(n);
    ASSERT_EQ(numbers.size(), 3u) << contents;
    // Starts at 1 because the first stream is the page's own. The later ones must set black
    // themselves, or the colours left by the stream before would still hold.
    for (std::size_t i = 1; i < numbers.size(); ++i) {
        int status = -1;
        const std::string data = Shell(
            "qpdf --show-object=" + numbers[i] + " --filtered-stream-data " + Q(file), &status);
        EXPECT_EQ(data.rfind("\r0 0 0 rg\r0 0 0 RG\r", 0), 0u) << data;
    }
}

TEST(DocumentExtras, OpenDocStartsTheOpenerWithThePathAlone) {
    TempDir dir;
    const std::string stub = dir / "opener";
    const std::string record = dir / "argv.txt";
    // The stub writes the number of its arguments, then each one on a line of its own. It writes
    // under a .tmp name and renames the file afterwards, so once argv.txt exists it is complete
    // and the wait below cannot meet half a record.
    enginetest::WriteFile(stub, "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$@\" > " + Q(record) +
                                    ".tmp\nmv " + Q(record) + ".tmp " + Q(record) + "\n");
    std::filesystem::permissions(stub, std::filesystem::perms::owner_all);
    // A name that a shell would take apart.
    const std::string file = dir / "a b;$(touch pwned)'`touch pwned2`.pdf";
    // The first OpenDoc runs before there is a document, the last one with an opener that does not
    // exist. Neither may report an error; the record comes from the one in between.
    const std::string out = RunScript(dir, "@opener " + stub + "\nOpenDoc\nBeginDoc \"" + file +
                                               "\"\nEndDoc\nOpenDoc\n"
                                               "@opener " +
                                               dir.path().string() + "/missing-opener\nOpenDoc\n");
    EXPECT_EQ(Answers(out, "Error"), std::vector<std::string>{}) << out;
    // The opener may still be running when the script has returned, so its record is waited for.
    vorn::test::waitFor([&] { return std::filesystem::exists(record); }, std::chrono::seconds(60));
    EXPECT_EQ(ReadFile(record), "1\n" + file + "\n");
    EXPECT_FALSE(std::filesystem::exists(dir / "pwned"));
    EXPECT_FALSE(std::filesystem::exists("pwned"));
    EXPECT_FALSE(std::filesystem::exists("pwned2"));
    ExpectValidPdf(dir, file);
}

} // namespace
