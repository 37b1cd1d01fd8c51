// Times in table fields: the forms read digit by digit over a cursor, the
// common ISO date-time at fixed places, the column's decision over counts,
// --time-format and durations. Rests on the calendar of the date library
// (days from a civil date) and, for patterns only, its parser.
#include "input/time_fields.h"

// NOTE: the date library's parser reads its seconds into a variable that GCC takes for one read
// before it is set; the warning is of the library, not of this file. Clang has no such warning.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
#include <date/date.h>
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

#include <bit>
#include <chrono>
#include <cstring>
#include <sstream>

// ---- Constants ----------------------------------------------------------

static constexpr int64_t MicrosPerMinute = 60 * MicrosPerSecond;
static constexpr int FractionDigitsKept = 6;  // digits of a fraction read: microseconds
static constexpr int64_t FractionScale[FractionDigitsKept + 1] = {1000000, 100000, 10000, 1000, 100, 10, 1};
static constexpr const char* MonthNames[12] = {"january", "february", "march",     "april",   "may",      "june",
                                                "july",    "august",   "september", "october", "november", "december"};

// ---- Records ------------------------------------------------------------

// A field being read: where the reading stands and where the field ends.
struct FieldCursor {
    const char* At;   // the next character to read
    const char* End;  // the end of the field
};

// What a field of a date form says, before it becomes a count.
struct CivilTime {
    int Year = 0;            // 1 to 9999, 0
    int Month = 0;           // 1 to 12, 0
    int Day = 0;             // 1 to the month's last, 0
    int64_t DayMicros = 0;   // microseconds since the day's midnight, 0
    int OffsetMinutes = 0;   // the offset named (local time minus UTC), 0
    uint8_t Zoned = 0;       // 1 when an offset was named, 0
};

// ---- Operations ---------------------------------------------------------

static bool IsDigit(char c) {
    return static_cast<unsigned>(c - '0') < 10;
}

