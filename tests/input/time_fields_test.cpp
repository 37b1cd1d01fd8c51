// Times in table fields: every form read to the exact microsecond, offsets to
// UTC, fractions, two-digit years, leap days and the ends of the years 1 to
// 9999; fields that are no times (numbers among them); the form of a column
// and its day order, also from counts merged in pieces; the classification
// against the readers over random texts; random instants written in every
// form and read back; --time-format patterns and epoch numbers; durations.
// Rests on the time fields (input/time_fields.h) and, for expected counts, on
// the date library's calendar.
#include <gtest/gtest.h>
#include <date/date.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "input/time_fields.h"

namespace {

// ---- Constants ----------------------------------------------------------

constexpr int64_t Second = MicrosPerSecond;
constexpr int64_t Minute = 60 * Second;
constexpr int64_t Hour = 60 * Minute;
constexpr int64_t Untouched = -777;  // what the outputs hold before a reading that must not set them
constexpr int RandomInstants = 200000;
constexpr int RandomTexts = 300000;
constexpr int RandomColumns = 2000;

// ---- Records ------------------------------------------------------------

// A field and what it reads as in one form.
struct TimeCase {
    const char* Text;  // the field
    uint8_t Form;      // the one form it fits
    int64_t Micros;    // its count
    uint8_t Zoned;     // 1 when it named an offset
};

// ---- Operations ---------------------------------------------------------

// The count of a civil time by the date library's arithmetic.
int64_t At(int year, unsigned month, unsigned day, int hours = 0, int minutes = 0, int seconds = 0,
           int64_t micros = 0) {
    const date::sys_days days{date::year{year} / date::month{month} / date::day{day}};
    const auto time = days + std::chrono::hours{hours} + std::chrono::minutes{minutes} +
                      std::chrono::seconds{seconds} + std::chrono::microseconds{micros};
    return std::chrono::duration_cast<std::chrono::microseconds>(time.time_since_epoch()).count();
}

TimeFormMask Classify(const std::string& text) {
    return ClassifyTimeField(text.data(), text.size());
}

// Expects text to fit exactly the one form of c and to read there as c says.
void ExpectReads(const TimeCase& c) {
    SCOPED_TRACE(c.Text);
    const std::string text = c.Text;
    EXPECT_EQ(Classify(text), TimeFormBit(c.Form));
    int64_t micros = Untouched;
    uint8_t zoned = 7;
    ASSERT_TRUE(ReadTimeField(text.data(), text.size(), c.Form, &micros, &zoned));
    EXPECT_EQ(micros, c.Micros);
    EXPECT_EQ(zoned, c.Zoned);
}

// Expects text to fit no form, and every form's reader to refuse it without touching its outputs.
void ExpectNoTime(const std::string& text) {
    SCOPED_TRACE("'" + text + "'");
    EXPECT_EQ(Classify(text), 0);
    for (uint8_t form = 0; form < TimeFormCount; ++form) {
        int64_t micros = Untouched;
        uint8_t zoned = 7;
        EXPECT_FALSE(ReadTimeField(text.data(), text.size(), form, &micros, &zoned)) << "form " << int(form);
        EXPECT_EQ(micros, Untouched);
        EXPECT_EQ(zoned, 7);
    }
}

// The decision over a column of fields, counted in one piece.
TimeColumnForm DecideColumn(const std::vector<std::string>& fields, size_t begin, size_t end,
                            TimeFieldCounts* counts) {
    for (size_t i = begin; i < end; ++i)
        AddTimeField(counts, Classify(fields[i]));
    return DecideTimeColumn(*counts);
}

// Civil parts of a count, for writing it.
struct Civil {
    int Year;
    unsigned Month, Day;
    int Hours, Minutes, Seconds;
    int64_t Micros;
};

Civil CivilOf(int64_t micros) {
    const date::sys_time<std::chrono::microseconds> time{std::chrono::microseconds{micros}};
    const date::sys_days days = date::floor<date::days>(time);
    const date::year_month_day ymd{days};
    const int64_t inDay = (time - days).count();
    return {int(ymd.year()),         unsigned(ymd.month()),       unsigned(ymd.day()),
            int(inDay / Hour),       int(inDay / Minute % 60),    int(inDay / Second % 60),
            inDay % Second};
}

std::string Printed(const char* format, auto... values) {
    char text[128];
    std::snprintf(text, sizeof text, format, values...);
    return text;
}

// An offset of minutes as +hh:mm, +hhmm or +hh (hours only when whole).
std::string OffsetText(int minutes, int style) {
    const char sign = minutes < 0 ? '-' : '+';
    const int size = minutes < 0 ? -minutes : minutes;
    if (style == 2 && size % 60 == 0)
        return Printed("%c%02d", sign, size / 60);
    return Printed(style == 0 ? "%c%02d:%02d" : "%c%02d%02d", sign, size / 60, size % 60);
}

TimeFormat Format(const char* option) {
    TimeFormat format;
    EXPECT_TRUE(ReadTimeFormatOption(option, &format)) << option;
    return format;
}

}  // namespace

