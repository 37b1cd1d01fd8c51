// The view of one axis in its own units, set within the bound keys' limits,
// the plot area's fractions under a screen pixel, and the exact snapshot of
// the whole view. Rests on the view range, the log, time and row-number axes
// and the plot window table.
#include "app/view_span.h"
#include <cfloat>
#include <cmath>
#include "app/log_axes.h"
#include "app/row_number_axis.h"
#include "app/screen_layout.h"
#include "app/time_axis.h"
#include "graph/graph.h"

// ---- Constants ----------------------------------------------------------

constexpr int DefaultPlotColumns = 512;  // pixels of the plot area's width before the first drawing
constexpr int DefaultPlotRows = 346;     // pixels of its height then
constexpr long double FullScaleSnap = 1e-6L;  // fraction of the full extent a zoom out may fall short of it
// The narrowest number view, data units: the plot window's smallest world span with room for the
// rounding of its edges to floats.
constexpr long double SmallestNumberExtent = SmallestWorldSpan * 1.01L;

// ---- Operations ---------------------------------------------------------

// True when the axis's units are microseconds.
static bool TimeUnits(uint8_t axis) { return axis == ViewXAxis && TimeAxisShown(); }

// True when the axis's units are exact rows from the full scale's left edge.
static bool RowUnits(uint8_t axis) { return axis == ViewXAxis && RowNumberAxisShown(); }

// True when the axis's units are log10 of the data's.
static bool LogUnits(uint8_t axis) { return AxisIsLog(axis == ViewXAxis ? XAxisName : YAxisName); }

// The four view range fields of the axis: view low, view high, full low, full high.
static float* ViewField(uint8_t axis, int which) {
    ViewRangeRecord& r = ViewRange;
    float* const x[4] = {&r.ViewXMin, &r.ViewXMax, &r.FullXMin, &r.FullXMax};
    float* const y[4] = {&r.ViewYMin, &r.ViewYMax, &r.FullYMin, &r.FullYMax};
    return axis == ViewXAxis ? x[which] : y[which];
}

// A data value in the axis's units (log10 on a log axis).
static long double UnitsOf(uint8_t axis, float value) {
    return LogUnits(axis) ? log10l(static_cast<long double>(value)) : static_cast<long double>(value);
}

// A position in the axis's units as a data value rounded to a float, within the finite floats.
static float ValueOf(uint8_t axis, long double units) {
    long double value = LogUnits(axis) ? powl(10.0L, units) : units;
    if (value > FLT_MAX)
        return FLT_MAX;
    if (value < -FLT_MAX)
        return -FLT_MAX;
    return static_cast<float>(value);
}

AxisSpan ViewSpan(uint8_t axis) {
    if (TimeUnits(axis))
        return {static_cast<long double>(TimeAxis.ViewLow - TimeAxis.FullLow),
                static_cast<long double>(TimeAxis.ViewHigh - TimeAxis.FullLow)};
    if (RowUnits(axis)) {
        const RowNumberAxisRecord& rows = RowNumberAxis;
        return {static_cast<long double>(rows.ViewLow) - rows.FullLow,
                static_cast<long double>(rows.ViewHigh) - rows.FullLow};
    }
    return {UnitsOf(axis, *ViewField(axis, 0)), UnitsOf(axis, *ViewField(axis, 1))};
}

AxisSpan FullSpan(uint8_t axis) {
    if (TimeUnits(axis))
        return {0.0L, static_cast<long double>(TimeAxis.FullHigh - TimeAxis.FullLow)};
    if (RowUnits(axis))
        return {0.0L, static_cast<long double>(RowNumberAxis.FullHigh) - RowNumberAxis.FullLow};
    return {UnitsOf(axis, *ViewField(axis, 2)), UnitsOf(axis, *ViewField(axis, 3))};
}

// Pixels across the plot area along the axis, as last drawn.
static int PlotPixels(uint8_t axis) {
    if (WindowTable == nullptr)
        return axis == ViewXAxis ? DefaultPlotColumns : DefaultPlotRows;
    const PixelRect& area = WindowTable[PlotWindowIndex].PlotArea;
    const int pixels = axis == ViewXAxis ? area.Right - area.Left : area.Bottom - area.Top;
    return pixels > 0 ? pixels : 1;
}

// The distance from a float of magnitude value to its neighbour towards zero.
static long double FloatSpacing(float value) {
    const float magnitude = std::fabs(value);
    const float below = std::nextafter(magnitude, 0.0f);
    const float spacing = magnitude > 0.0f ? magnitude - below : std::nextafter(0.0f, 1.0f);
    return static_cast<long double>(spacing);
}

