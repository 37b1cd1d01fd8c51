// Axis lines and tick marks on the viewer's plot window: tick positions and
// counts as the single-precision walk gives them, sides, crossings, and the
// drawing attributes left alone.
#include <gtest/gtest.h>

#include <vector>

#include "axes/axes.h"
#include "graph/graph.h"
#include "platform/device.h"
#include "tests/axes/axes_fixture.h"
#include "tests/support/test_support.h"

using AxisLines = AxesScreen;
using Columns = std::vector<int>;

// Below the X axis on row 388 its ticks reach row 393; left of the Y axis on
// column 96 they reach column 91 (0.015 of the Y extent, 0.01 of the X extent).
constexpr int XTickRow = 391;
constexpr int YTickColumn = 93;

TEST_F(AxisLines, CurviewCaseTicksStandAtTheWholeNumbers) {
    PlaceViewerWindow(0, 0, 8, 8, 0, 0);
    DrawVerticalAxis(1, 0);
    DrawHorizontalAxis(1, 0);

    EXPECT_EQ(SetColumns(XTickRow), (Columns{160, 224, 288, 351, 415, 479, 543, 607}));
    EXPECT_EQ(SetRows(YTickColumn), (Columns{43, 86, 129, 172, 216, 259, 302, 345}));
    EXPECT_EQ(WindowTable[1].TickStepX, 1.0f);
    EXPECT_EQ(WindowTable[1].TickStepY, 1.0f);

    // The lower left corner: both axis lines, no tick at the crossing, the
    // first Y tick at row 345, the first X tick at column 160.
    EXPECT_EQ(PixelRegion(89, 384, 99, 395),
              "0000000F000\n"
              "0000000F000\n"
              "0000000F000\n"
              "0000000F000\n"
              "0000000FFFF\n"
              "00000000000\n"
              "00000000000\n"
              "00000000000\n"
              "00000000000\n"
              "00000000000\n"
              "00000000000\n"
              "00000000000\n");
    EXPECT_EQ(PixelRegion(157, 386, 163, 395),
              "0000000\n"
              "0000000\n"
              "FFFFFFF\n"
              "000F000\n"
              "000F000\n"
              "000F000\n"
              "000F000\n"
              "000F000\n"
              "0000000\n"
              "0000000\n");
    EXPECT_EQ(PixelRegion(89, 343, 98, 347),
              "0000000F00\n"
              "0000000F00\n"
              "00FFFFFF00\n"
              "0000000F00\n"
              "0000000F00\n");
}

TEST_F(AxisLines, CountsTicksAsTheSingleFloatSumsFall) {
    struct Case {
        float High;
        size_t Ticks;
        bool AtRightEdge;
    };
    // 0..1.3: the eighth sum lands just above 1.3; 0..0.7: just below 0.7.
    const Case cases[] = {{8.0f, 8, true}, {1.3f, 7, false}, {0.7f, 8, true}};
    for (const Case& c : cases) {
        BlankScreen();
        PlaceViewerWindow(0, 0, c.High, 8, 0, 0);
        DrawHorizontalAxis(c.High / 8, 0);
        const Columns ticks = SetColumns(XTickRow);
        EXPECT_EQ(ticks.size(), c.Ticks) << "0.." << c.High;
        EXPECT_EQ(Graphics.Pixels[XTickRow][PlotRight] != 0, c.AtRightEdge) << "0.." << c.High;
        EXPECT_EQ(Graphics.Pixels[XTickRow][PlotLeft], 0) << "no tick at the crossing";
    }
}

TEST_F(AxisLines, CrossingInsideThePlotAreaHasTicksOnBothSidesButNoneAtIt) {
    PlaceViewerWindow(-4, 0, 4, 8, 0, 3);
    DrawHorizontalAxis(1, 0);
    EXPECT_EQ(SetColumns(RowOf[3], 0, ScreenWidth - 1).size(), size_t(PlotRight - PlotLeft + 1));
    EXPECT_EQ(SetColumns(RowOf[3] + 3), (Columns{96, 160, 224, 288, 415, 479, 543, 607}));

    BlankScreen();
    DrawVerticalAxis(1, 0);
    EXPECT_EQ(SetRows(ColumnOf[4], 0, 431), [] {
        Columns all;
        for (int y = PlotTop; y <= PlotBottom; ++y) all.push_back(y);
        return all;
    }());
    EXPECT_EQ(SetRows(ColumnOf[4] - 3), (Columns{43, 86, 129, 172, 216, 302, 345, 388}));
}

