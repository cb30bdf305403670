#include <gtest/gtest.h>

#include "print/barcode/datamatrix.h"
#include "print/barcode/dm_codeword_writer.h"
#include "print/barcode/dm_high_level.h"

namespace vorn::print::barcode {
namespace {

using Cw = std::vector<std::uint8_t>;

Cw Data(const vbDataMatrix& dm) {
    return Cw(dm.Codewords().begin(), dm.Codewords().begin() + dm.DataCodewordCount());
}
Cw Ecc(const vbDataMatrix& dm) {
    return Cw(dm.Codewords().begin() + dm.DataCodewordCount(), dm.Codewords().end());
}

TEST(Encode, ExamplesCodewordForCodeword) {
    struct Case {
        std::string text;
        int rows;
        Cw data;
    } cases[] = {
        {"987654", 10, {228, 206, 184}},
        {"A", 10, {66, 129, 70}},
        {"ABCDEF", 12, {230, 89, 233, 109, 36}},
        {"ABCDEFGHIJKL", 16, {}},
        {"hello world", 16, {105, 102, 239, 160, 69, 24, 125, 197, 186, 254, 129, 147}},
    };
    for (const Case& c : cases) {
        vbDataMatrix dm;
        ASSERT_EQ(dm.Encode(c.text), dm::kDone) << c.text;
        EXPECT_EQ(dm.Rows(), c.rows) << c.text;
        EXPECT_EQ(dm.Cols(), c.rows) << c.text;
        if (!c.data.empty()) {
            EXPECT_EQ(Data(dm), c.data) << c.text;
        }
    }
    vbDataMatrix dm;
    ASSERT_EQ(dm.Encode("987654"), dm::kDone);
    EXPECT_EQ(Ecc(dm), (Cw{84, 124, 216, 7, 193}));
}

TEST(Encode, NoData) {
    for (const std::string text : {"", "   ", " "}) {
        vbDataMatrix dm;
        EXPECT_EQ(dm.Encode(text), dm::kNoData) << '"' << text << '"';
        EXPECT_EQ(dm.Rows(), 0);
        EXPECT_EQ(dm.Cols(), 0);
    }
    vbDataMatrix dm;
    dm.ApplyTilde(true);
    EXPECT_EQ(dm.Encode("~"), dm::kNoData); // empty after tilde processing
}

TEST(Encode, TooMuchData) {
    vbDataMatrix dm;
    EXPECT_EQ(dm.Encode(std::string(3117, '1')), dm::kTooMuchData);
    EXPECT_EQ(dm.Encode(std::string(3117, 'A')), dm::kTooMuchData);
    EXPECT_EQ(dm.Encode(std::string(3116, '1')), dm::kDone); // 1558 digit pairs: 144 x 144
    EXPECT_EQ(dm.Rows(), 144);
    EXPECT_EQ(dm.Encode(std::string(1559, '\x01')), dm::kTooMuchData);

    vbDataMatrix rect;
    rect.Rectangle(true);
    EXPECT_EQ(rect.Encode(std::string(98, '1')), dm::kDone); // 49 codewords
    EXPECT_EQ(rect.Rows(), 16);
    EXPECT_EQ(rect.Cols(), 48);
    EXPECT_EQ(rect.Encode(std::string(100, '1')), dm::kTooMuchData); // 50: no square fallback

    vbDataMatrix fixed;
    fixed.MatrixSize(0);
    EXPECT_EQ(fixed.Encode("12345678"), dm::kTooMuchData); // 4 codewords in a 3-codeword size
    EXPECT_EQ(fixed.Encode("123456"), dm::kDone);
}

TEST(Encode, FixedSizeIgnoresRectangle) {
    vbDataMatrix dm;
    dm.Rectangle(true);
    dm.MatrixSize(5);
    ASSERT_EQ(dm.Encode("A"), dm::kDone);
    EXPECT_EQ(dm.Rows(), 20);
    EXPECT_EQ(dm.Cols(), 20);
    EXPECT_EQ(dm.DataCodewordCount(), 22);
}

TEST(Encode, RectangularSizesInOrder) {
    struct Case {
        std::size_t digits;
        int rows, cols;
    } cases[] = {{10, 8, 18},  {12, 8, 32},  {20, 8, 32},  {22, 12, 26}, {32, 12, 26},
                 {34, 12, 36}, {44, 12, 36}, {46, 16, 36}, {64, 16, 36}, {66, 16, 48}};
    for (const Case& c : cases) {
        vbDataMatrix dm;
        dm.Rectangle(true);
        ASSERT_EQ(dm.Encode(std::string(c.digits, '7')), dm::kDone) << c.digits;
        EXPECT_EQ(dm.Rows(), c.rows) << c.digits;
        EXPECT_EQ(dm.Cols(), c.cols) << c.digits;
    }
}

TEST(Encode, InvalidPropertyValuesAreIgnored) {
    vbDataMatrix dm;
    dm.MatrixSize(3);
    dm.MatrixSize(30);
    dm.MatrixSize(-2);
    dm.QuietZone(1);
    dm.QuietZone(-1);
    ASSERT_EQ(dm.Encode("A"), dm::kDone);
    EXPECT_EQ(dm.Rows(), 16 + 2); // size 3 and quiet zone 1 stayed
    EXPECT_EQ(dm.Cols(), 16 + 2);
}

TEST(Encode, QuietZoneAddsToRowsAndCols) {
    vbDataMatrix dm;
    dm.QuietZone(2);
    dm.Rectangle(true);
    ASSERT_EQ(dm.Encode(std::string(98, '0')), dm::kDone);
    EXPECT_EQ(dm.Rows(), 20);
    EXPECT_EQ(dm.Cols(), 52);
    const ModuleMatrix m = dm.Matrix();
    EXPECT_EQ(m.Cols(), 52);
    EXPECT_EQ(m.Rows(), 20);
    EXPECT_EQ(m(2, 17), 1); // bottom-left corner of the finder
    EXPECT_EQ(m(1, 17), 0); // quiet zone
    EXPECT_THROW(m(52, 0), std::out_of_range);

    // A quiet zone that takes Rows past 16 bits is an encoding error.
    vbDataMatrix huge;
    huge.QuietZone(16380);
    EXPECT_EQ(huge.Encode("A"), dm::kEncodingError);
}

TEST(Encode, FailureLeavesTheLastSymbol) {
    vbDataMatrix dm;
    ASSERT_EQ(dm.Encode("hello world"), dm::kDone);
    const ModuleMatrix before = dm.Matrix();
    EXPECT_EQ(dm.Encode(""), dm::kNoData);
    EXPECT_EQ(dm.Encode(std::string(4000, 'x')), dm::kTooMuchData);
    dm.ApplyTilde(true);
    EXPECT_EQ(dm.Encode("A~d-01"), dm::kEncodingError); // a negative ~d number
    EXPECT_EQ(dm.Rows(), 16);
    const ModuleMatrix after = dm.Matrix();
    for (int r = 0; r < 16; ++r)
        for (int c = 0; c < 16; ++c)
            ASSERT_EQ(after(c, r), before(c, r));
}

TEST(Encode, TextPreparationOrder) {
    vbDataMatrix dm;
    dm.UTF8(true);
    dm.ApplyTilde(true);
    // Trimmed, then UTF-8 (the e acute becomes C3 A9), then the tildes ("~d065" an "A").
    ASSERT_EQ(dm.Encode("  \xE9~d065  "), dm::kDone);
    EXPECT_EQ(dm.WorkingText(), "\xC3\xA9"
                                "A");
    // Each byte is an extended character: Upper Shift and code - 127.
    EXPECT_EQ(Data(dm)[0], 235);
    EXPECT_EQ(Data(dm)[1], 0xC3 - 127);
    EXPECT_EQ(Data(dm)[2], 235);
    EXPECT_EQ(Data(dm)[3], 0xA9 - 127);
    EXPECT_EQ(Data(dm)[4], 'A' + 1);
}

TEST(Encode, PostcardTextGoesIntoTheLargestRectangle) {
    vbDataMatrix dm;
    dm.Rectangle(true);
    dm.QuietZone(2);
    ASSERT_EQ(dm.Encode("AR1 30123456 MKT 37100 VR 00000 000001 0003 OXL 123456789012 00000 01 AB"),
              dm::kDone);
    EXPECT_EQ(dm.Rows(), 20);
    EXPECT_EQ(dm.Cols(), 52);
}

TEST(Encode, LongBase256RunThatThePlanUndercounts) {
    // 250 extended characters in one Base 256 run need a two-codeword length field, but the
    // digits behind them already cost more than 249, so the planner never counts it: it plans
    // 576 codewords, exactly the 88 x 88 capacity, and the writer needs 577. Automatic sizing
    // moves on to 96 x 96 instead of answering 3.
    const std::string text = std::string(250, '\xE9') + std::string(647, '1');
    datamatrix::Planner planner;
    std::vector<std::uint8_t> plan, out;
    ASSERT_EQ(planner.PlanEncodation(text, plan), 576);
    EXPECT_FALSE(datamatrix::WriteCodewords(text, plan, 576, out));
    EXPECT_TRUE(datamatrix::WriteCodewords(text, plan, 577, out));

    vbDataMatrix dm;
    ASSERT_EQ(dm.Encode(text), dm::kDone);
    EXPECT_EQ(dm.Rows(), 96);
    // A fixed size gets no second try.
    vbDataMatrix fixed;
    fixed.MatrixSize(18);
    EXPECT_EQ(fixed.Encode(text), dm::kEncodingError);
}

} // namespace
} // namespace vorn::print::barcode
