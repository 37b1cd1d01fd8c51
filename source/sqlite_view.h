// SQLite's view in one pass of its own: an aggregate function of ours,
// curview_m4(cx, c1, ...), registered on the connection, that SQLite calls
// for each row of a view; it finds the row's column among the bounds by
// comparisons and keeps each column's first and last row of every series
// (ties broken by the row order) and its lowest and highest Y, so that no
// sort of the rows by column is made; parts of the rows passed on threads
// of their own, each with its own connection, are then put together. Rests on libsqlite3 (where built in),
// the column bounds and the sources' records.
#pragma once
#include <cstdint>
#include <string>
#include <vector>
#include "source/column_bounds.h"
#include "source/db_source.h"

// ---- Records ------------------------------------------------------------

// One column's rows of one series, as the pass found them.
struct ColumnPassRecord {
    int Column = 0;            // the column, pixels from the viewport's left edge, 0
    int16_t Series = 0;        // the series, 0-based, 0
    double Rows = 0;           // its rows with a Y, 0
    double FirstX = 0, FirstY = 0;  // the first row in the row order, 0
    double LastX = 0, LastY = 0;    // the last row, 0
    double Lowest = 0, Highest = 0; // the lowest and highest Y, 0
};

// ---- Operations ---------------------------------------------------------

// Registers curview_m4 on the SQLite connection handle; false with the reason.
bool RegisterSqliteView(void* handle, std::string* error);
// Runs each of sqls, which call curview_m4(cx, c1, ..., cN) once (N the source's series) over parts
// of the rows with params, for the columns of bounds, into columns (those with rows): the first on
// the source's connection, the others at the same time on connections of their own to its file;
// false with the reason.
bool RunSqliteColumnPasses(DbSourceRecord* source, const std::vector<std::string>& sqls,
                           const std::vector<std::vector<double>>& params, const ColumnBoundsRecord& bounds,
                           std::vector<ColumnPassRecord>* columns, std::string* error);
