// Rich text, run through pdfscript and read back with pdffonts, pdftotext -bbox, pdftoppm and
// qpdf: runs in the tags' fonts, lines of mixed sizes, backgrounds, and a tagged text carried on
// over several boxes with its open tags.
#include <gtest/gtest.h>

#include "pdf/extended/text_layout_tools.h"

using namespace textlayout;

namespace {

const char* const kTags = "SetTextTag \"b\" \"\" 0 1 0 \"\" \"\"\n"
                          "SetTextTag \"i\" \"\" 0 2 0 \"\" \"\"\n"
                          "SetTextTag \"big\" \"\" 20 -1 0 \"\" \"\"\n"
                          "SetTextTag \"t\" \"Times\" 0 -1 0 \"red\" \"\"\n"
                          "SetTextTag \"hl\" \"\" 0 -1 0 \"\" \"yellow\"\n";

TEST(RichText, TaggedWordsAreRunsInTheTagsFonts) {
    enginetest::TempDir dir;
    const std::string pdf = dir / "out.pdf";
    const std::string out = RunScript(dir, Begin(pdf) + "SetFont \"Arial\" 10\n" + kTags +
                                               "DrawTextRich 50 50 200 0 \"Hello <b>World</b>\"\n"
                                               "ShowRichLines\n"
                                               "DrawTextRich 50 100 200 0 \"Hello<b>World</b>\"\n"
                                               "ShowRichLines\n"
                                               "DrawTextRich 50 150 300 0 \"a <b>b <i>c</b> d</i> "
                                               "e</b> <t>f</t> <nope>g</nope>\"\n"
                                               "ShowRichLines\n" +
                                               End());
    const auto lines = Answers(out, "ShowRichLines");
    ASSERT_EQ(lines.size(), 3u) << out;
    // One space between the runs, counted once; the closing tag took it.
    EXPECT_NE(lines[0].find(" 1 10 -2.21"), std::string::npos) << lines[0];
    EXPECT_NE(lines[0].find("HI \"Hello \" \"World\""), std::string::npos) << lines[0];
    EXPECT_NE(lines[1].find("HI \"Hello\" \"World\""), std::string::npos) << lines[1];
    // A closing tag closes the innermost open one (c bold italic, d bold, e plain), a closing
    // with nothing open is dropped, and an unknown name stays text.
    EXPECT_NE(lines[2].find(" 6 10 -2.21"), std::string::npos) << lines[2];
    EXPECT_NE(lines[2].find("\"a \" \"b \" \"c \" \"d \" \"e \" \"f \" \"<nope>g</nope>\""),
              std::string::npos)
        << lines[2];
    EXPECT_EQ(FontNames(pdf), (std::vector<std::string>{"Arial", "Arial,Bold", "Arial,BoldItalic",
                                                        "TimesNewRoman"}));
    int status = 0;
    const std::string text = Shell("pdftotext -layout " + Q(pdf) + " -", &status);
    EXPECT_NE(text.find("Hello World"), std::string::npos) << text;
    EXPECT_NE(text.find("HelloWorld"), std::string::npos) << text;
    EXPECT_NE(text.find("a b c d e f <nope>g</nope>"), std::string::npos) << text;
    // "World" in bold right after "Hello" in the normal font, the red Times word in red.
    const std::string content = PageContent(dir, pdf);
    EXPECT_NE(content.find("/T+Arial,Bold 10 Tf \n1 0 0 -1 75.56 60 Tm\n(World) Tj"),
              std::string::npos)
        << content;
    EXPECT_NE(content.find("1 0 0 rg\nBT\n/T+TimesNewRoman 10 Tf"), std::string::npos);
    ExpectValid(pdf);
}

TEST(RichText, LinesTakeTheirTallestRunAndAlignAtTheBottom) {
    enginetest::TempDir dir;
    const std::string pdf = dir / "out.pdf";
    // Arial at 10 and 20 points: ascent parts 10 and 20, descents -2.21 and -4.42, text height
    // 36.63, which the box holds exactly.
    const std::string out = RunScript(dir, Begin(pdf) + "SetFont \"Arial\" 10\n" + kTags +
                                               "SetBoxStyle 1 0 0 2 0 2 15 0\n"
                                               "DrawTextRich 100 100 200 40.63 \"dieci "
                                               "<b>otto</b>\\r<big>venti</big> dieci\" 16 0\n"
                                               "ShowRichLines\n"
                                               "ShowPosition\n"
                                               "DrawTextRich 100 300 200 0 \"x <big>y</big>\" 4 0\n"
                                               "ShowPosition\n" +
                                               End());
    EXPECT_EQ(Answers(out, "DrawTextRich"), (std::vector<std::string>{"\"\"", "\"\""}));
    const auto lines = Answers(out, "ShowRichLines");
    ASSERT_EQ(lines.size(), 2u) << out;
    EXPECT_NE(lines[0].find(" 1 10 -2.21"), std::string::npos) << lines[0];
    EXPECT_NE(lines[1].find(" 1 20 -4.42"), std::string::npos) << lines[1];
    const auto words = Words(pdf);
    // Bottom aligned: the second baseline 4.42 above the area's bottom (140.63 - 2).
    EXPECT_NEAR(Find(words, "venti").yMax - 20 * 0.207, 138.63 - 4.42, 0.01);
    EXPECT_NEAR(Find(words, "otto").yMax - 10 * 0.207, 138.63 - 4.42 - 20 - 2.21, 0.01);
    // With Options 0 the position is the bottom of the last line drawn; centred, the line
    // is in the middle of the box.
    const auto positions = Answers(out, "ShowPosition");
    ASSERT_EQ(positions.size(), 2u);
    const auto y = [&](int i) { return std::stod(positions[i].substr(4)); };
    EXPECT_NEAR(y(0), 138.63, 1e-4);
    EXPECT_NEAR((Find(words, "x").xMin + Find(words, "y").xMax) / 2, 200, 0.01);
    EXPECT_NEAR(y(1), 302 + 24.42, 1e-4);
    ExpectValid(pdf);
}

TEST(RichText, SegmentsKeepTheLinesTallestAscent) {
    enginetest::TempDir dir;
    const std::string out = RunScript(dir, Begin(dir / "out.pdf") + "SetFont \"Arial\" 10\n" +
                                               "SetTextTag \"small\" \"\" 8 -1 0 \"\" \"\"\n"
                                               "SetTextTag \"big\" \"\" 20 -1 0 \"\" \"\"\n"
                                               "AddRichSegment 1 1 \"dieci \"\n"
                                               "AddRichSegment 1 2 \"otto\" small\n"
                                               "SetBoxStyle 2 0 0 0 0 0 15 0\n"
                                               "AddRichSegment 2 1 \"otto\" small\n"
                                               "AddRichSegment 2 2 \"venti\" big\n"
                                               "ShowRichLines\n"
                                               "AddRichSegment 0 1 \"x\"\n" +
                                               End());
    // Heights and descents of each run; line 2 at line spacing 2.
    EXPECT_EQ(Answers(out, "AddRichSegment"),
              (std::vector<std::string>{"12.210000038146973 -2.2100000381469727",
                                        "9.767999649047852 -1.7680000066757202",
                                        "19.535999298095703 -1.7680000066757202",
                                        "48.84000015258789 -4.420000076293945"}));
    // The 10-point run sets line 1, the 20-point run line 2; widths add up.
    const auto lines = Answers(out, "ShowRichLines");
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "36.683998107910156 0 10 -2.2100000381469727 -- \"dieci \" \"otto\"");
    EXPECT_EQ(lines[1].substr(lines[1].find(' ')),
              " 0 44.41999816894531 -4.420000076293945 -- \"otto\" \"venti\"");
    EXPECT_NE(out.find("Raised: 9 | Subscript out of range"), std::string::npos);
}

