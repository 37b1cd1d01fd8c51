// The view's M4 SQL of every series at once in each engine, its answer put
// in drawing order, and the points of the other series kept for their asks.
// Rests on the engines, the column bounds, the column search and the count
// of the cores (longdata/side_by_side.h), which SQLite's parts are shared out on.
#include "source/view_queries.h"
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include "longdata/side_by_side.h"
#include "source/db_engines.h"
#include "source/sqlite_view.h"

// ---- Constants ----------------------------------------------------------

constexpr int LeftNeighbourColumn = -1000000;  // the column the row before the view is answered at
constexpr int RightNeighbourColumn = 1000000;  // and the row after it
constexpr double StretchesAView = 16;          // ClickHouse: a view's width over the stretch searched for its neighbours
constexpr double WideViewShare = 0.25;         // SQLite: the share of all X beyond which a view reads the table, not the index
constexpr int SqlitePartsMax = 16;            // SQLite: parts of a wide view's rows passed at the same time, at most
constexpr double SqlitePartRowsMin = 4096;     // SQLite: rows of a source below which a view is passed in one part

// Where a picked row stands among its column's: first, inside, last.
enum PickPlace : int { FirstOfColumn = 0, InsideColumn = 1, LastOfColumn = 2 };

// ---- Records ------------------------------------------------------------

// One picked row: its column, place, X and Y.
struct PickedRow {
    int Column;
    int Place;  // a PickPlace
    double X, Y;
};

// The points of a view's query kept for the series not yet asked for.
struct KeptViewRecord {
    const DbSourceRecord* Source = nullptr;  // the source they are of, null: none kept
    uint32_t Generation = 0;                 // KeptGeneration when they were fetched, 0
    ColumnBoundsRecord Bounds;               // the bounds they were fetched for, empty
    std::vector<DbViewPoints> Points;        // each series' points, empty
    std::vector<uint8_t> Waiting;            // 1 for a series whose points were not yet handed over, empty
};

// One column's numbers of one series in ClickHouse's answer.
struct ColumnSums {
    int Column;                            // the column, or a neighbour's
    size_t Series;                         // the series, 0-based
    double First, Last, Lowest, Highest;   // its first and last X, lowest and highest Y
    double Rows;                           // its rows with a Y
};

// ---- State --------------------------------------------------------------

static std::atomic<uint32_t> KeptGeneration{1};  // bumped by ForgetKeptViewPoints
// NOTE: touched only by the thread running the source's queries (one at a time, as the connection).
static KeptViewRecord Kept;

// ---- Operations ---------------------------------------------------------

std::string ViewFilter(uint8_t engine, const ColumnBoundsRecord& bounds) {
    std::string filter = "cx >= " + ParamMark(engine, 1);
    if (!bounds.ToEnd)
        filter += " AND cx < " + ParamMark(engine, int(bounds.Low.size()));
    return filter;
}

std::string RowOrder(const DbSourceRecord& source, bool descending) {
    std::string order = descending ? "cx DESC" : "cx";
    for (int16_t k = 1; k <= source.SeriesCount; ++k)
        order += ", c" + std::to_string(k) + (descending ? " DESC NULLS LAST" : " NULLS FIRST");
    return order;
}

void ForgetKeptViewPoints() { KeptGeneration.fetch_add(1); }

// The columns of bounds: each bound opens one, and the last closes the one before it unless ToEnd.
static size_t ColumnsOf(const ColumnBoundsRecord& bounds) {
    return bounds.ToEnd ? bounds.Low.size() : bounds.Low.size() - 1;
}

// The column of cx for X known to lie in [Low[a], Low[b]): a tree of comparisons, each with a bound.
static std::string ColumnTree(uint8_t engine, const ColumnBoundsRecord& bounds, size_t a, size_t b) {
    if (b - a <= 1)
        return std::to_string(bounds.FirstColumn + int(a));
    const size_t middle = a + (b - a) / 2;
    // NOTE: ClickHouse's if() runs several times faster than its CASE, which it makes a multiIf.
    if (engine == ClickHouseEngine)
        return "if(cx < " + ParamMark(engine, int(middle) + 1) + ", " + ColumnTree(engine, bounds, a, middle) + ", " +
               ColumnTree(engine, bounds, middle, b) + ")";
    return "CASE WHEN cx < " + ParamMark(engine, int(middle) + 1) + " THEN " + ColumnTree(engine, bounds, a, middle) +
           " ELSE " + ColumnTree(engine, bounds, middle, b) + " END";
}

// PostgreSQL and SQLite.

// The order of the rows of one X in b: the Y columns in order, a missing one first; descending the
// exact reverse.
static std::string TieOrder(const DbSourceRecord& source, bool descending) {
    std::string order;
    for (int16_t k = 1; k <= source.SeriesCount; ++k)
        order += std::string(k > 1 ? ", " : "") + "b.c" + std::to_string(k) +
                 (descending ? " DESC NULLS LAST" : " NULLS FIRST");
    return order;
}

