// Symbol plots: the size from the plot area, the six figures pixel for pixel,
// clipping at the plot area, colour and line style after the call (the
// caller's arrays and the copies are in curves_test.cpp, for both kinds of curve).
#include <cfloat>
#include <cmath>
#include <vector>

#include "platform/far_heap.h"
#include "plot/plot.h"
#include "tests/plot/plot_fixture.h"
#include "tests/support/test_support.h"

namespace {

using PlotSymbolsTest = PlotScreen;

// Symbol size from the larger extent of the plot area: 1.5 %, floored, raised to even.
TEST_F(PlotSymbolsTest, SizeFollowsTheLargerExtentOfThePlotArea) {
    struct Case {
        int16_t width, height, size;
    };
    const Case cases[] = {
        {380, 100, 6}, {100, 380, 6},  // 5.7 floored to 5, raised to 6
        {400, 50, 6},  {50, 400, 6},   // exactly 6
        {66, 20, 0},   {10, 66, 0},   {66, 66, 0},  // under 1: the symbol is its point
        {67, 10, 2},                   // 1.005 floored to 1, raised to 2
        {200, 200, 4},                 // 3 raised to 4
        {466, 50, 6},  {467, 50, 8},   // 6.99 and 7.005
        {639, 479, 10},                // the whole screen: 9.585
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
        BlankScreen();
        PlacePixelWindow(0, 0, c.width, c.height);
        const float x[] = {float(c.width / 2)};
        const float y[] = {float(c.height / 2)};
        PlotSymbols(x, y, 1, 15, 0);

        const int column = c.width / 2, row = c.height - c.height / 2, half = c.size / 2;
        const PixelBox box = FindPixelBox();
        if (c.size == 0) {
            EXPECT_LE(box.Count, 1);
            if (box.Count == 1) {
                EXPECT_EQ(box.Left, column);
                EXPECT_EQ(box.Top, row);
            }
            continue;
        }
        EXPECT_EQ(box.Left, column - half);
        EXPECT_EQ(box.Right, column + half);
        EXPECT_EQ(box.Top, row - half);
        EXPECT_EQ(box.Bottom, row + half);
        EXPECT_EQ(box.Count, 4 * c.size);  // the outline of a square of side size
    }
}

// The figures at size 6 around the point (300, 240), with one pixel of
// background around them.
const char* const Square =
    "000000000\n"
    "0EEEEEEE0\n"
    "0E00000E0\n"
    "0E00000E0\n"
    "0E00000E0\n"
    "0E00000E0\n"
    "0E00000E0\n"
    "0EEEEEEE0\n"
    "000000000\n";

TEST_F(PlotSymbolsTest, SixFiguresPixelForPixel) {
    struct Case {
        int16_t kind;
        const char* figure;
    };
    const Case cases[] = {
        {0, Square},
        {1,  // triangle, apex up, base at the bottom
         "000000000\n"
         "0000E0000\n"
         "000E0E000\n"
         "000E0E000\n"
         "00E000E00\n"
         "00E000E00\n"
         "0E00000E0\n"
         "0EEEEEEE0\n"
         "000000000\n"},
        {2,  // diamond
         "000000000\n"
         "0000E0000\n"
         "000E0E000\n"
         "00E000E00\n"
         "0E00000E0\n"
         "00E000E00\n"
         "000E0E000\n"
         "0000E0000\n"
         "000000000\n"},
        {3,  // diagonal cross
         "000000000\n"
         "0E00000E0\n"
         "00E000E00\n"
         "000E0E000\n"
         "0000E0000\n"
         "000E0E000\n"
         "00E000E00\n"
         "0E00000E0\n"
         "000000000\n"},
        {4,  // plus sign
         "000000000\n"
         "0000E0000\n"
         "0000E0000\n"
         "0000E0000\n"
         "0EEEEEEE0\n"
         "0000E0000\n"
         "0000E0000\n"
         "0000E0000\n"
         "000000000\n"},
        {5,  // star
         "000000000\n"
         "0E00E00E0\n"
         "00E0E0E00\n"
         "000EEE000\n"
         "0EEEEEEE0\n"
         "000EEE000\n"
         "00E0E0E00\n"
         "0E00E00E0\n"
         "000000000\n"},
        {6, Square},  // every kind outside 1 to 5 is the square
        {7, Square},
        {-1, Square},
        {INT16_MAX, Square},
        {INT16_MIN, Square},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << c.kind);
        BlankScreen();
        PlacePixelWindow(100, 40, 500, 440);
        const float x[] = {200};
        const float y[] = {200};
        PlotSymbols(x, y, 1, 14, c.kind);
        EXPECT_EQ(PixelRegion(296, 236, 304, 244), c.figure);
        const PixelBox box = FindPixelBox();
        EXPECT_GE(box.Left, 297);
        EXPECT_LE(box.Right, 303);
        EXPECT_GE(box.Top, 237);
        EXPECT_LE(box.Bottom, 243);
    }
}