long double SmallestExtent(uint8_t axis, const AxisSpan& span) {
    const long double pixels = PlotPixels(axis);
    if (TimeUnits(axis))
        return pixels;
    if (RowUnits(axis))
        return pixels * static_cast<long double>(RowGapMin);
    const long double far = std::fabs(span.Low) > std::fabs(span.High) ? span.Low : span.High;
    if (LogUnits(axis)) {
        const float top = ValueOf(axis, span.High);
        return log10l((static_cast<long double>(top) + pixels * FloatSpacing(top)) / top);
    }
    // NOTE: a float span below the plot window's smallest is mapped as that span (graph/graph.h),
    // which would draw the curves and axes of a narrower view wrongly; spans near 0 reach it first.
    const float edge = ValueOf(axis, far);
    const long double spacing = pixels * FloatSpacing(edge);
    return spacing > SmallestNumberExtent ? spacing : SmallestNumberExtent;
}

// span moved inside full with its extent, or full when span is wider.
static AxisSpan InsideFull(AxisSpan span, const AxisSpan& full) {
    if (span.High - span.Low >= full.High - full.Low)
        return full;
    if (span.Low < full.Low) {
        span.High += full.Low - span.Low;
        span.Low = full.Low;
    }
    if (span.High > full.High) {
        span.Low -= span.High - full.High;
        span.High = full.High;
    }
    return span;
}

// Writes a time view, at least a microsecond wide, inside the full scale.
static bool WriteTimeSpan(const AxisSpan& span) {
    int64_t low = TimeAxis.FullLow + static_cast<int64_t>(llroundl(span.Low));
    int64_t high = TimeAxis.FullLow + static_cast<int64_t>(llroundl(span.High));
    low = low < TimeAxis.FullLow ? TimeAxis.FullLow : low;
    high = high > TimeAxis.FullHigh ? TimeAxis.FullHigh : high;
    if (high <= low) {
        high = low + 1 <= TimeAxis.FullHigh ? low + 1 : TimeAxis.FullHigh;
        low = high - 1;
    }
    const bool changed = low != TimeAxis.ViewLow || high != TimeAxis.ViewHigh;
    TimeAxis.ViewLow = low;
    TimeAxis.ViewHigh = high;
    SyncTimeViewFloats();
    return changed;
}

// Writes an exact row-number view inside the full scale, at least RowGapMin wide.
static bool WriteRowSpan(const AxisSpan& span) {
    RowNumberAxisRecord& rows = RowNumberAxis;
    double low = static_cast<double>(rows.FullLow + span.Low);
    double high = static_cast<double>(rows.FullLow + span.High);
    low = low < rows.FullLow ? rows.FullLow : low;
    high = high > rows.FullHigh ? rows.FullHigh : high;
    if (high - low < RowGapMin) {
        high = low + RowGapMin <= rows.FullHigh ? low + RowGapMin : rows.FullHigh;
        low = high - RowGapMin;
    }
    const bool changed = low != rows.ViewLow || high != rows.ViewHigh;
    rows.ViewLow = low;
    rows.ViewHigh = high;
    SyncRowNumberViewFloats();
    return changed;
}

// Writes a number view as floats inside the full scale, the high edge above the low one.
static bool WriteFloatSpan(uint8_t axis, const AxisSpan& span) {
    const float fullLow = *ViewField(axis, 2), fullHigh = *ViewField(axis, 3);
    float low = ValueOf(axis, span.Low), high = ValueOf(axis, span.High);
    low = low < fullLow ? fullLow : low;
    high = high > fullHigh ? fullHigh : high;
    if (!(low < high)) {
        high = std::nextafter(low, FLT_MAX);
        if (high > fullHigh || !(low < high)) {
            high = fullHigh;
            low = std::nextafter(high, -FLT_MAX);
        }
    }
    const bool changed = low != *ViewField(axis, 0) || high != *ViewField(axis, 1);
    *ViewField(axis, 0) = low;
    *ViewField(axis, 1) = high;
    return changed;
}

bool SetViewSpan(uint8_t axis, AxisSpan span) {
    if (span.High < span.Low) {
        const long double low = span.High;
        span.High = span.Low;
        span.Low = low;
    }
    const long double smallest = SmallestExtent(axis, span);
    if (span.High - span.Low < smallest) {
        const long double middle = (span.Low + span.High) / 2.0L;
        span.Low = middle - smallest / 2.0L;
        span.High = span.Low + smallest;
    }
    span = InsideFull(span, FullSpan(axis));
    if (RowUnits(axis))
        return WriteRowSpan(span);
    return TimeUnits(axis) ? WriteTimeSpan(span) : WriteFloatSpan(axis, span);
}

