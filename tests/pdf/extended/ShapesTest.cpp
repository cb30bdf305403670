// Transforms and shapes through pdfscript: the exact path operators in the page content as qpdf
// decodes it, the painting word, the position and last box the shapes leave, refused argument
// edge cases, and rendered pixels.
#include <gtest/gtest.h>

#include "drawing_test_tools.h"

using namespace vorn::pdf::test;

namespace {

// Tests of one drawing call Draw, which leaves the file in pdf and the script's answers in output
// for later checks; the table-driven tests hand dir to DrawPages instead. Each test gets a fresh
// fixture, so nothing carries over.
class Shapes : public ::testing::Test {
protected:
    void SetUp() override { RequireTools(); }
    // A one-page document drawn by the script lines; answers the page content after the
    // page's own first line (the flip onto PDF's page space).
    std::string Draw(const std::string& lines) {
        pdf = dir / "out.pdf";
        output = RunPdfScript(dir, "BeginDoc \"" + pdf.string() + "\"\nBeginPage\n" + lines +
                                       "\nEndDoc\n");
        ExpectQpdfClean(pdf);
        std::string content = PageContent(pdf, 1);
        // The page's flip has a blank after cm, while AxisScaling and the other transforms end the
        // line right after it, so the search cannot stop at a transform the script asked for. The
        // 5 skipped characters are the search text itself.
        const auto flip = content.find(" cm \n");
        return flip == std::string::npos ? content : content.substr(flip + 5);
    }
    TempDir dir{"shapes"};
    // Each Draw overwrites this and output, so checks on one drawing must come before the next
    // Draw.
    std::filesystem::path pdf;
    std::string output;
};

TEST_F(Shapes, PaintingWordGivesItsOperator) {
    struct Case {
        int options;
        const char* op;
    };
    // The options are bits: 1 drops the stroke, 2 closes the path, 4 fills by the even-odd rule,
    // 128 puts the clipping W first. So 6 is 4 + 2 and gives "b*", and 132 is 128 + 4 and gives "W
    // B*". 7 paints like 5 because filling closes the path anyway.
    const Case cases[] = {{5, "f*"}, {7, "f*"}, {6, "b*"},     {4, "B*"},      {2, "h S"}, {3, "h"},
                          {0, "S"},  {1, ""},   {132, "W B*"}, {130, "W h S"}, {64, "S"}};
    std::vector<std::string> calls;
    for (const Case& c : cases)
        calls.push_back("MoveTo 0 0\nPaintPath " + std::to_string(c.options));
    const auto runs = DrawPages(dir, dir / "cases.pdf", calls);
    for (std::size_t i = 0; i < runs.size(); ++i)
        EXPECT_EQ(runs[i].content, "\n0 0 m\n" + std::string(cases[i].op) + "\n")
            << cases[i].options;
}

TEST_F(Shapes, RectanglesPlainRoundedAndClamped) {
    struct Case {
        const char* call;
        const char* want;
    };
    // The last three arguments are options, sides and radius. In the sides word 1 is left, 2
    // right, 4 top and 8 bottom; 16, 32, 64 and 128 round the top-left, top-right, bottom-right
    // and bottom-left corners, so 79 is 15 + 64. Control points sit 0.55 of the radius along the
    // corner: 95 + 5 x 0.55 = 97.75.
    const Case cases[] = {
        {"DrawRect 10 20 30 40 0 15 0", "\n10 20 30 40 re\nS\n"},
        {"DrawRect 0 0 100 50 0 255 5",
         "\n5 0 m\n95 0 l\n97.75 0 100 2.25 100 5 c\n100 45 l\n100 47.75 97.75 50 95 50 c\n5 50 l\n"
         "2.25 50 0 47.75 0 45 c\n0 5 l\n0 2.25 2.25 0 5 0 c\n\nS\n"},
        // Radius above half the width: half the width (top-right corner rounded).
        {"DrawRect 0 0 10 100 5 47 20",
         "\n0 0 m\n5 0 l\n7.75 0 10 2.25 10 5 c\n10 100 l\n0 100 l\n0 0 l\n\nf*\n"},
        // All sides, radius only where a corner bit is set (bottom-right).
        {"DrawRect 0 0 100 50 4 79 5",
         "\n0 0 m\n100 0 l\n100 45 l\n100 47.75 97.75 50 95 50 c\n0 50 l\n0 0 l\n\nB*\n"},
        // Nothing asked for: nothing painted.
        {"DrawRect 0 0 100 50 0 0 0", "\n"},
        // Top and bottom only, filled: the fill, then two strokes.
        {"DrawRect 0 0 100 50 4 12 0", "\n0 0 m\n100 0 l\n100 50 l\n0 50 l\n0 0 l\n\nf*\n0 0 "
                                       "m\n100 0 l S\n100 50 m\n0 50 l S\n\n"},
        // Left side with its rounded corner, no fill: the outline is dropped unpainted.
        {"DrawRect 0 0 100 50 2 129 5",
         "\n0 0 m\n100 0 l\n100 50 l\n5 50 l\n2.25 50 0 47.75 0 45 c\n0 0 l\n\nn\n"
         "5 50 m\n2.25 50 0 47.75 0 45 c S\n0 45 m\n0 0 l S\n\n"},
        // Sides without a fill word: no outline at all.
        {"DrawRect 0 0 100 50 0 3 0", "\n100 0 m\n100 50 l S\n0 50 m\n0 0 l S\n\n"},
    };
    const auto runs = DrawPages(dir, dir / "cases.pdf", Calls(cases));
    for (std::size_t i = 0; i < runs.size(); ++i)
        EXPECT_EQ(runs[i].content, cases[i].want) << cases[i].call;
}

TEST_F(Shapes, SelectedSidesRenderAloneOverTheFill) {
    Draw("SetColorFill \"Red\"\nSetLineWidth 6\nDrawRect 100 100 200 100 4 12 0\n"
         "DrawRect 100 300 200 100 2 12 0\n");
    const Raster r = RenderPage(dir, pdf, 1);
    EXPECT_TRUE(Near(r.At(200, 150), {255, 0, 0})) << "filled";
    EXPECT_TRUE(Near(r.At(200, 100), {0, 0, 0}, 60)) << "top stroked";
    EXPECT_TRUE(Near(r.At(200, 200), {0, 0, 0}, 60)) << "bottom stroked";
    EXPECT_TRUE(Near(r.At(100, 150), {255, 0, 0}, 60)) << "left side not stroked";
    // A 6-point stroke centred on the edge at 300 would reach in to 297, so a stroked side would
    // show black at 298.
    EXPECT_TRUE(Near(r.At(298, 150), {255, 0, 0}, 60)) << "right side not stroked";
    // Without the fill bit the sides not asked for stay blank.
    EXPECT_TRUE(Near(r.At(200, 300), {0, 0, 0}, 60));
    EXPECT_TRUE(Near(r.At(100, 350), {255, 255, 255}, 60));
    EXPECT_TRUE(Near(r.At(300, 350), {255, 255, 255}, 60));
    EXPECT_TRUE(Near(r.At(200, 350), {255, 255, 255}, 60));
}

TEST_F(Shapes, EllipsesCirclesAndTheirBoxes) {
    // Control points use a factor of about 0.5523 of each radius: 100 + 50 x 0.5523 = 127.614
    // across, 100 - 25 x 0.5523 = 86.193 down.
    EXPECT_EQ(Draw("DrawEllipse 100 100 50 25 0\nLastRect\nPosition"),
              "\n150 100 m\n150 86.193 127.614 75 100 75 c\n72.386 75 50 86.193 50 100 c\n"
              "50 113.807 72.386 125 100 125 c\n127.614 125 150 113.807 150 100 c\nS\n");
    // The box is measured from the bottom of the 842-point page: the ellipse's top at 75 becomes
    // 767, its bottom at 125 becomes 717.
    EXPECT_NE(output.find("LastRect: 50 767 150 717\nPosition: 100 100\n"), std::string::npos)
        << output;
    Draw("SetColorFill \"Blue\"\nDrawCircle 200 200 50 5\n");
    const Raster r = RenderPage(dir, pdf, 1);
    EXPECT_TRUE(Near(r.At(200, 200), {0, 0, 255}));
    EXPECT_TRUE(Near(r.At(245, 200), {0, 0, 255}));
    EXPECT_TRUE(Near(r.At(160, 160), {255, 255, 255})) << "outside the circle, inside its box";
}

TEST_F(Shapes, ArcsStepByQualityAndPiesCloseAtTheCentre) {
    struct Case {
        const char* call;
        const char* want;
    };
    // After centre and radius come the start and end angles, the ratio of the vertical radius to
    // the horizontal one, the pie switch, the step and the options. With ratio 0.5 the point at 45
    // degrees lies at 100 + 0.5 x 7.071 = 103.536 down. An end of 100 with step 60 draws 0 and 60,
    // since 120 would pass it.
    const Case cases[] = {
        {"DrawArc 100 100 10 0 90 1 0 30 0",
         "\n100 100 m\n110 100 m\n110 100 l\n108.66 105 l\n105 108.66 l\n100 110 l\nS\n"},
        // The fill bit makes it a pie.
        {"DrawArc 100 100 10 0 90 0.5 0 45 4",
         "\n100 100 m\n110 100 l\n107.071 103.536 l\n100 105 l\n100 100 l\nB*\n"},
        // Backwards with a negative step.
        {"DrawArc 0 0 10 90 0 1 -1 -90 0", "\n0 0 m\n0 10 l\n10 0 l\n0 0 l\nS\n"},
        // The arc stops at the last angle that does not pass the end.
        {"DrawArc 0 0 10 0 100 1 -1 60 0", "\n0 0 m\n10 0 l\n5 8.66 l\n0 0 l\nS\n"},
    };
    auto calls = Calls(cases);
    calls[0] += "\nLastRect\nPosition";
    const auto runs = DrawPages(dir, dir / "cases.pdf", calls);
    for (std::size_t i = 0; i < runs.size(); ++i)
        EXPECT_EQ(runs[i].content, cases[i].want) << cases[i].call;
    // The box is that of the whole circle, 10 points either side of the centre, although only a
    // quarter is drawn.
    EXPECT_NE(runs[0].output.find("LastRect: 90 752 110 732\nPosition: 100 100\n"),
              std::string::npos)
        << runs[0].output;
}

TEST_F(Shapes, PolygonsCurvesLinesAndTransforms) {
    struct Case {
        const char* call;
        const char* want;
    };
    // A polygon starts at angle 0 and is closed even with options 0. A negative radius moves the
    // first corner to the left, and the sign of the side count has no effect. Curve kinds 2 and 3
    // use the first four coordinates and ignore the rest. Skewing writes tangents: tan 45 = 1, tan
    // -30 = -0.577. After SetScale 2 lengths are in millimetres: 10 x 72 / 25.4 = 28.346.
    const Case cases[] = {
        {"DrawPolygon 50 50 10 4 0", "\n60 50 m\n50 60 l\n40 50 l\n50 40 l\nh S\n"},
        {"DrawPolygon 50 50 -10 -4 4", "\n40 50 m\n50 40 l\n60 50 l\n50 60 l\nb*\n"},
        {"DrawPolygon 0 0 10 3 5", "\n10 0 m\n-5 8.66 l\n-5 -8.66 l\nf*\n"},
        {"DrawCurve 1 1 2 3 4 5 6 0", "\n1 2 3 4 5 6 c\nS\n"},
        {"DrawCurve 2 1 2 3 4 5 6 3", "\n1 2 3 4 v\nh\n"},
        {"DrawCurve 3 1 2 3 4 5 6 1", "\n1 2 3 4 y\n\n"},
        {"DrawLine 1 2 3 4 0", "\n1 2 m 3 4 l\nS\n"},
        {"MoveTo 5 6\nDrawLineTo 7 8 2", "\n5 6 m\n7 8 l\nh S\n"},
        {"AxisScaling 2 0.5", "\n2 0 0 0.5 0 0 cm\n"},
        {"AxisSkewing 45 -30", "\n1 1 -0.577 1 0 0 cm\n"},
        {"SetScale 2\nAxisTranslation 10 20", "\n1 0 0 1 28.346 56.693 cm\n"},
        {"DrawPolyline 0 1 2 3 4 5 6", "\n1 2 m\n3 4 l\n5 6 l\n\nS\n"},
    };
    const auto runs = DrawPages(dir, dir / "cases.pdf", Calls(cases));
    for (std::size_t i = 0; i < runs.size(); ++i)
        EXPECT_EQ(runs[i].content, cases[i].want) << cases[i].call;
}

TEST_F(Shapes, PositionsAndLastBoxes) {
    struct Case {
        const char* call;
        const char* want;
    };
    // A closed polyline (option 2) ends at its first point, an open one at its last. Its box gives
    // the lower edge first, 842 - 60 = 782, while a rectangle's gives the upper edge first. A
    // translation sets the position to 0 0, the new origin.
    const Case cases[] = {
        {"DrawPolyline 2 10 20 30 5 50 60", "LastRect: 10 782 50 837\nPosition: 10 20\n"},
        {"DrawPolyline 0 10 20 30 5 50 60", "LastRect: 10 782 50 837\nPosition: 50 60\n"},
        {"DrawLine 10 20 30 40 0", "LastRect: 10 822 30 802\nPosition: 30 40\n"},
        {"DrawPolygon 50 50 -10 5 0", "LastRect: 40 802 60 782\nPosition: 50 50\n"},
        // Curves and transforms leave the box as it was.
        {"DrawRect 1 1 2 2 0 15 0\nDrawCurve 2 1 2 3 4 5 6 0",
         "LastRect: 1 841 3 839\nPosition: 3 4\n"},
        {"SetScale 2\nDrawRect 10 10 20 20 0 15 0",
         "LastRect: 28.346455 813.65356 85.03937 756.96063\nPosition: 28.346455 28.346455\n"},
        {"DrawRect 1 1 2 2 0 15 0\nAxisTranslation 100 100",
         "LastRect: 1 841 3 839\nPosition: 0 0\n"},
    };
    std::vector<std::string> calls;
    for (const Case& c : cases)
        calls.push_back(std::string(c.call) + "\nLastRect\nPosition");
    const auto runs = DrawPages(dir, dir / "cases.pdf", calls);
    for (std::size_t i = 0; i < runs.size(); ++i)
        EXPECT_NE(runs[i].output.find(cases[i].want), std::string::npos) << cases[i].call << "\n"
                                                                         << runs[i].output;
}

TEST_F(Shapes, TranslationMovesTheDrawingOrigin) {
    Draw("SetColorFill \"Green\"\nAxisTranslation 100 100\nDrawRect 0 0 50 50 5 15 0\n");
    const Raster r = RenderPage(dir, pdf, 1);
    // The centre of the moved square; (25, 25) below would be its centre had the translation been
    // ignored.
    EXPECT_TRUE(Near(r.At(125, 125), {0, 128, 0}));
    EXPECT_TRUE(Near(r.At(25, 25), {255, 255, 255}));
}

TEST_F(Shapes, UndefinedArgumentsRecordAnErrorAndDrawNothing) {
    struct Case {
        const char* call;
        const char* error;
    };
    // The skew by 45 and 45 is refused because its matrix cannot be inverted: 1 - tan 45 x tan 45
    // = 0. A scale of 0 has the same problem. Three coordinates leave a polyline point without its
    // partner.
    const Case cases[] = {
        {"DrawPolygon 50 50 10 0 0", "Error: 11 | vbPDF.DrawPolygon | Division by zero"},
        {"DrawPolygon 50 50 10 100000000 0", "Error: 6 | vbPDF.DrawPolygon | Overflow"},
        {"DrawArc 50 50 10 0 90 1 0 0 0",
         "Error: 5 | vbPDF.DrawArc | Invalid procedure call or argument"},
        {"DrawArc 50 50 10 0 10000000 1 0 1 0", "Error: 5 | vbPDF.DrawArc"},
        {"DrawArc 50 50 10 100000000 100000001 1 0 1 0", "Error: 5 | vbPDF.DrawArc"},
        {"DrawPolyline 0 1 2 3", "Error: 9 | vbPDF.DrawPolyline | Subscript out of range"},
        {"DrawPolyline 0", "Error: 9 | vbPDF.DrawPolyline"},
        {"DrawCurve 7 1 2 3 4 5 6 0", "Error: 5 | vbPDF.DrawCurve"},
        {"AxisScaling 0 2", "Error: 5 | vbPDF.AxisScaling"},
        {"AxisScaling 1 0.0001", "Error: 5 | vbPDF.AxisScaling"},
        {"AxisSkewing 45 45", "Error: 5 | vbPDF.AxisSkewing"},
    };
    const auto runs = DrawPages(dir, dir / "cases.pdf", Calls(cases));
    for (std::size_t i = 0; i < runs.size(); ++i) {
        // A lone line feed is the content of a page with nothing drawn, so a path begun before the
        // refusal would fail here.
        EXPECT_EQ(runs[i].content, "\n") << cases[i].call;
        EXPECT_NE(runs[i].output.find(cases[i].error), std::string::npos) << cases[i].call << "\n"
                                                                          << runs[i].output;
    }
}

} // namespace
