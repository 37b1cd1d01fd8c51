// Logarithmic axes. The view range keeps the data's units, so that the
// panel's range text, the typed bounds and the full-scale limits read as
// numbers of the data; the plot window's world on a log axis is log10 of the
// view, and every value drawn is mapped through LogWorldValue first, the one
// mapping the reduction of long series uses too. Rests on the data set, view
// range and viewer state, the axes look, the log and round tick makers, the
// axes at ticks, the stepped axes, the long-series plots and the plots
// between gaps.
#include "app/log_axes.h"
#include "app/row_number_axis.h"
#include "app/time_axis.h"
#include <cfloat>
#include <cmath>
#include <cstdio>
#include "app/long_series_plot.h"
#include "app/options.h"
#include "app/series_gaps.h"
#include "app/shown_store.h"
#include "axes/axes.h"
#include "axes/log_ticks.h"
#include "axes/ticked_axes.h"
#include "graph/graph.h"
#include "longdata/line_reduction.h"
#include "plot/plot.h"

// ---- Constants ----------------------------------------------------------

constexpr float LogTickDivisor = 8.0f;    // a linear axis's ticks per displayed extent, as the screen's
constexpr double DecadesOfEmptyAxis = 1;  // an axis with no positive value shows 1 to 10


// ---- State --------------------------------------------------------------

LogAxesRecord LogAxes = {};

// The points of one piece mapped to the log axes, for the line and symbol plots.
static float ScratchX[PlotPieceMax];
static float ScratchY[PlotPieceMax];

// ---- Operations ---------------------------------------------------------

// NOTE: the check point of an axis that has no log form (a time axis, an exact row-number axis).
bool AxisMayBeLog(uint8_t axis) {
    return axis == YAxisName || (axis == XAxisName && !TimeAxisShown() && !RowNumberAxisShown());
}

bool AxisIsLog(uint8_t axis) { return AxisMayBeLog(axis) && LogAxes.Log[axis] == 1; }

bool AnyAxisLog() { return AxisIsLog(XAxisName) || AxisIsLog(YAxisName); }

void StartLogAxes(uint8_t mask) {
    ResetLogAxes();
    LogAxes.Log[XAxisName] = (mask & LogXBit) && AxisMayBeLog(XAxisName) ? 1 : 0;
    LogAxes.Log[YAxisName] = (mask & LogYBit) && AxisMayBeLog(YAxisName) ? 1 : 0;
    LogAxes.Used = mask != 0 ? 1 : 0;
}

void ResetLogAxes() { LogAxes = LogAxesRecord{}; }

// value rounded to a float, held within the largest finite floats.
static float FiniteFloat(double value) {
    if (value > FLT_MAX)
        return FLT_MAX;
    if (value < -FLT_MAX)
        return -FLT_MAX;
    return static_cast<float>(value);
}

// Writes one line on standard error, once per flag.
static void SayOnce(uint8_t* said, const char* text, const char* what) {
    if (*said)
        return;
    *said = 1;
    std::fprintf(stderr, "%s: %s%s\n", CommandLineProgramName(CommandLine.Program), text, what);
}

// The smallest positive and the largest value of the first count values; false when none is positive.
static bool PositiveRange(const float* values, size_t count, float* low, float* high) {
    bool any = false;
    for (size_t i = 0; i < count; ++i) {
        const float v = values[i];
        if (!(v > 0.0f))
            continue;
        if (!any || v < *low)
            *low = v;
        if (!any || v > *high)
            *high = v;
        any = true;
    }
    return any;
}

// True when one of the first count values is at or below zero (a gap is none).
static bool HasNonPositive(const float* values, int16_t count) {
    for (int16_t i = 0; i < count; ++i)
        if (values[i] <= 0.0f)
            return true;
    return false;
}

