// Tables whose X column holds times: each form read to the exact microsecond,
// the zones times are shown in, the reports of what is not drawn, the range
// text and typed time bounds, the arrows, and points drawn at the pixel their
// exact time maps to, in 2024, in the year 1 and in 9999; a strip chart of the
// newest 15 minutes followed as rows arrive; long time tables whose reduced
// drawing is the drawing of every point, also after arrows that keep their
// float X; and the X column read once in the form its first rows suggest as
// it is read when decided over the column first, where those rows mislead.
#include <gtest/gtest.h>
#include <unistd.h>
#include <algorithm>
#include <bit>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>
#include "app/app.h"
#include "app/options.h"
#include "app/screen_layout.h"
#include "app/time_axis.h"
#include "graph/graph.h"
#include "input/follow.h"
#include "input/table_reader.h"
#include "input/table_rows.h"
#include "input/time_column.h"
#include "longdata/long_table.h"
#include "platform/device.h"
#include "plot/plot.h"
#include "tests/support/run_in_child.h"
#include "tests/support/screen_toolkit.h"
#include "tests/support/test_support.h"

namespace {

constexpr int64_t Second = 1000000;      // microseconds
constexpr int64_t Day = 86400 * Second;  // microseconds
constexpr int PlotWindowRows = 431;      // pixel rows of the plot window, above the panel

// A table's options for a time load.
struct TimeLoadOptions {
    const char* X = nullptr;           // -x, null
    const char* Y = nullptr;           // -y, null
    const char* TimeFormat = nullptr;  // --time-format, null
    uint8_t Utc = 0;                   // --utc, 0
    int64_t LastMicros = 0;            // --last DURATION, 0
};

// Loads a CSV text quietly or not; LoadTableText's status.
int LoadTimeTable(const std::string& text, const TimeLoadOptions& options, bool quiet) {
    ResetViewerState();
    TableRequest request{CsvTable, options.X, options.Y, "t.csv", 0, uint8_t(quiet ? 1 : 0), 0};
    request.TimeFormat = options.TimeFormat;
    request.Utc = options.Utc;
    request.LastMicros = options.LastMicros;
    return LoadTableText(text.data(), text.size(), &request);
}

// What a load in a child came to: its status, then "x:" with every time and the first Y series, one line
// each, and the first tick's label and the bracket of the view at full scale, written to standard output.
ChildOutcome LoadInChild(const std::string& text, const TimeLoadOptions& options, const char* tz) {
    return RunInChild([&] {
        if (tz)
            setenv("TZ", tz, 1);
        else
            unsetenv("TZ");
        const int status = LoadTimeTable(text, options, false);
        std::printf("status %d\n", status);
        if (status != 0 || !TimeAxisShown())
            return;
        std::printf("x:");
        for (int64_t t : TimeAxis.X)
            std::printf(" %" PRId64, t);
        std::printf("\ny:");
        for (int16_t k = 0; k < DataSet.PointCount; ++k)
            std::printf(" %g", static_cast<double>(DataSet.SeriesTable[0].Values[k]));
        InitSEGraphics("", 0, 0);
        RedrawScreen();
        TickList ticks;
        MakeTimeAxisTicks(&ticks);
        std::printf("\nfirst tick %s %s\n", ticks.Count > 0 ? ticks.Ticks[0].Label : "-", ticks.Bracket);
        ShutdownGraphics();
        ReleaseDataSet();
    });
}

struct LoadCase {
    const char* Name;      // what the case shows
    const char* Text;      // the table
    TimeLoadOptions Options;
    const char* Tz;        // TZ, null unset
    const char* Output;    // what LoadInChild writes
    const char* Errors;    // what the load writes on standard error
};

void PrintTo(const LoadCase& c, std::ostream* out) { *out << c.Name; }

// 2012-01-01 is day 15340 from 1970; 1958-03-29 day -4296; 2024-03-31 day 19813; 2024-11-03 day 20030.
const LoadCase LoadCases[] = {
    {"daily ISO dates", "date,v\n2012-01-01,1\n2012-01-02,2\n2012-01-03,3\n", {}, nullptr,
     "status 0\nx: 1325376000000000 1325462400000000 1325548800000000\ny: 1 2 3\nfirst tick 2012 [2012-01-01]\n", ""},
    {"monthly dates", "month,v\n2012-01,5\n2012-02,6\n2012-03,7\n2012-04,8\n", {}, nullptr,
     "status 0\nx: 1325376000000000 1328054400000000 1330560000000000 1333238400000000\ny: 5 6 7 8\n"
     "first tick 2012-01 \n", ""},
    {"hourly date-times", "when,v\n2024-01-01T10:00,1\n2024-01-01T11:00,2\n2024-01-01T12:00,3\n", {}, nullptr,
     "status 0\nx: 1704103200000000 1704106800000000 1704110400000000\ny: 1 2 3\nfirst tick 10:00 [2024-01-01]\n", ""},
    {"offsets shown in Berlin across the change to summer time",
     "when,v\n2024-03-31T00:00:00Z,1\n2024-03-31T01:00:00+00:00,2\n2024-03-31T04:00:00+02:00,3\n", {},
     "Europe/Berlin", "status 0\nx: 1711843200000000 1711846800000000 1711850400000000\ny: 1 2 3\n"
     "first tick 01:00 [2024-03-31]\n", ""},
    {"offsets shown in UTC with --utc", "when,v\n2024-03-31T00:00:00Z,1\n2024-03-31T02:00:00Z,2\n",
     {nullptr, nullptr, nullptr, 1, 0}, "Europe/Berlin",
     "status 0\nx: 1711843200000000 1711850400000000\ny: 1 2\nfirst tick 03-31 [2024-03-31]\n", ""},
    {"offsets shown in New York, the hour it repeats included",
     "when,v\n2024-11-03T05:00:00Z,1\n2024-11-03T06:00:00Z,2\n2024-11-03T07:00:00Z,3\n", {}, "America/New_York",
     "status 0\nx: 1730610000000000 1730613600000000 1730617200000000\ny: 1 2 3\nfirst tick 01:00 [2024-11-03]\n",
     ""},
    {"times without an offset shown as written, whatever TZ",
     "when,v\n2024-03-31 01:00,1\n2024-03-31 03:00,2\n", {}, "America/New_York",
     "status 0\nx: 1711846800000000 1711854000000000\ny: 1 2\nfirst tick 01:00 [2024-03-31]\n", ""},
    {"slash dates read day first when a day is above 12", "d,v\n12/01/2020,1\n13/01/2020,2\n", {}, nullptr,
     "status 0\nx: 1578787200000000 1578873600000000\ny: 1 2\nfirst tick 01-12 [2020-01-12]\n", ""},
    {"slash dates read month first when nothing decides, said", "d,v\n01/02/2020,1\n01/03/2020,2\n", {}, nullptr,
     "status 0\nx: 1577923200000000 1578009600000000\ny: 1 2\nfirst tick 01-02 [2020-01-02]\n",
     "curview: t.csv: d: dates read month first (MM/DD/YYYY): no field has a day above 12\n"},
    {"--time-format %Y%m%d on numbers", "date,v\n19580329,1\n19580330,2\n19580402,3\n",
     {nullptr, nullptr, "%Y%m%d", 0, 0}, nullptr,
     "status 0\nx: -371174400000000 -371088000000000 -370828800000000\ny: 1 2 3\nfirst tick 03-29 [1958-03-29]\n", ""},
    {"--time-format epoch-ms", "ms,v\n1704067200000,1\n1704067200005,2\n1704067200010,3\n",
     {nullptr, nullptr, "epoch-ms", 1, 0}, nullptr,
     "status 0\nx: 1704067200000000 1704067200005000 1704067200010000\ny: 1 2 3\n"
     "first tick 2024 [2024-01-01 00:00]\n", ""},
    {"rows whose time does not read are left out and counted",
     "when,v\n2024-01-01,1\nsoon,2\n2024-02-30,3\n2024-01-03,4\n", {}, nullptr,
     "status 0\nx: 1704067200000000 1704240000000000\ny: 1 4\nfirst tick 2024 [2024-01-01]\n",
     "curview: t.csv: 2 rows skipped because their X does not read as a time\n"},
    {"a newest-first table drawn in time order", "when,v\n2024-01-03,3\n2024-01-02,2\n2024-01-01,1\n", {}, nullptr,
     "status 0\nx: 1704067200000000 1704153600000000 1704240000000000\ny: 1 2 3\nfirst tick 2024 [2024-01-01]\n", ""},
    {"--last 2d keeps the newest two days", "when,v\n2024-01-01,1\n2024-01-02,2\n2024-01-03,3\n2024-01-04,4\n",
     {nullptr, nullptr, nullptr, 0, 2 * Day}, nullptr,
     "status 0\nx: 1704153600000000 1704240000000000 1704326400000000\ny: 2 3 4\nfirst tick 01-02 [2024-01-02]\n",
     "curview: t.csv: 1 older row left out, --last keeps the newest 2 d\n"},
    {"a time column as Y is refused, named", "x,when\n1,2024-01-01\n2,2024-01-02\n", {nullptr, "when"}, nullptr,
     "status 1\n", "curview: t.csv: column \"when\" holds dates or times, which cannot be drawn\n"},
    {"--last with a duration on a table of numbers is refused", "a,b\n1,2\n3,4\n",
     {nullptr, nullptr, nullptr, 0, 15 * 60 * Second}, nullptr, "status 1\n",
     "curview: t.csv: --last with a duration needs an X column of times\n"},
};

class TimeTableLoadTest : public ::testing::TestWithParam<LoadCase> {};

// A viewer in graphics mode on a time table loaded quietly.
class TimeScreenTest : public ::testing::Test {
protected:
    void Start(const std::string& text, uint8_t format = Line) {
        ASSERT_EQ(LoadTimeTable(text, {}, true), 0);
        ASSERT_TRUE(TimeAxisShown());
        ViewerState.Format = format;
        InitSEGraphics("", 0, 0);
        RedrawScreen();
    }
    void TearDown() override {
        if (WindowTable != nullptr)
            ShutdownGraphics();
        ReleaseDataSet();
        ClearTimeAxis();
    }
    // Carries out a key as the command loop does.
    static void Press(int16_t key) {
        if (HandleCommandKey(key) == Redraw)
            RedrawScreen();
    }
    // Types the characters of a text, then Enter.
    static void Type(const char* text) {
        for (const char* c = text; *c; ++c)
            Press(static_cast<int16_t>(*c));
        Press(KeyEnter);
    }
};

// The daily table of four years, 2012-01-01 to 2015-12-31.
std::string DailyTable() {
    std::string text = "date,v\n";
    for (int64_t day = 15340; day <= 15340 + 1460; ++day) {
        char line[64];
        const time_t seconds = time_t(day * 86400);
        struct tm civil;
        gmtime_r(&seconds, &civil);
        std::snprintf(line, sizeof line, "%04d-%02d-%02d,%d\n", civil.tm_year + 1900, civil.tm_mon + 1, civil.tm_mday,
                      int(day % 17));
        text += line;
    }
    return text;
}

// The pixel box of a text drawn alone at the place of the time range text.
PixelBox RangeTextBox(const char* text) {
    ScreenCopy before = CopyScreen();
    BlankScreen();
    SelectWindow(PlotWindowIndex);
    DrawTextAt(TimeRangeTextX, TimeRangeTextY, text, LEFT_TEXT, CENTER_TEXT);
    const PixelBox box = FindPixelBox();
    RestoreScreen(before);
    return box;
}

// The pixels of a text drawn alone at the place of the time range text, in the rows of box to the right edge.
std::string ExpectedRangeLine(const char* text, const PixelBox& box) {
    ScreenCopy before = CopyScreen();
    BlankScreen();
    SelectWindow(PlotWindowIndex);
    DrawTextAt(TimeRangeTextX, TimeRangeTextY, text, LEFT_TEXT, CENTER_TEXT);
    std::string pixels = PixelRegion(0, box.Top, ScreenWidth - 1, box.Bottom);
    RestoreScreen(before);
    return pixels;
}

// The column of the highest pixel of a colour in the plot area: the peak of a line.
int PeakColumn(int16_t colour, int* row) {
    const ScreenCopy screen = CopyScreen();
    for (int y = 40; y < 400; ++y)
        for (int x = 90; x < ScreenWidth; ++x)
            if (PixelOf(screen, x, y) == colour) {
                *row = y;
                return x;
            }
    *row = -1;
    return -1;
}

// The pixel column where an exact time lies in the view: the plot area's edges as the mapping puts them,
// and the fraction of the view taken exactly.
int ExactColumn(int64_t micros) {
    SelectWindow(PlotWindowIndex);
    LoadWindowMapping();
    const double left = MapWorldX(ViewRange.ViewXMin), right = MapWorldX(ViewRange.ViewXMax);
    const long double fraction = static_cast<long double>(micros - TimeAxis.ViewLow) /
                                 static_cast<long double>(TimeAxis.ViewHigh - TimeAxis.ViewLow);
    return static_cast<int>(std::lround(static_cast<double>(left + fraction * (right - left))));
}

}  // namespace

