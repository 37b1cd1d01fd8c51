// Database sources in the engines' common SQL: the source's name, its
// columns checked and quoted, the SQL of its rows, its extremes, and each
// view's M4 query over the plot area's columns, its answer put in drawing
// order. The engines' own calls are in source/db_sqlite.cpp and
// source/db_postgres.cpp. Rests on the engines (source/db_engines.h) and the
// column bounds.
#include "source/db_source.h"
#include <algorithm>
#include <cmath>
#include <cstring>
#include "source/db_engines.h"

// ---- Constants ----------------------------------------------------------

constexpr int LeftNeighbourColumn = -1000000;  // the column the row before the view is answered at
constexpr int RightNeighbourColumn = 1000000;  // and the row after it

// Where a picked row stands among its column's: first, inside, last.
enum PickPlace : int { FirstOfColumn = 0, InsideColumn = 1, LastOfColumn = 2 };

// ---- State --------------------------------------------------------------

std::atomic<uint8_t> DbQueryCancelled{0};

// ---- Operations ---------------------------------------------------------

uint8_t DbEngineOfName(const char* name) {
    if (!name)
        return NoDbEngine;
    if (std::strncmp(name, "sqlite:", 7) == 0)
        return SqliteEngine;
    if (std::strncmp(name, "postgresql://", 13) == 0 || std::strncmp(name, "postgres://", 11) == 0)
        return PostgresEngine;
    if (std::strncmp(name, "clickhouse://", 13) == 0 || std::strncmp(name, "clickhouses://", 14) == 0)
        return ClickHouseEngine;
    return NoDbEngine;
}

// A URI's user:password@ has its password replaced; a password=VALUE setting likewise.
std::string ShownSourceName(const char* name) {
    std::string shown = name ? name : "";
    const size_t scheme = shown.find("://");
    if (scheme != std::string::npos) {
        const size_t hostStart = scheme + 3;
        const size_t at = shown.find('@', hostStart);
        const size_t slash = shown.find('/', hostStart);
        if (at != std::string::npos && (slash == std::string::npos || at < slash)) {
            const size_t colon = shown.find(':', hostStart);
            if (colon != std::string::npos && colon < at)
                shown.replace(colon + 1, at - colon - 1, "***");
        }
    }
    for (size_t at = shown.find("password="); at != std::string::npos; at = shown.find("password=", at + 1)) {
        size_t end = at + 9;
        while (end < shown.size() && shown[end] != '&' && shown[end] != ' ')
            ++end;
        shown.replace(at + 9, end - at - 9, "***");
    }
    return shown;
}

std::string QuoteIdentifier(uint8_t engine, const std::string& name) {
    const char quote = engine == ClickHouseEngine ? '`' : '"';
    std::string quoted(1, quote);
    for (char c : name) {
        if (c == quote)
            quoted += engine == ClickHouseEngine ? '\\' : quote;
        else if (c == '\\' && engine == ClickHouseEngine)
            quoted += '\\';
        quoted += c;
    }
    return quoted + quote;
}

std::string ParamMark(uint8_t engine, int n) {
    if (engine == ClickHouseEngine)
        return ClickHouseParam(n);
    if (engine == PostgresEngine)
        return "$" + std::to_string(n) + "::float8";
    return "?" + std::to_string(n);
}

bool RunDbRows(DbSourceRecord* source, const std::string& sql, const std::vector<double>& params, DbRows* rows,
               std::string* error) {
    rows->Columns = 0;
    rows->Values.clear();
    rows->Null.clear();
    switch (source->Engine) {
    case SqliteEngine: return RunSqlite(source->Handle, sql, params, rows, error);
    case PostgresEngine: return RunPostgres(source->Handle, sql, params, rows, error);
    case ClickHouseEngine: return RunClickHouse(source->Handle, sql, params, rows, error);
    default: *error = "this engine is not built in"; return false;
    }
}