// Names, once each, the values of the axis that a log scale leaves out and the series it leaves empty.
static void SayLeftOut(uint8_t axis) {
    if (axis == XAxisName) {
        if (HasNonPositive(DataSet.XValues, DataSet.PointCount))
            SayOnce(&LogAxes.GapsSaid[XAxisName], "X values at or below zero are gaps on the log X axis", "");
        return;
    }
    for (int16_t s = 0; s < DataSet.SeriesCount; ++s) {
        const Series& series = DataSet.SeriesTable[s];
        float low = 0.0f, high = 0.0f;
        if (!PositiveRange(series.Values, size_t(DataSet.PointCount), &low, &high) &&
            HasValue(series.Values, DataSet.PointCount))
            SayOnce(&LogAxes.EmptySaid[s], "no value above zero to show on the log Y axis: series ",
                    series.Name[0] != '\0' ? series.Name : "without a name");
        else if (HasNonPositive(series.Values, DataSet.PointCount))
            SayOnce(&LogAxes.GapsSaid[YAxisName], "Y values at or below zero are gaps on the log Y axis", "");
    }
}

// The power of ten at or below (down) or at or above value, as a float; value itself when that
// power lies beyond the floats.
static float DecadeOf(float value, bool down) {
    const double exponent = down ? std::floor(std::log10(double(value))) : std::ceil(std::log10(double(value)));
    const double decade = std::pow(10.0, exponent);
    const float rounded = static_cast<float>(decade);
    if (!(rounded > 0.0f) || std::isinf(rounded) || !(decade <= FLT_MAX))
        return value;
    return rounded;
}

// NOTE: the values are read from the store shown: a long table's data set holds only its extremes,
// which do not tell its smallest positive value.
bool LogFullScale(uint8_t axis, float* low, float* high) {
    bool any = false;
    if (axis == XAxisName) {
        if (LongTableHeld() && DataSet.SeriesCount > 0) {
            const LongSeries shown = ShownSeries(0);
            any = PositiveRange(shown.X, shown.Count, low, high);
        } else {
            any = PositiveRange(DataSet.XValues, size_t(DataSet.PointCount), low, high);
        }
    } else {
        for (int16_t s = 0; s < DataSet.SeriesCount; ++s) {
            const Series& series = DataSet.SeriesTable[s];
            float l = 0.0f, h = 0.0f;
            if (!series.Visible)
                continue;
            const LongSeries shown = ShownSeries(s);
            if (!PositiveRange(shown.Y, shown.Count, &l, &h))
                continue;
            if (!any || l < *low)
                *low = l;
            if (!any || h > *high)
                *high = h;
            any = true;
        }
    }
    if (!any) {
        *low = 1.0f;
        *high = static_cast<float>(std::pow(10.0, DecadesOfEmptyAxis));
        return false;
    }
    *low = DecadeOf(*low, true);
    *high = DecadeOf(*high, false);
    // A single decade value: a decade on each side, as far as the floats reach.
    if (*low == *high) {
        const float below = *low / 10.0f, above = FiniteFloat(double(*high) * 10.0);
        *low = below > 0.0f ? below : *low;
        *high = above;
        if (*low == *high)
            *low = std::nextafter(*high, 0.0f);
    }
    return true;
}

// Sets the full scale and the view of one log axis.
static void ApplyAxisLogFullScale(uint8_t axis) {
    float low = 1.0f, high = 10.0f;
    LogFullScale(axis, &low, &high);
    SayLeftOut(axis);
    ViewRangeRecord& r = ViewRange;
    if (axis == XAxisName) {
        r.FullXMin = r.ViewXMin = low;
        r.FullXMax = r.ViewXMax = high;
    } else {
        r.FullYMin = r.ViewYMin = low;
        r.FullYMax = r.ViewYMax = high;
    }
}

void ApplyLogFullScale() {
    for (uint8_t axis = XAxisName; axis <= YAxisName; ++axis)
        if (AxisIsLog(axis))
            ApplyAxisLogFullScale(axis);
}

// Copies one axis's view, full scale and round-axes choice from a saved view and choice.
static void RestoreAxis(uint8_t axis, const ViewRangeRecord& view, const AxesChoiceRecord& choice) {
    ViewRangeRecord& r = ViewRange;
    if (axis == XAxisName) {
        r.ViewXMin = view.ViewXMin, r.ViewXMax = view.ViewXMax;
        r.FullXMin = view.FullXMin, r.FullXMax = view.FullXMax;
        AxesChoice.FullStepX = choice.FullStepX;
        AxesChoice.FullLowX = choice.FullLowX, AxesChoice.FullHighX = choice.FullHighX;
    } else {
        r.ViewYMin = view.ViewYMin, r.ViewYMax = view.ViewYMax;
        r.FullYMin = view.FullYMin, r.FullYMax = view.FullYMax;
        AxesChoice.FullStepY = choice.FullStepY;
        AxesChoice.FullLowY = choice.FullLowY, AxesChoice.FullHighY = choice.FullHighY;
        for (int16_t s = 0; s < MaxSeries; ++s) {
            r.SeriesYMin[s] = view.SeriesYMin[s];
            r.SeriesYMax[s] = view.SeriesYMax[s];
        }
    }
}

