// Axis lines and tick marks of the current plot window: one line through the
// axis crossing and ticks at whole steps from it. Rests on the window table
// and the world drawing primitives (graph/graph.h).
#include <cmath>

#include "axes/axes.h"
#include "graph/graph.h"

constexpr double XTickLengthFactor = 0.015;  // X tick length, fraction of the plot area's Y extent
constexpr double YTickLengthFactor = 0.01;   // Y tick length, fraction of the plot area's X extent

// True when a pass from crossing by step can move: step positive and finite, crossing finite.
// Any other step or crossing gives a pass that would never end; such a pass draws nothing.
bool IsWalkableStep(float step, float crossing) {
    return step > 0.0f && std::isfinite(step) && std::isfinite(crossing);
}

// Draws the X axis through the crossing and its ticks, below it or (side 1) above it.
// Each pass also ends where the step no longer moves the position, or after MaxPassPositions ticks.
void DrawHorizontalAxis(float step, int16_t side) {
    LoadWindowMapping();
    PlotWindow& window = WindowTable[CurrentWindowIndex];
    const WorldRect& plot = window.PlotWorld;
    const float xMin = window.PlotBounds[0];
    const float xMax = window.PlotBounds[2];
    const float cx = window.AxisCrossX;
    const float cy = window.AxisCrossY;

    MoveToWorld(plot.X1, cy);
    LineToWorld(plot.X2, cy);
    window.TickStepX = step;
    if (!IsWalkableStep(step, cx)) return;

    float t = float(WorldExtent(plot.Y1, plot.Y2) * XTickLengthFactor);
    if (side == 1) t = -t;

    float x = cx + step;
    float previous = cx;
    for (int32_t n = 0; n < MaxPassPositions && x != previous && xMax >= x; ++n) {
        MoveToWorld(x, cy);
        LineToWorld(x, WorldSum(cy, -t));
        previous = x;
        x = x + step;
    }

    x = cx - step;
    previous = cx;
    for (int32_t n = 0; n < MaxPassPositions && x != previous && xMin <= x; ++n) {
        MoveToWorld(x, cy);
        LineToWorld(x, WorldSum(cy, -t));
        previous = x;
        x = x - step;
    }
}

// Draws the Y axis through the crossing and its ticks, left of it or (side 1) right of it.
// Each pass also ends where the step no longer moves the position, or after MaxPassPositions ticks.
void DrawVerticalAxis(float step, int16_t side) {
    LoadWindowMapping();
    PlotWindow& window = WindowTable[CurrentWindowIndex];
    const WorldRect& plot = window.PlotWorld;
    const float yMin = window.PlotBounds[1];
    const float yMax = window.PlotBounds[3];
    const float cx = window.AxisCrossX;
    const float cy = window.AxisCrossY;

    MoveToWorld(cx, plot.Y1);
    LineToWorld(cx, plot.Y2);
    window.TickStepY = step;
    if (!IsWalkableStep(step, cy)) return;

    float t = float(WorldExtent(plot.X1, plot.X2) * YTickLengthFactor);
    if (side == 1) t = -t;

    float y = cy + step;
    float previous = cy;
    for (int32_t n = 0; n < MaxPassPositions && y != previous && yMax >= y; ++n) {
        MoveToWorld(cx, y);
        LineToWorld(WorldSum(cx, -t), y);
        previous = y;
        y = y + step;
    }

    y = cy - step;
    previous = cy;
    for (int32_t n = 0; n < MaxPassPositions && y != previous && yMin <= y; ++n) {
        MoveToWorld(cx, y);
        LineToWorld(WorldSum(cx, -t), y);
        previous = y;
        y = y - step;
    }
}