// The columns and kinds of the rows of sql, a SELECT without a LIMIT.
static bool DescribeColumns(DbSourceRecord* source, const std::string& sql, std::vector<DbColumn>* columns,
                            std::string* error) {
    switch (source->Engine) {
    case SqliteEngine: return DescribeSqlite(source->Handle, sql, columns, error);
    case PostgresEngine: return DescribePostgres(source->Handle, sql + " LIMIT 0", columns, error);
    case ClickHouseEngine: return DescribeClickHouse(source->Handle, sql + " LIMIT 0", columns, error);
    default: *error = "this engine is not built in"; return false;
    }
}

// Connects to the source the request names.
static bool ConnectDbSource(const DbRequest& request, DbSourceRecord* source, std::string* error) {
    source->Engine = DbEngineOfName(request.Source);
    switch (source->Engine) {
    case SqliteEngine: return OpenSqlite(request.Source + 7, &source->Handle, error);
    case PostgresEngine:
        if (!OpenPostgres(request.Source, &source->Handle, error))
            return false;
        source->Canceller = MakePostgresCanceller(source->Handle);
        return true;
    case ClickHouseEngine: return OpenClickHouse(request.Source, &source->Handle, error);
    default: *error = "not a database source"; return false;
    }
}

void CancelDbQuery(DbSourceRecord* source) {
    DbQueryCancelled.store(1);
    if (source->Handle && source->Engine == SqliteEngine)
        CancelSqlite(source->Handle);
    if (source->Engine == PostgresEngine)
        CancelPostgres(source->Canceller);
}

void AllowDbQueries() { DbQueryCancelled.store(0); }

void CloseDbSource(DbSourceRecord* source) {
    FreePostgresCanceller(source->Canceller);
    if (source->Handle && source->Engine == SqliteEngine)
        CloseSqlite(source->Handle);
    if (source->Handle && source->Engine == PostgresEngine)
        ClosePostgres(source->Handle);
    if (source->Handle && source->Engine == ClickHouseEngine)
        CloseClickHouse(source->Handle);
    *source = DbSourceRecord{};
}

// The user's query as a subquery: its trailing blanks and semicolons dropped.
static std::string QueryAsSubquery(const char* query) {
    std::string text = query;
    while (!text.empty() && (text.back() == ';' || std::isspace(static_cast<unsigned char>(text.back()))))
        text.pop_back();
    return text;
}

// The index of the column named name (or numbered, from 1), or -1.
static int FindColumn(const std::vector<DbColumn>& columns, const std::string& name) {
    for (size_t k = 0; k < columns.size(); ++k)
        if (columns[k].Name == name)
            return int(k);
    char* end = nullptr;
    const long number = std::strtol(name.c_str(), &end, 10);
    if (!name.empty() && *end == '\0' && number >= 1 && size_t(number) <= columns.size())
        return int(number - 1);
    return -1;
}

// Picks the X and Y columns of a table from the request: X named or the first, Y named or the number
// columns after X, at most six; false with the reason.
static bool PickColumns(const DbRequest& request, const std::vector<DbColumn>& columns, int* x,
                        std::vector<int>* ys, std::string* error) {
    *x = request.XColumn ? FindColumn(columns, request.XColumn) : 0;
    if (*x < 0 || columns.empty()) {
        *error = std::string("no column ") + (request.XColumn ? request.XColumn : "") + " in " + request.Table;
        return false;
    }
    if (request.YColumns) {
        const std::string list = request.YColumns;
        for (size_t start = 0; start <= list.size();) {
            size_t comma = list.find(',', start);
            if (comma == std::string::npos)
                comma = list.size();
            const std::string name = list.substr(start, comma - start);
            const int y = FindColumn(columns, name);
            if (y < 0) {
                *error = "no column " + name + " in " + request.Table;
                return false;
            }
            if (columns[size_t(y)].Kind != DbNumberColumn) {
                *error = "the column " + name + " holds no numbers";
                return false;
            }
            ys->push_back(y);
            start = comma + 1;
        }
    } else {
        for (size_t k = size_t(*x) + 1; k < columns.size(); ++k)
            if (columns[k].Kind == DbNumberColumn)
                ys->push_back(int(k));
    }
    if (ys->empty() || ys->size() > size_t(MaxSeries)) {
        *error = ys->empty() ? "no number column to draw" : "more than six Y columns";
        return false;
    }
    return true;
}

