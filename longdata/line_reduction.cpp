// The reduced drawing of a long series: the columns of the plot area found by
// searching X through the line plot's own mapping, each column's run of
// points cut at the gaps, and each piece's first, lowest, highest and last
// point from the min/max pyramid and, over wide columns, from the extreme cells.
// Rests on the world mapping, the pyramid, the cells and the big arrays.
#include "longdata/line_reduction.h"
#include <cmath>
#include <cstring>
#include "longdata/big_arrays.h"
#include "graph/graph.h"
#include "platform/device.h"

// ---- Constants ----------------------------------------------------------

constexpr size_t FirstCapacity = 4096;  // entries of the first reduced-point buffers

// ---- Operations ---------------------------------------------------------

static bool IsNaN(float value) { return value != value; }

// NOTE: a NaN maps to the clamp's low end, so X at or below zero on a log scale keeps the order.
int ReductionColumn(float x, uint8_t scale) {
    return RoundToPixel(MapWorldX(scale == LogXScale ? LogWorldValue(x) : x));
}

// The device column the line plot draws x at under the current mapping, x mapped by scale first.
static int ColumnOf(float x, uint8_t scale) { return ReductionColumn(x, scale); }

// The first index in from..end whose X maps to a column above column, or end; from's column is column.
// Starts at guess (the end if this column held as many points as the last) and gallops from there,
// so evenly spaced X costs two mappings a column and any X few.
static size_t EndOfColumn(const float* x, size_t from, size_t end, int column, size_t guess, uint8_t scale) {
    size_t below, above;  // x[below] maps to column, x[above] (or end) beyond it
    size_t g = guess <= from ? from + 1 : (guess > end ? end : guess);
    if (g < end && ColumnOf(x[g], scale) <= column) {
        below = g;
        size_t step = 1;
        above = end - g > step ? g + step : end;
        while (above < end && ColumnOf(x[above], scale) <= column) {
            below = above;
            step *= 2;
            above = end - g > step ? g + step : end;
        }
    } else {
        above = g;
        size_t step = 1;
        below = g - from > step ? g - step : from;
        while (below > from && ColumnOf(x[below], scale) > column) {
            above = below;
            step *= 2;
            below = g - from > step ? g - step : from;
        }
    }
    while (above - below > 1) {
        const size_t middle = below + (above - below) / 2;
        if (ColumnOf(x[middle], scale) <= column)
            below = middle;
        else
            above = middle;
    }
    return above;
}

// The first index in from..end whose X maps to a column of at least column, or end.
static size_t FirstAtColumn(const float* x, size_t from, size_t end, int column, uint8_t scale) {
    size_t low = from, high = end;
    while (low < high) {
        const size_t middle = low + (high - low) / 2;
        if (ColumnOf(x[middle], scale) < column)
            low = middle + 1;
        else
            high = middle;
    }
    return low;
}

// Gives out room for capacity entries, keeping those in use; false when it cannot be had, out then as it was.
static bool ResizeReducedPoints(ReducedPoints* out, size_t capacity) {
    float* x = static_cast<float*>(BigAlloc(capacity * sizeof(float)));
    float* y = static_cast<float*>(BigAlloc(capacity * sizeof(float)));
    size_t* index = static_cast<size_t*>(BigAlloc(capacity * sizeof(size_t)));
    if (!x || !y || !index) {
        BigFree(x, capacity * sizeof(float));
        BigFree(y, capacity * sizeof(float));
        BigFree(index, capacity * sizeof(size_t));
        return false;
    }
    if (out->Count > 0) {
        std::memcpy(x, out->X, out->Count * sizeof(float));
        std::memcpy(y, out->Y, out->Count * sizeof(float));
        std::memcpy(index, out->Index, out->Count * sizeof(size_t));
    }
    BigFree(out->X, out->Capacity * sizeof(float));
    BigFree(out->Y, out->Capacity * sizeof(float));
    BigFree(out->Index, out->Capacity * sizeof(size_t));
    out->X = x;
    out->Y = y;
    out->Index = index;
    out->Capacity = capacity;
    return true;
}

// Makes room for one more entry: true when there is room, false (out marked short) when it cannot be had.
static bool GrowReducedPoints(ReducedPoints* out) {
    if (out->Count < out->Capacity)
        return true;
    if (out->Short || !ResizeReducedPoints(out, out->Capacity == 0 ? FirstCapacity : 2 * out->Capacity)) {
        out->Short = 1;
        return false;
    }
    return true;
}

