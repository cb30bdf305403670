// Tables, run through pdfscript and read back with qpdf, pdftoppm and pdftotext -bbox: cell
// rectangles, rows made on demand, spans and clamped columns, borders, nesting with the class
// state, and the refused rows.
#include <gtest/gtest.h>

#include "pdf/extended/text_layout_tools.h"

using namespace textlayout;

namespace {

TEST(Tables, CellsAnswerTheirRectangles) {
    enginetest::TempDir dir;
    const std::string pdf = dir / "out.pdf";
    const std::string out = RunScript(dir, Begin(pdf) +
                                               "TableCell 1 1\n"
                                               "BeginTable 10 20 8 30 40 50\n"
                                               "TableCell 3 2 1 1 0 15 0\n"
                                               "TableRowHeight 12\n"
                                               "TableRowHeight 0\n"
                                               "TableCell 5 1\n"
                                               "TableCell 1 9\n"
                                               "TableCell 1 0\n"
                                               "TableCell 1 2 1 5\n"
                                               "TableCell 1 2 1 0\n"
                                               "TableCell 6 3 2 1\n"
                                               "TableCell 2 1 0 1\n"
                                               "EndTable\n"
                                               "TableCell 1 1\n"
                                               "EndTable\n" +
                                               End());
    EXPECT_EQ(Answers(out, "TableCell"),
              (std::vector<std::string>{
                  "0 0 0 0",     // no table open: nothing drawn
                  "40 36 40 8",  // rows 2 and 3 made at 8 (edges 36, 44)
                  "10 56 30 12", // rows 4 and 5 at 12 (edges 56, 68); 0 keeps the height
                  "80 20 50 8",  // column 9 is the last
                  "10 20 30 8",  // column 0 the first
                  "40 20 90 8",  // the span cut at the last column
                  "40 20 40 8",  // a span of 0 is one column
                  "80 68 50 24", // two rows, both made by this call
                  "10 28 30 0",  // a row span of 0 ends where it starts
                  "0 0 0 0"}));
    const std::string content = PageContent(dir, pdf);
    EXPECT_NE(content.find("40 36 40 8 re\nS"), std::string::npos) << content;
    EXPECT_EQ(LinesStarting(content, "80 68 50 24 re").size(), 1u);
    ExpectValid(pdf);
}

TEST(Tables, RowsBeforeTheFirstAndEmptyColumnListsAreRefused) {
    enginetest::TempDir dir;
    const std::string pdf = dir / "out.pdf";
    const std::string out = RunScript(dir, Begin(pdf) +
                                               "BeginTable 10 20 8\n"
                                               "BeginTable 10 20 8 30 40\n"
                                               "TableCell 0 1\n"
                                               "TableCell 3 1 -3\n"
                                               "TableCell 10 1 -5\n"
                                               "TableCell 2000000000 1\n"
                                               "TableCell 2147483647 1 2147483647\n"
                                               "TableCell 1 1\n"
                                               "EndTable\n" +
                                               End());
    const std::string subscript = "Raised: 9 | Subscript out of range\n";
    EXPECT_EQ(
        out,
        "BeginDoc: " + pdf + "\nBeginPage: 1\n" + subscript +
            "Error: 9 | vbPDF.BeginTable | Subscript out of range\n" +
            [&] {
                std::string s;
                for (int i = 0; i < 3; ++i)
                    s += subscript + "Error: 9 | vbPDF.TableCell | Subscript out of range\n";
                for (int i = 0; i < 2; ++i)
                    s += "Raised: 7 | Out of memory\nError: 7 | vbPDF.TableCell | Out of memory\n";
                return s;
            }() +
            "TableCell: 10 20 30 8\n");
    // Only the last cell was drawn.
    const std::string content = PageContent(dir, pdf);
    EXPECT_EQ(content.find(" re\n"), content.rfind(" re\n"));
    ExpectValid(pdf);
}

TEST(Tables, BordersAndTextInCellsAsReadersSeeThem) {
    enginetest::TempDir dir;
    const std::string pdf = dir / "out.pdf";
    const std::string out = RunScript(dir, Begin(pdf) +
                                               "SetFont \"Arial\" 10\n"
                                               "SetLineWidth 2\n"
                                               "BeginTable 100 100 20 100 100\n"
                                               "TableCell 1 1\n"
                                               "DrawTextBox 100 100 100 20 \"uno\" 36 1\n"
                                               "TableCell 1 2 1 1 0 12\n"
                                               "DrawTextBox 200 100 100 20 \"due\" 36 1\n"
                                               "TableCell 2 1 1 2\n"
                                               "DrawTextBox 100 120 200 20 \"tre\" 36 1\n"
                                               "EndTable\n" +
                                               End());
    // Each word centred in its cell.
    const auto words = Words(pdf);
    const std::pair<const char*, double> centres[] = {{"uno", 150}, {"due", 250}, {"tre", 200}};
    for (const auto& [text, x] : centres) {
        const Word w = Find(words, text);
        EXPECT_NEAR((w.xMin + w.xMax) / 2, x, 0.01) << text;
    }
    EXPECT_GT(Find(words, "uno").yMin, 100);
    EXPECT_LT(Find(words, "uno").yMax, 120);
    EXPECT_GT(Find(words, "tre").yMin, 120);
    EXPECT_LT(Find(words, "tre").yMax, 140);
    // Full frames: dark column edges at x 100 and 200 in row 1, none at 200 inside the
    // spanning cell of row 2; the second cell's top and bottom only: no edge at its right
    // (x 300) in row 1, while the spanning cell has one in row 2.
    const PageImage image(dir, pdf);
    EXPECT_EQ(image.Pixel(100, 110), "0 0 0");
    EXPECT_EQ(image.Pixel(200, 110), "0 0 0");
    EXPECT_EQ(image.Pixel(200, 138), "255 255 255");
    EXPECT_EQ(image.Pixel(250, 100), "0 0 0");
    EXPECT_EQ(image.Pixel(300, 110), "255 255 255");
    EXPECT_EQ(image.Pixel(300, 130), "0 0 0");
    EXPECT_EQ(image.Pixel(250, 130), "255 255 255");
    ExpectValid(pdf);
}

TEST(Tables, NestedTablesGiveTheStateBack) {
    enginetest::TempDir dir;
    const std::string pdf = dir / "out.pdf";
    const std::string out = RunScript(dir, Begin(pdf) +
                                               "SetFont \"Arial\" 10\n"
                                               "SetXY 5 6\n"
                                               "BeginTable 0 50 10 50 50\n"
                                               "SetFont \"Times\" 12\n"
                                               "SetXY 7 8\n"
                                               "BeginTable 0 150 30 20\n"
                                               "SetFont \"CourierNew\" 14\n"
                                               "TableCell 1 1\n"
                                               "EndTable\n"
                                               "ShowPosition\n"
                                               "TableCell 1 2\n"
                                               "WriteText \"dentro\"\n"
                                               "EndTable\n"
                                               "ShowPosition\n"
                                               "EndTable\n"
                                               "WriteText \"fuori\"\n" +
                                               End());
    // After the inner table: the outer one's cells, the state of the inner BeginTable call;
    // after the outer one: the state before it. A further EndTable does nothing.
    EXPECT_EQ(Answers(out, "TableCell"), (std::vector<std::string>{"0 150 20 30", "50 50 50 10"}));
    EXPECT_EQ(Answers(out, "ShowPosition"), (std::vector<std::string>{"7 8", "5 6"}));
    const std::string content = PageContent(dir, pdf);
    const std::size_t dentro = content.find("(dentro) Tj");
    const std::size_t fuori = content.find("(fuori) Tj");
    ASSERT_NE(dentro, std::string::npos);
    ASSERT_NE(fuori, std::string::npos);
    EXPECT_NE(content.rfind("/T+TimesNewRoman 12 Tf", dentro), std::string::npos);
    EXPECT_GT(content.rfind("/T+Arial 10 Tf", fuori), dentro);
    const auto words = Words(pdf);
    EXPECT_NEAR(Find(words, "dentro").xMin, 50, 0.01); // the cell moved the position to it
    EXPECT_NEAR(Find(words, "fuori").xMin, 5, 0.01);
    ExpectValid(pdf);
}

} // namespace
