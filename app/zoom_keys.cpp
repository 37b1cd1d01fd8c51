// Zoom by key and the fit of Y to the view: one pass over the points of the
// store shown for y. Rests on the view spans, the cursor, the store shown,
// the log, time and row-number axes.
#include "app/zoom_keys.h"
#include <cmath>
#include "app/app.h"
#include "app/cursor.h"
#include "app/log_axes.h"
#include "app/row_number_axis.h"
#include "app/shown_store.h"
#include "app/time_axis.h"
#include "app/view_span.h"

// ---- Operations ---------------------------------------------------------

bool ZoomViewBy(long double factor) {
    const AxisSpan x = ViewSpan(ViewXAxis), y = ViewSpan(ViewYAxis);
    const long double anchorX = CursorOn() ? CursorUnits() : (x.Low + x.High) / 2.0L;
    const bool movedX = ZoomAxisAbout(ViewXAxis, anchorX, factor);
    const bool movedY = ZoomAxisAbout(ViewYAxis, (y.Low + y.High) / 2.0L, factor);
    return movedX || movedY;
}

// The X of point k of points in the X axis's units; false when it has none.
static bool XUnits(const LongSeries& points, size_t k, long double* units) {
    if (TimeAxisShown() && k < TimeAxis.X.size()) {
        *units = static_cast<long double>(TimeAxis.X[k] - TimeAxis.FullLow);
        return true;
    }
    if (RowNumberAxisShown()) {
        *units = static_cast<long double>(RowNumberOfPoint(k)) - RowNumberAxis.FullLow;
        return true;
    }
    const float x = points.X[k];
    if (!(x == x) || (AxisIsLog(XAxisName) && !(x > 0.0f)))
        return false;
    *units = AxisIsLog(XAxisName) ? log10l(static_cast<long double>(x)) : static_cast<long double>(x);
    return true;
}

// NOTE: equal values are widened as the full scale widens them, by 1 each way (a tenth of a decade
// on a log axis); the result is held within the full scale by SetViewSpan.
bool FitYToView() {
    const AxisSpan view = ViewSpan(ViewXAxis);
    const bool logY = AxisIsLog(YAxisName);
    bool any = false;
    long double low = 0.0L, high = 0.0L, x;
    for (int16_t s = 0; s < DataSet.SeriesCount; ++s) {
        if (!DataSet.SeriesTable[s].Visible)
            continue;
        const LongSeries series = ShownSeries(s);
        for (size_t k = 0; k < series.Count; ++k) {
            const float y = series.Y[k];
            if (!(y == y) || (logY && !(y > 0.0f)) || !XUnits(series, k, &x) || x < view.Low || x > view.High)
                continue;
            const long double units = logY ? log10l(static_cast<long double>(y)) : static_cast<long double>(y);
            if (!any || units < low)
                low = units;
            if (!any || units > high)
                high = units;
            any = true;
        }
    }
    if (!any)
        return false;
    if (low == high) {
        const long double widening = logY ? 0.1L : 1.0L;
        low -= widening;
        high += widening;
    }
    const long double margin = (high - low) / static_cast<long double>(ExtentDivisor);
    return SetViewSpan(ViewYAxis, {low - margin, high + margin});
}