// Known counts: the epoch, 2000 and 2012 (1325376000 s), the first and last instants of the years 1 to 9999.
TEST(TimeFields, KnownInstantsReadExactly) {
    const TimeCase cases[] = {
        {"1970-01-01", IsoTime, 0, 0},
        {"1970-01-01T00:00:00Z", IsoTime, 0, 1},
        {"2000-01-01", IsoTime, 946684800 * Second, 0},
        {"2012-01-01", IsoTime, 1325376000 * Second, 0},
        {"2012-01", IsoTime, 1325376000 * Second, 0},
        {"2012-01-01T00:00:00Z", IsoTime, 1325376000 * Second, 1},
        {"2012-01-01 00:00", IsoTime, 1325376000 * Second, 0},
        {"2012/01/01", YearSlashTime, 1325376000 * Second, 0},
        {"01.01.2012", DayDotTime, 1325376000 * Second, 0},
        {"0001-01-01T00:00:00", IsoTime, EarliestTimeMicros, 0},
        {"0001-01-01", IsoTime, -62135596800 * Second, 0},
        {"9999-12-31T23:59:59.999999", IsoTime, LatestTimeMicros, 0},
        {"9999-12-31T23:59:59.9999999", IsoTime, LatestTimeMicros, 0},
        {"1969-12-31T23:59:59.5", IsoTime, -500000, 0},
        {"1969-12-31T23:59:59.9999999", IsoTime, -1, 0},
    };
    for (const TimeCase& c : cases)
        ExpectReads(c);
    EXPECT_EQ(EarliestTimeMicros, At(1, 1, 1));
    EXPECT_EQ(LatestTimeMicros, At(9999, 12, 31, 23, 59, 59, 999999));
}

// Each form, with its variants of digits, separators, letters and an appended time.
TEST(TimeFields, EachFormReadsItsFields) {
    const TimeCase cases[] = {
        {"2012-01-31T10:00", IsoTime, At(2012, 1, 31, 10), 0},
        {"2012-01-31 10:20:30", IsoTime, At(2012, 1, 31, 10, 20, 30), 0},
        {"2012-1-5", IsoTime, At(2012, 1, 5), 0},
        {"2012-1-5T9:05", IsoTime, At(2012, 1, 5, 9, 5), 0},
        {"2012-12", IsoTime, At(2012, 12, 1), 0},
        {"2012-01-31t10:00z", IsoTime, At(2012, 1, 31, 10), 1},
        {"2012/01/31", YearSlashTime, At(2012, 1, 31), 0},
        {"2012/1/31 10:00", YearSlashTime, At(2012, 1, 31, 10), 0},
        {"2012/01/31T10:00:01Z", YearSlashTime, At(2012, 1, 31, 10, 0, 1), 1},
        {"31.01.2012", DayDotTime, At(2012, 1, 31), 0},
        {"1.2.2012 23:59:59", DayDotTime, At(2012, 2, 1, 23, 59, 59), 0},
        {"01/31/2012", MonthSlashTime, At(2012, 1, 31), 0},
        {"1/31/12 10:00", MonthSlashTime, At(2012, 1, 31, 10), 0},
        {"31/01/2012", DaySlashTime, At(2012, 1, 31), 0},
        {"31/1/99 10:00:00 +01:00", DaySlashTime, At(1999, 1, 31, 9), 1},
        {"Jan-1-1995", MonthNameTime, At(1995, 1, 1), 0},
        {"19-Sep-03", MonthNameTime, At(2003, 9, 19), 0},
        {"19-Sep-2003", MonthNameTime, At(2003, 9, 19), 0},
        {"Jan 1 2000", MonthNameTime, At(2000, 1, 1), 0},
        {"1 Jan 2000", MonthNameTime, At(2000, 1, 1), 0},
        {"Sep 19, 2003", MonthNameTime, At(2003, 9, 19), 0},
        {"september 19, 2003 10:00", MonthNameTime, At(2003, 9, 19, 10), 0},
        {"1-JAN-2000", MonthNameTime, At(2000, 1, 1), 0},
        {"29 February 2000 12:00Z", MonthNameTime, At(2000, 2, 29, 12), 1},
        {"Dec 31 9999 23:59:59.999999", MonthNameTime, LatestTimeMicros, 0},
        {"May 5 2005", MonthNameTime, At(2005, 5, 5), 0},
        {"10:30", DayTime, 10 * Hour + 30 * Minute, 0},
        {"10:30:15.25", DayTime, 10 * Hour + 30 * Minute + 15 * Second + 250000, 0},
        {"9:05", DayTime, 9 * Hour + 5 * Minute, 0},
        {"00:00", DayTime, 0, 0},
        {"23:59:59.999999", DayTime, MicrosPerDay - 1, 0},
    };
    for (const TimeCase& c : cases)
        ExpectReads(c);
}