// The row of series y nearest the columns on one side (left: the last before them), answered at its
// column as a row of series s: the rows of the nearest X (its extreme found through the index on X
// where there is one), ties broken by the row order.
static std::string NeighbourQuery(const DbSourceRecord& source, int16_t s, bool left, const std::string& condition) {
    const std::string y = "c" + std::to_string(s);
    return "SELECT * FROM (SELECT " + std::to_string(s) + " AS s, " +
           std::to_string(left ? LeftNeighbourColumn : RightNeighbourColumn) + " AS col, cx, " + y +
           " AS cy, 0 AS place FROM curview_base AS b WHERE cx = (SELECT " + (left ? "max" : "min") + "(cx) FROM curview_base AS b WHERE " +
           condition + y + " IS NOT NULL) AND " + y + " IS NOT NULL ORDER BY " + RowOrder(source, left) +
           " LIMIT 1) AS " + (left ? "lft" : "rgt") + std::to_string(s);
}

// Both neighbours of every series, each a UNION ALL part.
static std::string NeighbourQueries(const DbSourceRecord& source, const ColumnBoundsRecord& bounds) {
    const uint8_t engine = source.Engine;
    std::string sql;
    for (int16_t s = 1; s <= source.SeriesCount; ++s) {
        sql += " UNION ALL " + NeighbourQuery(source, s, true, "cx < " + ParamMark(engine, 1) + " AND ");
        if (!bounds.ToEnd)
            sql += " UNION ALL " +
                   NeighbourQuery(source, s, false, "cx >= " + ParamMark(engine, int(bounds.Low.size())) + " AND ");
    }
    return sql;
}

// The aggregates of g for every series s: its rows' first and last X, lowest and highest Y, rows.
static std::string SeriesAggregates(const DbSourceRecord& source) {
    std::string aggregates;
    for (int16_t s = 1; s <= source.SeriesCount; ++s) {
        const std::string y = "c" + std::to_string(s), n = std::to_string(s);
        aggregates += ", min(cx) FILTER (WHERE " + y + " IS NOT NULL) AS f" + n + ", max(cx) FILTER (WHERE " + y +
                      " IS NOT NULL) AS l" + n + ", min(" + y + ") AS lo" + n + ", max(" + y + ") AS hi" + n +
                      ", count(" + y + ") AS k" + n;
    }
    return aggregates;
}

// g, one pass over the view's rows: each column's aggregates of every series. PostgreSQL finds the
// column by width_bucket over the inner bounds (comparisons alone), joined to the columns' numbers.
// NOTE: the join tells the planner how few columns there are: grouped by width_bucket's value it
// expects a group for nearly every X, and gives up the parallel plan of partial aggregates.
static std::string ColumnsPass(const DbSourceRecord& source, const ColumnBoundsRecord& bounds) {
    const uint8_t engine = source.Engine;
    const size_t columns = ColumnsOf(bounds);
    const std::string filter = " FROM curview_base AS b WHERE " + ViewFilter(engine, bounds);
    if (engine != PostgresEngine)
        return "g AS (SELECT " + ColumnTree(engine, bounds, 0, columns) + " AS col" + SeriesAggregates(source) +
               filter + " GROUP BY 1)";
    std::string bucket = "0";
    if (columns > 1) {
        std::string inner;
        for (size_t k = 1; k < columns; ++k)
            inner += (k > 1 ? ", " : "") + ParamMark(engine, int(k) + 1);
        bucket = "width_bucket(cx, ARRAY[" + inner + "])";
    }
    return "g AS (SELECT " + std::to_string(bounds.FirstColumn) + " + c.k AS col" + SeriesAggregates(source) +
           " FROM curview_base AS b JOIN generate_series(0, " + std::to_string(columns - 1) + ") AS c(k) ON c.k = " + bucket +
           " WHERE " + ViewFilter(engine, bounds) + " GROUP BY c.k)";
}

// The ends' keys of the row order: each Y ascending, a missing one first, for a first row (place
// 0), and the exact reverse for a last one (place 2); the other place's keys are all NULL, equal.
static std::string EndsOrder(const DbSourceRecord& source) {
    std::string order;
    for (int pass = 0; pass < 2; ++pass)
        for (int16_t k = 1; k <= source.SeriesCount; ++k)
            order += ", CASE WHEN e.place = " + std::string(pass == 0 ? "0" : "2") + " THEN b.c" + std::to_string(k) +
                     " END" + (pass == 0 ? " NULLS FIRST" : " DESC NULLS LAST");
    return order;
}

