// Times in table fields: which forms of date and time a field is written in,
// the form a whole column is read in (decided from counts that pieces of the
// table gather side by side and merge), the exact reading of one field in its
// column's form, fields read with a format the user gives (--time-format),
// and durations (--last 15m).
//
// A time is a count of microseconds from 1970-01-01 00:00:00 in the proleptic
// Gregorian calendar, for every instant of the years 1 to 9999, with a flag
// Zoned: 1 when the field named its offset (Z, +01:00, +0100, -05), and the
// count is then UTC; 0 when it named none, and the count is then the time as
// written ("floating"), to be shown as written. A time of day alone (10:30,
// 10:30:15.25) is counted from the midnight that begins 1970-01-01.
//
// What every form reads alike:
//  1. Years 1 to 9999 as written; two-digit years as POSIX reads them: 69 to 99
//     are 1969 to 1999, 00 to 68 are 2000 to 2068.
//  2. Months 1 to 12, days up to the month's last (February 29 in leap years
//     only), hours 0 to 23, minutes and seconds 0 to 59. NOTE: 24:00 and the
//     leap second :60 do not read: the count has no leap seconds, and one
//     instant has one text.
//  3. A fraction of a second after '.' or ',', of any number of digits; the
//     digits after the sixth are dropped, so a time is the latest microsecond
//     at or before the instant written (toward the earlier time, also before
//     1970).
//  4. An offset after the time, with one blank before it or none: Z, or a sign
//     and hours 0 to 23 with minutes 0 to 59 as hh, hh:mm or hhmm. The written
//     date is in 1..9999; its UTC instant may lie up to a day outside.
//  5. No white space around the field (the table reader trims it).
// Rests on the calendar of the date library (date/date.h); its parser reads
// the user's formats only, never the fields of the forms below.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

// ---- Constants ----------------------------------------------------------

constexpr int64_t MicrosPerSecond = 1000000;
constexpr int64_t MicrosPerDay = 86400 * MicrosPerSecond;
constexpr int64_t EarliestTimeMicros = -62135596800 * MicrosPerSecond;              // 0001-01-01T00:00:00
constexpr int64_t LatestTimeMicros = 253402300799 * MicrosPerSecond + 999999;       // 9999-12-31T23:59:59.999999
constexpr int64_t LongestDurationMicros = LatestTimeMicros - EarliestTimeMicros;   // the whole span of times

// The line the reader of a table says on standard error, after the column's name, when a
// column of slash dates read month first because no field decided.
constexpr const char* GuessedDayOrderNote = "dates read month first (MM/DD/YYYY): no field has a day above 12";

// ---- Records ------------------------------------------------------------

// The forms a time field is written in; a field may fit more than one (01/02/2000).
enum TimeForm : uint8_t {
    NotTime = 0,         // no time: a number, a text, a missing value
    IsoTime = 1,         // 2012-01-31, 2012-01, 2012-01-31T10:00, 2012-01-31 10:00:00.5+01:00
    YearSlashTime = 2,   // 2012/01/31 with a time or without (T or a blank before it)
    DayDotTime = 3,      // 31.01.2012 with a time or without (a blank before it)
    MonthSlashTime = 4,  // 01/31/2012, 1/31/12 10:00: month first
    DaySlashTime = 5,    // 31/01/2012, 31/1/12 10:00: day first
    MonthNameTime = 6,   // Jan-1-1995, 19-Sep-03, Jan 1 2000, 1 Jan 2000, Sep 19, 2003; a time may follow
    DayTime = 7,         // 10:30, 9:30:15.25: a time of day alone
    TimeFormCount = 8,
};

// One bit a TimeForm (1 << form): the forms one field fits.
using TimeFormMask = uint16_t;

// The order of day and month in a column of slash dates.
enum DayOrder : uint8_t {
    NoDayOrder = 0,  // a form with no choice of order
    MonthFirst = 1,  // 01/31/2012
    DayFirst = 2,    // 31/01/2012
};

// What the time fields of a column fit, counted; pieces of a column count apart and merge.
struct TimeFieldCounts {
    long Fields = 0;                      // fields counted (numbers and missing values are not), 0
    long Times = 0;                       // of them, fields that fit some form, 0
    long WithForm[TimeFormCount] = {};    // fields that fit each form, 0
};

// The form a column is read in.
struct TimeColumnForm {
    uint8_t Form = NotTime;        // a TimeForm; NotTime when the column is no time column
    uint8_t Order = NoDayOrder;    // a DayOrder, for the slash forms of day and month
    uint8_t DayOrderGuessed = 0;   // 1 when no field decided the order and month first was taken, 0
};