TEST_P(TimeTableLoadTest, ReadsEachFormExactly) {
    const LoadCase& c = GetParam();
    const ChildOutcome child = LoadInChild(c.Text, c.Options, c.Tz);
    EXPECT_EQ(child.ExitCode, ReturnedExitCode);
    EXPECT_EQ(child.Output, c.Output);
    EXPECT_EQ(child.Errors, c.Errors);
}

INSTANTIATE_TEST_SUITE_P(Forms, TimeTableLoadTest, ::testing::ValuesIn(LoadCases),
                         CaseNameOf<LoadCase>);

TEST_F(TimeScreenTest, RangeTextShowsTheTimeLimitsOfEachXBound) {
    Start(DailyTable());
    struct {
        uint8_t Presses;   // F10 presses from Max Y
        const char* Text;  // the range text
    } const cases[] = {{1, "Range[2012-01-01 - 2015-12-31]"}, {3, "Range[2012-01-01 - 2015-12-31]"}};
    for (const auto& c : cases) {
        ViewerState.Target = MaxY;
        for (uint8_t k = 0; k < c.Presses; ++k)
            Press(KeyF10);
        const PixelBox box = RangeTextBox(c.Text);
        ASSERT_GT(box.Count, 0);
        EXPECT_EQ(PixelRegion(0, box.Top, ScreenWidth - 1, box.Bottom), ExpectedRangeLine(c.Text, box)) << c.Text;
        // Above the plot area and below the plot title's line, apart from the axis title at the bottom.
        EXPECT_LT(box.Bottom, 43);
        EXPECT_GT(box.Top, 24);
    }
}

