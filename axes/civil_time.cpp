// Calendar and zone conversion of microsecond instants, on the date library.
#include "axes/civil_time.h"

#include <chrono>
#include <climits>
#include <cstdio>
#include <cstring>
#include <exception>
#include <string_view>

#include <date/date.h>
#include <date/tz.h>

namespace {

void SetZoneName(DisplayZone* zone, std::string_view name) {
    const size_t length = name.size() < size_t(ZoneNameSize - 1) ? name.size() : size_t(ZoneNameSize - 1);
    std::memcpy(zone->Name, name.data(), length);
    zone->Name[length] = '\0';
}

bool IsUtcName(std::string_view name) {
    for (std::string_view utc : {"UTC", "UTC0", "GMT", "GMT0", "Etc/UTC", "Etc/GMT", "Z", "Zulu"})
        if (name == utc)
            return true;
    return false;
}

date::sys_seconds SysSeconds(int64_t micros) {
    return date::sys_seconds{std::chrono::seconds{FloorDivide(micros, MicrosPerSecond)}};
}

// Seconds of a sys_info bound in microseconds, kept inside int64 for the open ends of the database.
int64_t BoundMicros(date::sys_seconds bound) {
    const int64_t seconds = bound.time_since_epoch().count();
    if (seconds >= INT64_MAX / MicrosPerSecond)
        return INT64_MAX;
    if (seconds <= INT64_MIN / MicrosPerSecond)
        return INT64_MIN;
    return seconds * MicrosPerSecond;
}

// The wall-clock fields of a count of microseconds from 1970-01-01 00:00 on the wall clock.
CivilTime CivilFromLocalMicros(int64_t local) {
    const int64_t days = FloorDivide(local, MicrosPerDay);
    const int64_t within = local - days * MicrosPerDay;
    const date::sys_days day{date::days{days}};
    const date::year_month_day date{day};
    CivilTime civil;
    civil.Year = int(date.year());
    civil.Month = int(unsigned(date.month()));
    civil.Day = int(unsigned(date.day()));
    civil.Hour = int(within / MicrosPerHour);
    civil.Minute = int(within / MicrosPerMinute % 60);
    civil.Second = int(within / MicrosPerSecond % 60);
    civil.Microsecond = int(within % MicrosPerSecond);
    civil.Weekday = int(date::weekday{day}.iso_encoding());
    return civil;
}

int64_t LocalMicrosFromCivil(const CivilTime& civil) {
    const int64_t months = int64_t(civil.Year) * 12 + (civil.Month - 1);
    const int year = int(FloorDivide(months, 12));
    const int month = int(months - int64_t(year) * 12) + 1;
    return DaysFromDate(year, month, civil.Day) * MicrosPerDay + civil.Hour * MicrosPerHour +
           civil.Minute * MicrosPerMinute + civil.Second * MicrosPerSecond + civil.Microsecond;
}

// Reads exactly count digits at text into value; false when one is no digit.
bool ReadDigits(const char* text, int count, int* value) {
    int number = 0;
    for (int i = 0; i < count; ++i) {
        if (text[i] < '0' || text[i] > '9')
            return false;
        number = number * 10 + (text[i] - '0');
    }
    *value = number;
    return true;
}

// Reads the hh:mm[:ss[.f...]] that follows a date's space; false for anything else.
bool ParseTimeOfDay(const char* text, size_t length, CivilTime* civil) {
    if (length < 5 || text[2] != ':' || !ReadDigits(text, 2, &civil->Hour) || !ReadDigits(text + 3, 2, &civil->Minute))
        return false;
    if (civil->Hour > 23 || civil->Minute > 59)
        return false;
    if (length == 5)
        return true;
    if (length < 8 || text[5] != ':' || !ReadDigits(text + 6, 2, &civil->Second) || civil->Second > 59)
        return false;
    if (length == 8)
        return true;
    const size_t digits = length - 9;
    if (text[8] != '.' || digits < 1 || digits > 6 || !ReadDigits(text + 9, int(digits), &civil->Microsecond))
        return false;
    for (size_t i = digits; i < 6; ++i)
        civil->Microsecond *= 10;
    return true;
}

}  // namespace

int64_t FloorDivide(int64_t value, int64_t divisor) {
    int64_t quotient = value / divisor;
    if ((value % divisor != 0) && ((value < 0) != (divisor < 0)))
        --quotient;
    return quotient;
}

DisplayZone UtcZone() {
    DisplayZone zone;
    zone.Zone = nullptr;
    SetZoneName(&zone, "UTC");
    return zone;
}