// Every point gets its figure, in array order, all in the colour of the call.
TEST_F(PlotSymbolsTest, EveryPointGetsItsFigure) {
    PlacePixelWindow(100, 40, 500, 440);
    const float x[] = {20, 200, 380};
    const float y[] = {20, 200, 380};
    PlotSymbols(x, y, 3, 9, 3);
    for (int i = 0; i < 3; ++i) {
        const int column = 100 + int(x[i]), row = 440 - int(y[i]);
        EXPECT_EQ(Graphics.Pixels[row][column], 9);
        EXPECT_EQ(Graphics.Pixels[row - 3][column - 3], 9);
        EXPECT_EQ(Graphics.Pixels[row + 3][column + 3], 9);
        EXPECT_EQ(Graphics.Pixels[row - 3][column + 3], 9);
        EXPECT_EQ(Graphics.Pixels[row + 3][column - 3], 9);
    }
    EXPECT_EQ(CountSetPixels(), 3 * 13);
}

// Symbols on and beyond the border are cut there; nothing outside the plot area changes.
TEST_F(PlotSymbolsTest, SymbolsAreCutAtThePlotArea) {
    const float inf = INFINITY, nan = NAN;
    const std::vector<float> x = {0,   479, 0,   479, -3,  482, 240, 240, -100, 1e9f, nan, -FLT_MAX, inf, 240};
    const std::vector<float> y = {359, 359, 0,   0,   180, 180, -2,  361, -100, 1e9f, 100, 50,       300, nan};
    for (int16_t kind = 0; kind <= 5; ++kind) {
        SCOPED_TRACE(testing::Message() << "kind " << kind);
        FillScreen(1);
        const ScreenCopy background = CopyScreen();
        PlaceFramedWindow();
        PlotSymbols(x.data(), y.data(), int16_t(x.size()), 14, kind);
        EXPECT_EQ(ScreenDifferencesOutside(CopyScreen(), background, FramedArea), "");
        EXPECT_GT(FindPixelBox(1).Count, 20);
    }

    // The square on the lower-left corner keeps only its upper-right quarter.
    FillScreen(1);
    PlaceFramedWindow();
    PlotSymbols(x.data() + 2, y.data() + 2, 1, 14, 0);
    EXPECT_EQ(PixelRegion(75, 414, 85, 424),
              "11111111111\n"
              "11111EEEEE1\n"
              "111111111E1\n"
              "111111111E1\n"
              "111111111E1\n"
              "111111111E1\n"
              "11111111111\n"
              "11111111111\n"
              "11111111111\n"
              "11111111111\n"
              "11111111111\n");
}

// Inside the plot area the cut symbols set exactly the pixels of the same
// symbols drawn uncut (a window of the same symbol size 8 and the same pixel
// of every world point, whose plot area reaches beyond the first one's).
TEST_F(PlotSymbolsTest, CutSymbolsKeepExactlyTheirPixelsInsideThePlotArea) {
    const std::vector<float> x = {0, 479, 0, 479, -3, 476, 240, 240, 2, 100, -5, 484, 300};
    const std::vector<float> y = {359, 359, 0, 0, 180, 180, -2, 361, 3, 356, -4, 363, 180};
    for (int16_t kind = 0; kind <= 5; ++kind) {
        SCOPED_TRACE(testing::Message() << "kind " << kind);
        FillScreen(1);
        PlaceWindow(0, 0, 560, 479, 0, 0, 0, 0, -80, -60, 480, 419);
        PlotSymbols(x.data(), y.data(), int16_t(x.size()), 14, kind);
        const ScreenCopy uncut = CopyScreen();

        FillScreen(1);
        const ScreenCopy background = CopyScreen();
        PlaceFramedWindow();
        PlotSymbols(x.data(), y.data(), int16_t(x.size()), 14, kind);
        EXPECT_EQ(ScreenDifferencesOutside(CopyScreen(), background, FramedArea), "");
        EXPECT_EQ(ScreenDifferencesInside(CopyScreen(), uncut, FramedArea), "");
        EXPECT_GT(CountColourInside(14, FramedArea), 60);
    }
}

// Colour as it was; the line style in force is neither set nor changed.
TEST_F(PlotSymbolsTest, ColourRestoredAndLineStyleUntouched) {
    const float x[] = {10, 200, 470};
    const float y[] = {10, 100, 350};
    PlaceFramedWindow();
    setcolor(5);
    setlinestyle(1, 0, 3);
    PlotSymbols(x, y, 3, 14, 4);
    linesettingstype after;
    getlinesettings(&after);
    EXPECT_EQ(getcolor(), 5);
    EXPECT_EQ(after.linestyle, 1);
    EXPECT_EQ(after.thickness, 3);

    setcolor(12);
    setlinestyle(0, 0, 1);
    PlotSymbols(x, y, 3, 3, 5);
    getlinesettings(&after);
    EXPECT_EQ(getcolor(), 12);
    EXPECT_EQ(after.linestyle, 0);
    EXPECT_EQ(after.thickness, 1);
}

}  // namespace