// Appends point i of the series.
static void AppendPoint(const float* x, const float* y, size_t i, ReducedPoints* out) {
    if (!GrowReducedPoints(out))
        return;
    out->X[out->Count] = x[i];
    out->Y[out->Count] = y[i];
    out->Index[out->Count] = i;
    ++out->Count;
}

// Appends a gap marker, unless there is nothing yet to separate or the last entry is one.
static void AppendGap(ReducedPoints* out) {
    if (out->Count == 0 || out->Index[out->Count - 1] == ReducedGap || !GrowReducedPoints(out))
        return;
    out->X[out->Count] = NAN;
    out->Y[out->Count] = NAN;
    out->Index[out->Count] = ReducedGap;
    ++out->Count;
}

// Appends the first, lowest, highest and last point of the gap-free piece begin..end-1 of one column,
// in the series' order and each once; the lowest and highest values are given, as the pyramid holds
// them, so that their Y need not be read again. Within one column every line between them is
// vertical, so these four span the same pixels as all the piece's points; the lines into and out of
// the column start and end at its first and last point.
static void AppendPicked(const float* x, const float* y, size_t first, size_t lowest, float lowX, float lowValue,
                         size_t highest, float highX, float highValue, size_t last, ReducedPoints* out) {
    size_t picked[4] = {first, lowest, highest, last};
    // Sort the four indices (an insertion sort of four).
    for (int i = 1; i < 4; ++i) {
        const size_t value = picked[i];
        int j = i - 1;
        for (; j >= 0 && picked[j] > value; --j)
            picked[j + 1] = picked[j];
        picked[j + 1] = value;
    }
    for (int i = 0; i < 4; ++i) {
        const size_t p = picked[i];
        if (i > 0 && p == picked[i - 1])
            continue;
        if (!GrowReducedPoints(out))
            return;
        out->X[out->Count] = p == lowest ? lowX : (p == highest ? highX : x[p]);
        out->Y[out->Count] = p == lowest ? lowValue : (p == highest ? highValue : y[p]);
        out->Index[out->Count] = p;
        ++out->Count;
    }
}

// Appends the first, lowest, highest and last point of the gap-free piece begin..end-1 of one column.
static void AppendPiece(const float* x, const float* y, size_t begin, size_t end, const MinMaxPyramid& pyramid,
                        ReducedPoints* out) {
    size_t lowest = begin, highest = begin;
    FindLowestAndHighest(pyramid, y, begin, end, &lowest, &highest);
    AppendPicked(x, y, begin, lowest, x[lowest], y[lowest], highest, x[highest], y[highest], end - 1, out);
}

// Appends the pieces of the column begin..end-1, cut at its gaps, with a marker for each gap.
static void AppendColumn(const float* x, const float* y, size_t begin, size_t end, const MinMaxPyramid& pyramid,
                         ReducedPoints* out) {
    size_t q = begin;
    while (q < end) {
        if (IsNaN(y[q])) {
            AppendGap(out);
            q = FindNextValue(pyramid, y, q, end);
            continue;
        }
        const size_t pieceEnd = FindNextGap(pyramid, y, q, end);
        AppendPiece(x, y, q, pieceEnd, pyramid, out);
        q = pieceEnd;
    }
}

// The lowest and highest point of a column found ahead of its turn: first its values from the ranges
// and the cells, then where they stand, while the memory is asked for what the next step reads.
struct ColumnExtremes {
    bool Whole;                  // the column holds no gap, so what follows stands for it
    RunExtremes Found;           // its lowest and highest value from the pyramid and the blocks they stand in
    const ExtremeCell* LowCell;  // the cell whose lowest point is the column's, or null: Found's stands
    const ExtremeCell* HighCell; // likewise for the highest point
    size_t LowCellFirst;         // the first row of LowCell
    size_t HighCellFirst;        // the first row of HighCell
    size_t Lowest, Highest;      // indices of a lowest and a highest point, once placed
    float LowX, HighX;           // their X, once placed
};

