// Row-number X beyond what a float holds exactly (2^24): only such tables take
// the exact path; strip charts whose row numbers have passed 2^24, 5e7 and
// 1e8 (--last N counts rows on), zoomed to a few hundred rows, draw each row
// where a table of the same rows less an offset draws it, at the pixel its
// exact row number maps to, the reduced drawing of a long one the drawing of
// every point; the tick labels, the range text and the cursor readout show
// the true row numbers; typed bounds, arrows, zoom keys, the wheel, the view
// history and F9 move the exact view; rows appended to a zoomed strip chart
// keep its view; and one table of 2^24 and a few thousand rows, loaded whole,
// drawn zoomed far from its origin.
#include <gtest/gtest.h>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>
#include "app/app.h"
#include "app/cursor.h"
#include "app/mouse_commands.h"
#include "app/row_number_axis.h"
#include "app/screen_layout.h"
#include "app/shown_store.h"
#include "app/table_axes.h"
#include "app/view_keys.h"
#include "app/view_span.h"
#include "graph/graph.h"
#include "input/table_reader.h"
#include "longdata/long_table.h"
#include "platform/mouse.h"
#include "platform/screen.h"
#include "tests/support/screen_toolkit.h"

namespace {

constexpr int64_t FloatExact = int64_t(1) << 24;  // the last row number every float below holds
constexpr int PlotWindowRows = 431;               // pixel rows of the plot window, above the panel

// The value of a row: neighbouring rows apart, so that each row's line has a place of its own.
float RowValue(int64_t row) { return static_cast<float>((row * 37) % 101); }

// A one-column table of count rows whose values are those of rows first on.
std::string ColumnText(int64_t first, size_t count) {
    std::string text = "v\n";
    for (size_t k = 0; k < count; ++k)
        text += std::to_string(int(RowValue(first + int64_t(k)))) + "\n";
    return text;
}

// Loads a text as a followed CSV of commas quietly, keeping its newest lastRows rows (0: all);
// LoadTableText's status.
int LoadCsv(const std::string& text, size_t lastRows) {
    TableRequest request{CsvTable, nullptr, nullptr, "t.csv", 1, 1, lastRows};
    request.Delimiter = ',';
    return LoadTableText(text.data(), text.size(), &request);
}

// Carries out a key as the command loop does.
void Press(int16_t key) {
    if (HandleCommandKey(key) == Redraw)
        RedrawScreen();
}

// Types the characters of a text, then Enter.
void Type(const char* text) {
    for (const char* c = text; *c; ++c)
        Press(static_cast<int16_t>(*c));
    Press(KeyEnter);
}

// Presses F10 until the target is the one asked for.
void Select(uint8_t target) {
    for (int k = 0; k < 5 && ViewerState.Target != target; ++k)
        Press(KeyF10);
}

// Sets the exact X view to the rows low to high as a user types them: Min X, then Max X.
void TypeView(int64_t low, int64_t high) {
    Select(MinX);
    Type(std::to_string(low).c_str());
    Select(MaxX);
    Type(std::to_string(high).c_str());
}

// The places of the pixels of a colour in the plot window, row by row.
std::vector<int> ColourPlaces(int16_t colour) {
    const ScreenCopy screen = CopyScreen();
    std::vector<int> places;
    for (int y = 0; y < PlotWindowRows; ++y)
        for (int x = 0; x < ScreenWidth; ++x)
            if (PixelOf(screen, x, y) == colour)
                places.push_back(y * ScreenWidth + x);
    return places;
}

// The world X of the current plot window mapped to a pixel column, unrounded.
double MappedColumn(float worldX) {
    SelectWindow(PlotWindowIndex);
    LoadWindowMapping();
    return MapWorldX(worldX);
}

// The column an exact row number maps to: the plot area's edges as the mapping puts them, and the
// fraction of the exact view taken in long double.
double ExactColumn(int64_t row) {
    const double left = MappedColumn(ViewRange.ViewXMin), right = MappedColumn(ViewRange.ViewXMax);
    const long double fraction = (static_cast<long double>(row) - RowNumberAxis.ViewLow) /
                                 (static_cast<long double>(RowNumberAxis.ViewHigh) - RowNumberAxis.ViewLow);
    return static_cast<double>(left + fraction * (right - left));
}

// A tick label's value: its text times the power of ten of the list's bracket.
long double LabelValue(const TickList& list, int k) {
    int power = 0;
    if (list.Bracket[0] != '\0') {
        EXPECT_EQ(std::sscanf(list.Bracket, "[x1e%d]", &power), 1) << list.Bracket;
    }
    return strtold(list.Ticks[k].Label, nullptr) * powl(10.0L, power);
}

class RowNumberAxisTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetViewerState();
        InitSEGraphics("", 0, 0);
    }
    void TearDown() override {
        ShutdownGraphics();
        ReleaseLongTable();
        ClearDataSet();
        ResetViewerState();
    }
    // A strip chart of keep rows (--last keep) as if first rows had passed before: a table of keep rows
    // loaded, counted on from first, and keep rows more appended, which leave out the first ones; rows
    // first to first + keep - 1 are then held.
    static void StartStripChart(int64_t first, size_t keep) {
        ASSERT_EQ(LoadCsv(ColumnText(0, keep), keep), 0);
        TablePlan.Points = static_cast<long>(first);
        Append(first, keep);
        ASSERT_EQ(RowNumberAxis.FirstRow, first);
        ASSERT_EQ(RowNumberAxis.Rows, int64_t(keep));
        RedrawScreen();
    }
    // Appends count rows to the table held, the values of rows first on.
    static void Append(int64_t first, size_t count) {
        const std::string text = ColumnText(first, count).substr(2);
        ASSERT_EQ(AppendTableLines(text.data(), text.size()), TableAppended);
    }
};