TEST_F(TimeScreenTest, RangeTextShowsTimesOfDayForAShortView) {
    Start(DailyTable());
    ViewerState.Target = MinX;
    Type("2015-12-30 12:00");  // Max X then lies between this and the last day: half a day
    EXPECT_EQ(TimeAxis.ViewLow, (15340 + 1459) * Day + 12 * 3600 * Second);
    Press(KeyF10);
    Press(KeyF10);
    Press(KeyF10);  // Max X
    const char* text = "Range[2015-12-30 12:00 - 2015-12-31 00:00]";
    const PixelBox box = RangeTextBox(text);
    EXPECT_EQ(PixelRegion(0, box.Top, ScreenWidth - 1, box.Bottom), ExpectedRangeLine(text, box));
}

TEST_F(TimeScreenTest, TypedTimeBoundsInRangeAreTakenOthersIgnored) {
    Start(DailyTable());
    const int64_t first = 15340 * Day, last = (15340 + 1460) * Day;
    struct {
        uint8_t Target;    // MaxX or MinX
        const char* Text;  // typed
        int64_t Low;       // the view after Enter
        int64_t High;
    } const cases[] = {
        {MaxX, "2015-06-01", first, (15340 + 1247) * Day},
        {MaxX, "2015-06-01 10:15:30.250001", first, (15340 + 1247) * Day + 36930250001},
        {MaxX, "2016-01-01", first, last},                  // beyond the full scale
        {MaxX, "2012-01-01", first, last},                  // onto the opposite bound
        {MaxX, "2015-13-01", first, last},                  // no date
        {MinX, "2013-01-01 00:00", 15706 * Day, last},
        {MinX, "2011-12-31 23:59:59", first, last},         // before the full scale
        {MinX, "2015-12-31", first, last},                  // onto the opposite bound
        {MinX, "2012-01-01 00:00:00.000001", first + 1, last},
    };
    for (const auto& c : cases) {
        ComputeFullScale();
        ViewerState.Target = c.Target;
        Type(c.Text);
        EXPECT_EQ(TimeAxis.ViewLow, c.Low) << c.Text;
        EXPECT_EQ(TimeAxis.ViewHigh, c.High) << c.Text;
        EXPECT_STREQ(TimeAxis.EntryText, "") << c.Text;
    }
}

TEST_F(TimeScreenTest, EntryTakesTwentySixCharactersOfATimeOnAnXBoundOnly) {
    Start(DailyTable());
    ViewerState.Target = MaxX;
    for (const char* c = "2015-06-01 10:15:30.250001999"; *c; ++c)
        Press(static_cast<int16_t>(*c));
    EXPECT_STREQ(TimeAxis.EntryText, "2015-06-01 10:15:30.250001");
    EXPECT_STREQ(ViewerState.EntryText, "");
    Press(KeyF10);  // Min Y: numbers again
    EXPECT_STREQ(TimeAxis.EntryText, "");
    Press('1');
    Press(':');
    EXPECT_STREQ(ViewerState.EntryText, "1");
}

