// Text settings and flowing text, run through pdfscript and read back with pdftotext -bbox and
// qpdf: raised and lowered text, spacing and scaling, line-by-line text, circular text.
#include <gtest/gtest.h>

#include <cmath>

#include "pdf/extended/text_layout_tools.h"

using namespace textlayout;

namespace {

// Each WriteText passes a mode and a percentage: 1 raises, 2 lowers, 3 only shrinks and 0 ignores
// the percentage. The sizes must come out as 10, 6, 6, 5, 10. If the size were not put back after
// each call, "sub" would be 60 percent of 6, which is 3.6, instead of 6.
TEST(TextSettings, SuperscriptAndSubscriptSitOnTheirBaselinesAndRestoreTheSize) {
    enginetest::TempDir dir;
    const std::string pdf = dir / "out.pdf";
    const std::string out = RunScript(dir, Begin(pdf) +
                                               "SetFont \"Arial\" 10\n"
                                               "SetXY 50 100\n"
                                               "WriteText \"Base \"\n"
                                               "WriteText \"sup \" 1 60\n"
                                               "WriteText \"sub \" 2 60\n"
                                               "WriteText \"small \" 3 50\n"
                                               "WriteText \"plain\" 0 20\n"
                                               "ShowPosition\n" +
                                               End());
    // Arial: line height 1221, descent -221. Raised by 6.105 - 1.326, lowered by 16 x 0.221.
    const std::string content = PageContent(dir, pdf);
    EXPECT_EQ(LinesStarting(content, "/T+Arial"),
              (std::vector<std::string>{"/T+Arial 10 Tf ", "/T+Arial 6 Tf ", "/T+Arial 6 Tf ",
                                        "/T+Arial 5 Tf ", "/T+Arial 10 Tf "}));
    // Text positions and other matrices can both begin with "1 0 0 -1 ", so only the lines ending
    // in " Tm" are kept, one for each WriteText.
    std::vector<std::string> tm;
    for (const std::string& line : LinesStarting(content, "1 0 0 -1 "))
        if (line.size() > 3 && line.substr(line.size() - 3) == " Tm")
            tm.push_back(line);
    ASSERT_EQ(tm.size(), 5u) << content;
    // Y grows downwards here, so raised text has the smaller value: 100 - (6.105 - 1.326) =
    // 95.221. The lowered text uses both sizes, (10 + 6) x 0.221 = 3.536, which gives 103.536.
    const double ys[] = {100, 95.221, 103.536, 100, 100};
    for (std::size_t i = 0; i < 5; ++i) {
        // The line ends in "y Tm". Starting the backward search four characters from the end skips
        // the blank before "Tm" and finds the one before y; stod then stops at the blank after the
        // number.
        const std::string y = tm[i].substr(tm[i].rfind(' ', tm[i].size() - 4) + 1);
        EXPECT_NEAR(std::stod(y), ys[i], 1e-9) << tm[i];
    }
    // X is past the last text, Y is the line's baseline again.
    const auto words = Words(pdf);
    const Word plain = Find(words, "plain");
    // The first five characters of the number are compared, cut off and not rounded, because the
    // box that pdftotext reports and the position that the engine prints need not agree in the
    // later digits.
    EXPECT_NE(out.find("ShowPosition: " + std::to_string(plain.xMax).substr(0, 5)),
              std::string::npos)
        << out;
    EXPECT_NE(out.find(" 100\n"), std::string::npos) << out;
    // Read back: the raised word's box lies above the base word's, the lowered one below.
    const Word base = Find(words, "Base"), sup = Find(words, "sup"), sub = Find(words, "sub");
    // With a descent of 0.221 the bottom of "Base" is near 102.21, that of "sup" near 96.55 and
    // that of "sub" near 104.86. The margins of 4 and 2 points leave room for a reader that
    // measures boxes a little differently.
    EXPECT_LT(sup.yMax, base.yMax - 4);
    EXPECT_GT(sub.yMax, base.yMax + 2);
    EXPECT_NEAR(sup.xMin, base.xMax + 2.78, 0.05); // after "Base " at 10 points
    ExpectValid(pdf);
}

TEST(TextSettings, SpacingAndScalingAreWrittenAndMeasured) {
    struct Case {
        const char* scale; // SetScale arguments
        // Points per user unit: 1 when the scale is points, 72 / 25.4 when it is millimetres.
        // Spacings are given in points in both cases, so the expected differences in width are
        // divided by k, for example 6 / 2.8346 = 2.117.
        double k;
    } cases[] = {{"0", 1}, {"2", 2.8346455}};
    for (const Case& c : cases) {
        enginetest::TempDir dir;
        const std::string pdf = dir / "out.pdf";
        const std::string out = RunScript(dir, Begin(pdf) + "SetScale " + c.scale +
                                                   "\nSetFont \"Arial\" 10\n"
                                                   "GetTextWidth \"a b c d\"\n"
                                                   "SetWordSpacing 2\n"
                                                   "GetTextWidth \"a b c d\"\n"
                                                   "SetCharSpacing 0.5\n"
                                                   "GetTextWidth \"a b c d\"\n"
                                                   "SetTextHorizontalScaling 50\n"
                                                   "GetTextWidth \"a b c d\"\n" +
                                                   End());
        // The settings add up: the second width has word spacing, the third has character spacing
        // as well, and the fourth has both plus the horizontal scaling. Each check therefore
        // compares a width with the one just before it.
        const auto widths = LinesStarting(out, "GetTextWidth: ");
        ASSERT_EQ(widths.size(), 4u) << out;
        // The prefix "GetTextWidth: " is 14 characters long, so the number begins right after it.
        const auto value = [&](int i) { return std::stod(widths[i].substr(14)); };
        // Three spaces: 6 points more; seven characters: 3.5 points more; then halved.
        EXPECT_NEAR(value(1) - value(0), 6 / c.k, 1e-4);
        EXPECT_NEAR(value(2) - value(1), 3.5 / c.k, 1e-4);
        // Horizontal scaling covers the spacings as well as the glyphs, so the whole measured
        // width halves, not just the part that comes from the font.
        EXPECT_NEAR(value(3), value(2) / 2, 1e-4);
        const std::string content = PageContent(dir, pdf);
        // The script only measures and draws no text, so these operators come from the setters
        // themselves. Their operands are the same under both scales, because spacing is not
        // converted from user units.
        EXPECT_EQ(LinesStarting(content, "2 Tw").size(), 1u);
        EXPECT_EQ(LinesStarting(content, "0.5 Tc").size(), 1u);
        EXPECT_EQ(LinesStarting(content, "50 Tz").size(), 1u);
        ExpectValid(pdf);
    }
}

TEST(TextSettings, TextModeIsA16BitValue) {
    enginetest::TempDir dir;
    const std::string pdf = dir / "out.pdf";
    const std::string out = RunScript(dir, Begin(pdf) +
                                               "SetTextMode 2\n"
                                               "SetTextMode 32768\n"
                                               "SetTextMode -32769\n"
                                               "SetTextMode 7\n" +
                                               End());
    // 32768 and -32769 are the first values beyond each end of the 16-bit range. Comparing the
    // whole output also shows that the accepted modes print nothing and that the script carries on
    // after an error.
    EXPECT_EQ(out, "BeginDoc: " + pdf +
                       "\nBeginPage: 1\n"
                       "Raised: 6 | Overflow\nError: 6 | vbPDF.SetTextMode | Overflow\n"
                       "Raised: 6 | Overflow\nError: 6 | vbPDF.SetTextMode | Overflow\n");
    const std::string content = PageContent(dir, pdf);
    // One line for each accepted mode: a rejected call must neither write its own value nor repeat
    // the mode that was set before it.
    EXPECT_EQ(LinesStarting(content, "2 Tr").size(), 1u);
    EXPECT_EQ(LinesStarting(content, "7 Tr").size(), 1u);
    EXPECT_EQ(content.find("32768"), std::string::npos);
    ExpectValid(pdf);
}

TEST(TextSettings, LinesFollowEachOtherAtTheLineHeight) {
    enginetest::TempDir dir;
    const std::string pdf = dir / "out.pdf";
    const std::string out = RunScript(dir, Begin(pdf) +
                                               "SetMargins 20 20 30 30 False\n"
                                               "SetFontSize 12\n"
                                               "SetFont \"Times\"\n"
                                               "SetXY 40 100\n"
                                               "WriteTextLn \"first\"\n"
                                               "WriteTextLn \"second\"\n"
                                               "ShowPosition\n"
                                               "GetTextHeight\n"
                                               "SetBoxStyle 1.5 0 0 0 0 0 15 0\n"
                                               "WriteTextLn \"third\"\n"
                                               "WriteTextLn \"fourth\"\n" +
                                               End());
    const auto words = Words(pdf);
    // SetXY counts from the left margin, so "first" starts at 20 + 40 = 60. WriteTextLn then
    // returns to x 0, which is 20 on the page and 0 in ShowPosition.
    const Word first = Find(words, "first"), second = Find(words, "second");
    // SetFontSize's 12 points hold for SetFont without a size; the second line starts at the
    // left margin, one line height lower.
    const auto height = LinesStarting(out, "GetTextHeight: ");
    ASSERT_EQ(height.size(), 1u) << out;
    // GetTextHeight ran before SetBoxStyle, so this is the plain line height. Both words have the
    // same font and size, which makes the distance between their box bottoms equal to the distance
    // between their baselines.
    EXPECT_NEAR(second.yMax - first.yMax, std::stod(height[0].substr(15)), 0.01);
    // The box style's line spacing stretches the move to the next line.
    EXPECT_NEAR(Find(words, "fourth").yMax - Find(words, "third").yMax,
                1.5 * std::stod(height[0].substr(15)), 0.01);
    EXPECT_NEAR(first.xMin, 60, 0.01);
    EXPECT_NEAR(second.xMin, 20, 0.01);
    EXPECT_NE(out.find("ShowPosition: 0 "), std::string::npos) << out;
    ExpectValid(pdf);
}

TEST(TextSettings, CircularTextTurnsEachCharacterAroundTheCentre) {
    enginetest::TempDir dir;
    const std::string pdf = dir / "out.pdf";
    const std::string out = RunScript(dir, Begin(pdf) +
                                               "SetFont \"CourierNew\" 20\n"
                                               "DrawTextCircular 300 400 100 \"XYZ\" 270 4\n"
                                               "ShowLastRect\n"
                                               "ShowPosition\n"
                                               "DrawTextCircular 100 100 30 \"\" 0 0\n"
                                               "ShowLastRect\n"
                                               "ShowPosition\n"
                                               "DrawTextCircular 100 100 0 \"AB\" 0 0\n" +
                                               End());
    // The rectangle is the square around the circle, in page coordinates that grow upwards from
    // the bottom of a page 842 high: x 300 - 100 and 300 + 100, y 842 - 300 = 542 and 842 - 500 =
    // 342.
    EXPECT_NE(out.find("ShowLastRect: 200 542 400 342\nShowPosition: 300 400\n"), std::string::npos)
        << out;
    // The empty text draws nothing but records the square and moves to the centre.
    EXPECT_NE(out.find("ShowLastRect: 70 772 130 712\nShowPosition: 100 100\n"), std::string::npos)
        << out;
    // Only the call with radius 0 fails. The angle of a character is its width divided by the
    // radius, 12 / 100 = 0.12 radians or 6.875 degrees for this font, and that has no value at
    // radius 0.
    EXPECT_NE(out.find("Raised: 11 | Division by zero"), std::string::npos) << out;
    // Three spaces, two of them turned: the middle one (at 270 degrees) not at all.
    const std::string content = PageContent(dir, pdf);
    // Each character of "XYZ" is drawn in a saved graphics state of its own. The count of three
    // also shows that neither the empty text nor the failed call leaves a q or Q behind.
    EXPECT_EQ(LinesStarting(content, "q").size(), 3u);
    EXPECT_EQ(LinesStarting(content, "Q").size(), 3u);
    EXPECT_EQ(LinesStarting(content, "1 0 0 1 ").size(), 3u);
    // A turned character has a matrix that starts with its cosine, cos 6.875 degrees = 0.993, so
    // its line begins with "0.". The untouched middle character has no such line.
    const auto turns = LinesStarting(content, "0.");
    EXPECT_EQ(turns.size(), 2u) << content;
    // Courier: 600 per character, 12 points at 20; 100 points of radius: 6.875 degrees each.
    const auto words = Words(pdf);
    // The word is laid symmetrically over the top of the circle (page y 842 - 400 - 100).
    const Word w = Find(words, "XYZ");
    // pdftotext measures y downwards, so the top of the circle is at 400 - 100 = 300. The word's
    // box must be centred on x 300 and reach across that height, with glyphs above it and descent
    // below.
    EXPECT_NEAR((w.xMin + w.xMax) / 2, 300, 0.05);
    EXPECT_LT(w.yMin, 300);
    EXPECT_GT(w.yMax, 300);
    ExpectValid(pdf);
}

} // namespace