// NOTE: back to linear, the axis shows the linear view it had when it became logarithmic, so
// that l twice gives back the screen before; an axis log from the start gets its linear full scale.
bool ToggleLogAxis(uint8_t axis) {
    if (!AxisMayBeLog(axis))
        return false;
    LogAxes.Used = 1;
    if (!AxisIsLog(axis)) {
        LogAxes.SavedView[axis] = ViewRange;
        LogAxes.SavedChoice[axis] = AxesChoice;
        LogAxes.LinearSaved[axis] = 1;
        LogAxes.Log[axis] = 1;
        ApplyAxisLogFullScale(axis);
        return true;
    }
    LogAxes.Log[axis] = 0;
    if (LogAxes.LinearSaved[axis]) {
        RestoreAxis(axis, LogAxes.SavedView[axis], LogAxes.SavedChoice[axis]);
        LogAxes.LinearSaved[axis] = 0;
        return true;
    }
    // The other axis keeps its view: the full scale is found for both, then the other's put back.
    const ViewRangeRecord kept = ViewRange;
    const AxesChoiceRecord keptChoice = AxesChoice;
    ComputeFullScale();
    RestoreAxis(axis == XAxisName ? YAxisName : XAxisName, kept, keptChoice);
    return true;
}

// The axis a target of the BoundTable moves.
static uint8_t AxisOfTarget(int16_t target) { return target == MaxX || target == MinX ? XAxisName : YAxisName; }

bool EntryFitsAxis(int16_t target, float value) {
    if (target < MaxY || target > MinX)
        return true;
    return !(AxisIsLog(AxisOfTarget(target)) && !(value > 0.0f));
}

// True when field is one of the four displayed bounds (a limit never reached, as for linear axes).
static bool IsViewBoundField(float ViewRangeRecord::*field) {
    return field == &ViewRangeRecord::ViewXMin || field == &ViewRangeRecord::ViewXMax ||
           field == &ViewRangeRecord::ViewYMin || field == &ViewRangeRecord::ViewYMax;
}

// The log10 distance from a to b, both positive, as a float.
static float LogDistance(float a, float b) {
    return static_cast<float>(std::log10(double(b)) - std::log10(double(a)));
}

// NOTE: as RaiseBound, an upper limit that is the opposite view bound stops the bound one float below it.
float RaiseLogBound(int16_t target, float stepLog) {
    if (target < MaxY || target > MinX || !(stepLog >= 0.0f) || std::isinf(stepLog))
        return 0.0f;
    const BoundRow& row = BoundTable[target];
    float& bound = ViewRange.*row.Bound;
    const float upper = ViewRange.*row.Upper;
    if (!(bound > 0.0f) || !(upper > 0.0f))
        return 0.0f;
    float moved = FiniteFloat(double(bound) * std::pow(10.0, double(stepLog)));
    if (moved > upper)
        moved = upper;
    if (IsViewBoundField(row.Upper) && moved >= upper)
        moved = std::nextafter(upper, 0.0f);
    if (moved < bound)
        moved = bound;
    const float result = LogDistance(bound, moved);
    bound = moved;
    return result;
}

// NOTE: as LowerBound, a lower limit that is the opposite view bound stops the bound one float above it.
float LowerLogBound(int16_t target, float stepLog) {
    if (target < MaxY || target > MinX || !(stepLog >= 0.0f) || std::isinf(stepLog))
        return 0.0f;
    const BoundRow& row = BoundTable[target];
    float& bound = ViewRange.*row.Bound;
    const float lower = ViewRange.*row.Lower;
    if (!(bound > 0.0f) || !(lower > 0.0f))
        return 0.0f;
    float moved = static_cast<float>(double(bound) / std::pow(10.0, double(stepLog)));
    if (moved < lower)
        moved = lower;
    if (IsViewBoundField(row.Lower) && moved <= lower)
        moved = std::nextafter(lower, FLT_MAX);
    if (moved > bound)
        moved = bound;
    const float result = LogDistance(moved, bound);
    bound = moved;
    return result;
}

