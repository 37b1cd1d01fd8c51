// Grid lines of the current plot window's plot area, at the tick positions
// that the axes stored. Rests on the window table, the world drawing
// primitives (graph/graph.h) and the pass walk.
#include "axes/axes.h"
#include "graph/graph.h"

// ---- Operations ---------------------------------------------------------

// One grid line across the plot area at position: a vertical one at an X position (alongX),
// else a horizontal one at a Y position.
static void DrawGridLineAt(bool alongX, float position, const WorldRect& plot) {
    if (alongX) {
        MoveToWorld(position, plot.Y1);
        LineToWorld(position, plot.Y2);
    } else {
        MoveToWorld(plot.X1, position);
        LineToWorld(plot.X2, position);
    }
}

// What the two directions share: the grid step of the axis kept as its label step, then the
// lines up from the crossing to the axis's upper bound and down to its lower one.
static void DrawGridLinesAlong(bool alongX, int16_t interval) {
    PlotWindow& window = WindowTable[CurrentWindowIndex];
    const WorldRect& plot = window.PlotWorld;
    const float cross = alongX ? window.AxisCrossX : window.AxisCrossY;
    const float gs = static_cast<float>(interval) * (alongX ? window.TickStepX : window.TickStepY);
    (alongX ? window.LabelStepX : window.LabelStepY) = gs;
    const float upper = alongX ? window.PlotBounds[2] : window.PlotBounds[3];
    const float lower = alongX ? window.PlotBounds[0] : window.PlotBounds[1];

    for (PassWalk up = StartPass(cross, gs, upper, true); NextPassPosition(&up);)
        DrawGridLineAt(alongX, up.Position, plot);
    for (PassWalk down = StartPass(cross, gs, lower, false); NextPassPosition(&down);)
        DrawGridLineAt(alongX, down.Position, plot);
}

void DrawGridLines(int16_t interval) {
    LoadWindowMapping();
    DrawVerticalGridLines(interval);
    DrawHorizontalGridLines(interval);
}

// Each pass also ends where the step no longer moves the position, or after MaxPassPositions lines.
void DrawVerticalGridLines(int16_t interval) { DrawGridLinesAlong(true, interval); }

// Each pass also ends where the step no longer moves the position, or after MaxPassPositions lines.
void DrawHorizontalGridLines(int16_t interval) { DrawGridLinesAlong(false, interval); }