// An offset makes the count UTC: the written time less the offset.
TEST(TimeFields, OffsetsGiveUtc) {
    const int64_t ten = At(2012, 1, 1, 10);
    const TimeCase cases[] = {
        {"2012-01-01T10:00:00+01:00", IsoTime, ten - Hour, 1},
        {"2012-01-01T10:00:00+0100", IsoTime, ten - Hour, 1},
        {"2012-01-01T10:00:00+01", IsoTime, ten - Hour, 1},
        {"2012-01-01T10:00:00-05:30", IsoTime, ten + 5 * Hour + 30 * Minute, 1},
        {"2012-01-01T10:00:00Z", IsoTime, ten, 1},
        {"2012-01-01 10:00:00 +0100", IsoTime, ten - Hour, 1},
        {"2012-01-01 10:00 Z", IsoTime, ten, 1},
        {"2012-01-01T10:00-00:00", IsoTime, ten, 1},
        {"2012-01-01T10:00+23:59", IsoTime, ten - 23 * Hour - 59 * Minute, 1},
        {"2012-01-01T10:00:00+23:59", IsoTime, ten - 23 * Hour - 59 * Minute, 1},
        {"2012-01-01T10:00:00.5-23:59", IsoTime, ten + 23 * Hour + 59 * Minute + 500000, 1},
        {"2012-01-01T10:00:00.5z", IsoTime, ten + 500000, 1},
        {"2012-01-01T00:30:00+01:00", IsoTime, At(2011, 12, 31, 23, 30), 1},
        {"0001-01-01T00:00:00+01:00", IsoTime, EarliestTimeMicros - Hour, 1},
        {"9999-12-31T23:00:00-01:00", IsoTime, LatestTimeMicros + 1, 1},
        {"2012-01-01T10:00:00", IsoTime, ten, 0},
    };
    for (const TimeCase& c : cases)
        ExpectReads(c);
}

// Fractions of one to six digits are exact; later digits are dropped toward the earlier time.
TEST(TimeFields, FractionsToTheMicrosecond) {
    const struct {
        const char* Fraction;
        int64_t Micros;
    } cases[] = {
        {".1", 100000},     {".12", 120000},       {".123", 123000},       {".1234", 123400},
        {".12345", 123450}, {".123456", 123456},   {".1234567", 123456},   {".123456999", 123456},
        {",5", 500000},     {".000001", 1},        {".0000009", 0},        {".999999999999999999999", 999999},
        {".0", 0},          {".000000000000", 0},
    };
    for (const auto& c : cases) {
        ExpectReads({(std::string("2012-01-01T10:00:00") + c.Fraction).c_str(), IsoTime,
                     At(2012, 1, 1, 10) + c.Micros, 0});
        ExpectReads({(std::string("1960-06-30 23:59:59") + c.Fraction + "Z").c_str(), IsoTime,
                     At(1960, 6, 30, 23, 59, 59, c.Micros), 1});
        ExpectReads({(std::string("00:00:01") + c.Fraction).c_str(), DayTime, Second + c.Micros, 0});
    }
}

// Two-digit years: 69 to 99 are the 1900s, 00 to 68 the 2000s.
TEST(TimeFields, TwoDigitYearsAsPosixReadsThem) {
    const TimeCase cases[] = {
        {"1/13/68", MonthSlashTime, At(2068, 1, 13), 0}, {"1/13/69", MonthSlashTime, At(1969, 1, 13), 0},
        {"13/2/00", DaySlashTime, At(2000, 2, 13), 0},  {"13/2/99", DaySlashTime, At(1999, 2, 13), 0},
        {"19-Sep-68", MonthNameTime, At(2068, 9, 19), 0}, {"19-Sep-69", MonthNameTime, At(1969, 9, 19), 0},
        {"Sep 19, 00", MonthNameTime, At(2000, 9, 19), 0}, {"Sep 19, 99", MonthNameTime, At(1999, 9, 19), 0},
    };
    for (const TimeCase& c : cases)
        ExpectReads(c);
}

// February 29 reads in leap years only: every fourth year, not centuries, but every fourth century.
TEST(TimeFields, LeapDays) {
    const struct {
        const char* Text;
        bool Leap;
    } cases[] = {
        {"2000-02-29", true},  {"2004-02-29", true},  {"2400-02-29", true},  {"0004-02-29", true},
        {"1600-02-29", true},  {"2001-02-29", false}, {"1900-02-29", false}, {"2100-02-29", false},
        {"0001-02-29", false}, {"9999-02-29", false}, {"2000-02-30", false}, {"2001-02-28", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Text);
        EXPECT_EQ(Classify(c.Text) != 0, c.Leap);
    }
    ExpectReads({"2000-02-29T12:00", IsoTime, At(2000, 3, 1) - 12 * Hour, 0});
    ExpectReads({"29.02.2000", DayDotTime, At(2000, 2, 29), 0});
    ExpectReads({"02/29/2000", MonthSlashTime, At(2000, 2, 29), 0});
    ExpectNoTime("29.02.1900");
    ExpectNoTime("02/29/1900");
    ExpectNoTime("Feb 29 1900");
}

