// Every tick, label and grid pass returns: steps that are zero, negative, not
// a number, infinite or too small to move a position, crossings that are not
// a number, intervals of 0 or less. Each call runs under a watchdog that ends
// the run instead of letting it hang.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "axes/axes.h"
#include "graph/graph.h"
#include "platform/device.h"
#include "tests/axes/axes_fixture.h"
#include "tests/support/test_support.h"

using BoundedPasses = AxesScreen;
using Columns = std::vector<int>;

namespace {

const float NaN = std::numeric_limits<float>::quiet_NaN();
const float Inf = std::numeric_limits<float>::infinity();

// Steps with which no pass can walk.
const float UnwalkableSteps[] = {0.0f, -0.0f, -1.0f, -1e-30f, NaN, -NaN, Inf, -Inf};

bool AllRowsOfPlotArea(const Columns& rows) { return rows.size() == size_t(PlotBottom - PlotTop + 1); }

}  // namespace

TEST_F(BoundedPasses, AxisWithAnUnwalkableStepDrawsTheLineAlone) {
    for (float step : UnwalkableSteps) {
        BlankScreen();
        PlaceViewerWindow(0, 0, 8, 8, 0, 0);
        ExpectReturns([step] {
            DrawHorizontalAxis(step, 0);
            DrawVerticalAxis(step, 1);
        });
        EXPECT_EQ(SetColumns(PlotBottom).size(), size_t(PlotRight - PlotLeft + 1)) << "step " << step;
        EXPECT_TRUE(AllRowsOfPlotArea(SetRows(PlotLeft))) << "step " << step;
        EXPECT_EQ(CountSetPixels(), long(PlotRight - PlotLeft + 1) + (PlotBottom - PlotTop + 1) - 1) << "step " << step;
        const PlotWindow& window = WindowTable[1];
        EXPECT_TRUE(window.TickStepX == step || (std::isnan(step) && std::isnan(window.TickStepX)));
    }
}

TEST_F(BoundedPasses, CrossingThatIsNotANumberGetsNoTicks) {
    PlaceViewerWindow(0, 0, 8, 8, NaN, 0);
    ExpectReturns([] { DrawHorizontalAxis(1, 0); });
    EXPECT_EQ(SetColumns(391), Columns{});
    EXPECT_EQ(SetColumns(PlotBottom).size(), size_t(PlotRight - PlotLeft + 1));

    BlankScreen();
    PlaceViewerWindow(0, 0, 8, 8, 0, NaN);
    ExpectReturns([] { DrawVerticalAxis(1, 0); });
    EXPECT_EQ(SetRows(93), Columns{});
    EXPECT_TRUE(AllRowsOfPlotArea(SetRows(PlotLeft)));

    for (float crossing : {NaN, Inf, -Inf}) {
        PlaceViewerWindow(0, 0, 8, 8, crossing, crossing);
        ExpectReturns([] {
            DrawHorizontalAxis(1, 0);
            DrawVerticalAxis(1, 0);
            LabelHorizontalAxis(1, 0);
            LabelVerticalAxis(1, 0);
            DrawGridLines(1);
        });
    }
}

TEST_F(BoundedPasses, StepTooSmallToMoveThePositionDrawsNoTicks) {
    // At 10^6 a float moves in steps of 1/16; 10^-3 leaves it where it is.
    PlaceViewerWindow(1e6f, 0, 1e6f + 8, 8, 1e6f, 0);
    ExpectReturns([] {
        DrawHorizontalAxis(1e-3f, 0);
        LabelHorizontalAxis(1, 0);
        DrawVerticalGridLines(1);
    });
    EXPECT_EQ(SetColumns(391), Columns{});
    EXPECT_EQ(SetColumns(396), Columns{});
    EXPECT_EQ(FullPlotColumns(), Columns{});
}

