// Text boxes, run through pdfscript and read back with pdftotext -bbox and qpdf: wrapping,
// alignment, ellipsis, frames, and a text carried on over several boxes.
#include <gtest/gtest.h>

#include "pdf/extended/text_layout_tools.h"

using namespace textlayout;

namespace {

// The words of the text, split at blanks, CR and LF.
std::vector<std::string> SourceWords(const std::string& utf8) {
    // Runs of separators give no empty words. Comparing single bytes is sound for UTF-8, where the
    // bytes of a multi-byte character are never equal to a blank, CR or LF.
    std::vector<std::string> words;
    std::string w;
    for (const char c : utf8) {
        if (c == ' ' || c == '\r' || c == '\n') {
            if (!w.empty())
                words.push_back(w);
            w.clear();
        } else {
            w.push_back(c);
        }
    }
    if (!w.empty())
        words.push_back(w);
    return words;
}

// The words whose boxes lie between the two page heights.
std::vector<Word> WordsBetween(const std::vector<Word>& words, double top, double bottom) {
    std::vector<Word> out;
    // Both edges must lie inside, so a word that straddles a limit belongs to neither box. The
    // order of the input is kept, which lets callers take front() as the first word of a box.
    for (const Word& w : words)
        if (w.yMin >= top && w.yMax <= bottom)
            out.push_back(w);
    return out;
}

TEST(TextBoxes, TextCarriedOverThreeBoxesJoinsBackToTheSource) {
    // Western code-page text (the driver converts it from UTF-8): the layout works on bytes.
    const std::string source =
        "Il caff\xC3\xA8 costa 2 \xE2\x82\xAC al banco e la qualit\xC3\xA0 \xC3\xA8 ottima."
        "\\r\\nSecondo paragrafo con parole abbastanza lunghe da andare a capo pi\xC3\xB9 volte "
        "nella casella stretta del modulo.\\r\\nTerzo: fine del testo, con l\xE2\x80\x99ultima "
        "riga.";
    enginetest::TempDir dir;
    const std::string pdf = dir / "out.pdf";
    // The style sets line spacing 1, a first-line indentation of 12, margins of 4 on each side and
    // a full frame. The $ stands for the text the previous box returned, so the three calls form a
    // chain and must stay in this order.
    const std::string out = RunScript(dir, Begin(pdf) +
                                               "SetFont \"Arial\" 10\n"
                                               "SetBoxStyle 1 12 4 4 4 4 15 0\n"
                                               "DrawTextBox 50 100 110 57 \"" +
                                               source +
                                               "\" 1 0\n"
                                               "DrawTextBox 50 200 110 57 $ 1 0\n"
                                               "DrawTextBox 50 300 110 57 $ 1 0\n" +
                                               End());
    const auto overflow = Answers(out, "DrawTextBox");
    ASSERT_EQ(overflow.size(), 3u) << out;
    // The answers are printed in quotes, so two quotes mean that no text was left over. The first
    // two boxes must overflow and the third must take the rest.
    EXPECT_NE(overflow[0], "\"\"");
    EXPECT_NE(overflow[1], "\"\"");
    EXPECT_EQ(overflow[2], "\"\"");

    // The source holds the breaks as the four typed characters of the script's escape, not as real
    // CR and LF, so SourceWords would not split there. Each pass removes one escape, which ends
    // the loop.
    std::string plain = source;
    for (std::size_t at; (at = plain.find("\\r\\n")) != std::string::npos;)
        plain.replace(at, 4, " ");
    const auto words = Words(pdf);
    std::vector<std::string> read;
    for (const Word& w : words)
        read.push_back(w.text);
    // Comparing the whole list in order catches a word lost, repeated or split where one box hands
    // over to the next.
    EXPECT_EQ(read, SourceWords(plain));

    // Four lines in a full box (57 less 8 holds 4 x 12.21), from its inner top.
    for (const double top : {100.0, 200.0, 300.0}) {
        const auto inBox = WordsBetween(words, top, top + 57);
        ASSERT_FALSE(inBox.empty());
        // The first line's lower edge: for the box at 100 that is 100 + 4 + 12.21 - 0.14 = 116.07.
        EXPECT_NEAR(inBox.front().yMax, top + 4 + 12.21 - 2.21 + 2.07, 0.01);
        double lowest = 0;
        for (const Word& w : inBox)
            lowest = std::max(lowest, w.yMax);
        // The third box holds what remains and need not be full, so its lowest line is not
        // checked. In the others the fourth line ends at top + 52.70.
        if (top < 300) {
            EXPECT_NEAR(lowest, top + 4 + 4 * 12.21 - 2.21 + 2.07, 0.01);
        }
    }
    // A box that continues a paragraph starts it without the indentation.
    for (int box = 0; box < 2; ++box) {
        // Box index 0 here is the second box on the page, at 200, and overflow[box] is the text
        // that went into it. A leading \x01 marks a paragraph begun in the box before: its text
        // starts at the margin, 50 + 4 = 54, while a new paragraph adds the indentation of 12 and
        // starts at 66.
        const double top = 200 + 100 * box;
        const double x = WordsBetween(words, top, top + 57).front().xMin;
        const bool continued = overflow[box].rfind("\"\\x01", 0) == 0;
        EXPECT_NEAR(x, continued ? 54 : 66, 0.01) << overflow[box];
    }
    ExpectValid(pdf);
}

TEST(TextBoxes, OverflowMarksTheContinuedParagraph) {
    enginetest::TempDir dir;
    const std::string pdf = dir / "out.pdf";
    // The first box has room for one line, and "alpha" fills it after the indentation of 10. The
    // rest comes back with the \x01 mark in front, the blank at the break dropped and the CR LF
    // kept. The second box, with height 0, takes as many lines as needed: "beta" continues at 20
    // without indentation, while "delta" opens a paragraph and is indented to 30.
    const std::string out =
        RunScript(dir, Begin(pdf) +
                           "SetFont \"Arial\" 10\n"
                           "SetBoxStyle 1 10 0 0 0 0 15 0\n"
                           "DrawTextBox 20 20 40 12 \"alpha beta gamma\\r\\ndelta\"\n"
                           "DrawTextBox 20 60 200 0 $\n" +
                           End());
    EXPECT_EQ(Answers(out, "DrawTextBox"),
              (std::vector<std::string>{"\"\\x01beta gamma\\r\\ndelta\"", "\"\""}));
    const auto words = Words(pdf);
    EXPECT_NEAR(Find(words, "alpha").xMin, 30, 0.01);
    EXPECT_NEAR(Find(words, "beta").xMin, 20, 0.01);
    EXPECT_NEAR(Find(words, "delta").xMin, 30, 0.01);
    ExpectValid(pdf);
}

TEST(TextBoxes, AlignmentPlacesLinesInTheBox) {
    const std::string text = "uno due tre quattro cinque sei sette otto nove dieci undici dodici";
    struct Case {
        int align;
        const char* what;
    } cases[] = {{1, "left"},           {2, "right"},   {4, "centre"}, {64, "justify"},
                 {66, "right+justify"}, {16, "bottom"}, {32, "middle"}};
    // One page per case.
    enginetest::TempDir dir;
    const std::string pdf = dir / "out.pdf";
    std::string script = Begin(pdf) + "SetFont \"Arial\" 10\n";
    // Begin has already opened the first page, so the first case must not open another. The
    // address comparison finds that case, and it works only because c is a reference into the
    // array.
    for (const Case& c : cases)
        script += std::string(&c == cases ? "" : "EndPage\nBeginPage\n") +
                  "DrawTextBox 100 100 120 100 \"" + text + "\" " + std::to_string(c.align) +
                  " 0\n";
    RunScript(dir, script + End());
    ExpectValid(pdf);
    int page = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto words = Words(pdf, ++page);
        ASSERT_EQ(words.size(), 12u);
        // Lines by baseline (yMax), each with its left and right edge.
        std::vector<std::pair<double, std::pair<double, double>>> lines;
        // Words whose lower edges differ by at most 0.5 share a line, far less than the 12.21
        // between lines. Words come left to right, so the latest one sets the line's right edge.
        for (const Word& w : words) {
            if (lines.empty() || std::abs(lines.back().first - w.yMax) > 0.5)
                lines.push_back({w.yMax, {w.xMin, w.xMax}});
            else
                lines.back().second.second = w.xMax;
        }
        ASSERT_GE(lines.size(), 3u);
        // From the top of a line, pitch + below leads to the lower edge of its words: 12.21 - 0.14
        // = 12.07.
        const double pitch = 12.21, below = 2.07 - 2.21;
        for (std::size_t i = 0; i < lines.size(); ++i) {
            const auto [l, r] = lines[i].second;
            const bool last = i + 1 == lines.size();
            switch (c.align) {
            case 1:
            case 16:
            case 32:
            case 66:
                EXPECT_NEAR(l, 100, 0.01);
                break;
            case 2:
                EXPECT_NEAR(r, 220, 0.01);
                break;
            case 4:
                EXPECT_NEAR((l + r) / 2, 160, 0.01);
                break;
            case 64:
                EXPECT_NEAR(l, 100, 0.01);
                // Justifying stretches every line but the last, which keeps its natural width and
                // so ends short of the edge at 220.
                if (!last)
                    EXPECT_NEAR(r, 220, 0.5);
                else
                    EXPECT_LT(r, 215);
                break;
            }
            // Right and justify together cancel out: the lines start at the left edge, as checked
            // above, and stay ragged on the right.
            if (c.align == 66 && !last) {
                EXPECT_LT(r, 219.5);
            }
        }
        const double first = lines.front().first, n = static_cast<double>(lines.size());
        // Bottom alignment puts the last line at the box's end, 200. In the middle, a block of n
        // lines starts at 150 - n x pitch / 2 and its first line ends one pitch lower, hence the
        // factor 2 - n: three lines give 150 - 6.105 - 0.14 = 143.755.
        if (c.align == 16)
            EXPECT_NEAR(lines.back().first, 200 + below, 0.01);
        else if (c.align == 32)
            EXPECT_NEAR(first, 150 + pitch / 2 * (2 - n) + below, 0.01);
        else
            EXPECT_NEAR(first, 100 + pitch + below, 0.01);
    }
}