// Invalid dates and times, broken forms, numbers and texts: no form reads them.
TEST(TimeFields, NoTimesAreRefused) {
    const char* const invalid[] = {
        // Dates that do not exist, years outside 1 to 9999.
        "2012-02-30", "2012-13-01", "2012-00-10", "2012-01-00", "2012-04-31", "0000-01-01", "0000-12",
        "2012-13", "2012-00", "32.01.2012", "31.04.2012", "13/13/2000", "0/1/2000", "1/0/2000", "Jan 32 2000",
        "Jan 0 2000", "31 Apr 2000",
        // Hours, minutes and seconds out of range: 24:00 and the leap second too.
        "2012-01-01T24:00:00", "2012-01-01T24:00", "2012-01-01T10:60", "2012-01-01T23:59:60", "24:00",
        "10:60", "10:30:60", "25:00",
        // Offsets out of range or broken.
        "2012-01-01T10:00+24:00", "2012-01-01T10:00+01:60", "2012-01-01T10:00:00+24:00",
        "2012-01-01T10:00:00-01:60", "2012-01-01T10:00:00+01;00", "2012-01-01T10:00:00*01:00",
        "2012-01-01T10:00:00+0a:00", "2012-01-01T10:00:00.5Z ", "2012-01-01T10:00:00Z0", "2012-01-01T10:00+1", "2012-01-01T10:00+01:0",
        "2012-01-01T10:00+01:000", "2012-01-01T10:00+", "2012-01-01T10:00 ", "2012-01-01T10:00  +01",
        "2012-01-01T10:00Zx", "2012-01-01T10:00ZZ", "2012-01-01Z", "2012-01-01+01:00", "10:30Z", "10:30 +01",
        // Broken forms.
        "2012-01-01T10", "2012-01-01T10:0", "2012-01-01T10:00:0", "2012-01-01T10:00:00.", "2012-01-01T",
        "2012-01-01 ", " 2012-01-01", "2012-01-01  10:00", "2012-1", "20120-01-01", "2012-001-01",
        "2012-01-011", "212-01-01", "2012-01-", "2012-01/01", "2012/01-01", "2012/01", "31.01.12",
        "31.01.20120", "31.01", "31.01.2012T10:00", "1/2/200", "1/2/20000", "1/2/2", "1/2", "123/1/2000",
        "1/2/2000T10:00", "Foo 1 2000", "Sept 1 2000", "Ja 1 2000", "Jan-1 2000", "1-Jan 2000", "Jan  1 2000",
        "Jan 1,2000", "Jan-1,-2000", "1 Jan, 2000", "Jan 1 200", "Jan 123 2000", "19Sep03", "Jan1 2000",
        "Jan 1 2000T10:00", "T10:00", "10:3", "10", "10:", ":30", "100:30", "10:30:5", "10:30.5",
        // Numbers and texts: a column of years is numbers.
        "1995", "2012", "12.5", "-3", "1e5", "19580329", "1325376000", "", "-", "nan", "NA", "text",
        "2012.5", "1.2.3", "12:30:00:00",
    };
    for (const char* text : invalid)
        ExpectNoTime(text);
    ExpectNoTime(std::string("2012-01-01\0", 11));
}

// The form of a column: the one every field fits; slash dates by their order, month first when guessed.
TEST(TimeColumns, DecidedOverTheColumn) {
    const struct {
        std::vector<std::string> Fields;
        uint8_t Form;
        uint8_t Order;
        uint8_t Guessed;
    } cases[] = {
        {{"01/02/2000", "03/04/2000"}, MonthSlashTime, MonthFirst, 1},
        {{"01/02/2000", "13/01/2000", "12/12/2000"}, DaySlashTime, DayFirst, 0},
        {{"01/13/2000", "01/02/2000"}, MonthSlashTime, MonthFirst, 0},
        {{"13/01/2000", "01/13/2000"}, NotTime, NoDayOrder, 0},
        {{"02/30/2000", "13/01/2000"}, NotTime, NoDayOrder, 0},
        {{"30/02/2000", "01/02/2000"}, NotTime, NoDayOrder, 0},
        {{"12/31/99 10:00", "1/1/00"}, MonthSlashTime, MonthFirst, 0},
        {{"2012-01-01", "2012-01-01T10:00", "2012-02"}, IsoTime, NoDayOrder, 0},
        {{"2012-01-01", "text"}, NotTime, NoDayOrder, 0},
        {{"2012-01-01", "01/02/2000"}, NotTime, NoDayOrder, 0},
        {{"2012-01-01", "2012/01/02"}, NotTime, NoDayOrder, 0},
        {{"10:30", "10:30:15.25"}, DayTime, NoDayOrder, 0},
        {{"Jan-1-1995", "19-Sep-03", "Sep 19, 2003"}, MonthNameTime, NoDayOrder, 0},
        {{"31.01.2012", "1.2.2012 10:00"}, DayDotTime, NoDayOrder, 0},
        {{"2012/01/31 10:00"}, YearSlashTime, NoDayOrder, 0},
        {{"10:30", "2012-01-01"}, NotTime, NoDayOrder, 0},
        {{"1995", "1996"}, NotTime, NoDayOrder, 0},
        {{}, NotTime, NoDayOrder, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.Fields));
        TimeFieldCounts whole;
        const TimeColumnForm column = DecideColumn(c.Fields, 0, c.Fields.size(), &whole);
        EXPECT_EQ(column.Form, c.Form);
        EXPECT_EQ(column.Order, c.Order);
        EXPECT_EQ(column.DayOrderGuessed, c.Guessed);
        EXPECT_EQ(whole.Fields, long(c.Fields.size()));
        // Counted in two pieces at every split and merged, the column is decided alike.
        for (size_t split = 0; split <= c.Fields.size(); ++split) {
            TimeFieldCounts first, second;
            DecideColumn(c.Fields, 0, split, &first);
            DecideColumn(c.Fields, split, c.Fields.size(), &second);
            MergeTimeFieldCounts(&first, second);
            const TimeColumnForm merged = DecideTimeColumn(first);
            EXPECT_EQ(merged.Form, column.Form);
            EXPECT_EQ(merged.Order, column.Order);
            EXPECT_EQ(merged.DayOrderGuessed, column.DayOrderGuessed);
            EXPECT_EQ(std::memcmp(&first, &whole, sizeof whole), 0);
        }
    }
}