TEST_F(BoundedPasses, StepThatMovesTooSlowlyStopsAtThePassCap) {
    // 10^-30 moves the position from 0 but would need 8 * 10^30 ticks to reach 8;
    // just below 1, 2^-24 moves by one unit at a time and then ever more slowly.
    struct Case {
        float Low, High, Crossing, Step;
    };
    const Case cases[] = {{0, 8, 0, 1e-30f}, {0, 2, 0.99999f, 5.9604645e-8f}, {-8, 8, 8, 1e-7f}};
    for (const Case& c : cases) {
        BlankScreen();
        PlaceViewerWindow(c.Low, c.Low, c.High, c.High, c.Crossing, c.Crossing);
        ExpectReturns([&c] {
            DrawHorizontalAxis(c.Step, 0);
            DrawVerticalAxis(c.Step, 0);
            LabelHorizontalAxis(1, 0);
            LabelVerticalAxis(1, 0);
            DrawGridLines(1);
        });
    }
    // The ticks of the first case all fall on the crossing's column: nothing right of it.
    BlankScreen();
    PlaceViewerWindow(0, 0, 8, 8, 0, 0);
    ExpectReturns([] { DrawHorizontalAxis(1e-30f, 0); });
    EXPECT_EQ(SetColumns(391, PlotLeft + 1, ScreenWidth - 1), Columns{});
}

// The label and the grid passes with an interval of 0 or less, or after axes
// drawn with an unwalkable tick step: nothing is drawn, the pass returns, and
// the label steps keep the interval times the tick step.
TEST_F(BoundedPasses, LabelsAndGridWithoutAWalkableStepDrawNothing) {
    enum class Pass { Labels, Grid };
    struct Case {
        const char* Name;
        Pass Kind;
    };
    const Case passes[] = {{"labels", Pass::Labels}, {"grid", Pass::Grid}};
    const auto run = [](Pass kind, int16_t interval) {
        if (kind == Pass::Labels) {
            LabelHorizontalAxis(interval, 0);
            LabelVerticalAxis(interval, 2);
        } else {
            DrawGridLines(interval);
        }
    };
    const int16_t intervals[] = {0, -1, -32768};
    for (const Case& pass : passes) {
        SCOPED_TRACE(pass.Name);
        PlaceViewerWindow(0, 0, 8, 8, 0, 0);
        DrawHorizontalAxis(1, 0);
        DrawVerticalAxis(1, 0);
        for (int16_t interval : intervals) {
            BlankScreen();
            ExpectReturns([&] { run(pass.Kind, interval); });
            EXPECT_EQ(CountSetPixels(), 0) << "interval " << interval;
            EXPECT_EQ(WindowTable[1].LabelStepX, float(interval));
            EXPECT_EQ(WindowTable[1].LabelStepY, float(interval));
        }
        for (float step : UnwalkableSteps) {
            BlankScreen();
            PlaceViewerWindow(0, 0, 8, 8, 0, 0);
            DrawHorizontalAxis(step, 0);
            DrawVerticalAxis(step, 0);
            BlankScreen();
            ExpectReturns([&] { run(pass.Kind, 1); });
            EXPECT_EQ(CountSetPixels(), 0) << "tick step " << step;
        }
    }
}

TEST_F(BoundedPasses, LabelsWithoutAWalkableStepSetTheJustificationBack) {
    PlaceViewerWindow(0, 0, 8, 8, 0, 0);
    DrawHorizontalAxis(1, 0);
    settextjustify(RIGHT_TEXT, TOP_TEXT);
    BlankScreen();
    moveto(300, 200);
    settextjustify(LEFT_TEXT, CENTER_TEXT);
    outtext("Ab");
    const ScreenCopy standing = CopyScreen();
    settextjustify(RIGHT_TEXT, TOP_TEXT);
    LabelHorizontalAxis(0, 0);
    BlankScreen();
    moveto(300, 200);
    outtext("Ab");
    EXPECT_EQ(ScreenDifferences(standing), "");
}

TEST_F(BoundedPasses, GridWhoseIntervalOverflowsDrawsNothing) {
    // A tick step so large that the interval's product overflows to infinity.
    PlaceViewerWindow(0, 0, 8, 8, 0, 0);
    DrawHorizontalAxis(3e38f, 0);
    BlankScreen();
    ExpectReturns([] { DrawVerticalGridLines(2); });
    EXPECT_EQ(CountSetPixels(), 0);
    EXPECT_EQ(WindowTable[1].LabelStepX, Inf);
}

TEST_F(BoundedPasses, NoAxisDrawnYetLeavesLabelsAndGridEmpty) {
    // A fresh window's tick steps are 0.
    PlaceViewerWindow(0, 0, 8, 8, 0, 0);
    WindowTable[1].TickStepX = 0;
    WindowTable[1].TickStepY = 0;
    BlankScreen();
    ExpectReturns([] {
        LabelHorizontalAxis(1, 0);
        LabelVerticalAxis(1, 0);
        DrawGridLines(1);
    });
    EXPECT_EQ(CountSetPixels(), 0);
}
