// Calendar dates and times of day of instants held as 64-bit counts of
// microseconds from 1970-01-01 00:00:00 UTC (proleptic Gregorian, years 1 to
// 9999), in a display zone chosen once: UTC, or a zone of the system's time
// zone database; and the typed text of an instant. Rests on the date library
// (date/date.h for the calendar, date/tz.h for the zones).
#pragma once
#include <cstdint>

namespace date {
class time_zone;
}

// ---- Constants ----------------------------------------------------------

constexpr int64_t MicrosPerSecond = 1000000;
constexpr int64_t MicrosPerMinute = 60 * MicrosPerSecond;
constexpr int64_t MicrosPerHour = 60 * MicrosPerMinute;
constexpr int64_t MicrosPerDay = 24 * MicrosPerHour;
constexpr int64_t FirstCivilMicros = -62135596800LL * MicrosPerSecond;   // 0001-01-01 00:00:00 UTC
constexpr int64_t EndCivilMicros = 253402300800LL * MicrosPerSecond;     // 10000-01-01 00:00:00 UTC, excluded
constexpr int ZoneNameSize = 64;       // bytes of a zone's name, terminating zero included
constexpr int TimeBoundTextMax = 26;   // characters of the longest typed bound, YYYY-MM-DD hh:mm:ss.ffffff
constexpr int TimeTextSize = 32;       // bytes of a buffer for one instant's text, terminating zero included

// ---- Records ------------------------------------------------------------

// What choosing a display zone came to.
enum class ZoneStatus {
    Utc,       // UTC was asked for (empty, UTC, UTC0, GMT, GMT0, Etc/UTC, Z)
    Named,     // a zone of the database was found
    Unknown,   // the name is no zone of the database (or there is no database): UTC stands in
};

// The zone dates and times are shown and typed in.
struct DisplayZone {
    const date::time_zone* Zone;  // the zone of the database, null for UTC
    char Name[ZoneNameSize];      // the zone's name as found, "UTC"
};

// One instant as the display zone's wall clock shows it.
struct CivilTime {
    int Year;         // 1 to 9999, 1970
    int Month;        // 1 to 12, 1
    int Day;          // 1 to 31, 1
    int Hour;         // 0 to 23, 0
    int Minute;       // 0 to 59, 0
    int Second;       // 0 to 59, 0
    int Microsecond;  // 0 to 999999, 0
    int Weekday;      // 1 Monday to 7 Sunday, 4 (a Thursday)
};

// How much of an instant its text shows.
enum class TimeTextPrecision {
    Date,          // YYYY-MM-DD
    Minute,        // YYYY-MM-DD hh:mm
    Second,        // YYYY-MM-DD hh:mm:ss
    Microsecond,   // YYYY-MM-DD hh:mm:ss.ffffff
};

// ---- Operations ---------------------------------------------------------

// The quotient rounded towards minus infinity (divisor positive), for instants before 1970.
int64_t FloorDivide(int64_t value, int64_t divisor);
// The display zone of UTC.
DisplayZone UtcZone();
// Chooses the display zone named by a TZ string: null (TZ unset) for the system's zone, a leading
// colon dropped, empty and the names of UTC for UTC without the database; a name the database does not hold
// (a POSIX rule such as "CET-1CEST,M3.5.0") gives UTC and the status Unknown, for the caller to say.
ZoneStatus ChooseDisplayZone(const char* tz, DisplayZone* zone);
// The display zone's offset from UTC at an instant, in seconds (east positive).
int64_t ZoneOffsetSeconds(int64_t micros, const DisplayZone& zone);
// The instant where the offset in force at micros ends: the zone's next change, or INT64_MAX.
int64_t ZoneOffsetEnd(int64_t micros, const DisplayZone& zone);
// The wall-clock time of an instant in the zone.
CivilTime CivilFromMicros(int64_t micros, const DisplayZone& zone);
// The instant of a wall-clock time in the zone (Weekday ignored; months past 12 and days, hours,
// minutes, seconds and microseconds past their ends carry over). A wall time that a change skips
// gives the change itself, the earliest instant whose wall time is at or after it; one that a
// change repeats gives its earlier instant.
int64_t MicrosFromCivil(const CivilTime& civil, const DisplayZone& zone);
// Days from 1970-01-01 to a date of the proleptic Gregorian calendar (day may run past the month).
int64_t DaysFromDate(int year, int month, int day);
// Days in a month of a year.
int DaysInMonth(int year, int month);
// Writes an instant in the zone as text of the precision into text (TimeTextSize bytes).
void FormatCivilTime(int64_t micros, TimeTextPrecision precision, const DisplayZone& zone, char* text);
// Reads a typed bound, YYYY-MM-DD, YYYY-MM-DD hh:mm, YYYY-MM-DD hh:mm:ss or that with a fraction
// of one to six digits, as a wall time in the zone; false (micros untouched) for anything else.
bool ParseTimeBound(const char* text, const DisplayZone& zone, int64_t* micros);