static bool IsLeapYear(int year) {
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

static int DaysInMonth(int year, int month) {
    static constexpr int Days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && IsLeapYear(year) ? 29 : Days[month - 1];
}

static bool IsValidDate(int year, int month, int day) {
    return year >= 1 && year <= 9999 && month >= 1 && month <= 12 && day >= 1 && day <= DaysInMonth(year, month);
}

// POSIX's reading of a two-digit year.
static int FullYear(int twoDigits) {
    return twoDigits < 69 ? 2000 + twoDigits : 1900 + twoDigits;
}

static bool AtEnd(const FieldCursor& c) {
    return c.At == c.End;
}

static bool Next(const FieldCursor& c, char wanted) {
    return c.At < c.End && *c.At == wanted;
}

// Steps over one character when it is the one wanted.
static bool Skip(FieldCursor* c, char wanted) {
    if (!Next(*c, wanted))
        return false;
    ++c->At;
    return true;
}

// Reads from 1 to most digits (at most 9) and stops before the next; their count, 0 when none.
// A digit beyond most is left, so that the separator the caller wants is not there.
static int ReadDigits(FieldCursor* c, int most, int* value) {
    int count = 0;
    int number = 0;
    for (; count < most && c->At < c->End && IsDigit(*c->At); ++count, ++c->At)
        number = number * 10 + (*c->At - '0');
    *value = number;
    return count;
}

// Exactly count digits.
static bool ReadExactDigits(FieldCursor* c, int count, int* value) {
    return ReadDigits(c, count, value) == count;
}

// A fraction's digits after its point: the first six as microseconds, the rest dropped. At least one.
static bool ReadFraction(FieldCursor* c, int64_t* micros) {
    int64_t kept = 0;
    int digits = 0;
    for (; c->At < c->End && IsDigit(*c->At); ++c->At, ++digits)
        if (digits < FractionDigitsKept)
            kept = kept * 10 + (*c->At - '0');
    if (digits == 0)
        return false;
    *micros = kept * FractionScale[digits < FractionDigitsKept ? digits : FractionDigitsKept];
    return true;
}

// H:MM, HH:MM, with :SS and a fraction optional; microseconds since midnight.
static bool ReadClock(FieldCursor* c, int64_t* micros) {
    int hours = 0, minutes = 0, seconds = 0;
    if (ReadDigits(c, 2, &hours) == 0 || hours > 23 || !Skip(c, ':') || !ReadExactDigits(c, 2, &minutes) ||
        minutes > 59)
        return false;
    int64_t fraction = 0;
    if (Skip(c, ':')) {
        if (!ReadExactDigits(c, 2, &seconds) || seconds > 59)
            return false;
        if ((Skip(c, '.') || Skip(c, ',')) && !ReadFraction(c, &fraction))
            return false;
    }
    *micros = ((hours * 60 + minutes) * 60 + seconds) * MicrosPerSecond + fraction;
    return true;
}

// An offset and the end of the field: nothing, or an optional blank and Z or +hh, +hh:mm, +hhmm.
static bool ReadOffset(FieldCursor* c, CivilTime* t) {
    if (AtEnd(*c))
        return true;
    Skip(c, ' ');
    t->Zoned = 1;
    if (Skip(c, 'Z') || Skip(c, 'z'))
        return AtEnd(*c);
    const bool west = Next(*c, '-');
    if (!west && !Next(*c, '+'))
        return false;
    ++c->At;
    int hours = 0, minutes = 0;
    if (!ReadExactDigits(c, 2, &hours) || hours > 23)
        return false;
    if (!AtEnd(*c)) {
        Skip(c, ':');
        if (!ReadExactDigits(c, 2, &minutes) || minutes > 59 || !AtEnd(*c))
            return false;
    }
    t->OffsetMinutes = (west ? -1 : 1) * (hours * 60 + minutes);
    return true;
}

// What may follow a date: nothing, or a blank (or T where letterT) and a clock with its offset.
static bool ReadTimeAfterDate(FieldCursor* c, bool letterT, CivilTime* t) {
    if (AtEnd(*c))
        return true;
    if (!Skip(c, ' ') && !(letterT && (Skip(c, 'T') || Skip(c, 't'))))
        return false;
    return ReadClock(c, &t->DayMicros) && ReadOffset(c, t);
}

// A year of exactly two or four digits.
static bool ReadShortOrLongYear(FieldCursor* c, int* year) {
    const int digits = ReadDigits(c, 4, year);
    if (digits == 2)
        *year = FullYear(*year);
    return digits == 2 || digits == 4;
}

// 2012-01-31 with a time or without, or 2012-01 (two digits of month, the first day).
static bool ReadIsoDate(FieldCursor* c, CivilTime* t) {
    if (!ReadExactDigits(c, 4, &t->Year) || !Skip(c, '-'))
        return false;
    const int monthDigits = ReadDigits(c, 2, &t->Month);
    if (AtEnd(*c)) {
        t->Day = 1;
        return monthDigits == 2;
    }
    return monthDigits > 0 && Skip(c, '-') && ReadDigits(c, 2, &t->Day) > 0 && ReadTimeAfterDate(c, true, t);
}

// 2012/01/31 with a time or without.
static bool ReadYearSlashDate(FieldCursor* c, CivilTime* t) {
    return ReadExactDigits(c, 4, &t->Year) && Skip(c, '/') && ReadDigits(c, 2, &t->Month) > 0 && Skip(c, '/') &&
           ReadDigits(c, 2, &t->Day) > 0 && ReadTimeAfterDate(c, true, t);
}

// 31.01.2012 with a time or without.
static bool ReadDayDotDate(FieldCursor* c, CivilTime* t) {
    return ReadDigits(c, 2, &t->Day) > 0 && Skip(c, '.') && ReadDigits(c, 2, &t->Month) > 0 && Skip(c, '.') &&
           ReadExactDigits(c, 4, &t->Year) && ReadTimeAfterDate(c, false, t);
}

// a/b/2012 or a/b/12 with a time or without; month first or day first.
static bool ReadSlashDate(FieldCursor* c, bool monthFirst, CivilTime* t) {
    int first = 0, second = 0;
    if (ReadDigits(c, 2, &first) == 0 || !Skip(c, '/') || ReadDigits(c, 2, &second) == 0 || !Skip(c, '/') ||
        !ReadShortOrLongYear(c, &t->Year))
        return false;
    t->Month = monthFirst ? first : second;
    t->Day = monthFirst ? second : first;
    return ReadTimeAfterDate(c, false, t);
}

// An English month's name, of three letters or whole, in any case: its number, 0 when none.
static int ReadMonthName(FieldCursor* c) {
    const char* begin = c->At;
    while (c->At < c->End && ((*c->At | 0x20) >= 'a' && (*c->At | 0x20) <= 'z'))
        ++c->At;
    const size_t length = static_cast<size_t>(c->At - begin);
    for (int m = 0; m < 12; ++m) {
        const size_t nameLength = std::strlen(MonthNames[m]);
        if (length != 3 && length != nameLength)
            continue;
        size_t i = 0;
        while (i < length && (begin[i] | 0x20) == MonthNames[m][i])
            ++i;
        if (i == length)
            return m + 1;
    }
    return 0;
}

// Jan-1-1995, Jan 1 2000, Sep 19, 2003 (name, day, year) or 19-Sep-03, 1 Jan 2000 (day, name, year);
// the separators alike, a time after a blank or none.
static bool ReadMonthNameDate(FieldCursor* c, CivilTime* t) {
    char separator = 0;
    if (c->At < c->End && IsDigit(*c->At)) {
        if (ReadDigits(c, 2, &t->Day) == 0 || c->At == c->End)
            return false;
        separator = *c->At++;
        t->Month = ReadMonthName(c);
    } else {
        t->Month = ReadMonthName(c);
        if (c->At == c->End)
            return false;
        separator = *c->At++;
        if (ReadDigits(c, 2, &t->Day) == 0)
            return false;
        if (separator == ' ')
            Skip(c, ',');
    }
    if ((separator != '-' && separator != ' ') || t->Month == 0 || !Skip(c, separator) ||
        !ReadShortOrLongYear(c, &t->Year))
        return false;
    return ReadTimeAfterDate(c, false, t);
}

// Days from 1970-01-01 to a valid date, by the date library's calendar.
// NOTE: kept out of line: inlined after the many early returns of a reader, GCC takes it for cold
// code and divides by 400 and by 5 with the divide instruction, a third of a field's time.
[[gnu::noinline]] static int64_t DaysFromEpoch(int year, int month, int day) {
    const date::sys_days days{date::year{year} / date::month{static_cast<unsigned>(month)} /
                              date::day{static_cast<unsigned>(day)}};
    return days.time_since_epoch().count();
}

// Reads a field of a date form into its civil parts; false when it is none or no valid date.
static bool ReadCivilTime(FieldCursor* c, uint8_t form, CivilTime* t) {
    bool read = false;
    switch (form) {
    case IsoTime: read = ReadIsoDate(c, t); break;
    case YearSlashTime: read = ReadYearSlashDate(c, t); break;
    case DayDotTime: read = ReadDayDotDate(c, t); break;
    case MonthSlashTime: read = ReadSlashDate(c, true, t); break;
    case DaySlashTime: read = ReadSlashDate(c, false, t); break;
    case MonthNameTime: read = ReadMonthNameDate(c, t); break;
    default: return false;
    }
    return read && AtEnd(*c) && IsValidDate(t->Year, t->Month, t->Day);
}

static unsigned DigitValue(char c) {
    return static_cast<unsigned>(static_cast<unsigned char>(c)) - unsigned('0');
}

// Eight characters as one little-endian word, the first in the lowest byte.
static uint64_t LoadWord(const char* t) {
    uint64_t word;
    std::memcpy(&word, t, sizeof word);
    return word;
}

// True when the bytes of word that digits selects are digits and the others are what separators
// holds there: every byte 0x30..0x3F, and still so when 6 is added to it (its low half at most 9).
static bool WordFits(uint64_t word, uint64_t digits, uint64_t separators) {
    constexpr uint64_t Zeros = 0x3030303030303030, HighHalves = 0xF0F0F0F0F0F0F0F0, Sixes = 0x0606060606060606;
    const uint64_t digitBytes = word & digits;
    return (word & ~digits) == separators && (digitBytes & HighHalves) == (Zeros & digits) &&
           ((digitBytes + (Sixes & digits)) & HighHalves) == (Zeros & digits);
}

// The value of the two digits at byte place (of a word whose digits are less '0').
static int TwoDigits(uint64_t values, int place) {
    return int((values >> (8 * place)) & 0xFF) * 10 + int((values >> (8 * place + 8)) & 0xFF);
}

// The common ISO date-time, 2012-01-31T10:20:30 (or with a blank) and then a fraction and an offset
// or neither, read at fixed places, eight characters at a time: YYYY-MM- and HH:MM:SS from the
// eleventh. False for every other text, also an invalid one of that shape: the reader of the form
// then decides, so that this path accepts nothing it would not, and reads it alike.
static bool ReadFixedIsoDateTime(const char* t, size_t size, int64_t* micros, uint8_t* zoned) {
    constexpr uint64_t DateDigits = 0x00FFFF00FFFFFFFF, DateDashes = 0x2D00002D00000000;
    constexpr uint64_t ClockDigits = 0xFFFF00FFFF00FFFF, ClockColons = 0x00003A00003A0000;
    constexpr uint64_t Zeros = 0x3030303030303030;
    if (size < 19 || (t[10] != 'T' && t[10] != ' ' && t[10] != 't') || DigitValue(t[8]) > 9 || DigitValue(t[9]) > 9)
        return false;
    const uint64_t date = LoadWord(t), clock = LoadWord(t + 11);
    if (!WordFits(date, DateDigits, DateDashes) || !WordFits(clock, ClockDigits, ClockColons))
        return false;
    // Digits less '0', byte by byte: each digit byte is at least '0', so no byte borrows from the next.
    const uint64_t dateValues = (date & DateDigits) - (Zeros & DateDigits);
    const uint64_t clockValues = (clock & ClockDigits) - (Zeros & ClockDigits);
    const int year = TwoDigits(dateValues, 0) * 100 + TwoDigits(dateValues, 2);
    const int month = TwoDigits(dateValues, 5), day = int(DigitValue(t[8]) * 10 + DigitValue(t[9]));
    const int hours = TwoDigits(clockValues, 0), minutes = TwoDigits(clockValues, 3);
    const int seconds = TwoDigits(clockValues, 6);
    if (!IsValidDate(year, month, day) || hours > 23 || minutes > 59 || seconds > 59)
        return false;
    // The fraction read here as ReadFraction reads it, the offset left to ReadOffset but for Z.
    int64_t fraction = 0;
    size_t at = 19;
    if (at < size && (t[at] == '.' || t[at] == ',')) {
        const size_t first = ++at;
        int64_t kept = 0;
        for (; at < size && DigitValue(t[at]) < 10; ++at)
            if (at - first < FractionDigitsKept)
                kept = kept * 10 + DigitValue(t[at]);
        const size_t digits = at - first;
        if (digits == 0)
            return false;
        fraction = kept * FractionScale[digits < FractionDigitsKept ? digits : FractionDigitsKept];
    }
    CivilTime zone;
    if (at + 1 == size && t[at] == 'Z') {
        zone.Zoned = 1;
    } else if (at + 6 == size && (t[at] == '+' || t[at] == '-') && t[at + 3] == ':' && DigitValue(t[at + 1]) < 10 &&
               DigitValue(t[at + 2]) < 10 && DigitValue(t[at + 4]) < 10 && DigitValue(t[at + 5]) < 10) {
        const int hours = int(DigitValue(t[at + 1]) * 10 + DigitValue(t[at + 2]));
        const int minutes = int(DigitValue(t[at + 4]) * 10 + DigitValue(t[at + 5]));
        if (hours > 23 || minutes > 59)
            return false;
        zone.OffsetMinutes = (t[at] == '-' ? -1 : 1) * (hours * 60 + minutes);
        zone.Zoned = 1;
    } else if (at < size) {
        FieldCursor c{t + at, t + size};
        if (!ReadOffset(&c, &zone))
            return false;
    }
    *micros = DaysFromEpoch(year, month, day) * MicrosPerDay + ((hours * 60 + minutes) * 60 + seconds) * MicrosPerSecond +
              fraction - zone.OffsetMinutes * MicrosPerMinute;
    *zoned = zone.Zoned;
    return true;
}

bool ReadTimeField(const char* text, size_t size, uint8_t form, int64_t* micros, uint8_t* zoned) {
    if (form == IsoTime && ReadFixedIsoDateTime(text, size, micros, zoned))
        return true;
    FieldCursor c{text, text + size};
    if (form == DayTime) {
        int64_t clock = 0;
        if (!ReadClock(&c, &clock) || !AtEnd(c))
            return false;
        *micros = clock;
        *zoned = 0;
        return true;
    }
    CivilTime t;
    if (!ReadCivilTime(&c, form, &t))
        return false;
    *micros = DaysFromEpoch(t.Year, t.Month, t.Day) * MicrosPerDay + t.DayMicros - t.OffsetMinutes * MicrosPerMinute;
    *zoned = t.Zoned;
    return true;
}

// The forms worth trying are told by the first characters: a letter, or the digits before the
// first other character and that character. Every other start fits no form.
TimeFormMask ClassifyTimeField(const char* text, size_t size) {
    if (size == 0)
        return 0;
    int64_t micros = 0;
    uint8_t zoned = 0;
    if (ReadFixedIsoDateTime(text, size, &micros, &zoned))
        return TimeFormBit(IsoTime);
    TimeFormMask candidates = 0;
    if (!IsDigit(text[0])) {
        candidates = TimeFormBit(MonthNameTime);
    } else {
        size_t digits = 1;
        while (digits < size && digits < 5 && IsDigit(text[digits]))
            ++digits;
        const char after = digits < size ? text[digits] : 0;
        if (digits == 4)
            candidates = after == '-' ? TimeFormBit(IsoTime) : after == '/' ? TimeFormBit(YearSlashTime) : 0;
        else if (digits <= 2 && after == '.')
            candidates = TimeFormBit(DayDotTime);
        else if (digits <= 2 && after == '/')
            candidates = TimeFormBit(MonthSlashTime) | TimeFormBit(DaySlashTime);
        else if (digits <= 2 && after == ':')
            candidates = TimeFormBit(DayTime);
        else if (digits <= 2 && (after == '-' || after == ' '))
            candidates = TimeFormBit(MonthNameTime);
    }
    TimeFormMask fits = 0;
    for (uint8_t form = 1; form < TimeFormCount; ++form)
        if ((candidates & TimeFormBit(form)) && ReadTimeField(text, size, form, &micros, &zoned))
            fits |= TimeFormBit(form);
    return fits;
}

// NOTE: a text ReadFixedIsoDateTime reads fits IsoTime alone: ClassifyTimeField answers so at once.
ClassifiedTime ReadFixedIsoTimeField(const char* text, size_t size, uint8_t form) {
    ClassifiedTime field;
    if (size > 0 && ReadFixedIsoDateTime(text, size, &field.Micros, &field.Zoned)) {
        field.Forms = TimeFormBit(IsoTime);
        field.FixedIso = true;
        field.Read = form == IsoTime;
    }
    if (!field.Read)
        field.Micros = 0, field.Zoned = 0;
    return field;
}

ClassifiedTime ReadClassifiedTimeField(const char* text, size_t size, uint8_t form) {
    ClassifiedTime field = ReadFixedIsoTimeField(text, size, form);
    if (field.FixedIso)
        return field;
    field.Forms = ClassifyTimeField(text, size);
    field.Read = ReadTimeField(text, size, form, &field.Micros, &field.Zoned);
    return field;
}

// The forms' bits one by one, the lowest first: a field fits one form, two at most.
void AddTimeField(TimeFieldCounts* counts, TimeFormMask forms) {
    ++counts->Fields;
    counts->Times += forms != 0;
    for (unsigned rest = forms & ~unsigned(TimeFormBit(NotTime)); rest != 0; rest &= rest - 1)
        ++counts->WithForm[std::countr_zero(rest)];
}

void MergeTimeFieldCounts(TimeFieldCounts* into, const TimeFieldCounts& add) {
    into->Fields += add.Fields;
    into->Times += add.Times;
    for (int form = 0; form < TimeFormCount; ++form)
        into->WithForm[form] += add.WithForm[form];
}

// NOTE: only the two slash forms of day and month can both fit a field; every other form starts
// differently, so at most one of them fits every field.
TimeColumnForm DecideTimeColumn(const TimeFieldCounts& counts) {
    TimeColumnForm column;
    if (counts.Times == 0 || counts.Times != counts.Fields)
        return column;
    const bool monthFirst = counts.WithForm[MonthSlashTime] == counts.Fields;
    const bool dayFirst = counts.WithForm[DaySlashTime] == counts.Fields;
    if (monthFirst || dayFirst) {
        column.Form = monthFirst ? MonthSlashTime : DaySlashTime;
        column.Order = monthFirst ? MonthFirst : DayFirst;
        column.DayOrderGuessed = monthFirst && dayFirst;
        return column;
    }
    for (uint8_t form = 1; form < TimeFormCount; ++form)
        if (counts.WithForm[form] == counts.Fields) {
            column.Form = form;
            return column;
        }
    return column;
}

bool ReadTimeFormatOption(const char* option, TimeFormat* format) {
    static constexpr struct {
        const char* Name;
        uint8_t Kind;
    } Epochs[] = {{"epoch", EpochSeconds}, {"epoch-ms", EpochMillis}, {"epoch-us", EpochMicros},
                  {"epoch-ns", EpochNanos}};
    for (const auto& epoch : Epochs)
        if (std::strcmp(option, epoch.Name) == 0) {
            format->Kind = epoch.Kind;
            format->Pattern.clear();
            return true;
        }
    const char* percent = std::strchr(option, '%');
    if (!percent || percent[1] == 0 || percent[1] == '%')
        return false;
    format->Kind = PatternFormat;
    format->Pattern = option;
    return true;
}

// An epoch number in units of 10^exponent microseconds (6 for seconds, -3 for nanoseconds),
// exactly: the decimal point is moved by the exponent, the whole digits before it are the
// microseconds, and any digit left after it that is not zero drops a negative count by one.
static bool ReadEpochNumber(const char* text, size_t size, int exponent, int64_t* micros) {
    FieldCursor c{text, text + size};
    const bool negative = Skip(&c, '-');
    if (!negative)
        Skip(&c, '+');
    const char* integerEnd = c.At;
    while (integerEnd < c.End && IsDigit(*integerEnd))
        ++integerEnd;
    const long integerDigits = integerEnd - c.At;
    const char* fraction = integerEnd < c.End && *integerEnd == '.' ? integerEnd + 1 : integerEnd;
    long fractionDigits = 0;
    while (fraction + fractionDigits < c.End && IsDigit(fraction[fractionDigits]))
        ++fractionDigits;
    if (integerDigits == 0 || fraction + fractionDigits != c.End || (fraction != integerEnd && fractionDigits == 0))
        return false;
    // The digits as one row, the point after integerDigits + exponent of them.
    const long pointAt = integerDigits + exponent;
    const long allDigits = integerDigits + fractionDigits;
    auto digitAt = [&](long i) { return i < integerDigits ? c.At[i] - '0' : fraction[i - integerDigits] - '0'; };
    int64_t whole = 0;
    bool leftOver = false;
    for (long i = 0; i < allDigits || i < pointAt; ++i) {
        const int digit = i < allDigits ? digitAt(i) : 0;
        if (i >= pointAt) {
            leftOver |= digit != 0;
            continue;
        }
        whole = whole * 10 + digit;
        if (whole > LongestDurationMicros)
            return false;
    }
    const int64_t count = negative ? -whole - (leftOver ? 1 : 0) : whole;
    if (count < EarliestTimeMicros || count > LatestTimeMicros)
        return false;
    *micros = count;
    return true;
}

// A pattern through the date library's parser: the local time read, less the offset when %z read one.
static bool ReadPatternTime(const char* text, size_t size, const std::string& pattern, int64_t* micros,
                            uint8_t* zoned) {
    std::istringstream in(std::string(text, size));
    date::local_time<std::chrono::microseconds> local{};
    std::chrono::minutes offset = std::chrono::minutes::min();
    in >> date::parse(pattern, local, offset);
    if (in.fail() || in.peek() != std::char_traits<char>::eof())
        return false;
    const int64_t written = local.time_since_epoch().count();
    if (written < EarliestTimeMicros || written > LatestTimeMicros)
        return false;
    const bool named = offset != std::chrono::minutes::min();
    *micros = written - (named ? offset.count() * MicrosPerMinute : 0);
    *zoned = named;
    return true;
}

bool ReadTimeWithFormat(const char* text, size_t size, const TimeFormat& format, int64_t* micros,
                        uint8_t* zoned) {
    static constexpr int Exponents[] = {0, 6, 3, 0, -3};  // of each TimeFormatKind's unit in microseconds
    if (format.Kind == PatternFormat)
        return ReadPatternTime(text, size, format.Pattern, micros, zoned);
    if (format.Kind > EpochNanos || !ReadEpochNumber(text, size, Exponents[format.Kind], micros))
        return false;
    *zoned = 1;
    return true;
}

// The microseconds of a duration's unit, 0 for none known.
static int64_t DurationUnitMicros(const char* unit) {
    static constexpr struct {
        const char* Name;
        int64_t Micros;
    } Units[] = {{"us", 1},
                 {"ms", 1000},
                 {"s", MicrosPerSecond},
                 {"m", MicrosPerMinute},
                 {"h", 60 * MicrosPerMinute},
                 {"d", MicrosPerDay},
                 {"w", 7 * MicrosPerDay}};
    for (const auto& u : Units)
        if (std::strcmp(unit, u.Name) == 0)
            return u.Micros;
    return 0;
}

// The whole part is counted with a stop above the span of times; of the fraction the first
// twelve digits count (a unit is below 10^12 us, so the rest is below a microsecond).
DurationResult ParseDurationMicros(const char* text, int64_t* micros) {
    static constexpr int FractionDigitsCounted = 12;
    const char* p = text;
    int64_t whole = 0;
    for (; IsDigit(*p); ++p)
        whole = whole > LongestDurationMicros ? whole : whole * 10 + (*p - '0');
    if (p == text)
        return DurationRefused;
    if (*p == 0)
        return DurationWithoutUnit;
    int64_t fraction = 0;
    int64_t fractionScale = 1;
    if (*p == '.') {
        const char* first = ++p;
        for (; IsDigit(*p); ++p)
            if (p - first < FractionDigitsCounted) {
                fraction = fraction * 10 + (*p - '0');
                fractionScale *= 10;
            }
        if (p == first)
            return DurationRefused;
    }
    const int64_t unit = DurationUnitMicros(p);
    if (unit == 0 || whole > LongestDurationMicros / unit)
        return DurationRefused;
    const __int128 total = static_cast<__int128>(whole) * unit + static_cast<__int128>(fraction) * unit / fractionScale;
    if (total <= 0 || total > LongestDurationMicros)
        return DurationRefused;
    *micros = static_cast<int64_t>(total);
    return DurationRead;
}
