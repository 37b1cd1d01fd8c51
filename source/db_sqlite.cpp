// The SQLite engine through libsqlite3: the file opened read-only with the
// time function added (source/sqlite_time.h), a query's columns and their
// kinds from their declared types and, for a column of text or of no type,
// from its first rows, and a query run with double parameters into rows of
// doubles. Rests on libsqlite3, the SQLite times and the source's records.
#include "source/db_engines.h"
#include <sqlite3.h>
#include <atomic>
#include <cctype>
#include "source/sqlite_time.h"

// ---- Constants ----------------------------------------------------------

constexpr int CancelLookInstructions = 1000;  // virtual machine steps between looks at a cancel
constexpr int KindSampleRows = 64;            // first rows a column's values may tell it holds times

// ---- Records ------------------------------------------------------------

// One SQLite connection and what its time function noted.
struct SqliteRecord {
    sqlite3* Db = nullptr;             // the connection, owned, null
    std::atomic<uint8_t> AnyZoned{0};  // 1 once curview_time read a time with its offset or a number, 0
};

// ---- Operations ---------------------------------------------------------

// The connection of a handle.
static sqlite3* DbOf(void* handle) { return static_cast<SqliteRecord*>(handle)->Db; }

sqlite3* SqliteConnectionOf(void* handle) { return DbOf(handle); }

void CancelSqlite(void* handle) { sqlite3_interrupt(DbOf(handle)); }

// Ends the statement running once a cancel was asked for.
// NOTE: besides sqlite3_interrupt, which misses a statement not yet started when it is called.
static int StopWhenCancelled(void*) { return DbQueryCancelled.load() ? 1 : 0; }

// NOTE: read-only always: the viewer never writes, and a --query then cannot either.
bool OpenSqlite(const char* path, void** handle, std::string* error) {
    sqlite3* db = nullptr;
    const int status = sqlite3_open_v2(path, &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr);
    if (status != SQLITE_OK) {
        *error = db ? sqlite3_errmsg(db) : sqlite3_errstr(status);
        sqlite3_close(db);
        return false;
    }
    // A file that is no database is told at the first read, not at the opening.
    SqliteRecord* record = new SqliteRecord;
    record->Db = db;
    bool opened = sqlite3_exec(db, "SELECT count(*) FROM sqlite_schema", nullptr, nullptr, nullptr) == SQLITE_OK;
    if (!opened)
        *error = sqlite3_errmsg(db);
    opened = opened && AddSqliteTimeFunction(db, &record->AnyZoned, error);
    if (!opened) {
        sqlite3_close(db);
        delete record;
        return false;
    }
    *handle = record;
    return true;
}

void CloseSqlite(void* handle) {
    sqlite3_close(DbOf(handle));
    delete static_cast<SqliteRecord*>(handle);
}

uint8_t SqliteTimesZoned(void* handle) { return static_cast<SqliteRecord*>(handle)->AnyZoned.load(); }

// The kind of a column by its declared type, by SQLite's own rules of affinity, times first; a
// column of an expression (no declared type) is taken for numbers.
static uint8_t KindOfDeclaredType(const char* declared) {
    if (!declared)
        return DbNumberColumn;
    std::string type;
    for (const char* c = declared; *c; ++c)
        type += char(std::toupper(static_cast<unsigned char>(*c)));
    if (type.find("DATE") != std::string::npos || type.find("TIME") != std::string::npos)
        return DbTimeColumn;
    if (type.find("INT") != std::string::npos)
        return DbNumberColumn;
    if (type.find("CHAR") != std::string::npos || type.find("CLOB") != std::string::npos ||
        type.find("TEXT") != std::string::npos || type.find("BLOB") != std::string::npos)
        return DbOtherColumn;
    return DbNumberColumn;
}

// Prepares sql; false with the reason.
static sqlite3_stmt* PrepareSqlite(sqlite3* db, const std::string& sql, std::string* error) {
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, sql.c_str(), int(sql.size()), &statement, nullptr) != SQLITE_OK) {
        *error = sqlite3_errmsg(db);
        sqlite3_finalize(statement);
        return nullptr;
    }
    return statement;
}