TEST(RichText, BackgroundIsPaintedBehindTheRun) {
    enginetest::TempDir dir;
    const std::string pdf = dir / "out.pdf";
    RunScript(dir, Begin(pdf) + "SetFont \"Arial\" 20\n" + kTags +
                       "DrawTextRich 100 100 300 0 \"prima <hl>MMMM</hl> dopo\" 1 1\n" + End());
    const auto words = Words(pdf);
    const Word marked = Find(words, "MMMM");
    // Under the baseline (a quarter line height reaches below it) and above the glyphs'
    // tops: yellow; around the other words: the white of the call's fill colour.
    const int mid = static_cast<int>((marked.xMin + marked.xMax) / 2);
    const PageImage image(dir, pdf);
    EXPECT_EQ(image.Pixel(mid, 124), "255 255 0");
    EXPECT_EQ(image.Pixel(mid, 102), "255 255 0");
    EXPECT_EQ(image.Pixel(static_cast<int>(Find(words, "dopo").xMax) + 5, 124), "255 255 255");
    // A glyph of the word itself is drawn over the background, in black.
    bool black = false;
    for (int y = 106; y < 118 && !black; ++y)
        black = image.Pixel(static_cast<int>(marked.xMin) + 2, y) == "0 0 0";
    EXPECT_TRUE(black);
    ExpectValid(pdf);
}