// The SQL of PostgreSQL's view: the M4 rows of every series, each with its series (c1 is 1), column,
// X, Y and place. The first and last row of a column are those of its first and last X, ties broken
// by the row order: the ends' X (e) joined to the rows of b at them once, the planner choosing the
// index on X where there is one and one pass over the rows where there is none; the lowest and
// highest stand at the first X, as every X of a column draws at the same pixel column. Then the row
// before and the row after the columns. Bound k is parameter k + 1.
// NOTE: b is not materialized: it is read once by g and joined by X, never copied. It is the query
// curview_base under the alias b: SQLite would take a table or query of the user's named b, inside
// it, for the query itself.
// NOTE: a column of one row gives one point: a line of no length would set its pixel, which the
// row alone never sets.
static std::string AllSeriesViewQuery(const DbSourceRecord& source, const ColumnBoundsRecord& bounds) {
    const std::string base = "WITH curview_base AS NOT MATERIALIZED (" + source.Base + ")";
    if (bounds.Low.empty()) {
        std::string sql = base + " ";
        for (int16_t s = 1; s <= source.SeriesCount; ++s)
            sql += (s > 1 ? " UNION ALL " : "") + NeighbourQuery(source, s, true, "");
        return sql;
    }
    std::string ends, inside, y = "CASE e.s", kept = "CASE e.s";
    for (int16_t s = 1; s <= source.SeriesCount; ++s) {
        const std::string n = std::to_string(s);
        ends += std::string(s > 1 ? " UNION ALL " : "") + "SELECT " + n + " AS s, col, 0 AS place, f" + n +
                " AS x FROM g WHERE k" + n + " > 0 UNION ALL SELECT " + n + ", col, 2, l" + n + " FROM g WHERE k" + n +
                " > 1";
        inside += " UNION ALL SELECT " + n + ", col, f" + n + ", lo" + n + ", 1 FROM g WHERE k" + n + " > 1" +
                  " UNION ALL SELECT " + n + ", col, f" + n + ", hi" + n + ", 1 FROM g WHERE k" + n + " > 1";
        y += " WHEN " + n + " THEN b.c" + n;
        kept += " WHEN " + n + " THEN b.c" + n + " IS NOT NULL";
    }
    return base + ", " + ColumnsPass(source, bounds) + ", e AS (" + ends + ") SELECT * FROM (SELECT DISTINCT ON " +
           "(e.col, e.s, e.place) e.s, e.col, e.x, " + y + " END, e.place FROM e JOIN curview_base AS b ON b.cx = e.x WHERE " + kept +
           " END ORDER BY e.col, e.s, e.place" + EndsOrder(source) + ") AS ends" + inside +
           NeighbourQueries(source, bounds);
}

// The SQL of the view's M4 rows of series s alone where X is a time: an expression no index holds,
// so the ends are joined over the view's rows once. Rows as AllSeriesViewQuery's.
static std::string TimeViewQuery(const DbSourceRecord& source, int16_t s, const ColumnBoundsRecord& bounds) {
    const uint8_t engine = source.Engine;
    const std::string y = "c" + std::to_string(s), n = std::to_string(s);
    const std::string base = "WITH curview_base AS NOT MATERIALIZED (" + source.Base + ")";
    if (bounds.Low.empty())
        return base + " " + NeighbourQuery(source, s, true, "");
    const size_t columns = ColumnsOf(bounds);
    std::string column = ColumnTree(engine, bounds, 0, columns);
    if (engine == PostgresEngine && columns > 1) {
        std::string inner;
        for (size_t k = 1; k < columns; ++k)
            inner += (k > 1 ? ", " : "") + ParamMark(engine, int(k) + 1);
        column = "(" + std::to_string(bounds.FirstColumn) + " + width_bucket(cx, ARRAY[" + inner + "]))";
    }
    const std::string g = "g AS (SELECT " + column + " AS col, min(cx) AS fx, max(cx) AS lx, min(" + y +
                          ") AS ny, max(" + y + ") AS xy, count(*) AS n FROM curview_base AS b WHERE " + ViewFilter(engine, bounds) +
                          " AND " + y + " IS NOT NULL GROUP BY 1)";
    const std::string view = " WHERE " + ViewFilter(engine, bounds) + " AND b." + y + " IS NOT NULL";
    // NOTE: SQLite's CROSS JOIN keeps b the outer loop: its planner would otherwise read all of b
    // again for each row of g (1M rows: a minute, not two seconds).
    const std::string join = engine == SqliteEngine ? " CROSS JOIN g" : " JOIN g";
    const std::string ends =
        "e AS (SELECT g.col AS col, g.fx AS px, b." + y + " AS py, 0 AS place, ROW_NUMBER() OVER (PARTITION BY " +
        "g.col ORDER BY " + TieOrder(source, false) + ") AS r FROM curview_base AS b" + join + " ON b.cx = g.fx" + view +
        " UNION ALL SELECT g.col, g.lx, b." + y + ", 2, ROW_NUMBER() OVER (PARTITION BY g.col ORDER BY " +
        TieOrder(source, true) + ") FROM curview_base AS b" + join + " ON b.cx = g.lx" + view + " AND g.n > 1)";
    std::string sql = base + ", " + g + ", " + ends + " SELECT " + n + ", col, px, py, place FROM e WHERE r = 1" +
                      " UNION ALL SELECT " + n + ", col, fx, ny, 1 FROM g WHERE n > 1" + " UNION ALL SELECT " + n +
                      ", col, fx, xy, 1 FROM g WHERE n > 1 UNION ALL " +
                      NeighbourQuery(source, s, true, "cx < " + ParamMark(engine, 1) + " AND ");
    if (!bounds.ToEnd)
        sql += " UNION ALL " + NeighbourQuery(source, s, false, "cx >= " + ParamMark(engine, int(bounds.Low.size())) +
                                              " AND ");
    return sql;
}

