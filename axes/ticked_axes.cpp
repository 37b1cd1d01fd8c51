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

// Moves to the point at along the axis (the X axis when across) and other across it.
static void MoveAlong(bool across, double at, double other) {
    if (across)
        MoveToWorld(at, other);
    else
        MoveToWorld(other, at);
}
// Draws a line to the point at along the axis and other across it.
static void LineAlong(bool across, double at, double other) {
    if (across)
        LineToWorld(at, other);
    else
        LineToWorld(other, at);
}

// One axis at its ticks, the X axis when across: without labels the axis line and a tick at each
// tick, with them each label's tick and text beyond it.
static void DrawAxisAtTicks(const TickList& ticks, bool across, bool labels) {
    LoadWindowMapping();
    const PlotWindow& window = WindowTable[CurrentWindowIndex];
    const WorldRect& plot = window.PlotWorld;
    const float cross = across ? window.AxisCrossY : window.AxisCrossX;
    const float low = across ? plot.X1 : plot.Y1;
    const float high = across ? plot.X2 : plot.Y2;
    const double otherExtent = across ? WorldExtent(plot.Y1, plot.Y2) : WorldExtent(plot.X1, plot.X2);
    const double factor = labels ? (across ? XLabelFactor : YLabelFactor)
                                 : (across ? XTickLengthFactor : YTickLengthFactor);
    const double end = WorldSum(cross, float(-otherExtent * factor));
    if (labels) {
        settextjustify(across ? CENTER_TEXT : RIGHT_TEXT, across ? TOP_TEXT : CENTER_TEXT);
    } else {
        MoveAlong(across, low, cross);
        LineAlong(across, high, cross);
    }
    for (int i = 0; i < ticks.Count; i++) {
        if (!TickInside(ticks.Ticks[i]))
            continue;
        const double at = TickWorld(ticks.Ticks[i], low, high);
        MoveAlong(across, at, cross);
        LineAlong(across, at, end);
        if (labels) {
            MoveAlong(across, at, end);
            outtext(ticks.Ticks[i].Label);
        }
    }
    if (labels)
        settextjustify(LEFT_TEXT, CENTER_TEXT);
}

void DrawTickedHorizontalAxis(const TickList& ticks) { DrawAxisAtTicks(ticks, true, false); }

void DrawTickedVerticalAxis(const TickList& ticks) { DrawAxisAtTicks(ticks, false, false); }

void LabelTickedHorizontalAxis(const TickList& ticks) { DrawAxisAtTicks(ticks, true, true); }

void LabelTickedVerticalAxis(const TickList& ticks) { DrawAxisAtTicks(ticks, false, true); }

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
