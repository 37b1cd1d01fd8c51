// The points of a table read, stored: up to 16000 into the DataSet's arrays,
// more into the long table beside it; and the titles and series names taken
// from the table's names. Rests on the data rows read (table_rows.h), the
// data set (app/app.h) and the long table (longdata/long_table.h).
#pragma once
#include <cstddef>
#include <string>
#include <vector>
#include "input/table_rows.h"

// ---- Operations ---------------------------------------------------------

// Stores the points first.. of the pieces (points in all), X and the series ys, into the DataSet, or
// into the long table when more than 16000 are kept; the pieces are emptied. Throws std::bad_alloc when
// the memory cannot be had.
void StoreTablePoints(std::vector<RowPiece>* pieces, const ColumnPlan& plan, const std::vector<int>& ys, size_t first,
                      size_t points);
// Hands the arrays of a text read in one piece to the long table as they are, when they are its rows
// whole (first 0, each series and X an array of its own); false, with nothing done, otherwise.
// Throws std::bad_alloc when the memory cannot be had.
bool HandOverTablePoints(std::vector<RowPiece>* pieces, const ColumnPlan& plan, const std::vector<int>& ys,
                         size_t first);
// Sets the series names from the names of the columns ys, the plot title to source, the X axis title to
// the X column's name and the Y axis title to the one series' name.
void StoreTableTitles(const TableRecord& table, int xColumn, const std::vector<int>& ys, const char* source);