TEST_F(TimeScreenTest, ArrowsMoveATenthOfTheView) {
    Start(DailyTable());
    const int64_t first = 15340 * Day, last = (15340 + 1460) * Day, tenth = (last - first) / 10;
    ViewerState.Target = MaxX;
    Press(KeyRight);  // lowers Max X by a tenth of the view
    EXPECT_EQ(TimeAxis.ViewHigh, last - tenth);
    Press(KeyLeft);  // a tenth of the shorter view, then the full scale's edge
    EXPECT_EQ(TimeAxis.ViewHigh, last - tenth + (last - tenth - first) / 10);
    Press(KeyLeft);
    EXPECT_EQ(TimeAxis.ViewHigh, last);
    ViewerState.Target = MinX;
    Press(KeyLeft);
    EXPECT_EQ(TimeAxis.ViewLow, first + tenth);
    ViewerState.Target = Center;  // the view keeps its extent
    const int64_t extent = TimeAxis.ViewHigh - TimeAxis.ViewLow;
    Press(KeyRight);  // lowers Min X by a tenth of the view and Max X by as much
    EXPECT_EQ(TimeAxis.ViewLow, first + tenth - extent / 10);
    EXPECT_EQ(TimeAxis.ViewHigh - TimeAxis.ViewLow, extent);
    Press(KeyRight);  // Min X stops at the full scale's edge, Max X follows by what it moved
    EXPECT_EQ(TimeAxis.ViewLow, first);
    EXPECT_EQ(TimeAxis.ViewHigh - TimeAxis.ViewLow, extent);
    Press(KeyF9);
    EXPECT_EQ(TimeAxis.ViewLow, first);
    EXPECT_EQ(TimeAxis.ViewHigh, last);
}

// One time alone: a second on each side, the full scale never turned over, at the edges of the years
// 1 to 9999 and beyond them where an offset carries a time.
TEST_F(TimeScreenTest, OneTimeAloneGetsASecondOnEachSideInsideItsYears) {
    const int64_t end = 253402300800LL * Second;  // 10000-01-01T00:00:00
    struct {
        const char* Table;
        int64_t Low, High;  // the full scale
    } const cases[] = {
        {"when,v\n2024-01-01T00:00:00,1\n", 1704067200LL * Second - Second, 1704067200LL * Second + Second},
        {"when,v\n9999-12-31T23:59:59.5,1\n", end - Second - Second / 2, end - 1},
        {"when,v\n9999-12-31T21:59:59-12,1\n", end + 36000 * Second - Second - Second, end + 36000 * Second - Second},
        {"when,v\n0001-01-01T00:00:00,1\n", -62135596800LL * Second, -62135596800LL * Second + Second},
        {"when,v\n0001-01-01T02:00:00+10,1\n", -62135596800LL * Second - 8 * 3600 * Second,
         -62135596800LL * Second - 8 * 3600 * Second + Second},
    };
    for (const auto& c : cases) {
        Start(c.Table);
        EXPECT_EQ(TimeAxis.FullLow, c.Low) << c.Table;
        EXPECT_EQ(TimeAxis.FullHigh, c.High) << c.Table;
        EXPECT_LT(ViewRange.FullXMin, ViewRange.FullXMax) << c.Table;
        EXPECT_LE(ViewRange.FullXMin, ViewRange.ViewXMin) << c.Table;
        EXPECT_LE(ViewRange.ViewXMax, ViewRange.FullXMax) << c.Table;
        TearDown();
    }
}

// A line with one peak: every point at 0 but one at 1, each view drawing the peak where its exact time lies.
TEST_F(TimeScreenTest, PointsStandAtThePixelOfTheirExactTime) {
    struct {
        const char* Name;
        std::vector<std::string> Times;  // the X of the rows in order
        size_t Peak;                     // the row at 1
        const char* MinX;                // typed Min X, null: the full scale
        const char* MaxX;                // typed Max X
        int64_t PeakMicros;              // the peak's exact time
    } const cases[] = {
        {"a 10 ms view of a 2024 log",
         [] {
             std::vector<std::string> times;
             for (int k = 0; k < 2000; ++k) {
                 char text[40];
                 std::snprintf(text, sizeof text, "2024-05-01T12:00:%02d.%06d", k / 1000, (k % 1000) * 1000 + 137);
                 times.push_back(text);
             }
             return times;
         }(),
         1003, "2024-05-01 12:00:01.000137", "2024-05-01 12:00:01.010137", 1714564801003137},
        {"microseconds at the end of 9999",
         {"9999-12-31T23:59:59.999990", "9999-12-31T23:59:59.999993", "9999-12-31T23:59:59.999994",
          "9999-12-31T23:59:59.999999"},
         2, nullptr, nullptr, 253402300799999994},
        {"microseconds at the start of the year 1",
         {"0001-01-01T00:00:00", "0001-01-01T00:00:00.000003", "0001-01-01T00:00:00.000007",
          "0001-01-01T00:00:00.000011"},
         1, nullptr, nullptr, -62135596800000000 + 3},
    };
    for (const auto& c : cases) {
        std::string text = "t,v\n";
        for (size_t k = 0; k < c.Times.size(); ++k)
            text += c.Times[k] + (k == c.Peak ? ",1\n" : ",0\n");
        Start(text);
        ASSERT_EQ(TimeAxis.X[c.Peak], c.PeakMicros) << c.Name;
        if (c.MinX) {
            ViewerState.Target = MinX;
            Type(c.MinX);
            ViewerState.Target = MaxX;
            Type(c.MaxX);
            ViewerState.Target = MaxY;
            RedrawScreen();
        }
        int row = 0;
        const int column = PeakColumn(DataSet.SeriesTable[0].Colour, &row);
        EXPECT_EQ(column, ExactColumn(c.PeakMicros)) << c.Name;
        EXPECT_GT(row, 40) << c.Name;
        ShutdownGraphics();
        ReleaseDataSet();
    }
}

namespace {

// Rows of a minute each from 2024-06-01 10:00 on, the minutes first..last (last excluded).
std::string MinuteRows(int first, int last) {
    std::string text;
    for (int m = first; m < last; ++m) {
        char line[48];
        std::snprintf(line, sizeof line, "2024-06-01T%02d:%02d:00Z,%d\n", 10 + m / 60, m % 60, m);
        text += line;
    }
    return text;
}

}  // namespace

