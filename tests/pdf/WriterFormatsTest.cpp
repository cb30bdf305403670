// Number, string and colour formats of the writer, and the operators of the graphics state.
#include <gtest/gtest.h>

#include "engine_test_util.h"
#include "pdf/detail/content_output.h"
#include "pdf/lexical.h"
#include "pdf/testing/engine_access.h"

using vorn::pdf::test_access::Content;
using vorn::pdf::test_access::Graphics;
using vorn::pdf::test_access::Internals;
using vorn::pdf::test_access::Properties;
using vorn::pdf::test_access::Writer;

using namespace vorn::pdf;

// Checks the text the writer puts into a PDF, from single numbers, strings and colours up to page
// operators and the cross-reference table. The formatting tests call the functions directly on an
// engine with a fixed clock and no open document. The two graphics tests draw on an open page,
// compare the collected operators through Ops, then close the file and have qpdf check it. The
// last test reads the saved bytes and follows the offsets in them.
TEST(WriterFormats, FormatNumberRoundsHalfAwayFromZeroWithSevenDigitsAtMost) {
    vbPDF pdf(enginetest::FixedHooks());
    struct Case {
        float value;
        const char* text;
    };
    // Two limits apply together: three decimals and seven significant digits. 12345.678 has five
    // digits before the point, so only two decimals are left, and 123456789 is filled up with
    // zeros to 123456800. Trailing zeros go, and a value that rounds to zero loses its minus sign.
    const Case cases[] = {
        {0.5f, "0.5"},
        {2.0f, "2"},
        {-0.25f, "-0.25"},
        {1.0f / 3, "0.333"},
        {-0.0004f, "0"},
        {2.5f, "2.5"},
        {0.0005f, "0.001"},
        {-0.0005f, "-0.001"},
        {0.0f, "0"},
        {-0.0f, "0"},
        {28.346455f, "28.346"},
        {841.88977f, "841.89"},
        {12345.678f, "12345.68"},
        {99999.999f, "100000"},
        {596.0f, "596"},
        {-842.0f, "-842"},
        {0.1f, "0.1"},
        {1e7f, "10000000"},
        {123456789.0f, "123456800"},
        {-1e9f, "-1000000000"},
        {1e-9f, "0"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Writer(pdf).FormatNumber(c.value), c.text) << c.value;
    // Precision changes the decimals kept.
    Writer(pdf).SetPrecision(0);
    // 2.5 is exact in binary, so this is a true tie; rounding half to even would give 2.
    EXPECT_EQ(Writer(pdf).FormatNumber(2.5f), "3");
    EXPECT_EQ(Writer(pdf).FormatNumber(-2.5f), "-3");
    EXPECT_EQ(Writer(pdf).FormatNumber(0.4f), "0");
    Writer(pdf).SetPrecision(6);
    EXPECT_EQ(Writer(pdf).FormatNumber(1.0f / 3), "0.333333");
    EXPECT_EQ(Writer(pdf).FormatNumber(0.000001f), "0.000001"); // never exponent notation
    // Six decimals are allowed here, but four integer digits leave room for only three of the
    // seven.
    EXPECT_EQ(Writer(pdf).FormatNumber(1234.56789f), "1234.568");
    // Back to three decimals, which the coordinates below rely on: 10 mm times 2.8346 points gives
    // 28.346.
    Writer(pdf).SetPrecision(3);
    pdf.SetScale(2);
    EXPECT_EQ(FormatCoord(Internals(pdf), 10), "28.346");
    EXPECT_EQ(FormatCoord(Internals(pdf), 297), "841.89");
}

TEST(WriterFormats, StringsAndTextHelpers) {
    vbPDF pdf(enginetest::FixedHooks());
    EXPECT_EQ(Writer(pdf).FormatString("a(b)\\c"), "(a\\(b\\)\\\\c)");
    // Line ends are escaped because a PDF reader turns a bare carriage return inside a string into
    // a line feed.
    EXPECT_EQ(Writer(pdf).FormatString("x\ry\nz"), "(x\\ry\\nz)");
    EXPECT_EQ(Writer(pdf).FormatString(""), "()");
    EXPECT_EQ(Writer(pdf).FormatString("\xAE"), "(\xAE)");
    EXPECT_EQ(SplitText("a||b", "|"), (std::vector<std::string>{"a", "", "b"}));
    // Splitting always gives at least one part, so an empty text yields one empty string and not
    // an empty list.
    EXPECT_EQ(SplitText("", "|"), (std::vector<std::string>{""}));
    EXPECT_EQ(SplitText("abc", "|"), (std::vector<std::string>{"abc"}));
    EXPECT_EQ(SplitText("|", "|"), (std::vector<std::string>{"", ""}));
    EXPECT_EQ(ReplaceText("a,b,c", ",", "."), "a.b.c");
    EXPECT_EQ(ReplaceText("aaa", "a", "aa"),
              "aaaaaa"); // a replacement is not searched again
    EXPECT_EQ(ReplaceText("abc", "", "x"), "abc");
    // Starting at 3 passes over the first comma, yet the text before the start stays in the
    // result.
    EXPECT_EQ(ReplaceText("a,b,c", ",", ";", 3, 1), "a,b;c");
    // The length 4 is needed because the first byte is zero, where a plain C string would end.
    EXPECT_EQ(DecodeHex("00abFF7f"), std::string("\x00\xAB\xFF\x7F", 4));
}

TEST(WriterFormats, ParseColorTable) {
    vbPDF pdf(enginetest::FixedHooks());
    struct Case {
        const char* in;
        const char* spec;
        const char* secondary;
    };
    // The first character of a result names the colour space: # for RGB, % for grey, @ for CMYK.
    // Plain numbers hold red in the lowest byte, so 16711680 (FF0000 in hex) is blue. Grey input
    // counts ink, so %25 becomes 0.75. After @, four parts are CMYK percentages, three are RGB up
    // to 255, and two give an empty result.
    const Case cases[] = {
        {"#ff0000", "#1 0 0", ""},
        {"#FF8000", "#1 0.502 0", ""},
        {"RED", "#1 0 0", ""},
        {" red ", "#1 0 0", ""},
        {"255", "#1 0 0", ""},
        {"16711680", "#0 0 1", ""},
        {"-1", "#0 0 0", ""},
        {"%25", "%0.75", ""},
        {"%0", "%1", ""},
        {"%100", "%0", ""},
        {"@0;0;0;100", "@0 0 0 1", ""},
        {"@255,0;0;0", "#1 0 0", ""},
        {"@1;2", "", ""},
        {"", "", ""},
        {"stripes|red", "STRIPES", "#1 0 0"},
        {"Dots", "DOTS", ""},
        {"grid|@0;100;0;0", "GRID", "@0 1 0 0"},
        {"lightgreen", "#0.565 0.933 0.565", ""},
        {"Magenta", "#1 0 1", ""},
    };
    for (const Case& c : cases) {
        // ParseColor overwrites its input, so each case works on a copy with a new, empty
        // secondary colour.
        std::string color = c.in, secondary;
        ParseColor(Internals(pdf), color, secondary);
        EXPECT_EQ(color, c.spec) << c.in;
        EXPECT_EQ(secondary, c.secondary) << c.in;
    }
}

namespace {
// The operators a page collected so far, each on its own line.
std::string Ops(const vbPDF& pdf) {
    // The text is a copy, so changing its line ends leaves the page itself as it was.
    std::string t = Content(pdf).pageText();
    for (char& c : t)
        if (c == '\r')
            c = '\n';
    return t;
}
} // namespace

TEST(WriterFormats, ColourOperatorsAndDisabledFlags) {
    enginetest::TempDir dir;
    vbPDF pdf(enginetest::FixedHooks());
    Properties(pdf).SetResourcePrefix("P+");
    // With nothing open, operators are dropped.
    AddToContent(Internals(pdf), "1 0 0 rg");
    EXPECT_TRUE(Content(pdf).pageText().empty());
    pdf.BeginDoc(dir / "c.pdf");
    pdf.BeginPage(0);
    std::string sec = "#1 0 0";
    // With a secondary colour the pattern is painted in it, so its components come before the
    // pattern name; without one, as for DOTS below, the plain Pattern space is chosen.
    EmitFillColor(Internals(pdf), "STRIPES", sec);
    EmitStrokeColor(Internals(pdf), "@0 0 0 1", sec);
    std::string none;
    EmitFillColor(Internals(pdf), "DOTS", none);
    EmitFillColor(Internals(pdf), "%0.5", none);
    EXPECT_EQ(Ops(pdf),
              "\n/CS-RGB cs 1 0 0 /P+STRIPES scn\n0 0 0 1 K\n/Pattern cs /P+DOTS scn\n0.5 g");
    // An empty colour turns filling off through a flag, and the next real colour turns it on
    // again.
    EmitFillColor(Internals(pdf), "", none);
    EXPECT_TRUE(Graphics(pdf).current().fillDisabled);
    EmitFillColor(Internals(pdf), "#0 0 1", none);
    EXPECT_FALSE(Graphics(pdf).current().fillDisabled);
    pdf.EndDoc();
    int status = -1;
    enginetest::QpdfCheck(dir / "c.pdf", &status);
    EXPECT_EQ(status, 0);
}

TEST(WriterFormats, RotationSpacesAndLineWidth) {
    enginetest::TempDir dir;
    vbPDF pdf(enginetest::FixedHooks());
    pdf.BeginDoc(dir / "s.pdf");
    pdf.BeginPage(0);
    // Angles are rounded to whole degrees and reduced to one turn, so all four amount to no
    // rotation and write no matrix.
    for (float a : {360.0f, 0.4f, -720.0f, 359.6f})
        pdf.AxisRotation(a);
    EXPECT_EQ(Ops(pdf), "");
    pdf.AxisRotation(90);
    pdf.AxisRotation(-90);
    pdf.AxisRotation(180);
    EXPECT_EQ(Ops(pdf), "\n0 -1 1 0 0 0 cm\n0 1 -1 0 0 0 cm\n-1 0 0 -1 0 0 cm");
    Content(pdf).ClearPage();

    pdf.SetLineWidth(-1);
    EXPECT_EQ(Ops(pdf), "");
    // The scale must be set before SetXY, as the position is kept in points: 5 mm becomes about
    // 14.17.
    pdf.SetScale(2);
    pdf.SetXY(5, 5);
    pdf.BeginSpace(10, 20, 1, 1, 90);
    EXPECT_EQ(Graphics(pdf).current().x, 0);
    pdf.SetLineWidth(1);
    pdf.EndSpace();
    EXPECT_FLOAT_EQ(Graphics(pdf).current().x, 5 * 2.8346455f);
    // Q drops the width set inside the space, so EndSpace writes the outer colours and line width
    // again after it.
    EXPECT_EQ(
        Ops(pdf),
        "\nq\n1 0 0 1 28.346 56.693 cm\n0 -1 1 0 0 0 cm\n2.835 w\nQ\n0 0 0 RG\n1 1 1 rg\n0 w");
    Content(pdf).ClearPage();
    pdf.BeginSpace(0, 0, 1, 1, 0);
    EXPECT_EQ(Ops(pdf), "\nq");
    pdf.EndSpace();
    Content(pdf).ClearPage();
    // Without a matching BeginSpace: nothing is written and no state changes.
    const float x = Graphics(pdf).current().x;
    pdf.EndSpace();
    EXPECT_EQ(Ops(pdf), "");
    EXPECT_EQ(Graphics(pdf).current().x, x);
    pdf.EndDoc();
    int status = -1;
    enginetest::QpdfCheck(dir / "s.pdf", &status);
    EXPECT_EQ(status, 0);
}

// The cross-reference table of a document of thousands of objects (written in pieces): one
// 20-byte entry per number, each written object's at its "N 0 obj", a number set aside and
// never written listed as free; qpdf finds the file sound.
TEST(WriterFormats, TheCrossReferenceTableListsEveryObjectNumber) {
    enginetest::TempDir dir;
    const std::string file = dir / "x.pdf";
    vbPDF pdf;
    pdf.BeginDoc(file);
    for (int p = 0; p < 2000; ++p) {
        pdf.BeginPage();
        pdf.SetFont("Arial", 10);
        pdf.DrawText(20, 20, "pagina " + std::to_string(p));
        pdf.EndPage();
    }
    // Reserved after the last page and never written, so the table has to cover a number without
    // an object.
    const std::int32_t reserved = Writer(pdf).ReserveObjectNumber();
    pdf.EndDoc();

    const std::string bytes = enginetest::ReadFile(file);
    // The line feed before xref keeps the search from stopping at the startxref keyword near the
    // end.
    const std::size_t start = bytes.rfind("\nxref\n") + 1;
    // Seven characters, "xref", a line feed and "0 ", stand before the entry count.
    const std::size_t count = std::stoul(bytes.substr(start + 7));
    ASSERT_GT(count, static_cast<std::size_t>(reserved));
    // Makes sure the table exceeds 64 KiB, which takes at least 3277 entries of 20 bytes.
    ASSERT_GT(count * 20, std::size_t{64 * 1024});
    const std::size_t first = bytes.find('\n', start + 5) + 1;
    EXPECT_EQ(bytes.substr(first, 20), "0000000000 65535 f\r\n");
    for (std::size_t n = 1; n < count; ++n) {
        const std::string entry = bytes.substr(first + 20 * n, 20);
        if (n == static_cast<std::size_t>(reserved)) {
            EXPECT_EQ(entry, "0000000000 65535 f\r\n");
            continue;
        }
        ASSERT_EQ(entry.substr(10), " 00000 n\r\n") << n;
        const std::size_t offset = std::stoul(entry.substr(0, 10));
        ASSERT_EQ(bytes.compare(offset, std::to_string(n).size() + 6, std::to_string(n) + " 0 obj"),
                  0)
            << n;
    }
    // The trailer right after the last entry shows that the count in the header is exact.
    EXPECT_EQ(bytes.compare(first + 20 * count, 7, "trailer"), 0);
    int status = -1;
    const std::string check = enginetest::QpdfCheck(file, &status);
    EXPECT_EQ(status, 0) << check;
}
