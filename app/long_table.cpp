// The long table: rows appended to arrays that grow by half again, the order
// of X watched on every row, the newest rows kept for a strip chart, and the
// extremes handed to the data set for the full scale, built at once or
// extended over rows appended to a finished table; the order of X and the
// index of a large table taken span by span on the cores. Rests on the data
// set, the far heap (for the data set's arrays), the big arrays, the pyramid
// and the cores shared out (app/side_by_side.h).
#include "app/long_table.h"
#include <atomic>
#include <cmath>
#include <cstring>
#include <new>
#include <vector>
#include "app/big_arrays.h"
#include "app/side_by_side.h"
#include "graph/graph.h"

// ---- Constants ----------------------------------------------------------

constexpr size_t FirstRowCapacity = 1024;  // rows of a table started with no size given
constexpr int16_t ExtremesCount = 2;       // points of each data-set array: smallest, largest
constexpr size_t ThreadedRowsMin = 1000000;  // rows from which the cores share out the order of X and the index

// ---- State --------------------------------------------------------------

LongTableRecord LongTable = {};
static uint64_t LastGeneration = 0;  // the last generation handed out, so that none is given twice

// ---- Operations ---------------------------------------------------------

static bool IsNaN(float value) { return value != value; }

// Takes an array grown to bytes back to oldBytes; when that cannot be had it stays as it is.
static void ShrinkBack(float** array, size_t bytes, size_t oldBytes) {
    void* back = BigRealloc(*array, bytes, oldBytes);
    if (back)
        *array = static_cast<float*>(back);
}

// Gives every row array room for capacity rows; false when one cannot have it (the others may have).
static bool ResizeRows(size_t capacity) {
    const size_t oldBytes = LongTable.Capacity * sizeof(float), bytes = capacity * sizeof(float);
    void* x = BigRealloc(LongTable.X, oldBytes, bytes);
    if (!x)
        return false;
    LongTable.X = static_cast<float*>(x);
    for (int16_t s = 0; s < LongTable.SeriesCount; ++s) {
        void* values = BigRealloc(LongTable.Values[s], oldBytes, bytes);
        if (!values) {
            // Give the arrays already moved their old size back, so that all keep the same capacity;
            // one that cannot shrink keeps its larger block, which holds the same rows.
            ShrinkBack(&LongTable.X, bytes, oldBytes);
            for (int16_t t = 0; t < s; ++t)
                ShrinkBack(&LongTable.Values[t], bytes, oldBytes);
            return false;
        }
        LongTable.Values[s] = static_cast<float*>(values);
    }
    LongTable.Capacity = capacity;
    return true;
}

void ReleaseLongTable() {
    const size_t bytes = LongTable.Capacity * sizeof(float);
    BigFree(LongTable.X, bytes);
    for (int16_t s = 0; s < MaxSeries; ++s) {
        BigFree(LongTable.Values[s], bytes);
        ReleaseMinMaxPyramid(&LongTable.Pyramids[s]);
    }
    ReleaseLongSeriesPlotMemory();
    LongTable = LongTableRecord{};
}

// Empties the long table and makes room for capacity rows of seriesCount series.
bool StartLongTable(int16_t seriesCount, size_t capacity) {
    ReleaseLongTable();
    LongTable.SeriesCount = seriesCount < 1 ? 1 : (seriesCount > MaxSeries ? MaxSeries : seriesCount);
    LongTable.XOrdered = 1;
    if (!ResizeRows(capacity > 0 ? capacity : FirstRowCapacity)) {
        ReleaseLongTable();
        return false;
    }
    return true;
}

// Appends one row, growing the arrays by half again when full; notes whether X still never decreases.
bool AppendLongTableRow(float x, const float* values) {
    if (LongTable.RowCount == LongTable.Capacity) {
        const size_t capacity = LongTable.Capacity + LongTable.Capacity / 2 + FirstRowCapacity;
        if (!ResizeRows(capacity))
            return false;
    }
    const size_t row = LongTable.RowCount;
    if (!std::isfinite(x) || (row > 0 && x < LongTable.X[row - 1]))
        LongTable.XOrdered = 0;
    LongTable.X[row] = x;
    for (int16_t s = 0; s < LongTable.SeriesCount; ++s)
        LongTable.Values[s][row] = values[s];
    LongTable.RowCount = row + 1;
    LongTable.Generation = ++LastGeneration;
    return true;
}

// True when X[from..to) is always finite and never decreases, from the X before from on.
static bool XOrderedIn(size_t from, size_t to) {
    for (size_t i = from; i < to; ++i)
        if (!std::isfinite(LongTable.X[i]) || (i > 0 && LongTable.X[i] < LongTable.X[i - 1]))
            return false;
    return true;
}