// The arrows' rule of a linear axis, on log10 of the bounds: with Center the bound towards its
// full-scale limit moves first and the other follows by the log10 distance it moved.
bool MoveLogBounds(int16_t maxTarget, int16_t minTarget, bool up) {
    const uint8_t axis = AxisOfTarget(maxTarget);
    if (!AxisIsLog(axis))
        return false;
    const float low = axis == XAxisName ? ViewRange.ViewXMin : ViewRange.ViewYMin;
    const float high = axis == XAxisName ? ViewRange.ViewXMax : ViewRange.ViewYMax;
    const float step = low > 0.0f && high > 0.0f ? LogDistance(low, high) / ExtentDivisor : 0.0f;
    if (ViewerState.Target == Center) {
        if (up)
            RaiseLogBound(minTarget, RaiseLogBound(maxTarget, step));
        else
            LowerLogBound(maxTarget, LowerLogBound(minTarget, step));
    } else if (up) {
        RaiseLogBound(ViewerState.Target, step);
    } else {
        LowerLogBound(ViewerState.Target, step);
    }
    return true;
}

// The world of one view bound on its axis: log10 of it on a log axis.
static float WorldOf(uint8_t axis, float value) { return AxisIsLog(axis) ? LogWorldValue(value) : value; }

void SetViewWorld() {
    const ViewRangeRecord& r = ViewRange;
    const float x1 = WorldOf(XAxisName, r.ViewXMin), x2 = WorldOf(XAxisName, r.ViewXMax);
    const float y1 = WorldOf(YAxisName, r.ViewYMin), y2 = WorldOf(YAxisName, r.ViewYMax);
    SetPlotScale(x1, y1, x2, y2);
    SetAxisCrossing(x1, y1);
}

// An eighth of the displayed extent, as the stepped axes of the screen take it.
static float SteppedTick(float low, float high) {
    return static_cast<float>((static_cast<double>(high) - static_cast<double>(low)) / LogTickDivisor);
}

// Draws one stepped (classic) axis with its labels and, with grid, its grid lines.
static void DrawSteppedAxis(uint8_t axis, bool grid) {
    if (axis == YAxisName) {
        DrawVerticalAxis(SteppedTick(WorldOf(YAxisName, ViewRange.ViewYMin), WorldOf(YAxisName, ViewRange.ViewYMax)), 0);
        LabelVerticalAxis(1, 0);
    } else {
        DrawHorizontalAxis(SteppedTick(WorldOf(XAxisName, ViewRange.ViewXMin), WorldOf(XAxisName, ViewRange.ViewXMax)), 0);
        LabelHorizontalAxis(1, 0);
    }
    if (grid) {
        LoadWindowMapping();
        if (axis == YAxisName)
            DrawHorizontalGridLines(1);
        else
            DrawVerticalGridLines(1);
    }
}

// NOTE: the classic look keeps its stepped axis on the linear side; its grid lines come from that
// axis's steps, the log side's from its ticks.
void DrawLogViewAxes(bool roundAxes, bool grid, TickList* roundX, TickList* roundY) {
    const bool logX = AxisIsLog(XAxisName), logY = AxisIsLog(YAxisName);
    if (roundAxes) {
        MakeViewTicks(roundX, roundY);
        if (TimeAxisShown())
            MakeTimeAxisTicks(roundX);
        if (RowNumberAxisShown())
            MakeRowNumberAxisTicks(roundX);
    } else
        ClearTicks(roundX), ClearTicks(roundY);
    if (logX)
        MakeLogTicks(ViewRange.ViewXMin, ViewRange.ViewXMax, PlotAreaPixels(true), AxisLabelCellPixels, roundX);
    if (logY)
        MakeLogTicks(ViewRange.ViewYMin, ViewRange.ViewYMax, PlotAreaPixels(false), 0, roundY);
    if (roundAxes) {
        DrawRoundAxes(*roundX, *roundY, grid);
        return;
    }
    TickList none;
    ClearTicks(&none);
    if (logY) {
        DrawTickedVerticalAxis(*roundY);
        LabelTickedVerticalAxis(*roundY);
    } else {
        DrawSteppedAxis(YAxisName, grid);
    }
    if (logX) {
        DrawTickedHorizontalAxis(*roundX);
        LabelTickedHorizontalAxis(*roundX);
    } else {
        DrawSteppedAxis(XAxisName, grid);
    }
    if (grid)
        DrawTickedGridLines(logX ? *roundX : none, logY ? *roundY : none);
}

