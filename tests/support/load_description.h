// What a load left in the data set, written out as text for tests that compare
// a load with what it should give or with another load: each value as %g (a
// gap as "_"), or as its bits, titles, full scale and the long table's digest
// beside them; a numbered table to load; and a table text loaded in a child
// that writes its description.
// Header only, for the tests of the viewer. Rests on the data set and view
// range (app/app.h), the gaps (app/series_gaps.h), the table reader
// (input/table_reader.h), the long table's digest
// (tests/support/long_table_digest.h), the far heap's leak check
// (tests/support/leak_check.h) and RunInChild (tests/support/run_in_child.h).
#pragma once
#include <unistd.h>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include "app/app.h"
#include "app/series_gaps.h"
#include "input/table_reader.h"
#include "longdata/long_table.h"
#include "platform/far_heap.h"
#include "tests/support/leak_check.h"
#include "tests/support/long_table_digest.h"
#include "tests/support/run_in_child.h"

// ---- Records ------------------------------------------------------------

// What DescribeLoad writes beside the plot and X titles, the values, the full scale and the long
// table's rows and digest.
struct LoadDescribed {
    bool YTitle = false;   // the Y axis title after the X's, false
    bool Ordered = false;  // whether the long table's X are in order, after its rows, false
};

// ---- Operations ---------------------------------------------------------

// One value as %g, a gap as "_".
inline std::string ValueText(float value) {
    if (IsGap(value))
        return "_";
    char text[32];
    std::snprintf(text, sizeof text, "%g", static_cast<double>(value));
    return text;
}

// The data set's values as text: a line for X, then one for each series, its name first, each value
// as ValueText writes it after a blank.
inline std::string DescribeDataSetValues() {
    std::string text = "x:";
    for (int16_t i = 0; i < DataSet.PointCount; ++i)
        text += " " + ValueText(DataSet.XValues[i]);
    text += "\n";
    for (int16_t s = 0; s < DataSet.SeriesCount; ++s) {
        text += std::string(DataSet.SeriesTable[s].Name) + ":";
        for (int16_t i = 0; i < DataSet.PointCount; ++i)
            text += " " + ValueText(DataSet.SeriesTable[s].Values[i]);
        text += "\n";
    }
    return text;
}

// The bits of a float as hex text after a blank, so that values compare exactly, gaps and signed
// zeros included.
inline std::string Bits(float value) {
    uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    char text[16];
    std::snprintf(text, sizeof text, " %08x", bits);
    return text;
}

// The data set and the long table as text: titles, names, every value as its bits, the full scale,
// and what parts asks for beside them.
inline std::string DescribeLoad(LoadDescribed parts = {}) {
    std::string text = std::string("title ") + DataSet.PlotTitle + "\nx title " + DataSet.XAxisTitle;
    if (parts.YTitle)
        text += std::string("\ny title ") + DataSet.YAxisTitle;
    text += "\npoints " + std::to_string(DataSet.PointCount) + "\nx";
    for (int16_t i = 0; i < DataSet.PointCount; ++i)
        text += Bits(DataSet.XValues[i]);
    for (int16_t s = 0; s < DataSet.SeriesCount; ++s) {
        text += std::string("\n") + DataSet.SeriesTable[s].Name + ":";
        for (int16_t i = 0; i < DataSet.PointCount; ++i)
            text += Bits(DataSet.SeriesTable[s].Values[i]);
    }
    text += "\nrange" + Bits(ViewRange.FullXMin) + Bits(ViewRange.FullXMax) + Bits(ViewRange.FullYMin) +
            Bits(ViewRange.FullYMax) + "\n";
    if (LongTableHeld()) {
        text += "long rows " + std::to_string(LongTable.RowCount);
        if (parts.Ordered)
            text += " ordered " + std::to_string(LongTable.XOrdered);
        text += " hash " + std::to_string(LongTableRowsHash()) + "\n";
    }
    return text;
}

// A numbered table of rows rows of three columns, x, a and b, a header first.
inline std::string NumberedRows(size_t rows) {
    std::string text = "x,a,b\n";
    for (size_t i = 0; i < rows; ++i)
        text += std::to_string(i) + "," + std::to_string(i * 7 % 13) + "." + std::to_string(i % 10) + "," +
                std::to_string(int(i % 5) - 2) + "\n";
    return text;
}

// Loads the table text with request in a child, the failRequest-th far-heap request from the start
// refused (0: none): a result other than 0 ends the child with it, what was written flushed; else the
// child writes describe's text on standard output and releases the data set and the long table. A
// far-heap block still in use at the child's end ends it with LeakedExitCode.
inline ChildOutcome LoadTableTextInChild(const TableRequest& request, const std::string& text,
                                         const std::function<std::string()>& describe, long failRequest = 0) {
    return RunInChild([&] {
        std::atexit(EndWithLeakCheck);
        FarHeapFailRequest(failRequest);
        int code = LoadTableText(text.data(), text.size(), &request);
        if (code != 0) {
            std::fflush(stdout);
            _exit(code);
        }
        std::fputs(describe().c_str(), stdout);
        ReleaseDataSet();
        ReleaseLongTable();
    });
}