// Random columns of slash dates: day first exactly when some first number is above 12 and no second
// is; month first when some second is and no first; guessed when neither; no time column when both.
TEST(TimeColumns, DayOrderOfRandomSlashColumns) {
    std::mt19937 random(20120131);
    for (int n = 0; n < RandomColumns; ++n) {
        const int rows = 1 + int(random() % 6);
        std::vector<std::string> fields;
        bool firstAbove = false, secondAbove = false;
        for (int r = 0; r < rows; ++r) {
            const int a = 1 + int(random() % (random() % 4 == 0 ? 28 : 12));
            const int b = 1 + int(random() % (random() % 4 == 0 ? 28 : 12));
            firstAbove |= a > 12;
            secondAbove |= b > 12;
            fields.push_back(Printed("%d/%02d/%d", a, b, 1990 + int(random() % 30)));
        }
        SCOPED_TRACE(testing::PrintToString(fields));
        TimeFieldCounts counts;
        const TimeColumnForm column = DecideColumn(fields, 0, fields.size(), &counts);
        if (firstAbove && secondAbove) {
            EXPECT_EQ(column.Form, NotTime);
        } else {
            EXPECT_EQ(column.Form, firstAbove ? DaySlashTime : MonthSlashTime);
            EXPECT_EQ(column.Order, firstAbove ? DayFirst : MonthFirst);
            EXPECT_EQ(column.DayOrderGuessed, !firstAbove && !secondAbove);
        }
    }
}

// The classification names exactly the forms whose readers read a field, over fields of every form
// with random characters changed, dropped and added.
TEST(TimeFields, ClassificationAgreesWithTheReaders) {
    const char* const seeds[] = {
        "2012-01-31T10:20:30.123+01:00", "2012-01-31 10:20Z", "2012/01/31 10:20:30", "31.01.2012 10:20",
        "01/02/2012 10:20 -0500",        "1/2/12",            "Sep 19, 2003 10:20",  "19-Sep-03",
        "1 Jan 2000",                    "10:30:15.25",        "2012-01",             "29/02/2000",
    };
    const char alphabet[] = "0123456789012345-/:.,TtZz +-JanSepMayDecs\x01";
    std::mt19937 random(31);
    long read = 0;
    for (int n = 0; n < RandomTexts; ++n) {
        std::string text = seeds[random() % std::size(seeds)];
        for (int changes = int(random() % 3); changes >= 0; --changes) {
            const size_t at = random() % (text.size() + 1);
            const char c = alphabet[random() % (sizeof alphabet - 1)];
            switch (random() % 3) {
            case 0: if (at < text.size()) text[at] = c; break;
            case 1: if (at < text.size()) text.erase(at, 1); break;
            default: text.insert(at, 1, c); break;
            }
        }
        const TimeFormMask forms = Classify(text);
        for (uint8_t form = 0; form < TimeFormCount; ++form) {
            int64_t micros = Untouched;
            uint8_t zoned = 7;
            const bool reads = ReadTimeField(text.data(), text.size(), form, &micros, &zoned);
            ASSERT_EQ(reads, (forms & TimeFormBit(form)) != 0) << "'" << text << "' form " << int(form);
            read += reads;
            if (!reads)
                ASSERT_TRUE(micros == Untouched && zoned == 7) << "'" << text << "' form " << int(form);
            else
                ASSERT_TRUE(micros >= EarliestTimeMicros - MicrosPerDay && micros <= LatestTimeMicros + MicrosPerDay &&
                            zoned <= 1)
                    << text;
        }
    }
    EXPECT_GT(read, RandomTexts / 10);  // the changes leave many fields times
}