// Takes rows rows filled in place as the rows held; X is ordered when it never decreases and is always
// finite, which the cores look at span by span when the rows are many.
void TakeLongTableRows(size_t rows) {
    const size_t count = rows < LongTable.Capacity ? rows : LongTable.Capacity;
    std::atomic<bool> ordered{true};
    RunJobs(MinMaxPyramidSpans(count), count < ThreadedRowsMin ? 1 : UsableCores(), [&ordered, count](size_t span) {
        const size_t from = span * PyramidSpanPoints;
        const size_t to = count - from < PyramidSpanPoints ? count : from + PyramidSpanPoints;
        if (ordered.load(std::memory_order_relaxed) && !XOrderedIn(from, to))
            ordered.store(false, std::memory_order_relaxed);
    });
    LongTable.RowCount = count;
    LongTable.XOrdered = ordered.load() ? 1 : 0;
    LongTable.Generation = ++LastGeneration;
}

// Takes the arrays as its own, emptied first; their rows are then held as if filled in place.
void AdoptLongTableRows(int16_t seriesCount, float* x, float* const* values, size_t rows, size_t capacity) {
    ReleaseLongTable();
    LongTable.SeriesCount = seriesCount < 1 ? 1 : (seriesCount > MaxSeries ? MaxSeries : seriesCount);
    LongTable.X = x;
    for (int16_t s = 0; s < LongTable.SeriesCount; ++s)
        LongTable.Values[s] = values[s];
    LongTable.Capacity = capacity;
    TakeLongTableRows(rows);
}

// Keeps only the newest keep rows (keep 0: all of them); the order of X is that of the rows kept.
void KeepNewestLongTableRows(size_t keep) {
    if (keep == 0 || LongTable.RowCount <= keep)
        return;
    const size_t drop = LongTable.RowCount - keep;
    std::memmove(LongTable.X, LongTable.X + drop, keep * sizeof(float));
    for (int16_t s = 0; s < LongTable.SeriesCount; ++s)
        std::memmove(LongTable.Values[s], LongTable.Values[s] + drop, keep * sizeof(float));
    LongTable.RowCount = keep;
    LongTable.Generation = ++LastGeneration;
    // The pyramids no longer fit the rows: every point is drawn until FinishLongTable builds them again.
    for (int16_t s = 0; s < LongTable.SeriesCount; ++s)
        ReleaseMinMaxPyramid(&LongTable.Pyramids[s]);
    LongTable.XOrdered = 1;
    for (size_t i = 0; i < keep; ++i) {
        if (!std::isfinite(LongTable.X[i]) || (i > 0 && LongTable.X[i] < LongTable.X[i - 1])) {
            LongTable.XOrdered = 0;
            break;
        }
    }
}

// Writes the smallest and largest of the count values that are no gap; both NaN when all are gaps.
static void FindExtremes(const float* values, size_t count, float* lowest, float* highest) {
    float low = NAN, high = NAN;
    for (size_t i = 0; i < count; ++i) {
        const float v = values[i];
        if (IsNaN(v))
            continue;
        if (IsNaN(low) || v < low)
            low = v;
        if (IsNaN(high) || v > high)
            high = v;
    }
    *lowest = low;
    *highest = high;
}

// Takes a lowest and highest value found after those found before into them: the first of equals stands.
static void TakeExtremes(const PyramidRange& after, PyramidRange* found) {
    if (!IsNaN(after.Min) && (IsNaN(found->Min) || after.Min < found->Min))
        found->Min = after.Min;
    if (!IsNaN(after.Max) && (IsNaN(found->Max) || after.Max > found->Max))
        found->Max = after.Max;
}

// Allocates the data set's arrays of two points: the long table's extremes.
static bool ShowExtremesToDataSet() {
    ReleaseDataSet();
    for (int16_t s = 0; s < LongTable.SeriesCount; ++s) {
        float* values = AllocFloatArray(ExtremesCount);
        if (!values)
            return false;
        values[0] = LongTable.YMin[s];
        values[1] = LongTable.YMax[s];
        DataSet.SeriesTable[s].Values = values;
    }
    DataSet.XValues = AllocFloatArray(ExtremesCount);
    if (!DataSet.XValues)
        return false;
    DataSet.XValues[0] = LongTable.XMin;
    DataSet.XValues[1] = LongTable.XMax;
    DataSet.SeriesCount = LongTable.SeriesCount;
    DataSet.PointCount = ExtremesCount;
    LongTable.ShownX = DataSet.XValues;
    return true;
}