// True when a column of this declared type may be told a time column by its values: one of text,
// or of no type (an expression of a query).
static bool KindByValues(const char* declared) {
    return !declared || !*declared || KindOfDeclaredType(declared) == DbOtherColumn;
}

// Counts, for each candidate column, its first rows' values that are not NULL (seen) and of them
// the text times (times).
static void CountTextTimes(sqlite3_stmt* statement, std::vector<int>* times, std::vector<int>* seen,
                           const std::vector<uint8_t>& candidate) {
    while (sqlite3_step(statement) == SQLITE_ROW) {
        for (size_t k = 0; k < candidate.size(); ++k) {
            sqlite3_value* value = sqlite3_column_value(statement, int(k));
            if (!candidate[k] || sqlite3_value_type(value) == SQLITE_NULL)
                continue;
            int64_t micros = 0;
            uint8_t zoned = 0;
            const bool time = sqlite3_value_type(value) == SQLITE_TEXT && ReadSqliteTimeValue(value, &micros, &zoned);
            (*times)[k] += time ? 1 : 0;
            (*seen)[k] += 1;
        }
    }
}

// NOTE: a column declared DATE, TIME, DATETIME or TIMESTAMP holds times by its type; one of text or
// of no type holds times when its first rows' values that are not NULL are text times at least as
// often as not, as a table's column is told by its fields: a column of numbers, declared or not,
// stays a column of numbers.
bool DescribeSqlite(void* handle, const std::string& sql, std::vector<DbColumn>* columns, std::string* error) {
    sqlite3* db = DbOf(handle);
    sqlite3_stmt* statement = PrepareSqlite(db, sql + " LIMIT " + std::to_string(KindSampleRows), error);
    if (!statement)
        return false;
    columns->clear();
    std::vector<uint8_t> candidate;
    bool sample = false;
    for (int k = 0; k < sqlite3_column_count(statement); ++k) {
        const char* declared = sqlite3_column_decltype(statement, k);
        columns->push_back({sqlite3_column_name(statement, k), KindOfDeclaredType(declared), declared ? declared : ""});
        candidate.push_back(KindByValues(declared) ? 1 : 0);
        sample = sample || candidate.back();
    }
    std::vector<int> times(columns->size(), 0), seen(columns->size(), 0);
    if (sample) {
        sqlite3_progress_handler(db, CancelLookInstructions, StopWhenCancelled, nullptr);
        CountTextTimes(statement, &times, &seen, candidate);
    }
    for (size_t k = 0; k < columns->size(); ++k)
        if (seen[k] > 0 && 2 * times[k] >= seen[k])
            (*columns)[k].Kind = DbTimeColumn;
    sqlite3_finalize(statement);
    return true;
}

// NOTE: only as many parameters are bound as the statement has: the filter of a view that reaches
// the screen's right edge uses only the first bound.
bool RunSqlite(void* handle, const std::string& sql, const std::vector<double>& params, DbRows* rows,
               std::string* error) {
    sqlite3* db = DbOf(handle);
    sqlite3_stmt* statement = PrepareSqlite(db, sql, error);
    if (!statement)
        return false;
    const int bound = sqlite3_bind_parameter_count(statement);
    for (int k = 0; k < bound && size_t(k) < params.size(); ++k)
        sqlite3_bind_double(statement, k + 1, params[size_t(k)]);
    rows->Columns = sqlite3_column_count(statement);
    sqlite3_progress_handler(db, CancelLookInstructions, StopWhenCancelled, nullptr);
    int status;
    while ((status = sqlite3_step(statement)) == SQLITE_ROW) {
        for (int k = 0; k < rows->Columns; ++k) {
            const bool null = sqlite3_column_type(statement, k) == SQLITE_NULL;
            rows->Values.push_back(null ? 0.0 : sqlite3_column_double(statement, k));
            rows->Null.push_back(null ? 1 : 0);
        }
    }
    if (status != SQLITE_DONE)
        *error = sqlite3_errmsg(db);
    sqlite3_finalize(statement);
    return status == SQLITE_DONE;
}