TEST(TextBoxes, NarrowedAndFittedParagraphsStayOnOneLine) {
    enginetest::TempDir dir;
    const std::string pdf = dir / "out.pdf";
    // Option 128 narrows a paragraph that is too wide, 256 widens a short one and 512 cuts it with
    // an ellipsis. The boxes are 80 wide from x 100, so a fitted line ends at 180. Height 0 lets
    // both paragraphs of a box be drawn.
    const std::string out = RunScript(
        dir, Begin(pdf) +
                 "SetFont \"Arial\" 10\n"
                 "DrawTextBox 100 100 80 0 \"questa riga non sta nella casella\\rbreve\" 128 1\n"
                 "DrawTextBox 100 200 80 0 \"allargata\" 256 1\n"
                 "DrawTextBox 100 300 80 0 \"tagliata con i puntini\\rseconda riga lunga\" 512 0\n"
                 "ShowPosition\n" +
                 End());
    const auto words = Words(pdf);
    // Narrowed to the width (horizontal scaling), the short paragraph left as it is.
    EXPECT_NEAR(Find(words, "questa").xMin, 100, 0.01);
    EXPECT_NEAR(Find(words, "casella").xMax, 180, 0.1);
    // Equal lower edges for the first and last word show that the paragraph was squeezed into one
    // line, not wrapped.
    EXPECT_NEAR(Find(words, "casella").yMax, Find(words, "questa").yMax, 0.01);
    EXPECT_LT(Find(words, "breve").xMax, 130);
    // Widened.
    EXPECT_NEAR(Find(words, "allargata").xMax, 180, 0.1);
    // Cut with the ellipsis, nothing returned, the second paragraph drawn below.
    EXPECT_EQ(Answers(out, "DrawTextBox"), (std::vector<std::string>{"\"\"", "\"\"", "\"\""}));
    const Word cut = Find(words, "seconda");
    EXPECT_LE(words.back().xMax, 180.01);
    // The ellipsis is one character but three bytes in UTF-8, hence the 3.
    EXPECT_EQ(words.back().text.substr(words.back().text.size() - 3), "\xE2\x80\xA6");
    EXPECT_GT(cut.yMin, Find(words, "tagliata").yMax);
    const std::string content = PageContent(dir, pdf);
    // Tz is PDF's horizontal scaling operator; finding it right before a string shows that the fit
    // comes from scaling the glyphs.
    EXPECT_NE(content.find(" Tz ("), std::string::npos);
    ExpectValid(pdf);
}