TEST_F(AxisLines, SideOneTurnsTheTicksInwardAndOtherSidesBehaveLikeZero) {
    PlaceViewerWindow(0, 0, 8, 8, 0, 0);
    DrawHorizontalAxis(1, 1);
    DrawVerticalAxis(1, 1);
    EXPECT_EQ(SetRows(ColumnOf[1], 370, 431), (Columns{383, 384, 385, 386, 387, 388}));
    EXPECT_EQ(SetColumns(RowOf[1], 0, 120), (Columns{96, 97, 98, 99, 100, 101}));

    BlankScreen();
    DrawHorizontalAxis(1, 0);
    DrawVerticalAxis(1, 0);
    const ScreenCopy sideZero = CopyScreen();
    for (int16_t side : {2, -1, 7}) {
        BlankScreen();
        DrawHorizontalAxis(1, side);
        DrawVerticalAxis(1, side);
        EXPECT_EQ(ScreenDifferences(sideZero), "") << "side " << side;
    }
}

TEST_F(AxisLines, MirroredPlotWorldTurnsTheTickLengthWithTheExtent) {
    // y2 below y1: the tick length (y2 - y1) * 0.015 is negative, so the ticks
    // go towards larger Y, which the mirrored mapping puts below the axis.
    PlaceViewerWindow(0, 8, 8, 0, 0, 8);
    DrawHorizontalAxis(1, 0);
    EXPECT_EQ(SetColumns(PlotBottom, 0, ScreenWidth - 1).size(), size_t(PlotRight - PlotLeft + 1));
    EXPECT_EQ(SetRows(ColumnOf[2], 370, 431), (Columns{388, 389, 390, 391, 392, 393}));
}

TEST_F(AxisLines, CrossingOutsideTheBoundsWalksFromTheCrossing) {
    // Crossing left of xMin: the upward pass draws from 1 on, left of the plot area too.
    PlaceViewerWindow(2, 0, 10, 8, 0, 0);
    DrawHorizontalAxis(1, 0);
    EXPECT_EQ(SetColumns(XTickRow), (Columns{32, 96, 160, 224, 288, 351, 415, 479, 543, 607}));

    // Crossing right of xMax: only the downward pass draws, from 9 (beyond the screen) down to 0.
    BlankScreen();
    PlaceViewerWindow(0, 0, 8, 8, 10, 0);
    DrawHorizontalAxis(1, 0);
    EXPECT_EQ(SetColumns(XTickRow), (Columns{96, 160, 224, 288, 351, 415, 479, 543, 607}));

    // The same for the Y axis, crossing below yMin.
    BlankScreen();
    PlaceViewerWindow(0, 2, 8, 10, 0, 0);
    DrawVerticalAxis(1, 0);
    EXPECT_EQ(SetRows(YTickColumn).size(), 10u);
}

TEST_F(AxisLines, StepBeyondBothBoundsDrawsTheAxisLineAlone) {
    PlaceViewerWindow(0, 0, 8, 8, 0, 0);
    DrawHorizontalAxis(9, 0);
    DrawVerticalAxis(8.5f, 0);
    EXPECT_EQ(SetColumns(XTickRow), Columns{});
    EXPECT_EQ(SetRows(YTickColumn), Columns{});
    EXPECT_EQ(SetColumns(PlotBottom).size(), size_t(PlotRight - PlotLeft + 1));
    EXPECT_EQ(SetRows(PlotLeft).size(), size_t(PlotBottom - PlotTop + 1));
    EXPECT_EQ(WindowTable[1].TickStepX, 9.0f);
    EXPECT_EQ(WindowTable[1].TickStepY, 8.5f);
}

TEST_F(AxisLines, DrawsInTheCurrentColourAndLeavesColourAndLineStyle) {
    PlaceViewerWindow(0, 0, 8, 8, 0, 0);
    setcolor(5);
    setlinestyle(SOLID_LINE, 0, NORM_WIDTH);
    linesettingstype before;
    getlinesettings(&before);
    DrawHorizontalAxis(1, 0);
    DrawVerticalAxis(1, 0);
    EXPECT_EQ(getcolor(), 5);
    linesettingstype after;
    getlinesettings(&after);
    EXPECT_EQ(after.linestyle, before.linestyle);
    EXPECT_EQ(after.upattern, before.upattern);
    EXPECT_EQ(after.thickness, before.thickness);
    EXPECT_EQ(Graphics.Pixels[XTickRow][ColumnOf[1]], 5);
    EXPECT_EQ(Graphics.Pixels[RowOf[1]][YTickColumn], 5);
}