// The common ISO date-time is read at fixed places, the same text with slashes for its dashes
// (2012/01/31T10:20:30) character by character: over ISO fields with random characters changed,
// both readings accept the same texts and give the same counts.
TEST(TimeFields, FixedPlacesReadAsTheCursorReads) {
    const char* const seeds[] = {"2012-01-31T10:20:30", "2012-01-31 10:20:30.123456789", "0001-01-01T00:00:00Z",
                                 "9999-12-31T23:59:59.999999-01:00", "2000-02-29 23:59:59,5 +0530",
                                 "1969-12-31T23:59:59.5z", "2012-01-31T10:20:30 +01"};
    const char alphabet[] = "0123456789012345678999-:.,TtZz +-/\x7f";
    std::mt19937 random(1);
    long read = 0;
    for (int n = 0; n < RandomTexts; ++n) {
        std::string iso = seeds[random() % std::size(seeds)];
        for (int changes = int(random() % 3); changes > 0; --changes) {
            const size_t at = random() % iso.size();
            if (at != 4 && at != 7)
                iso[at] = alphabet[random() % (sizeof alphabet - 1)];
        }
        std::string slashes = iso;
        slashes[4] = slashes[7] = '/';
        int64_t isoMicros = Untouched, slashMicros = Untouched;
        uint8_t isoZoned = 7, slashZoned = 7;
        const bool isoRead = ReadTimeField(iso.data(), iso.size(), IsoTime, &isoMicros, &isoZoned);
        const bool slashRead = ReadTimeField(slashes.data(), slashes.size(), YearSlashTime, &slashMicros, &slashZoned);
        ASSERT_EQ(isoRead, slashRead) << iso;
        ASSERT_EQ(isoMicros, slashMicros) << iso;
        ASSERT_EQ(isoZoned, slashZoned) << iso;
        read += isoRead;
    }
    EXPECT_GT(read, RandomTexts / 5);
}

// Random instants of the years 1 to 9999 written as ISO text, with fractions of every length, T or a
// blank, no offset, Z or an offset in each of its styles, read back to the microsecond.
TEST(TimeFields, RandomIsoInstantsReadBackExactly) {
    std::mt19937_64 random(99991231);
    std::uniform_int_distribution<int64_t> instants(EarliestTimeMicros, LatestTimeMicros);
    std::uniform_int_distribution<int> offsets(-(23 * 60 + 59), 23 * 60 + 59);
    for (int n = 0; n < RandomInstants; ++n) {
        const int places = int(random() % 8);  // 7: nine digits, the last three dropped
        int64_t written = instants(random);
        if (places < 6) {
            static constexpr int64_t Steps[] = {1000000, 100000, 10000, 1000, 100, 10};
            written -= ((written % Steps[places]) + Steps[places]) % Steps[places];
        }
        const Civil t = CivilOf(written);
        std::string text = Printed("%04d-%02u-%02u%c%02d:%02d:%02d", t.Year, t.Month, t.Day,
                                   random() % 2 ? 'T' : ' ', t.Hours, t.Minutes, t.Seconds);
        if (places == 6 || places == 7)
            text += Printed(".%06lld", static_cast<long long>(t.Micros));
        if (places == 7)
            text += Printed("%03d", int(random() % 1000));
        if (places > 0 && places < 6)
            text += Printed(".%06lld", static_cast<long long>(t.Micros)).substr(0, size_t(places) + 1);
        if (places == 0 && t.Seconds == 0 && random() % 2)
            text.resize(text.size() - 3);  // no seconds
        const int zone = int(random() % 5);  // none, Z, +hh:mm, +hhmm, +hh
        const int offset = zone >= 2 ? offsets(random) / (zone == 4 ? 60 : 1) * (zone == 4 ? 60 : 1) : 0;
        text += zone == 0 ? "" : zone == 1 ? "Z" : OffsetText(offset, zone - 2);
        int64_t micros = Untouched;
        uint8_t zoned = 7;
        ASSERT_EQ(Classify(text), TimeFormBit(IsoTime)) << text;
        ASSERT_TRUE(ReadTimeField(text.data(), text.size(), IsoTime, &micros, &zoned)) << text;
        ASSERT_EQ(micros, written - offset * Minute) << text;
        ASSERT_EQ(zoned, zone == 0 ? 0 : 1) << text;
    }
}