// Sorts each series' picked rows into drawing order and hands them over as points.
// NOTE: within a column the first row leads and the last ends; the lowest and the highest between
// them may stand in either order, as both lie on the column's one upright line.
static void PutInDrawingOrder(const ColumnBoundsRecord& bounds, std::vector<std::vector<PickedRow>>* picked,
                              std::vector<DbViewPoints>* points) {
    points->assign(picked->size(), DbViewPoints{});
    for (size_t s = 0; s < picked->size(); ++s) {
        std::vector<PickedRow>& rows = (*picked)[s];
        std::stable_sort(rows.begin(), rows.end(), [](const PickedRow& a, const PickedRow& b) {
            return a.Column != b.Column ? a.Column < b.Column : a.Place < b.Place;
        });
        DbViewPoints& out = (*points)[s];
        for (const PickedRow& row : rows) {
            out.X.push_back(WorldXOf(bounds, row.X));
            out.Y.push_back(static_cast<float>(row.Y));
        }
        out.RowsFetched = rows.size();
    }
}

// Takes rows of (series, column, X, Y, place) into picked, one list a series.
static void TakeSeriesRows(const DbRows& rows, std::vector<std::vector<PickedRow>>* picked) {
    for (size_t k = 0; rows.Columns == 5 && k + 4 < rows.Values.size(); k += 5) {
        const size_t s = size_t(rows.Values[k]) - 1;
        if (s < picked->size())
            (*picked)[s].push_back({int(rows.Values[k + 1]), int(rows.Values[k + 4]), rows.Values[k + 2],
                                    rows.Values[k + 3]});
    }
}

// A wide view of a table's rows in parts by their rowid, each a pass of its own, into sqls and params
// in place of the one pass; left as they are where the rows have no rowid (a query, a view, a table
// without one) or are few.
// NOTE: the rowid's range is read from the table's tree at once, and each part's rows from it in
// their order, whatever the order of X.
static void SplitSqlitePass(DbSourceRecord* source, const ColumnBoundsRecord& bounds, const std::string& names,
                            const std::string& filter, std::vector<std::string>* sqls,
                            std::vector<std::vector<double>>* params) {
    // One part a core, each of at least SqlitePartRowsMin rows.
    const size_t cores = UsableCores();
    const double byRows = std::floor(source->RowCount / SqlitePartRowsMin);
    int parts = cores < size_t(SqlitePartsMax) ? int(cores) : SqlitePartsMax;
    parts = byRows < parts ? int(byRows) : parts;
    if (source->BaseFromAt == 0 || source->Title == "query" || parts < 2)
        return;
    const std::string from = source->Base.substr(source->BaseFromAt);
    DbRows rows;
    std::string error;
    // NOTE: each extreme alone, which SQLite reads off the tree's end; both in one aggregate read every row.
    if (!RunDbRows(source, "SELECT (SELECT min(_rowid_)" + from + "), (SELECT max(_rowid_)" + from + ")", {}, &rows,
                   &error) ||
        rows.Values.size() != 2 ||
        rows.Null[0] || rows.Null[1])
        return;
    const double first = rows.Values[0], end = rows.Values[1] + 1;
    const int n = int(bounds.Low.size());
    const std::string base = "WITH curview_base AS NOT MATERIALIZED (" + source->Base.substr(0, source->BaseFromAt) +
                             ", _rowid_ AS curview_row" + from + ") ";
    const std::string sql = base + "SELECT curview_m4(" + names + ") FROM curview_base AS b WHERE curview_row >= " +
                            ParamMark(SqliteEngine, n + 1) + " AND curview_row < " + ParamMark(SqliteEngine, n + 2) +
                            " AND " + filter;
    sqls->clear();
    params->clear();
    for (int k = 0; k < parts; ++k) {
        std::vector<double> part = bounds.Low;
        part.push_back(std::floor(first + (end - first) * k / parts));
        part.push_back(k + 1 == parts ? end : std::floor(first + (end - first) * (k + 1) / parts));
        sqls->push_back(sql);
        params->push_back(std::move(part));
    }
}

