// The reduced drawing of a long series: the columns of the plot area found by
// searching X through the line plot's own mapping, each column's run of
// points cut at the gaps, and each piece's first, lowest, highest and last
// point from the min/max pyramid. Rests on the world mapping, the pyramid and
// the big arrays.
#include "app/line_reduction.h"
#include <cmath>
#include "app/big_arrays.h"
#include "graph/graph.h"
#include "platform/device.h"

// ---- Constants ----------------------------------------------------------

constexpr size_t FirstCapacity = 4096;  // entries of the first reduced-point buffers

// ---- Operations ---------------------------------------------------------

static bool IsNaN(float value) { return value != value; }

// The device column the line plot draws world x at under the current mapping.
static int ColumnOf(float x) { return RoundToPixel(MapWorldX(x)); }

// The first index in from..end whose X maps to a column above column, or end; from's column is column.
// Gallops from from, so a column of few points costs few mappings.
static size_t EndOfColumn(const float* x, size_t from, size_t end, int column) {
    size_t below = from;  // maps to column
    size_t step = 1;
    size_t above = from + 1;
    while (above < end && ColumnOf(x[above]) <= column) {
        below = above;
        step *= 2;
        above = end - from > step ? from + step : end;
    }
    if (above > end)
        above = end;
    // Now x[below] maps to column and x[above] (or end) beyond it.
    while (above - below > 1) {
        const size_t middle = below + (above - below) / 2;
        if (ColumnOf(x[middle]) <= column)
            below = middle;
        else
            above = middle;
    }
    return above;
}

// The first index in from..end whose X maps to a column of at least column, or end.
static size_t FirstAtColumn(const float* x, size_t from, size_t end, int column) {
    size_t low = from, high = end;
    while (low < high) {
        const size_t middle = low + (high - low) / 2;
        if (ColumnOf(x[middle]) < column)
            low = middle + 1;
        else
            high = middle;
    }
    return low;
}

// Makes room for one more entry; out of memory ends the program.
static void GrowReducedPoints(ReducedPoints* out) {
    if (out->Count < out->Capacity)
        return;
    const size_t capacity = out->Capacity == 0 ? FirstCapacity : 2 * out->Capacity;
    // A refused block leaves the others as they are; the program ends at once.
    void* x = BigRealloc(out->X, out->Capacity * sizeof(float), capacity * sizeof(float));
    RequireMemory(x);
    out->X = static_cast<float*>(x);
    void* y = BigRealloc(out->Y, out->Capacity * sizeof(float), capacity * sizeof(float));
    RequireMemory(y);
    out->Y = static_cast<float*>(y);
    void* index = BigRealloc(out->Index, out->Capacity * sizeof(size_t), capacity * sizeof(size_t));
    RequireMemory(index);
    out->Index = static_cast<size_t*>(index);
    out->Capacity = capacity;
}

// Appends point i of the series.
static void AppendPoint(const float* x, const float* y, size_t i, ReducedPoints* out) {
    GrowReducedPoints(out);
    out->X[out->Count] = x[i];
    out->Y[out->Count] = y[i];
    out->Index[out->Count] = i;
    ++out->Count;
}

// Appends a gap marker, unless there is nothing yet to separate or the last entry is one.
static void AppendGap(ReducedPoints* out) {
    if (out->Count == 0 || out->Index[out->Count - 1] == ReducedGap)
        return;
    GrowReducedPoints(out);
    out->X[out->Count] = NAN;
    out->Y[out->Count] = NAN;
    out->Index[out->Count] = ReducedGap;
    ++out->Count;
}

