// Grid lines on the viewer's plot window: at the tick positions, none along
// the axes, around an inner crossing, every second tick, and the label steps
// they leave in the window.
#include <gtest/gtest.h>

#include <vector>

#include "axes/axes.h"
#include "graph/graph.h"
#include "platform/device.h"
#include "tests/axes/axes_fixture.h"

using Grid = AxesScreen;
using Columns = std::vector<int>;

TEST_F(Grid, StandsExactlyOnTheTicksAndNotAlongTheAxes) {
    for (float high : {8.0f, 1.3f, 0.7f}) {
        BlankScreen();
        PlaceViewerWindow(0, 0, high, 8, 0, 0);
        DrawHorizontalAxis(high / 8, 0);
        DrawVerticalAxis(1, 0);
        const Columns tickColumns = SetColumns(391);
        const Columns tickRows = SetRows(93);

        BlankScreen();
        DrawGridLines(1);
        EXPECT_EQ(FullPlotColumns(), tickColumns) << "0.." << high;
        EXPECT_EQ(FullPlotRows(), tickRows) << "0.." << high;
        // Along the axes only the crossings with the other lines.
        EXPECT_EQ(SetRows(PlotLeft, PlotTop, PlotBottom), tickRows) << "0.." << high;
        EXPECT_EQ(SetColumns(PlotBottom, PlotLeft, PlotRight), tickColumns) << "0.." << high;
        EXPECT_EQ(WindowTable[1].LabelStepX, high / 8);
        EXPECT_EQ(WindowTable[1].LabelStepY, 1.0f);
    }
}

TEST_F(Grid, SevenLinesForZeroToOnePointThree) {
    PlaceViewerWindow(0, 0, 1.3f, 8, 0, 0);
    DrawHorizontalAxis(1.3f / 8, 0);
    DrawVerticalAxis(1, 0);
    BlankScreen();
    DrawVerticalGridLines(1);
    const Columns lines = FullPlotColumns();
    EXPECT_EQ(lines.size(), 7u);
    EXPECT_EQ(Graphics.Pixels[200][PlotRight], 0);
    EXPECT_EQ(FullPlotRows(), Columns{});
}

TEST_F(Grid, CrossingInsideGetsLinesOnBothSidesAndNoneThroughIt) {
    PlaceViewerWindow(-4, 0, 4, 8, 0, 3);
    DrawHorizontalAxis(1, 0);
    DrawVerticalAxis(1, 0);
    BlankScreen();
    DrawGridLines(1);
    EXPECT_EQ(FullPlotColumns(), (Columns{96, 160, 224, 288, 415, 479, 543, 607}));
    EXPECT_EQ(FullPlotRows(), (Columns{43, 86, 129, 172, 216, 302, 345, 388}));
}

TEST_F(Grid, IntervalTwoDrawsEverySecondTickFromTwoStepsOut) {
    PlaceViewerWindow(0, 0, 8, 8, 0, 0);
    DrawHorizontalAxis(1, 0);
    DrawVerticalAxis(1, 0);
    BlankScreen();
    DrawGridLines(2);
    EXPECT_EQ(FullPlotColumns(), (Columns{224, 351, 479, 607}));
    EXPECT_EQ(FullPlotRows(), (Columns{43, 129, 216, 302}));
    EXPECT_EQ(WindowTable[1].LabelStepX, 2.0f);
    EXPECT_EQ(WindowTable[1].LabelStepY, 2.0f);

    // A later label call stores its own step.
    LabelHorizontalAxis(1, 0);
    EXPECT_EQ(WindowTable[1].LabelStepX, 1.0f);
    EXPECT_EQ(WindowTable[1].LabelStepY, 2.0f);
}

TEST_F(Grid, CrossingLeftOfTheBoundsStartsFromTheCrossing) {
    PlaceViewerWindow(2, 0, 10, 8, 0, 0);
    DrawHorizontalAxis(1, 0);
    DrawVerticalAxis(1, 0);
    BlankScreen();
    DrawVerticalGridLines(1);
    // X = 1 lies left of the plot area, in the window's margin.
    EXPECT_EQ(FullPlotColumns(), (Columns{32, 96, 160, 224, 288, 351, 415, 479, 543, 607}));
}

TEST_F(Grid, DrawsInTheCurrentColourAndLeavesIt) {
    PlaceViewerWindow(0, 0, 8, 8, 0, 0);
    DrawHorizontalAxis(1, 0);
    DrawVerticalAxis(1, 0);
    BlankScreen();
    setcolor(9);
    DrawGridLines(1);
    EXPECT_EQ(getcolor(), 9);
    EXPECT_EQ(Graphics.Pixels[200][ColumnOf[3]], 9);
    EXPECT_EQ(Graphics.Pixels[RowOf[5]][300], 9);
}
