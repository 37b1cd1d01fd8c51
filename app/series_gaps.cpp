// Gaps in a series: finding the runs of points between them, and drawing a
// series of any length run by run, each run in pieces, through the line and
// symbol plots, which see only values. Rests on the curves (plot/plot.h).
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
static size_t NextGap(const float* y, size_t count, size_t from) {
    constexpr size_t Block = 8;
    size_t end = from;
    for (; count - end >= Block; end += Block) {
        uint32_t bits[Block];
        std::memcpy(bits, y + end, sizeof bits);
        uint32_t gaps = 0;
        for (size_t k = 0; k < Block; ++k)
            gaps |= uint32_t((bits[k] & 0x7FFFFFFFu) > 0x7F800000u);
        if (gaps != 0)
            break;
    }
    while (end < count && !IsGap(y[end]))
        ++end;
    return end;
}

bool NextGapFreeRun(const float* y, size_t count, size_t* from, size_t* end) {
    while (*from < count && IsGap(y[*from]))
        ++*from;
    if (*from >= count) {
        *end = *from;
        return false;
    }
    *end = NextGap(y, count, *from);
    return true;
}

bool FindGapFreeRun(const float* y, int16_t count, int16_t from, int16_t* start, int16_t* length) {
    size_t first = from < 0 ? 0 : size_t(from);
    size_t end = 0;
    if (count <= 0 || !NextGapFreeRun(y, size_t(count), &first, &end))
        return false;
    *start = static_cast<int16_t>(first);
    *length = static_cast<int16_t>(end - first);
    return true;
}

// PlotLines of one run without gaps, in pieces of at most PlotPieceMax points, each starting
// where the last one ended, so that together they draw the run's polyline.
static void PlotLineRun(const float* x, const float* y, size_t length, int16_t colour, int16_t lineStyle) {
    size_t start = 0;
    for (;;) {
        const size_t n = length - start < PlotPieceMax ? length - start : PlotPieceMax;
        PlotLines(x + start, y + start, int16_t(n), colour, lineStyle);
        if (start + n >= length)
            return;
        start += n - 1;
    }
}

// PlotSymbols of one run without gaps, in pieces of at most PlotPieceMax points.
static void PlotSymbolRun(const float* x, const float* y, size_t length, int16_t colour, int16_t symbolKind) {
    for (size_t start = 0; start < length; start += PlotPieceMax) {
        const size_t n = length - start < PlotPieceMax ? length - start : PlotPieceMax;
        PlotSymbols(x + start, y + start, int16_t(n), colour, symbolKind);
    }
}

void PlotLinesBetweenGaps(const float* x, const float* y, size_t count, int16_t colour, int16_t lineStyle) {
    for (size_t i = 0, end = 0; NextGapFreeRun(y, count, &i, &end); i = end)
        PlotLineRun(x + i, y + i, end - i, colour, lineStyle);
}

void PlotSymbolsBetweenGaps(const float* x, const float* y, size_t count, int16_t colour, int16_t symbolKind) {
    for (size_t i = 0, end = 0; NextGapFreeRun(y, count, &i, &end); i = end)
        PlotSymbolRun(x + i, y + i, end - i, colour, symbolKind);
}
