// Gaps in a series: finding the runs of points between them, and drawing a
// series run by run through the line and symbol plots, which see only values.
// Rests on the curves (plot/plot.h).
#include "app/series_gaps.h"
#include "plot/plot.h"

#include <cstdint>
#include <cstring>

// ---- Operations ---------------------------------------------------------

bool HasValue(const float* values, int16_t count) {
    for (int16_t i = 0; i < count; ++i)
        if (!IsGap(values[i]))
            return true;
    return false;
}

// The first gap at or after from, or count when there is none: eight values at a time while none
// of them is one, a NaN being the bits whose magnitude lies above the infinity's.
static int16_t NextGap(const float* y, int16_t count, int16_t from) {
    constexpr int Block = 8;
    int end = from;
    for (; end + Block <= count; end += Block) {
        uint32_t bits[Block];
        std::memcpy(bits, y + end, sizeof bits);
        uint32_t gaps = 0;
        for (int k = 0; k < Block; ++k)
            gaps |= uint32_t((bits[k] & 0x7FFFFFFFu) > 0x7F800000u);
        if (gaps != 0)
            break;
    }
    while (end < count && !IsGap(y[end]))
        ++end;
    return int16_t(end);
}

bool FindGapFreeRun(const float* y, int16_t count, int16_t from, int16_t* start, int16_t* length) {
    int16_t first = from < 0 ? 0 : from;
    while (first < count && IsGap(y[first]))
        ++first;
    if (first >= count)
        return false;
    const int16_t end = NextGap(y, count, first);
    *start = first;
    *length = static_cast<int16_t>(end - first);
    return true;
}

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
