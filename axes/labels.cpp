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

// What the two label writers share: the value's text from the range and label step of its axis
// (alongX: the X axis), and the extent of the other axis, negated towards side 0, from which the
// label's distances are taken.
static double FormatLabelAcross(bool alongX, float value, int16_t side, char text[LabelTextSize]) {
    const PlotWindow& window = WindowTable[CurrentWindowIndex];
    const WorldRect& plot = window.PlotWorld;
    if (alongX)
        FormatTickValue(value, plot.X1, plot.X2, window.LabelStepX, text);
    else
        FormatTickValue(value, plot.Y1, plot.Y2, window.LabelStepY, text);
    double d = alongX ? WorldExtent(plot.Y1, plot.Y2) : WorldExtent(plot.X1, plot.X2);
    if (side == 0) d = -d;
    return d;
}

// One label at position along the axis, the axis standing at across: an X label (alongX) or a Y label.
static void DrawTickLabelAt(bool alongX, float position, float across, int16_t side) {
    if (alongX)
        DrawHorizontalTickLabel(position, across, position, side);
    else
        DrawVerticalTickLabel(across, position, position, side);
}

// What the two axes' labels share: the text justified for the side, the label step of the axis
// kept, then the labels up from the crossing to the axis's upper bound and down to its lower one,
// the crossing itself first when the axis lies on the plot area's edge on the labelled side; the
// justification is put back after. alongX: the X labels, on the horizontal axis; else the Y labels.
static void LabelAxisAlong(bool alongX, int16_t interval, int16_t side) {
    LoadWindowMapping();
    PlotWindow& window = WindowTable[CurrentWindowIndex];
    const WorldRect& plot = window.PlotWorld;
    const float cx = window.AxisCrossX;
    const float cy = window.AxisCrossY;

    if (alongX)
        settextjustify(CENTER_TEXT, side == 0 ? TOP_TEXT : BOTTOM_TEXT);
    else
        settextjustify(side == 0 ? RIGHT_TEXT : LEFT_TEXT, CENTER_TEXT);

    const float ls = static_cast<float>(interval) * (alongX ? window.TickStepX : window.TickStepY);
    (alongX ? window.LabelStepX : window.LabelStepY) = ls;

    // The crossing along the axis, and where the axis stands across it against the area's edges.
    const float along = alongX ? cx : cy;
    const float across = alongX ? cy : cx;
    const float nearEdge = alongX ? plot.Y1 : plot.X1, farEdge = alongX ? plot.Y2 : plot.X2;
    const float upper = alongX ? window.PlotBounds[2] : window.PlotBounds[3];
    const float lower = alongX ? window.PlotBounds[0] : window.PlotBounds[1];
    const bool onEdge = (side == 0 && across == nearEdge) || (side != 0 && across == farEdge);
    for (PassWalk up = StartPass(along, ls, upper, true, onEdge); NextPassPosition(&up);)
        DrawTickLabelAt(alongX, up.Position, across, side);
    for (PassWalk down = StartPass(along, ls, lower, false); NextPassPosition(&down);)
        DrawTickLabelAt(alongX, down.Position, across, side);

    settextjustify(LEFT_TEXT, CENTER_TEXT);
}

// With a label step that is not positive and finite, or a crossing that is not finite, it writes none.
void LabelHorizontalAxis(int16_t interval, int16_t side) { LabelAxisAlong(true, interval, side); }

void DrawHorizontalTickLabel(float x, float y, float value, int16_t side) {
    char text[LabelTextSize];
    const double d = FormatLabelAcross(true, value, side, text);
    const float o = float(d * XLabelFactor);

    if (side != 2) {
        MoveToWorld(x, y);
        LineToWorld(x, WorldSum(y, o));
    }
    MoveToWorld(x, WorldSum(y, o));
    outtext(text);
}

// With a label step that is not positive and finite, or a crossing that is not finite, it writes none.
void LabelVerticalAxis(int16_t interval, int16_t side) { LabelAxisAlong(false, interval, side); }

// The text stands 2 % of the X extent from the axis beside a wide extent (or with side 2), else 3.5 %.
void DrawVerticalTickLabel(float x, float y, float value, int16_t side) {
    char text[LabelTextSize];
    const double d = FormatLabelAcross(false, value, side, text);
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

// An infinite magnitude gives LargestDecade, so the conversion to 16 bits always holds the value.
int16_t DecimalExponent(float v) {
    const float a = std::fabs(v);
    const float l = ClampedLog10(a);
    if (!(l < static_cast<float>(LargestDecade))) return LargestDecade;
    return static_cast<int16_t>(std::floor(l));
}

float ClampedLog10(float v) {
    if (v >= MagnitudeFloor) return static_cast<float>(std::log10(static_cast<double>(v)));
    return static_cast<float>(std::log10(static_cast<double>(MagnitudeFloor)));
}
