// A row-number X axis held exactly: the row numbers of the points held, the
// exact full scale and view, the float X of the drawing written from an
// origin close to the view, the round ticks of the exact view, the range
// text, the typed bound and the arrows. Rests on the data set and view range,
// the store shown, the long table and the round ticks of a table's axes.
#include "app/row_number_axis.h"
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include "app/shown_store.h"
#include "app/table_axes.h"
#include "longdata/long_table.h"

// ---- Constants ----------------------------------------------------------

// The float X are written from an origin that a view keeps while it lies at or before the view's left
// edge and within OriginReach extents of the view's right edge; written afresh, they start OriginLead
// extents before the left edge (at the full scale's left edge at most), so that arrows either way move
// the view many times before they are written again.
constexpr double OriginReach = 8.0;
constexpr double OriginLead = 2.0;

// ---- State --------------------------------------------------------------

RowNumberAxisRecord RowNumberAxis;

// ---- Operations ---------------------------------------------------------

void ClearRowNumberAxis() { RowNumberAxis = RowNumberAxisRecord{}; }

// Points the store shown holds.
static int64_t HeldPoints() {
    return LongTableHeld() ? static_cast<int64_t>(LongTable.RowCount) : static_cast<int64_t>(DataSet.PointCount);
}

void NoteRowNumberX(int64_t rowsRead) {
    RowNumberAxisRecord& axis = RowNumberAxis;
    axis.Counted = 1;
    axis.Rows = HeldPoints();
    axis.FirstRow = rowsRead - axis.Rows;
    // NOTE: once shown the axis stays so until the next load: rows are only ever added after it.
    if (axis.Rows > 0 && axis.FirstRow + axis.Rows - 1 > FloatExactRowsMax)
        axis.Shown = 1;
}

bool RowNumberAxisShown() { return RowNumberAxis.Shown == 1; }

// NOTE: the full scale is the one ComputeFullScale gives a number X, found in exact arithmetic: round
// ticks just outside the first and last row, or, with the classic axes, a tenth of the extent above.
void SetRowNumberFullScale() {
    RowNumberAxisRecord& axis = RowNumberAxis;
    if (!RowNumberAxisShown())
        return;
    double low = static_cast<double>(axis.FirstRow);
    double high = static_cast<double>(axis.FirstRow + axis.Rows - 1);
    double roundLow, roundHigh;
    axis.FullStep = NoRoundStep;
    if (RoundAxesShown() && WidenRangeToRoundTicks(low, high, true, &axis.FullStep, &roundLow, &roundHigh)) {
        low = roundLow;
        high = roundHigh;
    } else {
        if (low == high) {
            low -= 1.0;
            high += 1.0;
        }
        high += (high - low) / static_cast<double>(ExtentDivisor);
    }
    axis.FullLow = axis.ViewLow = low;
    axis.FullHigh = axis.ViewHigh = high;
    SyncRowNumberViewFloats();
}

// True when float X written from origin stay fine enough for the view: the origin at or before its left
// edge, its right edge within OriginReach extents of the origin.
static bool OriginServesView(int64_t origin) {
    const RowNumberAxisRecord& axis = RowNumberAxis;
    const double extent = axis.ViewHigh - axis.ViewLow;
    return static_cast<double>(origin) <= axis.ViewLow && axis.ViewHigh - static_cast<double>(origin) <= OriginReach * extent;
}

// Writes the float X of the store shown afresh from origin (the data set holds a long table's extremes).
static void WriteStoreX(int64_t origin) {
    RowNumberAxisRecord& axis = RowNumberAxis;
    axis.Origin = origin;
    if (LongTableHeld()) {
        SetLongTableXFromRowNumbers(axis.FirstRow, origin);
        DataSet.XValues[0] = LongTable.XMin;
        DataSet.XValues[1] = LongTable.XMax;
        return;
    }
    for (int16_t k = 0; k < DataSet.PointCount; ++k)
        DataSet.XValues[k] = RowNumberFloatX(axis.FirstRow + k);
}

// A row's exact position, rows, as a float of the world from the origin.
static float WorldX(double rows) { return static_cast<float>(rows - static_cast<double>(RowNumberAxis.Origin)); }

void SyncRowNumberViewFloats() {
    RowNumberAxisRecord& axis = RowNumberAxis;
    if (!RowNumberAxisShown())
        return;
    if (!OriginServesView(axis.Origin)) {
        const double lead = OriginLead * (axis.ViewHigh - axis.ViewLow);
        const double from = axis.ViewLow - axis.FullLow > lead ? axis.ViewLow - lead : axis.FullLow;
        WriteStoreX(static_cast<int64_t>(std::floor(from < axis.ViewLow ? from : axis.ViewLow)));
    }
    ViewRange.ViewXMin = WorldX(axis.ViewLow);
    ViewRange.ViewXMax = WorldX(axis.ViewHigh);
    ViewRange.FullXMin = WorldX(axis.FullLow);
    ViewRange.FullXMax = WorldX(axis.FullHigh);
}

float RowNumberFloatX(int64_t row) { return static_cast<float>(row - RowNumberAxis.Origin); }

int64_t RowNumberOfPoint(size_t k) { return RowNumberAxis.FirstRow + static_cast<int64_t>(k); }

bool RowNumberViewAtFull(const RowNumberAxisRecord& axis) {
    return axis.Shown != 1 || (axis.ViewLow == axis.FullLow && axis.ViewHigh == axis.FullHigh);
}

