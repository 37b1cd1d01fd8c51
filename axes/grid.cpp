// Grid lines of the current plot window's plot area, at the tick positions
// that the axes stored. Rests on the window table and the world drawing
// primitives (graph/graph.h).
#include "axes/axes.h"
#include "graph/graph.h"

void DrawGridLines(int16_t interval) {
    LoadWindowMapping();
    DrawVerticalGridLines(interval);
    DrawHorizontalGridLines(interval);
}

// Each pass also ends where the step no longer moves the position, or after MaxPassPositions lines.
void DrawVerticalGridLines(int16_t interval) {
    PlotWindow& window = WindowTable[CurrentWindowIndex];
    const WorldRect& plot = window.PlotWorld;
    const float xMin = window.PlotBounds[0];
    const float xMax = window.PlotBounds[2];
    const float cx = window.AxisCrossX;

    const float gs = static_cast<float>(interval) * window.TickStepX;
    window.LabelStepX = gs;
    if (!IsWalkableStep(gs, cx)) return;

    float x = cx + gs;
    float previous = cx;
    for (int32_t n = 0; n < MaxPassPositions && x != previous && xMax >= x; ++n) {
        MoveToWorld(x, plot.Y1);
        LineToWorld(x, plot.Y2);
        previous = x;
        x = x + gs;
    }

    x = cx - gs;
    previous = cx;
    for (int32_t n = 0; n < MaxPassPositions && x != previous && xMin <= x; ++n) {
        MoveToWorld(x, plot.Y1);
        LineToWorld(x, plot.Y2);
        previous = x;
        x = x - gs;
    }
}

// Each pass also ends where the step no longer moves the position, or after MaxPassPositions lines.
void DrawHorizontalGridLines(int16_t interval) {
    PlotWindow& window = WindowTable[CurrentWindowIndex];
    const WorldRect& plot = window.PlotWorld;
    const float yMin = window.PlotBounds[1];
    const float yMax = window.PlotBounds[3];
    const float cy = window.AxisCrossY;

    const float gs = static_cast<float>(interval) * window.TickStepY;
    window.LabelStepY = gs;
    if (!IsWalkableStep(gs, cy)) return;

    float y = cy + gs;
    float previous = cy;
    for (int32_t n = 0; n < MaxPassPositions && y != previous && yMax >= y; ++n) {
        MoveToWorld(plot.X1, y);
        LineToWorld(plot.X2, y);
        previous = y;
        y = y + gs;
    }

    y = cy - gs;
    previous = cy;
    for (int32_t n = 0; n < MaxPassPositions && y != previous && yMin <= y; ++n) {
        MoveToWorld(plot.X1, y);
        LineToWorld(plot.X2, y);
        previous = y;
        y = y - gs;
    }
}
