// Width tables of the standard families against the published sample values.
#include <gtest/gtest.h>

#include "pdf/font_metrics.h"

using namespace vorn::pdf;

namespace {

// Loads the width tables of the Times, Arial, Courier, Symbol and ZapfDingbats families into fresh
// FontRecords and compares code widths, line height, descent and font name with literal values.
// The styled loaders take the charset from the record and the style as an argument, so Loaded sets
// the charset before it calls one. Styles 0 to 3 double as the column index into the four expected
// widths of a row.
struct WidthRow {
    std::int32_t charset;
    int code;
    std::array<int, 4> widths; // regular, bold, italic, bold italic
};

// Starts from a new record on each call, so a width seen by a test comes from this loader run and
// not from an earlier family or style. The charset has to be in the record first, as the loader is
// told it in no other way.
FontRecord Loaded(void (*loader)(FontRecord&, std::int32_t), std::int32_t charset,
                  std::int32_t style) {
    FontRecord r;
    r.charset = charset;
    loader(r, style);
    return r;
}

} // namespace

TEST(FontMetrics, TimesSampleWidths) {
    const WidthRow rows[] = {
        {0, 32, {250, 250, 250, 250}},
        {0, 38, {778, 833, 778, 778}},
        {0, 43, {564, 570, 675, 570}},
        {0, 65, {722, 722, 611, 667}},
        {0, 97, {444, 500, 500, 500}},
        {0, 128, {500, 500, 500, 500}},
        {238, 38, {777, 833, 777, 777}},
        {238, 43, {563, 569, 674, 569}},
        {238, 163, {610, 666, 556, 610}},
        {204, 192, {722, 722, 610, 666}},
        {204, 255, {459, 541, 464, 515}},
        {161, 225, {523, 558, 524, 553}},
        // control codes, code 127 and unassigned codes
        {0, 0, {333, 333, 333, 333}},
        {238, 31, {333, 333, 333, 333}},
        {0, 127, {778, 778, 778, 778}},
        {0, 129, {778, 778, 778, 778}},
        {204, 152, {777, 777, 777, 777}},
        {161, 210, {777, 777, 777, 777}},
    };
    for (const auto& row : rows) {
        // Style 1 is bold, 2 italic and 3 both, the column order of WidthRow, so the counter
        // serves as loader argument and as index. Charset 238, code 38 expects 777 for style 0 and
        // 833 for style 1.
        for (int style = 0; style < 4; ++style) {
            const FontRecord r = Loaded(LoadTimesMetrics, row.charset, style);
            EXPECT_EQ(r.widths[row.code], row.widths[style])
                << "charset " << row.charset << " code " << row.code << " style " << style;
        }
    }
}

TEST(FontMetrics, ArialSampleWidths) {
    // The rows that are the same in every charset except for a Western / other pair.
    struct SharedRow {
        int code;
        std::array<int, 4> western, other;
    };
    const SharedRow shared[] = {
        {0, {272, 311, 259, 311}, {272, 311, 259, 311}},
        {31, {272, 311, 259, 311}, {272, 311, 259, 311}},
        {32, {278, 278, 278, 277}, {277, 277, 277, 277}},
        {33, {278, 333, 278, 333}, {277, 333, 277, 333}},
        {48, {556, 556, 556, 556}, {556, 556, 556, 556}},
        {57, {556, 556, 556, 556}, {556, 556, 556, 556}},
        {64, {1015, 975, 1015, 975}, {1015, 975, 1015, 975}},
        {65, {667, 722, 667, 722}, {666, 722, 666, 722}},
        {87, {944, 944, 944, 943}, {943, 943, 943, 943}},
        {105, {222, 278, 222, 277}, {222, 277, 222, 277}},
        {109, {833, 889, 833, 889}, {833, 889, 833, 889}},
        {127, {750, 750, 750, 750}, {750, 750, 750, 750}},
    };
    for (const std::int32_t charset : {0, 1, 255, 238, 204, 161, 162, 186}) {
        // The group comes from CharsetGroupOf itself, so this loop checks that the loaded table
        // agrees with the grouping. Code 32 in the regular style must give 278 for a Western
        // charset and 277 for another.
        const bool western = CharsetGroupOf(charset) == CharsetGroup::Western;
        for (const auto& row : shared) {
            for (int style = 0; style < 4; ++style) {
                const FontRecord r = Loaded(LoadArialMetrics, charset, style);
                EXPECT_EQ(r.widths[row.code], (western ? row.western : row.other)[style])
                    << "charset " << charset << " code " << row.code << " style " << style;
            }
        }
    }
    const WidthRow rows[] = {
        {0, 128, {556, 556, 556, 556}},   {238, 128, {556, 556, 556, 556}},
        {204, 136, {556, 556, 556, 556}}, {161, 128, {556, 556, 556, 556}},
        {204, 193, {656, -1, 650, -1}},   {238, 157, {375, -1, 354, -1}},
        {0, 233, {556, -1, -1, -1}},      {0, 129, {750, 750, 750, 750}},
    };
    for (const auto& row : rows) {
        for (int style = 0; style < 4; ++style) {
            // -1 marks a style without an expected value: the row for charset 204, code 193 checks
            // styles 0 and 2 only.
            if (row.widths[style] < 0)
                continue;
            EXPECT_EQ(Loaded(LoadArialMetrics, row.charset, style).widths[row.code],
                      row.widths[style])
                << "charset " << row.charset << " code " << row.code << " style " << style;
        }
    }
    // Where the code pages differ, one code carries different characters.
    const std::pair<int, std::array<int, 6>> perCharset[] = {
        {138, {667, 666, 1057, 750, 666, 750}},
        {185, {333, 556, 1072, 837, 333, 333}},
        {192, {667, 722, 666, 222, 666, 666}},
        {233, {556, 556, 558, 222, 556, 556}},
    };
    // Position i here belongs to column i of each widths array above, so reordering one needs the
    // same change in the other. Code 233 for charset 161 is column 3 and expects 222.
    const std::int32_t order[6] = {0, 238, 204, 161, 162, 186};
    for (const auto& [code, widths] : perCharset)
        for (int i = 0; i < 6; ++i)
            EXPECT_EQ(Loaded(LoadArialMetrics, order[i], 0).widths[code], widths[i])
                << "code " << code << " charset " << order[i];
}

