// Code-page tables, encoding differences and the UTF-8 conversion helpers.
#include <gtest/gtest.h>

#include "pdf/codepages.h"

using namespace vorn::pdf;

namespace {
// A u8 literal has its own character type in C++20 and does not convert to std::string, hence the
// cast; the bytes stay as they are.
std::string U8(const char8_t* s) { return reinterpret_cast<const char*>(s); }
} // namespace

TEST(CodePages, TellingRows) {
    struct Row {
        std::int32_t charset;
        int code;
        std::int32_t unicode;
    };
    const Row rows[] = {
        {0, 128, 8364},   {0, 130, 8218},   {0, 153, 8482},   {0, 159, 376},    {0, 160, 160},
        {0, 255, 255},    {1, 128, 8364},   {77, 200, 200},   {204, 128, 1026}, {204, 136, 8364},
        {204, 185, 8470}, {204, 192, 1040}, {204, 255, 1103}, {161, 162, 902},  {161, 193, 913},
        {161, 209, 929},  {161, 211, 931},  {161, 254, 974},  {238, 138, 352},  {238, 185, 261},
        {162, 208, 286},  {162, 221, 304},  {162, 254, 351},  {186, 168, 216},  {186, 192, 260},
        {186, 255, 729},  {204, 129, 1027},
    };
    for (const auto& row : rows)
        EXPECT_EQ(GetCodePageUnicode(row.charset)[row.code], row.unicode)
            << "charset " << row.charset << " code " << row.code;
}

TEST(CodePages, UnassignedCodesAndAsciiHalf) {
    const std::pair<std::int32_t, std::vector<int>> unassigned[] = {
        {161,
         {129, 136, 138, 140, 141, 142, 143, 144, 152, 154, 156, 157, 158, 159, 170, 210, 255}},
        {162, {129, 141, 142, 143, 144, 157, 158}},
        {186, {129, 131, 136, 138, 140, 144, 152, 154, 156, 159, 161, 165}},
        {204, {152}},
        {238, {129, 131, 136, 144, 152}},
        {0, {129, 141, 143, 144, 157}},
    };
    // Unassigned codes hold negative values, so they can never raise this maximum.
    std::int32_t highest = 0;
    for (const auto& [charset, codes] : unassigned) {
        const auto table = GetCodePageUnicode(charset);
        std::vector<int> found;
        for (int code = 0; code < 256; ++code) {
            if (code < 128) {
                ASSERT_EQ(table[code], code);
            }
            if (table[code] < 0)
                found.push_back(code);
            highest = std::max(highest, table[code]);
        }
        // Codes are gathered in ascending order, so the expected lists must be ascending too. A
        // missing code fails as surely as an extra one.
        EXPECT_EQ(found, codes) << "charset " << charset;
    }
    EXPECT_EQ(highest, 8482);
}

TEST(CodePages, EncodingDifferences) {
    EXPECT_EQ(GetEncodingDifferences(0), "");
    // Searching backwards from position 0 can match only at the very start, which makes this a
    // prefix test.
    for (const std::int32_t charset : {1, 161, 162, 186, 238})
        EXPECT_EQ(GetEncodingDifferences(charset).rfind("[128 /Euro ", 0), 0u) << charset;
    const std::pair<std::int32_t, std::vector<std::string>> telling[] = {
        {1,
         {"[128 /Euro 130 /quotesinglbase", "/OE 142 /Zcaron 145 /quoteleft", "/Ydieresis /space",
          "/softhyphen", "/hyphen /registered", "/ydieresis]"}},
        {161, {"/Alphatonos", "/afii00208", "/Alpha", "/sigma1", "/Delta", "/Omega", "/mu"}},
        {162, {"/Idotaccent /Scedilla", "/dotlessi"}},
        {186, {"/daggerdbl 137 /perthousand", "/dieresis", "/Rcommaaccent", "/dotaccent]"}},
        {204, {"[128 /afii10051", "/afii10023", "/afii61352", "/afii10017", "/afii10097]"}},
        {238, {"/Tcaron", "/Tcommaaccent", "/dcroat"}},
    };
    for (const auto& [charset, parts] : telling) {
        const std::string text = GetEncodingDifferences(charset);
        for (const auto& part : parts) {
            // The one part that must be absent: code 173 goes by the name /hyphen, just before
            // /registered at 174.
            if (part == "/softhyphen")
                EXPECT_EQ(text.find(part), std::string::npos) << charset;
            else
                EXPECT_NE(text.find(part), std::string::npos) << charset << ": " << part;
        }
    }
    EXPECT_EQ(GetEncodingDifferences(204).substr(0, 16), "[128 /afii10051 ");
}