// A strip chart of the newest 15 minutes, followed through a pipe as rows arrive: after each load the
// times kept are those within 15 minutes of the newest, and the view is theirs.
TEST(TimeFollowing, LastFifteenMinutesFollowTheNewestTime) {
    const ChildOutcome child = RunInChild([] {
        alarm(20);  // a follower that waits for ever ends the child, and the test fails
        int ends[2];
        if (pipe(ends) != 0)
            return;
        const std::string path = "/dev/fd/" + std::to_string(ends[0]);
        CommandLine = CommandLineRecord{CsvFormat, nullptr, nullptr, nullptr, nullptr, nullptr, 1, 0, path.c_str(),
                                        1, ViewerProgram};
        CommandLine.LastMicros = 15 * 60 * Second;
        CommandLine.Utc = 1;
        auto show = [] {
            std::printf("%zu points, %" PRId64 " to %" PRId64 ", view %" PRId64 " to %" PRId64 "\n",
                        TimeAxis.X.size(), TimeAxis.X.front(), TimeAxis.X.back(), TimeAxis.ViewLow,
                        TimeAxis.ViewHigh);
        };
        const std::string first = "when,v\n" + MinuteRows(0, 30);
        if (write(ends[1], first.data(), first.size()) != ssize_t(first.size()))
            return;
        InputResult started = StartFollowing(CommandLineInputRequest());
        if (started.Status != 0 || !TimeAxisShown())
            return;
        show();
        const std::string more = MinuteRows(30, 40);
        if (write(ends[1], more.data(), more.size()) != ssize_t(more.size()))
            return;
        LoadFollowedInputNow();
        show();
        close(ends[1]);
        StopFollowing();
        ReleaseDataSet();
    });
    const int64_t start = 1717236000 * Second, minute = 60 * Second;  // 2024-06-01 10:00 UTC
    char expected[512];
    std::snprintf(expected, sizeof expected,
                  "16 points, %" PRId64 " to %" PRId64 ", view %" PRId64 " to %" PRId64 "\n"
                  "16 points, %" PRId64 " to %" PRId64 ", view %" PRId64 " to %" PRId64 "\n",
                  start + 14 * minute, start + 29 * minute, start + 14 * minute, start + 29 * minute,
                  start + 24 * minute, start + 39 * minute, start + 24 * minute, start + 39 * minute);
    EXPECT_EQ(child.ExitCode, ReturnedExitCode) << child.Errors;
    EXPECT_EQ(child.Output, expected);
}

namespace {

// The ISO text of an instant, to the microsecond (proleptic Gregorian, years 1 to 9999).
std::string IsoText(int64_t micros) {
    const int64_t days = (micros >= 0 ? micros : micros - Day + 1) / Day;
    int64_t rest = micros - days * Day;
    // Civil date of a day count from 1970-01-01 (eras of 400 years).
    const int64_t z = days + 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const int64_t doe = z - era * 146097;
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const int64_t mp = (5 * doy + 2) / 153;
    const int64_t day = doy - (153 * mp + 2) / 5 + 1;
    const int64_t month = mp < 10 ? mp + 3 : mp - 9;
    const int64_t year = yoe + era * 400 + (month <= 2 ? 1 : 0);
    char text[96];
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%06d", int(year), int(month), int(day),
                  int(rest / (3600 * Second)), int(rest / (60 * Second) % 60), int(rest / Second % 60),
                  int(rest % Second));
    return text;
}

// Draws every point of the long table's first series through the plot lines, in runs between gaps and
// pieces of at most 16000 points that share their ends, in the plot window of the view drawn last.
void DrawEveryLongPoint(int16_t colour) {
    SelectWindow(PlotWindowIndex);
    SetPlotScale(ViewRange.ViewXMin, ViewRange.ViewYMin, ViewRange.ViewXMax, ViewRange.ViewYMax);
    const float* x = LongTable.X;
    const float* y = LongTable.Values[0];
    const size_t count = LongTable.RowCount;
    size_t i = 0;
    while (i < count) {
        if (std::isnan(y[i])) {
            ++i;
            continue;
        }
        size_t end = i;
        while (end < count && !std::isnan(y[end]))
            ++end;
        for (size_t start = i;; start += 15999) {
            const size_t n = std::min<size_t>(16000, end - start);
            PlotLines(x + start, y + start, int16_t(n), colour, 0);
            if (start + n >= end)
                break;
        }
        i = end;
    }
}

// The plot window as a redraw draws it from the reduced points, then expects it to be the same as
// every point of the long table's first series drawn by hand; the table and the time axis released.
void ExpectReducedIsEveryPoint() {
    const std::string reduced = PixelRegion(0, 0, ScreenWidth - 1, PlotWindowRows - 1);
    DataSet.SeriesTable[0].Visible = 0;
    RedrawScreen();
    DataSet.SeriesTable[0].Visible = 1;
    DrawEveryLongPoint(DataSet.SeriesTable[0].Colour);
    EXPECT_TRUE(PixelRegion(0, 0, ScreenWidth - 1, PlotWindowRows - 1) == reduced);
    ShutdownGraphics();
    ReleaseLongTable();
    ReleaseDataSet();
    ClearTimeAxis();
}

}  // namespace

// The property over random long time tables anywhere in the years 1 to 9999, with gaps, and random
// views down to a few microseconds: the screen drawn from the reduced points is the screen drawn from
// every point, whose float X the view wrote from the exact times.
TEST(TimeLongTable, ReducedDrawingIsTheDrawingOfEveryPoint) {
    std::mt19937_64 random(20270102);
    for (int trial = 0; trial < 8; ++trial) {
        const size_t rows = 20000 + random() % 60000;
        const int64_t step = trial % 2 == 0 ? 1 + int64_t(random() % 2000) : int64_t(1 + random() % 3600) * Second;
        const int64_t first = -62135596800 * Second + int64_t(random() % uint64_t(253402300799 * Second));
        const int64_t start = std::min(first, 253402300799 * Second - int64_t(rows) * step * 2);
        std::string text = "t,v\n";
        int64_t t = start;
        for (size_t k = 0; k < rows; ++k) {
            t += 1 + int64_t(random() % uint64_t(2 * step));
            text += IsoText(t) + (random() % 500 == 0 ? ",NA\n" : "," + std::to_string(int(random() % 1000)) + "\n");
        }
        ASSERT_EQ(LoadTimeTable(text, {}, true), 0);
        ASSERT_TRUE(LongTableHeld());
        ASSERT_EQ(TimeAxis.X.size(), rows);
        // A view from a few points to most of them, its edges anywhere between the times.
        const size_t a = random() % (rows - 10);
        const size_t b = a + 3 + random() % std::min<size_t>(rows - a - 3, trial < 4 ? 50 : rows);
        InitSEGraphics("", 0, 0);
        ViewerState.Format = Line;
        TimeAxis.ViewLow = std::max(TimeAxis.FullLow, TimeAxis.X[a] - int64_t(random() % uint64_t(step)));
        TimeAxis.ViewHigh = std::min(TimeAxis.FullHigh, TimeAxis.X[b] + int64_t(random() % uint64_t(step)));
        SCOPED_TRACE(::testing::Message() << "trial " << trial << ", " << rows << " rows from " << IsoText(start)
                                          << ", view " << IsoText(TimeAxis.ViewLow) << " to "
                                          << IsoText(TimeAxis.ViewHigh));
        // The plot window only: the panel says the series is off while every point is drawn by hand.
        RedrawScreen();
        EXPECT_GT(CountSetPixels(), 3000);
        ExpectReducedIsEveryPoint();
    }
}