bool ZoomAxisAbout(uint8_t axis, long double anchor, long double factor) {
    const AxisSpan view = ViewSpan(axis);
    const AxisSpan full = FullSpan(axis);
    const long double extent = view.High - view.Low;
    long double wanted = extent * factor;
    const long double smallest = SmallestExtent(axis, view);
    if (factor < 1.0L && wanted < smallest) {
        if (extent <= smallest)
            return false;
        wanted = smallest;
    }
    // NOTE: a zoom out that comes within a float's rounding of the full scale is the full scale, so
    // that zooming back out after zooming in ends on the very bounds F9 gives.
    if (factor > 1.0L && wanted >= (full.High - full.Low) * (1.0L - FullScaleSnap))
        return SetViewSpan(axis, full);
    if (wanted > full.High - full.Low)
        wanted = full.High - full.Low;
    const long double fraction = extent > 0.0L ? (anchor - view.Low) / extent : 0.5L;
    const long double low = anchor - fraction * wanted;
    return SetViewSpan(axis, {low, low + wanted});
}

bool PanAxisFrom(uint8_t axis, const AxisSpan& from, long double shift) {
    return SetViewSpan(axis, {from.Low + shift, from.High + shift});
}

bool PlotAreaFractions(int x, int y, long double* across, long double* up) {
    if (WindowTable == nullptr)
        return false;
    const PixelRect& area = WindowTable[PlotWindowIndex].PlotArea;
    if (x < area.Left || x > area.Right || y < area.Top || y > area.Bottom || area.Right <= area.Left ||
        area.Bottom <= area.Top)
        return false;
    *across = static_cast<long double>(x - area.Left) / (area.Right - area.Left);
    *up = static_cast<long double>(area.Bottom - y) / (area.Bottom - area.Top);
    return true;
}

long double SpanAt(const AxisSpan& span, long double fraction) { return span.Low + fraction * (span.High - span.Low); }

ViewSnapshot TakeViewSnapshot() {
    const ViewRangeRecord& r = ViewRange;
    return {r.ViewXMin, r.ViewXMax, r.ViewYMin, r.ViewYMax, TimeAxis.ViewLow, TimeAxis.ViewHigh,
            {LogAxes.Log[XAxisName], LogAxes.Log[YAxisName]}, TimeAxis.Shown,
            RowNumberAxis.ViewLow, RowNumberAxis.ViewHigh, RowNumberAxis.Shown};
}

bool SameView(const ViewSnapshot& a, const ViewSnapshot& b) {
    return a.ViewXMin == b.ViewXMin && a.ViewXMax == b.ViewXMax && a.ViewYMin == b.ViewYMin &&
           a.ViewYMax == b.ViewYMax && a.TimeLow == b.TimeLow && a.TimeHigh == b.TimeHigh &&
           a.Log[0] == b.Log[0] && a.Log[1] == b.Log[1] && a.TimeShown == b.TimeShown &&
           a.RowLow == b.RowLow && a.RowHigh == b.RowHigh && a.RowShown == b.RowShown;
}

// True when the axis's view lies within its full scale and is not empty.
static bool ViewWithinLimits(uint8_t axis) {
    const AxisSpan view = ViewSpan(axis), full = FullSpan(axis);
    return view.Low < view.High && view.Low >= full.Low && view.High <= full.High;
}

// NOTE: the bounds are written as they were, not through SetViewSpan, so that going back gives the
// very floats of the view before; only a view outside today's full scale is moved into it.
bool RestoreViewSnapshot(const ViewSnapshot& snapshot) {
    if (snapshot.Log[0] != LogAxes.Log[XAxisName] || snapshot.Log[1] != LogAxes.Log[YAxisName] ||
        snapshot.TimeShown != TimeAxis.Shown || snapshot.RowShown != RowNumberAxis.Shown)
        return false;
    if (TimeAxisShown()) {
        TimeAxis.ViewLow = snapshot.TimeLow;
        TimeAxis.ViewHigh = snapshot.TimeHigh;
        SyncTimeViewFloats();
    } else if (RowNumberAxisShown()) {
        RowNumberAxis.ViewLow = snapshot.RowLow;
        RowNumberAxis.ViewHigh = snapshot.RowHigh;
        SyncRowNumberViewFloats();
    } else {
        ViewRange.ViewXMin = snapshot.ViewXMin;
        ViewRange.ViewXMax = snapshot.ViewXMax;
    }
    ViewRange.ViewYMin = snapshot.ViewYMin;
    ViewRange.ViewYMax = snapshot.ViewYMax;
    for (uint8_t axis = ViewXAxis; axis <= ViewYAxis; ++axis) {
        if (!ViewWithinLimits(axis))
            SetViewSpan(axis, ViewSpan(axis));
    }
    return true;
}