// SQLite's view: the pass of curview_m4 over the view's rows, then the neighbours through the
// index on X where there is one.
// NOTE: a view of much of X is read from the table in its order (+cx keeps the index out): a row
// looked up through the index costs a search of the table's tree.
static bool FetchSqliteView(DbSourceRecord* source, const ColumnBoundsRecord& bounds,
                            std::vector<std::vector<PickedRow>>* picked, std::string* error) {
    const uint8_t engine = source->Engine;
    const std::string base = "WITH curview_base AS NOT MATERIALIZED (" + source->Base + ") ";
    std::string neighbours;
    if (!bounds.Low.empty()) {
        const double high = bounds.ToEnd ? INFINITY : bounds.Low.back();
        const bool wide = !(high - bounds.Low[0] < (source->XMax - source->XMin) * WideViewShare);
        const std::string x = wide ? "+cx" : "cx";
        std::string filter = x + " >= " + ParamMark(engine, 1);
        if (!bounds.ToEnd)
            filter += " AND " + x + " < " + ParamMark(engine, int(bounds.Low.size()));
        std::string names = "cx";
        for (int16_t s = 1; s <= source->SeriesCount; ++s)
            names += ", c" + std::to_string(s);
        std::vector<std::string> sqls = {base + "SELECT curview_m4(" + names + ") FROM curview_base AS b WHERE " + filter};
        std::vector<std::vector<double>> params = {bounds.Low};
        if (wide)
            SplitSqlitePass(source, bounds, names, filter, &sqls, &params);
        std::vector<ColumnPassRecord> columns;
        if (!RunSqliteColumnPasses(source, sqls, params, bounds, &columns, error))
            return false;
        for (const ColumnPassRecord& c : columns) {
            std::vector<PickedRow>& out = (*picked)[size_t(c.Series)];
            out.push_back({c.Column, FirstOfColumn, c.FirstX, c.FirstY});
            if (c.Rows < 2)
                continue;
            out.push_back({c.Column, InsideColumn, c.FirstX, c.Lowest});
            out.push_back({c.Column, InsideColumn, c.FirstX, c.Highest});
            out.push_back({c.Column, LastOfColumn, c.LastX, c.LastY});
        }
        neighbours = NeighbourQueries(*source, bounds).substr(std::string(" UNION ALL ").size());
    } else {
        for (int16_t s = 1; s <= source->SeriesCount; ++s)
            neighbours += (s > 1 ? " UNION ALL " : "") + NeighbourQuery(*source, s, true, "");
    }
    DbRows rows;
    if (!RunDbRows(source, base + neighbours, bounds.Low, &rows, error))
        return false;
    TakeSeriesRows(rows, picked);
    return true;
}

// ClickHouse.

// The tuple the rows are ordered by: X, then each Y (a missing one first, as ClickHouse orders a
// NULL below every value).
static std::string OrderTuple(const DbSourceRecord& source) {
    std::string order = "tuple(cx";
    for (int16_t k = 1; k <= source.SeriesCount; ++k)
        order += ", c" + std::to_string(k);
    return order + ")";
}

// A list of whole numbers as a ClickHouse array.
static std::string IntArray(const std::vector<int>& values) {
    std::string text = "[";
    for (size_t k = 0; k < values.size(); ++k)
        text += (k ? "," : "") + std::to_string(values[k]);
    return text + "]";
}

// Bound k of bounds as an element of a ClickHouse array: an exact decimal with an exponent (never an
// integer literal, which would give the array another type) where the server
// reads that back to the same double (a normal number or zero), else its parameter.
// NOTE: an array of literals is one constant; a single element computed from the double's bytes
// makes the server build the array again for every row.
static std::string ClickHouseElement(const ColumnBoundsRecord& bounds, int k) {
    const double value = bounds.Low[size_t(k)];
    if (!(std::isnormal(value) || value == 0))
        return ParamMark(ClickHouseEngine, k + 1);
    char text[40];
    std::snprintf(text, sizeof text, "%.17e", value);
    return text;
}

