// Database sources in the engines' common SQL: the source's name, its
// columns checked and quoted, the SQL of its rows, its extremes, and the rows
// near a view for its symbols; each view's M4 query is in
// source/view_queries.cpp. The engines' own calls are in source/db_sqlite.cpp,
// source/db_postgres.cpp and source/db_clickhouse.cpp. Rests on the engines
// (source/db_engines.h), the column bounds and the view queries.
#include "source/db_source.h"
#include <algorithm>
#include <cmath>
#include <cstring>
#include "source/db_engines.h"
#include "source/sqlite_view.h"
#include "source/view_queries.h"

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
    case SqliteEngine:
        return OpenSqlite(request.Source + 7, &source->Handle, error) && RegisterSqliteView(source->Handle, error);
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
    ForgetKeptViewPoints();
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
    // NOTE: ClickHouse's base always ends in its WHERE, so that a view's filter on X is added to it
    // (ClickHouseWhere): a filter outside the base's subquery would not reach the table's key.
    const std::string where = request.Where ? std::string(" WHERE (") + request.Where + ")"
                                            : (engine == ClickHouseEngine ? " WHERE 1" : "");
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
            source->BaseFromAt = source->Base.size();
            source->Base += " FROM (" + query + ")" + where;
        } else {
            source->Base = "WITH curview_query(" + names + ") AS (" + query + ") SELECT " + XExpression(engine, columns[0], "cx") +
                           " AS cx" + names.substr(2) + " FROM curview_query" + where;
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
    source->BaseFromAt = source->Base.size();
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
    ForgetKeptViewPoints();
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
