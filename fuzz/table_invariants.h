// What must hold after the table reader has taken any bytes: shared by the
// table fuzzer (fuzz/fuzz_table.cpp) and the table corpus test (tests/app/).
// An input is a request line (format, X column, Y columns, "keep", "by=COLUMN")
// and the table after it; the loader's invariants hold with one change, a series value
// is finite or a gap, and every run handed to the curves holds no gap; a
// table that loads is drawn and moved with the invariants kept.
// Rests on the loader's and the reduction's invariants (fuzz/), the table
// reader, gaps and the long table (app/) and the headless screen (graph/).
#pragma once
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include "app/app.h"
#include "app/series_gaps.h"
#include "app/time_axis.h"
#include "longdata/long_table.h"
#include "input/table_reader.h"
#include "fuzz/loader_invariants.h"
#include "fuzz/reduction_invariants.h"
#include "graph/graph.h"

// ---- Records ------------------------------------------------------------

// One input taken apart: the request and the table text it is made for.
struct TableInput {
    std::string Format;     // first word of the request line: csv, tsv or table; anything else is csv
    std::string XColumn;    // second word; "-" or none for the first column
    std::string YColumns;   // third word; "-" or none for the default columns
    bool KeepNewest;        // a fourth or fifth word "keep"
    const char* Text;       // the table: everything after the request line
    size_t Size;            // its bytes
    std::string By;         // a fourth or fifth word "by=COLUMN": the column split by (--by); empty: none
};

// ---- Operations ---------------------------------------------------------

// Splits an input into its request line and its table; an input without a line feed is all request.
inline TableInput SplitTableInput(const uint8_t* data, size_t size) {
    const char* text = reinterpret_cast<const char*>(data);
    const void* feed = std::memchr(text, '\n', size);
    size_t lineLength = feed ? static_cast<size_t>(static_cast<const char*>(feed) - text) : size;
    std::string line(text, lineLength);
    std::string words[5];
    size_t at = 0;
    for (std::string& word : words) {
        while (at < line.size() && line[at] == ' ')
            ++at;
        size_t end = line.find(' ', at);
        word = line.substr(at, end == std::string::npos ? std::string::npos : end - at);
        at = end == std::string::npos ? line.size() : end;
    }
    size_t skipped = feed ? lineLength + 1 : size;
    TableInput input{words[0], words[1], words[2], words[3] == "keep" || words[4] == "keep", text + skipped,
                     size - skipped, std::string()};
    for (int k = 3; k < 5; ++k)
        if (words[k].rfind("by=", 0) == 0 && words[k].size() > 3)
            input.By = words[k].substr(3);
    return input;
}

// The request of a table input; the strings it points into belong to input.
inline TableRequest TableRequestOf(const TableInput& input) {
    uint8_t format = input.Format == "tsv" ? TsvTable : input.Format == "table" ? WhitespaceTable : CsvTable;
    const char* x = input.XColumn.empty() || input.XColumn == "-" ? nullptr : input.XColumn.c_str();
    const char* y = input.YColumns.empty() || input.YColumns == "-" ? nullptr : input.YColumns.c_str();
    TableRequest request{format, x, y, "fuzz.csv", static_cast<uint8_t>(input.KeepNewest), 0};
    request.By = input.By.empty() ? nullptr : input.By.c_str();
    return request;
}

// Null when every run of points between the gaps of every series holds values only, the runs
// cover every value, and no run is empty; otherwise what is wrong.
inline const char* CheckGapRuns() {
    for (int16_t s = 0; s < DataSet.SeriesCount; ++s) {
        const float* y = DataSet.SeriesTable[s].Values;
        int16_t start = 0;
        int16_t length = 0;
        int16_t from = 0;
        long covered = 0;
        while (FindGapFreeRun(y, DataSet.PointCount, from, &start, &length)) {
            if (length < 1 || start < from || start + length > DataSet.PointCount)
                return "a run lies outside the points";
            for (int16_t i = start; i < start + length; ++i)
                if (!std::isfinite(y[i]))
                    return "a run handed to the curves holds a gap";
            if (start + length < DataSet.PointCount && !IsGap(y[start + length]))
                return "a run ends before a value";
            covered += length;
            from = static_cast<int16_t>(start + length);
        }
        long values = 0;
        for (int16_t i = 0; i < DataSet.PointCount; ++i)
            values += !IsGap(y[i]);
        if (covered != values)
            return "the runs do not cover every value";
    }
    return nullptr;
}

// Null when the data set of a successful table load holds 1 to 16000 points of finite X,
// series values that are finite or gaps, 1 to 6 series, bounded texts, sound runs between
// the gaps and a sound view range.
inline const char* CheckLoadedTable() {
    if (const char* failure = CheckDataSetShape())
        return failure;
    for (int16_t i = 0; i < DataSet.PointCount; ++i) {
        for (int16_t s = 0; s < DataSet.SeriesCount; ++s) {
            float value = DataSet.SeriesTable[s].Values[i];
            if (!std::isfinite(value) && !IsGap(value))
                return "a Y value is neither finite nor a gap";
        }
    }
    if (const char* failure = CheckGapRuns())
        return failure;
    return CheckViewRange();
}

// Null when the table a load of the input left is sound (CheckLoadedTable), its reduced drawing
// keeps its invariants when it is drawn once in the format the first byte of the table chooses
// (the grid on for odd ones), and its view range stays sound under the bound operations the
// input's bytes give; otherwise what is wrong. Graphics are shut down again unless a check failed.
// Null when a time X holds one time a point, in time order, and its view lies within its full
// scale and is not empty; otherwise what is wrong. Null for a number X.
inline const char* CheckTimeAxis() {
    if (!TimeAxisShown())
        return nullptr;
    if (TimeAxis.X.size() != size_t(DataSet.PointCount))
        return "a time X holds another number of times than points";
    for (size_t k = 1; k < TimeAxis.X.size(); ++k)
        if (TimeAxis.X[k] < TimeAxis.X[k - 1])
            return "a time X is not in time order";
    if (TimeAxis.ViewLow < TimeAxis.FullLow || TimeAxis.ViewHigh > TimeAxis.FullHigh ||
        TimeAxis.ViewLow >= TimeAxis.ViewHigh)
        return "a time view lies outside its full scale or is empty";
    return nullptr;
}

inline const char* CheckLoadedTableInput(const uint8_t* data, size_t size, const TableInput& input) {
    if (const char* failure = CheckLoadedTable())
        return failure;
    if (const char* failure = CheckTimeAxis())
        return failure;
    uint8_t choice = input.Size > 0 ? static_cast<uint8_t>(input.Text[0]) : 0;
    ResetViewerState();
    ViewerState.Format = static_cast<uint8_t>(choice % 3);
    ViewerState.GridOn = static_cast<uint8_t>((choice / 3) % 2);
    InitSEGraphics("", 0, 0);
    RedrawScreen();
    // The reduced drawing of each series at the view just drawn.
    for (int16_t s = 0; s < DataSet.SeriesCount; ++s) {
        const char* failure = LongTableHeld()
                                  ? CheckReducedPoints(LongTable.X, LongTable.Values[s], LongTable.RowCount)
                                  : CheckReducedPoints(DataSet.XValues, DataSet.SeriesTable[s].Values,
                                                       size_t(DataSet.PointCount));
        if (failure)
            return failure;
    }
    ShutdownGraphics();
    const uint8_t* operations;
    size_t count;
    FindOperationBytes(data, size, &operations, &count);
    return ApplyBoundOperations(operations, count);
}