TEST(RichText, TaggedTextOverThreeBoxesKeepsItsTags) {
    const std::string source =
        "Il <b>grassetto comincia nella prima casella, prosegue nella seconda con altre parole "
        "ancora e arriva</b> fino alla <i>terza, dove si chiude</i> con caff\xC3\xA8 e "
        "\xE2\x82\xAC.";
    enginetest::TempDir dir;
    const std::string pdf = dir / "out.pdf";
    const std::string out = RunScript(dir, Begin(pdf) + "SetFont \"Arial\" 12\n" + kTags +
                                               "SetBoxStyle 1 20 5 5 5 5 15 0\n"
                                               "DrawTextRich 100 100 160 50 \"" +
                                               source +
                                               "\" 1 0\n"
                                               "EndPage\nBeginPage\n"
                                               "DrawTextRich 100 100 160 50 $ 1 0\n"
                                               "EndPage\nBeginPage\n"
                                               "DrawTextRich 100 100 160 50 $ 1 0\n" +
                                               End());
    const auto overflow = Answers(out, "DrawTextRich");
    ASSERT_EQ(overflow.size(), 3u) << out;
    // Each overflow reopens the tags that were open where it begins.
    EXPECT_EQ(overflow[0].rfind("\"\xC3\xBF\\x01\xC3\xBF\\x01\\x01", 0), 0u) << overflow[0];
    EXPECT_EQ(overflow[1].rfind("\"\xC3\xBF\\x01\xC3\xBF\\x01\xC3\xBF\\x01\\x01", 0), 0u)
        << overflow[1];
    EXPECT_EQ(overflow[2], "\"\"");

    std::string plain;
    for (std::size_t i = 0; i < source.size(); ++i) {
        if (source[i] == '<')
            i = source.find('>', i);
        else
            plain.push_back(source[i]);
    }
    std::string read;
    for (int page = 1; page <= 3; ++page) {
        const auto words = Words(pdf, page);
        ASSERT_FALSE(words.empty()) << "page " << page;
        read += (read.empty() ? "" : " ") + Joined(words);
        // The first box indents its first line; the continued ones do not.
        EXPECT_NEAR(words.front().xMin, page == 1 ? 125 : 105, 0.01) << page;
    }
    EXPECT_EQ(read, plain);
    // Bold on every page it reaches, in the font of the tag.
    const auto bold = [](const std::vector<std::string>& fonts) {
        return std::find(fonts.begin(), fonts.end(), "Arial,Bold") != fonts.end();
    };
    EXPECT_TRUE(bold(FontNames(pdf, 1)));
    EXPECT_TRUE(bold(FontNames(pdf, 2)));
    EXPECT_TRUE(bold(FontNames(pdf, 3)));
    ExpectValid(pdf);
}

