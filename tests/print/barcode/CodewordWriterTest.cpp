#include <gtest/gtest.h>

#include "print/barcode/dm_codeword_writer.h"
#include "print/barcode/dm_high_level.h"

namespace vorn::print::barcode::datamatrix {
namespace {

std::vector<std::uint8_t> PlanOf(const std::string& digits) {
    std::vector<std::uint8_t> plan;
    for (char c : digits)
        plan.push_back(static_cast<std::uint8_t>(c - '0'));
    plan.push_back(255);
    return plan;
}

std::vector<std::uint8_t> Write(const std::string& text, const std::string& plan, int capacity,
                                bool* ok = nullptr) {
    std::vector<std::uint8_t> out;
    const bool written = WriteCodewords(text, PlanOf(plan), capacity, out);
    if (ok)
        *ok = written;
    else
        EXPECT_TRUE(written) << text;
    return out;
}

using Cw = std::vector<std::uint8_t>;

TEST(CodewordWriter, ExamplesOfTheSymbolSizes) {
    EXPECT_EQ(Write("987654", "000000", 3), (Cw{228, 206, 184}));
    EXPECT_EQ(Write("A", "0", 3), (Cw{66, 129, 70}));
    EXPECT_EQ(Write("ABCDEF", "111111", 5), (Cw{230, 89, 233, 109, 36}));
    EXPECT_EQ(Write("hello world", "00222222222", 12),
              (Cw{105, 102, 239, 160, 69, 24, 125, 197, 186, 254, 129, 147}));
}

TEST(CodewordWriter, Shift2PunctuationInTripleModes) {
    // "^" is Shift 2 value 25 and "_" value 26: (14, 15, 1) (25, 16, 17) and (26, 16, 17).
    EXPECT_EQ(Write("AB^CD", "11111", 5), (Cw{230, 89, 218, 158, 210}));
    EXPECT_EQ(Write("AB_CD", "11111", 5), (Cw{230, 89, 218, 165, 18}));
    // In Text the small letters are basic: a=14, b=15.
    EXPECT_EQ(Write("ab^cd", "22222", 5), (Cw{239, 89, 218, 158, 210}));
}

TEST(CodewordWriter, ShiftsOfC40AndText) {
    // Text: "A" is Shift 3 value 1 -> (2, 1, 14) for "Aa"; C40: "a" is Shift 3 value 1.
    // 1600*2 + 40*1 + 14 + 1 = 3255 = 12*256 + 183.
    EXPECT_EQ(Write("Aa", "22", 3), (Cw{239, 12, 183}));
    // C40 "aA": (2, 1, 14) as well.
    EXPECT_EQ(Write("aA", "11", 3), (Cw{230, 12, 183}));
    // A control code is Shift 1 and its code: CR = (0, 13), then "A" = 14 -> 0*1600+13*40+14+1.
    EXPECT_EQ(Write("\rA", "11", 3), (Cw{230, 2, 23}));
    // Extended: "\xC1" is Shift 2, Upper Shift, then "A" (1, 30, 14) = 1600+1200+15 = 2815.
    EXPECT_EQ(Write("\xC1", "1", 3), (Cw{230, 10, 255}));
}

TEST(CodewordWriter, AsciiDigitPairsAndUpperShift) {
    EXPECT_EQ(Write("00\xE9"
                    "9",
                    "0000", 5),
              (Cw{130, 235, 106, 58, 129}));
}

TEST(CodewordWriter, X12RunThatExactlyFillsTheLastTwoCodewords) {
    // Latch 238, then (1, 2, 1) = 1600+80+1+1 = 1682 and (1, 2, 1) again.
    EXPECT_EQ(Write("*>**>*", "333333", 5), (Cw{238, 6, 146, 6, 146}));
}

TEST(CodewordWriter, X12EndsWithAnUnlatchWhenTwoCodewordsAreLeft) {
    // Two codewords left after the run: an unlatch and the ASCII character, so that no decoder
    // takes them for one more X12 triple.
    const Cw cw = Write("a*>**>**>**>*b", "03333333333330", 12);
    EXPECT_EQ(cw, (Cw{98, 238, 6, 146, 6, 146, 6, 146, 6, 146, 254, 99}));
}

TEST(CodewordWriter, TripleModeEndsWithoutUnlatchWhenOneCodewordIsLeft) {
    // After the C40 run one codeword is left: the last character goes into it in ASCII.
    const Cw cw = Write("ABCDEFa", "1111110", 6);
    EXPECT_EQ(cw, (Cw{230, 89, 233, 109, 36, 98}));
    // The text ends in C40 with one codeword left: the unlatch fills it.
    EXPECT_EQ(Write("ABCDEF", "111111", 6), (Cw{230, 89, 233, 109, 36, 254}));
}

TEST(CodewordWriter, Shift1CompletesTheLastTripleInTwoCodewords) {
    // "AB" leaves two C40 values; with exactly two codewords left a Shift 1 completes them:
    // (14, 15, 0) = 22400 + 600 + 1 = 23001.
    EXPECT_EQ(Write("AB", "11", 3), (Cw{230, 89, 217}));
    bool ok = true;
    Write("AB", "11", 5, &ok); // three codewords left: nothing can complete the triple
    EXPECT_FALSE(ok);
}

TEST(CodewordWriter, Base256LengthsAndRandomising) {
    // Latch 231 at position 1, then the length at position 2 and the data, each randomised:
    // value + (149 * P mod 255) + 1, less 256 above 255.
    const Cw cw = Write("\xE9\xE8", "55", 5);
    ASSERT_EQ(cw.size(), 5u);
    EXPECT_EQ(cw[0], 231);
    EXPECT_EQ(cw[1], (2 + (149 * 2) % 255 + 1) % 256);
    EXPECT_EQ(cw[2], (0xE9 + (149 * 3) % 255 + 1) % 256);
    EXPECT_EQ(cw[3], (0xE8 + (149 * 4) % 255 + 1) % 256);
    EXPECT_EQ(cw[4], 129); // first pad is not randomised

    // 300 characters: the two-codeword length 300 div 250 + 249 = 250 and 300 mod 250 = 50.
    const std::string text(300, 'x');
    const Cw big = Write(text, std::string(300, '5'), 303);
    EXPECT_EQ(big[1], (250 + (149 * 2) % 255 + 1) % 256);
    EXPECT_EQ(big[2], (50 + (149 * 3) % 255 + 1) % 256);
}

TEST(CodewordWriter, PadsAreRandomisedFromTheSecond) {
    const Cw cw = Write("A", "0", 8);
    ASSERT_EQ(cw.size(), 8u);
    EXPECT_EQ(cw[1], 129);
    for (int p = 3; p <= 8; ++p) {
        int expected = 129 + (149 * p) % 253 + 1;
        if (expected > 254)
            expected -= 254;
        EXPECT_EQ(cw[p - 1], expected) << p;
    }
}

TEST(CodewordWriter, FailsWhenTheTextDoesNotFit) {
    bool ok = true;
    Write("ABCDEFGHI", "111111111", 5, &ok);
    EXPECT_FALSE(ok);
    Write("12345678", "00000000", 3, &ok);
    EXPECT_FALSE(ok);
    Write("a*b", "333", 5, &ok); // not an X12 character
    EXPECT_FALSE(ok);
}

} // namespace
} // namespace vorn::print::barcode::datamatrix