TEST(TextBoxes, LongWordsEndInTheEllipsisAndABoxTooNarrowIsRefused) {
    enginetest::TempDir dir;
    const std::string pdf = dir / "out.pdf";
    const std::string out =
        RunScript(dir, Begin(pdf) +
                           "SetFont \"CourierNew\" 10\n"
                           "DrawTextBox 100 100 60 0 \"abcdefghijklmnopqrstuvwxyz0123 ok\" 1 1\n"
                           "DrawTextBox 100 200 5.9 0 \"x\" 1 0\n"
                           "SetBoxStyle 1 0 40 0 40 0 15 0\n"
                           "DrawTextBox 100 300 60 0 \"y\" 1 0\n" +
                           End());
    // Courier: 6 points a character; 60 points hold nine characters and the ellipsis.
    const auto words = Words(pdf);
    // Two words mean that "x" and "y" were never drawn. The rest of the long word is dropped, not
    // carried to the next line, where "ok" follows on its own.
    ASSERT_EQ(words.size(), 2u) << out;
    EXPECT_EQ(words[0].text, "abcdefghi\xE2\x80\xA6");
    EXPECT_NEAR(words[0].xMax, 160, 0.01);
    EXPECT_EQ(words[1].text, "ok");
    // Narrower than the ellipsis, or no room inside the margins: refused, nothing drawn.
    const std::string refused =
        "Raised: 5 | Invalid procedure call or argument\n"
        "Error: 5 | vbPDF.DrawTextBox | Invalid procedure call or argument\n";
    // The first call answers with no overflow, and both refusals follow it directly. The width 5.9
    // is less than the 6 points of the ellipsis; the margins of 40 + 40 exceed the width of 60.
    EXPECT_NE(out.find("DrawTextBox: \"\"\n" + refused + refused), std::string::npos) << out;
    // The drawn box passes 1 as its last argument and so has no frame, while the refused ones pass
    // 0 and would have one. A rectangle here would mean that a refused box left its frame behind.
    EXPECT_EQ(PageContent(dir, pdf).find(" re"), std::string::npos);
    ExpectValid(pdf);
}

