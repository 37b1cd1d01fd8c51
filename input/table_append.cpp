// Lines appended to a table's text, read with the plan the table was read
// with and appended to the data set or the long table, when they keep its
// choice of columns. Rests on the one record of how the table was read
// (table_reader.h), the table's records and rows, the data set, the long table
// and the far heap.
#include "input/table_reader.h"
#include <cstring>
#include <new>
#include <vector>
#include "app/app.h"
#include "app/row_number_axis.h"
#include "app/shown_store.h"
#include "input/decimal_marks.h"
#include "input/table_records.h"
#include "input/table_rows.h"
#include "input/time_column.h"
#include "longdata/long_table.h"
#include "longdata/side_by_side.h"
#include "platform/far_heap.h"

// ---- Operations ---------------------------------------------------------

// True when the counts after appending keep the columns the plan chose, and none of them is refused.
// An X of numbers whose times have come to outnumber them might now be read as times: the text is
// read again whole, to decide it as a load does.
static bool PlanStands(const TablePlanRecord& plan, const std::vector<ColumnCounts>& counts) {
    if (plan.Rows.XColumn != RowNumberColumn &&
        (IsDateColumn(counts[plan.Rows.XColumn]) || MayBeTimeColumn(counts[plan.Rows.XColumn])))
        return false;
    if (!plan.DefaultY) {
        for (int16_t s = 0; s < plan.SeriesCount; ++s)
            if (IsDateColumn(counts[plan.YColumns[s]]))
                return false;
        return true;
    }
    std::vector<int> ys;
    ChooseDefaultYColumns(counts, plan.Rows.XColumn, &ys, nullptr);
    if (ys.size() != static_cast<size_t>(plan.SeriesCount))
        return false;
    for (int16_t s = 0; s < plan.SeriesCount; ++s)
        if (ys[s] != plan.YColumns[s])
            return false;
    return true;
}

// Holds rows as the data set's own points: the newest keep of its points and then of the count new
// rows (X, then one value a series, row after row). Throws std::bad_alloc, its arrays released, without memory.
static void ReplaceDataSetPoints(const float* rows, size_t count, size_t keep) {
    const int16_t seriesCount = TablePlan.SeriesCount;
    const size_t held = static_cast<size_t>(DataSet.PointCount);
    const size_t fromHeld = held + count - keep < held ? held + count - keep : held;  // held points dropped
    const size_t width = static_cast<size_t>(seriesCount) + 1;
    float* arrays[MaxSeries + 1];
    for (int16_t a = 0; a <= seriesCount; ++a) {
        arrays[a] = static_cast<float*>(FarAlloc(keep * sizeof(float)));
        if (!arrays[a]) {
            for (int16_t b = 0; b < a; ++b)
                FarFree(arrays[b]);
            throw std::bad_alloc();
        }
    }
    // arrays[0] is X, arrays[1 + s] series s.
    size_t at = 0;
    for (size_t i = fromHeld; i < held; ++i, ++at) {
        arrays[0][at] = DataSet.XValues[i];
        for (int16_t s = 0; s < seriesCount; ++s)
            arrays[1 + s][at] = DataSet.SeriesTable[s].Values[i];
    }
    for (size_t i = count - (keep - at); i < count; ++i, ++at)
        for (size_t a = 0; a < width; ++a)
            arrays[a][at] = rows[i * width + a];
    ReleaseDataSet();
    DataSet.XValues = arrays[0];
    for (int16_t s = 0; s < seriesCount; ++s)
        DataSet.SeriesTable[s].Values = arrays[1 + s];
    DataSet.PointCount = static_cast<int16_t>(keep);
}

// Holds the newest keep of the data set's points and the count new rows as a long table. Throws
// std::bad_alloc without memory.
static void MoveToLongTable(const float* rows, size_t count, size_t keep) {
    const int16_t seriesCount = TablePlan.SeriesCount;
    const size_t held = static_cast<size_t>(DataSet.PointCount);
    const size_t width = static_cast<size_t>(seriesCount) + 1;
    std::vector<float> heldRows;
    heldRows.resize(held * width);
    for (size_t i = 0; i < held; ++i) {
        heldRows[i * width] = DataSet.XValues[i];
        for (int16_t s = 0; s < seriesCount; ++s)
            heldRows[i * width + 1 + s] = DataSet.SeriesTable[s].Values[i];
    }
    if (!StartLongTable(seriesCount, keep))
        throw std::bad_alloc();
    for (size_t i = held + count - keep; i < held + count; ++i) {
        const float* row = i < held ? &heldRows[i * width] : rows + (i - held) * width;
        if (!AppendLongTableRow(row[0], row + 1))
            throw std::bad_alloc();
    }
    if (!FinishLongTable() || !ShowLongTable())
        throw std::bad_alloc();
}

