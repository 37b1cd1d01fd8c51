// The points of a table read, stored into the DataSet or the long table.
// The arrays of a text read in one piece are handed to the long table as they
// are where they can be; other points are copied. Rests on the data rows read,
// the data set, the long table and the far heap.
#include "input/table_store.h"
#include <algorithm>
#include <cstring>
#include <new>
#include "app/app.h"
#include "app/shown_store.h"
#include "app/table_axes.h"
#include "input/table_reader.h"
#include "longdata/long_table.h"
#include "platform/far_heap.h"

// ---- Operations ---------------------------------------------------------

// NOTE: X the row number is written into an array of its own; when nothing is handed over, the points
// are copied.
bool HandOverTablePoints(std::vector<RowPiece>* pieces, const ColumnPlan& plan, const std::vector<int>& ys,
                           size_t first) {
    if (pieces->size() != 1 || first > 0)
        return false;
    RowsRead& rows = (*pieces)[0].Rows;
    std::vector<int> slots;
    if (plan.XColumn != RowNumberColumn)
        slots.push_back(plan.SlotOf[static_cast<size_t>(plan.XColumn)]);
    for (int y : ys)
        slots.push_back(plan.SlotOf[static_cast<size_t>(y)]);
    for (size_t a = 0; a < slots.size(); ++a)
        for (size_t b = 0; b < a; ++b)
            if (slots[a] == slots[b])
                return false;
    BigFloats rowNumbers;
    float* x = nullptr;
    if (plan.XColumn == RowNumberColumn) {
        rowNumbers.Data = static_cast<float*>(BigAlloc(rows.Capacity * sizeof(float)));
        if (!rowNumbers.Data)
            throw std::bad_alloc();
        rowNumbers.Count = rows.Capacity;
        for (size_t i = 0; i < rows.Points; ++i)
            rowNumbers.Data[i] = static_cast<float>(i);
        x = rowNumbers.Data;
        rowNumbers.Data = nullptr;
    } else {
        x = rows.Owned[static_cast<size_t>(slots[0])].Data;
        rows.Owned[static_cast<size_t>(slots[0])].Data = nullptr;
    }
    float* values[MaxSeries] = {};
    for (size_t s = 0; s < ys.size(); ++s) {
        BigFloats& series = rows.Owned[static_cast<size_t>(plan.SlotOf[static_cast<size_t>(ys[s])])];
        values[s] = series.Data;
        series.Data = nullptr;
    }
    AdoptLongTableRows(static_cast<int16_t>(ys.size()), x, values, rows.Points, rows.Capacity);
    return true;
}

// Allocates the DataSet's arrays for count points: the series in slot order, then X.
// Throws std::bad_alloc, the arrays had released, when the memory cannot be had.
static void AllocateDataSet(int16_t seriesCount, int16_t count) {
    size_t bytes = static_cast<size_t>(count) * sizeof(float);
    for (int16_t s = 0; s < seriesCount; ++s) {
        DataSet.SeriesTable[s].Values = static_cast<float*>(FarAlloc(bytes));
        if (!DataSet.SeriesTable[s].Values) {
            ReleaseDataSet();
            throw std::bad_alloc();
        }
    }
    DataSet.XValues = static_cast<float*>(FarAlloc(bytes));
    if (!DataSet.XValues) {
        ReleaseDataSet();
        throw std::bad_alloc();
    }
}

// Copies text into a title or name field of size bytes, cut to size - 1 characters.
static void StoreText(char* field, size_t size, const std::string& text) {
    size_t length = text.size() < size - 1 ? text.size() : size - 1;
    std::memcpy(field, text.data(), length);
    field[length] = '\0';
}

// Turns rows whose X never increases and at least once decreases (a table written newest first)
// the other way round, X and every series, so that X never decreases; true when it did.
// NOTE: not for a strip chart (--last N): its kept rows slide, and appending must keep their order.
static bool PutNewestFirstInOrder(float* x, float* const* values, int16_t seriesCount, size_t rows) {
    if (TablePlan.LastRows != 0)
        return false;
    bool decreases = false;
    for (size_t i = 1; i < rows; ++i) {
        if (!(x[i] <= x[i - 1]))
            return false;
        decreases = decreases || x[i] < x[i - 1];
    }
    if (!decreases)
        return false;
    std::reverse(x, x + rows);
    for (int16_t s = 0; s < seriesCount; ++s)
        std::reverse(values[s], values[s] + rows);
    return true;
}

// NOTE: up to 16000 points into the DataSet, more as a long table beside it, which the data set shows as
// its extremes: a table has no 16000-point cap.
void StoreTablePoints(std::vector<RowPiece>* pieces, const ColumnPlan& plan, const std::vector<int>& ys, size_t first,
                      size_t points) {
    const int16_t seriesCount = static_cast<int16_t>(ys.size());
    AxesChoice.TableShown = 1;
    if (points - first > static_cast<size_t>(MaxPoints)) {
        if (!HandOverTablePoints(pieces, plan, ys, first)) {
            if (!StartLongTable(seriesCount, points - first))
                throw std::bad_alloc();
            CopyPoints(pieces, plan, ys, first, LongTable.X, LongTable.Values);
            TakeLongTableRows(points - first);
        }
        pieces->clear();
        TablePlan.Reversed = PutNewestFirstInOrder(LongTable.X, LongTable.Values, seriesCount, LongTable.RowCount);
        if (TablePlan.Reversed)
            TakeLongTableRows(LongTable.RowCount);  // its order noted again: X now never decreases
        if (!FinishLongTable() || !ShowLongTable())
            throw std::bad_alloc();
        return;
    }
    const int16_t count = static_cast<int16_t>(points - first);
    AllocateDataSet(seriesCount, count);
    DataSet.SeriesCount = seriesCount;
    DataSet.PointCount = count;
    float* values[MaxSeries] = {};
    for (int16_t s = 0; s < seriesCount; ++s)
        values[s] = DataSet.SeriesTable[s].Values;
    CopyPoints(pieces, plan, ys, first, DataSet.XValues, values);
    pieces->clear();
    TablePlan.Reversed = PutNewestFirstInOrder(DataSet.XValues, values, seriesCount, size_t(count));
}

void StoreTableTitles(const TableRecord& table, int xColumn, const std::vector<int>& ys, const char* source) {
    const int16_t seriesCount = static_cast<int16_t>(ys.size());
    for (int16_t s = 0; s < seriesCount; ++s)
        StoreText(DataSet.SeriesTable[s].Name, NameSize, table.Names[ys[s]]);
    // The title is the file's base name: a long path would run off the screen.
    const char* slash = std::strrchr(source, '/');
    StoreText(DataSet.PlotTitle, TitleSize, slash && slash[1] != '\0' ? slash + 1 : source);
    StoreText(DataSet.XAxisTitle, TitleSize, xColumn == RowNumberColumn ? std::string() : table.Names[xColumn]);
    StoreText(DataSet.YAxisTitle, TitleSize, seriesCount == 1 ? table.Names[ys[0]] : std::string());
}