// Random dates written in each of the other forms read back to the same day.
TEST(TimeFields, RandomDatesInEveryFormReadBack) {
    static constexpr const char* Months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                             "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    std::mt19937_64 random(7);
    std::uniform_int_distribution<int64_t> days(EarliestTimeMicros / MicrosPerDay, LatestTimeMicros / MicrosPerDay);
    for (int n = 0; n < RandomInstants / 10; ++n) {
        const int64_t day = days(random) * MicrosPerDay;
        const Civil t = CivilOf(day);
        const char* month = Months[t.Month - 1];
        const struct {
            std::string Text;
            TimeFormMask Forms;
            uint8_t Form;
        } written[] = {
            {Printed("%04d/%u/%02u", t.Year, t.Month, t.Day), TimeFormBit(YearSlashTime), YearSlashTime},
            {Printed("%u.%02u.%04d", t.Day, t.Month, t.Year), TimeFormBit(DayDotTime), DayDotTime},
            {Printed("%02u/%u/%04d", t.Month, t.Day, t.Year),
             TimeFormMask(TimeFormBit(MonthSlashTime) | (t.Day <= 12 ? TimeFormBit(DaySlashTime) : 0)), MonthSlashTime},
            {Printed("%u/%02u/%04d", t.Day, t.Month, t.Year),
             TimeFormMask(TimeFormBit(DaySlashTime) | (t.Day <= 12 ? TimeFormBit(MonthSlashTime) : 0)), DaySlashTime},
            {Printed("%s %u, %04d", month, t.Day, t.Year), TimeFormBit(MonthNameTime), MonthNameTime},
            {Printed("%02u-%s-%04d", t.Day, month, t.Year), TimeFormBit(MonthNameTime), MonthNameTime},
        };
        for (const auto& w : written) {
            int64_t micros = Untouched;
            uint8_t zoned = 7;
            ASSERT_EQ(Classify(w.Text), w.Forms) << w.Text;
            ASSERT_TRUE(ReadTimeField(w.Text.data(), w.Text.size(), w.Form, &micros, &zoned)) << w.Text;
            ASSERT_EQ(micros, day) << w.Text;
            ASSERT_EQ(zoned, 0) << w.Text;
        }
    }
}

// The argument of --time-format: the four epoch names, or a pattern with a conversion.
TEST(TimeFormats, OptionsRead) {
    const struct {
        const char* Option;
        bool Read;
        uint8_t Kind;
    } cases[] = {
        {"epoch", true, EpochSeconds}, {"epoch-ms", true, EpochMillis}, {"epoch-us", true, EpochMicros},
        {"epoch-ns", true, EpochNanos}, {"%Y%m%d", true, PatternFormat}, {"day %d of %m %Y", true, PatternFormat},
        {"", false, 0},                {"epoch-s", false, 0},           {"EPOCH", false, 0},
        {"YYYYMMDD", false, 0},        {"%", false, 0},                 {"%%", false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Option);
        TimeFormat format;
        format.Pattern = "left";
        EXPECT_EQ(ReadTimeFormatOption(c.Option, &format), c.Read);
        if (c.Read) {
            EXPECT_EQ(format.Kind, c.Kind);
            EXPECT_EQ(format.Pattern, c.Kind == PatternFormat ? c.Option : "");
        }
    }
}

// Fields read with patterns: the whole field, valid dates only, an offset (%z) to UTC.
TEST(TimeFormats, PatternsRead) {
    const struct {
        const char* Pattern;
        const char* Text;
        bool Read;
        int64_t Micros;
        uint8_t Zoned;
    } cases[] = {
        {"%Y%m%d", "19580329", true, At(1958, 3, 29), 0},
        {"%Y%m%d", "00010101", true, EarliestTimeMicros, 0},
        {"%Y%m%d", "99991231", true, At(9999, 12, 31), 0},
        {"%d/%m/%Y %H:%M", "29/03/1958 10:15", true, At(1958, 3, 29, 10, 15), 0},
        {"%Y-%m-%d %H:%M:%S %z", "2012-01-01 10:00:00 +0100", true, At(2012, 1, 1, 9), 1},
        {"%Y-%m-%dT%H:%M:%S", "2012-01-01T10:00:00.25", true, At(2012, 1, 1, 10, 0, 0, 250000), 0},
        {"%Y-%m-%dT%H:%M:%S", "2012-01-01T10:00:00.123456", true, At(2012, 1, 1, 10, 0, 0, 123456), 0},
        {"%Y%m%d", "19580230", false, 0, 0},
        {"%Y%m%d", "19581329", false, 0, 0},
        {"%Y%m%d", "19580329x", false, 0, 0},
        {"%Y%m%d", "", false, 0, 0},
        {"%Y%m%d", "00000101", false, 0, 0},
        {"%Y-%m-%d %H:%M", "2012-01-01 24:00", false, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.Pattern) + " on " + c.Text);
        int64_t micros = Untouched;
        uint8_t zoned = 7;
        EXPECT_EQ(ReadTimeWithFormat(c.Text, std::strlen(c.Text), Format(c.Pattern), &micros, &zoned), c.Read);
        EXPECT_EQ(micros, c.Read ? c.Micros : Untouched);
        EXPECT_EQ(zoned, c.Read ? c.Zoned : 7);
    }
}

