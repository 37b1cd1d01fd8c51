// The long table: rows appended to arrays that grow by half again (or, for a
// stream's chunks written in place, to twice their room, moved on the cores),
// the order of X watched on every row, the newest rows kept for a strip
// chart, and the extremes found for the full scale, built at once or extended
// over rows appended to a finished table, each series on a core of its own; a
// strip chart that slides over rows left out at its arrays' start, its
// extremes asked of its pyramids; the order of X and the index of a large
// table taken span by span on the cores. Rests on the big arrays, the
// pyramid, the extreme cells and the cores shared out (longdata/side_by_side.h).
#include "longdata/long_table.h"
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <new>
#include <vector>
#include "longdata/big_arrays.h"
#include "longdata/side_by_side.h"

// ---- Constants ----------------------------------------------------------

constexpr size_t FirstRowCapacity = 1024;  // rows of a table started with no size given
constexpr size_t ThreadedRowsMin = 1000000;  // rows from which the cores share out the order of X and the index
constexpr size_t ThreadedAppendRowsMin = size_t(1) << 16;  // rows appended from which the series are extended side by side

// ---- State --------------------------------------------------------------

LongTableRecord LongTable = {};
static uint64_t LastGeneration = 0;  // the last generation handed out, so that none is given twice

// ---- Operations ---------------------------------------------------------

static bool IsNaN(float value) { return value != value; }

// The start of the array whose rows held begin at rows: Dropped rows before them.
static float* ArrayStart(float* rows) { return rows ? rows - LongTable.Dropped : nullptr; }

// Takes an array grown to bytes back to oldBytes; when that cannot be had it stays as it is.
static void ShrinkBack(float** array, size_t bytes, size_t oldBytes) {
    void* back = BigRealloc(ArrayStart(*array), bytes, oldBytes);
    if (back)
        *array = static_cast<float*>(back) + LongTable.Dropped;
}

// Gives every row array room for capacity rows from its start; false when one cannot have it (the others may have).
static bool ResizeRows(size_t capacity) {
    const size_t oldBytes = LongTable.Capacity * sizeof(float), bytes = capacity * sizeof(float);
    void* x = BigRealloc(ArrayStart(LongTable.X), oldBytes, bytes);
    if (!x)
        return false;
    LongTable.X = static_cast<float*>(x) + LongTable.Dropped;
    for (int16_t s = 0; s < LongTable.SeriesCount; ++s) {
        void* values = BigRealloc(ArrayStart(LongTable.Values[s]), oldBytes, bytes);
        if (!values) {
            // Give the arrays already moved their old size back, so that all keep the same capacity;
            // one that cannot shrink keeps its larger block, which holds the same rows.
            ShrinkBack(&LongTable.X, bytes, oldBytes);
            for (int16_t t = 0; t < s; ++t)
                ShrinkBack(&LongTable.Values[t], bytes, oldBytes);
            return false;
        }
        LongTable.Values[s] = static_cast<float*>(values) + LongTable.Dropped;
    }
    LongTable.Capacity = capacity;
    return true;
}

