// Database sources: a table or a query of an engine named in place of a file
// (sqlite:PATH, postgresql://..., clickhouse[s]://HOST[:PORT]/DATABASE), opened
// once, checked for its table and columns, measured for the full scale, and
// asked for each view only the rows that draw it: per pixel column of the
// plot area and per series the first, last, lowest and highest row, and the
// nearest row outside the view on each side (the M4 reduction, computed by
// the engine). The program finds each column's X bounds in its own arithmetic
// (source/column_bounds.h); the engine only compares X with them.
// NOTE: rows are in the order of X, ties broken by the Y columns in the order
// named (a missing value first), so that every engine gives the same picture.
// NOTE: a missing Y (NULL) is no point of its series: the series' line goes
// on from the row before to the row after, as if the row held only the others.
// NOTE: the address is never shown: messages name the source with its
// password left out (ShownSourceName).
// Rests on the viewer's sizes (app/constants.h), the column bounds, and the
// engines' own libraries, each built only where it was found.
#pragma once
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>
#include "app/constants.h"
#include "source/column_bounds.h"

// ---- Records ------------------------------------------------------------

// The engine a source names.
enum DbEngine : uint8_t { NoDbEngine = 0, SqliteEngine = 1, PostgresEngine = 2, ClickHouseEngine = 3 };

// What the program asks of a database source, built once from its command line.
struct DbRequest {
    const char* Source = nullptr;    // the source as named, null
    const char* Table = nullptr;     // --table NAME, null
    const char* XColumn = nullptr;   // -x COLUMN, null: the table's first column
    const char* YColumns = nullptr;  // -y COLUMNS, comma list, null: up to six number columns after X
    const char* Where = nullptr;     // --where CONDITION, the user's own SQL, null
    const char* Query = nullptr;     // --query SQL: X first, then the Y columns, null
};

// The kind of a column as the engine declares it.
enum DbColumnKind : uint8_t { DbNumberColumn = 0, DbTimeColumn = 1, DbOtherColumn = 2 };

// One column of the table or query as the engine names it.
struct DbColumn {
    std::string Name;  // as the engine names it, empty
    uint8_t Kind;      // a DbColumnKind, DbNumberColumn
    std::string Type;  // the engine's name of its type, empty
};

// Rows an engine answered: Columns values a row, each a double, with a flag for a missing one.
struct DbRows {
    int Columns = 0;             // values a row, 0
    std::vector<double> Values;  // row after row, empty
    std::vector<uint8_t> Null;   // 1 where the value is missing, as Values, empty
};

// An open source: its engine's handle, the rows it draws and their extremes.
struct DbSourceRecord {
    uint8_t Engine = NoDbEngine;     // a DbEngine, NoDbEngine: nothing open
    void* Handle = nullptr;          // the engine's connection, owned, null
    void* Canceller = nullptr;       // PostgreSQL's cancel handle of the connection, owned, null
    std::string Shown;               // the source as messages name it, password left out, empty
    std::string Base;                // engine-dialect SQL of the rows: their X as cx, Y as c1..cN, empty
    size_t BaseFromAt = 0;           // where Base's own FROM begins (after its columns), 0
    std::string Title;               // the table's name, or "query", empty
    std::string XName;               // the X column's name, empty
    uint8_t XKind = DbNumberColumn;  // the X column's DbColumnKind; with DbTimeColumn cx is microseconds
    uint8_t XZoned = 0;              // 1 when the X times are instants (a time with its zone), 0
    int16_t SeriesCount = 0;         // Y columns, 1 to 6 once open, 0
    std::string Names[MaxSeries];    // each Y column's name, empty
    double RowCount = 0;             // rows of the source, 0
    double XMin = 0, XMax = 0;       // smallest and largest X, 0
    double YMin[MaxSeries] = {};     // smallest Y of each series, NaN when it has none
    double YMax[MaxSeries] = {};     // largest Y of each series, NaN when it has none
};

// The points of one series the engine picked for a view, in drawing order.
struct DbViewPoints {
    std::vector<float> X;  // X of each point, empty
    std::vector<float> Y;  // Y of each, empty
    size_t RowsFetched = 0;  // rows the engine sent for them, 0
};

// ---- State --------------------------------------------------------------

// 1 while the query running is to stop: the engines look at it as they run (SQLite's progress
// handler, libcurl's transfer callback) and end the query with a failure. Set by CancelDbQuery.
extern std::atomic<uint8_t> DbQueryCancelled;

// ---- Operations ---------------------------------------------------------

// The engine a name names by its start (sqlite:, postgresql://, postgres://, clickhouse://,
// clickhouses://), or NoDbEngine.
uint8_t DbEngineOfName(const char* name);
// The source as messages may name it: a password in a URI or a password= setting replaced by ***.
std::string ShownSourceName(const char* name);
// name as an SQL identifier of the engine: in double quotes (back quotes for ClickHouse), each
// quote inside doubled or escaped.
std::string QuoteIdentifier(uint8_t engine, const std::string& name);
// Opens the source, checks its table and columns and measures its rows; false with the reason in
// error (no password in it), the source then closed.
bool OpenDbSource(const DbRequest& request, DbSourceRecord* source, std::string* error);
// Asks the query running on the source (on another thread) to stop: it then fails. Safe from any
// thread while another runs the source's queries.
void CancelDbQuery(DbSourceRecord* source);
// Lets queries run again after CancelDbQuery; called while none runs.
void AllowDbQueries();
// Closes the source and empties it.
void CloseDbSource(DbSourceRecord* source);
// Fills out with the view's M4 points of series (0-based) for the columns of bounds, the nearest
// row outside them on each side included; false with the reason in error.
bool FetchViewPoints(DbSourceRecord* source, int16_t series, const ColumnBoundsRecord& bounds, DbViewPoints* out,
                     std::string* error);
// The rows of series whose X lies in [low, high) of bounds (Low[0] and the last bound) when there are
// at most limit of them, in order, into out; false with out empty when there are more or on a failure
// (error then says why).
bool FetchRowsBetween(DbSourceRecord* source, int16_t series, const ColumnBoundsRecord& bounds, size_t limit,
                      DbViewPoints* out, std::string* error);
// The placeholder of parameter n (from 1) in the engine's SQL: ?n, or $n for PostgreSQL.
std::string ParamMark(uint8_t engine, int n);
// Runs sql, whose placeholders (ParamMark) stand for params, on the open source into rows; false
// with the reason in error.
bool RunDbRows(DbSourceRecord* source, const std::string& sql, const std::vector<double>& params, DbRows* rows,
               std::string* error);