// Appends the count new rows to the long table; when keep is not 0 it slides, keeping its newest keep rows.
static void AppendToLongTable(const float* rows, size_t count, size_t keep) {
    if (keep > 0) {
        if (!SlideLongTable(rows, count, keep) || !ShowLongTableExtremes())
            throw std::bad_alloc();
        return;
    }
    const size_t width = static_cast<size_t>(TablePlan.SeriesCount) + 1;
    const size_t before = LongTable.RowCount;
    for (size_t i = 0; i < count; ++i)
        if (!AppendLongTableRow(rows[i * width], rows + i * width + 1))
            throw std::bad_alloc();
    if (!ExtendLongTable(before) || !ShowLongTableExtremes())
        throw std::bad_alloc();
}

// Adds the counts of the appended lines to those of the load.
static std::vector<ColumnCounts> AddedCounts(const std::vector<ColumnCounts>& before, const TableRecord& table) {
    std::vector<ColumnCounts> counts = before;
    for (size_t c = 0; c < counts.size(); ++c) {
        counts[c].Numbers += table.Counts[c].Numbers;
        counts[c].Dates += table.Counts[c].Dates;
        counts[c].Texts += table.Counts[c].Texts;
        counts[c].PointEmpty += table.Counts[c].PointEmpty;
        counts[c].PointOther += table.Counts[c].PointOther;
        counts[c].Huge += table.Counts[c].Huge;
        counts[c].PointHuge += table.Counts[c].PointHuge;
    }
    return counts;
}

// The new rows of the pieces as X and one value a series, row after row; a row number counts on from
// the points before, written as the rows held write theirs (app/row_number_axis.h). Throws std::bad_alloc without memory.
static std::vector<float> InterleavedRows(std::vector<RowPiece>* pieces, size_t count) {
    const TablePlanRecord& plan = TablePlan;
    const size_t width = static_cast<size_t>(plan.SeriesCount) + 1;
    std::vector<float> columns(count * width);
    float* values[MaxSeries] = {};
    for (int16_t s = 0; s < plan.SeriesCount; ++s)
        values[s] = columns.data() + count * (1 + static_cast<size_t>(s));
    const std::vector<int> ys(plan.YColumns, plan.YColumns + plan.SeriesCount);
    CopyPoints(pieces, plan.Rows, ys, 0, columns.data(), values);
    pieces->clear();
    std::vector<float> rows(count * width);
    for (size_t i = 0; i < count; ++i) {
        const bool rowNumber = plan.Rows.XColumn == RowNumberColumn;
        rows[i * width] = rowNumber ? RowNumberFloatX(static_cast<int64_t>(plan.Points) + static_cast<int64_t>(i)) : columns[i];
        for (int16_t s = 0; s < plan.SeriesCount; ++s)
            rows[i * width + 1 + static_cast<size_t>(s)] = values[s][i];
    }
    return rows;
}

// Writes the row numbers first.. of count rows as X, as the rows held write theirs (from the row-number
// axis's origin), on the cores when they are many.
static void WriteRowNumbers(float* x, size_t count, size_t first) {
    constexpr size_t Span = size_t(1) << 16;  // rows a job writes
    RunJobs((count + Span - 1) / Span, count < 4 * Span ? 1 : UsableCores(), [x, count, first](size_t job) {
        const size_t to = count - job * Span < Span ? count : (job + 1) * Span;
        for (size_t i = job * Span; i < to; ++i)
            x[i] = RowNumberFloatX(static_cast<int64_t>(first + i));
    });
}

// Copies the count points of rows, the one piece a reading folds its pieces into, to the long table's
// arrays after its first before rows, X (unless it is the row number) and each series on a core of its own.
static void CopyColumnsToLongTable(const RowsRead* rows, size_t count, size_t before) {
    constexpr size_t ThreadedCopyMin = size_t(1) << 16;  // points from which the columns are copied side by side
    const ColumnPlan& plan = TablePlan.Rows;
    const int16_t seriesCount = TablePlan.SeriesCount;
    const int* ys = TablePlan.YColumns;
    RunJobs(size_t(seriesCount) + 1, count < ThreadedCopyMin ? 1 : UsableCores(), [&](size_t column) {
        if (column == 0 && plan.XColumn == RowNumberColumn)
            return;
        const int from = column == 0 ? plan.XColumn : ys[column - 1];
        float* into = column == 0 ? LongTable.X + before : LongTable.Values[column - 1] + before;
        std::memcpy(into, rows->Values[static_cast<size_t>(plan.SlotOf[from])], count * sizeof(float));
    });
}

// Appends the count new rows of the pieces to the long table in place: its columns copied side by side
// straight into the arrays, grown geometrically as they fill, then the new rows indexed.
// Throws std::bad_alloc without memory.
static void AppendPiecesToLongTable(std::vector<RowPiece>* pieces, size_t count, size_t firstRow) {
    const TablePlanRecord& plan = TablePlan;
    if (!MakeRoomForLongTableRows(count))
        throw std::bad_alloc();
    const size_t before = LongTable.RowCount;
    float* values[MaxSeries] = {};
    for (int16_t s = 0; s < plan.SeriesCount; ++s)
        values[s] = LongTable.Values[s] + before;
    if (pieces->size() == 1 && (*pieces)[0].Rows.Points == count) {
        CopyColumnsToLongTable(&(*pieces)[0].Rows, count, before);
    } else {
        const std::vector<int> ys(plan.YColumns, plan.YColumns + plan.SeriesCount);
        CopyPoints(pieces, plan.Rows, ys, 0, LongTable.X + before, values);
    }
    pieces->clear();
    if (plan.Rows.XColumn == RowNumberColumn)
        WriteRowNumbers(LongTable.X + before, count, firstRow);
    if (count > 0)
        TakeAppendedLongTableRows(count);
    if (!ExtendLongTable(before) || !ShowLongTableExtremes())
        throw std::bad_alloc();
}