// The kinds of --time-format.
enum TimeFormatKind : uint8_t {
    PatternFormat = 0,  // a strptime-style pattern: %Y%m%d, %d/%m/%Y %H:%M:%S %z
    EpochSeconds = 1,   // "epoch": seconds from 1970-01-01 UTC, a fraction allowed
    EpochMillis = 2,    // "epoch-ms"
    EpochMicros = 3,    // "epoch-us"
    EpochNanos = 4,     // "epoch-ns"
};

// What one field came to when read in a form and classified at once (ReadClassifiedTimeField).
struct ClassifiedTime {
    TimeFormMask Forms = 0;  // the forms the field fits, as ClassifyTimeField finds them, none
    bool Read = false;       // true when it read in the form asked: Micros and Zoned are set, false
    bool FixedIso = false;   // true when it is the common ISO date-time read at fixed places, false
    int64_t Micros = 0;      // its time when read, microseconds, 0
    uint8_t Zoned = 0;       // 1 when read and it named its offset, 0
};

// A --time-format, read once from its option.
struct TimeFormat {
    uint8_t Kind = PatternFormat;  // a TimeFormatKind, PatternFormat
    std::string Pattern;           // the pattern of PatternFormat, empty
};

enum DurationResult : uint8_t {
    DurationRead = 0,         // a duration with its unit: the microseconds are set
    DurationWithoutUnit = 1,  // whole digits and no unit: a count of rows, for the caller to read
    DurationRefused = 2,      // neither
};

// ---- Operations ---------------------------------------------------------

// The bit of one form in a TimeFormMask.
constexpr TimeFormMask TimeFormBit(uint8_t form) { return static_cast<TimeFormMask>(1u << form); }
// The forms the field text[0..size) fits: exactly those ReadTimeField reads it in. No allocation.
TimeFormMask ClassifyTimeField(const char* text, size_t size);
// Counts one field that is neither a number nor missing, with the forms it fits (0 for a text).
void AddTimeField(TimeFieldCounts* counts, TimeFormMask forms);
// Adds the counts of another piece of the same column.
void MergeTimeFieldCounts(TimeFieldCounts* into, const TimeFieldCounts& add);
// The form a column is read in: one that every counted field fits, or NotTime when a field fits
// none or the fields fit no form together. Slash dates are day first when a field's first number
// is above 12, month first when a second number is; month first, guessed, when none is.
TimeColumnForm DecideTimeColumn(const TimeFieldCounts& counts);
// Reads the field text[0..size) in a form: its microseconds and whether it named an offset.
// False, with both untouched, when the field is no time of that form.
bool ReadTimeField(const char* text, size_t size, uint8_t form, int64_t* micros, uint8_t* zoned);
// Reads the field text[0..size) in a form and finds the forms it fits, as ReadTimeField and
// ClassifyTimeField do, the common ISO date-time read once for both. No allocation.
ClassifiedTime ReadClassifiedTimeField(const char* text, size_t size, uint8_t form);
// ReadClassifiedTimeField's answer for the common ISO date-time (2012-01-31T10:20:30 with a fraction or
// an offset or neither); for every other text nothing read and FixedIso false. Reads no byte beyond size.
ClassifiedTime ReadFixedIsoTimeField(const char* text, size_t size, uint8_t form);
// Reads the argument of --time-format: epoch, epoch-ms, epoch-us, epoch-ns, or a pattern with a
// % conversion. False for an empty argument or a pattern without one.
bool ReadTimeFormatOption(const char* option, TimeFormat* format);
// Reads the field text[0..size) with a --time-format, the whole field or nothing. Epoch numbers
// (optional sign, digits, optional fraction; no exponent) are exact and dropped to the latest
// microsecond at or before them (epoch-ns -1500 is -2 us) and are Zoned; a pattern reads a
// fraction of six digits at most and is Zoned when it read an offset (%z). False, both untouched,
// when the field does not read or its time lies outside the years 1 to 9999.
bool ReadTimeWithFormat(const char* text, size_t size, const TimeFormat& format, int64_t* micros,
                        uint8_t* zoned);
// Reads a duration of --last: digits with an optional fraction and a unit, us, ms, s, m
// (minutes), h, d or w, nothing between them; above zero and no longer than the span of times;
// dropped to whole microseconds. DurationWithoutUnit for whole digits alone.
DurationResult ParseDurationMicros(const char* text, int64_t* micros);