TEST(RichText, DegenerateTextsAndBoxes) {
    enginetest::TempDir dir;
    const std::string pdf = dir / "out.pdf";
    const std::string out =
        RunScript(dir, Begin(pdf) + "SetFont \"Arial\" 10\n" + kTags +
                           "SetXY 7 8\n"
                           "DrawTextRich 50 50 100 0 \"   \" 1 0\n"
                           "ShowPosition\n"
                           // Not even the first line fits: nothing drawn, the whole text answered.
                           "DrawTextRich 50 100 100 5 \"<b>non</b> entra\" 1 0\n"
                           // A word wider than the box is cut into lines that fit.
                           "DrawTextRich 50 200 40 0 \"precipitevolissimevolmente\" 1 1\n"
                           // No room inside the margins.
                           "SetBoxStyle 1 0 30 0 30 0 15 0\n"
                           "DrawTextRich 50 300 50 0 \"x\" 1 0\n"
                           // Cleared tags leave the mark-up as text; the 256th tag is not defined.
                           "SetTextTag \"\" \"\" 0 0 0 \"\" \"\"\n"
                           "SetBoxStyle 1 0 0 0 0 0 15 0\n"
                           "DrawTextRich 50 400 300 0 \"<b>chiaro</b>\" 1 1\n" +
                           End());
    const auto answers = Answers(out, "DrawTextRich");
    ASSERT_EQ(answers.size(), 4u) << out;
    EXPECT_EQ(answers[0], "\"\"");
    EXPECT_EQ(answers[1], "\"<b>non</b> entra\"");
    EXPECT_EQ(answers[2], "\"\"");
    EXPECT_EQ(answers[3], "\"\"");
    EXPECT_EQ(Answers(out, "ShowPosition").at(0), "7 8");
    EXPECT_NE(out.find("Raised: 5 | Invalid procedure call or argument\n"
                       "Error: 5 | vbPDF.DrawTextRich | Invalid procedure call or argument\n"),
              std::string::npos)
        << out;
    const auto words = Words(pdf);
    std::string cut;
    for (const Word& w : words) {
        if (w.yMin > 190 && w.yMax < 300) {
            EXPECT_LE(w.xMax, 90.01) << w.text;
            cut += w.text;
        }
    }
    EXPECT_EQ(cut, "precipitevolissimevolmente");
    EXPECT_EQ(Find(words, "&lt;b&gt;chiaro&lt;/b&gt;").xMin, 50);
    for (const Word& w : words)
        EXPECT_NE(w.text, "entra");
    ExpectValid(pdf);
}

TEST(RichText, ATagsCharsetSelectsItsCodePage) {
    // Code page 1250 bytes of a Polish place name in a tag of charset 238 (Central
    // European), next to Western text.
    enginetest::TempDir dir;
    const std::string pdf = dir / "out.pdf";
    RunScript(dir,
              Begin(pdf) +
                  "SetFont \"Arial\" 12\n"
                  "SetTextTag \"ce\" \"Arial\" 0 -1 238 \"\" \"\"\n"
                  "DrawTextRich 50 50 300 0 \"caff\xC3\xA8 <ce>\\xA3\\xF3d\\x9F</ce> fine\" 1 1\n" +
                  End());
    int status = 0;
    const std::string text = Shell("pdftotext " + Q(pdf) + " -", &status);
    EXPECT_NE(text.find("caff\xC3\xA8 \xC5\x81\xC3\xB3"
                        "d\xC5\xBA fine"),
              std::string::npos)
        << text;
    // Two font objects of the same family: the Western one and the one of charset 238.
    EXPECT_EQ(FontNames(pdf), (std::vector<std::string>{"Arial", "Arial"}));
    ExpectValid(pdf);
}

TEST(RichText, TagTableHoldsAtMost255Tags) {
    enginetest::TempDir dir;
    const std::string pdf = dir / "out.pdf";
    std::string script = Begin(pdf) + "SetFont \"Arial\" 10\n";
    for (int i = 1; i <= 256; ++i)
        script += "SetTextTag \"t" + std::to_string(i) + "\" \"\" 0 1 0 \"\" \"\"\n";
    // Redefining an existing tag by name changes it in place.
    script +=
        std::string("SetTextTag \"t255\" \"\" 0 2 0 \"\" \"\"\n"
                    "DrawTextRich 50 50 400 0 \"<t255>obliquo</t255> <t256>tondo</t256>\" 1 1\n") +
        End();
    RunScript(dir, script);
    EXPECT_EQ(FontNames(pdf), (std::vector<std::string>{"Arial", "Arial,Italic"}));
    int status = 0;
    EXPECT_NE(Shell("pdftotext " + Q(pdf) + " -", &status).find("obliquo <t256>tondo</t256>"),
              std::string::npos);
    ExpectValid(pdf);
}

} // namespace