// A column's value as the double the program reads: ClickHouse's own conversion, as its integers
// and doubles would otherwise be compared apart from the bounds; the others' values as they are.
static std::string AsDouble(uint8_t engine, const std::string& column) {
    return engine == ClickHouseEngine ? "toFloat64(" + column + ")" : column;
}

// The X column as the program reads it: a number as a double; a time as its whole microseconds
// from 1970 (PostgreSQL's epoch is an exact numeric; ClickHouse's DateTime whole seconds, its Date
// whole days; SQLite's text, Julian days or Unix seconds through curview_time), so that the engine
// compares whole numbers with the bounds.
static std::string XExpression(uint8_t engine, const DbColumn& column, const std::string& quoted) {
    if (column.Kind != DbTimeColumn)
        return AsDouble(engine, quoted);
    if (engine == PostgresEngine)
        return "(EXTRACT(EPOCH FROM " + quoted + ") * 1000000)::bigint";
    if (engine == ClickHouseEngine)
        return "toInt64(" + quoted + ") * " + (column.Type.find("DateTime") == std::string::npos ? "86400000000" : "1000000");
    if (engine == SqliteEngine)
        return std::string(SqliteTimeFunction) + "(" + quoted + ")";
    return quoted;
}

// Notes the X column's name, kind and whether its times are instants (shown in the display zone).
static void TakeXColumn(DbSourceRecord* source, const DbColumn& column) {
    source->XName = column.Name;
    source->XKind = column.Kind;
    source->XZoned = column.Type == "timestamptz" || column.Type.find("DateTime") != std::string::npos;
}

// The SQL of the source's rows, X as cx and the Y as c1, c2, ...: from the table's columns, quoted,
// or the user's query with its columns renamed by place.
static bool BuildBaseSelect(const DbRequest& request, DbSourceRecord* source, std::string* error) {
    const uint8_t engine = source->Engine;
    const std::string where = request.Where ? std::string(" WHERE (") + request.Where + ")" : "";
    std::vector<DbColumn> columns;
    if (request.Query) {
        const std::string query = QueryAsSubquery(request.Query);
        if (!DescribeColumns(source, "SELECT * FROM (" + query + ") AS q", &columns, error))
            return false;
        if (columns.size() < 2 || columns.size() > size_t(MaxSeries) + 1) {
            *error = "a query gives X and one to six Y columns";
            return false;
        }
        std::string names = "cx";
        for (size_t k = 1; k < columns.size(); ++k)
            names += ", c" + std::to_string(k);
        if (engine == ClickHouseEngine) {
            // An old ClickHouse names no columns of a WITH: the query's own names are taken.
            source->Base = "SELECT " + XExpression(engine, columns[0], QuoteIdentifier(engine, columns[0].Name)) + " AS cx";
            for (size_t k = 1; k < columns.size(); ++k)
                source->Base += ", " + AsDouble(engine, QuoteIdentifier(engine, columns[k].Name)) + " AS c" +
                                std::to_string(k);
            source->Base += " FROM (" + query + ")" + where;
        } else {
            source->Base = "WITH q(" + names + ") AS (" + query + ") SELECT " + XExpression(engine, columns[0], "cx") +
                           " AS cx" + names.substr(2) + " FROM q" + where;
        }
        source->Title = "query";
        TakeXColumn(source, columns[0]);
        source->SeriesCount = int16_t(columns.size() - 1);
        for (size_t k = 1; k < columns.size(); ++k)
            source->Names[k - 1] = columns[k].Name;
        return true;
    }
    const std::string table = QuoteIdentifier(engine, request.Table);
    if (!DescribeColumns(source, "SELECT * FROM " + table, &columns, error))
        return false;
    int x = 0;
    std::vector<int> ys;
    if (!PickColumns(request, columns, &x, &ys, error))
        return false;
    source->Base =
        "SELECT " + XExpression(engine, columns[size_t(x)], QuoteIdentifier(engine, columns[size_t(x)].Name)) + " AS cx";
    for (size_t k = 0; k < ys.size(); ++k) {
        source->Base += ", " + AsDouble(engine, QuoteIdentifier(engine, columns[size_t(ys[k])].Name)) + " AS c" +
                        std::to_string(k + 1);
        source->Names[k] = columns[size_t(ys[k])].Name;
    }
    source->Base += " FROM " + table + where;
    source->Title = request.Table;
    TakeXColumn(source, columns[size_t(x)]);
    source->SeriesCount = int16_t(ys.size());
    return true;
}

