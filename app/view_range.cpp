// The view range and its full scale: the bounds the plot window shows, the
// limits within which the keys may move them, the full scale of the visible
// series, and the three ways a key moves one bound. Rests on the data set.
#include "app/app.h"
#include "app/log_axes.h"
#include "app/row_number_axis.h"
#include "app/series_gaps.h"
#include "app/table_axes.h"
#include "app/time_axis.h"
#include <cfloat>
#include <cmath>

// ---- State --------------------------------------------------------------

ViewRangeRecord ViewRange = {};

const BoundRow BoundTable[4] = {
    {&ViewRangeRecord::ViewYMax, &ViewRangeRecord::ViewYMin, &ViewRangeRecord::FullYMax},  // MaxY
    {&ViewRangeRecord::ViewXMax, &ViewRangeRecord::ViewXMin, &ViewRangeRecord::FullXMax},  // MaxX
    {&ViewRangeRecord::ViewYMin, &ViewRangeRecord::FullYMin, &ViewRangeRecord::ViewYMax},  // MinY
    {&ViewRangeRecord::ViewXMin, &ViewRangeRecord::FullXMin, &ViewRangeRecord::ViewXMax},  // MinX
};

// ---- Operations ---------------------------------------------------------

// value rounded to a float, held within the largest finite floats.
static float ToFiniteFloat(double value) {
    if (value > FLT_MAX)
        return FLT_MAX;
    if (value < -FLT_MAX)
        return -FLT_MAX;
    return static_cast<float>(value);
}

// True when field is one of the four displayed bounds: as a limit it is the
// opposite bound of the same axis, which a moved bound may approach but never reach.
static bool IsViewBound(float ViewRangeRecord::*field) {
    return field == &ViewRangeRecord::ViewXMin || field == &ViewRangeRecord::ViewXMax ||
           field == &ViewRangeRecord::ViewYMin || field == &ViewRangeRecord::ViewYMax;
}

// Gaps are passed over: the first value that is not a gap starts both.
void FindMinMax(const float* values, int16_t count, float* minOut, float* maxOut) {
    int16_t first = 0;
    while (first < count && IsGap(values[first]))
        ++first;
    if (first >= count) {
        *minOut = *maxOut = 0.0f;
        return;
    }
    float smallest = values[first];
    float largest = values[first];
    for (int16_t i = first; i < count; ++i) {
        if (values[i] < smallest)
            smallest = values[i];
        if (values[i] > largest)
            largest = values[i];
    }
    *minOut = smallest;
    *maxOut = largest;
}

// Widens a range whose two ends are equal by 1 on each side, or by a tenth of
// their magnitude when they are so large that adding 1 changes nothing.
static void WidenEqualRange(float* minimum, float* maximum) {
    if (*minimum != *maximum)
        return;
    float widening = 1.0f;
    if (*maximum + widening == *maximum)
        widening = std::fabs(*maximum) / ExtentDivisor;
    *maximum = ToFiniteFloat(static_cast<double>(*maximum) + widening);
    *minimum = ToFiniteFloat(static_cast<double>(*minimum) - widening);
}

// A tenth of the extent from minimum to maximum, as a float.
static float TenthOfExtent(float minimum, float maximum) {
    return ToFiniteFloat((static_cast<double>(maximum) - minimum) / ExtentDivisor);
}

