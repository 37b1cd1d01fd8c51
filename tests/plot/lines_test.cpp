// Line plots and the plot-area frame: clipping at the plot area, colour and
// line style after each call, the caller's arrays, the copies and their failure.
#include <cfloat>
#include <cmath>
#include <vector>

#include "platform/far_heap.h"
#include "plot/plot.h"
#include "tests/plot/plot_fixture.h"

namespace {

// Window 1 on the whole screen with the plot area (80, 60, 559, 419) inside
// it; world (x, y) is the absolute pixel (80 + x, 419 - y).
constexpr int AreaLeft = 80, AreaTop = 60, AreaRight = 559, AreaBottom = 419;
void PlaceFramedWindow() {
    PlaceWindow(0, 0, 639, 479, 0.125f, 0.125f, 0.125f, 0.125f, 0, 0, 479, 359);
}

// Window 1 on the whole screen with no margins and the same pixel of every world
// point as PlaceFramedWindow: the same curve, unclipped by a plot area.
void PlaceUnframedWindow() {
    PlaceWindow(0, 0, 639, 479, 0, 0, 0, 0, -80, -60, 559, 419);
}

using PlotLinesTest = PlotScreen;

TEST_F(PlotLinesTest, FramedWindowHasTheExpectedPlotArea) {
    PlaceFramedWindow();
    const PixelRect area = WindowTable[1].PlotArea;
    EXPECT_EQ(area.Left, AreaLeft);
    EXPECT_EQ(area.Top, AreaTop);
    EXPECT_EQ(area.Right, AreaRight);
    EXPECT_EQ(area.Bottom, AreaBottom);
}

// Inside the plot area a clipped curve sets exactly the pixels of the same
// curve drawn unclipped; outside it nothing changes.
TEST_F(PlotLinesTest, CurveIsCutAtThePlotAreaAndNothingOutsideChanges) {
    const std::vector<float> x = {-300, 100, 250, 700, 400, -50, 239, 239, 600, -200, 0, 479, 0};
    const std::vector<float> y = {-100, 500, 180, -40, 400, 200, 10, 350, 300, 50, 0, 359, 359};
    const int16_t n = int16_t(x.size());

    FillScreen(1);
    PlaceUnframedWindow();
    PlotLines(x.data(), y.data(), n, 14, 0);
    const ScreenCopy unclipped = CopyScreen();

    FillScreen(1);
    const ScreenCopy background = CopyScreen();
    PlaceFramedWindow();
    PlotLines(x.data(), y.data(), n, 14, 0);

    EXPECT_TRUE(SameOutside(CopyScreen(), background, AreaLeft, AreaTop, AreaRight, AreaBottom));
    long drawn = 0, differing = 0;
    for (int row = AreaTop; row <= AreaBottom; ++row)
        for (int col = AreaLeft; col <= AreaRight; ++col) {
            drawn += Graphics.Pixels[row][col] == 14;
            differing += Graphics.Pixels[row][col] != PixelOf(unclipped, col, row);
        }
    EXPECT_GT(drawn, 1000);
    EXPECT_EQ(differing, 0);
}

// Points far outside, infinite or not a number are clamped by the mapping; the
// curve still stays inside the plot area.
TEST_F(PlotLinesTest, FarAwayPointsStayInsideThePlotArea) {
    const float inf = INFINITY, nan = NAN;
    const std::vector<float> x = {240, 1e9f, -1e9f, FLT_MAX, 240, -FLT_MAX, inf, 240, nan, 10, -inf, 240};
    const std::vector<float> y = {180, 180, 1e9f, -1e9f, FLT_MAX, 180, 180, -inf, 100, nan, 300, inf};
    FillScreen(1);
    const ScreenCopy background = CopyScreen();
    PlaceFramedWindow();
    PlotLines(x.data(), y.data(), int16_t(x.size()), 14, 0);
    EXPECT_TRUE(SameOutside(CopyScreen(), background, AreaLeft, AreaTop, AreaRight, AreaBottom));
    EXPECT_GT(FindPixelBox(1).Count, 100);
}

// Colour as it was, line style solid with the thickness found, whatever style the call drew in.
TEST_F(PlotLinesTest, ColourRestoredAndStyleLeftSolidWithTheThicknessFound) {
    struct Case {
        int16_t colourBefore, styleBefore, thicknessBefore, colour, lineStyle;
    };
    const Case cases[] = {
        {5, 1, 3, 14, 2},  // dotted and thick before, dashed curve
        {15, 0, 1, 3, 0},  // the viewer's standing settings, solid curve
        {2, 3, 1, 9, 1},   // dashed before, dotted curve
        {0, 2, 3, 12, 3},
    };
    const float x[] = {0, 479, 100};
    const float y[] = {0, 359, 300};
    PlaceFramedWindow();
    for (const Case& c : cases) {
        setcolor(c.colourBefore);
        setlinestyle(c.styleBefore, 0, c.thicknessBefore);
        PlotLines(x, y, 3, c.colour, c.lineStyle);
        linesettingstype after;
        getlinesettings(&after);
        EXPECT_EQ(getcolor(), c.colourBefore);
        EXPECT_EQ(after.linestyle, 0);
        EXPECT_EQ(after.thickness, c.thicknessBefore);
    }
}

// The curve is drawn in the colour, the style and the thickness of the call.
TEST_F(PlotLinesTest, CurveUsesTheGivenColourStyleAndThickness) {
    const float x[] = {10, 470};
    const float y[] = {180, 180};
    PlaceFramedWindow();
    auto pixelsOfCurve = [&](int16_t style, int16_t thickness) {
        std::memset(Graphics.Pixels, 0, sizeof Graphics.Pixels);
        setlinestyle(0, 0, thickness);
        PlotLines(x, y, 2, 10, style);
        const PixelBox box = FindPixelBox();
        EXPECT_EQ(Graphics.Pixels[AreaBottom - 180][AreaLeft + 10], 10);
        return box.Count;
    };
    const long solid = pixelsOfCurve(0, 1);
    EXPECT_EQ(solid, 461);
    EXPECT_LT(pixelsOfCurve(1, 1), solid);   // dotted
    EXPECT_GT(pixelsOfCurve(0, 3), solid);   // thick
}

// The caller's arrays are only read, the window's record is as before, both
// copies are released, and viewport and mapping are the window's again.
TEST_F(PlotLinesTest, LeavesArraysWindowAndMappingAsTheyWere) {
    std::vector<float> x = {-20, 0, 100, 479, 600, 3e38f};
    std::vector<float> y = {5, 359, -7, 1000, 20, -3e38f};
    const std::vector<float> xBefore = x, yBefore = y;
    PlaceFramedWindow();
    const PlotWindow windowBefore = WindowTable[1];
    const long blocksBefore = FarHeapBlocksInUse();

    PlotLines(x.data(), y.data(), int16_t(x.size()), 14, 0);

    EXPECT_EQ(x, xBefore);
    EXPECT_EQ(y, yBefore);
    EXPECT_EQ(std::memcmp(&WindowTable[1], &windowBefore, sizeof windowBefore), 0);
    EXPECT_TRUE(MappingIsTheWindows());
    EXPECT_EQ(FarHeapBlocksInUse(), blocksBefore);
    EXPECT_EQ(CurrentWindowIndex, 1);

    // Device coordinates count from the window's corner again, not the plot area's.
    std::memset(Graphics.Pixels, 0, sizeof Graphics.Pixels);
    putpixel(0, 0, 9);
    EXPECT_EQ(Graphics.Pixels[0][0], 9);
    EXPECT_EQ(FindPixelBox().Count, 1);
}

// One point only moves: nothing is drawn, colour and style are still set back.
TEST_F(PlotLinesTest, OnePointDrawsNothing) {
    const float x[] = {240};
    const float y[] = {180};
    PlaceFramedWindow();
    setcolor(7);
    setlinestyle(1, 0, 3);
    PlotLines(x, y, 1, 14, 0);
    EXPECT_EQ(CountSetPixels(), 0);
    linesettingstype after;
    getlinesettings(&after);
    EXPECT_EQ(getcolor(), 7);
    EXPECT_EQ(after.linestyle, 0);
    EXPECT_EQ(after.thickness, 3);
}

// No points (or a negative count), or a copy the heap refuses: the out-of-memory report ends the
// program with status 0 and exactly its message on standard output.
TEST_F(PlotLinesTest, NoPointsOrNoMemoryEndsWithTheOutOfMemoryReport) {
    const float x[] = {1, 2};
    const float y[] = {1, 2};
    struct Case {
        const char* name;
        int16_t n;
        long refusedRequest;  // 0: none, 1: the X copy, 2: the Y copy
    };
    const Case cases[] = {{"zero", 0, 0}, {"negative", -1, 0}, {"x_copy", 2, 1}, {"y_copy", 2, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = ::testing::TempDir() + "plot_lines_oom_" + c.name + ".txt";
        std::remove(path.c_str());
        EXPECT_EXIT(
            {
                PlaceFramedWindow();
                SendStdoutTo(path);
                FarHeapFailRequest(c.refusedRequest);
                PlotLines(x, y, c.n, 14, 0);
            },
            ::testing::ExitedWithCode(0), "");
        EXPECT_EQ(ReadWholeFile(path), "TC006 error: OUT OF MEMORY\n");
    }
}

using PlotAreaFrameTest = PlotScreen;

// Between the two, device pixels and the mapping are the plot area's; after, the window's.
TEST_F(PlotAreaFrameTest, EnterSwitchesToThePlotAreaAndLeaveBack) {
    PlaceWindow(40, 30, 600, 450, 0.25f, 0.1f, 0.05f, 0.2f, -5, 2, 15, 12);
    const PixelRect area = WindowTable[1].PlotArea;
    const PlotWindow windowBefore = WindowTable[1];

    EnterPlotArea();
    EXPECT_EQ(CurrentMapping.ViewportWidth, area.Right - area.Left);
    EXPECT_EQ(CurrentMapping.ViewportHeight, area.Bottom - area.Top);
    EXPECT_EQ(MapWorldX(-5), 0.0f);
    EXPECT_EQ(MapWorldY(2), 0.0f);
    EXPECT_NEAR(MapWorldX(15), area.Right - area.Left, 1e-3);
    EXPECT_NEAR(MapWorldY(12), area.Bottom - area.Top, 1e-3);
    putpixel(0, 0, 11);
    EXPECT_EQ(Graphics.Pixels[area.Top][area.Left], 11);
    putpixel(-1, -1, 11);  // outside the plot area: clipped
    EXPECT_EQ(Graphics.Pixels[area.Top - 1][area.Left - 1], 0);
    LeavePlotArea();

    EXPECT_EQ(std::memcmp(&WindowTable[1], &windowBefore, sizeof windowBefore), 0);
    EXPECT_TRUE(MappingIsTheWindows());
    putpixel(0, 0, 12);
    EXPECT_EQ(Graphics.Pixels[30][40], 12);
}

// The save area holds one pair of rectangles: a second EnterPlotArea before
// LeavePlotArea is a fault of the caller, caught where checks are compiled in.
TEST_F(PlotAreaFrameTest, NestedEnterIsCaught) {
#ifdef NDEBUG
    GTEST_SKIP() << "checks compiled out";
#else
    PlaceFramedWindow();
    EXPECT_DEATH(
        {
            EnterPlotArea();
            EnterPlotArea();
        },
        "EnterPlotArea");
    EXPECT_DEATH(LeavePlotArea(), "LeavePlotArea");
#endif
}

TEST(CopyFloatsTest, CopiesTheCountAndNothingElse) {
    const float source[] = {1.5f, -2, 3e38f, 0, 7};
    float destination[] = {9, 9, 9, 9, 9};
    CopyFloats(source, 3, destination);
    EXPECT_EQ(destination[0], 1.5f);
    EXPECT_EQ(destination[1], -2.0f);
    EXPECT_EQ(destination[2], 3e38f);
    EXPECT_EQ(destination[3], 9.0f);
    CopyFloats(source, 0, destination + 3);
    CopyFloats(source, -4, destination + 3);
    EXPECT_EQ(destination[3], 9.0f);
    EXPECT_EQ(destination[4], 9.0f);
}

}  // namespace
