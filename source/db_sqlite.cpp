// The SQLite engine through libsqlite3: the file opened read-only, a query's
// columns and their kinds from their declared types, and a query run with
// double parameters into rows of doubles. Rests on libsqlite3 and the
// source's records.
#include "source/db_engines.h"
#include <sqlite3.h>
#include <cctype>

// ---- Constants ----------------------------------------------------------

constexpr int CancelLookInstructions = 1000;  // virtual machine steps between looks at a cancel

// ---- Operations ---------------------------------------------------------

void CancelSqlite(void* handle) { sqlite3_interrupt(static_cast<sqlite3*>(handle)); }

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
    if (sqlite3_exec(db, "SELECT count(*) FROM sqlite_schema", nullptr, nullptr, nullptr) != SQLITE_OK) {
        *error = sqlite3_errmsg(db);
        sqlite3_close(db);
        return false;
    }
    *handle = db;
    return true;
}

void CloseSqlite(void* handle) { sqlite3_close(static_cast<sqlite3*>(handle)); }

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

bool DescribeSqlite(void* handle, const std::string& sql, std::vector<DbColumn>* columns, std::string* error) {
    sqlite3* db = static_cast<sqlite3*>(handle);
    sqlite3_stmt* statement = PrepareSqlite(db, sql, error);
    if (!statement)
        return false;
    columns->clear();
    for (int k = 0; k < sqlite3_column_count(statement); ++k)
        columns->push_back({sqlite3_column_name(statement, k), KindOfDeclaredType(sqlite3_column_decltype(statement, k)),
                            sqlite3_column_decltype(statement, k) ? sqlite3_column_decltype(statement, k) : ""});
    sqlite3_finalize(statement);
    return true;
}

// NOTE: only as many parameters are bound as the statement has: the filter of a view that reaches
// the screen's right edge uses only the first bound.
bool RunSqlite(void* handle, const std::string& sql, const std::vector<double>& params, DbRows* rows,
               std::string* error) {
    sqlite3* db = static_cast<sqlite3*>(handle);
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