// A time table split into pieces that are read side by side gives the times and values of one piece.
TEST(TimeTablePieces, PiecesGiveWhatOnePieceGives) {
    std::string text = "when,v\n";
    for (int k = 0; k < 3000; ++k)
        text += IsoText(1704067200 * Second + int64_t(k) * 1500 + (k % 7)) + (k % 97 == 0 ? ",NA\n" : "," +
                std::to_string(k % 113) + "\n");
    text += "not a time,5\n";
    const TablePieceSettings saved = TablePieces;
    std::vector<int64_t> times[2];
    std::vector<float> values[2];
    for (int split = 0; split < 2; ++split) {
        TablePieces.PieceBytesMin = split ? 100 : saved.PieceBytesMin;
        TablePieces.Pieces = split ? 9 : saved.Pieces;
        ASSERT_EQ(LoadTimeTable(text, {}, true), 0);
        times[split].assign(TimeAxis.X.begin(), TimeAxis.X.end());
        values[split].assign(DataSet.SeriesTable[0].Values, DataSet.SeriesTable[0].Values + DataSet.PointCount);
        EXPECT_EQ(TablePlan.SkippedRows, 1);
        ReleaseDataSet();
        ClearTimeAxis();
    }
    TablePieces = saved;
    ASSERT_EQ(times[0].size(), 3000u);
    EXPECT_EQ(times[1], times[0]);
    ASSERT_EQ(values[1].size(), values[0].size());
    for (size_t k = 0; k < values[0].size(); ++k)
        ASSERT_EQ(std::bit_cast<uint32_t>(values[1][k]), std::bit_cast<uint32_t>(values[0][k])) << k;
}

namespace {

// A time table's rows for the readings compared: X in one form, a number or two beside it, now and then a
// field in quotes, a missing or bad X, a text Y; blank: a blank before every field, which the reading at
// once leaves to the general reading.
std::string PlainOrGeneralTable(const std::vector<std::string>& xs, bool blank) {
    const std::string b = blank ? " " : "";
    std::string text = "when,v,w\n";
    for (size_t k = 0; k < xs.size(); ++k) {
        const std::string x = k % 41 == 5 ? "\"" + xs[k] + "\"" : xs[k];
        const std::string v = k % 37 == 3 ? "\"" + std::to_string(k) + "\"" : std::to_string(k % 17) + ".25";
        const std::string w = k % 29 == 7 ? "NA" : k % 31 == 9 ? "text" : "-" + std::to_string(k % 5);
        text += b + x + "," + b + v + "," + b + w + (k % 13 == 0 ? "\r\n" : "\n");
    }
    return text;
}

// The X fields of one form, k the row, with a field now and then that the form does not read.
std::string FormField(int form, size_t k) {
    char field[64];
    const int day = int(k % 28) + 1, month = int(k / 28 % 12) + 1, hour = int(k % 24), minute = int(k % 60);
    switch (form) {
    case 0: std::snprintf(field, sizeof field, "2024-%02d-%02dT%02d:%02d:%02d.%03d", month, day, hour, minute, minute, int(k % 1000)); break;
    case 1: std::snprintf(field, sizeof field, "2024-%02d-%02d %02d:%02d:%02d+01:00", month, day, hour, minute, minute); break;
    case 2: std::snprintf(field, sizeof field, "1999/%02d/%02d", month, day); break;
    case 3: std::snprintf(field, sizeof field, "%02d.%02d.2012 %02d:%02d", day, month, hour, minute); break;
    case 4: std::snprintf(field, sizeof field, "%d/%d/2001", month, day % 12 + 1); break;
    case 5: std::snprintf(field, sizeof field, "%d/%d/01", day, month); break;
    case 6: std::snprintf(field, sizeof field, "Jan-%d-1995", day); break;
    case 7: std::snprintf(field, sizeof field, "%02d:%02d:%02d", hour, minute, int(k % 59)); break;
    default: std::snprintf(field, sizeof field, "%zu", 1700000000 + k * 7); break;
    }
    if (k % 53 == 11)
        return "2024-02-30T10:00:00";
    if (k % 59 == 13)
        return "";
    if (k % 67 == 17)
        return "soon";
    return field;
}

}  // namespace

