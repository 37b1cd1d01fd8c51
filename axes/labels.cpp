// Numeric tick labels of the current plot window and their number format:
// fixed-point text with decimals from the label step, scaled to thousands,
// millions or billions for large ranges. Rests on the window table, the world
// drawing primitives (graph/graph.h), the pass walk and the device's text output.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>

#include "axes/axes.h"
#include "graph/graph.h"
#include "platform/device.h"

// ---- Constants ----------------------------------------------------------

constexpr double XLabelFactor = 0.035;       // X label tick and text distance, fraction of the Y extent
constexpr double YLabelTickFactor = 0.02;    // Y label tick (and text distance beside wide X extents), of the X extent
constexpr double YLabelWideFactor = 0.035;   // Y text distance when the X extent is 100 or less, of the X extent
constexpr float XExtentThreshold = 100.0f;   // world units, chooses between the two Y text distances
constexpr float ThousandsDivisor = 1000.0f;  // value written with "K"
constexpr float MillionsDivisor = 1e6f;      // value written with "M"
constexpr float BillionsDivisor = 1e9f;      // value written with "B"
constexpr int FixedLabelWidth = 1;           // characters, width passed with "%*.*f"
constexpr int MinimumDecimals = 1;           // fewest decimals of a fixed-point label
constexpr int MaxLabelDecimals = 12;         // most decimals of a fixed-point label
constexpr float MagnitudeFloor = 1e-16f;     // smallest magnitude whose logarithm is taken
constexpr int16_t LargestDecade = 39;        // decade given for an infinite magnitude, above FLT_MAX's 38
constexpr int GeneralLabelWidth = 1;         // characters, width passed with "%*.*g"
constexpr int GeneralLabelPrecision = 6;     // significant digits passed with "%*.*g"
// Room for "%*.*f" of any double: sign, the integer digits of the largest double, point, decimals, zero.
constexpr int FixedTextRoom = 1 + std::numeric_limits<double>::max_exponent10 + 1 + 1 + MaxLabelDecimals + 1;

// ---- Operations ---------------------------------------------------------

// Writes the X labels at every interval-th tick position, below the axis (side 0) or above it.
// With a label step that is not positive and finite, or a crossing that is not finite, it writes none.
void LabelHorizontalAxis(int16_t interval, int16_t side) {
    LoadWindowMapping();
    PlotWindow& window = WindowTable[CurrentWindowIndex];
    const WorldRect& plot = window.PlotWorld;
    const float cx = window.AxisCrossX;
    const float cy = window.AxisCrossY;

    if (side == 0)
        settextjustify(CENTER_TEXT, TOP_TEXT);
    else
        settextjustify(CENTER_TEXT, BOTTOM_TEXT);

    const float ls = static_cast<float>(interval) * window.TickStepX;
    window.LabelStepX = ls;

    // On the plot area's edge on the labelled side the crossing itself is labelled.
    const bool onEdge = (side == 0 && cy == plot.Y1) || (side != 0 && cy == plot.Y2);
    for (PassWalk up = StartPass(cx, ls, window.PlotBounds[2], true, onEdge); NextPassPosition(&up);)
        DrawHorizontalTickLabel(up.Position, cy, up.Position, side);
    for (PassWalk down = StartPass(cx, ls, window.PlotBounds[0], false); NextPassPosition(&down);)
        DrawHorizontalTickLabel(down.Position, cy, down.Position, side);

    settextjustify(LEFT_TEXT, CENTER_TEXT);
}

// Writes one X label: the label tick (unless side 2) and the value's text at its end.
void DrawHorizontalTickLabel(float x, float y, float value, int16_t side) {
    const PlotWindow& window = WindowTable[CurrentWindowIndex];
    const WorldRect& plot = window.PlotWorld;
    char text[LabelTextSize];
    FormatTickValue(value, plot.X1, plot.X2, window.LabelStepX, text);

    double d = WorldExtent(plot.Y1, plot.Y2);
    if (side == 0) d = -d;
    const float o = float(d * XLabelFactor);

    if (side != 2) {
        MoveToWorld(x, y);
        LineToWorld(x, WorldSum(y, o));
    }
    MoveToWorld(x, WorldSum(y, o));
    outtext(text);
}