TEST(TextBoxes, GeometryFrameAndPosition) {
    enginetest::TempDir dir;
    const std::string pdf = dir / "out.pdf";
    // The last box leaves out the style's margins above and below: its top is 842 - 30 = 812 and
    // its lower edge 812 - 2 x 12.21 = 787.58. The long fraction is that value in single
    // precision.
    const std::string out = RunScript(dir, Begin(pdf) +
                                               "SetMargins 10 10 10 10 False\n"
                                               "SetFont \"Arial\" 10\n"
                                               "SetBoxStyle 1 0 3 2 3 2 15 0\n"
                                               "DrawTextBox 20 30 0 0 \"una\\rdue\" 1 0\n"
                                               "ShowLastRect\n"
                                               "ShowPosition\n"
                                               "DrawTextBox 20 100 50 40 \"\" 1 0\n"
                                               "ShowPosition\n"
                                               "DrawTextBox 20 200 50 40 \"\\r\" 1 1\n"
                                               "ShowPosition\n"
                                               "SetBoxStyle 2 0 0 0 0 0 15 0\n"
                                               "DrawTextBox 20 300 50 0 \"a b\" 1 1\n"
                                               "ShowPosition\n" +
                                               End());
    // Width 0 runs to the right margin: 596 - 10 - 10 - 20 = 556; the block two lines high.
    // The last box is in page space (the margins not counted).
    EXPECT_EQ(Answers(out, "ShowLastRect").at(0), "20 812 576 787.5800170898438");
    const auto positions = Answers(out, "ShowPosition");
    ASSERT_EQ(positions.size(), 4u);
    // Framed: below the box (2 x 12.21 + 2 + 2); the empty text keeps the given height.
    const auto y = [&](int i) { return std::stod(positions[i].substr(3)); };
    for (const auto& p : positions)
        EXPECT_EQ(p.substr(0, 3), "20 ");
    // 30 + 24.42 + 4 = 58.42.
    EXPECT_NEAR(y(0), 58.42, 1e-4);
    EXPECT_EQ(positions[1], "20 140");
    // Unframed: below the lines, a CR alone giving two; at line spacing 2 "a b" one line.
    EXPECT_NEAR(y(2), 224.42, 1e-4);
    // One line at spacing 2 is as high as two at spacing 1: 300 + 24.42.
    EXPECT_NEAR(y(3), 324.42, 1e-4);
    // One frame of the computed height, in the content's coordinates (margins translated).
    const std::string content = PageContent(dir, pdf);
    EXPECT_NE(content.find("20 30 556 28.42 re\nS"), std::string::npos) << content;
    // The second search starts after the first rectangle and must find nothing: the box with empty
    // text moves the position but gets no frame, although it asks for one.
    EXPECT_EQ(content.find(" re\n", content.find(" re\n") + 1), std::string::npos);
    ExpectValid(pdf);
}

} // namespace
