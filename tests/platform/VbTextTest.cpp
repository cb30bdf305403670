/*
 * Pins down the Visual Basic style text, number and date functions of the vb namespace as an
 * Italian installation behaves. Texts are CP1252, one byte for each character, and positions count
 * from one. Conversions differ in strictness: Val takes whatever number leads the text, while
 * CDbl, CLng, CBool and CDate throw VbError on text they cannot read. Most expectations sit in
 * tables or single lines, so a new rule is added as one more row.
 */
#include "platform/vb_text.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace vorn::platform::vb;
using vorn::platform::DateTime;

TEST(VbText, LetterCaseCoversTheCodePage) {
    // The pairs do not share one offset: \xE0 to \xC0 is 0x20 apart, \x9A to \x8A is 0x10, and
    // \xFF to \x9F is 0x60. \xDF, \xB5 and \xF7 have no capital in the code page and stay as they
    // are.
    EXPECT_EQ(UCase("citt\xE0 perch\xE9 \xF2\xF9\xEC \x9A\x9C\x9E\xFF \xDF\xB5\xF7"),
              "CITT\xC0 PERCH\xC9 \xD2\xD9\xCC \x8A\x8C\x8E\x9F \xDF\xB5\xF7");
    EXPECT_EQ(LCase("\xC8 \xC0\xD7\xDE \x8A\x9F Z"), "\xE8 \xE0\xD7\xFE \x9A\xFF z");
    EXPECT_TRUE(equalsNoCase("Impostazioni", "IMPOSTAZIONI"));
    EXPECT_TRUE(equalsNoCase("\xC8", "\xE8"));
    // Case is ignored but accents are not.
    EXPECT_FALSE(equalsNoCase("e", "\xE8"));
    EXPECT_TRUE(endsWithNoCase("doc.PDF", ".pdf"));
    EXPECT_TRUE(startsWithNoCase("Lunedi", "LUN"));
}

// By byte value \xE8 would come after "f"; text order puts it between "e" and "f". Digits are
// compared as characters, so "10" comes before "9".
TEST(VbText, TextOrderPutsAccentedLettersBesideTheirBase) {
    EXPECT_LT(compareText("e", "\xE8"), 0);
    EXPECT_LT(compareText("\xE8", "f"), 0);
    EXPECT_EQ(compareText("abc", "ABC"), 0);
    EXPECT_LT(compareText("abc", "abd"), 0);
    EXPECT_LT(compareText("10", "9"), 0);
    EXPECT_LT(compareText("ab", "abc"), 0);
    // In binary order "a" (97) is greater than "B" (66); in text order a comes before b, so the
    // sign turns round.
    EXPECT_EQ(StrComp("a", "B", Compare::Binary), 1);
    EXPECT_EQ(StrComp("a", "B", Compare::Text), -1);
}

TEST(VbText, PartsOfATextCountFromOne) {
    EXPECT_EQ(Mid("ABCDEF", 2, 3), "BCD");
    EXPECT_EQ(Mid("ABCDEF", 5), "EF");
    // A start just past the end gives an empty text and a length that is too large is cut, but a
    // start of 0 or a negative length throws.
    EXPECT_EQ(Mid("ABC", 4), "");
    EXPECT_EQ(Mid("ABC", 2, 10), "BC");
    EXPECT_EQ(Left("ABC", 5), "ABC");
    EXPECT_EQ(Right("ABC", 2), "BC");
    EXPECT_EQ(Right("ABC", 0), "");
    EXPECT_THROW(Mid("ABC", 0), VbError);
    EXPECT_THROW(Left("ABC", -1), VbError);
    // Only spaces are trimmed. The tab stays, and it also shields the space before it.
    EXPECT_EQ(Trim("  a b \t "), "a b \t");
    EXPECT_EQ(LTrim("  x "), "x ");
    EXPECT_EQ(RTrim("  x "), "  x");
    EXPECT_EQ(Space(3), "   ");
    EXPECT_EQ(String(2, '*'), "**");
    // The code must come out as 166 even where char is signed.
    EXPECT_EQ(Asc("\xA6"), 0xA6);
    EXPECT_EQ(Chr(0xA7), "\xA7");
    EXPECT_EQ(StrReverse("abc"), "cba");
}