// Takes the extremes of the run begin..end-1 (no gap) from the pyramid into found where they are beyond
// found's (on a tie found's stand); lowTaken and highTaken tell which were taken.
static void TakeRunExtremes(const MinMaxPyramid& pyramid, const float* y, size_t begin, size_t end,
                            RunExtremes* found, bool* lowTaken, bool* highTaken) {
    const RunExtremes part = FindRunValues(pyramid, y, begin, end);
    if (part.Low < found->Low) {
        found->Low = part.Low;
        found->LowLevel = part.LowLevel;
        found->LowAt = part.LowAt;
        found->LowEnd = part.LowEnd;
        *lowTaken = true;
    }
    if (part.High > found->High) {
        found->High = part.High;
        found->HighLevel = part.HighLevel;
        found->HighAt = part.HighAt;
        found->HighEnd = part.HighEnd;
        *highTaken = true;
    }
}

// The extremes of the column begin..end-1 when it holds no gap, the places of their blocks asked of the
// memory. With cells, those the column holds whole give their extremes with their places and X, and
// the pyramid only the rows before and after them.
static void FindColumnRanges(const float* y, size_t begin, size_t end, const MinMaxPyramid& pyramid,
                             const ExtremeCell* cells, ColumnExtremes* column) {
    column->Whole = FindNextGap(pyramid, y, begin, end) == end;
    column->LowCell = nullptr;
    column->HighCell = nullptr;
    if (!column->Whole)
        return;
    const size_t cellsFrom = (begin + ExtremeCellRows - 1) >> ExtremeCellShift, cellsTo = end >> ExtremeCellShift;
    if (!cells || cellsFrom >= cellsTo) {
        column->Found = FindRunExtremes(pyramid, y, begin, end);
        PrefetchRunPlaces(pyramid, column->Found);
        return;
    }
    const ExtremeCell* lowCell = cells + cellsFrom;
    const ExtremeCell* highCell = lowCell;
    for (const ExtremeCell* cell = lowCell + 1; cell < cells + cellsTo; ++cell) {
        lowCell = cell->Low < lowCell->Low ? cell : lowCell;
        highCell = cell->High > highCell->High ? cell : highCell;
    }
    // The cells' extremes first, placed at the column's first point until their own place is taken.
    RunExtremes found = {lowCell->Low, highCell->High, -1, -1, begin, begin, begin + 1, begin + 1};
    bool lowFromEnds = false, highFromEnds = false;
    const size_t cellsBegin = cellsFrom << ExtremeCellShift, cellsEnd = cellsTo << ExtremeCellShift;
    if (begin < cellsBegin)
        TakeRunExtremes(pyramid, y, begin, cellsBegin, &found, &lowFromEnds, &highFromEnds);
    if (cellsEnd < end)
        TakeRunExtremes(pyramid, y, cellsEnd, end, &found, &lowFromEnds, &highFromEnds);
    PlaceRunPieces(pyramid, y, &found, lowFromEnds, highFromEnds);
    if (!lowFromEnds) {
        column->LowCell = lowCell;
        column->LowCellFirst = size_t(lowCell - cells) << ExtremeCellShift;
    }
    if (!highFromEnds) {
        column->HighCell = highCell;
        column->HighCellFirst = size_t(highCell - cells) << ExtremeCellShift;
    }
    column->Found = found;
    PrefetchRunPlaces(pyramid, column->Found);
}

// The points of a column's extremes found by FindColumnRanges, the X of those not from a cell asked of
// the memory.
static void PlaceColumnExtremes(const float* x, const MinMaxPyramid& pyramid, ColumnExtremes* column) {
    if (!column->Whole)
        return;
    PlaceRunExtremes(pyramid, column->Found, &column->Lowest, &column->Highest);
    if (column->LowCell) {
        column->Lowest = column->LowCellFirst + column->LowCell->LowAt;
        column->LowX = column->LowCell->LowX;
    } else {
        __builtin_prefetch(x + column->Lowest);
    }
    if (column->HighCell) {
        column->Highest = column->HighCellFirst + column->HighCell->HighAt;
        column->HighX = column->HighCell->HighX;
    } else {
        __builtin_prefetch(x + column->Highest);
    }
}

// Asks the memory for the cells the column begin..end-1 holds whole.
static void PrefetchCells(const ExtremeCell* cells, size_t begin, size_t end) {
    const size_t cellsFrom = (begin + ExtremeCellRows - 1) >> ExtremeCellShift, cellsTo = end >> ExtremeCellShift;
    constexpr size_t CellsALine = 64 / sizeof(ExtremeCell) > 0 ? 64 / sizeof(ExtremeCell) : 1;
    for (size_t c = cellsFrom; c < cellsTo; c += CellsALine)
        __builtin_prefetch(cells + c);
    if (cellsFrom < cellsTo)
        __builtin_prefetch(cells + cellsTo - 1);
}