// The rows first to first + count - 1 drawn as a table whose X column holds them less origin, at the
// same view as floats: the places of its series' pixels. The data set then holds that table.
std::vector<int> DrawnAsOffsetTable(int64_t first, size_t count, int64_t origin, const ViewRangeRecord& view) {
    std::string text = "x,v\n";
    for (size_t k = 0; k < count; ++k) {
        const int64_t row = first + int64_t(k);
        text += std::to_string(row - origin) + "," + std::to_string(int(RowValue(row))) + "\n";
    }
    EXPECT_EQ(LoadCsv(text, 0), 0);
    EXPECT_FALSE(RowNumberAxisShown());
    ViewRange = view;
    RedrawScreen();
    return ColourPlaces(DataSet.SeriesTable[0].Colour);
}

}  // namespace

// Row numbers up to 2^24 keep the float path; one row more takes the exact path, never an X column.
TEST_F(RowNumberAxisTest, OnlyRowNumbersPastWhatAFloatHoldsTakeTheExactPath) {
    StartStripChart(FloatExact - 999, 1000);
    EXPECT_FALSE(RowNumberAxisShown()) << "the last row is 2^24";
    EXPECT_EQ(RowNumberAxis.Origin, 0);
    Append(FloatExact + 1, 1);
    EXPECT_TRUE(RowNumberAxisShown());
    EXPECT_EQ(RowNumberAxis.FirstRow, FloatExact - 998);
    ASSERT_EQ(LoadCsv(ColumnText(0, 20000), 0), 0);
    EXPECT_FALSE(RowNumberAxisShown()) << "a load forgets the row numbers before it";
    std::string text = "x,v\n";
    for (int64_t k = 0; k < 100; ++k)
        text += std::to_string(3 * FloatExact + k) + ",1\n";
    ASSERT_EQ(LoadCsv(text, 0), 0);
    EXPECT_FALSE(RowNumberAxisShown()) << "an X column of large numbers is no row number";
    EXPECT_EQ(RowNumberAxis.Counted, 0);
}

