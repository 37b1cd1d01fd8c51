// Rows appended to a finished long table in place, as a stream's chunks are
// (room made, the rows written, taken and extended, the series side by side),
// against the same rows appended one by one: the same rows, order of X, row
// from which X is ordered, extremes, pyramid ranges and extreme cells, for X
// in order, going back, infinite, and Y with gaps, from a few rows to more
// than the cores share out.
#include <gtest/gtest.h>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>
#include "longdata/long_table.h"
#include "tests/support/long_table_digest.h"

namespace {

// ---- Records ------------------------------------------------------------

// How a case's rows are made.
struct AppendCase {
    const char* Why;
    size_t First;      // rows loaded and finished before the appending
    size_t Appended;   // rows appended after them, in chunks of Chunk rows
    size_t Chunk;      // rows a chunk
    size_t BackAt;     // the row whose X goes back below the X before it, SIZE_MAX none
    size_t InfiniteAt; // the row whose X is infinite, SIZE_MAX none
};

// ---- Operations ---------------------------------------------------------

constexpr int16_t Series = 3;
constexpr size_t None = SIZE_MAX;

// Row i of a case: X rising but where the case puts it back or makes it infinite, Y with gaps.
void MakeRow(const AppendCase& c, size_t i, float* x, float* values) {
    *x = i == c.InfiniteAt ? INFINITY : (i >= c.BackAt ? float(i) - 5.5f : float(i));
    values[0] = std::sin(float(i) * 0.01f);
    values[1] = i % 97 == 3 ? NAN : float(i % 1000) - 500.0f;
    values[2] = i % 5 == 0 ? NAN : float((i * 2654435761u) % 65536);
}

// The bits of a float as text.
std::string Bits(float value) {
    uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    return std::to_string(bits) + " ";
}

// What the long table holds, as text: rows, order, extremes and ranges its pyramids give.
std::string DescribeTable() {
    std::string text = "rows " + std::to_string(LongTable.RowCount) + " hash " + std::to_string(LongTableRowsHash()) +
                       " ordered " + std::to_string(LongTable.XOrdered) + " from " +
                       std::to_string(LongTable.OrderedFrom) + "\nx " + Bits(LongTable.XMin) + Bits(LongTable.XMax);
    for (int16_t s = 0; s < LongTable.SeriesCount; ++s) {
        text += "\ny " + Bits(LongTable.YMin[s]) + Bits(LongTable.YMax[s]) + "levels " +
                std::to_string(LongTable.Pyramids[s].LevelCount) + " count " +
                std::to_string(LongTable.Pyramids[s].Count) + " gaps " + std::to_string(LongTable.Pyramids[s].GapCount);
        const size_t rows = LongTable.RowCount;
        for (size_t k = 0; k < 7; ++k) {
            const size_t begin = rows * k / 9, end = rows - rows * k / 11;
            const PyramidRange range = FindRunRange(LongTable.Pyramids[s], LongTable.Values[s], begin, end);
            text += " [" + Bits(range.Min) + Bits(range.Max) + "]";
        }
        text += " cells " + std::to_string(LongTable.Cells[s].CellCount) + " of " + std::to_string(LongTable.Cells[s].Count);
    }
    return text + "\n";
}

// Loads the case's first rows and finishes the table.
void LoadFirst(const AppendCase& c) {
    ASSERT_TRUE(StartLongTable(Series, c.First));
    float x = 0, values[Series];
    for (size_t i = 0; i < c.First; ++i) {
        MakeRow(c, i, &x, values);
        ASSERT_TRUE(AppendLongTableRow(x, values));
    }
    ASSERT_TRUE(FinishLongTable());
}

// The case appended row by row, chunk by chunk, each chunk extended.
std::string AppendedRowByRow(const AppendCase& c) {
    LoadFirst(c);
    float x = 0, values[Series];
    for (size_t from = c.First; from < c.First + c.Appended; from += c.Chunk) {
        const size_t before = LongTable.RowCount;
        for (size_t i = from; i < from + c.Chunk && i < c.First + c.Appended; ++i) {
            MakeRow(c, i, &x, values);
            EXPECT_TRUE(AppendLongTableRow(x, values));
        }
        EXPECT_TRUE(ExtendLongTable(before));
    }
    std::string text = DescribeTable();
    ReleaseLongTable();
    return text;
}

// The case appended in place, chunk by chunk, each chunk extended.
std::string AppendedInPlace(const AppendCase& c) {
    LoadFirst(c);
    for (size_t from = c.First; from < c.First + c.Appended; from += c.Chunk) {
        const size_t count = from + c.Chunk < c.First + c.Appended ? c.Chunk : c.First + c.Appended - from;
        EXPECT_TRUE(MakeRoomForLongTableRows(count));
        EXPECT_GE(LongTable.Capacity, LongTable.RowCount + count);
        const size_t before = LongTable.RowCount;
        float values[Series];
        for (size_t i = 0; i < count; ++i) {
            MakeRow(c, from + i, &LongTable.X[before + i], values);
            for (int16_t s = 0; s < Series; ++s)
                LongTable.Values[s][before + i] = values[s];
        }
        TakeAppendedLongTableRows(count);
        EXPECT_TRUE(ExtendLongTable(before));
    }
    std::string text = DescribeTable();
    ReleaseLongTable();
    return text;
}

}  // namespace

// Each case appended in place is the table appended row by row.
TEST(LongTableAppend, RowsAppendedInPlaceAreTheRowsAppendedOneByOne) {
    const AppendCase cases[] = {
        {"a few rows, X in order", 50, 200, 30, None, None},
        {"X goes back in a chunk", 50, 2000, 300, 1234, None},
        {"X goes back at a chunk's first row", 100, 2000, 300, 700, None},
        {"an infinite X", 100, 2000, 300, None, 999},
        {"X goes back, then an infinite X", 100, 2000, 300, 400, 1500},
        {"chunks the cores share out, X in order", 300000, 2500000, 700000, None, None},
        {"chunks the cores share out, X goes back in an early span", 300000, 2500000, 700000, 300000 + 5, None},
        {"chunks the cores share out, X goes back twice", 300000, 2500000, 1300000, 900000, 1100000},
        {"chunks the cores share out, an infinite X in a late span", 300000, 2500000, 2500000, None, 2700001},
    };
    for (const AppendCase& c : cases) {
        SCOPED_TRACE(c.Why);
        EXPECT_EQ(AppendedInPlace(c), AppendedRowByRow(c));
    }
}