// Writes the Y labels at every interval-th tick position, left of the axis (side 0) or right of it.
// With a label step that is not positive and finite, or a crossing that is not finite, it writes none.
void LabelVerticalAxis(int16_t interval, int16_t side) {
    LoadWindowMapping();
    PlotWindow& window = WindowTable[CurrentWindowIndex];
    const WorldRect& plot = window.PlotWorld;
    const float cx = window.AxisCrossX;
    const float cy = window.AxisCrossY;

    if (side == 0)
        settextjustify(RIGHT_TEXT, CENTER_TEXT);
    else
        settextjustify(LEFT_TEXT, CENTER_TEXT);

    const float ls = static_cast<float>(interval) * window.TickStepY;
    window.LabelStepY = ls;

    // On the plot area's edge on the labelled side the crossing itself is labelled.
    const bool onEdge = (side == 0 && cx == plot.X1) || (side != 0 && cx == plot.X2);
    for (PassWalk up = StartPass(cy, ls, window.PlotBounds[3], true, onEdge); NextPassPosition(&up);)
        DrawVerticalTickLabel(cx, up.Position, up.Position, side);
    for (PassWalk down = StartPass(cy, ls, window.PlotBounds[1], false); NextPassPosition(&down);)
        DrawVerticalTickLabel(cx, down.Position, down.Position, side);

    settextjustify(LEFT_TEXT, CENTER_TEXT);
}

// Writes one Y label: the label tick (unless side 2) and the value's text beyond it.
// The text stands 2 % of the X extent from the axis beside a wide extent (or with side 2), else 3.5 %.
void DrawVerticalTickLabel(float x, float y, float value, int16_t side) {
    const PlotWindow& window = WindowTable[CurrentWindowIndex];
    const WorldRect& plot = window.PlotWorld;
    char text[LabelTextSize];
    FormatTickValue(value, plot.Y1, plot.Y2, window.LabelStepY, text);

    double d = WorldExtent(plot.X1, plot.X2);
    if (side == 0) d = -d;
    float o = float(d * YLabelTickFactor);

    if (side != 2) {
        MoveToWorld(x, y);
        LineToWorld(WorldSum(x, o), y);
        if (std::fabs(d) > XExtentThreshold)
            o = float(d * YLabelTickFactor);
        else
            o = float(d * YLabelWideFactor);
    }
    MoveToWorld(WorldSum(x, o), y);
    outtext(text);
}

// Writes value as label text: the form from the decade of the range's larger end, the decimals from the step.
// At most MaxLabelDecimals decimals; a value whose fixed text would not fit the buffer is written as for
// the decades outside the fixed forms, "%*.*g" with width 1 and 6 significant digits.
void FormatTickValue(float value, float rangeLow, float rangeHigh, float step, char text[LabelTextSize]) {
    const float m = std::fabs(rangeHigh) >= std::fabs(rangeLow) ? rangeHigh : rangeLow;
    const int16_t e = DecimalExponent(m);
    const int16_t p = static_cast<int16_t>(DecimalExponent(step) - 1);

    if (e >= -3 && e <= 11) {
        float written = value;
        char suffix = '\0';
        int q = p;
        if (e >= 9) {
            written = value / BillionsDivisor;
            suffix = 'B';
            q = p - 9;
        } else if (e >= 6) {
            written = value / MillionsDivisor;
            suffix = 'M';
            q = p - 6;
        } else if (e >= 3) {
            written = value / ThousandsDivisor;
            suffix = 'K';
            q = p - 3;
        }

        int decimals = q < 0 ? -q : MinimumDecimals;
        if (decimals > MaxLabelDecimals) decimals = MaxLabelDecimals;

        // The digits go first where any double fits; only a text that fits the label is copied there.
        char digits[FixedTextRoom];
        const int length = std::snprintf(digits, sizeof digits, "%*.*f", FixedLabelWidth, decimals, written);
        const int suffixLength = suffix != '\0' ? 1 : 0;
        if (length > 0 && length + suffixLength < LabelTextSize) {
            std::memcpy(text, digits, static_cast<size_t>(length));
            text[length] = suffix;
            text[length + suffixLength] = '\0';
            return;
        }
    }

    std::snprintf(text, LabelTextSize, "%*.*g", GeneralLabelWidth, GeneralLabelPrecision, value);
}

// The decade of v: floor of the base-10 logarithm of |v|, -16 for magnitudes below 1e-16 (0 and NaN too).
// An infinite magnitude gives LargestDecade, so the conversion to 16 bits always holds the value.
int16_t DecimalExponent(float v) {
    const float a = std::fabs(v);
    const float l = ClampedLog10(a);
    if (!(l < static_cast<float>(LargestDecade))) return LargestDecade;
    return static_cast<int16_t>(std::floor(l));
}

// Base-10 logarithm of v rounded to single precision, v taken as at least 1e-16 (single precision).
float ClampedLog10(float v) {
    if (v >= MagnitudeFloor) return static_cast<float>(std::log10(static_cast<double>(v)));
    return static_cast<float>(std::log10(static_cast<double>(MagnitudeFloor)));
}
