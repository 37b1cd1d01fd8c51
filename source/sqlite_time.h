// Times in an SQLite column: which values of it are times and their exact
// microseconds, and the SQL function curview_time(v) that turns a value into
// them inside the engine, so that the engine compares whole microseconds
// with the column bounds as it does a PostgreSQL timestamp's.
//
// SQLite has no time type; it keeps a time in one of three storage classes,
// each read here as SQLite's own date functions read it:
//  1. TEXT in the ISO 8601 form of a table's time fields (input/time_fields.h):
//     2024-03-01, 2024-03-01 12:00, 2024-03-01T12:00:00.250Z,
//     2024-03-01 12:00:00+01:00; blanks around it are trimmed, as a table's
//     reader trims a field. A time with its offset is an instant (Zoned),
//     one without it is shown as written.
//  2. A number from 0 up to 5373484.5 (exclusive): a Julian day number, as
//     julianday() gives it, an instant in UTC.
//  3. Any other number: Unix seconds, a fraction allowed, an instant in UTC.
// NOTE: 2 and 3 are SQLite's own rule for a number of either kind (its date
// modifier 'auto'), not the storage class: a column of NUMERIC affinity (one
// declared DATETIME) keeps a Julian day of a whole number as an INTEGER.
// A number is read to its nearest microsecond; a Julian day as a double is
// itself only exact to some tens of microseconds near today.
// Every other value, and a time outside the years 1 to 9999, is no time: the
// function answers NULL, and the row is left out as a row of a missing X.
// Rests on the time fields' grammar (input/time_fields.h) and libsqlite3.
#pragma once
#include <sqlite3.h>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>

// ---- Constants ----------------------------------------------------------

constexpr double JulianDaysBelow = 5373484.5;   // numbers in [0, this) are Julian days
constexpr double JulianDayOfEpoch = 2440587.5;  // 1970-01-01 00:00:00 UTC as a Julian day

// ---- Operations ---------------------------------------------------------

// Reads text[0..size), trimmed, as an ISO 8601 time: its microseconds and whether it named an
// offset. False, both untouched, when it is no time.
bool ReadSqliteTimeText(const char* text, size_t size, int64_t* micros, uint8_t* zoned);
// Reads a REAL as a Julian day or Unix seconds, to its nearest microsecond. False, micros
// untouched, when it is no time of the years 1 to 9999.
bool ReadSqliteTimeReal(double value, int64_t* micros);
// Reads an INTEGER as a Julian day or, exactly, Unix seconds. False, micros untouched, when it is
// no time of the years 1 to 9999.
bool ReadSqliteTimeInteger(int64_t value, int64_t* micros);
// Reads an SQLite value of any storage class as a time. False, both untouched, when it is none.
bool ReadSqliteTimeValue(sqlite3_value* value, int64_t* micros, uint8_t* zoned);
// Adds curview_time(v) (SqliteTimeFunction, source/db_engines.h) to the connection: v's time in microseconds from 1970 (an INTEGER), or
// NULL. Each zoned time it reads sets *anyZoned to 1 (from the thread that runs the query). False with the reason in error.
bool AddSqliteTimeFunction(sqlite3* db, std::atomic<uint8_t>* anyZoned, std::string* error);