TEST(FontMetrics, TenSpacesMeasureAsPublished) {
    // Widths are thousandths of the font size: ten spaces of 278 at size 10 make 10 * 278 * 10 /
    // 1000 = 27.8. The divisor is a double because an integer division would cut this to 27.
    const auto sum = [](const FontRecord& r) { return 10 * r.widths[32] * 10 / 1000.0; };
    EXPECT_DOUBLE_EQ(sum(Loaded(LoadArialMetrics, 0, 0)), 27.8);
    EXPECT_DOUBLE_EQ(sum(Loaded(LoadArialMetrics, 204, 0)), 27.7);
}

TEST(FontMetrics, SymbolAndZapfDingbats) {
    FontRecord s;
    LoadSymbolMetrics(s);
    EXPECT_EQ(s.baseFont, "Symbol");
    EXPECT_EQ(s.lineHeight, 1225);
    EXPECT_EQ(s.descent, -220);
    const std::pair<int, int> symbol[] = {
        {0, 332},  {29, 332},  {30, 600},  {31, 600},  {32, 250},  {33, 333},  {65, 722},
        {97, 631}, {127, 600}, {160, 600}, {161, 620}, {240, 600}, {254, 494}, {255, 600}};
    for (const auto& [code, width] : symbol)
        EXPECT_EQ(s.widths[code], width) << "Symbol code " << code;

    FontRecord z;
    LoadZapfDingbatsMetrics(z);
    EXPECT_EQ(z.baseFont, "ZapfDingbats");
    EXPECT_EQ(z.lineHeight, 1221);
    EXPECT_EQ(z.descent, -221);
    // Zero is an expected width here, for instance at codes 127, 160, 240 and 255, where Symbol
    // expects 600. One fallback width for both families would break one of them.
    const std::pair<int, int> zapf[] = {{0, 600},   {31, 600},  {32, 278}, {33, 974},  {127, 0},
                                        {128, 390}, {142, 0},   {160, 0},  {161, 732}, {212, 894},
                                        {240, 0},   {254, 918}, {255, 0}};
    for (const auto& [code, width] : zapf)
        EXPECT_EQ(z.widths[code], width) << "ZapfDingbats code " << code;
    // The run includes both ends, 29 codes; the table above expects 894 for code 212, which fixes
    // where it stops.
    for (int code = 183; code <= 211; ++code)
        EXPECT_EQ(z.widths[code], 788) << "ZapfDingbats code " << code;
}

TEST(FontMetrics, LoadersSetFamilyAndSuffix) {
    struct Case {
        void (*loader)(FontRecord&, std::int32_t);
        std::int32_t style;
        const char* baseFont;
        int lineHeight, descent;
    };
    // Style bit 4 changes neither table nor suffix: 5 is 4 + 1 and still gives Arial,Bold, and 7
    // is 4 + 2 + 1 and gives the bold italic name.
    const Case cases[] = {
        {LoadTimesMetrics, 0, "TimesNewRoman", 1107, -216},
        {LoadTimesMetrics, 4, "TimesNewRoman", 1107, -216}, // underline: regular table
        {LoadTimesMetrics, 7, "TimesNewRoman,BoldItalic", 1107, -216},
        {LoadArialMetrics, 1, "Arial,Bold", 1221, -221},
        {LoadArialMetrics, 2, "Arial,Italic", 1221, -221},
        {LoadArialMetrics, 5, "Arial,Bold", 1221, -221},
        {LoadCourierMetrics, 3, "CourierNew,BoldItalic", 1133, -300},
    };
    for (const auto& c : cases) {
        FontRecord r;
        // Set to the opposite of the expected outcome, so the check below fails unless the loader
        // itself clears the flag.
        r.trueType = true;
        c.loader(r, c.style);
        EXPECT_FALSE(r.trueType);
        EXPECT_EQ(r.baseFont, c.baseFont);
        EXPECT_EQ(r.lineHeight, c.lineHeight);
        EXPECT_EQ(r.descent, c.descent);
    }
    // Style 7 loads the bold italic table, style 4 the regular one.
    EXPECT_EQ(Loaded(LoadArialMetrics, 0, 7).widths, Loaded(LoadArialMetrics, 0, 3).widths);
    EXPECT_EQ(Loaded(LoadTimesMetrics, 0, 4).widths, Loaded(LoadTimesMetrics, 0, 0).widths);
    // Courier measures every code as 600 in every style.
    for (int style = 0; style < 4; ++style)
        for (const auto w : Loaded(LoadCourierMetrics, 238, style).widths)
            ASSERT_EQ(w, 600);
}