// A tenth of the extent is added above and below Y and above X.
// NOTE: none below X, so that the first point stands on the Y axis, as the viewer has always shown it.
// Ends beyond the float range are held at the largest finite floats, so every bound stays finite.
void ComputeFullScale() {
    ViewRangeRecord& r = ViewRange;
    FindMinMax(DataSet.XValues, DataSet.PointCount, &r.FullXMin, &r.FullXMax);
    bool anyVisible = false;
    for (int16_t s = 0; s < DataSet.SeriesCount; ++s) {
        const Series& series = DataSet.SeriesTable[s];
        // A series of gaps only has no Y to measure, as if hidden.
        if (!series.Visible || !HasValue(series.Values, DataSet.PointCount))
            continue;
        FindMinMax(series.Values, DataSet.PointCount, &r.SeriesYMin[s], &r.SeriesYMax[s]);
        if (!anyVisible) {
            r.FullYMin = r.SeriesYMin[s];
            r.FullYMax = r.SeriesYMax[s];
            anyVisible = true;
        } else {
            if (r.SeriesYMin[s] < r.FullYMin)
                r.FullYMin = r.SeriesYMin[s];
            if (r.SeriesYMax[s] > r.FullYMax)
                r.FullYMax = r.SeriesYMax[s];
        }
    }
    if (!anyVisible) {
        r.FullYMin = 0.0f;
        r.FullYMax = 1.0f;
    }
    WidenEqualRange(&r.FullYMin, &r.FullYMax);
    float m = TenthOfExtent(r.FullYMin, r.FullYMax);
    r.FullYMax = ToFiniteFloat(static_cast<double>(r.FullYMax) + m);
    r.ViewYMax = r.FullYMax;
    r.FullYMin = ToFiniteFloat(static_cast<double>(r.FullYMin) - m);
    r.ViewYMin = r.FullYMin;

    // All X alike (one point, or a column of equal X) are widened as equal Y are.
    WidenEqualRange(&r.FullXMin, &r.FullXMax);
    float mx = TenthOfExtent(r.FullXMin, r.FullXMax);
    r.FullXMax = ToFiniteFloat(static_cast<double>(r.FullXMax) + mx);
    r.ViewXMax = r.FullXMax;
    r.ViewXMin = r.FullXMin;
    // A table's round axes (never a data file's, unless asked) widen it to their ticks instead.
    if (RoundAxesShown())
        WidenFullScaleToRoundTicks();
    // A log axis takes its full scale from the positive values instead.
    ApplyLogFullScale();
    // A time X keeps its full scale in microseconds, and the float X follow from it.
    if (TimeAxisShown())
        SetTimeFullScale();
    // A row-number X beyond what a float holds exactly keeps its full scale in exact row numbers.
    if (RowNumberAxisShown())
        SetRowNumberFullScale();
}

// A negative or non-finite step moves nothing; an upper limit that is the opposite view bound is
// never reached, the bound stops one float below it.
float RaiseBound(int16_t target, float step) {
    if (target < MaxY || target > MinX || !(step >= 0.0f) || std::isinf(step))
        return 0.0f;
    const BoundRow& row = BoundTable[target];
    float& bound = ViewRange.*row.Bound;
    float upper = ViewRange.*row.Upper;
    float room = ToFiniteFloat(static_cast<double>(upper) - bound);
    float moved = bound + step;
    float result = step;
    if (moved > upper) {
        moved = upper;
        result = room;
    }
    if (IsViewBound(row.Upper) && moved >= upper) {
        moved = std::nextafter(upper, -FLT_MAX);
        result = ToFiniteFloat(static_cast<double>(moved) - bound);
    }
    bound = moved;
    return result;
}

// A negative or non-finite step moves nothing; a lower limit that is the opposite view bound is
// never reached, the bound stops one float above it.
float LowerBound(int16_t target, float step) {
    if (target < MaxY || target > MinX || !(step >= 0.0f) || std::isinf(step))
        return 0.0f;
    const BoundRow& row = BoundTable[target];
    float& bound = ViewRange.*row.Bound;
    float lower = ViewRange.*row.Lower;
    float room = ToFiniteFloat(static_cast<double>(bound) - lower);
    float moved = bound - step;
    float result = step;
    if (moved < lower) {
        moved = lower;
        result = room;
    }
    if (IsViewBound(row.Lower) && moved <= lower) {
        moved = std::nextafter(lower, FLT_MAX);
        result = ToFiniteFloat(static_cast<double>(bound) - moved);
    }
    bound = moved;
    return result;
}

// A value equal to the opposite view bound is refused too: the displayed range never becomes empty.
void SetBoundFromEntry(int16_t target, float value) {
    if (target < MaxY || target > MinX || !std::isfinite(value))
        return;
    const BoundRow& row = BoundTable[target];
    float lower = ViewRange.*row.Lower;
    float upper = ViewRange.*row.Upper;
    if (value < lower || value > upper)
        return;
    if ((IsViewBound(row.Lower) && value == lower) || (IsViewBound(row.Upper) && value == upper))
        return;
    ViewRange.*row.Bound = value;
}
