// The engines behind the database sources, each through its own library:
// SQLite (libsqlite3), PostgreSQL (libpq), ClickHouse (HTTP through libcurl). Each opens a connection, names the
// columns and kinds of a query, and runs a query with double parameters into
// rows of doubles. An engine not built answers that it is not. Rests on the
// source's records (source/db_source.h).
#pragma once
#include <string>
#include <vector>
#include "source/db_source.h"

struct sqlite3;  // an SQLite connection (sqlite3.h)

// ---- Constants ----------------------------------------------------------

// The SQL function an SQLite connection is given that reads a value as a time (source/sqlite_time.h).
constexpr const char* SqliteTimeFunction = "curview_time";

// ---- Records ------------------------------------------------------------

// Where a ClickHouse source is asked.
struct ClickHouseAddress {
    std::string Url;              // http[s]://HOST:PORT/?readonly=1&database=DB, empty
    std::string User;             // the user, empty: the server's default
    std::string Password;         // the password, empty
    std::string CaFile;           // the CA certificates that verify an HTTPS peer, empty: the system's
    std::string CertificateFile;  // the client's certificate (PEM) shown to the server, empty: none
    std::string KeyFile;          // its private key (PEM), empty: in the certificate's file or none
};

// ---- Operations ---------------------------------------------------------

// Opens the SQLite file path read-only into *handle; false with the reason in error.
bool OpenSqlite(const char* path, void** handle, std::string* error);
// Closes an SQLite connection.
void CloseSqlite(void* handle);
// The sqlite3 connection of a handle, for the functions registered on it.
sqlite3* SqliteConnectionOf(void* handle);
// The columns of the rows of sql (a SELECT without a LIMIT) with their kinds, from their declared
// types and, for text or no type, their first rows' values; false with the reason.
bool DescribeSqlite(void* handle, const std::string& sql, std::vector<DbColumn>* columns, std::string* error);
// Runs sql with params bound to ?1, ?2, ... into rows; false with the reason in error.
bool RunSqlite(void* handle, const std::string& sql, const std::vector<double>& params, DbRows* rows,
               std::string* error);
// Interrupts the query running on an SQLite connection; safe from any thread.
void CancelSqlite(void* handle);
// 1 when a time X read so far named its offset or was a number (an instant), else 0.
uint8_t SqliteTimesZoned(void* handle);

// Connects to the PostgreSQL server the connection string or URI names, in read-only transactions,
// into *handle; false with the reason in error (libpq's, which names no password).
bool OpenPostgres(const char* conninfo, void** handle, std::string* error);
// Closes a PostgreSQL connection.
void ClosePostgres(void* handle);
// The columns of sql's result with their kinds, from their types; false with the reason.
bool DescribePostgres(void* handle, const std::string& sql, std::vector<DbColumn>* columns, std::string* error);
// Runs sql with params bound to $1, $2, ... into rows; false with the reason in error.
bool RunPostgres(void* handle, const std::string& sql, const std::vector<double>& params, DbRows* rows,
                 std::string* error);
// A handle that asks the server to cancel the connection's running query, made while no query runs.
void* MakePostgresCanceller(void* handle);
// Asks the server to cancel the query running under canceller's connection; safe from any thread.
void CancelPostgres(void* canceller);
// Frees a canceller of MakePostgresCanceller.
void FreePostgresCanceller(void* canceller);

// Reads clickhouse://[USER[:PASSWORD]@]HOST[:PORT]/DATABASE (HTTP, port 8123 by default) or
// clickhouses://...[?cacert=PATH&cert=PATH&key=PATH] (HTTPS, port 8443, the CA file and the
// client's certificate and key named) into address; false with the reason (no password in it).
bool ReadClickHouseUri(const char* uri, ClickHouseAddress* address, std::string* error);
// Opens a ClickHouse source (ReadClickHouseUri) over its HTTP or HTTPS interface with the setting
// readonly, and checks that the server answers; false with the reason.
bool OpenClickHouse(const char* uri, void** handle, std::string* error);
// Closes a ClickHouse source.
void CloseClickHouse(void* handle);
// The columns of sql's result with their kinds, from their types; false with the reason.
bool DescribeClickHouse(void* handle, const std::string& sql, std::vector<DbColumn>* columns, std::string* error);
// Runs sql, each ClickHouseParam(n) in it replaced by the exact double params[n - 1], into rows;
// false with the reason in error.
bool RunClickHouse(void* handle, const std::string& sql, const std::vector<double>& params, DbRows* rows,
                   std::string* error);
// The placeholder of parameter n (from 1) in ClickHouse SQL, which RunClickHouse replaces.
std::string ClickHouseParam(int n);
