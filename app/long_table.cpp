// The long table: rows appended to arrays that grow by half again, the order
// of X watched on every row, the newest rows kept for a strip chart, and the
// extremes handed to the data set for the full scale, built at once or
// extended over rows appended to a finished table. Rests on the data set,
// the far heap (for the data set's arrays), the big arrays and the pyramid.
#include "app/long_table.h"
#include <cmath>
#include <cstring>
#include <exception>
#include <thread>
#include <vector>
#include "app/big_arrays.h"
#include "graph/graph.h"

// ---- Constants ----------------------------------------------------------

constexpr size_t FirstRowCapacity = 1024;  // rows of a table started with no size given
constexpr int16_t ExtremesCount = 2;       // points of each data-set array: smallest, largest
constexpr size_t ThreadedRowsMin = 1000000;  // rows from which each series' index is built on a thread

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
        ReleaseExtremeCells(&LongTable.Cells[s]);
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

// Takes rows rows filled in place as the rows held; X is ordered when it never decreases and is always finite.
void TakeLongTableRows(size_t rows) {
    const size_t count = rows < LongTable.Capacity ? rows : LongTable.Capacity;
    uint8_t ordered = 1;
    for (size_t i = 0; i < count && ordered; ++i)
        if (!std::isfinite(LongTable.X[i]) || (i > 0 && LongTable.X[i] < LongTable.X[i - 1]))
            ordered = 0;
    LongTable.RowCount = count;
    LongTable.XOrdered = ordered;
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
    for (int16_t s = 0; s < LongTable.SeriesCount; ++s) {
        ReleaseMinMaxPyramid(&LongTable.Pyramids[s]);
        LongTable.Cells[s].Generation = 0;
    }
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

// Builds the pyramid and finds the extremes of the series in slot; built tells whether its memory was had.
static void BuildSeriesIndex(int16_t slot, bool* built) {
    *built = BuildMinMaxPyramid(LongTable.Values[slot], LongTable.RowCount, &LongTable.Pyramids[slot]);
    FindExtremes(LongTable.Values[slot], LongTable.RowCount, &LongTable.YMin[slot], &LongTable.YMax[slot]);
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
    // Each series' pyramid and extremes on a thread of its own when the table is large; a thread
    // that cannot be started leaves its series to this one.
    bool built[MaxSeries] = {};
    std::vector<std::thread> threads;
    for (int16_t s = 0; s < LongTable.SeriesCount; ++s) {
        ReleaseMinMaxPyramid(&LongTable.Pyramids[s]);
        if (LongTable.RowCount < ThreadedRowsMin)
            continue;
        try {
            threads.emplace_back(BuildSeriesIndex, s, &built[s]);
        } catch (const std::exception&) {
            break;
        }
    }
    for (std::thread& thread : threads)
        thread.join();
    for (int16_t s = int16_t(threads.size()); s < LongTable.SeriesCount; ++s)
        BuildSeriesIndex(s, &built[s]);
    for (int16_t s = 0; s < LongTable.SeriesCount; ++s) {
        if (!built[s] || !FillExtremeCells(LongTable.X, LongTable.Pyramids[s], LongTable.Generation, 0, &LongTable.Cells[s]))
            return false;
    }
    float xLow = 0, xHigh = 0;
    FindExtremes(LongTable.X, LongTable.RowCount, &xLow, &xHigh);
    LongTable.XMin = IsNaN(xLow) ? 0.0f : xLow;
    LongTable.XMax = IsNaN(xHigh) ? 0.0f : xHigh;
    // The room of the reduced drawing, so that a redraw asks for no memory.
    if (!ReserveLongSeriesPlotMemory())
        return false;
    return ShowExtremesToDataSet();
}

// True while the data set shows a long table: its X array is the one the table handed it.
bool LongTableHeld() { return LongTable.RowCount > 0 && DataSet.XValues && DataSet.XValues == LongTable.ShownX; }

LongSeries LongTableSeries(int16_t slot) {
    return LongSeries{LongTable.X,       LongTable.Values[slot], LongTable.RowCount, &LongTable.Pyramids[slot],
                      LongTable.XOrdered, LongTable.Generation, &LongTable.Cells[slot]};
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
        bytes += LongTable.Pyramids[s].StorageBytes + LongTable.Cells[s].Capacity * sizeof(ExtremeCell);
    return bytes;
}

bool ExtendLongTable(size_t row) {
    if (LongTable.RowCount == 0 || row > LongTable.RowCount)
        return false;
    for (int16_t s = 0; s < LongTable.SeriesCount; ++s) {
        if (!ExtendMinMaxPyramid(LongTable.Values[s], LongTable.RowCount, &LongTable.Pyramids[s]) ||
            !FillExtremeCells(LongTable.X, LongTable.Pyramids[s], LongTable.Generation, row, &LongTable.Cells[s]))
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