TEST(CodePages, DifferencesCoverEveryAssignedCode) {
    // Names plus code numbers must account for each assigned code exactly once, in order.
    for (const std::int32_t charset : {0, 161, 162, 186, 204, 238}) {
        // Charset 0 gives an empty text, so the text of charset 1 is checked against the table of
        // charset 0.
        const std::string text =
            charset == 0 ? GetEncodingDifferences(1) : GetEncodingDifferences(charset);
        ASSERT_EQ(text.front(), '[');
        ASSERT_EQ(text.back(), ']');
        const auto table = GetCodePageUnicode(charset);
        std::istringstream in(text.substr(1, text.size() - 2));
        std::string token;
        // No number has been read yet. A name standing before the first number fails the range
        // check below instead of indexing the table with -1.
        int code = -1;
        while (in >> token) {
            // A name belongs to the running code, which then moves on by one. In "[128 /Euro 130
            // /quotesinglbase" the name Euro is checked at 128, the code becomes 129, and the
            // number 130 skips it, so 129 must be unassigned.
            if (token[0] == '/') {
                ASSERT_GE(code, 128);
                ASSERT_LE(code, 255);
                EXPECT_GE(table[code], 0) << charset << " code " << code;
                EXPECT_EQ(token.substr(1), CodePageGlyphName(charset, code));
                ++code;
            } else {
                const int next = std::stoi(token);
                // Strictly greater: a number may only jump ahead, never repeat the position
                // already reached.
                EXPECT_GT(next, code) << charset;
                // The lower bound of 128 matters for the first number, when the code is still -1
                // and would index before the table.
                for (int c = std::max(code, 128); c < next; ++c)
                    EXPECT_LT(table[c], 0) << charset << " gap code " << c;
                code = next;
            }
        }
        // Codes after the last name must be unassigned as well, as 255 is in charset 161.
        for (; code < 256; ++code)
            EXPECT_LT(table[code], 0) << charset << " trailing code " << code;
    }
}

TEST(CodePages, Utf8Conversions) {
    struct Case {
        std::int32_t charset;
        std::string utf8;
        std::string bytes;
    };
    // Some plain letters are written as escapes because a hex escape takes in every hex digit that
    // follows: the "d" after F3 would join it, so it stands as 64.
    const Case cases[] = {
        {0, U8(u8"àèéìòù € § ®"), "\xE0\xE8\xE9\xEC\xF2\xF9 \x80 \xA7 \xAE"},
        {238, U8(u8"Łódź Świętochłowice"), "\xA3\xF3\x64\x9F \x8C\x77i\xEAtoch\xB3owice"},
        {204, U8(u8"Жёлтый №"), "\xC6\xB8\xEB\xF2\xFB\xE9 \xB9"},
        {161, U8(u8"Ωμέγα"), "\xD9\xEC\xDD\xE3\xE1"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Utf8ToCodePage(c.utf8, c.charset), c.bytes) << c.charset;
        EXPECT_EQ(CodePageToUtf8(c.bytes, c.charset), c.utf8) << c.charset;
    }
    // Characters outside the code page and malformed sequences become "?".
    const std::string polishL = U8(u8"Łx");
    EXPECT_EQ(Utf8ToCodePage(polishL, 0), "?x");
    // A lead byte cut off by the end of the text counts as one malformed unit.
    EXPECT_EQ(Utf8ToCodePage("a\xC3", 0), "a?");
    // Malformed input costs one "?" per byte, three here, while the well-formed two-byte C2 81
    // below gives a single one.
    EXPECT_EQ(Utf8ToCodePage("\xED\xA0\x80z", 0), "???z"); // encoded surrogate
    EXPECT_EQ(Utf8ToCodePage("\xC0\xAFz", 0), "??z");      // overlong "/"
    EXPECT_EQ(Utf8ToCodePage("\xC2\x81", 0), "?");         // C1 control: unassigned
    // In the other direction an unassigned byte becomes U+FFFD, not "?".
    EXPECT_EQ(CodePageToUtf8("\x81", 0), "\xEF\xBF\xBD");
}
