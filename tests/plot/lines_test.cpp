// Line plots and the plot-area frame: clipping at the plot area, colour and
// line style after each call (the caller's arrays and the copies are in
// curves_test.cpp, for both kinds of curve).
#include <cfloat>
#include <cmath>
#include <vector>

#include "platform/far_heap.h"
#include "plot/plot.h"
#include "tests/plot/plot_fixture.h"
#include "tests/support/process_end.h"

namespace {

// Window 1 on the whole screen with no margins and the same pixel of every world
// point as PlaceFramedWindow: the same curve, unclipped by a plot area.
void PlaceUnframedWindow() {
    PlaceWindow(0, 0, 639, 479, 0, 0, 0, 0, -80, -60, 559, 419);
}

using PlotLinesTest = PlotScreen;

TEST_F(PlotLinesTest, FramedWindowHasTheExpectedPlotArea) {
    PlaceFramedWindow();
    const PixelRect area = WindowTable[1].PlotArea;
    EXPECT_EQ(area.Left, FramedArea.Left);
    EXPECT_EQ(area.Top, FramedArea.Top);
    EXPECT_EQ(area.Right, FramedArea.Right);
    EXPECT_EQ(area.Bottom, FramedArea.Bottom);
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

    EXPECT_EQ(ScreenDifferencesOutside(CopyScreen(), background, FramedArea), "");
    EXPECT_EQ(ScreenDifferencesInside(CopyScreen(), unclipped, FramedArea), "");
    EXPECT_GT(CountColourInside(14, FramedArea), 1000);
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
    EXPECT_EQ(ScreenDifferencesOutside(CopyScreen(), background, FramedArea), "");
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
        BlankScreen();
        setlinestyle(0, 0, thickness);
        PlotLines(x, y, 2, 10, style);
        const PixelBox box = FindPixelBox();
        EXPECT_EQ(Graphics.Pixels[FramedArea.Bottom - 180][FramedArea.Left + 10], 10);
        return box.Count;
    };
    const long solid = pixelsOfCurve(0, 1);
    EXPECT_EQ(solid, 461);
    EXPECT_LT(pixelsOfCurve(1, 1), solid);   // dotted
    EXPECT_GT(pixelsOfCurve(0, 3), solid);   // thick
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
            ThisProcessMayEnd();
            EnterPlotArea();
            EnterPlotArea();
        },
        "EnterPlotArea");
    EXPECT_DEATH(
        {
            ThisProcessMayEnd();
            LeavePlotArea();
        },
        "LeavePlotArea");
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

// Overlapping arrays are copied in ascending order, element by element: a destination one
// place up repeats the first value all along, one place down shifts the values down.
TEST(CopyFloatsTest, OverlappingArraysAreCopiedInAscendingOrder) {
    float up[] = {1, 2, 3, 4, 5, 6};
    CopyFloats(up, 5, up + 1);
    for (float value : up)
        EXPECT_EQ(value, 1.0f);
    float down[] = {1, 2, 3, 4, 5, 6};
    CopyFloats(down + 1, 5, down);
    const float shifted[] = {2, 3, 4, 5, 6, 6};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(down[i], shifted[i]) << i;
    float same[] = {1, 2, 3};
    CopyFloats(same, 3, same);
    EXPECT_EQ(same[0], 1.0f);
    EXPECT_EQ(same[2], 3.0f);
    // Arrays side by side, the destination just after the source's last element, are apart.
    float beside[] = {1, 2, 3, 0, 0, 0};
    CopyFloats(beside, 3, beside + 3);
    const float copied[] = {1, 2, 3, 1, 2, 3};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(beside[i], copied[i]) << i;
}

}  // namespace