// A time table whose records are read at once gives what the general reading gives, record by record:
// every form (and epoch seconds with --time-format), fields in quotes mixed in, bad and missing times,
// CR LF line ends; the same read in pieces of a byte and whole. The same status, times, values, messages.
TEST(TimeTablePlainRecords, ReadAtOnceAsTheGeneralReadingReads) {
    constexpr int Forms = 9;
    const TablePieceSettings saved = TablePieces;
    for (int form = 0; form < Forms; ++form) {
        SCOPED_TRACE("form " + std::to_string(form));
        std::vector<std::string> xs;
        for (size_t k = 0; k < 700; ++k)
            xs.push_back(FormField(form, k));
        TimeLoadOptions options;
        options.TimeFormat = form == Forms - 1 ? "epoch" : nullptr;
        const std::string general = PlainOrGeneralTable(xs, true);
        const std::string plain = PlainOrGeneralTable(xs, false);
        TablePieces = saved;
        const ChildOutcome expected = LoadInChild(general, options, "UTC");
        ASSERT_EQ(expected.Output.rfind("status 0\nx:", 0), 0u) << expected.Output.substr(0, 300) << expected.Errors;
        for (size_t pieceBytes : {size_t(0), size_t(1)}) {
            SCOPED_TRACE("piece bytes " + std::to_string(pieceBytes));
            TablePieces = saved;
            if (pieceBytes) {
                TablePieces.PieceBytesMin = pieceBytes;
                TablePieces.Pieces = 64;
            }
            const ChildOutcome got = LoadInChild(plain, options, "UTC");
            EXPECT_EQ(got.ExitCode, expected.ExitCode);
            EXPECT_EQ(got.Output, expected.Output);
            EXPECT_EQ(got.Errors, expected.Errors);
        }
    }
    TablePieces = saved;
}

namespace {

// FNV-1a of count bytes at data, folded into hash.
uint64_t HashBytes(uint64_t hash, const void* data, size_t count) {
    const unsigned char* bytes = static_cast<const unsigned char*>(data);
    for (size_t i = 0; i < count; ++i)
        hash = (hash ^ bytes[i]) * 1099511628211u;
    return hash;
}

// What a load in a child came to, with the guess of the X column's form made or not (a guess of no
// records reads the column as decided over it, twice when it holds times): its status and message, the
// plan kept and its counts, and hashes of the times, the float X and every series' values, on standard
// output; the reports on standard error.
ChildOutcome LoadWithGuess(const std::string& text, bool guess) {
    return RunInChild([&] {
        setenv("TZ", "UTC", 1);
        TimeXGuess.SampleRecords = guess ? TimeXGuessSettings{}.SampleRecords : 0;
        ResetViewerState();
        TableRequest request{CsvTable, nullptr, nullptr, "t.csv", 0, 0, 0};
        InputResult result;
        const int status = LoadTableText(text.data(), text.size(), &request, &result);
        std::printf("status %d %s\n", status, result.Message.c_str());
        if (status != 0)
            return;
        const TablePlanRecord& plan = TablePlan;
        std::printf("time axis %d, time X %d form %d counting %d, points %ld skipped %ld records %ld, guessed %d\n",
                    int(TimeAxisShown()), int(plan.Rows.TimeX), int(plan.Rows.TimeForm), int(plan.Rows.CountsFirstX),
                    plan.Points, plan.SkippedRows, plan.Records, int(plan.DayOrderGuessed));
        for (const ColumnCounts& c : plan.Counts)
            std::printf("counts %ld %ld %ld %ld %ld\n", c.Numbers, c.Dates, c.Texts, c.PointEmpty, c.PointOther);
        uint64_t times = HashBytes(14695981039346656037u, TimeAxis.X.data(), TimeAxis.X.size() * sizeof(int64_t));
        const bool long_ = LongTableHeld();
        const size_t count = long_ ? LongTable.RowCount : size_t(DataSet.PointCount);
        const float* x = long_ ? LongTable.X : DataSet.XValues;
        uint64_t values = HashBytes(14695981039346656037u, x, count * sizeof(float));
        for (int16_t s = 0; s < DataSet.SeriesCount; ++s)
            values = HashBytes(values, long_ ? LongTable.Values[s] : DataSet.SeriesTable[s].Values, count * sizeof(float));
        std::printf("%zu times %016" PRIx64 ", %zu points %016" PRIx64 " %s\n", TimeAxis.X.size(), times, count, values,
                    long_ ? "long" : "short");
    });
}

// A table of rows whose X the make function writes for row k of rows, two number columns beside it.
std::string RowsOfX(std::string (*make)(size_t k, size_t rows), size_t rows, bool header) {
    std::string text = header ? "when,v,w\n" : "";
    for (size_t k = 0; k < rows; ++k)
        text += make(k, rows) + "," + std::to_string(k % 23) + ".5," + std::to_string(int(k % 7) - 3) + "\n";
    return text;
}

// An ISO date-time of row k, a second apart.
std::string IsoX(size_t k) { return IsoText(1704067200 * Second + int64_t(k) * Second + int64_t(k % 9)); }

}  // namespace