// Zoomed to 300 rows past 2^24, 5e7 and 1e8, strip charts in the data set and in a long table: the
// float X of each row maps to its exact row's pixel, the series' pixels are those of a table of the
// same rows less the origin drawn at the same view, and a long table's reduced drawing is its every point's.
TEST_F(RowNumberAxisTest, ZoomedStripChartsDrawEachRowInItsOwnPlace) {
    const struct {
        int64_t First;  // the first row held
        size_t Keep;    // --last
        int64_t Low;    // the view's left edge, a row number
    } cases[] = {
        {FloatExact + 100, 1000, FloatExact + 400},
        {50000000 - 500, 1000, 50000000 - 7},
        {100000000 - 10000, 20000, 100000000 + 3},
        {FloatExact - 5000, 20000, FloatExact + 4000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "rows " << c.First << " on, --last " << c.Keep);
        StartStripChart(c.First, c.Keep);
        ASSERT_TRUE(RowNumberAxisShown());
        ASSERT_EQ(LongTableHeld(), c.Keep > size_t(MaxPoints));
        TypeView(c.Low, c.Low + 300);
        ASSERT_EQ(RowNumberAxis.ViewLow, double(c.Low));
        ASSERT_EQ(RowNumberAxis.ViewHigh, double(c.Low + 300));
        EXPECT_GT(RowNumberAxis.Origin, c.First - 1000) << "the float X are written from an origin near the view";
        const LongSeries points = ShownSeries(0);
        double last = -1;
        for (size_t k = 0; k < points.Count; ++k) {
            const int64_t row = RowNumberOfPoint(k);
            if (row < c.Low || row > c.Low + 300)
                continue;
            const double column = MappedColumn(points.X[k]);
            EXPECT_NEAR(column, ExactColumn(row), 0.01) << "row " << row;
            EXPECT_GT(column, last + 1.0) << "row " << row << " shares a place with the row before";
            last = column;
        }
        const std::vector<int> drawn = ColourPlaces(DataSet.SeriesTable[0].Colour);
        EXPECT_GT(drawn.size(), 300u);
        if (LongTableHeld()) {
            LongTable.XOrdered = 0;  // X taken as going back and forth: every point drawn
            RedrawScreen();
            EXPECT_TRUE(ColourPlaces(DataSet.SeriesTable[0].Colour) == drawn) << "reduced and every point differ";
            LongTable.XOrdered = 1;
        }
        const ViewRangeRecord view = ViewRange;
        const int64_t origin = RowNumberAxis.Origin;
        EXPECT_TRUE(DrawnAsOffsetTable(c.First, c.Keep, origin, view) == drawn);
        ReleaseLongTable();
        ClearDataSet();
        ResetViewerState();
    }
}

// The ticks of a zoomed view stand at row numbers their labels write exactly, within the view, and
// the range text writes the exact limits of the bound selected.
TEST_F(RowNumberAxisTest, TickLabelsAndRangeTextShowTheTrueRowNumbers) {
    const struct {
        int64_t Low, High;  // the view, row numbers
    } cases[] = {
        {50000000, 50000100}, {FloatExact + 1, FloatExact + 301}, {99999990, 100000020}, {50000003, 50000009},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "view " << c.Low << " to " << c.High);
        StartStripChart(c.Low - 200, 1000);
        TypeView(c.Low, c.High);
        ASSERT_EQ(RowNumberAxis.ViewLow, double(c.Low));
        ASSERT_EQ(RowNumberAxis.ViewHigh, double(c.High));
        TickList list;
        MakeRowNumberAxisTicks(&list);
        ASSERT_GE(list.Count, 2);
        for (int k = 0; k < list.Count; ++k) {
            const long double value = LabelValue(list, k);
            EXPECT_EQ(value, static_cast<long double>(list.Ticks[k].Value)) << list.Ticks[k].Label;
            EXPECT_GE(value, c.Low);
            EXPECT_LE(value, c.High);
            EXPECT_EQ(value, roundl(value)) << "a tick between rows: " << list.Ticks[k].Label;
            if (k > 0) {
                EXPECT_GT(value, LabelValue(list, k - 1));
            }
        }
        char text[RowRangeTextSize];
        Select(MaxX);
        WriteRowNumberRangeText(text);
        const std::string full = std::to_string(int64_t(RowNumberAxis.FullHigh));
        EXPECT_EQ(std::string(text), "Range[" + std::to_string(c.Low) + " - " + full + "] ");
        Select(MinX);
        WriteRowNumberRangeText(text);
        const std::string fullLow = std::to_string(int64_t(RowNumberAxis.FullLow));
        EXPECT_EQ(std::string(text), "Range[" + fullLow + " - " + std::to_string(c.High) + "] ");
        ClearDataSet();
        ResetViewerState();
    }
}