ZoneStatus ChooseDisplayZone(const char* tz, DisplayZone* zone) {
    *zone = UtcZone();
    std::string_view name = tz ? tz : "";
    if (!name.empty() && name.front() == ':')
        name.remove_prefix(1);
    // NOTE: as the C library reads TZ: set but empty is UTC, unset is the system's zone.
    if (tz && (name.empty() || IsUtcName(name)))
        return ZoneStatus::Utc;
    // NOTE: the library reports an unknown name (and a missing database) by an exception; it stops
    // here, and the caller hears of it as the status Unknown with UTC in place.
    try {
        const date::time_zone* found = tz ? date::locate_zone(name) : date::current_zone();
        if (!found)
            return ZoneStatus::Unknown;
        zone->Zone = found;
        SetZoneName(zone, found->name());
        return ZoneStatus::Named;
    } catch (const std::exception&) {
        return ZoneStatus::Unknown;
    }
}

int64_t ZoneOffsetSeconds(int64_t micros, const DisplayZone& zone) {
    if (!zone.Zone)
        return 0;
    return zone.Zone->get_info(SysSeconds(micros)).offset.count();
}

int64_t ZoneOffsetEnd(int64_t micros, const DisplayZone& zone) {
    if (!zone.Zone)
        return INT64_MAX;
    return BoundMicros(zone.Zone->get_info(SysSeconds(micros)).end);
}

CivilTime CivilFromMicros(int64_t micros, const DisplayZone& zone) {
    return CivilFromLocalMicros(micros + ZoneOffsetSeconds(micros, zone) * MicrosPerSecond);
}

int64_t MicrosFromCivil(const CivilTime& civil, const DisplayZone& zone) {
    const int64_t local = LocalMicrosFromCivil(civil);
    if (!zone.Zone)
        return local;
    const date::local_seconds wall{std::chrono::seconds{FloorDivide(local, MicrosPerSecond)}};
    const date::local_info info = zone.Zone->get_info(wall);
    if (info.result == date::local_info::nonexistent)
        return BoundMicros(info.first.end);
    // Unique and repeated wall times alike: the first offset gives the earlier instant.
    return local - info.first.offset.count() * MicrosPerSecond;
}

int64_t DaysFromDate(int year, int month, int day) {
    const date::sys_days first = date::year{year} / date::month{unsigned(month)} / date::day{1};
    return first.time_since_epoch().count() + (day - 1);
}

int DaysInMonth(int year, int month) {
    return int(unsigned((date::year{year} / date::month{unsigned(month)} / date::last).day()));
}

void FormatCivilTime(int64_t micros, TimeTextPrecision precision, const DisplayZone& zone, char* out) {
    const CivilTime c = CivilFromMicros(micros, zone);
    char text[96];  // room for every field at its widest, so that no write is cut short
    switch (precision) {
    case TimeTextPrecision::Date:
        std::snprintf(text, sizeof text, "%04d-%02d-%02d", c.Year, c.Month, c.Day);
        break;
    case TimeTextPrecision::Minute:
        std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d", c.Year, c.Month, c.Day, c.Hour, c.Minute);
        break;
    case TimeTextPrecision::Second:
        std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", c.Year, c.Month, c.Day, c.Hour, c.Minute,
                      c.Second);
        break;
    case TimeTextPrecision::Microsecond:
        std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d.%06d", c.Year, c.Month, c.Day, c.Hour,
                      c.Minute, c.Second, c.Microsecond);
        break;
    }
    std::snprintf(out, TimeTextSize, "%.*s", TimeTextSize - 1, text);
}

bool ParseTimeBound(const char* text, const DisplayZone& zone, int64_t* micros) {
    const size_t length = std::strlen(text);
    if (length < 10 || length > size_t(TimeBoundTextMax) || text[4] != '-' || text[7] != '-')
        return false;
    CivilTime civil = {1970, 1, 1, 0, 0, 0, 0, 4};
    if (!ReadDigits(text, 4, &civil.Year) || !ReadDigits(text + 5, 2, &civil.Month) ||
        !ReadDigits(text + 8, 2, &civil.Day))
        return false;
    if (civil.Year < 1 || civil.Month < 1 || civil.Month > 12 || civil.Day < 1 ||
        civil.Day > DaysInMonth(civil.Year, civil.Month))
        return false;
    if (length > 10 && (text[10] != ' ' || !ParseTimeOfDay(text + 11, length - 11, &civil)))
        return false;
    *micros = MicrosFromCivil(civil, zone);
    return true;
}
