// Civil time: zones chosen from TZ strings, wall-clock fields of instants in
// UTC and across daylight-saving changes, skipped and repeated wall times,
// microsecond exactness from year 1 to 9999, and the typed bound's text.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <string>

#include "axes/civil_time.h"

namespace {

DisplayZone Zone(const char* tz) {
    DisplayZone zone;
    EXPECT_EQ(ChooseDisplayZone(tz, &zone), ZoneStatus::Named) << tz;
    return zone;
}

CivilTime Civil(int year, int month, int day, int hour = 0, int minute = 0, int second = 0, int micro = 0) {
    return CivilTime{year, month, day, hour, minute, second, micro, 0};
}

std::string Text(int64_t micros, const DisplayZone& zone) {
    char text[TimeTextSize];
    FormatCivilTime(micros, TimeTextPrecision::Microsecond, zone, text);
    return text;
}

int64_t Utc(int year, int month, int day, int hour = 0, int minute = 0, int second = 0, int micro = 0) {
    return MicrosFromCivil(Civil(year, month, day, hour, minute, second, micro), UtcZone());
}

TEST(ChooseDisplayZone, NamesOfUtcNeedNoDatabase) {
    for (const char* tz : {"UTC", ":UTC", "UTC0", "GMT", "Etc/UTC", "Z", "", ":"}) {
        DisplayZone zone;
        EXPECT_EQ(ChooseDisplayZone(tz, &zone), ZoneStatus::Utc) << tz;
        EXPECT_EQ(zone.Zone, nullptr) << tz;
        EXPECT_STREQ(zone.Name, "UTC") << tz;
    }
}

TEST(ChooseDisplayZone, ZoneNamesWithAndWithoutColon) {
    struct Case { const char* Tz; const char* Name; };
    const Case cases[] = {{"Europe/Berlin", "Europe/Berlin"}, {":Europe/Berlin", "Europe/Berlin"},
                          {"America/New_York", "America/New_York"}, {"EST5EDT", "EST5EDT"}};
    for (const Case& c : cases) {
        DisplayZone zone;
        EXPECT_EQ(ChooseDisplayZone(c.Tz, &zone), ZoneStatus::Named) << c.Tz;
        EXPECT_NE(zone.Zone, nullptr) << c.Tz;
        EXPECT_STREQ(zone.Name, c.Name) << c.Tz;
    }
}

TEST(ChooseDisplayZone, UnknownNamesFallBackToUtcAndSaySo) {
    for (const char* tz : {"Mars/Olympus_Mons", "CET-1CEST,M3.5.0,M10.5.0/3", "::UTC", "../../etc/passwd", "Europe/"}) {
        DisplayZone zone;
        EXPECT_EQ(ChooseDisplayZone(tz, &zone), ZoneStatus::Unknown) << tz;
        EXPECT_EQ(zone.Zone, nullptr) << tz;
        EXPECT_EQ(CivilFromMicros(0, zone).Hour, 0) << tz;
    }
}

TEST(ChooseDisplayZone, SystemZoneWhenUnset) {
    DisplayZone zone;
    const ZoneStatus status = ChooseDisplayZone(nullptr, &zone);
    EXPECT_TRUE(status == ZoneStatus::Named || status == ZoneStatus::Unknown);
    EXPECT_GT(std::strlen(zone.Name), 0u);
}

TEST(CivilFromMicros, UtcFields) {
    struct Case { int64_t Micros; CivilTime Civil; };
    const Case cases[] = {
        {0, {1970, 1, 1, 0, 0, 0, 0, 4}},
        {-1, {1969, 12, 31, 23, 59, 59, 999999, 3}},
        {951782400LL * MicrosPerSecond, {2000, 2, 29, 0, 0, 0, 0, 2}},
        {1709251199LL * MicrosPerSecond + 999999, {2024, 2, 29, 23, 59, 59, 999999, 4}},
        {FirstCivilMicros, {1, 1, 1, 0, 0, 0, 0, 1}},
        {EndCivilMicros - 1, {9999, 12, 31, 23, 59, 59, 999999, 5}},
    };
    for (const Case& c : cases) {
        const CivilTime got = CivilFromMicros(c.Micros, UtcZone());
        EXPECT_EQ(got.Year, c.Civil.Year) << c.Micros;
        EXPECT_EQ(got.Month, c.Civil.Month) << c.Micros;
        EXPECT_EQ(got.Day, c.Civil.Day) << c.Micros;
        EXPECT_EQ(got.Hour, c.Civil.Hour) << c.Micros;
        EXPECT_EQ(got.Minute, c.Civil.Minute) << c.Micros;
        EXPECT_EQ(got.Second, c.Civil.Second) << c.Micros;
        EXPECT_EQ(got.Microsecond, c.Civil.Microsecond) << c.Micros;
        EXPECT_EQ(got.Weekday, c.Civil.Weekday) << c.Micros;
        EXPECT_EQ(MicrosFromCivil(got, UtcZone()), c.Micros);
    }
}

// The hours around each change of 2024, in local time, against the offsets the zones keep.
TEST(CivilFromMicros, DaylightSavingChanges) {
    struct Case { const char* Tz; int64_t Utc; const char* Local; };
    const Case cases[] = {
        {"Europe/Berlin", Utc(2024, 3, 31, 0, 59, 59, 999999), "2024-03-31 01:59:59.999999"},
        {"Europe/Berlin", Utc(2024, 3, 31, 1), "2024-03-31 03:00:00.000000"},
        {"Europe/Berlin", Utc(2024, 10, 27, 0, 30), "2024-10-27 02:30:00.000000"},
        {"Europe/Berlin", Utc(2024, 10, 27, 1, 30), "2024-10-27 02:30:00.000000"},
        {"Europe/Berlin", Utc(2024, 10, 26, 22), "2024-10-27 00:00:00.000000"},
        {"America/New_York", Utc(2024, 3, 10, 6, 59, 59, 999999), "2024-03-10 01:59:59.999999"},
        {"America/New_York", Utc(2024, 3, 10, 7), "2024-03-10 03:00:00.000000"},
        {"America/New_York", Utc(2024, 11, 3, 5, 30), "2024-11-03 01:30:00.000000"},
        {"America/New_York", Utc(2024, 11, 3, 6, 30), "2024-11-03 01:30:00.000000"},
        {"America/New_York", Utc(2024, 11, 3, 4), "2024-11-03 00:00:00.000000"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Text(c.Utc, Zone(c.Tz)), c.Local) << c.Tz;
}

TEST(MicrosFromCivil, SkippedAndRepeatedWallTimes) {
    struct Case { const char* Tz; CivilTime Wall; int64_t Utc; };
    const Case cases[] = {
        // Unique wall times.
        {"Europe/Berlin", Civil(2024, 3, 31, 1, 59, 59, 999999), Utc(2024, 3, 31, 0, 59, 59, 999999)},
        {"Europe/Berlin", Civil(2024, 7, 1, 12), Utc(2024, 7, 1, 10)},
        // Skipped: the change itself, the earliest instant at or after the wall time.
        {"Europe/Berlin", Civil(2024, 3, 31, 2), Utc(2024, 3, 31, 1)},
        {"Europe/Berlin", Civil(2024, 3, 31, 2, 30, 0, 5), Utc(2024, 3, 31, 1)},
        {"America/New_York", Civil(2024, 3, 10, 2, 15), Utc(2024, 3, 10, 7)},
        // Repeated: the earlier instant.
        {"Europe/Berlin", Civil(2024, 10, 27, 2), Utc(2024, 10, 27, 0)},
        {"Europe/Berlin", Civil(2024, 10, 27, 2, 59, 59, 999999), Utc(2024, 10, 27, 0, 59, 59, 999999)},
        {"Europe/Berlin", Civil(2024, 10, 27, 3), Utc(2024, 10, 27, 2)},
        {"America/New_York", Civil(2024, 11, 3, 1, 30), Utc(2024, 11, 3, 5, 30)},
        // Fields past their ends carry over.
        {"Europe/Berlin", Civil(2024, 13, 1), Utc(2024, 12, 31, 23)},
        {"Europe/Berlin", Civil(2024, 2, 30, 24), Utc(2024, 3, 1, 23)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MicrosFromCivil(c.Wall, Zone(c.Tz)), c.Utc) << c.Tz << " " << Text(c.Utc, UtcZone());
}

// Every microsecond of random stretches in 2024 and 9999 (and year 1) goes to its fields and back unchanged.
TEST(MicrosFromCivil, MicrosecondExactRoundTrips) {
    std::mt19937_64 random(20240229);
    const DisplayZone zones[] = {UtcZone(), Zone("Europe/Berlin"), Zone("America/New_York")};
    const int64_t starts[] = {Utc(2024, 1, 1), Utc(9999, 1, 1), Utc(1, 1, 2)};
    for (const DisplayZone& zone : zones)
        for (int64_t start : starts)
            for (int i = 0; i < 2000; ++i) {
                const int64_t micros = start + int64_t(random() % uint64_t(364 * MicrosPerDay));
                const CivilTime civil = CivilFromMicros(micros, zone);
                ASSERT_EQ(MicrosFromCivil(civil, zone), micros) << zone.Name << " " << Text(micros, zone);
                ASSERT_GE(civil.Microsecond, 0);
                ASSERT_LE(civil.Microsecond, 999999);
                ASSERT_EQ(civil.Microsecond, int(((micros % 1000000) + 1000000) % 1000000)) << zone.Name;
            }
}

TEST(ParseTimeBound, AcceptedForms) {
    struct Case { const char* Text; int64_t Utc; };
    const Case cases[] = {
        {"2012-01-01", Utc(2012, 1, 1)},
        {"2024-02-29 23:59", Utc(2024, 2, 29, 23, 59)},
        {"2024-02-29 23:59:58", Utc(2024, 2, 29, 23, 59, 58)},
        {"2024-02-29 23:59:58.5", Utc(2024, 2, 29, 23, 59, 58, 500000)},
        {"2024-02-29 23:59:58.000001", Utc(2024, 2, 29, 23, 59, 58, 1)},
        {"0001-01-01", FirstCivilMicros},
        {"9999-12-31 23:59:59.999999", EndCivilMicros - 1},
    };
    for (const Case& c : cases) {
        int64_t micros = 7;
        EXPECT_TRUE(ParseTimeBound(c.Text, UtcZone(), &micros)) << c.Text;
        EXPECT_EQ(micros, c.Utc) << c.Text;
    }
    int64_t berlin = 0;
    ASSERT_TRUE(ParseTimeBound("2024-07-01 12:00", Zone("Europe/Berlin"), &berlin));
    EXPECT_EQ(berlin, Utc(2024, 7, 1, 10));
}

TEST(ParseTimeBound, RefusedForms) {
    for (const char* text : {"", "2012", "2012-1-01", "2012-01-1", "2023-02-29", "2024-13-01", "2024-00-10",
                             "0000-01-01", "2024-01-00", "2024-01-32", "2024-01-01 24:00", "2024-01-01 12:60",
                             "2024-01-01 12:00:60", "2024-01-01 12:00:00.", "2024-01-01 12:00:00.1234567",
                             "2024-01-01T12:00", "2024-01-01  12:00", "2024-01-01 12", "2024-01-01 12:0",
                             "2024-01-01 12:00:0", " 2024-01-01", "2024-01-01 ", "2024/01/01", "2024-01-01 ab:cd",
                             "2024-01-01 12:00:00.12a"}) {
        int64_t micros = 7;
        EXPECT_FALSE(ParseTimeBound(text, UtcZone(), &micros)) << '"' << text << '"';
        EXPECT_EQ(micros, 7) << text;
    }
}

TEST(FormatCivilTime, EveryPrecisionParsesBack) {
    const DisplayZone berlin = Zone("Europe/Berlin");
    const int64_t micros = Utc(2024, 10, 27, 0, 30, 15, 123456);
    struct Case { TimeTextPrecision Precision; const char* Text; };
    const Case cases[] = {{TimeTextPrecision::Date, "2024-10-27"},
                          {TimeTextPrecision::Minute, "2024-10-27 02:30"},
                          {TimeTextPrecision::Second, "2024-10-27 02:30:15"},
                          {TimeTextPrecision::Microsecond, "2024-10-27 02:30:15.123456"}};
    for (const Case& c : cases) {
        char text[TimeTextSize];
        FormatCivilTime(micros, c.Precision, berlin, text);
        EXPECT_STREQ(text, c.Text);
    }
    int64_t back = 0;
    ASSERT_TRUE(ParseTimeBound("2024-10-27 02:30:15.123456", berlin, &back));
    EXPECT_EQ(back, micros);  // the earlier of the two 02:30s
}

}  // namespace