// A typed bound is the very row typed, a fraction of a row too; one beyond its limits or onto the
// opposite bound changes nothing.
TEST_F(RowNumberAxisTest, TypedBoundsAreExact) {
    StartStripChart(50000000 - 500, 1000);
    const double fullLow = RowNumberAxis.FullLow, fullHigh = RowNumberAxis.FullHigh;
    const struct {
        uint8_t Target;
        const char* Text;
        double Low, High;  // the view after it
    } cases[] = {
        {MinX, "50000001", 50000001, fullHigh},
        {MaxX, "50000003", 50000001, 50000003},
        {MinX, "50000002.5", 50000002.5, 50000003},
        {MinX, "50000003", 50000002.5, 50000003},   // onto the opposite bound
        {MaxX, "60000000", 50000002.5, 50000003},   // beyond the full scale
        {MinX, "1", 50000002.5, 50000003},          // before it
        {MinX, "49999999", 49999999, 50000003},
    };
    for (const auto& c : cases) {
        Select(c.Target);
        Type(c.Text);
        EXPECT_EQ(RowNumberAxis.ViewLow, c.Low) << c.Text;
        EXPECT_EQ(RowNumberAxis.ViewHigh, c.High) << c.Text;
    }
    EXPECT_LE(fullLow, 49999999);
}

// Arrows move the exact view by a tenth of its extent, zoom keys and the wheel halve and double it
// about its middle or the pointer, going back gives the very view before, and F9 the full scale: the
// round ticks just outside the first and last row, or a tenth more with the classic axes.
TEST_F(RowNumberAxisTest, ArrowsZoomWheelHistoryAndF9MoveTheExactView) {
    StartStripChart(100000000 - 500, 1000);
    TypeView(100000000, 100000200);
    Select(Center);
    Press(KeyLeft);
    EXPECT_EQ(RowNumberAxis.ViewLow, 100000020.0);
    EXPECT_EQ(RowNumberAxis.ViewHigh, 100000220.0);
    Press(KeyRight);
    Press(KeyRight);
    EXPECT_EQ(RowNumberAxis.ViewLow, 99999980.0);
    EXPECT_EQ(RowNumberAxis.ViewHigh, 100000180.0);
    Select(MaxX);
    Press(KeyRight);
    EXPECT_EQ(RowNumberAxis.ViewHigh, 100000160.0);
    Press(KeyPageUp);
    EXPECT_EQ(RowNumberAxis.ViewLow, 100000025.0);
    EXPECT_EQ(RowNumberAxis.ViewHigh, 100000115.0);
    Press(KeyPageDown);
    EXPECT_EQ(RowNumberAxis.ViewLow, 99999980.0);
    EXPECT_EQ(RowNumberAxis.ViewHigh, 100000160.0);
    Press('u');
    EXPECT_EQ(RowNumberAxis.ViewLow, 100000025.0);
    EXPECT_EQ(RowNumberAxis.ViewHigh, 100000115.0);
    // A notch of the wheel over the plot area's middle column zooms about the row there.
    const PixelRect& area = WindowTable[PlotWindowIndex].PlotArea;
    const int middle = (area.Left + area.Right) / 2;
    const long double across = static_cast<long double>(middle - area.Left) / (area.Right - area.Left);
    const long double anchor = 100000025.0L + across * 90.0L;
    MouseEvent wheel{MouseWheel, 0, 0, 0, int16_t(middle), int16_t((area.Top + area.Bottom) / 2), 1};
    if (CarryOutMouseEvent(wheel) == Redraw)
        RedrawScreen();
    const long double extent = static_cast<long double>(RowNumberAxis.ViewHigh) - RowNumberAxis.ViewLow;
    EXPECT_LT(extent, 90.0L);
    EXPECT_NEAR(static_cast<double>(RowNumberAxis.ViewLow + across * extent), static_cast<double>(anchor), 1e-6)
        << "the row under the pointer moved";
    Press(KeyF9);
    RoundStep step;
    double low = 0, high = 0;
    ASSERT_TRUE(WidenRangeToRoundTicks(99999500, 100000499, true, &step, &low, &high));
    EXPECT_LE(low, 99999500.0);
    EXPECT_GE(high, 100000499.0);
    EXPECT_EQ(RowNumberAxis.FullLow, low);
    EXPECT_EQ(RowNumberAxis.FullHigh, high);
    EXPECT_EQ(RowNumberAxis.ViewLow, low);
    EXPECT_EQ(RowNumberAxis.ViewHigh, high);
    TickList ticks;
    MakeRowNumberAxisTicks(&ticks);
    ASSERT_GE(ticks.Count, 2);
    EXPECT_EQ(ticks.Ticks[0].Value, low) << "the full scale's ends are ticks";
    EXPECT_EQ(ticks.Ticks[ticks.Count - 1].Value, high);
    AxesChoice.Asked = ClassicAxes;
    Press(KeyF9);
    EXPECT_EQ(RowNumberAxis.FullLow, 99999500.0);
    EXPECT_EQ(RowNumberAxis.FullHigh, 100000499.0 + 999.0 / 10);
    AxesChoice.Asked = AutoAxes;
}

