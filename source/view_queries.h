// The SQL of a view's M4 rows in each engine, for every series at once: one
// pass over the view's rows gives each pixel column's first, last, lowest and
// highest row of each series, and the nearest row outside the view on each
// side; the answer is put in drawing order, series by series. The column of
// a row is found by comparing X with the bounds: PostgreSQL by width_bucket
// over them, ClickHouse by the arithmetic guess corrected by the bounds
// (source/column_search.h), SQLite by our own aggregate's search among them
// (source/sqlite_view.h). The points of the series not asked for are kept
// for the next asks of the same view. Rests on the sources' records and
// engines (source/db_source.h, source/db_engines.h), the column bounds, the
// column search and SQLite's pass.
#pragma once
#include <string>
#include <vector>
#include "source/column_bounds.h"
#include "source/column_search.h"
#include "source/db_source.h"

// ---- Operations ---------------------------------------------------------

// The view's filter on X over the bounds: at or right of the first (parameter 1), left of the last
// unless no X reaches it.
std::string ViewFilter(uint8_t engine, const ColumnBoundsRecord& bounds);
// The order of the rows: X, then the Y columns in order, a missing one first; descending the exact
// reverse.
std::string RowOrder(const DbSourceRecord& source, bool descending);
// Fills points (one a series) with the view's M4 points of every series of the source for the
// columns of bounds, the nearest row outside them on each side included, in one query of the
// engine; false with the reason in error.
bool FetchAllViewPoints(DbSourceRecord* source, const ColumnBoundsRecord& bounds, std::vector<DbViewPoints>* points,
                        std::string* error);
// Drops the points kept for the series not yet asked for: the next ask of any view queries the
// engine. Safe from any thread.
void ForgetKeptViewPoints();
// The SQL of ClickHouse's column (from bounds.FirstColumn) of cx under search (made for bounds,
// Cells not 0): the bounds as their parameters (ParamMark), the search's origin and scale as
// parameters origin and origin + 1.
std::string ClickHouseColumnSearch(const ColumnBoundsRecord& bounds, const ColumnSearchRecord& search, int origin);