// Appends the first, lowest, highest and last point of the gap-free piece begin..end-1 of one column,
// in the series' order and each once. Within one column every line between them is vertical, so
// these four span the same pixels as all the piece's points; the lines into and out of the column
// start and end at its first and last point.
static void AppendPiece(const float* x, const float* y, size_t begin, size_t end, const MinMaxPyramid& pyramid,
                        ReducedPoints* out) {
    size_t picked[4] = {begin, FindLowestPoint(pyramid, y, begin, end), FindHighestPoint(pyramid, y, begin, end),
                        end - 1};
    // Sort the four indices (an insertion sort of four).
    for (int i = 1; i < 4; ++i) {
        const size_t value = picked[i];
        int j = i - 1;
        for (; j >= 0 && picked[j] > value; --j)
            picked[j + 1] = picked[j];
        picked[j + 1] = value;
    }
    for (int i = 0; i < 4; ++i) {
        if (i == 0 || picked[i] != picked[i - 1])
            AppendPoint(x, y, picked[i], out);
    }
}

// Fills out with the reduced points of the series under the current mapping; false when the mapping
// does not map both axes in increasing order.
bool ReduceForLines(const float* x, const float* y, size_t count, const MinMaxPyramid& pyramid,
                    ReducedPoints* out) {
    ClearReducedPoints(out);
    // NOTE: Row and column grow with Y and X only while both scales are positive and finite; a span
    // beyond the float range gives a scale of 0, under which an infinite value maps to no number.
    if (!(CurrentMapping.ScaleX > 0.0f && std::isfinite(CurrentMapping.ScaleX) && CurrentMapping.ScaleY > 0.0f &&
          std::isfinite(CurrentMapping.ScaleY)))
        return false;
    // A thick line of no length is drawn upright, one of one step across: two points on one pixel
    // then set pixels that no pick of four points keeps. The viewer draws thin lines only.
    linesettingstype settings;
    getlinesettings(&settings);
    if (settings.thickness != NORM_WIDTH)
        return false;
    if (count == 0)
        return true;
    const int lowColumn = -LineReachColumns;
    const int highColumn = CurrentMapping.ViewportWidth + LineReachColumns;
    // Points before first and from end on lie wholly to one side: of each side only the point next
    // to the plot area can meet it, by its line to the first or from the last point inside.
    const size_t first = FirstAtColumn(x, 0, count, lowColumn);
    const size_t end = FirstAtColumn(x, first, count, highColumn + 1);
    if (first > 0 && !IsNaN(y[first - 1]))
        AppendPoint(x, y, first - 1, out);
    size_t p = first;
    while (p < end) {
        const size_t columnEnd = EndOfColumn(x, p, end, ColumnOf(x[p]));
        size_t q = p;
        while (q < columnEnd) {
            if (IsNaN(y[q])) {
                AppendGap(out);
                q = FindNextValue(pyramid, y, q, columnEnd);
                continue;
            }
            const size_t pieceEnd = FindNextGap(pyramid, y, q, columnEnd);
            AppendPiece(x, y, q, pieceEnd, pyramid, out);
            q = pieceEnd;
        }
        p = columnEnd;
    }
    if (end < count && !IsNaN(y[end]))
        AppendPoint(x, y, end, out);
    return true;
}

// The points of the series whose symbols can show in the plot area: those whose column lies within
// SymbolReachColumns of it.
void FindSymbolRange(const float* x, size_t count, size_t* first, size_t* end) {
    *first = FirstAtColumn(x, 0, count, -SymbolReachColumns);
    *end = FirstAtColumn(x, *first, count, CurrentMapping.ViewportWidth + SymbolReachColumns + 1);
}

// Empties out, keeping its memory.
void ClearReducedPoints(ReducedPoints* out) { out->Count = 0; }

// Releases out's memory and empties it.
void ReleaseReducedPoints(ReducedPoints* out) {
    BigFree(out->X, out->Capacity * sizeof(float));
    BigFree(out->Y, out->Capacity * sizeof(float));
    BigFree(out->Index, out->Capacity * sizeof(size_t));
    *out = ReducedPoints{nullptr, nullptr, nullptr, 0, 0};
}