// The guess into the cell, as GuessCell makes it; the cell's first candidate from the array of
// them; each correction one comparison with the next distinct bound (+inf past the last); the
// column from the array of the distinct bounds' columns.
std::string ClickHouseColumnSearch(const ColumnBoundsRecord& bounds, const ColumnSearchRecord& search, int origin) {
    const uint8_t engine = ClickHouseEngine;
    const std::string guess = "toUInt32(least(greatest((cx - " + ParamMark(engine, origin) + ") * " +
                              ParamMark(engine, origin + 1) + ", 0), " + std::to_string(search.Cells - 1) + "))";
    std::string at = "(arrayElement(" + IntArray(search.FirstCandidate) + ", " + guess + " + 1) AS curview_first)";
    if (search.Corrections > 0) {
        std::string distinct = "[";
        for (size_t i = 0; i < search.BoundOfBound.size(); ++i)
            distinct += (i ? ", " : "") + ClickHouseElement(bounds, search.BoundOfBound[i]);
        for (int k = 0; k < search.Corrections; ++k)
            distinct += ", inf";
        distinct += "]";
        for (int k = 1; k <= search.Corrections; ++k)
            at += " + (cx >= arrayElement(" + (k == 1 ? "(" + distinct + " AS curview_distinct)" : "curview_distinct") +
                  ", curview_first + " + std::to_string(k + 1) + "))";
    }
    return "(" + std::to_string(bounds.FirstColumn) + " + arrayElement(" + IntArray(search.ColumnOfDistinct) + ", " +
           at + " + 1))";
}

// ClickHouse's query of the base's rows with filter added to its WHERE, whose SELECT is select: the
// base's columns named once in a WITH, so that the table's own X is compared through its key (a
// WITH's names stand in the WHERE), and an aggregate over a Distributed table is summed up on each
// shard, not over every row sent to the first.
static std::string ClickHouseRows(const DbSourceRecord& source, const std::string& select, const std::string& filter) {
    const std::string columns = source.Base.substr(std::string("SELECT ").size(),
                                                   source.BaseFromAt - std::string("SELECT ").size());
    return "WITH " + columns + " " + select + source.Base.substr(source.BaseFromAt) + " AND (" + filter + ")";
}

// ClickHouse's pass over the rows of filter, grouped by the column expression: for every series its
// first and last X, lowest and highest Y and rows, plain numbers a server sums up fast.
static std::string ClickHouseGroups(const DbSourceRecord& source, const std::string& column, const std::string& filter) {
    std::string sql = "SELECT toInt64(" + column + ") AS col";
    for (int16_t s = 1; s <= source.SeriesCount; ++s) {
        const std::string y = "c" + std::to_string(s), kept = "isNotNull(" + y + ")";
        sql += ", minIf(cx, " + kept + "), maxIf(cx, " + kept + "), min(" + y + "), max(" + y + "), countIf(" + kept + ")";
    }
    return ClickHouseRows(source, sql, filter) + " GROUP BY col";
}

// Takes ClickHouse's groups into sums, one a column and series with rows; found gets bit 1 for a
// series with a row left of the view, bit 2 right of it.
static void TakeClickHouseSums(const DbRows& rows, size_t series, std::vector<ColumnSums>* sums, uint8_t* found) {
    const size_t width = 1 + 5 * series;
    for (size_t k = 0; size_t(rows.Columns) == width && k + width <= rows.Values.size(); k += width) {
        const int column = int(rows.Values[k]);
        for (size_t s = 0; s < series; ++s) {
            const double* v = &rows.Values[k + 1 + 5 * s];
            if (v[4] < 1)
                continue;
            sums->push_back({column, s, v[0], v[1], v[2], v[3], v[4]});
            if (column == LeftNeighbourColumn || column == RightNeighbourColumn)
                found[s] |= column == LeftNeighbourColumn ? 1 : 2;
        }
    }
}

// An X of the engine as a ClickHouse literal, exact: a time's whole microseconds, else a decimal with
// an exponent; empty for a number the server cannot read back (a subnormal one).
static std::string ClickHouseX(const ColumnBoundsRecord& bounds, double x) {
    char text[40];
    if (bounds.TimeX)
        std::snprintf(text, sizeof text, "%lld", static_cast<long long>(x));
    else if (std::isnormal(x) || x == 0)
        std::snprintf(text, sizeof text, "%.17e", x);
    else
        return "";
    return text;
}