// The pieces the cores read the appended lines in: smaller than a load's, so that a chunk of a stream
// is read on all of them.
constexpr size_t AppendPieceBytesMin = size_t(256) << 10;

// Reads the lines with the plan of the load, as its pieces were, and appends their rows when they keep
// the plan. Throws std::bad_alloc without memory.
static TableAppendResult AppendRows(const TableCursor& cursor) {
    TablePlanRecord& plan = TablePlan;
    TableRecord table;
    table.Columns = plan.Rows.Columns;
    std::vector<RowPiece> pieces;
    const size_t pieceBytes = TablePieces.PieceBytesMin;
    TablePieces.PieceBytesMin = pieceBytes < AppendPieceBytesMin ? pieceBytes : AppendPieceBytesMin;
    try {
        ReadAndCount(cursor, std::vector<FieldSpan>(), false, plan.Rows, &pieces, &table);
    } catch (...) {
        TablePieces.PieceBytesMin = pieceBytes;
        throw;
    }
    TablePieces.PieceBytesMin = pieceBytes;
    std::vector<ColumnCounts> counts = AddedCounts(plan.Counts, table);
    if (!PlanStands(plan, counts))
        return TableNeedsReload;
    plan.Counts.swap(counts);
    const size_t count = table.Points;
    if (LongTableHeld() && plan.LastRows == 0) {
        const size_t firstRow = static_cast<size_t>(plan.Points);
        plan.Points += static_cast<long>(count);
        plan.SkippedRows += table.SkippedRows;
        plan.Records += static_cast<long>(count) + table.SkippedRows;
        AppendPiecesToLongTable(&pieces, count, firstRow);
        if (plan.Rows.XColumn == RowNumberColumn)
            NoteRowNumberX(plan.Points);
        ComputeFullScale();
        return TableAppended;
    }
    const std::vector<float> rows = InterleavedRows(&pieces, count);
    plan.Points += static_cast<long>(count);
    plan.SkippedRows += table.SkippedRows;
    plan.Records += static_cast<long>(count) + table.SkippedRows;
    if (LongTableHeld()) {
        AppendToLongTable(rows.data(), count, plan.LastRows);
    } else {
        const size_t total = static_cast<size_t>(DataSet.PointCount) + count;
        const size_t keep = plan.LastRows > 0 && total > plan.LastRows ? plan.LastRows : total;
        if (keep > static_cast<size_t>(MaxPoints))
            MoveToLongTable(rows.data(), count, keep);
        else if (count > 0)
            ReplaceDataSetPoints(rows.data(), count, keep);
    }
    if (plan.Rows.XColumn == RowNumberColumn)
        NoteRowNumberX(plan.Points);
    ComputeFullScale();
    return TableAppended;
}

// True when the X held are all equal (or there is at most one): the data set's, or the long
// table's extremes it holds.
static bool HeldXAllEqual() {
    float low = 0, high = 0;
    FindMinMax(DataSet.XValues, DataSet.PointCount, &low, &high);
    return low == high;
}

TableAppendResult AppendTableLines(const char* text, size_t size, InputResult* result) {
    const TablePlanRecord& plan = TablePlan;
    // NOTE: a time X is read again whole, so that its rows stay in time order and --last DURATION is
    // measured from the newest time.
    // Rows held the other way round take lines after them only by being read again whole, and so do
    // rows whose X are all equal yet: lines after them may make the whole newest first.
    if (!plan.Held || !plan.EndsInRecord || !text || plan.Rows.TimeX || plan.Reversed || HeldXAllEqual())
        return TableNeedsReload;
    if (size == 0)
        return TableAppended;
    TableCursor cursor{text, text + size, ',', {}, 0};
    SetDelimiter(&cursor, plan.Delimiter);
    // NOTE: a quote not closed is said by the load, which reads the whole text again.
    if (std::memchr(text, '"', size) && (!EndsOutsideQuotes(cursor) || !QuotesAllClose(cursor)))
        return TableNeedsReload;
    try {
        // In a table split at semicolons the lines may change a column's decimal mark: read again whole then.
        if (plan.Rows.DecimalComma && !MarksStand(plan.Rows.CommaColumns, plan.GroupedByDots,
                                                  DecideDecimalMarks(cursor, nullptr, plan.Rows.Columns)))
            return TableNeedsReload;
        return AppendRows(cursor);
    } catch (const std::bad_alloc&) {
        // As the native loader ends without memory: what was had is released first.
        ReleaseLongTable();
        ReleaseDataSet();
        TablePlan.Held = 0;
        if (result)
            *result = NoMemoryFailure();
        return TableOutOfMemory;
    }
}
