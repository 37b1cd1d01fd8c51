// Axes, labels and grid at the ticks of a tick list. A tick's world position
// is its fraction along the plot area, so that one drawing serves linear,
// logarithmic and time axes alike. Rests on the window table, the world
// drawing primitives (graph/graph.h) and the device's text output.
#include "axes/ticked_axes.h"
#include "graph/graph.h"
#include "platform/device.h"

// ---- Constants ----------------------------------------------------------

// NOTE: the stepped axes' proportions, so that a ticked axis looks like one of them.
constexpr double XTickLengthFactor = 0.015;  // X tick length, fraction of the plot area's Y extent
constexpr double YTickLengthFactor = 0.01;   // Y tick length, fraction of the plot area's X extent
constexpr double XLabelFactor = 0.035;       // X label tick and text distance, fraction of the Y extent
constexpr double YLabelFactor = 0.02;        // Y label tick and text distance, fraction of the X extent

// ---- Operations ---------------------------------------------------------

// The world position of a tick along the axis from low to high.
static double TickWorld(const Tick& tick, float low, float high) {
    return double(low) + tick.Fraction * (double(high) - double(low));
}

// True for a tick inside the plot area, its ends included.
static bool TickInside(const Tick& tick) {
    return tick.Fraction >= 0.0 && tick.Fraction <= 1.0;
}

int PlotAreaPixels(bool across) {
    const PixelRect& area = WindowTable[CurrentWindowIndex].PlotArea;
    int pixels = across ? area.Right - area.Left + 1 : area.Bottom - area.Top + 1;
    return pixels < 1 ? 1 : pixels;
}

void DrawTickedHorizontalAxis(const TickList& ticks) {
    LoadWindowMapping();
    const PlotWindow& window = WindowTable[CurrentWindowIndex];
    const WorldRect& plot = window.PlotWorld;
    const float cy = window.AxisCrossY;
    MoveToWorld(plot.X1, cy);
    LineToWorld(plot.X2, cy);
    const double tickEnd = WorldSum(cy, -float(WorldExtent(plot.Y1, plot.Y2) * XTickLengthFactor));
    for (int i = 0; i < ticks.Count; i++) {
        if (!TickInside(ticks.Ticks[i])) continue;
        double x = TickWorld(ticks.Ticks[i], plot.X1, plot.X2);
        MoveToWorld(x, cy);
        LineToWorld(x, tickEnd);
    }
}

void DrawTickedVerticalAxis(const TickList& ticks) {
    LoadWindowMapping();
    const PlotWindow& window = WindowTable[CurrentWindowIndex];
    const WorldRect& plot = window.PlotWorld;
    const float cx = window.AxisCrossX;
    MoveToWorld(cx, plot.Y1);
    LineToWorld(cx, plot.Y2);
    const double tickEnd = WorldSum(cx, -float(WorldExtent(plot.X1, plot.X2) * YTickLengthFactor));
    for (int i = 0; i < ticks.Count; i++) {
        if (!TickInside(ticks.Ticks[i])) continue;
        double y = TickWorld(ticks.Ticks[i], plot.Y1, plot.Y2);
        MoveToWorld(cx, y);
        LineToWorld(tickEnd, y);
    }
}

void LabelTickedHorizontalAxis(const TickList& ticks) {
    LoadWindowMapping();
    const PlotWindow& window = WindowTable[CurrentWindowIndex];
    const WorldRect& plot = window.PlotWorld;
    const float cy = window.AxisCrossY;
    const float o = float(-WorldExtent(plot.Y1, plot.Y2) * XLabelFactor);
    settextjustify(CENTER_TEXT, TOP_TEXT);
    for (int i = 0; i < ticks.Count; i++) {
        if (!TickInside(ticks.Ticks[i])) continue;
        double x = TickWorld(ticks.Ticks[i], plot.X1, plot.X2);
        MoveToWorld(x, cy);
        LineToWorld(x, WorldSum(cy, o));
        MoveToWorld(x, WorldSum(cy, o));
        outtext(ticks.Ticks[i].Label);
    }
    settextjustify(LEFT_TEXT, CENTER_TEXT);
}

void LabelTickedVerticalAxis(const TickList& ticks) {
    LoadWindowMapping();
    const PlotWindow& window = WindowTable[CurrentWindowIndex];
    const WorldRect& plot = window.PlotWorld;
    const float cx = window.AxisCrossX;
    const float o = float(-WorldExtent(plot.X1, plot.X2) * YLabelFactor);
    settextjustify(RIGHT_TEXT, CENTER_TEXT);
    for (int i = 0; i < ticks.Count; i++) {
        if (!TickInside(ticks.Ticks[i])) continue;
        double y = TickWorld(ticks.Ticks[i], plot.Y1, plot.Y2);
        MoveToWorld(cx, y);
        LineToWorld(WorldSum(cx, o), y);
        MoveToWorld(WorldSum(cx, o), y);
        outtext(ticks.Ticks[i].Label);
    }
    settextjustify(LEFT_TEXT, CENTER_TEXT);
}

void DrawTickedGridLines(const TickList& xTicks, const TickList& yTicks) {
    LoadWindowMapping();
    const PlotWindow& window = WindowTable[CurrentWindowIndex];
    const WorldRect& plot = window.PlotWorld;
    // The axes run along the plot area's low edges: no grid line is drawn over them.
    for (int i = 0; i < xTicks.Count; i++) {
        const Tick& tick = xTicks.Ticks[i];
        if (!(tick.Fraction > 0.0 && tick.Fraction <= 1.0)) continue;
        double x = TickWorld(tick, plot.X1, plot.X2);
        MoveToWorld(x, plot.Y1);
        LineToWorld(x, plot.Y2);
    }
    for (int i = 0; i < yTicks.Count; i++) {
        const Tick& tick = yTicks.Ticks[i];
        if (!(tick.Fraction > 0.0 && tick.Fraction <= 1.0)) continue;
        double y = TickWorld(tick, plot.Y1, plot.Y2);
        MoveToWorld(plot.X1, y);
        LineToWorld(plot.X2, y);
    }
}