// The X column read once in the form its first rows suggest gives what reading it as decided over the
// column gives, also where the first rows mislead: times first and numbers, texts or another form after
// them (and the reverse), slash dates whose day order only later rows tell, without a header, in quotes
// and with blanks, long tables read in pieces. The same status, messages, reports, counts, times and values.
TEST(TimeColumnGuess, OneReadingGivesWhatTheReadingsAsDecidedGive) {
    struct {
        const char* Name;
        std::string (*Make)(size_t k, size_t rows);
        bool Header;
    } const cases[] = {
        {"times throughout", [](size_t k, size_t) { return IsoX(k); }, true},
        {"times first, then more numbers",
         [](size_t k, size_t) { return k < 100 ? IsoX(k) : std::to_string(k) + ".25"; }, true},
        {"times first, then fewer numbers",
         [](size_t k, size_t rows) { return k < rows - 100 ? IsoX(k) : std::to_string(k); }, true},
        {"numbers first, then times", [](size_t k, size_t) { return k < 100 ? std::to_string(k) : IsoX(k); }, true},
        {"times first, then texts", [](size_t k, size_t) { return k < 100 ? IsoX(k) : std::string("later"); }, true},
        {"times first, then more dates of another form",
         [](size_t k, size_t) {
             return k < 100 ? IsoX(k) : "1999/" + std::to_string(1 + k % 12) + "/" + std::to_string(1 + k % 28);
         },
         true},
        {"times first, then fewer dates of another form",
         [](size_t k, size_t rows) {
             return k < rows - 100 ? IsoX(k) : "1999/" + std::to_string(1 + k % 12) + "/" + std::to_string(1 + k % 28);
         },
         true},
        {"slash dates whose day order only later rows tell",
         [](size_t k, size_t) {
             return k < 200 ? std::to_string(1 + k % 12) + "/" + std::to_string(1 + k / 12 % 12) + "/2001"
                            : std::to_string(13 + k % 15) + "/" + std::to_string(1 + k % 12) + "/2001";
         },
         true},
        {"slash dates no row tells the day order of",
         [](size_t k, size_t) { return std::to_string(1 + k % 12) + "/" + std::to_string(1 + k / 12 % 12) + "/2001"; },
         true},
        {"dates alone, then times of day", [](size_t k, size_t) {
             return k < 80 ? IsoX(k).substr(0, 10) : IsoX(k).substr(11, 8); }, true},
        {"no header, times first, then numbers",
         [](size_t k, size_t) { return k < 70 ? IsoX(k) : std::to_string(k); }, false},
        {"no header, times with a bad one now and then",
         [](size_t k, size_t) { return k % 61 == 5 ? std::string("2024-02-30T10:00:00") : IsoX(k); }, false},
        {"times in quotes and with blanks, then numbers",
         [](size_t k, size_t) {
             return k % 5 == 0 ? "\"" + IsoX(k) + "\"" : k % 5 == 1 ? " " + IsoX(k) + " " : k < 150 ? IsoX(k)
                                                                                         : std::to_string(k);
         },
         true},
    };
    const TablePieceSettings saved = TablePieces;
    for (const auto& c : cases) {
        for (size_t rows : {size_t(400), size_t(20000)}) {
            for (bool pieces : {false, true}) {
                if (pieces && rows < 20000)
                    continue;
                SCOPED_TRACE(::testing::Message() << c.Name << ", " << rows << " rows" << (pieces ? " in pieces" : ""));
                TablePieces = saved;
                if (pieces) {
                    TablePieces.PieceBytesMin = 100;
                    TablePieces.Pieces = 9;
                }
                const std::string text = RowsOfX(c.Make, rows, c.Header);
                const ChildOutcome expected = LoadWithGuess(text, false);
                const ChildOutcome got = LoadWithGuess(text, true);
                ASSERT_EQ(expected.ExitCode, ReturnedExitCode) << expected.Errors;
                EXPECT_EQ(got.ExitCode, expected.ExitCode);
                EXPECT_EQ(got.Output, expected.Output);
                EXPECT_EQ(got.Errors, expected.Errors);
            }
        }
    }
    TablePieces = saved;
}

// Arrows on a long time table, many one way and then back, in 2024 and at the end of 9999, rows of years
// before the view: after every few the view is drawn as from float X written from its left edge, its first
// peak at the pixel of its exact time; the float X are written afresh only now and then; the reduced
// drawing stays the drawing of every point.
TEST_F(TimeScreenTest, LongTablePannedDrawsItsPointsAtTheirExactTime) {
    constexpr size_t Rows = 20000, Sparse = 5000, PeakEvery = 400, Peak = 200;  // rows at Peak of every PeakEvery: 1
    const struct {
        const char* Name;
        int64_t First;  // the first row's time
        int64_t Step;   // microseconds from row to row
    } cases[] = {
        {"a 2024 log of a row a millisecond", 1714564800 * Second + 137, 1000},
        {"the end of 9999, a row every 7 microseconds", 253402300799 * Second + 999999 - int64_t(Rows) * 7, 7},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        std::string text = "t,v\n";
        // A peak stands a third of a step after its row's place, so that no view moved by tenths of its
        // extent puts it half way between two pixels.
        // The first Sparse rows a day apart, before the rows of the log: the views lie far from the earliest time.
        for (size_t k = 0; k < Rows; ++k) {
            const bool peak = k >= Sparse && k % PeakEvery == Peak;
            const int64_t t = k < Sparse ? c.First - int64_t(Sparse - k) * Day : c.First + int64_t(k - Sparse) * c.Step;
            text += IsoText(t + (peak ? c.Step / 3 : 0)) + (peak ? ",1\n" : ",0\n");
        }
        Start(text);
        ASSERT_TRUE(LongTableHeld());
        TimeAxis.ViewLow = TimeAxis.X[Sparse + 1000];
        TimeAxis.ViewHigh = TimeAxis.X[Sparse + 1000 + PeakEvery];
        ViewerState.Target = Center;
        RedrawScreen();
        const int64_t firstOrigin = TimeAxis.LongOrigin;
        for (int press = 1; press <= 120; ++press) {
            Press(press <= 80 ? KeyLeft : KeyRight);  // on a time axis the left arrow moves the view up
            if (press == 1) {
                EXPECT_EQ(TimeAxis.LongOrigin, firstOrigin) << "an arrow writes the float X afresh";
            }
            if (press % 8 != 0)
                continue;
            size_t peak = Sparse + (Peak + PeakEvery - Sparse % PeakEvery) % PeakEvery;
            while (peak < Rows && TimeAxis.X[peak] < TimeAxis.ViewLow)
                peak += PeakEvery;
            ASSERT_LT(peak, Rows);
            ASSERT_LE(TimeAxis.X[peak], TimeAxis.ViewHigh);
            int row = 0;
            EXPECT_NEAR(PeakColumn(DataSet.SeriesTable[0].Colour, &row), ExactColumn(TimeAxis.X[peak]), 1)
                << "press " << press;
            EXPECT_GT(row, 40) << "press " << press;
            // The same view drawn from float X written from its left edge, as an arrow once wrote them.
            const std::string kept = PixelRegion(0, 0, ScreenWidth - 1, PlotWindowRows - 1);
            const int64_t origin = TimeAxis.LongOrigin;
            SetLongTableXFromMicros(TimeAxis.X.data(), TimeAxis.ViewLow);
            TimeAxis.LongOrigin = TimeAxis.ViewLow;
            RedrawScreen();
            EXPECT_TRUE(PixelRegion(0, 0, ScreenWidth - 1, PlotWindowRows - 1) == kept) << "press " << press;
            SetLongTableXFromMicros(TimeAxis.X.data(), origin);
            TimeAxis.LongOrigin = origin;
            RedrawScreen();
        }
        EXPECT_NE(TimeAxis.LongOrigin, firstOrigin) << "the float X were never written afresh";
        ExpectReducedIsEveryPoint();
    }
}
