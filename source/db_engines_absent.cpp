// The engines not built into this program: each answers that it is not, so
// that a source of it gives one line and the status of a file that cannot be
// opened. Rests on the engines' declarations (source/db_engines.h).
#include "source/db_engines.h"

// ---- Operations ---------------------------------------------------------

#ifndef CURVIEW_WITH_SQLITE
bool OpenSqlite(const char*, void**, std::string* error) {
    *error = "SQLite is not built into this program";
    return false;
}
void CloseSqlite(void*) {}
sqlite3* SqliteConnectionOf(void*) { return nullptr; }
bool DescribeSqlite(void*, const std::string&, std::vector<DbColumn>*, std::string* error) {
    *error = "SQLite is not built into this program";
    return false;
}
bool RunSqlite(void*, const std::string&, const std::vector<double>&, DbRows*, std::string* error) {
    *error = "SQLite is not built into this program";
    return false;
}
#endif

#ifndef CURVIEW_WITH_SQLITE
void CancelSqlite(void*) {}
uint8_t SqliteTimesZoned(void*) { return 0; }
#endif

#ifndef CURVIEW_WITH_POSTGRES
void* MakePostgresCanceller(void*) { return nullptr; }
void CancelPostgres(void*) {}
void FreePostgresCanceller(void*) {}
bool OpenPostgres(const char*, void**, std::string* error) {
    *error = "PostgreSQL is not built into this program";
    return false;
}
void ClosePostgres(void*) {}
bool DescribePostgres(void*, const std::string&, std::vector<DbColumn>*, std::string* error) {
    *error = "PostgreSQL is not built into this program";
    return false;
}
bool RunPostgres(void*, const std::string&, const std::vector<double>&, DbRows*, std::string* error) {
    *error = "PostgreSQL is not built into this program";
    return false;
}
#endif

#ifndef CURVIEW_WITH_CLICKHOUSE
bool OpenClickHouse(const char*, void**, std::string* error) {
    *error = "ClickHouse is not built into this program";
    return false;
}
void CloseClickHouse(void*) {}
bool DescribeClickHouse(void*, const std::string&, std::vector<DbColumn>*, std::string* error) {
    *error = "ClickHouse is not built into this program";
    return false;
}
bool RunClickHouse(void*, const std::string&, const std::vector<double>&, DbRows*, std::string* error) {
    *error = "ClickHouse is not built into this program";
    return false;
}
std::string ClickHouseParam(int n) { return "{curview_bound_" + std::to_string(n) + "}"; }
#endif
