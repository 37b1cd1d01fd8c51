// The look of the axes and a table's round full scale. The round ticks of a
// view are made afresh at every redraw; a view at its full scale keeps the
// step the full scale was widened with, so that both its ends are ticks.
// Rests on the data set and the view range, the screen layout, the round
// tick maker and the axes drawn at ticks.
#include "app/table_axes.h"
#include <cfloat>
#include <cstdio>
#include "app/app.h"
#include "app/screen_layout.h"
#include "app/series_gaps.h"
#include "axes/ticked_axes.h"
#include "graph/graph.h"
#include "platform/screen.h"

// ---- State --------------------------------------------------------------

AxesChoiceRecord AxesChoice = {AutoAxes, 0, {{1, 0}, 1.0}, {{1, 0}, 1.0}, 0, 0, 0, 0};

// ---- Operations ---------------------------------------------------------

bool RoundAxesShown() {
    return AxesChoice.Asked == RoundAxes || (AxesChoice.Asked == AutoAxes && AxesChoice.TableShown);
}

// The pixels of the plot area across or up, as the screen's layout places it (before graphics mode
// is entered too): the window's edges and margins rounded as the window table rounds them.
static int LayoutPlotPixels(bool across) {
    const float screen = float(across ? ScreenWidth - 1 : ScreenHeight - 1);
    const float low = across ? PlotWindowViewport.Left : PlotWindowViewport.Top;
    const float high = across ? PlotWindowViewport.Right : PlotWindowViewport.Bottom;
    const int16_t start = RoundToPixel(screen * low), end = RoundToPixel(screen * high);
    const int16_t size = int16_t(end - start);
    const float marginLow = across ? PlotWindowMargins.Left : PlotWindowMargins.Top;
    const float marginHigh = across ? PlotWindowMargins.Right : PlotWindowMargins.Bottom;
    const float lowMargin = size * marginLow, highMargin = size * marginHigh;
    const int pixels = size - RoundToPixel(lowMargin) - RoundToPixel(highMargin) + 1;
    return pixels < 1 ? 1 : pixels;
}

// The smallest and largest value of the visible series that hold one; false when none does.
static bool VisibleYRange(float* low, float* high) {
    bool any = false;
    for (int16_t s = 0; s < DataSet.SeriesCount; ++s) {
        const Series& series = DataSet.SeriesTable[s];
        if (!series.Visible || !HasValue(series.Values, DataSet.PointCount))
            continue;
        float smallest, largest;
        FindMinMax(series.Values, DataSet.PointCount, &smallest, &largest);
        if (!any || smallest < *low)
            *low = smallest;
        if (!any || largest > *high)
            *high = largest;
        any = true;
    }
    return any;
}

// Widens one axis's full scale from the data's low to high to round ticks; false when it cannot be,
// the step then left without a value, so that no full scale is ever ticked at a step not its own.
static bool WidenAxis(float low, float high, bool across, RoundStep* step, float* fullLow, float* fullHigh) {
    double scaleLow, scaleHigh;
    if (!WidenRangeToRoundTicks(low, high, across, step, &scaleLow, &scaleHigh))
        return false;
    if (!(float(scaleLow) < float(scaleHigh))) {
        *step = NoRoundStep;
        return false;
    }
    *fullLow = float(scaleLow);
    *fullHigh = float(scaleHigh);
    return true;
}

bool WidenRangeToRoundTicks(double low, double high, bool across, RoundStep* step, double* fullLow,
                            double* fullHigh) {
    const int cells = across ? AxisLabelCellPixels : 0;
    *step = NoRoundStep;
    RoundStep found;
    if (!FullScaleRange(low, high, LayoutPlotPixels(across), cells, fullLow, fullHigh, &found))
        return false;
    if (!(*fullLow < *fullHigh))
        return false;
    *step = found;
    return true;
}

// NOTE: the X range is that of every point, as ComputeFullScale measures it, and a table without a
// visible series keeps the Y full scale it was given, and the step that full scale was found with.
void WidenFullScaleToRoundTicks() {
    ViewRangeRecord& r = ViewRange;
    float xLow, xHigh;
    FindMinMax(DataSet.XValues, DataSet.PointCount, &xLow, &xHigh);
    if (DataSet.PointCount == 0)
        AxesChoice.FullStepX = NoRoundStep;
    if (DataSet.PointCount > 0 && WidenAxis(xLow, xHigh, true, &AxesChoice.FullStepX, &r.FullXMin, &r.FullXMax)) {
        r.ViewXMin = r.FullXMin;
        r.ViewXMax = r.FullXMax;
    }
    AxesChoice.FullLowX = r.FullXMin;
    AxesChoice.FullHighX = r.FullXMax;
    float yLow = 0.0f, yHigh = 0.0f;
    if (!VisibleYRange(&yLow, &yHigh))
        return;
    if (WidenAxis(yLow, yHigh, false, &AxesChoice.FullStepY, &r.FullYMin, &r.FullYMax)) {
        r.ViewYMin = r.FullYMin;
        r.ViewYMax = r.FullYMax;
    }
    AxesChoice.FullLowY = r.FullYMin;
    AxesChoice.FullHighY = r.FullYMax;
}

// The ticks of one axis of the view: at the full scale's step when the view is the full scale.
static void MakeAxisTicks(float low, float high, bool across, TickList* list) {
    const bool atFull = across ? low == AxesChoice.FullLowX && high == AxesChoice.FullHighX
                               : low == AxesChoice.FullLowY && high == AxesChoice.FullHighY;
    MakeRoundTicksOf(low, high, across, atFull, across ? AxesChoice.FullStepX : AxesChoice.FullStepY, list);
}

void MakeRoundTicksOf(double low, double high, bool across, bool atFull, const RoundStep& full, TickList* list) {
    const int pixels = PlotAreaPixels(across);
    const int cells = across ? AxisLabelCellPixels : 0;
    // NOTE: the full scale's step only where it was found for this full scale (a step without a value
    // was not), and never one that would give more ticks than a view gets.
    const bool fullStepFits = full.Value > 0 && (high - low) / full.Value <= RoundTicksMax + 1;
    if (atFull && low < high && fullStepFits) {
        LayOutRoundStep(low, high, full, pixels, list);
        return;
    }
    MakeRoundTicks(low, high, pixels, cells, list);
}

void MakeViewTicks(TickList* xTicks, TickList* yTicks) {
    MakeAxisTicks(ViewRange.ViewXMin, ViewRange.ViewXMax, true, xTicks);
    MakeAxisTicks(ViewRange.ViewYMin, ViewRange.ViewYMax, false, yTicks);
}

void DrawRoundAxes(const TickList& xTicks, const TickList& yTicks, bool grid) {
    DrawTickedVerticalAxis(yTicks);
    LabelTickedVerticalAxis(yTicks);
    DrawTickedHorizontalAxis(xTicks);
    LabelTickedHorizontalAxis(xTicks);
    if (grid)
        DrawTickedGridLines(xTicks, yTicks);
}

void TitleWithBracket(const char* title, const char* bracket, char* text, int size) {
    if (bracket[0] == '\0')
        std::snprintf(text, size_t(size), "%s", title);
    else if (title[0] == '\0')
        std::snprintf(text, size_t(size), "%s", bracket);
    else
        std::snprintf(text, size_t(size), "%s %s", title, bracket);
}
