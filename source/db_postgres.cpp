// The PostgreSQL engine through libpq: a connection by its connection string
// or URI (with ~/.pgpass and PGPASSWORD as libpq reads them), every statement
// in a read-only transaction, a query's columns and kinds from their types,
// and a query run with double parameters, sent as text that reads back
// exactly, into rows of doubles. Rests on libpq and the source's records.
#include "source/db_engines.h"
#include <libpq-fe.h>
#include <cstdio>
#include <cstdlib>

// ---- Constants ----------------------------------------------------------

// The type numbers of the server's built-in types the kinds are told by.
constexpr Oid BoolType = 16, Int8Type = 20, Int2Type = 21, Int4Type = 23, OidType = 26, Float4Type = 700,
              Float8Type = 701, NumericType = 1700, DateType = 1082, TimestampType = 1114, TimestampZoneType = 1184;

// ---- Operations ---------------------------------------------------------

// libpq's message without its last line feed.
static std::string PostgresMessage(const char* message) {
    std::string text = message ? message : "";
    while (!text.empty() && (text.back() == '\n' || text.back() == ' '))
        text.pop_back();
    const size_t feed = text.find('\n');
    return feed == std::string::npos ? text : text.substr(0, feed);
}

// NOTE: read-only for every transaction of the session: a --query is the user's own SQL, run as
// given, and cannot write.
bool OpenPostgres(const char* conninfo, void** handle, std::string* error) {
    PGconn* connection = PQconnectdb(conninfo);
    if (!connection || PQstatus(connection) != CONNECTION_OK) {
        *error = connection ? PostgresMessage(PQerrorMessage(connection)) : "out of memory";
        PQfinish(connection);
        return false;
    }
    // The server's notices are no lines of the viewer's.
    PQsetNoticeProcessor(connection, [](void*, const char*) {}, nullptr);
    PGresult* result = PQexec(connection, "SET SESSION CHARACTERISTICS AS TRANSACTION READ ONLY");
    const bool set = PQresultStatus(result) == PGRES_COMMAND_OK;
    if (!set)
        *error = PostgresMessage(PQerrorMessage(connection));
    PQclear(result);
    if (!set) {
        PQfinish(connection);
        return false;
    }
    *handle = connection;
    return true;
}

void ClosePostgres(void* handle) { PQfinish(static_cast<PGconn*>(handle)); }

void* MakePostgresCanceller(void* handle) { return PQgetCancel(static_cast<PGconn*>(handle)); }

// NOTE: PQcancel with its own PGcancel is thread-safe, unlike PQrequestCancel; the server's answer
// (too late, nothing running) is no matter: the query's own result says how it ended.
void CancelPostgres(void* canceller) {
    char reason[256];
    if (canceller)
        PQcancel(static_cast<PGcancel*>(canceller), reason, int(sizeof reason));
}

void FreePostgresCanceller(void* canceller) {
    if (canceller)
        PQfreeCancel(static_cast<PGcancel*>(canceller));
}

// The kind of a column by its type.
static uint8_t KindOfType(Oid type) {
    switch (type) {
    case BoolType: case Int8Type: case Int2Type: case Int4Type: case OidType: case Float4Type: case Float8Type:
    case NumericType: return DbNumberColumn;
    case DateType: case TimestampType: case TimestampZoneType: return DbTimeColumn;
    default: return DbOtherColumn;
    }
}

// The name of a time type, which tells how its X are read; empty for the others.
static std::string TypeNameOf(Oid type) {
    switch (type) {
    case DateType: return "date";
    case TimestampType: return "timestamp";
    case TimestampZoneType: return "timestamptz";
    default: return "";
    }
}

// Runs sql with params as float8 into a result; null with the reason in error.
static PGresult* ExecPostgres(PGconn* connection, const std::string& sql, const std::vector<double>& params,
                              std::string* error) {
    std::vector<std::string> texts(params.size());
    std::vector<const char*> values(params.size());
    std::vector<Oid> types(params.size(), Float8Type);
    for (size_t k = 0; k < params.size(); ++k) {
        char text[40];
        std::snprintf(text, sizeof text, "%.17g", params[k]);
        texts[k] = text;
        values[k] = texts[k].c_str();
    }
    PGresult* result = PQexecParams(connection, sql.c_str(), int(params.size()), types.data(), values.data(),
                                    nullptr, nullptr, 0);
    if (PQresultStatus(result) != PGRES_TUPLES_OK) {
        *error = PostgresMessage(PQerrorMessage(connection));
        PQclear(result);
        return nullptr;
    }
    return result;
}

bool DescribePostgres(void* handle, const std::string& sql, std::vector<DbColumn>* columns, std::string* error) {
    PGresult* result = ExecPostgres(static_cast<PGconn*>(handle), sql, {}, error);
    if (!result)
        return false;
    columns->clear();
    for (int k = 0; k < PQnfields(result); ++k)
        columns->push_back({PQfname(result, k), KindOfType(PQftype(result, k)), TypeNameOf(PQftype(result, k))});
    PQclear(result);
    return true;
}

// NOTE: values come as text: float8's is the shortest that reads back to the same double, and a
// numeric's its exact decimal, which strtod rounds once, as a table's reader would.
bool RunPostgres(void* handle, const std::string& sql, const std::vector<double>& params, DbRows* rows,
                 std::string* error) {
    PGresult* result = ExecPostgres(static_cast<PGconn*>(handle), sql, params, error);
    if (!result)
        return false;
    rows->Columns = PQnfields(result);
    const int count = PQntuples(result);
    for (int row = 0; row < count; ++row) {
        for (int k = 0; k < rows->Columns; ++k) {
            const bool null = PQgetisnull(result, row, k) != 0;
            rows->Values.push_back(null ? 0.0 : std::strtod(PQgetvalue(result, row, k), nullptr));
            rows->Null.push_back(null ? 1 : 0);
        }
    }
    PQclear(result);
    return true;
}