void KeepRowNumberView(const RowNumberAxisRecord& before) {
    RowNumberAxisRecord& axis = RowNumberAxis;
    if (before.Shown != 1 || !RowNumberAxisShown())
        return;
    const double extent = before.ViewHigh - before.ViewLow;
    double low = before.ViewLow, high = before.ViewHigh;
    if (extent >= axis.FullHigh - axis.FullLow) {
        low = axis.FullLow;
        high = axis.FullHigh;
    } else if (low < axis.FullLow) {
        low = axis.FullLow;
        high = low + extent;
    } else if (high > axis.FullHigh) {
        high = axis.FullHigh;
        low = high - extent;
    }
    axis.ViewLow = low;
    axis.ViewHigh = high;
    SyncRowNumberViewFloats();
}

void MakeRowNumberAxisTicks(TickList* list) {
    const RowNumberAxisRecord& axis = RowNumberAxis;
    const bool atFull = axis.ViewLow == axis.FullLow && axis.ViewHigh == axis.FullHigh;
    MakeRoundTicksOf(axis.ViewLow, axis.ViewHigh, true, atFull, axis.FullStep, list);
}

// The limits of the selected X bound: the opposite bound and the full scale's edge beyond it.
static void SelectedLimits(double* lower, double* upper) {
    const RowNumberAxisRecord& axis = RowNumberAxis;
    if (ViewerState.Target == MaxX) {
        *lower = axis.ViewLow;
        *upper = axis.FullHigh;
    } else {
        *lower = axis.FullLow;
        *upper = axis.ViewHigh;
    }
}

// NOTE: twelve digits write every row number of any table memory holds, and a view's edge to well
// below a row.
void WriteRowNumberRangeText(char* text) {
    double lower, upper;
    SelectedLimits(&lower, &upper);
    std::snprintf(text, RowRangeTextSize, "Range[%.12g - %.12g] ", lower, upper);
}

// Moves the right edge up by step at most, to the full scale's edge; returns the distance moved.
static double RaiseViewHigh(double step) {
    RowNumberAxisRecord& axis = RowNumberAxis;
    const double room = axis.FullHigh - axis.ViewHigh;
    const double moved = step < room ? step : room > 0 ? room : 0;
    axis.ViewHigh += moved;
    return moved;
}

// Moves the right edge down by step at most, never closer to the left edge than RowGapMin; returns the
// distance moved.
static double LowerViewHigh(double step) {
    RowNumberAxisRecord& axis = RowNumberAxis;
    const double room = axis.ViewHigh - axis.ViewLow - RowGapMin;
    const double moved = step < room ? step : room > 0 ? room : 0;
    axis.ViewHigh -= moved;
    return moved;
}

// Moves the left edge up by step at most, never closer to the right edge than RowGapMin; returns the
// distance moved.
static double RaiseViewLow(double step) {
    RowNumberAxisRecord& axis = RowNumberAxis;
    const double room = axis.ViewHigh - axis.ViewLow - RowGapMin;
    const double moved = step < room ? step : room > 0 ? room : 0;
    axis.ViewLow += moved;
    return moved;
}

// Moves the left edge down by step at most, to the full scale's edge; returns the distance moved.
static double LowerViewLow(double step) {
    RowNumberAxisRecord& axis = RowNumberAxis;
    const double room = axis.ViewLow - axis.FullLow;
    const double moved = step < room ? step : room > 0 ? room : 0;
    axis.ViewLow -= moved;
    return moved;
}

// NOTE: as on a number axis, with Center the edge towards its full-scale limit moves first and the
// other follows by the distance it moved, so that the view keeps its extent.
void MoveRowNumberBounds(bool up) {
    const RowNumberAxisRecord& axis = RowNumberAxis;
    const double step = (axis.ViewHigh - axis.ViewLow) / static_cast<double>(ExtentDivisor);
    const uint8_t target = ViewerState.Target;
    if (target == Center) {
        if (up)
            RaiseViewLow(RaiseViewHigh(step));
        else
            LowerViewHigh(LowerViewLow(step));
    } else if (target == MaxX) {
        if (up)
            RaiseViewHigh(step);
        else
            LowerViewHigh(step);
    } else if (target == MinX) {
        if (up)
            RaiseViewLow(step);
        else
            LowerViewLow(step);
    }
    SyncRowNumberViewFloats();
}

// A text without a digit (a lone minus sign or point) offers 0, as on a number axis.
bool SetRowNumberBoundFromText(const char* text) {
    const uint8_t target = ViewerState.Target;
    const double value = std::strtod(text, nullptr);
    if ((target != MaxX && target != MinX) || !std::isfinite(value))
        return false;
    double lower, upper;
    SelectedLimits(&lower, &upper);
    if (value < lower || value > upper)
        return false;
    if (target == MaxX) {
        if (value == lower)
            return false;
        RowNumberAxis.ViewHigh = value;
    } else {
        if (value == upper)
            return false;
        RowNumberAxis.ViewLow = value;
    }
    SyncRowNumberViewFloats();
    return true;
}

bool HandleRowNumberAxisKey(int16_t key, KeyOutcome* outcome) {
    const uint8_t target = ViewerState.Target;
    const bool bound = target == MaxX || target == MinX;
    if ((key == KeyLeft || key == KeyRight) && (bound || target == Center)) {
        MoveRowNumberBounds(key == KeyLeft);
        *outcome = Redraw;
        return true;
    }
    if (key == KeyEnter && bound && ViewerState.EntryText[0] != '\0') {
        SetRowNumberBoundFromText(ViewerState.EntryText);
        ViewerState.EntryText[0] = '\0';
        *outcome = Redraw;
        return true;
    }
    return false;
}