// Maps the n points x, y to the log axes into the scratch arrays; a point whose X has no log is a gap.
static void MapPiece(const float* x, const float* y, size_t n) {
    const bool logX = AxisIsLog(XAxisName), logY = AxisIsLog(YAxisName);
    for (size_t i = 0; i < n; ++i) {
        const float wx = logX ? LogWorldValue(x[i]) : x[i];
        ScratchX[i] = wx;
        ScratchY[i] = logY ? LogWorldValue(y[i]) : y[i];
        if (logX && IsGap(wx))
            ScratchY[i] = GapValue;
    }
}

// NOTE: pieces share their end points, as the plots between gaps cut a long run.
void PlotLogLines(const float* x, const float* y, size_t begin, size_t end, int16_t colour) {
    for (size_t start = begin; start < end;) {
        const size_t n = end - start < PlotPieceMax ? end - start : PlotPieceMax;
        MapPiece(x + start, y + start, n);
        PlotLinesBetweenGaps(ScratchX, ScratchY, n, colour, 0);
        if (start + n >= end || n < 2)
            return;
        start += n - 1;
    }
}

void PlotLogSymbols(const float* x, const float* y, size_t begin, size_t end, int16_t colour, int16_t kind) {
    for (size_t start = begin; start < end; start += PlotPieceMax) {
        const size_t n = end - start < PlotPieceMax ? end - start : PlotPieceMax;
        MapPiece(x + start, y + start, n);
        PlotSymbolsBetweenGaps(ScratchX, ScratchY, n, colour, kind);
    }
}

// True when the slot's series has no value at or below zero (its data-set array holds the long
// table's smallest and largest value while one is shown).
static bool AllPositive(int16_t slot) {
    const Series& series = DataSet.SeriesTable[slot];
    return !HasNonPositive(series.Values, DataSet.PointCount);
}

// NOTE: log10 keeps the order of Y, so the lowest and highest point of a column are the same
// before and after it; only values at or below zero, which become gaps and cut the runs, make a
// reduction of the linear values wrong: such a series is drawn point by point in the view's range.
void PlotLogSeries(int16_t slot, const LongSeries& series, int16_t colour, bool lines, bool symbols) {
    const uint8_t scale = AxisIsLog(XAxisName) ? LogXScale : LinearXScale;
    if (!CanReduce(series)) {
        if (lines)
            PlotLogLines(series.X, series.Y, 0, series.Count, colour);
        if (symbols)
            PlotLogSymbols(series.X, series.Y, 0, series.Count, colour, slot);
        return;
    }
    const bool mayReduce = !AxisIsLog(YAxisName) || AllPositive(slot);
    size_t first = 0, end = 0;
    EnterPlotArea();
    FindSymbolRange(series.X, series.Count, &first, &end, scale);
    LeavePlotArea();
    if (lines) {
        const ReducedPoints* reduced = mayReduce ? ReduceAtPlotArea(series, scale) : nullptr;
        if (reduced)
            PlotLogLines(reduced->X, reduced->Y, 0, reduced->Count, colour);
        else
            PlotLogLines(series.X, series.Y, first > 0 ? first - 1 : 0, end < series.Count ? end + 1 : end, colour);
    }
    if (symbols) {
        const ReducedPoints* reduced =
            mayReduce && end - first > SymbolsEveryPointMax ? ReduceAtPlotArea(series, scale) : nullptr;
        if (reduced)
            PlotLogSymbols(reduced->X, reduced->Y, 0, reduced->Count, colour, slot);
        else
            PlotLogSymbols(series.X, series.Y, first, end, colour, slot);
    }
}

const char* LogKeysHelpText() {
    return "\n"
           "l     Toggles the Y axis between linear and logarithmic.\n"
           "L     Toggles the X axis between linear and logarithmic.\n";
}
