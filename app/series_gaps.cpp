// Gaps in a series: finding the runs of points between them, and drawing a
// series run by run through the line and symbol plots, which see only values.
// Rests on the curves (plot/plot.h).
#include "app/series_gaps.h"
#include "plot/plot.h"

// ---- Operations ---------------------------------------------------------

// True when at least one of the first count values is not a gap.
bool HasValue(const float* values, int16_t count) {
    for (int16_t i = 0; i < count; ++i)
        if (!IsGap(values[i]))
            return true;
    return false;
}

// Finds the next run of points without a gap at or after from: its first index and its length.
bool FindGapFreeRun(const float* y, int16_t count, int16_t from, int16_t* start, int16_t* length) {
    int16_t first = from < 0 ? 0 : from;
    while (first < count && IsGap(y[first]))
        ++first;
    if (first >= count)
        return false;
    int16_t end = first;
    while (end < count && !IsGap(y[end]))
        ++end;
    *start = first;
    *length = static_cast<int16_t>(end - first);
    return true;
}

// PlotLines of each run of points between the gaps of y; without a gap, one PlotLines of all points.
void PlotLinesBetweenGaps(const float* x, const float* y, int16_t count, int16_t colour, int16_t lineStyle) {
    int16_t start = 0;
    int16_t length = 0;
    if (!FindGapFreeRun(y, count, 0, &start, &length))
        return;
    if (length == count) {
        PlotLines(x, y, count, colour, lineStyle);
        return;
    }
    do {
        PlotLines(x + start, y + start, length, colour, lineStyle);
    } while (FindGapFreeRun(y, count, static_cast<int16_t>(start + length), &start, &length));
}

// PlotSymbols of each run of points between the gaps of y; without a gap, one PlotSymbols of all points.
void PlotSymbolsBetweenGaps(const float* x, const float* y, int16_t count, int16_t colour, int16_t symbolKind) {
    int16_t start = 0;
    int16_t length = 0;
    if (!FindGapFreeRun(y, count, 0, &start, &length))
        return;
    if (length == count) {
        PlotSymbols(x, y, count, colour, symbolKind);
        return;
    }
    do {
        PlotSymbols(x + start, y + start, length, colour, symbolKind);
    } while (FindGapFreeRun(y, count, static_cast<int16_t>(start + length), &start, &length));
}