// The source's row count and the extremes of X and of each series.
static bool MeasureDbSource(DbSourceRecord* source, std::string* error) {
    std::string sql = "SELECT count(*), min(cx), max(cx)";
    for (int16_t s = 1; s <= source->SeriesCount; ++s)
        sql += ", min(c" + std::to_string(s) + "), max(c" + std::to_string(s) + ")";
    sql += " FROM (" + source->Base + ") AS b WHERE cx IS NOT NULL";
    DbRows rows;
    if (!RunDbRows(source, sql, {}, &rows, error))
        return false;
    if (rows.Values.size() < size_t(3 + 2 * source->SeriesCount) || rows.Values[0] < 1) {
        *error = "no rows";
        return false;
    }
    source->RowCount = rows.Values[0];
    source->XMin = rows.Values[1];
    source->XMax = rows.Values[2];
    for (int16_t s = 0; s < source->SeriesCount; ++s) {
        const size_t k = size_t(3 + 2 * s);
        source->YMin[s] = rows.Null[k] ? NAN : rows.Values[k];
        source->YMax[s] = rows.Null[k + 1] ? NAN : rows.Values[k + 1];
    }
    return true;
}

bool OpenDbSource(const DbRequest& request, DbSourceRecord* source, std::string* error) {
    *source = DbSourceRecord{};
    source->Shown = ShownSourceName(request.Source);
    if (!request.Query && !request.Table) {
        *error = "name a table (--table NAME) or a query (--query SQL)";
        return false;
    }
    if (request.Query && (request.Table || request.XColumn || request.YColumns)) {
        *error = "a query names its own columns: X first, then Y (no --table, -x or -y with it)";
        return false;
    }
    if (!ConnectDbSource(request, source, error) || !BuildBaseSelect(request, source, error) ||
        !MeasureDbSource(source, error)) {
        const std::string shown = source->Shown;
        CloseDbSource(source);
        source->Shown = shown;
        return false;
    }
    // SQLite's times are instants when the measure read one with its offset or a number.
    if (source->XKind == DbTimeColumn && source->Engine == SqliteEngine)
        source->XZoned = SqliteTimesZoned(source->Handle);
    if (source->XKind == DbOtherColumn) {
        *error = "the X column " + source->XName + " holds no numbers";
        const std::string shown = source->Shown;
        CloseDbSource(source);
        source->Shown = shown;
        return false;
    }
    return true;
}

// The order of the rows of series s: X, then the Y columns in order, a missing one first; descending
// the exact reverse.
static std::string RowOrder(const DbSourceRecord& source, bool descending) {
    std::string order = descending ? "cx DESC" : "cx";
    for (int16_t k = 1; k <= source.SeriesCount; ++k)
        order += ", c" + std::to_string(k) + (descending ? " DESC NULLS LAST" : " NULLS FIRST");
    return order;
}