// Appends one column start to runs; false when runs must grow and the memory cannot be had.
static bool AppendColumnStart(ColumnRuns* runs, size_t start) {
    if (runs->Count == runs->Capacity) {
        const size_t capacity = runs->Capacity == 0 ? FirstCapacity : 2 * runs->Capacity;
        void* starts = BigRealloc(runs->Starts, runs->Capacity * sizeof(size_t), capacity * sizeof(size_t));
        if (!starts)
            return false;
        runs->Starts = static_cast<size_t*>(starts);
        runs->Capacity = capacity;
    }
    runs->Starts[runs->Count++] = start;
    return true;
}

// True when runs were found for these X under the current mapping and may stand.
static bool ColumnRunsStand(const ColumnRuns& runs, const float* x, size_t count, uint64_t generation,
                            uint8_t scale) {
    return generation != 0 && runs.Generation == generation && runs.X == x && runs.PointCount == count &&
           runs.XScale == scale &&
           runs.OriginX == CurrentMapping.OriginX && runs.ScaleX == CurrentMapping.ScaleX &&
           runs.Width == CurrentMapping.ViewportWidth;
}

// Finds the columns of the plot area that the count X fall in under the current mapping; false, runs
// standing for nothing, when they need more room than they have and it cannot be had.
static bool FindColumnRuns(const float* x, size_t count, uint64_t generation, uint8_t scale, ColumnRuns* runs) {
    runs->Count = 0;
    runs->Generation = 0;
    // Points before First and from End on lie wholly to one side: of each side only the point next
    // to the plot area can meet it, by its line to the first or from the last point inside.
    runs->First = FirstAtColumn(x, 0, count, -LineReachColumns, scale);
    runs->End = FirstAtColumn(x, runs->First, count, CurrentMapping.ViewportWidth + LineReachColumns + 1, scale);
    // The next columns most likely end as far apart as this one did: the X there are asked of the
    // memory SearchAhead columns ahead, so that the search of each end finds them fetched.
    constexpr size_t SearchAhead = 4;
    size_t p = runs->First, last = p;
    while (p < runs->End) {
        if (!AppendColumnStart(runs, p))
            return false;
        const size_t next = EndOfColumn(x, p, runs->End, ColumnOf(x[p], scale), p + (p - last) + 1, scale);
        for (size_t k = 1; k <= SearchAhead; ++k) {
            const size_t ahead = next + k * (next - p);
            if (ahead < runs->End)
                __builtin_prefetch(x + ahead);
        }
        last = p;
        p = next;
    }
    if (!AppendColumnStart(runs, runs->End))
        return false;
    --runs->Count;
    runs->X = x;
    runs->PointCount = count;
    runs->Generation = generation;
    runs->OriginX = CurrentMapping.OriginX;
    runs->ScaleX = CurrentMapping.ScaleX;
    runs->Width = CurrentMapping.ViewportWidth;
    runs->XScale = scale;
    return true;
}

