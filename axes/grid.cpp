// Grid lines of the current plot window's plot area, at the tick positions
// that the axes stored. Rests on the window table, the world drawing
// primitives (graph/graph.h) and the pass walk.
#include "axes/axes.h"
#include "graph/graph.h"

// ---- Operations ---------------------------------------------------------

// Draws vertical and then horizontal grid lines at every interval-th tick position.
void DrawGridLines(int16_t interval) {
    LoadWindowMapping();
    DrawVerticalGridLines(interval);
    DrawHorizontalGridLines(interval);
}

// Draws the vertical lines from y1 to y2, none through the crossing; stores the grid step in LabelStepX.
// Each pass also ends where the step no longer moves the position, or after MaxPassPositions lines.
void DrawVerticalGridLines(int16_t interval) {
    PlotWindow& window = WindowTable[CurrentWindowIndex];
    const WorldRect& plot = window.PlotWorld;
    const float cx = window.AxisCrossX;
    const float gs = static_cast<float>(interval) * window.TickStepX;
    window.LabelStepX = gs;

    for (PassWalk up = StartPass(cx, gs, window.PlotBounds[2], true); NextPassPosition(&up);) {
        MoveToWorld(up.Position, plot.Y1);
        LineToWorld(up.Position, plot.Y2);
    }
    for (PassWalk down = StartPass(cx, gs, window.PlotBounds[0], false); NextPassPosition(&down);) {
        MoveToWorld(down.Position, plot.Y1);
        LineToWorld(down.Position, plot.Y2);
    }
}

// Draws the horizontal lines from x1 to x2, none through the crossing; stores the grid step in LabelStepY.
// Each pass also ends where the step no longer moves the position, or after MaxPassPositions lines.
void DrawHorizontalGridLines(int16_t interval) {
    PlotWindow& window = WindowTable[CurrentWindowIndex];
    const WorldRect& plot = window.PlotWorld;
    const float cy = window.AxisCrossY;
    const float gs = static_cast<float>(interval) * window.TickStepY;
    window.LabelStepY = gs;

    for (PassWalk up = StartPass(cy, gs, window.PlotBounds[3], true); NextPassPosition(&up);) {
        MoveToWorld(plot.X1, up.Position);
        LineToWorld(plot.X2, up.Position);
    }
    for (PassWalk down = StartPass(cy, gs, window.PlotBounds[1], false); NextPassPosition(&down);) {
        MoveToWorld(plot.X1, down.Position);
        LineToWorld(plot.X2, down.Position);
    }
}