TEST(VbText, SearchReplaceSplit) {
    EXPECT_EQ(InStr("a|b|c", "|"), 2);
    EXPECT_EQ(InStr(3, "a|b|c", "|"), 4);
    EXPECT_EQ(InStr("abc", "x"), 0);
    EXPECT_EQ(InStr("abc", ""), 1);
    EXPECT_EQ(InStr(4, "abc", ""), 4); // one place past the end
    EXPECT_EQ(InStr(5, "abc", ""), 0);
    // An empty search text is found at the start position, except in an empty text, where the
    // answer is 0.
    EXPECT_EQ(InStr(1, "", ""), 0);
    EXPECT_EQ(InStr(4, "abc", "c"), 0);
    EXPECT_EQ(InStr("ab9999", "9999", Compare::Text), 3);
    EXPECT_EQ(InStr("PDF.pdf", "pdf", Compare::Text), 1);
    EXPECT_EQ(InStrRev("C:\\a\\b.txt", "\\"), 5);
    // The whole match must lie within the first four characters, so the "bc" at 5 does not count
    // and the one at 2 is found.
    EXPECT_EQ(InStrRev("abcabc", "bc", 4), 2);
    EXPECT_EQ(Replace("a.b.c", ".", ""), "abc");
    // The result begins at the start position: the leading "a." is dropped, not copied.
    EXPECT_EQ(Replace("a.b.c", ".", "-", 3), "b-c");
    EXPECT_EQ(Replace("a.b.c", ".", "-", 1, 1), "a-b.c");
    EXPECT_EQ(Replace("Abc abc", "ABC", "x", 1, -1, Compare::Text), "x x");
    // One pass without looking at the output again: the first two braces become one, the third is
    // copied, and the resulting pair is left alone.
    EXPECT_EQ(Replace("}}}", "}}", "}"), "}}");
    const auto parts = Split("a;b;;c", ";");
    ASSERT_EQ(parts.size(), 4u);
    EXPECT_EQ(parts[2], "");
    EXPECT_EQ(parts[3], "c");
    // An empty text splits into no parts at all, not into one empty part.
    EXPECT_TRUE(Split("", ";").empty());
    const auto two = Split("a|b|c", "|", 2);
    ASSERT_EQ(two.size(), 2u);
    EXPECT_EQ(two[1], "b|c");
    EXPECT_EQ(Join({"a", "b"}, "|"), "a|b");
}

// Blanks, tabs and line feeds are skipped even between digits, so "1615 198th" gives 1615198. A
// comma ends the number. Hexadecimal up to four digits is a signed 16-bit value, hence &HFFFF is
// -1 while &H10000 is 65536.
TEST(VbText, ValReadsTheLeadingNumberWithADot) {
    struct Case {
        const char* text;
        double value;
    } cases[] = {
        {"", 0},           {"abc", 0},
        {"12abc", 12},     {"  1 2 3", 123},
        {"3.75", 3.75},    {"3,75", 3},
        {"-4.5e2x", -450}, {"&HFF", 255},
        {"&HFFFF", -1},    {"&H10000", 65536},
        {"&O17", 15},      {".5", 0.5},
        {"+7", 7},         {"1615 198th", 1615198},
        {"0010", 10},      {"\t42\n", 42},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Val(c.text), c.value) << c.text;
}