// The cursor's readout names the exact row of its point, and the keys step it row by row.
TEST_F(RowNumberAxisTest, CursorReadoutShowsTheExactRow) {
    StartStripChart(50000000 - 500, 1000);
    TypeView(50000000, 50000010);
    Press('c');
    ASSERT_TRUE(CursorOn());
    char text[ReadoutTextSize];
    int16_t colour;
    ASSERT_TRUE(ReadoutLine(0, text, &colour));
    EXPECT_STREQ(text, "X: 50000005");
    Press('>');
    ASSERT_TRUE(ReadoutLine(0, text, &colour));
    EXPECT_STREQ(text, "X: 50000006");
    ASSERT_TRUE(ReadoutLine(1, text, &colour));
    char value[32];
    std::snprintf(value, sizeof value, "v: %.7g", double(RowValue(50000006)));
    EXPECT_STREQ(text, value);
    Press('<');
    Press('<');
    ASSERT_TRUE(ReadoutLine(0, text, &colour));
    EXPECT_STREQ(text, "X: 50000004");
}

// Rows appended to a strip chart zoomed in near its oldest rows, whose float X are written from an
// origin that serves the full scale too, are written from that origin: every float X is its row less
// the origin, and the view kept as the follower keeps it draws as a table of the same rows held from
// the start.
TEST_F(RowNumberAxisTest, RowsAppendedToAZoomedStripChartAreWrittenFromItsOrigin) {
    for (size_t keep : {size_t(1000), size_t(20000)}) {
        SCOPED_TRACE(::testing::Message() << "--last " << keep);
        const int64_t first = 50000000 - int64_t(keep) / 2;
        StartStripChart(first, keep);
        TypeView(first + 100, first + 400);
        const int64_t origin = RowNumberAxis.Origin;
        ASSERT_NE(origin, 0);
        const RowNumberAxisRecord before = RowNumberAxis;
        const ViewRangeRecord viewBefore = ViewRange;
        Append(first + int64_t(keep), 150);
        ViewRange.ViewYMin = viewBefore.ViewYMin;
        ViewRange.ViewYMax = viewBefore.ViewYMax;
        KeepRowNumberView(before);
        RedrawScreen();
        ASSERT_EQ(RowNumberAxis.Origin, origin) << "the float X were written afresh: the rows appended untried";
        EXPECT_EQ(RowNumberAxis.FirstRow, first + 150);
        EXPECT_EQ(RowNumberAxis.ViewHigh - RowNumberAxis.ViewLow, 300.0);
        const LongSeries points = ShownSeries(0);
        ASSERT_EQ(points.Count, keep);
        for (size_t k = 0; k < points.Count; ++k)
            ASSERT_EQ(points.X[k], float(RowNumberOfPoint(k) - origin)) << "point " << k;
        const ViewRangeRecord view = ViewRange;
        const std::vector<int> drawn = ColourPlaces(DataSet.SeriesTable[0].Colour);
        EXPECT_TRUE(DrawnAsOffsetTable(first + 150, keep, origin, view) == drawn);
        ReleaseLongTable();
        ClearDataSet();
        ResetViewerState();
    }
}