// Gives up spare room, builds the pyramids and the extremes, and shows the table to the data set.
bool FinishLongTable() {
    if (LongTable.RowCount == 0)
        return false;
    if (LongTable.Capacity > LongTable.RowCount && !ResizeRows(LongTable.RowCount))
        return false;
    const int16_t seriesCount = LongTable.SeriesCount;
    const size_t rows = LongTable.RowCount;
    bool laidOut = true;
    for (int16_t s = 0; s < seriesCount; ++s) {
        ReleaseMinMaxPyramid(&LongTable.Pyramids[s]);
        laidOut = LayOutMinMaxPyramid(rows, &LongTable.Pyramids[s]) && laidOut;
    }
    if (!laidOut)
        return false;
    // Each span of each series' pyramid, and each span of X's extremes, a job that the cores share out
    // when the table is large; then the spans' sums taken in order.
    const size_t spans = MinMaxPyramidSpans(rows);
    std::vector<PyramidSpanSums> sums;
    try {
        sums.resize(spans * size_t(seriesCount + 1));
    } catch (const std::bad_alloc&) {
        return false;
    }
    RunJobs(sums.size(), rows < ThreadedRowsMin ? 1 : UsableCores(), [&sums, spans, seriesCount](size_t job) {
        const int16_t s = static_cast<int16_t>(job / spans);
        const size_t span = job % spans;
        if (s < seriesCount) {
            sums[job] = BuildMinMaxPyramidSpan(LongTable.Values[s], span, &LongTable.Pyramids[s]);
            return;
        }
        const size_t from = span * PyramidSpanPoints;
        const size_t count = LongTable.RowCount - from < PyramidSpanPoints ? LongTable.RowCount - from : PyramidSpanPoints;
        sums[job].Gaps = 0;
        FindExtremes(LongTable.X + from, count, &sums[job].Range.Min, &sums[job].Range.Max);
    });
    for (int16_t s = 0; s <= seriesCount; ++s) {
        PyramidRange found = {NAN, NAN};
        for (size_t span = 0; span < spans; ++span)
            TakeExtremes(sums[size_t(s) * spans + span].Range, &found);
        if (s < seriesCount) {
            FinishMinMaxPyramid(&LongTable.Pyramids[s], sums.data() + size_t(s) * spans, spans);
            LongTable.YMin[s] = found.Min;
            LongTable.YMax[s] = found.Max;
        } else {
            LongTable.XMin = IsNaN(found.Min) ? 0.0f : found.Min;
            LongTable.XMax = IsNaN(found.Max) ? 0.0f : found.Max;
        }
    }
    return ShowExtremesToDataSet();
}

// True while the data set shows a long table: its X array is the one the table handed it.
bool LongTableHeld() { return LongTable.RowCount > 0 && DataSet.XValues && DataSet.XValues == LongTable.ShownX; }

LongSeries LongTableSeries(int16_t slot) {
    return LongSeries{LongTable.X,       LongTable.Values[slot], LongTable.RowCount, &LongTable.Pyramids[slot],
                      LongTable.XOrdered, LongTable.Generation};
}

void PlotLongTableSeries(int16_t slot) {
    const LongSeries series = LongTableSeries(slot);
    const int16_t colour = DataSet.SeriesTable[slot].Colour;
    if (ViewerState.Format == Line || ViewerState.Format == Both)
        PlotLongSeriesLines(series, colour, 0);
    if (ViewerState.Format == Symbols || ViewerState.Format == Both)
        PlotLongSeriesSymbols(series, colour, slot);
}

size_t LongTableBytes() {
    size_t bytes = LongTable.Capacity * sizeof(float) * size_t(1 + LongTable.SeriesCount);
    for (int16_t s = 0; s < LongTable.SeriesCount; ++s)
        bytes += LongTable.Pyramids[s].StorageBytes;
    return bytes;
}

bool ExtendLongTable(size_t row) {
    if (LongTable.RowCount == 0 || row > LongTable.RowCount)
        return false;
    for (int16_t s = 0; s < LongTable.SeriesCount; ++s) {
        if (!ExtendMinMaxPyramid(LongTable.Values[s], LongTable.RowCount, &LongTable.Pyramids[s]))
            return false;
        float low = NAN, high = NAN;
        FindExtremes(LongTable.Values[s] + row, LongTable.RowCount - row, &low, &high);
        // NOTE: the rows before stay first on a tie, as one pass over every row keeps them.
        if (row > 0 && !IsNaN(LongTable.YMin[s]) && !(low < LongTable.YMin[s]))
            low = LongTable.YMin[s];
        if (row > 0 && !IsNaN(LongTable.YMax[s]) && !(high > LongTable.YMax[s]))
            high = LongTable.YMax[s];
        LongTable.YMin[s] = low;
        LongTable.YMax[s] = high;
    }
    // A table's X is never a NaN, so the X held before (0 for none) is the one to compare with.
    float xLow = NAN, xHigh = NAN;
    FindExtremes(LongTable.X + row, LongTable.RowCount - row, &xLow, &xHigh);
    if (row > 0 && !(xLow < LongTable.XMin))
        xLow = LongTable.XMin;
    if (row > 0 && !(xHigh > LongTable.XMax))
        xHigh = LongTable.XMax;
    LongTable.XMin = IsNaN(xLow) ? 0.0f : xLow;
    LongTable.XMax = IsNaN(xHigh) ? 0.0f : xHigh;
    return ShowExtremesToDataSet();
}