// The comma is the decimal sign and the dot only groups digits, wherever it stands: "1.5" is 15.
// Unlike Val, the whole text must be a number, so "12a" is refused.
TEST(VbText, IsNumericAndCDblFollowTheItalianInstallation) {
    struct Case {
        const char* text;
        bool numeric;
        double value;
    } cases[] = {
        {"30000", true, 30000}, {" 12 ", true, 12}, {"1,5", true, 1.5},  {"1.234,5", true, 1234.5},
        {"1.5", true, 15},      {"-3", true, -3},   {"+3", true, 3},     {",5", true, 0.5},
        {"1e3", true, 1000},    {"&H1F", true, 31}, {"", false, 0},      {" ", false, 0},
        {"-", false, 0},        {"12a", false, 0},  {"1,2,3", false, 0}, {"0900 ", true, 900},
        {"abc", false, 0},      {"1e", false, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(IsNumeric(c.text), c.numeric) << c.text;
        if (c.numeric)
            EXPECT_EQ(CDbl(c.text), c.value) << c.text;
        else
            EXPECT_THROW(CDbl(c.text), VbError) << c.text;
    }
}

TEST(VbText, RoundingIsBankersWhereTheOriginalRoundsSo) {
    // Exact halves go to the even neighbour: 2.5 to 2 and 3.5 to 4. 2.51 is no tie and goes up.
    EXPECT_EQ(CLng(2.5), 2);
    EXPECT_EQ(CLng(3.5), 4);
    EXPECT_EQ(CLng(-2.5), -2);
    EXPECT_EQ(CLng(2.51), 3);
    EXPECT_EQ(CLng("1.000"), 1000);
    EXPECT_EQ(CInt(0.5), 0);
    EXPECT_EQ(CInt(1.5), 2);
    // CLng is limited to 32 bits and CInt to 16, so 3e9 and 40000 throw instead of wrapping.
    EXPECT_THROW(CLng(3e9), VbError);
    EXPECT_THROW(CInt(40000.0), VbError);
    EXPECT_EQ(Round(2.5), 2);
    // 0.125 and 0.375 are exact in binary, so these are true ties at two places.
    EXPECT_EQ(Round(0.125, 2), 0.12);
    EXPECT_EQ(Round(0.375, 2), 0.38);
    // Int goes down to the next whole number, Fix cuts towards zero; they differ only below zero.
    EXPECT_EQ(Int(-1.5), -2);
    EXPECT_EQ(Fix(-1.5), -1);
    EXPECT_EQ(Hex(255), "FF");
    EXPECT_EQ(Hex(-1), "FFFFFFFF");
}

TEST(VbText, NumbersAsTexts) {
    EXPECT_EQ(CStr(0.0), "0");
    EXPECT_EQ(CStr(1234.5), "1234,5");
    EXPECT_EQ(CStr(-0.25), "-0,25");
    // The sum is slightly above 0.3 in binary; the text is rounded to fewer digits, so the error
    // does not show.
    EXPECT_EQ(CStr(0.1 + 0.2), "0,3");
    EXPECT_EQ(CStr(1e20), "1E+20");
    EXPECT_EQ(CStr(0.00001), "1E-05");
    EXPECT_EQ(CStr(123456789012.0), "123456789012");
    EXPECT_EQ(CStr(int64_t{-2147024843}), "-2147024843");
    EXPECT_EQ(CStr(true), "True");
    // Str keeps a leading blank in place of a plus sign, uses a dot and drops the zero before it,
    // unlike CStr.
    EXPECT_EQ(Str(5), " 5");
    EXPECT_EQ(Str(-0.5), "-.5");
    EXPECT_EQ(Str(0.5), " .5");
    EXPECT_TRUE(CBool("True"));
    EXPECT_FALSE(CBool("false"));
    EXPECT_TRUE(CBool("-1"));
    EXPECT_THROW(CBool("yes"), VbError);
}

// Day comes before month unless the year leads, and a two-digit 25 becomes 2025. A time alone is a
// valid date. Impossible days or hours and trailing characters give no date.
TEST(VbText, DatesAsTheInstallationReadsThem) {
    struct Case {
        const char* text;
        std::optional<DateTime> date;
    } cases[] = {
        {"07/04/2025", DateTime::ymd(2025, 4, 7)},
        {"7/4/25", DateTime::ymd(2025, 4, 7)},
        {"07-04-2025 09:05:03", DateTime::ymd(2025, 4, 7, 9, 5, 3)},
        {"2025-04-07", DateTime::ymd(2025, 4, 7)},
        {"2025-04-07 23:59", DateTime::ymd(2025, 4, 7, 23, 59, 0)},
        {"31/12/1999", DateTime::ymd(1999, 12, 31)},
        {"12/31/2025", DateTime::ymd(2025, 12, 31)}, // day and month swapped when needed
        {"01/01/1980", DateTime::ymd(1980, 1, 1)},
        {"10:30", DateTime::TimeSerial(10, 30, 0)},
        {"30/02/2025", std::nullopt},
        {"xx", std::nullopt},
        {"", std::nullopt},
        {"2025-04-07x", std::nullopt},
        {"25:00", std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(tryCDate(c.text), c.date) << c.text;
        EXPECT_EQ(IsDate(c.text), c.date.has_value()) << c.text;
    }
    EXPECT_THROW(CDate("no"), VbError);
    EXPECT_EQ(CStr(DateTime::ymd(2025, 4, 7)), "07/04/2025");
    // CStr leaves out the time at midnight and the date when there is only a time.
    EXPECT_EQ(CStr(DateTime::ymd(2025, 4, 7, 8, 0, 1)), "07/04/2025 08:00:01");
    EXPECT_EQ(CStr(DateTime::TimeSerial(8, 0, 1)), "08:00:01");
}