// Epoch numbers: exact in every unit, dropped to the microsecond at or before them, UTC, in range.
TEST(TimeFormats, EpochNumbersRead) {
    const struct {
        const char* Option;
        const char* Text;
        bool Read;
        int64_t Micros;
    } cases[] = {
        {"epoch", "1325376000", true, 1325376000 * Second},
        {"epoch", "+1325376000", true, 1325376000 * Second},
        {"epoch", "1325376000.5", true, 1325376000 * Second + 500000},
        {"epoch", "1325376000.1234569", true, 1325376000 * Second + 123456},
        {"epoch", "0", true, 0},
        {"epoch", "-0", true, 0},
        {"epoch", "-1.5", true, -1500000},
        {"epoch", "-0.0000005", true, -1},
        {"epoch", "-0.000001", true, -1},
        {"epoch", "-0.0000010", true, -1},
        {"epoch", "-0.0000011", true, -2},
        {"epoch", "-62135596800", true, EarliestTimeMicros},
        {"epoch", "-62135596800.000001", false, 0},
        {"epoch", "253402300799.999999", true, LatestTimeMicros},
        {"epoch", "253402300799.9999999", true, LatestTimeMicros},
        {"epoch", "253402300800", false, 0},
        {"epoch", "000000000000000000000000001", true, Second},
        {"epoch", "99999999999999999999999", false, 0},
        {"epoch", "1e9", false, 0},
        {"epoch", "1.", false, 0},
        {"epoch", ".5", false, 0},
        {"epoch", "", false, 0},
        {"epoch", "-", false, 0},
        {"epoch", " 1", false, 0},
        {"epoch", "1 ", false, 0},
        {"epoch", "1,5", false, 0},
        {"epoch-ms", "1325376000123", true, 1325376000123 * 1000},
        {"epoch-ms", "-1.0005", true, -1001},
        {"epoch-us", "1325376000123456", true, 1325376000123456},
        {"epoch-us", "-7", true, -7},
        {"epoch-us", "1.9", true, 1},
        {"epoch-ns", "1500", true, 1},
        {"epoch-ns", "999", true, 0},
        {"epoch-ns", "-1", true, -1},
        {"epoch-ns", "-1000", true, -1},
        {"epoch-ns", "-1500", true, -2},
        {"epoch-ns", "9223372036854775807", true, 9223372036854775},
        {"epoch-ns", "1325376000123456789", true, 1325376000123456},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.Option) + " on '" + c.Text + "'");
        int64_t micros = Untouched;
        uint8_t zoned = 7;
        EXPECT_EQ(ReadTimeWithFormat(c.Text, std::strlen(c.Text), Format(c.Option), &micros, &zoned), c.Read);
        EXPECT_EQ(micros, c.Read ? c.Micros : Untouched);
        EXPECT_EQ(zoned, c.Read ? 1 : 7);
    }
}

// Durations of --last: a unit makes a duration; whole digits alone are a count of rows.
TEST(Durations, ReadWithTheirUnits) {
    const struct {
        const char* Text;
        DurationResult Result;
        int64_t Micros;
    } cases[] = {
        {"90s", DurationRead, 90 * Second},
        {"15m", DurationRead, 15 * Minute},
        {"2h", DurationRead, 2 * Hour},
        {"7d", DurationRead, 7 * MicrosPerDay},
        {"1w", DurationRead, 7 * MicrosPerDay},
        {"250ms", DurationRead, 250000},
        {"5us", DurationRead, 5},
        {"1.5h", DurationRead, 90 * Minute},
        {"0.25s", DurationRead, 250000},
        {"0.0000015s", DurationRead, 1},
        {"007m", DurationRead, 7 * Minute},
        {"1.000000000000000000001s", DurationRead, Second},
        {"3652058d", DurationRead, 3652058 * MicrosPerDay},
        {"3652059d", DurationRefused, 0},
        {"99999999999999999999999d", DurationRefused, 0},
        {"10", DurationWithoutUnit, 0},
        {"0", DurationWithoutUnit, 0},
        {"99999999999999999999999", DurationWithoutUnit, 0},
        {"0s", DurationRefused, 0},
        {"0.0000001s", DurationRefused, 0},
        {"", DurationRefused, 0},
        {"s", DurationRefused, 0},
        {".5s", DurationRefused, 0},
        {"5.s", DurationRefused, 0},
        {"-5m", DurationRefused, 0},
        {"+5m", DurationRefused, 0},
        {"5 m", DurationRefused, 0},
        {" 5m", DurationRefused, 0},
        {"5m ", DurationRefused, 0},
        {"5M", DurationRefused, 0},
        {"5min", DurationRefused, 0},
        {"5sec", DurationRefused, 0},
        {"5hh", DurationRefused, 0},
        {"1.5", DurationRefused, 0},
        {"1e3s", DurationRefused, 0},
        {"1h30m", DurationRefused, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("'") + c.Text + "'");
        int64_t micros = Untouched;
        EXPECT_EQ(ParseDurationMicros(c.Text, &micros), c.Result);
        EXPECT_EQ(micros, c.Result == DurationRead ? c.Micros : Untouched);
    }
}