// The first and last row of each series at each X the sums end at, ties broken by the row order:
// one row an X of its rows, each series' first and last Y.
static bool FetchClickHouseEnds(DbSourceRecord* source, const ColumnBoundsRecord& bounds,
                                const std::vector<ColumnSums>& sums, DbRows* rows, std::string* error) {
    std::vector<double> xs;
    for (const ColumnSums& sum : sums) {
        if (sum.Column != LeftNeighbourColumn)
            xs.push_back(sum.First);
        if (sum.Column != RightNeighbourColumn)
            xs.push_back(sum.Last);
    }
    std::sort(xs.begin(), xs.end());
    xs.erase(std::unique(xs.begin(), xs.end()), xs.end());
    rows->Columns = 0;
    rows->Values.clear();
    if (xs.empty())
        return true;
    std::string set, others;
    std::vector<double> params;
    for (double x : xs) {
        const std::string literal = ClickHouseX(bounds, x);
        if (!literal.empty()) {
            set += (set.empty() ? "" : ", ") + literal;
        } else {
            params.push_back(x);
            others += " OR cx = " + ParamMark(ClickHouseEngine, int(params.size()));
        }
    }
    std::string sql = "SELECT cx";
    for (int16_t s = 1; s <= source->SeriesCount; ++s) {
        const std::string y = "c" + std::to_string(s), kept = ", isNotNull(" + y + "))";
        sql += ", argMinIf(" + y + ", " + OrderTuple(*source) + kept + ", argMaxIf(" + y + ", " + OrderTuple(*source) +
               kept;
    }
    // NOTE: a number X compared as a double, whatever the column's type, as the sums gave it; the
    // key still serves, the conversion never going back.
    const std::string filter = (set.empty() ? "0" : (bounds.TimeX ? "cx" : "toFloat64(cx)") + std::string(" IN (") + set + ")") + others;
    return RunDbRows(source, ClickHouseRows(*source, sql, filter) + " GROUP BY cx", params, rows, error);
}

// The picked rows of the sums, the first and last Y of each end looked up in the ends' rows.
// NOTE: a column of one row gives one point: a line of no length would set its pixel, which the
// row alone never sets; of two rows or more, every point lies on the column's upright line (the
// lowest and highest are put at the first X, as every X of a column draws at the same pixel column).
static void PickClickHouseRows(const std::vector<ColumnSums>& sums, const DbRows& rows,
                               std::vector<std::vector<PickedRow>>* picked) {
    const size_t series = picked->size(), width = 1 + 2 * series;
    std::vector<std::pair<double, size_t>> at;  // each end's X and its row's start in rows
    for (size_t k = 0; size_t(rows.Columns) == width && k + width <= rows.Values.size(); k += width)
        at.push_back({rows.Values[k], k});
    std::sort(at.begin(), at.end());
    // Series s's first (0) or last (1) Y at x.
    auto endY = [&](double x, size_t s, int last) {
        const auto found = std::lower_bound(at.begin(), at.end(), std::make_pair(x, size_t(0)));
        return found != at.end() && found->first == x ? rows.Values[found->second + 1 + 2 * s + size_t(last)] : NAN;
    };
    for (const ColumnSums& sum : sums) {
        std::vector<PickedRow>& out = (*picked)[sum.Series];
        if (sum.Column == LeftNeighbourColumn) {
            out.push_back({sum.Column, FirstOfColumn, sum.Last, endY(sum.Last, sum.Series, 1)});
            continue;
        }
        out.push_back({sum.Column, FirstOfColumn, sum.First, endY(sum.First, sum.Series, 0)});
        if (sum.Column == RightNeighbourColumn || sum.Rows < 2)
            continue;
        out.push_back({sum.Column, InsideColumn, sum.First, sum.Lowest});
        out.push_back({sum.Column, InsideColumn, sum.First, sum.Highest});
        out.push_back({sum.Column, LastOfColumn, sum.Last, endY(sum.Last, sum.Series, 1)});
    }
}

