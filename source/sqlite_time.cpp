// Times in an SQLite column: the three storage classes read as microseconds,
// the text through the ISO form of the time fields, and the SQL function
// registered on a connection. Rests on input/time_fields.h and libsqlite3.
#include "source/sqlite_time.h"
#include <cmath>
#include "input/time_fields.h"
#include "source/db_engines.h"

// ---- Operations ---------------------------------------------------------

static bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

bool ReadSqliteTimeText(const char* text, size_t size, int64_t* micros, uint8_t* zoned) {
    while (size > 0 && IsBlank(*text)) {
        ++text;
        --size;
    }
    while (size > 0 && IsBlank(text[size - 1]))
        --size;
    return size > 0 && ReadTimeField(text, size, IsoTime, micros, zoned);
}

// The microseconds of whole units plus a fraction of one unit of unitMicros, the fraction to its
// nearest microsecond; false outside the years 1 to 9999.
// NOTE: the whole units and the fraction apart, so that the double's product rounds the fraction
// alone, never the count of microseconds, which a double cannot hold exactly beyond 2^53.
static bool MicrosOfUnits(double units, int64_t unitMicros, int64_t* micros) {
    const double whole = std::floor(units);
    const double fraction = units - whole;  // exact: both lie within one unit
    const int64_t count = int64_t(whole) * unitMicros + std::llround(fraction * double(unitMicros));
    if (count < EarliestTimeMicros || count > LatestTimeMicros)
        return false;
    *micros = count;
    return true;
}

bool ReadSqliteTimeReal(double value, int64_t* micros) {
    if (!std::isfinite(value))
        return false;
    if (value >= 0 && value < JulianDaysBelow)
        return MicrosOfUnits(value - JulianDayOfEpoch, MicrosPerDay, micros);
    // Far outside the years 1 to 9999 the whole seconds would not fit the count.
    if (std::fabs(value) > 1e12)
        return false;
    return MicrosOfUnits(value, MicrosPerSecond, micros);
}

bool ReadSqliteTimeInteger(int64_t value, int64_t* micros) {
    if (value >= 0 && double(value) < JulianDaysBelow)
        return ReadSqliteTimeReal(double(value), micros);
    if (value < EarliestTimeMicros / MicrosPerSecond || value > LatestTimeMicros / MicrosPerSecond)
        return false;
    *micros = value * MicrosPerSecond;
    return true;
}

bool ReadSqliteTimeValue(sqlite3_value* value, int64_t* micros, uint8_t* zoned) {
    switch (sqlite3_value_type(value)) {
    case SQLITE_INTEGER:
        if (!ReadSqliteTimeInteger(sqlite3_value_int64(value), micros))
            return false;
        *zoned = 1;
        return true;
    case SQLITE_FLOAT:
        if (!ReadSqliteTimeReal(sqlite3_value_double(value), micros))
            return false;
        *zoned = 1;
        return true;
    case SQLITE_TEXT: {
        const char* text = reinterpret_cast<const char*>(sqlite3_value_text(value));
        return text && ReadSqliteTimeText(text, size_t(sqlite3_value_bytes(value)), micros, zoned);
    }
    default: return false;
    }
}

// curview_time(v): v's microseconds, or NULL; a zoned time noted in the connection's flag.
static void TimeOfValue(sqlite3_context* context, int, sqlite3_value** values) {
    int64_t micros = 0;
    uint8_t zoned = 0;
    if (!ReadSqliteTimeValue(values[0], &micros, &zoned)) {
        sqlite3_result_null(context);
        return;
    }
    if (zoned)
        static_cast<std::atomic<uint8_t>*>(sqlite3_user_data(context))->store(1, std::memory_order_relaxed);
    sqlite3_result_int64(context, micros);
}

// NOTE: deterministic: a value always reads to the same time, so that the engine may take it as it
// takes a column (in an index on an expression, or out of a loop for a constant); the flag it sets
// is a note of what was read, never a part of its answer.
bool AddSqliteTimeFunction(sqlite3* db, std::atomic<uint8_t>* anyZoned, std::string* error) {
    const int flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS;
    if (sqlite3_create_function(db, SqliteTimeFunction, 1, flags, anyZoned, TimeOfValue, nullptr, nullptr) !=
        SQLITE_OK) {
        *error = sqlite3_errmsg(db);
        return false;
    }
    return true;
}
