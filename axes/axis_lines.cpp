// Axis lines and tick marks of the current plot window: one line through the
// axis crossing and ticks at whole steps from it. Rests on the window table,
// the world drawing primitives (graph/graph.h) and the pass walk.
#include "axes/axes.h"
#include "graph/graph.h"

// ---- Constants ----------------------------------------------------------

constexpr double XTickLengthFactor = 0.015;  // X tick length, fraction of the plot area's Y extent
constexpr double YTickLengthFactor = 0.01;   // Y tick length, fraction of the plot area's X extent

// ---- Operations ---------------------------------------------------------

// Draws the X axis through the crossing and its ticks, below it or (side 1) above it.
// Each pass also ends where the step no longer moves the position, or after MaxPassPositions ticks.
void DrawHorizontalAxis(float step, int16_t side) {
    LoadWindowMapping();
    PlotWindow& window = WindowTable[CurrentWindowIndex];
    const WorldRect& plot = window.PlotWorld;
    const float cx = window.AxisCrossX;
    const float cy = window.AxisCrossY;

    MoveToWorld(plot.X1, cy);
    LineToWorld(plot.X2, cy);
    window.TickStepX = step;

    float t = float(WorldExtent(plot.Y1, plot.Y2) * XTickLengthFactor);
    if (side == 1) t = -t;
    const double tickEnd = WorldSum(cy, -t);

    for (PassWalk up = StartPass(cx, step, window.PlotBounds[2], true); NextPassPosition(&up);) {
        MoveToWorld(up.Position, cy);
        LineToWorld(up.Position, tickEnd);
    }
    for (PassWalk down = StartPass(cx, step, window.PlotBounds[0], false); NextPassPosition(&down);) {
        MoveToWorld(down.Position, cy);
        LineToWorld(down.Position, tickEnd);
    }
}

// Draws the Y axis through the crossing and its ticks, left of it or (side 1) right of it.
// Each pass also ends where the step no longer moves the position, or after MaxPassPositions ticks.
void DrawVerticalAxis(float step, int16_t side) {
    LoadWindowMapping();
    PlotWindow& window = WindowTable[CurrentWindowIndex];
    const WorldRect& plot = window.PlotWorld;
    const float cx = window.AxisCrossX;
    const float cy = window.AxisCrossY;

    MoveToWorld(cx, plot.Y1);
    LineToWorld(cx, plot.Y2);
    window.TickStepY = step;

    float t = float(WorldExtent(plot.X1, plot.X2) * YTickLengthFactor);
    if (side == 1) t = -t;
    const double tickEnd = WorldSum(cx, -t);

    for (PassWalk up = StartPass(cy, step, window.PlotBounds[3], true); NextPassPosition(&up);) {
        MoveToWorld(cx, up.Position);
        LineToWorld(tickEnd, up.Position);
    }
    for (PassWalk down = StartPass(cy, step, window.PlotBounds[1], false); NextPassPosition(&down);) {
        MoveToWorld(cx, down.Position);
        LineToWorld(tickEnd, down.Position);
    }
}