// A long table read without --last takes appended rows in place (a stream read in chunks, a file
// followed): rows that carry the row numbers past 2^24 put the axis on the exact path, and rows appended
// to a zoomed view are written from its origin, as the rows held are.
TEST_F(RowNumberAxisTest, RowsAppendedInPlaceToALongTableAreWrittenFromItsOrigin) {
    constexpr size_t Held = 20000;
    const int64_t first = 50000000;
    ASSERT_EQ(LoadCsv(ColumnText(0, Held), 0), 0);
    ASSERT_TRUE(LongTableHeld());
    TablePlan.Points = static_cast<long>(first);
    Append(first, 100);
    ASSERT_TRUE(RowNumberAxisShown()) << "rows appended in place past 2^24 left the axis on floats";
    EXPECT_EQ(RowNumberAxis.FirstRow, first + 100 - int64_t(Held + 100));
    RedrawScreen();
    TypeView(first - 300, first + 50);
    const int64_t origin = RowNumberAxis.Origin;
    ASSERT_NE(origin, 0);
    const RowNumberAxisRecord before = RowNumberAxis;
    Append(first + 100, 150);
    KeepRowNumberView(before);
    RedrawScreen();
    ASSERT_EQ(RowNumberAxis.Origin, origin) << "the float X were written afresh: the rows appended untried";
    const LongSeries points = ShownSeries(0);
    ASSERT_EQ(points.Count, Held + 250);
    for (size_t k = 0; k < points.Count; ++k)
        ASSERT_EQ(points.X[k], float(RowNumberOfPoint(k) - origin)) << "point " << k;
    ReleaseLongTable();
    ClearDataSet();
    ResetViewerState();
}

// NOTE: the one table of more than 2^24 rows of the tests (about 140 MB), held as the table reader
// holds a long table read whole, its rows written in place: zoomed to 300 rows near its end, far from
// the origin its X were read from, each row maps to its exact row's pixel, the reduced drawing is the
// drawing of every point, and F9 gives its round full scale back.
TEST(RowNumberLongTable, RowsPastTwoToTheTwentyFourLoadedWholeDrawEachRow) {
    constexpr size_t Rows = size_t(FloatExact) + 5000;
    ResetViewerState();
    ClearDataSet();
    ASSERT_TRUE(StartLongTable(1, Rows));
    for (size_t k = 0; k < Rows; ++k) {
        LongTable.X[k] = static_cast<float>(k);
        LongTable.Values[0][k] = RowValue(int64_t(k));
    }
    TakeLongTableRows(Rows);
    ASSERT_TRUE(FinishLongTable());
    ASSERT_TRUE(ShowLongTable());
    AxesChoice.TableShown = 1;
    NoteRowNumberX(int64_t(Rows));
    ComputeFullScale();
    ASSERT_TRUE(RowNumberAxisShown());
    RoundStep step;
    double low = 0, high = 0;
    ASSERT_TRUE(WidenRangeToRoundTicks(0, double(Rows - 1), true, &step, &low, &high));
    EXPECT_EQ(RowNumberAxis.FullLow, 0.0);
    EXPECT_GE(high, double(Rows - 1));
    EXPECT_EQ(RowNumberAxis.FullHigh, high);
    InitSEGraphics("", 0, 0);
    RedrawScreen();
    TypeView(FloatExact + 4000, FloatExact + 4300);
    const LongSeries points = ShownSeries(0);
    double last = -1;
    for (size_t k = size_t(FloatExact) + 4000; k <= size_t(FloatExact) + 4300; ++k) {
        const double column = MappedColumn(points.X[k]);
        EXPECT_NEAR(column, ExactColumn(RowNumberOfPoint(k)), 0.01) << "row " << k;
        EXPECT_GT(column, last + 1.0) << "row " << k;
        last = column;
    }
    const std::vector<int> drawn = ColourPlaces(DataSet.SeriesTable[0].Colour);
    LongTable.XOrdered = 0;
    RedrawScreen();
    EXPECT_TRUE(ColourPlaces(DataSet.SeriesTable[0].Colour) == drawn) << "reduced and every point differ";
    LongTable.XOrdered = 1;
    Press(KeyF9);
    EXPECT_EQ(RowNumberAxis.ViewLow, 0.0);
    EXPECT_EQ(RowNumberAxis.ViewHigh, high);
    ShutdownGraphics();
    ReleaseLongTable();
    ClearDataSet();
    ResetViewerState();
}