// The column of cx for X known to lie in [Low[a], Low[b]): a tree of comparisons, each with a bound;
// PostgreSQL's width_bucket searches the inner bounds as one array, by comparisons alone.
static std::string ColumnTree(uint8_t engine, const ColumnBoundsRecord& bounds, size_t a, size_t b) {
    if (engine == PostgresEngine && a == 0 && b > 1) {
        std::string inner;
        for (size_t k = 1; k < b; ++k)
            inner += (k > 1 ? ", " : "") + ParamMark(engine, int(k) + 1);
        return "(" + std::to_string(bounds.FirstColumn) + " + width_bucket(cx, ARRAY[" + inner + "]))";
    }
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

// The view's filter on X over the bounds: at or right of the first, left of the last unless no X
// reaches it.
static std::string ViewFilter(uint8_t engine, const ColumnBoundsRecord& bounds) {
    std::string filter = "cx >= " + ParamMark(engine, 1);
    if (!bounds.ToEnd)
        filter += " AND cx < " + ParamMark(engine, int(bounds.Low.size()));
    return filter;
}

// The row nearest the columns on one side (left: the last before them), answered at its column:
// the rows of the nearest X (its extreme found through the index on X where there is one), ties
// broken by the row order.
static std::string NeighbourQuery(const DbSourceRecord& source, const std::string& y, bool left,
                                  const std::string& condition) {
    return "SELECT * FROM (SELECT " + std::to_string(left ? LeftNeighbourColumn : RightNeighbourColumn) +
           " AS col, cx, " + y + " AS cy, 0 AS place FROM b WHERE cx = (SELECT " + (left ? "max" : "min") +
           "(cx) FROM b WHERE " + condition + y + " IS NOT NULL) AND " + y + " IS NOT NULL ORDER BY " +
           RowOrder(source, left) + " LIMIT 1) AS " + (left ? "lft" : "rgt");
}

// The order of the rows of one X in b: the Y columns in order, a missing one first; descending the
// exact reverse.
static std::string TieOrder(const DbSourceRecord& source, bool descending) {
    std::string order;
    for (int16_t k = 1; k <= source.SeriesCount; ++k)
        order += std::string(k > 1 ? ", " : "") + "b.c" + std::to_string(k) +
                 (descending ? " DESC NULLS LAST" : " NULLS FIRST");
    return order;
}

// The SQL of the view's M4 rows of series s (c1 is 1), each with its column, X, Y and place:
// g, one pass over the view's rows, gives each column's first and last X, lowest and highest Y and
// rows; the first and last row are those of the first and last X, ties broken by the row order; the lowest and highest stand at
// the first X, as every X of a column draws at the same pixel column. Then the row before and
// the row after the columns. Bound k is parameter k + 1.
// NOTE: b is not materialized: it is read once by g and looked into by X, never copied.
static std::string ViewQuery(const DbSourceRecord& source, int16_t s, const ColumnBoundsRecord& bounds) {
    const uint8_t engine = source.Engine;
    const std::string y = "c" + std::to_string(s);
    const std::string base = "WITH b AS NOT MATERIALIZED (" + source.Base + ")";
    if (bounds.Low.empty())
        return base + " " + NeighbourQuery(source, y, true, "");
    const size_t columns = bounds.ToEnd ? bounds.Low.size() : bounds.Low.size() - 1;
    const std::string g = "g AS (SELECT " + ColumnTree(engine, bounds, 0, columns) +
                          " AS col, min(cx) AS fx, max(cx) AS lx, min(" + y + ") AS ny, max(" + y +
                          ") AS xy, count(*) AS n FROM b WHERE " + ViewFilter(engine, bounds) + " AND " + y +
                          " IS NOT NULL GROUP BY 1)";
    // NOTE: a column of one row gives one point: a line of no length would set its pixel, which the
    // row alone never sets.
    const std::string inside = " UNION ALL SELECT col, fx, ny, 1 FROM g WHERE n > 1"
                               " UNION ALL SELECT col, fx, xy, 1 FROM g WHERE n > 1 UNION ALL " +
                               NeighbourQuery(source, y, true, "cx < " + ParamMark(engine, 1) + " AND ");
    std::string sql;
    if (source.XKind != DbTimeColumn) {
        // NOTE: the ends are found row by row of g, a lookup of one X each through the index on X where
        // there is one: a planner that joined g to b whole would read every row again.
        const std::string first = "(SELECT b." + y + " FROM b WHERE b.cx = g.fx AND b." + y +
                                  " IS NOT NULL ORDER BY " + TieOrder(source, false) + " LIMIT 1)";
        const std::string last = "(SELECT b." + y + " FROM b WHERE b.cx = g.lx AND b." + y +
                                 " IS NOT NULL ORDER BY " + TieOrder(source, true) + " LIMIT 1)";
        sql = base + ", " + g + " SELECT col, fx, " + first + ", 0 FROM g UNION ALL SELECT col, lx, " + last +
              ", 2 FROM g WHERE n > 1" + inside;
    } else {
        // A time X is an expression no index holds: the ends are joined over the view's rows once.
        // NOTE: SQLite's CROSS JOIN keeps b the outer loop: its planner would otherwise read all of b
        // again for each row of g (1M rows: a minute, not two seconds).
        const std::string join = engine == SqliteEngine ? " CROSS JOIN g" : " JOIN g";
        const std::string view = " WHERE " + ViewFilter(engine, bounds) + " AND b." + y + " IS NOT NULL";
        const std::string ends =
            "e AS (SELECT g.col AS col, g.fx AS px, b." + y + " AS py, 0 AS place, ROW_NUMBER() OVER (PARTITION BY " +
            "g.col ORDER BY " + TieOrder(source, false) + ") AS r FROM b" + join + " ON b.cx = g.fx" + view +
            " UNION ALL SELECT g.col, g.lx, b." + y + ", 2, ROW_NUMBER() OVER (PARTITION BY g.col ORDER BY " +
            TieOrder(source, true) + ") FROM b" + join + " ON b.cx = g.lx" + view + " AND g.n > 1)";
        sql = base + ", " + g + ", " + ends + " SELECT col, px, py, place FROM e WHERE r = 1" + inside;
    }
    if (!bounds.ToEnd)
        sql += " UNION ALL " +
               NeighbourQuery(source, y, false, "cx >= " + ParamMark(engine, int(bounds.Low.size())) + " AND ");
    return sql;
}

// The tuple the rows are ordered by: X, then each Y (a missing one first, as ClickHouse orders a
// NULL below every value).
static std::string OrderTuple(const DbSourceRecord& source) {
    std::string order = "tuple(cx";
    for (int16_t k = 1; k <= source.SeriesCount; ++k)
        order += ", c" + std::to_string(k);
    return order + ")";
}

// A point's X and Y in ClickHouse's answer.
static std::string PointFields(const std::string& point) {
    return "tupleElement(" + point + ", 1), tupleElement(" + point + ", 2)";
}

// ClickHouse's row nearest the columns on one side, as a row of ClickHouseViewQuery's form.
static std::string ClickHouseNeighbour(const DbSourceRecord& source, const std::string& y, bool left,
                                       const std::string& condition) {
    const std::string n = PointFields("n");
    return "SELECT toInt64(" + std::to_string(left ? LeftNeighbourColumn : RightNeighbourColumn) + ") AS col, " + n +
           ", " + n + ", " + n + ", " + n + ", toUInt64(1) AS rows FROM (SELECT " + (left ? "argMax" : "argMin") + "(tuple(cx, " + y +
           "), " + OrderTuple(source) + ") AS n, count() AS k FROM (" + source.Base + ") WHERE " + condition +
           " AND isNotNull(" + y + ")) WHERE k > 0";
}

// ClickHouse's M4 rows of series s: one row a column of its first, lowest, highest and last point
// (argMin and argMax, which an old server has: no window functions), then the neighbours alike.
static std::string ClickHouseViewQuery(const DbSourceRecord& source, int16_t s, const ColumnBoundsRecord& bounds) {
    const uint8_t engine = source.Engine;
    const std::string y = "c" + std::to_string(s), point = "tuple(cx, " + y + ")";
    if (bounds.Low.empty())
        return ClickHouseNeighbour(source, y, true, "1");
    const size_t columns = bounds.ToEnd ? bounds.Low.size() : bounds.Low.size() - 1;
    std::string names = "cx";
    for (int16_t k = 1; k <= source.SeriesCount; ++k)
        names += ", c" + std::to_string(k);
    std::string sql = "SELECT toInt64(col) AS col, " + PointFields("f") + ", " + PointFields("lo") + ", " +
                      PointFields("hi") + ", " + PointFields("l") + ", rows FROM (SELECT col, count() AS rows, argMin(" +
                      point + ", " +
                      OrderTuple(source) + ") AS f, argMin(" + point + ", " + y + ") AS lo, argMax(" + point + ", " +
                      y + ") AS hi, argMax(" + point + ", " + OrderTuple(source) + ") AS l FROM (SELECT " + names +
                      ", " + ColumnTree(engine, bounds, 0, columns) + " AS col FROM (" + source.Base + ") WHERE " +
                      ViewFilter(engine, bounds) + " AND isNotNull(" + y + ")) GROUP BY col) UNION ALL " +
                      ClickHouseNeighbour(source, y, true, "cx < " + ParamMark(engine, 1));
    if (!bounds.ToEnd)
        sql += " UNION ALL " +
               ClickHouseNeighbour(source, y, false, "cx >= " + ParamMark(engine, int(bounds.Low.size())));
    return sql;
}

// One picked row: its column, place, X and Y.
struct PickedRow {
    int Column;
    int Place;  // a PickPlace
    double X, Y;
};

bool FetchViewPoints(DbSourceRecord* source, int16_t series, const ColumnBoundsRecord& bounds, DbViewPoints* out,
                     std::string* error) {
    out->X.clear();
    out->Y.clear();
    out->RowsFetched = 0;
    DbRows rows;
    const bool clickHouse = source->Engine == ClickHouseEngine;
    const std::string sql = clickHouse ? ClickHouseViewQuery(*source, int16_t(series + 1), bounds)
                                       : ViewQuery(*source, int16_t(series + 1), bounds);
    if (!RunDbRows(source, sql, bounds.Low, &rows, error))
        return false;
    std::vector<PickedRow> picked;
    for (size_t k = 0; rows.Columns == 4 && k + 3 < rows.Values.size(); k += 4)
        picked.push_back({int(rows.Values[k]), int(rows.Values[k + 3]), rows.Values[k + 1], rows.Values[k + 2]});
    // ClickHouse answers a column in one row: its first, lowest, highest and last point, and its rows.
    // NOTE: a column of one row gives one point: a line of no length would set its pixel, which the
    // row alone never sets; of two rows or more, every point lies on the column's upright line.
    for (size_t k = 0; rows.Columns == 10 && k + 9 < rows.Values.size(); k += 10) {
        const int column = int(rows.Values[k]);
        const int places[4] = {FirstOfColumn, InsideColumn, InsideColumn, LastOfColumn};
        const int points = rows.Values[k + 9] > 1 ? 4 : 1;
        for (int p = 0; p < points; ++p)
            picked.push_back({column, places[p], rows.Values[k + 1 + 2 * p], rows.Values[k + 2 + 2 * p]});
    }
    // Within a column the first row leads and the last ends; the lowest and the highest between
    // them may stand in either order, as both lie on the column's one upright line.
    std::stable_sort(picked.begin(), picked.end(), [](const PickedRow& a, const PickedRow& b) {
        return a.Column != b.Column ? a.Column < b.Column : a.Place < b.Place;
    });
    for (const PickedRow& row : picked) {
        out->X.push_back(WorldXOf(bounds, row.X));
        out->Y.push_back(static_cast<float>(row.Y));
    }
    out->RowsFetched = picked.size();
    return true;
}

bool FetchRowsBetween(DbSourceRecord* source, int16_t series, const ColumnBoundsRecord& bounds, size_t limit,
                      DbViewPoints* out, std::string* error) {
    out->X.clear();
    out->Y.clear();
    out->RowsFetched = 0;
    if (bounds.Low.empty())
        return true;
    const std::string y = "c" + std::to_string(series + 1);
    const std::string sql = "SELECT cx, " + y + " FROM (" + source->Base + ") AS b WHERE " +
                            ViewFilter(source->Engine, bounds) + " AND " + y + " IS NOT NULL ORDER BY " +
                            RowOrder(*source, false) + " LIMIT " + std::to_string(limit + 1);
    DbRows rows;
    std::vector<double> params = bounds.Low;
    if (!RunDbRows(source, sql, params, &rows, error))
        return false;
    const size_t count = rows.Columns == 2 ? rows.Values.size() / 2 : 0;
    out->RowsFetched = count;
    if (count > limit)
        return false;
    for (size_t k = 0; k < count; ++k) {
        out->X.push_back(WorldXOf(bounds, rows.Values[2 * k]));
        out->Y.push_back(static_cast<float>(rows.Values[2 * k + 1]));
    }
    return true;
}