// ClickHouse's view: the sums of the view's columns and of a stretch on each side in one pass, the
// stretches' rows grouped as the neighbours' columns (a side whose stretch held no row of a series
// while the source has rows beyond it asked again over all its rows), then the rows at the ends.
// NOTE: ClickHouse finds an extreme X only by reading every row that may hold it; the stretch keeps
// a narrow view from reading all the rows on its sides.
static bool FetchClickHouseView(DbSourceRecord* source, const ColumnBoundsRecord& bounds,
                                std::vector<std::vector<PickedRow>>* picked, std::string* error) {
    const uint8_t engine = source->Engine;
    const int n = int(bounds.Low.size());
    const size_t series = picked->size();
    std::vector<double> params = bounds.Low;
    const std::string left = std::to_string(LeftNeighbourColumn), right = std::to_string(RightNeighbourColumn);
    std::vector<uint8_t> found(series, 0);
    std::vector<ColumnSums> sums;
    DbRows rows;
    if (n > 0) {
        ColumnSearchRecord search;
        MakeColumnSearch(bounds, &search);
        const double low = bounds.Low[0], high = bounds.ToEnd ? source->XMax : bounds.Low[size_t(n - 1)];
        double stretch = (high - low) / StretchesAView;
        if (!(stretch >= 0))
            stretch = 0;
        params.push_back(search.Origin);
        params.push_back(search.Scale);
        params.push_back(low - stretch);
        params.push_back(high + stretch);
        const std::string column = search.Cells > 0 ? ClickHouseColumnSearch(bounds, search, n + 1)
                                                    : ColumnTree(engine, bounds, 0, ColumnsOf(bounds));
        std::string filter = "cx >= " + ParamMark(engine, n + 3);
        // Every branch an Int64: an old server finds no common type of a small literal and a UInt64.
        std::string sides = "if(cx < " + ParamMark(engine, 1) + ", toInt64(" + left + "), ";
        if (!bounds.ToEnd) {
            filter += " AND cx < " + ParamMark(engine, n + 4);
            sides += "if(cx >= " + ParamMark(engine, n) + ", toInt64(" + right + "), toInt64(" + column + ")))";
        } else {
            sides += "toInt64(" + column + "))";
        }
        if (!RunDbRows(source, ClickHouseGroups(*source, sides, filter), params, &rows, error))
            return false;
        TakeClickHouseSums(rows, series, &sums, found.data());
    }
    for (int side = 0; side < (bounds.ToEnd ? 1 : 2); ++side) {
        const bool beyond = n == 0 || (side == 0 ? source->XMin < bounds.Low[0] : source->XMax >= bounds.Low[size_t(n - 1)]);
        bool missing = false;
        for (uint8_t f : found)
            missing = missing || !(f & (1 << side));
        if (!beyond || !missing)
            continue;
        const std::string filter = n == 0 ? "1" : side == 0 ? "cx < " + ParamMark(engine, 1) : "cx >= " + ParamMark(engine, n);
        std::vector<uint8_t> again(series, 0);
        std::vector<ColumnSums> more;
        if (!RunDbRows(source, ClickHouseGroups(*source, side == 0 ? left : right, filter), params, &rows, error))
            return false;
        TakeClickHouseSums(rows, series, &more, again.data());
        for (const ColumnSums& sum : more)
            if (!(found[sum.Series] & (1 << side)))
                sums.push_back(sum);
    }
    if (!FetchClickHouseEnds(source, bounds, sums, &rows, error))
        return false;
    PickClickHouseRows(sums, rows, picked);
    return true;
}

// Every engine.

bool FetchAllViewPoints(DbSourceRecord* source, const ColumnBoundsRecord& bounds, std::vector<DbViewPoints>* points,
                        std::string* error) {
    std::vector<std::vector<PickedRow>> picked(size_t(source->SeriesCount));
    DbRows rows;
    if (source->Engine == ClickHouseEngine) {
        if (!FetchClickHouseView(source, bounds, &picked, error))
            return false;
    } else if (source->XKind == DbTimeColumn) {
        for (int16_t s = 1; s <= source->SeriesCount; ++s) {
            if (!RunDbRows(source, TimeViewQuery(*source, s, bounds), bounds.Low, &rows, error))
                return false;
            TakeSeriesRows(rows, &picked);
        }
    } else if (source->Engine == SqliteEngine) {
        if (!FetchSqliteView(source, bounds, &picked, error))
            return false;
    } else {
        if (!RunDbRows(source, AllSeriesViewQuery(*source, bounds), bounds.Low, &rows, error))
            return false;
        TakeSeriesRows(rows, &picked);
    }
    PutInDrawingOrder(bounds, &picked, points);
    return true;
}

// True when a and b are the same bounds.
static bool SameBounds(const ColumnBoundsRecord& a, const ColumnBoundsRecord& b) {
    return a.FirstColumn == b.FirstColumn && a.ToEnd == b.ToEnd && a.TimeX == b.TimeX && a.Origin == b.Origin &&
           a.Low == b.Low;
}

// NOTE: the points of a series are handed over once: a second ask of the same view (after a
// failure or ForgetKeptViewPoints, or a redraw that asks again) queries the engine afresh.
bool FetchViewPoints(DbSourceRecord* source, int16_t series, const ColumnBoundsRecord& bounds, DbViewPoints* out,
                     std::string* error) {
    const uint32_t generation = KeptGeneration.load();
    if (Kept.Source == source && Kept.Generation == generation && size_t(series) < Kept.Waiting.size() &&
        Kept.Waiting[size_t(series)] && SameBounds(Kept.Bounds, bounds)) {
        *out = std::move(Kept.Points[size_t(series)]);
        Kept.Waiting[size_t(series)] = 0;
        return true;
    }
    Kept = KeptViewRecord{};
    std::vector<DbViewPoints> points;
    if (!FetchAllViewPoints(source, bounds, &points, error)) {
        *out = DbViewPoints{};
        return false;
    }
    if (size_t(series) >= points.size()) {
        *out = DbViewPoints{};
        return true;
    }
    *out = std::move(points[size_t(series)]);
    Kept.Source = source;
    Kept.Generation = generation;
    Kept.Bounds = bounds;
    Kept.Points = std::move(points);
    Kept.Waiting.assign(Kept.Points.size(), 1);
    Kept.Waiting[size_t(series)] = 0;
    return true;
}
