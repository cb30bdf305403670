// The queries the application asks of the class through its public surface alone: whether the
// output file is open, and the points per user unit.
#include <gtest/gtest.h>

#include "engine_test_util.h"

using namespace vorn::pdf;
using enginetest::TempDir;

TEST(SurfaceQueries, FileIsOpenFromBeginDocUntilEndDocOrAbort) {
    TempDir dir;
    vbPDF pdf(enginetest::FixedHooks());
    EXPECT_FALSE(pdf.IsFileOpen());
    pdf.BeginDoc(dir / "a.pdf");
    EXPECT_TRUE(pdf.IsFileOpen());
    pdf.EndDoc();
    EXPECT_FALSE(pdf.IsFileOpen());
    EXPECT_GT(pdf.FileSize(), 0);

    pdf.BeginDoc(dir / "b.pdf");
    EXPECT_TRUE(pdf.IsFileOpen());
    pdf.Abort();
    EXPECT_FALSE(pdf.IsFileOpen());

    // A file that cannot be created: BeginDoc records the error and leaves no file open.
    pdf.BeginDoc(dir / "missing/c.pdf");
    EXPECT_NE(pdf.ErrNumber(), 0);
    EXPECT_FALSE(pdf.IsFileOpen());
}

TEST(SurfaceQueries, ScaleFactorIsThePointsPerUnitOfSetScale) {
    struct Case {
        std::int32_t mode;
        float factor;
        float points;
    };
    const Case cases[] = {
        {0, 0, 1}, {1, 0, 72}, {2, 0, 2.8346455f}, {3, 0, 28.346457f}, {255, 0.5f, 0.5f},
    };
    for (const Case& c : cases) {
        vbPDF pdf(enginetest::FixedHooks());
        EXPECT_EQ(pdf.ScaleFactor(), 1) << c.mode;
        pdf.SetScale(c.mode, c.factor);
        EXPECT_EQ(pdf.ScaleFactor(), c.points) << c.mode;
        // An unknown mode keeps the unit in force.
        pdf.SetScale(7, 3);
        EXPECT_EQ(pdf.ScaleFactor(), c.points) << c.mode;
    }
}

TEST(SurfaceQueries, EndSpaceGivesBackTheScaleOfBeginSpace) {
    TempDir dir;
    vbPDF pdf(enginetest::FixedHooks());
    pdf.BeginDoc(dir / "space.pdf");
    pdf.SetScale(3);
    pdf.BeginPage();
    pdf.BeginSpace(1, 1, 1, 1, 0);
    pdf.SetScale(2);
    EXPECT_EQ(pdf.ScaleFactor(), 2.8346455f);
    pdf.EndSpace();
    EXPECT_EQ(pdf.ScaleFactor(), 28.346457f);
    pdf.EndDoc();
}
