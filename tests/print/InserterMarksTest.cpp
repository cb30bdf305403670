// The inserter marks page by page (mark pictures of distinct widths read back with pdfimages),
// for documents with and without cover page, simplex and duplex.

#include "print/inserter_marks.h"

#include "print_fixture.h"

using namespace vorn;
using vorn::test::PrintRig;
using vorn::test::TestFolder;
namespace fs = std::filesystem;

namespace {

// The tests create documents in docs, call the print functions with X: paths that lead to the same
// folder, and read out.pdf back with outside tools. A mark is recognised by the pixel width of its
// picture, so two pictures of equal width would make a wrong choice pass unnoticed.
class InserterMarks : public ::testing::Test, public PrintRig {
protected:
    void SetUp() override {
        // Widths 10, 12, 14 for Code 39 and 20, 22, 24 for OMR tell the pictures apart.
        makePicture("marks/first.bmp", 10, 40);
        makePicture("marks/next.bmp", 12, 40);
        makePicture("marks/last.bmp", 14, 40);
        makePicture("marks/omr1.bmp", 20, 40);
        makePicture("marks/omr2.bmp", 22, 40);
        makePicture("marks/omrUL.bmp", 24, 40);
        shell::PrintSettings& p = settings.print;
        // The settings name the pictures by relative paths with backslashes, and these must
        // resolve to the files made above. The bc set serves Code 39 and the om set serves OMR,
        // chosen per merge by the omr argument.
        p.bc11 = "marks\\first.bmp";
        p.bc02 = "marks\\next.bmp";
        p.bcUL = "marks\\last.bmp";
        p.om11 = "marks\\omr1.bmp";
        p.om02 = "marks\\omr2.bmp";
        p.omUL = "marks\\omrUL.bmp";
        // Two cover pages let the tests see the difference between the modes: a simplex merge puts
        // one cover page before the document, a duplex merge puts two.
        makePdf(docs / "cover.pdf", 2);
    }
    // The same file as X:\out.pdf in the calls.
    fs::path out = docs / "out.pdf";
};

using Marks = std::vector<std::string>;

TEST_F(InserterMarks, TheMarkTableHoldsPageByPage) {
    struct Case {
        const char* what;
        bool cover, duplex, omr;
        // Pages of doc.pdf alone; cover pages and fillers show up just in the length of marks.
        int pages;
        // Expected picture widths in output order, one entry for each page of the output, cover
        // and filler included.
        Marks marks;
    };
    // With a cover the first page takes 10, the last 14 and those between 12, so a simplex cover
    // plus 3 pages reads 10, 12, 12, 14. Without a cover there is no separate last-page picture:
    // pages before the last take 10 and the last takes 12, so 3 simplex pages read 10, 10, 12 and
    // a single page takes 12. In duplex an odd document gains a filler, and its own last page then
    // takes 10.
    const Case cases[] = {
        {"simplex, cover, 3 pages", true, false, false, 3, {"10", "12", "12", "14"}},
        {"duplex, cover, 4 pages", true, true, false, 4, {"10", "12", "12", "12", "12", "14"}},
        // Page 5 of 5 is odd: the next-page mark, then a filler with the last-page mark.
        {"duplex, cover, 3 pages", true, true, false, 3, {"10", "12", "12", "12", "12", "14"}},
        {"simplex, cover, 1 page", true, false, false, 1, {"10", "14"}},
        {"duplex, cover, 1 page", true, true, false, 1, {"10", "12", "12", "14"}},
        {"OMR, simplex, cover, 2 pages", true, false, true, 2, {"20", "22", "24"}},
        {"duplex, no cover, 3 pages", false, true, false, 3, {"10", "10", "10", ""}},
        {"duplex, no cover, 4 pages", false, true, false, 4, {"10", "10", "10", "12"}},
        {"simplex, no cover, 1 page", false, false, false, 1, {"12"}},
        {"simplex, no cover, 3 pages", false, false, false, 3, {"10", "10", "12"}},
        {"duplex, no cover, 1 page", false, true, false, 1, {"10", ""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        makePdf(docs / "doc.pdf", c.pages);
        // The cases share one output path. Without the removal, a call that wrote nothing could be
        // judged by the previous case's file. Removing a file that is not there, as in the first
        // case, is no error.
        fs::remove(out);
        bool ok;
        if (c.cover) {
            print::MergeArgs a{"X:\\cover.pdf", "X:\\doc.pdf", "X:\\out.pdf"};
            a.duplex = c.duplex;
            a.omr = c.omr;
            ok = print::pdf_merge2FILES(ctx, a);
        } else {
            // The omr field is not handed over on this path, so a table row without cover must
            // leave it false.
            print::OmrArgs a{"X:\\doc.pdf", "X:\\out.pdf"};
            a.duplex = c.duplex;
            ok = print::pdf_addOMR(ctx, a);
        }
        // A failure here ends the whole test, not just this case, and the trace above names the
        // case in the message.
        ASSERT_TRUE(ok);
        EXPECT_EQ(imageWidths(out), c.marks);
        if (c.pages == 3 && c.cover) {
            EXPECT_TRUE(qpdfCheck(out));
            // The document's own pages follow the cover in order.
            const int first = c.duplex ? 3 : 2;
            // A duplex merge has two cover pages in front, so document pages 1 and 3 become output
            // pages 3 and 5; in simplex they become 2 and 4.
            EXPECT_NE(pageText(out, first).find("pagina 1"), std::string::npos);
            EXPECT_NE(pageText(out, first + 2).find("pagina 3"), std::string::npos);
        }
    }
}

// A single simplex page without cover takes the bc02 picture, 12 by 40 pixels, so its printed size
// can be worked out from the resolution that pdfimages reports.
TEST_F(InserterMarks, MarksSitAtTheLeftEdgeInMillimetres) {
    makePdf(docs / "doc.pdf", 1);
    ASSERT_TRUE(print::pdf_addOMR(ctx, {"X:\\doc.pdf", "X:\\out.pdf"}));
    // 12 pixels over bcWIDTH 7 mm and 40 over bcHEIGHT 34 mm.
    const std::string list = run("pdfimages -list " + vorn::test::quote(out.string()));
    std::istringstream in(list);
    std::string line, page, num, type, w, h, color, comp, bpc, enc, interp, object, id, xppi, yppi;
    // Skips the heading lines and stops at the row whose width is 12. If no row matches, the last
    // values read stay in place, the checks below fail, and they print that last line.
    while (w != "12" && std::getline(in, line)) {
        std::istringstream f(line);
        f >> page >> num >> type >> w >> h >> color >> comp >> bpc >> enc >> interp >> object >>
            id >> xppi >> yppi;
    }
    // 7 mm are 0.2756 inch, so 12 pixels give 43.5, rounded to 44 ppi; 34 mm are 1.3386 inch, so
    // 40 pixels give 29.9, rounded to 30.
    EXPECT_EQ(xppi, std::to_string(static_cast<int>(std::lround(12 / (7 / 25.4))))) << line;
    EXPECT_EQ(yppi, std::to_string(static_cast<int>(std::lround(40 / (34 / 25.4))))) << line;
    // Rendered at 25.4 dpi (one pixel a millimetre): black at (3, 120), white at (12, 120) and
    // at (3, 100).
    run("pdftoppm -r 25.4 -gray " + vorn::test::quote(out.string()) + " " +
        vorn::test::quote((docs / "r").string()));
    const std::string pgm = TestFolder::read(docs / "r-1.pgm");
    // The pixels start right after the line with the greatest grey value, 255.
    const std::size_t header = pgm.find("255\n") + 4;
    // Skips the three characters of "P5" and its line end; stoi then stops at the blank between
    // width and height.
    const int width = std::stoi(pgm.substr(3));
    // Rows are stored from the top with one byte a pixel. The cast matters where char is signed,
    // since white would otherwise read as -1.
    auto at = [&](int x, int y) { return static_cast<unsigned char>(pgm[header + y * width + x]); };
    // A mark 7 mm wide at the left edge covers x = 3 and has ended before x = 12. The white point
    // at y = 100 shows that it begins lower down.
    EXPECT_LT(at(3, 120), 100);
    EXPECT_GT(at(12, 120), 200);
    EXPECT_GT(at(3, 100), 200);
}

// Three separate ways to lose marks: the marks argument, the host's flag and a picture that is not
// on disk. The merge itself succeeds in each of them and keeps its page count.
TEST_F(InserterMarks, WithoutMarksOrWithNoBCThePagesCarryNone) {
    makePdf(docs / "doc.pdf", 3);
    print::MergeArgs a{"X:\\cover.pdf", "X:\\doc.pdf", "X:\\out.pdf"};
    a.marks = false;
    ASSERT_TRUE(print::pdf_merge2FILES(ctx, a));
    EXPECT_EQ(imageWidths(out), (Marks{"", "", "", ""}));
    // The host's flag wins over marks = true. The duplex output still has six pages, two of cover,
    // three of document and one filler, so fillers do not depend on marks.
    host.noBCflag = true;
    a.marks = true;
    a.duplex = true;
    ASSERT_TRUE(print::pdf_merge2FILES(ctx, a));
    EXPECT_EQ(imageWidths(out), (Marks{"", "", "", "", "", ""}));
    // A missing picture leaves its pages without mark, silently.
    host.noBCflag = false;
    // Only the last page uses bcUL, so the other three keep theirs.
    settings.print.bcUL = "marks\\none.bmp";
    a.duplex = false;
    ASSERT_TRUE(print::pdf_merge2FILES(ctx, a));
    EXPECT_EQ(imageWidths(out), (Marks{"10", "12", "12", ""}));
}

// Each call that fails logs its start line and then the argument at fault with its path, so the
// six lines appear in call order. The first two calls have one good source each, which shows that
// either missing file is enough to stop the merge.
TEST_F(InserterMarks, MissingFilesAreLoggedAndNothingIsWritten) {
    makePdf(docs / "doc.pdf", 2);
    EXPECT_FALSE(print::pdf_merge2FILES(ctx, {"X:\\nocover.pdf", "X:\\doc.pdf", "X:\\out.pdf"}));
    EXPECT_FALSE(print::pdf_merge2FILES(ctx, {"X:\\cover.pdf", "X:\\nodoc.pdf", "X:\\out.pdf"}));
    EXPECT_FALSE(print::pdf_addOMR(ctx, {"X:\\nodoc.pdf", "X:\\out.pdf"}));
    EXPECT_FALSE(fs::exists(out));
    EXPECT_EQ(log(), (std::vector<std::string>{
                         "    pdf_merge2FILESAVVIO",
                         "    pdf_merge2FILESFILE NOT FOUND [fSRC1]X:\\nocover.pdf",
                         "    pdf_merge2FILESAVVIO",
                         "    pdf_merge2FILESFILE NOT FOUND [fSRC2]X:\\nodoc.pdf",
                         "    pdf_addOMRAVVIO",
                         "    pdf_addOMRFILE NOT FOUND [fSRC]X:\\nodoc.pdf",
                     }));
    // The same context works again after the failures.
    ASSERT_TRUE(print::pdf_addOMR(ctx, {"X:\\doc.pdf", "X:\\out.pdf"}));
    EXPECT_EQ(log().back(), "    pdf_addOMRFINE");
    // No scratch file is left beside the output.
    for (const auto& e : fs::directory_iterator(docs))
        EXPECT_EQ(e.path().extension() == ".part", false) << e.path();
}

// A source whose cross-reference chain is damaged but still readable is reported once, where
// the product first reads it; the engine's reading of its pages adds no report.
TEST_F(InserterMarks, ADamagedSourceIsReportedOnce) {
    makePdf(docs / "doc.pdf", 3);
    damagePrev(docs / "doc.pdf");
    ASSERT_TRUE(print::pdf_addOMR(ctx, {"X:\\doc.pdf", "X:\\out.pdf"}));
    // All three pages arrive, so the damage leads to a report and not to a failed call.
    EXPECT_EQ(pageCount(out), 3);
    const auto reports = xrefReports();
    ASSERT_EQ(reports.size(), 1u);
    // rfind with position 0 tests the beginning of the text; the count asserted above makes
    // reports[0] valid.
    EXPECT_EQ(reports[0].rfind("|1|", 0), 0u) << reports[0];
    EXPECT_EQ(fx.dialogs().statusText(1), "Parsing XRef error");
}

// The four pages are plain portrait, portrait turned by 90 and by 270 degrees, and true landscape.
// The turned ones must come out with width and height exchanged, since the rotation moves from the
// page entry into the content.
TEST_F(InserterMarks, RotatedPagesAreSetUpright) {
    makePdf(docs / "doc.pdf",
            {{}, {595.28f, 841.89f, 90}, {595.28f, 841.89f, 270}, {841.89f, 595.28f, 0}});
    ASSERT_TRUE(print::pdf_addOMR(ctx, {"X:\\doc.pdf", "X:\\out.pdf"}));
    EXPECT_EQ(pageSizes(out), (std::vector<std::string>{"595.3 x 841.9", "841.9 x 595.3",
                                                        "841.9 x 595.3", "841.9 x 595.3"}));
    // No page of the output is rotated, and each renders like its source.
    EXPECT_EQ(run("qpdf --show-pages " + vorn::test::quote(out.string()) + " | grep -c Rotate"),
              "0\n");
    for (int p = 1; p <= 4; ++p) {
        // Without an output name pdftoppm writes the picture to standard output, so run returns
        // its bytes.
        const std::string a =
            run("pdftoppm -r 20 -gray -f " + std::to_string(p) + " -l " + std::to_string(p) + " " +
                vorn::test::quote((docs / "doc.pdf").string()));
        const std::string b = run("pdftoppm -r 20 -gray -f " + std::to_string(p) + " -l " +
                                  std::to_string(p) + " " + vorn::test::quote(out.string()));
        // Equal sizes are needed before the loop below may use one index for both pictures.
        ASSERT_EQ(a.size(), b.size()) << "page " << p;
        // The mark sits at the left edge; compare what lies right of it.
        int differing = 0;
        for (std::size_t i = 0; i < a.size(); ++i)
            differing +=
                std::abs(static_cast<unsigned char>(a[i]) - static_cast<unsigned char>(b[i])) > 64;
        // The count covers the whole picture, mark included. At 20 dpi a mark of 7 by 34 mm is
        // about 6 by 27 pixels, some 160, which fits under the limit, while shifted or turned text
        // adds to it.
        EXPECT_LT(differing, 300) << "page " << p;
    }
}

} // namespace
