// Time ticks: the labels and brackets of worked views (spans of 1 ms to 500
// years, midnight, month ends, February 29, the daylight-saving changes of
// 2024 in Berlin and New York, years 1 and 9999), and properties over random
// views in three zones: every tick at a round time of its step, every label
// read back with the bracket to its tick's wall time, placed where the mapping
// puts it, no two labels closer than a free cell, and no smaller step that
// would have fitted. Also the range text of the panel.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>

#include "axes/time_ticks.h"
#include "tests/support/watchdog.h"

namespace {

constexpr int Cell = 8;

DisplayZone Zone(const char* tz) {
    DisplayZone zone;
    EXPECT_NE(ChooseDisplayZone(tz, &zone), ZoneStatus::Unknown) << tz;
    return zone;
}

int64_t Bound(const char* text, const DisplayZone& zone) {
    int64_t micros = 0;
    EXPECT_TRUE(ParseTimeBound(text, zone, &micros)) << text;
    return micros;
}

std::string Labels(const TickList& list) {
    std::string labels;
    for (int i = 0; i < list.Count; ++i)
        labels += (i ? " " : "") + std::string(list.Ticks[i].Label);
    return labels;
}

struct ViewCase {
    const char* Tz;
    const char* Low;
    const char* High;
    int AxisPixels;
    TimeStep Step;
    const char* Bracket;
    const char* Labels;
};

constexpr int64_t Ms = 1000, S = MicrosPerSecond, Min = MicrosPerMinute, H = MicrosPerHour;
constexpr TimeStepUnit Fixed = TimeStepUnit::Micros;

const ViewCase WorkedViews[] = {
    // Below a second: ss.f as many decimals as the step, hh:mm at a whole minute, MM-DD at midnight.
    {"UTC", "2024-01-01", "2024-01-01 00:00:00.001", 640, {Fixed, 1 * Ms}, "[2024-01-01 00:00]", "2024 00.001"},
    {"UTC", "2024-01-01 23:59:59.99", "2024-01-02 00:00:00.01", 640, {Fixed, 2 * Ms}, "[2024-01-01 23:59]",
     "59.990 59.992 59.994 59.996 59.998 01-02 00.002 00.004 00.006 00.008 00.010"},
    {"UTC", "2024-06-01 10:29:59.95", "2024-06-01 10:30:00.05", 640, {Fixed, 10 * Ms}, "[2024-06-01 10:29]",
     "59.95 59.96 59.97 59.98 59.99 10:30 00.01 00.02 00.03 00.04 00.05"},
    {"UTC", "2024-06-01 10:29:59.5", "2024-06-01 10:30:00.5", 640, {Fixed, 100 * Ms}, "[2024-06-01 10:29]",
     "59.5 59.6 59.7 59.8 59.9 10:30 00.1 00.2 00.3 00.4 00.5"},
    {"UTC", "2024-01-01 23:59:59", "2024-01-02 00:00:01", 640, {Fixed, 200 * Ms}, "[2024-01-01 23:59]",
     "59.0 59.2 59.4 59.6 59.8 01-02 00.2 00.4 00.6 00.8 01.0"},
    {"UTC", "9999-12-31 23:59:59", "9999-12-31 23:59:59.999999", 640, {Fixed, 100 * Ms}, "[9999-12-31 23:59]",
     "59.0 59.1 59.2 59.3 59.4 59.5 59.6 59.7 59.8 59.9"},
    // Seconds and minutes: hh:mm:ss and hh:mm, MM-DD at midnight, YYYY on January 1.
    {"UTC", "2024-01-01 23:59:30", "2024-01-02 00:00:30", 640, {Fixed, 10 * S}, "[2024-01-01]",
     "23:59:30 23:59:40 23:59:50 01-02 00:00:10 00:00:20 00:00:30"},
    {"UTC", "2023-12-31 23:58", "2024-01-01 00:02", 640, {Fixed, 30 * S}, "[2023-12-31]",
     "23:58:00 23:58:30 23:59:00 23:59:30 2024 00:00:30 00:01:00 00:01:30 00:02:00"},
    {"UTC", "2024-01-01 23:50", "2024-01-02 00:10", 640, {Fixed, 2 * Min}, "[2024-01-01]",
     "23:50 23:52 23:54 23:56 23:58 01-02 00:02 00:04 00:06 00:08 00:10"},
    // Hours.
    {"UTC", "2024-01-01 20:00", "2024-01-02 04:00", 640, {Fixed, 1 * H}, "[2024-01-01]",
     "20:00 21:00 22:00 23:00 01-02 01:00 02:00 03:00 04:00"},
    {"UTC", "2024-02-27", "2024-03-03", 640, {Fixed, 12 * H}, "[2024-02-27]",
     "02-27 12:00 02-28 12:00 02-29 12:00 03-01 12:00 03-02 12:00 03-03"},
    {"UTC", "0001-01-01", "0001-01-03", 640, {Fixed, 6 * H}, "[0001-01-01]",
     "0001 06:00 12:00 18:00 01-02 06:00 12:00 18:00 01-03"},
    // Days: the year on January 1; two-day ticks on odd days, without the 31st and February 29.
    {"UTC", "2023-12-28", "2024-01-04", 640, {TimeStepUnit::Days, 1}, "[2023]",
     "12-28 12-29 12-30 12-31 2024 01-02 01-03 01-04"},
    {"UTC", "2024-02-20", "2024-03-08", 640, {TimeStepUnit::Days, 2}, "[2024]",
     "02-21 02-23 02-25 02-27 03-01 03-03 03-05 03-07"},
    {"UTC", "2024-01-20", "2024-02-06", 640, {TimeStepUnit::Days, 2}, "[2024]",
     "01-21 01-23 01-25 01-27 01-29 02-01 02-03 02-05"},
    // Weeks on Mondays, months, years.
    {"UTC", "2024-01-20", "2024-03-20", 640, {TimeStepUnit::Weeks, 1}, "[2024]",
     "01-22 01-29 02-05 02-12 02-19 02-26 03-04 03-11 03-18"},
    {"UTC", "2023-12-01", "2024-04-01", 640, {TimeStepUnit::Months, 1}, "", "2023-12 2024-01 2024-02 2024-03 2024-04"},
    {"UTC", "2023-01-01", "2024-12-31", 640, {TimeStepUnit::Months, 3}, "",
     "2023-01 2023-04 2023-07 2023-10 2024-01 2024-04 2024-07 2024-10"},
    {"UTC", "0001-01-01", "0002-01-01", 640, {TimeStepUnit::Months, 2}, "",
     "0001-01 0001-03 0001-05 0001-07 0001-09 0001-11 0002-01"},
    {"UTC", "9998-06-01", "9999-12-31 23:59:59.999999", 640, {TimeStepUnit::Months, 2}, "",
     "9998-07 9998-09 9998-11 9999-01 9999-03 9999-05 9999-07 9999-09 9999-11"},
    {"UTC", "2000-01-01", "2024-12-31", 640, {TimeStepUnit::Years, 2}, "",
     "2000 2002 2004 2006 2008 2010 2012 2014 2016 2018 2020 2022 2024"},
    {"UTC", "1524-01-01", "2024-01-01", 640, {TimeStepUnit::Years, 50}, "",
     "1550 1600 1650 1700 1750 1800 1850 1900 1950 2000"},
    {"UTC", "0001-01-01", "9999-12-31", 640, {TimeStepUnit::Years, 1000}, "",
     "1000 2000 3000 4000 5000 6000 7000 8000 9000"},
    // The 23-hour days: no tick in the hour skipped.
    {"Europe/Berlin", "2024-03-30 18:00", "2024-03-31 12:00", 640, {Fixed, 2 * H}, "[2024-03-30]",
     "18:00 20:00 22:00 03-31 04:00 06:00 08:00 10:00 12:00"},
    {"Europe/Berlin", "2024-03-31 01:00", "2024-03-31 04:00", 640, {Fixed, 10 * Min}, "[2024-03-31]",
     "01:00 01:10 01:20 01:30 01:40 01:50 03:00 03:10 03:20 03:30 03:40 03:50 04:00"},
    {"America/New_York", "2024-03-09 20:00", "2024-03-10 08:00", 640, {Fixed, 1 * H}, "[2024-03-09]",
     "20:00 21:00 22:00 23:00 03-10 01:00 03:00 04:00 05:00 06:00 07:00 08:00"},
    {"America/New_York", "2024-03-10", "2024-03-11", 640, {Fixed, 2 * H}, "[2024-03-10]",
     "03-10 04:00 06:00 08:00 10:00 12:00 14:00 16:00 18:00 20:00 22:00 03-11"},
    {"Europe/Berlin", "2024-03-25", "2024-04-05", 640, {TimeStepUnit::Days, 1}, "[2024]",
     "03-25 03-26 03-27 03-28 03-29 03-30 03-31 04-01 04-02 04-03 04-04 04-05"},
    // The 25-hour days: the repeated hour ticked twice where a whole step lies between.
    {"Europe/Berlin", "2024-10-26 22:00", "2024-10-27 06:00", 640, {Fixed, 1 * H}, "[2024-10-26]",
     "22:00 23:00 10-27 01:00 02:00 02:00 03:00 04:00 05:00 06:00"},
    {"Europe/Berlin", "2024-10-27", "2024-10-27 04:00", 640, {Fixed, 30 * Min}, "[2024-10-27]",
     "10-27 00:30 01:00 01:30 02:00 02:30 02:00 02:30 03:00 03:30 04:00"},
    {"America/New_York", "2024-11-02 20:00", "2024-11-03 08:00", 640, {Fixed, 1 * H}, "[2024-11-02]",
     "20:00 21:00 22:00 23:00 11-03 01:00 01:00 02:00 03:00 04:00 05:00 06:00 07:00 08:00"},
    {"America/New_York", "2024-11-03", "2024-11-03 03:00", 640, {Fixed, 30 * Min}, "[2024-11-03]",
     "11-03 00:30 01:00 01:30 01:00 01:30 02:00 02:30 03:00"},
    // A short axis takes a larger step.
    {"Europe/Berlin", "2024-10-27 01:00", "2024-10-27 04:00", 200, {Fixed, 1 * H}, "[2024-10-27]",
     "01:00 02:00 02:00 03:00 04:00"},
};

TEST(MakeTimeTicks, WorkedViews) {
    for (const ViewCase& c : WorkedViews) {
        const DisplayZone zone = Zone(c.Tz);
        TickList list;
        const TimeStep step = MakeTimeTicks(Bound(c.Low, zone), Bound(c.High, zone), c.AxisPixels, Cell, zone, &list);
        const std::string view = std::string(c.Tz) + " " + c.Low + " - " + c.High;
        EXPECT_EQ(int(step.Unit), int(c.Step.Unit)) << view;
        EXPECT_EQ(step.Amount, c.Step.Amount) << view;
        EXPECT_STREQ(list.Bracket, c.Bracket) << view;
        EXPECT_EQ(Labels(list), c.Labels) << view;
    }
}

// In the hour a fall-back repeats, a 2-hour step ticks 02:00 once, at its first time.
TEST(MakeTimeTicks, RepeatedHourOnceForLongerSteps) {
    const DisplayZone berlin = Zone("Europe/Berlin");
    TickList list;
    ASSERT_TRUE(LayOutTimeStep(Bound("2024-10-27", berlin), Bound("2024-10-27 08:00", berlin), 640, {Fixed, 2 * H},
                               berlin, &list));
    EXPECT_EQ(Labels(list), "10-27 02:00 04:00 06:00 08:00");
    ASSERT_GE(list.Count, 2);
    EXPECT_EQ(list.Ticks[1].Micros, Bound("2024-10-27 02:00", berlin));  // the earlier 02:00, in summer time
}

TEST(MakeTimeTicks, EmptyAndOutsideViews) {
    const DisplayZone utc = UtcZone();
    TickList list;
    MakeTimeTicks(1000, 1000, 640, Cell, utc, &list);
    EXPECT_EQ(list.Count, 0);
    MakeTimeTicks(2000, 1000, 640, Cell, utc, &list);
    EXPECT_EQ(list.Count, 0);
    // Views past years 1 and 9999 keep inside them.
    MakeTimeTicks(INT64_MIN / 2, INT64_MAX / 2, 640, Cell, utc, &list);
    EXPECT_EQ(Labels(list), "1000 2000 3000 4000 5000 6000 7000 8000 9000");
    MakeTimeTicks(INT64_MIN, INT64_MIN + 5, 640, Cell, utc, &list);
    EXPECT_EQ(list.Count, 0);
}

// ---- Properties over random views -----------------------------------------

// The wall time a run of labels gives, read from the bracket and carried from tick to tick.
struct LabelReader {
    CivilTime Wall = {1970, 1, 1, 0, 0, 0, 0, 0};
    bool HasPrevious = false;
};

bool ReadInts(const char* text, const char* format, int* a, int* b, int* c, int count) {
    char tail = 0;
    int got = 0;
    if (count == 1)
        got = std::sscanf(text, format, a, &tail);
    else if (count == 2)
        got = std::sscanf(text, format, a, b, &tail);
    else
        got = std::sscanf(text, format, a, b, c, &tail);
    return got == count;
}

void ReadBracket(const char* bracket, TimeLabelKind kind, LabelReader* reader) {
    CivilTime& w = reader->Wall;
    int unused = 0;
    switch (kind) {
    case TimeLabelKind::Year:
    case TimeLabelKind::Month: EXPECT_STREQ(bracket, ""); break;
    case TimeLabelKind::Day: EXPECT_TRUE(ReadInts(bracket, "[%4d]%c", &w.Year, &unused, &unused, 1)) << bracket; break;
    case TimeLabelKind::Minute:
    case TimeLabelKind::Second:
        EXPECT_TRUE(ReadInts(bracket, "[%4d-%2d-%2d]%c", &w.Year, &w.Month, &w.Day, 3)) << bracket;
        break;
    case TimeLabelKind::SubSecond:
        EXPECT_EQ(std::sscanf(bracket, "[%4d-%2d-%2d %2d:%2d]", &w.Year, &w.Month, &w.Day, &w.Hour, &w.Minute), 5)
            << bracket;
        break;
    }
}

// Reads one label into the wall time: each form sets what it shows and clears what lies below it.
void ReadLabel(const char* label, int decimals, LabelReader* reader) {
    CivilTime& w = reader->Wall;
    const size_t length = std::strlen(label);
    int a = 0, b = 0, c = 0;
    if (length == 4 && ReadInts(label, "%4d%c", &a, &b, &c, 1)) {
        w = {a, 1, 1, 0, 0, 0, 0, 0};
    } else if (length == 7 && label[4] == '-' && ReadInts(label, "%4d-%2d%c", &a, &b, &c, 2)) {
        w = {a, b, 1, 0, 0, 0, 0, 0};
    } else if (length == 5 && label[2] == '-' && ReadInts(label, "%2d-%2d%c", &a, &b, &c, 2)) {
        if (reader->HasPrevious && (a < w.Month || (a == w.Month && b < w.Day)))
            ++w.Year;  // weeks pass the new year without a tick on January 1
        w = {w.Year, a, b, 0, 0, 0, 0, 0};
    } else if (length == 5 && label[2] == ':' && ReadInts(label, "%2d:%2d%c", &a, &b, &c, 2)) {
        w.Hour = a, w.Minute = b, w.Second = 0, w.Microsecond = 0;
    } else if (length == 8 && ReadInts(label, "%2d:%2d:%2d%c", &a, &b, &c, 3)) {
        w.Hour = a, w.Minute = b, w.Second = c, w.Microsecond = 0;
    } else if (decimals > 0 && int(length) == 3 + decimals && label[2] == '.' &&
               ReadInts(label, "%2d.%d%c", &a, &b, &c, 2)) {
        w.Second = a;
        w.Microsecond = b * (decimals == 1 ? 100000 : decimals == 2 ? 10000 : 1000);
    } else {
        ADD_FAILURE() << "a label of no known form: " << label;
    }
    reader->HasPrevious = true;
}

// Whether the wall time is a round time of the step.
bool IsRoundTime(const CivilTime& c, TimeStep step) {
    const int64_t ofDay = c.Hour * MicrosPerHour + c.Minute * MicrosPerMinute + c.Second * MicrosPerSecond + c.Microsecond;
    switch (step.Unit) {
    case TimeStepUnit::Micros: return ofDay % step.Amount == 0;
    case TimeStepUnit::Days: return ofDay == 0 && (step.Amount == 1 || c.Day % 2 == 1);
    case TimeStepUnit::Weeks: return ofDay == 0 && c.Weekday == 1;
    case TimeStepUnit::Months: return ofDay == 0 && c.Day == 1 && (c.Month - 1) % step.Amount == 0;
    case TimeStepUnit::Years: return ofDay == 0 && c.Day == 1 && c.Month == 1 && c.Year % step.Amount == 0;
    }
    return false;
}

bool SameWallTime(const CivilTime& a, const CivilTime& b) {
    return a.Year == b.Year && a.Month == b.Month && a.Day == b.Day && a.Hour == b.Hour && a.Minute == b.Minute &&
           a.Second == b.Second && a.Microsecond == b.Microsecond;
}

// Whether centred labels keep a free cell, worked out here on their own.
bool KeepApart(const TickList& list) {
    for (int i = 1; i < list.Count; ++i) {
        const int leftWidth = int(std::strlen(list.Ticks[i - 1].Label)) * Cell;
        const int rightWidth = int(std::strlen(list.Ticks[i].Label)) * Cell;
        const int leftEnd = list.Ticks[i - 1].Pixel - leftWidth / 2 + leftWidth;
        const int rightStart = list.Ticks[i].Pixel - rightWidth / 2;
        if (rightStart - leftEnd < Cell)
            return false;
    }
    return true;
}

struct RandomView {
    int64_t Low, High;
    int AxisPixels;
};

// A view of 1 ms to 500 years, its length spread evenly on a log scale, starting in years 1 to 9990.
RandomView MakeRandomView(std::mt19937_64& random) {
    std::uniform_real_distribution<double> logSpan(std::log(1e3), std::log(500.0 * 365.25 * 86400e6));
    std::uniform_int_distribution<int64_t> start(FirstCivilMicros + 2 * MicrosPerDay, EndCivilMicros - int64_t(501 * 366 * MicrosPerDay));
    std::uniform_int_distribution<int> pixels(80, 640);
    RandomView view;
    // Half the views start near the daylight-saving changes of 2024.
    view.Low = random() % 2 ? start(random) : 1709251200LL * MicrosPerSecond + int64_t(random() % uint64_t(300 * MicrosPerDay));
    view.High = view.Low + int64_t(std::exp(logSpan(random)));
    view.AxisPixels = pixels(random);
    return view;
}

// The ticks of a step over a view: in it, rising, round, read back, placed by the mapping; apart when asked.
void CheckTicks(const RandomView& v, TimeStep step, const TickList& list, const DisplayZone& zone, const std::string& what,
                bool apart) {
    LabelReader reader;
    ReadBracket(list.Bracket, TimeLabelKindOf(step), &reader);
    for (int i = 0; i < list.Count; ++i) {
        const Tick& tick = list.Ticks[i];
        const CivilTime wall = CivilFromMicros(tick.Micros, zone);
        ASSERT_GE(tick.Micros, v.Low) << what;
        ASSERT_LE(tick.Micros, v.High) << what;
        if (i > 0) {
            ASSERT_GT(tick.Micros, list.Ticks[i - 1].Micros) << what;
        }
        ASSERT_TRUE(IsRoundTime(wall, step)) << what << " tick " << tick.Label;
        ReadLabel(tick.Label, TimeLabelDecimals(step), &reader);
        ASSERT_TRUE(SameWallTime(reader.Wall, wall)) << what << " label " << tick.Label << " bracket " << list.Bracket;
        const double fraction = double(tick.Micros - v.Low) / double(v.High - v.Low);
        ASSERT_NEAR(tick.Fraction, fraction, 1e-12) << what;
        ASSERT_EQ(tick.Pixel, int(std::lround(fraction * (v.AxisPixels - 1)))) << what;
    }
    if (apart) {
        ASSERT_TRUE(KeepApart(list)) << what;
    }
}

TEST(MakeTimeTicks, RandomViewsInThreeZones) {
    Watchdog watchdog("random time views", 120);
    std::mt19937_64 random(1234567);
    const DisplayZone zones[] = {UtcZone(), Zone("Europe/Berlin"), Zone("America/New_York")};
    for (const DisplayZone& zone : zones)
        for (int i = 0; i < 1500; ++i) {
            const RandomView v = MakeRandomView(random);
            TickList list;
            const TimeStep step = MakeTimeTicks(v.Low, v.High, v.AxisPixels, Cell, zone, &list);
            char range[TimeRangeTextSize];
            FormatTimeRange(v.Low, v.High, zone, range);
            const std::string what = std::string(zone.Name) + " " + range + " on " + std::to_string(v.AxisPixels);
            CheckTicks(v, step, list, zone, what, true);
            if (HasFatalFailure())
                return;
            // No smaller step of the ladder fits: each takes too many ticks or crowds its labels.
            for (const TimeStep& smaller : TimeStepLadder) {
                if (smaller.Unit == step.Unit && smaller.Amount == step.Amount)
                    break;
                TickList tried;
                const bool laidOut = LayOutTimeStep(v.Low, v.High, v.AxisPixels, smaller, zone, &tried);
                ASSERT_FALSE(laidOut && KeepApart(tried)) << what << " fits a smaller step " << smaller.Amount;
            }
        }
}

// Every step of the ladder, on its own over random views: the ticks are round and the labels read back.
TEST(LayOutTimeStep, EveryStepReadsBack) {
    Watchdog watchdog("every time step", 120);
    std::mt19937_64 random(98765);
    const DisplayZone zones[] = {UtcZone(), Zone("Europe/Berlin"), Zone("America/New_York")};
    for (const DisplayZone& zone : zones)
        for (const TimeStep& step : TimeStepLadder)
            for (int i = 0; i < 40; ++i) {
                RandomView v = MakeRandomView(random);
                // Views of up to 40 steps, and never longer than the years 1 to 9999.
                const int64_t longest = step.Unit == TimeStepUnit::Micros ? step.Amount : 400 * MicrosPerDay * step.Amount;
                const int64_t length = longest > EndCivilMicros / 40 ? EndCivilMicros : longest * 40;
                v.High = v.Low + int64_t(random() % uint64_t(length));
                v.High = v.High < EndCivilMicros - 2 * MicrosPerDay ? v.High : EndCivilMicros - 2 * MicrosPerDay;
                TickList list;
                if (!LayOutTimeStep(v.Low, v.High, v.AxisPixels, step, zone, &list))
                    continue;
                CheckTicks(v, step, list, zone, std::string(zone.Name) + " step " + std::to_string(step.Amount), false);
                if (HasFatalFailure())
                    return;
            }
}

TEST(FormatTimeRange, PrecisionFollowsTheSpan) {
    struct Case { const char* Low; const char* High; const char* Text; };
    const Case cases[] = {
        {"2012-01-01", "2015-12-31", "2012-01-01 - 2015-12-31"},
        {"2012-01-01 10:30", "2012-01-04 10:30", "2012-01-01 - 2012-01-04"},
        {"2012-01-01 10:30", "2012-01-02 14:45", "2012-01-01 10:30 - 2012-01-02 14:45"},
        {"2012-01-01 10:30:05", "2012-01-01 10:32:07", "2012-01-01 10:30:05 - 2012-01-01 10:32:07"},
        {"2012-01-01 10:30:05.25", "2012-01-01 10:30:06",
         "2012-01-01 10:30:05.250000 - 2012-01-01 10:30:06.000000"},
    };
    for (const Case& c : cases) {
        char text[TimeRangeTextSize];
        FormatTimeRange(Bound(c.Low, UtcZone()), Bound(c.High, UtcZone()), UtcZone(), text);
        EXPECT_STREQ(text, c.Text);
    }
}

}  // namespace