// NOTE: one function over about 60 lines: the software pipeline's stages share the ring of columns in
// flight and the loop's index, and each redraw of a long series runs it; split, the ring and its
// distances would pass through every stage for nothing.
bool ReduceForLines(const float* x, const float* y, size_t count, const MinMaxPyramid& pyramid,
                    const ExtremeCells* extremeCells, uint64_t xGeneration, ColumnRuns* runs, ReducedPoints* out,
                    uint8_t xScale) {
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
    if (!ColumnRunsStand(*runs, x, count, xGeneration, xScale) && !FindColumnRuns(x, count, xGeneration, xScale, runs))
        return false;
    const size_t first = runs->First, end = runs->End;
    const ExtremeCell* cells = ExtremeCellsStand(extremeCells, count, xGeneration) ? extremeCells->Cells : nullptr;
    // With cells, a column's ends take the pyramid's levels below the cells' only.
    const int boundaryLevels = cells && pyramid.LevelCount > ExtremeCellLevel ? ExtremeCellLevel : pyramid.LevelCount;
    if (first > 0 && !IsNaN(y[first - 1]))
        AppendPoint(x, y, first - 1, out);
    // A software pipeline over the columns: what a column's extremes are found from is asked of the
    // memory PrefetchColumns ahead, their values are found from the ranges RangesAhead columns ahead
    // and their places asked for, their points are placed PlacesAhead columns ahead and their X asked
    // for, and the column's points are appended in its turn.
    constexpr size_t PrefetchColumns = 8;
    constexpr size_t RangesAhead = 5;
    constexpr size_t PlacesAhead = 2;
    constexpr size_t Ring = 8;  // columns in flight
    static_assert(Ring > RangesAhead && RangesAhead > PlacesAhead);
    ColumnExtremes ahead[Ring];
    const size_t* starts = runs->Starts;
    const size_t columns = runs->Count;
    if (columns > 0)
        PrefetchBoundaryLevels(pyramid, y, starts[0], boundaryLevels);
    for (size_t k = 0; k < PrefetchColumns && k < columns; ++k) {
        PrefetchBoundaryLevels(pyramid, y, starts[k + 1], boundaryLevels);
        if (cells)
            PrefetchCells(cells, starts[k], starts[k + 1]);
    }
    for (size_t k = 0; k < RangesAhead && k < columns; ++k)
        FindColumnRanges(y, starts[k], starts[k + 1], pyramid, cells, &ahead[k % Ring]);
    for (size_t k = 0; k < PlacesAhead && k < columns; ++k)
        PlaceColumnExtremes(x, pyramid, &ahead[k % Ring]);
    for (size_t k = 0; k < columns; ++k) {
        if (k + PrefetchColumns < columns) {
            PrefetchBoundaryLevels(pyramid, y, starts[k + PrefetchColumns + 1], boundaryLevels);
            if (cells)
                PrefetchCells(cells, starts[k + PrefetchColumns], starts[k + PrefetchColumns + 1]);
        }
        if (k + RangesAhead < columns)
            FindColumnRanges(y, starts[k + RangesAhead], starts[k + RangesAhead + 1], pyramid, cells,
                             &ahead[(k + RangesAhead) % Ring]);
        if (k + PlacesAhead < columns)
            PlaceColumnExtremes(x, pyramid, &ahead[(k + PlacesAhead) % Ring]);
        const ColumnExtremes& column = ahead[k % Ring];
        if (column.Whole)
            AppendPicked(x, y, starts[k], column.Lowest, column.LowCell ? column.LowX : x[column.Lowest],
                         column.Found.Low, column.Highest, column.HighCell ? column.HighX : x[column.Highest],
                         column.Found.High, starts[k + 1] - 1, out);
        else
            AppendColumn(x, y, starts[k], starts[k + 1], pyramid, out);
    }
    if (end < count && !IsNaN(y[end]))
        AppendPoint(x, y, end, out);
    if (out->Short) {
        ClearReducedPoints(out);
        return false;
    }
    return true;
}

// The points of the series whose symbols can show in the plot area: those whose column lies within
// SymbolReachColumns of it.
void FindSymbolRange(const float* x, size_t count, size_t* first, size_t* end, uint8_t xScale) {
    *first = FirstAtColumn(x, 0, count, -SymbolReachColumns, xScale);
    *end = FirstAtColumn(x, *first, count, CurrentMapping.ViewportWidth + SymbolReachColumns + 1, xScale);
}

bool ReserveReductionRoom(ReducedPoints* out, ColumnRuns* runs) {
    if (out->Capacity < ReducedPointsReserved && !ResizeReducedPoints(out, ReducedPointsReserved))
        return false;
    if (runs->Capacity < ReducedColumnsMax + 1) {
        void* starts = BigRealloc(runs->Starts, runs->Capacity * sizeof(size_t), (ReducedColumnsMax + 1) * sizeof(size_t));
        if (!starts)
            return false;
        runs->Starts = static_cast<size_t*>(starts);
        runs->Capacity = ReducedColumnsMax + 1;
    }
    return true;
}

void ClearReducedPoints(ReducedPoints* out) {
    out->Count = 0;
    out->Short = 0;
}

void ReleaseReducedPoints(ReducedPoints* out) {
    BigFree(out->X, out->Capacity * sizeof(float));
    BigFree(out->Y, out->Capacity * sizeof(float));
    BigFree(out->Index, out->Capacity * sizeof(size_t));
    *out = ReducedPoints{};
}

void ReleaseColumnRuns(ColumnRuns* runs) {
    BigFree(runs->Starts, runs->Capacity * sizeof(size_t));
    *runs = ColumnRuns{};
}