void ReleaseLongTable() {
    const size_t bytes = LongTable.Capacity * sizeof(float);
    BigFree(ArrayStart(LongTable.X), bytes);
    for (int16_t s = 0; s < MaxSeries; ++s) {
        BigFree(ArrayStart(LongTable.Values[s]), bytes);
        ReleaseMinMaxPyramid(&LongTable.Pyramids[s]);
        ReleaseExtremeCells(&LongTable.Cells[s]);
    }
    ReleaseMinMaxPyramid(&LongTable.XPyramid);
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
    if (LongTable.Dropped + LongTable.RowCount == LongTable.Capacity) {
        const size_t capacity = LongTable.Capacity + LongTable.Capacity / 2 + FirstRowCapacity;
        if (!ResizeRows(capacity))
            return false;
    }
    const size_t row = LongTable.RowCount;
    if (!std::isfinite(x) || (row > 0 && x < LongTable.X[row - 1])) {
        LongTable.XOrdered = 0;
        LongTable.OrderedFrom = LongTable.Dropped + row + (std::isfinite(x) ? 0 : 1);
    }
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

// NOTE: the arrays are moved to new blocks by hand, each on a core of its own, rather than reallocated: a
// block whose middle the big arrays gave huge pages is several mappings, which the C heap cannot move
// by remapping, and copies on one core.
bool MakeRoomForLongTableRows(size_t count) {
    const size_t held = LongTable.Dropped + LongTable.RowCount;
    if (held + count <= LongTable.Capacity)
        return true;
    if (held < ThreadedAppendRowsMin)
        return ResizeRows(std::max(held + count, LongTable.Capacity + LongTable.Capacity / 2 + FirstRowCapacity));
    const size_t capacity = std::max(held + count, 2 * LongTable.Capacity);
    const int16_t seriesCount = LongTable.SeriesCount;
    float* moved[MaxSeries + 1] = {};  // X, then each series
    for (int16_t a = 0; a <= seriesCount; ++a) {
        moved[a] = static_cast<float*>(BigAlloc(capacity * sizeof(float)));
        if (!moved[a]) {
            for (int16_t b = 0; b < a; ++b)
                BigFree(moved[b], capacity * sizeof(float));
            return false;
        }
    }
    float** arrays[MaxSeries + 1] = {&LongTable.X};
    for (int16_t s = 0; s < seriesCount; ++s)
        arrays[1 + s] = &LongTable.Values[s];
    RunJobs(size_t(seriesCount) + 1, UsableCores(), [&moved, &arrays, held](size_t a) {
        float* start = ArrayStart(*arrays[a]);
        std::memcpy(moved[a], start, held * sizeof(float));
        BigFree(start, LongTable.Capacity * sizeof(float));
        *arrays[a] = moved[a] + LongTable.Dropped;
    });
    LongTable.Capacity = capacity;
    return true;
}

// The order of X over the new rows is taken span by span on the cores when they are many: each span
// finds the last row at which X breaks its order (a NaN or infinite X, or one below the X before it),
// and the last of those stands, as the row by row appending leaves it.
void TakeAppendedLongTableRows(size_t count) {
    const size_t before = LongTable.RowCount;
    const size_t spans = MinMaxPyramidSpans(count);
    constexpr size_t NoBreak = SIZE_MAX;
    std::vector<size_t> breaks(spans, NoBreak);  // per span: OrderedFrom at its last break, NoBreak none
    RunJobs(spans, count < ThreadedRowsMin ? 1 : UsableCores(), [&breaks, before, count](size_t span) {
        const size_t from = before + span * PyramidSpanPoints;
        const size_t to = before + (count - span * PyramidSpanPoints < PyramidSpanPoints ? count
                                                                                         : (span + 1) * PyramidSpanPoints);
        const float* x = LongTable.X;
        for (size_t i = to; i-- > from;) {
            if (!std::isfinite(x[i]) || (i > 0 && x[i] < x[i - 1])) {
                breaks[span] = LongTable.Dropped + i + (std::isfinite(x[i]) ? 0 : 1);
                return;
            }
        }
    });
    for (size_t span = spans; span-- > 0;) {
        if (breaks[span] != NoBreak) {
            LongTable.XOrdered = 0;
            LongTable.OrderedFrom = breaks[span];
            break;
        }
    }
    LongTable.RowCount = before + count;
    LongTable.Generation = ++LastGeneration;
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

// Moves the rows held from row drop on to the arrays' start, leaving the others out; the pyramids no
// longer fit the rows and are released: every point is drawn until they are built again.
static void MoveRowsToStart(size_t drop) {
    const size_t keep = LongTable.RowCount - drop;
    float* start = ArrayStart(LongTable.X);
    std::memmove(start, LongTable.X + drop, keep * sizeof(float));
    LongTable.X = start;
    for (int16_t s = 0; s < LongTable.SeriesCount; ++s) {
        start = ArrayStart(LongTable.Values[s]);
        std::memmove(start, LongTable.Values[s] + drop, keep * sizeof(float));
        LongTable.Values[s] = start;
    }
    const size_t moved = LongTable.Dropped + drop;
    LongTable.OrderedFrom = LongTable.OrderedFrom > moved ? LongTable.OrderedFrom - moved : 0;
    LongTable.Dropped = 0;
    LongTable.RowCount = keep;
    for (int16_t s = 0; s < LongTable.SeriesCount; ++s) {
        ReleaseMinMaxPyramid(&LongTable.Pyramids[s]);
        LongTable.Cells[s].Generation = 0;
    }
    ReleaseMinMaxPyramid(&LongTable.XPyramid);
}

// Keeps only the newest keep rows (keep 0: all of them); the order of X is that of the rows kept.
void KeepNewestLongTableRows(size_t keep) {
    if (keep == 0 || LongTable.RowCount <= keep)
        return;
    MoveRowsToStart(LongTable.RowCount - keep);
    LongTable.Generation = ++LastGeneration;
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

// Gives up spare room, builds the pyramids, the extreme cells and the extremes.
bool FinishLongTable() {
    if (LongTable.RowCount == 0)
        return false;
    if (LongTable.Capacity > LongTable.Dropped + LongTable.RowCount && !ResizeRows(LongTable.Dropped + LongTable.RowCount))
        return false;
    ReleaseMinMaxPyramid(&LongTable.XPyramid);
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
    for (int16_t s = 0; s < seriesCount; ++s) {
        if (!FillExtremeCells(LongTable.X, LongTable.Pyramids[s], LongTable.Generation, 0, &LongTable.Cells[s]))
            return false;
    }
    return true;
}

// The float seconds from origin to the time micros, microseconds.
static float SecondsFrom(int64_t origin, int64_t micros) {
    return static_cast<float>(static_cast<double>(micros - origin) / 1e6);
}

void WriteSecondsFromMicros(const int64_t* micros, size_t count, int64_t origin, float* x) {
    RunJobs(MinMaxPyramidSpans(count), count < ThreadedRowsMin ? 1 : UsableCores(), [x, micros, origin, count](size_t span) {
        const size_t from = span * PyramidSpanPoints;
        const size_t to = count - from < PyramidSpanPoints ? count : from + PyramidSpanPoints;
        for (size_t i = from; i < to; ++i)
            x[i] = SecondsFrom(origin, micros[i]);
    });
}

// Names the rows held anew and fills each series' extreme cells at the X now written; false when
// one could not be filled (the drawing then reads without them).
static bool RefillExtremeCells() {
    LongTable.Generation = ++LastGeneration;
    bool filled = true;
    for (int16_t s = 0; s < LongTable.SeriesCount; ++s)
        filled = FillExtremeCells(LongTable.X, LongTable.Pyramids[s], LongTable.Generation, 0, &LongTable.Cells[s]) &&
                 filled;
    return filled;
}

// NOTE: both roundings of WriteSecondsFromMicros keep the order, so X ordered by time stays ordered.
// The extremes and the order are found span by span with the writing, and the spans' taken in order.
bool SetLongTableXFromMicros(const int64_t* micros, int64_t origin) {
    struct SpanX {
        float Low, High;  // the span's smallest and largest X
        bool Ordered;     // true when X never decreases within the span and from the row before it
    };
    const size_t rows = LongTable.RowCount;
    float* x = LongTable.X;
    std::vector<SpanX> spans;
    try {
        spans.resize(MinMaxPyramidSpans(rows));
    } catch (const std::bad_alloc&) {
        return false;
    }
    RunJobs(spans.size(), rows < ThreadedRowsMin ? 1 : UsableCores(), [x, micros, origin, rows, &spans](size_t span) {
        const size_t from = span * PyramidSpanPoints;
        const size_t to = rows - from < PyramidSpanPoints ? rows : from + PyramidSpanPoints;
        for (size_t i = from; i < to; ++i)
            x[i] = SecondsFrom(origin, micros[i]);
        SpanX& found = spans[span];
        found = SpanX{x[from], x[from], true};
        // The row before the span is written by another job: its X is made here as that job makes it.
        if (from > 0)
            found.Ordered = x[from] >= SecondsFrom(origin, micros[from - 1]);
        for (size_t i = from + 1; i < to; ++i) {
            found.Ordered = found.Ordered && x[i] >= x[i - 1];
            found.Low = x[i] < found.Low ? x[i] : found.Low;
            found.High = x[i] > found.High ? x[i] : found.High;
        }
    });
    bool ordered = true;
    float low = 0.0f, high = 0.0f;
    for (size_t span = 0; span < spans.size(); ++span) {
        ordered = ordered && spans[span].Ordered;
        low = span == 0 || spans[span].Low < low ? spans[span].Low : low;
        high = span == 0 || spans[span].High > high ? spans[span].High : high;
    }
    LongTable.XMin = low;
    LongTable.XMax = high;
    LongTable.XOrdered = ordered ? 1 : 0;
    return RefillExtremeCells();
}

// NOTE: a float of a larger integer is never smaller, so the X written stay ordered; the X pyramid of
// a strip chart no longer fits them and is released, as after the rows were moved.
bool SetLongTableXFromRowNumbers(int64_t firstRow, int64_t origin) {
    const size_t rows = LongTable.RowCount;
    float* x = LongTable.X;
    const int64_t start = firstRow - origin;
    RunJobs(MinMaxPyramidSpans(rows), rows < ThreadedRowsMin ? 1 : UsableCores(), [x, start, rows](size_t span) {
        const size_t from = span * PyramidSpanPoints;
        const size_t to = rows - from < PyramidSpanPoints ? rows : from + PyramidSpanPoints;
        for (size_t i = from; i < to; ++i)
            x[i] = static_cast<float>(start + static_cast<int64_t>(i));
    });
    LongTable.XMin = rows > 0 ? x[0] : 0.0f;
    LongTable.XMax = rows > 0 ? x[rows - 1] : 0.0f;
    LongTable.XOrdered = 1;
    LongTable.OrderedFrom = LongTable.Dropped;
    ReleaseMinMaxPyramid(&LongTable.XPyramid);
    return RefillExtremeCells();
}

LongExtremesRecord LongTableExtremes() {
    LongExtremesRecord extremes = {};
    extremes.SeriesCount = LongTable.SeriesCount;
    extremes.XMin = LongTable.XMin;
    extremes.XMax = LongTable.XMax;
    for (int16_t s = 0; s < MaxSeries; ++s) {
        extremes.YMin[s] = LongTable.YMin[s];
        extremes.YMax[s] = LongTable.YMax[s];
    }
    return extremes;
}

LongSeries LongTableSeries(int16_t slot) {
    return LongSeries{LongTable.X,       LongTable.Values[slot], LongTable.RowCount, &LongTable.Pyramids[slot],
                      LongTable.XOrdered, LongTable.Generation, &LongTable.Cells[slot]};
}

size_t LongTableBytes() {
    size_t bytes = LongTable.Capacity * sizeof(float) * size_t(1 + LongTable.SeriesCount);
    for (int16_t s = 0; s < LongTable.SeriesCount; ++s)
        bytes += LongTable.Pyramids[s].StorageBytes + LongTable.Cells[s].Capacity * sizeof(ExtremeCell);
    return bytes + LongTable.XPyramid.StorageBytes;
}

// Extends one series' pyramid and extreme cells over the rows from row on and takes those rows into its
// extremes; false when the memory cannot be had.
static bool ExtendLongSeries(int16_t s, size_t row) {
    if (!SlideMinMaxPyramid(LongTable.Values[s], LongTable.RowCount, 0, &LongTable.Pyramids[s]) ||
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
    return true;
}

// Each series, and X's extremes, a job of its own, which the cores share out when the new rows are many.
bool ExtendLongTable(size_t row) {
    if (LongTable.RowCount == 0 || row > LongTable.RowCount)
        return false;
    const int16_t seriesCount = LongTable.SeriesCount;
    std::atomic<bool> extended{true};
    float xLow = NAN, xHigh = NAN;
    const size_t threads = LongTable.RowCount - row < ThreadedAppendRowsMin ? 1 : UsableCores();
    RunJobs(size_t(seriesCount) + 1, threads, [&extended, &xLow, &xHigh, seriesCount, row](size_t job) {
        if (job < size_t(seriesCount)) {
            if (!ExtendLongSeries(int16_t(job), row))
                extended.store(false);
            return;
        }
        FindExtremes(LongTable.X + row, LongTable.RowCount - row, &xLow, &xHigh);
    });
    if (!extended.load())
        return false;
    // A table's X is never a NaN, so the X held before (0 for none) is the one to compare with.
    if (row > 0 && !(xLow < LongTable.XMin))
        xLow = LongTable.XMin;
    if (row > 0 && !(xHigh > LongTable.XMax))
        xHigh = LongTable.XMax;
    LongTable.XMin = IsNaN(xLow) ? 0.0f : xLow;
    LongTable.XMax = IsNaN(xHigh) ? 0.0f : xHigh;
    return true;
}

// The row, from the arrays' start, from which X is finite and never decreases through the last row held.
static size_t FindOrderedFrom() {
    if (LongTable.XOrdered)
        return LongTable.Dropped;
    size_t i = LongTable.RowCount;
    while (i > 0) {
        --i;
        if (!std::isfinite(LongTable.X[i]))
            return LongTable.Dropped + i + 1;
        if (i > 0 && LongTable.X[i] < LongTable.X[i - 1])
            return LongTable.Dropped + i;
    }
    return LongTable.Dropped;
}

// Makes room in the arrays for taken rows more, of which survivors rows held stay: the arrays grow by
// half again up to twice keep rows; once there, the survivors are moved to the arrays' start.
static bool MakeRoomToSlide(size_t taken, size_t survivors, size_t keep) {
    const size_t needed = LongTable.Dropped + LongTable.RowCount + taken;
    const size_t most = keep <= SIZE_MAX / 2 ? 2 * keep : SIZE_MAX;  // --last may name more rows than memory holds
    if (needed <= LongTable.Capacity)
        return true;
    const size_t grown = LongTable.Capacity + LongTable.Capacity / 2 + FirstRowCapacity;
    if (needed <= most && LongTable.Capacity < most)
        return ResizeRows(std::min(most, std::max(needed, grown)));
    MoveRowsToStart(LongTable.RowCount - survivors);
    if (survivors + taken <= LongTable.Capacity)
        return true;
    return ResizeRows(std::min(most, std::max(survivors + taken, grown)));
}

bool SlideLongTable(const float* rows, size_t count, size_t keep) {
    if (LongTable.RowCount == 0 || keep == 0)
        return false;
    // Of more rows than are kept only the newest are taken; the rows held that stay are the newest of them.
    const size_t width = 1 + size_t(LongTable.SeriesCount);
    const size_t taken = count < keep ? count : keep;
    rows += (count - taken) * width;
    const size_t survivors = std::min(LongTable.RowCount, keep - taken);
    if (LongTable.XPyramid.Count == 0)
        LongTable.OrderedFrom = FindOrderedFrom();  // the first slide since the rows were loaded or moved
    if (!MakeRoomToSlide(taken, survivors, keep))
        return false;
    // NOTE: a row's X is compared with the row before it even where that is left out, as a window that
    // starts at the row does not ask for it.
    const size_t before = LongTable.RowCount;
    for (size_t i = 0; i < taken; ++i) {
        const float* row = rows + i * width;
        const size_t at = before + i;
        const float x = row[0];
        if (!std::isfinite(x))
            LongTable.OrderedFrom = LongTable.Dropped + at + 1;
        else if (at > 0 && x < LongTable.X[at - 1])
            LongTable.OrderedFrom = LongTable.Dropped + at;
        LongTable.X[at] = x;
        for (int16_t s = 0; s < LongTable.SeriesCount; ++s)
            LongTable.Values[s][at] = row[1 + s];
    }
    const size_t total = before + taken, drop = total > keep ? total - keep : 0;
    for (int16_t s = 0; s < LongTable.SeriesCount; ++s)
        if (!SlideMinMaxPyramid(LongTable.Values[s], total, drop, &LongTable.Pyramids[s]))
            return false;
    if (!SlideMinMaxPyramid(LongTable.X, total, drop, &LongTable.XPyramid))
        return false;
    LongTable.X += drop;
    for (int16_t s = 0; s < LongTable.SeriesCount; ++s)
        LongTable.Values[s] += drop;
    LongTable.Dropped += drop;
    LongTable.RowCount = total - drop;
    LongTable.XOrdered = LongTable.OrderedFrom <= LongTable.Dropped ? 1 : 0;
    LongTable.Generation = ++LastGeneration;
    // The extremes of the rows held, from the pyramids, as one pass over them finds them.
    for (int16_t s = 0; s < LongTable.SeriesCount; ++s) {
        const PyramidRange range = FindRunRange(LongTable.Pyramids[s], LongTable.Values[s], 0, LongTable.RowCount);
        LongTable.YMin[s] = range.Min;
        LongTable.YMax[s] = range.Max;
    }
    const PyramidRange x = FindRunRange(LongTable.XPyramid, LongTable.X, 0, LongTable.RowCount);
    LongTable.XMin = IsNaN(x.Min) ? 0.0f : x.Min;
    LongTable.XMax = IsNaN(x.Max) ? 0.0f : x.Max;
    return true;
}
