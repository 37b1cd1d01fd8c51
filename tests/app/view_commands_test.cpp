// Tests of the cursor and readout, the zoom keys, y, the view history and the
// mouse, on the headless screen in this process: the readout's values against
// the data (nearest point, gaps, several series, time X), the cursor's moves
// and the pans at the view's edges, zooms that halve and double the extents
// about the centre or the cursor and stop at the full scale, the wheel keeping
// the world point under the pointer, the box and the drag, the history back
// and forward through keys and mouse, the mouse words, and the screen left
// exactly as it was while none of them is used.
#include <gtest/gtest.h>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>
#include "app/app.h"
#include "app/cursor.h"
#include "app/mouse_words.h"
#include "app/screen_layout.h"
#include "app/time_axis.h"
#include "app/view_history.h"
#include "app/view_span.h"
#include "graph/graph.h"
#include "input/table_reader.h"
#include "longdata/long_table.h"
#include "app/log_axes.h"
#include "platform/mouse.h"
#include "tests/app/screen_test_fixture.h"
#include "tests/support/screen_toolkit.h"
#include "tests/support/test_support.h"

namespace {

// A table of three series over X 0 to 9, the second with gaps at X 2 and 5.
const char* const GapTable =
    "x,a,b,c\n"
    "0,1,10,100\n1,2,11,101\n2,3,,102\n3,4,13,103\n4,5,14,104\n"
    "5,6,,105\n6,7,16,106\n7,8,17,107\n8,9,18,108\n9,10,19,109\n";

// A time table: one point a day at noon, 2024-03-01 to 2024-03-09.
std::string DailyTimeTable() {
    std::string text = "when,level\n";
    for (int day = 1; day <= 9; ++day)
        text += "2024-03-" + std::string(day < 10 ? "0" : "") + std::to_string(day) + "T12:00:00," +
                std::to_string(day * 2) + "\n";
    return text;
}

class ViewCommandsTest : public ViewerFixture {
protected:
    // Loads a CSV table text quietly and draws its screen.
    void StartTable(const std::string& text) {
        ResetViewerState();
        TableRequest request{CsvTable, nullptr, nullptr, "t.csv", 0, 1, 0};
        ASSERT_EQ(LoadTableText(text.data(), text.size(), &request), 0);
        InitSEGraphics("", 0, 0);
        RedrawScreen();
    }
    // Presses each key as the command loop does: the view before kept as a history step, the
    // screen drawn again when the key asks for it.
    std::vector<KeyOutcome> Press(const std::vector<int>& keys) {
        std::vector<KeyOutcome> outcomes;
        for (int key : keys) {
            outcomes.push_back(HandleCommandKey(static_cast<int16_t>(key)));
            if (outcomes.back() != KeepScreen)
                RedrawScreen();
        }
        return outcomes;
    }
    // Carries out the events of a mouse word, each as the KeyMouse the display hands out.
    void Mouse(const char* word) {
        std::vector<MouseEvent> events;
        ASSERT_TRUE(ParseMouseWord(word, &events)) << word;
        for (const MouseEvent& event : events) {
            QueueMouseEvent(event);
            Press({KeyMouse});
        }
    }
    // The readout's lines, joined by '|'.
    std::string Readout() {
        std::string text;
        char line[ReadoutTextSize];
        int16_t colour;
        for (int k = 0; ReadoutLine(k, line, &colour); ++k)
            text += (k ? "|" : "") + std::string(line);
        return text;
    }
    void TearDown() override {
        ClearMouseEvents();
        ClearTimeAxis();
        ViewerFixture::TearDown();
    }
};

// World X and Y under a screen pixel, by the view's spans.
void WorldAt(int x, int y, long double* worldX, long double* worldY) {
    long double across = 0, up = 0;
    ASSERT_TRUE(PlotAreaFractions(x, y, &across, &up));
    *worldX = SpanAt(ViewSpan(ViewXAxis), across);
    *worldY = SpanAt(ViewSpan(ViewYAxis), up);
}

// The distance from a float to the next one up.
float FloatSpacingAt(float value) { return std::nextafter(value, INFINITY) - value; }

long double ExtentOf(uint8_t axis) {
    const AxisSpan span = ViewSpan(axis);
    return span.High - span.Low;
}

long double CentreOf(uint8_t axis) {
    const AxisSpan span = ViewSpan(axis);
    return (span.Low + span.High) / 2;
}

// ---- The cursor and its readout ----------------------------------------

// Four points whose X go back and forth: 3, 1, 4, 2.
const char* const ScatterText =
    "Scatter\n"
    "X\n"
    "Y\n"
    "Y\n"
    "4,0\n"
    "3,30\n1,10\n4,40\n2,20\n";

TEST_F(ViewCommandsTest, TheReadoutShowsTheDataAtTheCursorsPoint) {
    struct Case {
        const char* Text;       // a data file, or a table when Table
        bool Table;
        std::vector<int> Keys;  // pressed after c
        const char* Readout;    // the readout's lines then
    };
    const Case cases[] = {
        // The full scale's centre 4.95 is nearest the point at X 5.
        {TenPointText, false, {}, "X: 5|Level: 3"},
        {TenPointText, false, {'>'}, "X: 6|Level: 2.2"},
        {TenPointText, false, {'<', '<'}, "X: 3|Level: 3.5"},
        {TenPointText, false, {']'}, "X: 6|Level: 2.2"},
        {TenPointText, false, {'[', '['}, "X: 3|Level: 3.5"},
        // Several series, one with a gap at the cursor's point.
        {GapTable, true, {}, "X: 5|a: 6|b: -|c: 105"},
        {GapTable, true, {'<'}, "X: 4|a: 5|b: 14|c: 104"},
        // A series switched off leaves the readout; its gaps no longer hold the cursor.
        {GapTable, true, {KeyF1, KeyF3, '<', '<', '<'}, "X: 1|b: 11"},
        // X back and forth: the next point is the next X, not the next line.
        {ScatterText, false, {}, "X: 3|Y: 30"},
        {ScatterText, false, {'>'}, "X: 4|Y: 40"},
        {ScatterText, false, {'<'}, "X: 2|Y: 20"},
        {ScatterText, false, {'<', '<', '<'}, "X: 1|Y: 10"},
        // A name of twelve characters is shown whole; a longer one keeps eleven and "~", never cut
        // inside a character of several bytes.
        {"x,abcdefghijk\xc2\xb0\n1,2\n2,3\n3,4\n", true, {}, "X: 2|abcdefghijk\xc2\xb0: 3"},
        {"x,abcdefghij\xc2\xb0xy\n1,2\n2,3\n3,4\n", true, {}, "X: 2|abcdefghij\xc2\xb0~: 3"},
        {"x,abcdefghijkl\xc2\xb0\n1,2\n2,3\n3,4\n", true, {}, "X: 2|abcdefghijk~: 3"},
    };
    for (const Case& c : cases) {
        if (c.Table)
            StartTable(c.Text);
        else
            Start(c.Text);
        std::vector<int> keys = {'c'};
        keys.insert(keys.end(), c.Keys.begin(), c.Keys.end());
        Press(keys);
        EXPECT_TRUE(CursorOn());
        EXPECT_EQ(Readout(), c.Readout) << c.Readout << ", " << c.Keys.size() << " keys";
        TearDown();
    }
}

TEST_F(ViewCommandsTest, TheReadoutOfATimeAxisShowsTheTime) {
    StartTable(DailyTimeTable());
    ASSERT_TRUE(TimeAxisShown());
    Press({'c'});
    EXPECT_EQ(Readout(), "X: 2024-03-05 12:00:00|level: 10");
    Press({'>', '>'});
    EXPECT_EQ(Readout(), "X: 2024-03-07 12:00:00|level: 14");
}

TEST_F(ViewCommandsTest, TheCursorPansTheViewAtItsEdgesAndStopsAtTheLastPoint) {
    Start(TenPointText);
    Press({KeyPageUp, 'c'});  // X 2.475 to 7.425 about the centre
    ASSERT_EQ(Readout(), "X: 5|Level: 3");
    const long double extent = ExtentOf(ViewXAxis);
    // 6 and 7 lie in the view; 8 passes its right edge, which then stands at 8.
    Press({'>', '>'});
    EXPECT_LT(ViewRange.ViewXMax, 8.0f);
    Press({'>'});
    EXPECT_EQ(ViewRange.ViewXMax, 8.0f);
    EXPECT_NEAR(double(ExtentOf(ViewXAxis)), double(extent), 1e-5);
    Press({'>'});
    EXPECT_EQ(ViewRange.ViewXMax, 9.0f);
    // The last point: nothing further, nothing changes.
    EXPECT_EQ(Press({'>'}), std::vector<KeyOutcome>{KeepScreen});
    EXPECT_EQ(Readout(), "X: 9|Level: 3.9");
    // Back to the first: the left edge follows to 0, the full scale's edge.
    Press({'<', '<', '<', '<', '<', '<', '<', '<', '<'});
    EXPECT_EQ(Readout(), "X: 0|Level: 2");
    EXPECT_EQ(ViewRange.ViewXMin, 0.0f);
}

TEST_F(ViewCommandsTest, ALogXAxisSwitchedOnMovesTheCursorOffAPointItCannotShow) {
    struct Case {
        const char* Name;
        const char* Table;
        const char* Before;   // the readout after c and <
        const char* Readout;  // then after L: the smallest X the log axis shows
    };
    const Case cases[] = {
        {"X in order", "x,y\n-3,1\n-2,2\n-1,3\n1,4\n2,5\n3,6\n", "X: -1|y: 3", "X: 1|y: 4"},
        {"X back and forth", "x,y\n3,6\n-1,3\n2,5\n-3,1\n1,4\n-2,2\n", "X: -2|y: 2", "X: 1|y: 4"},
    };
    for (const Case& c : cases) {
        StartTable(c.Table);
        Press({'c', '<'});
        ASSERT_EQ(Readout(), c.Before) << c.Name;
        Press({'L'});
        ASSERT_TRUE(AxisIsLog(XAxisName));
        EXPECT_EQ(Readout(), c.Readout) << c.Name;
        // A zoom about the cursor is about a point of the axis, within the view.
        Press({KeyPageUp});
        EXPECT_LE(ViewRange.ViewXMin, 1.0f) << c.Name;
        EXPECT_GE(ViewRange.ViewXMax, 1.0f) << c.Name;
        ResetLogAxes();
        TearDown();
    }
}

TEST_F(ViewCommandsTest, TheCursorSwitchedOffLeavesTheScreenAsItWas) {
    Start(TwoSeriesText);
    const ScreenCopy before = CopyScreen();
    Press({'c'});
    EXPECT_GT(CountDifferingPixels(before, CopyScreen()), 0) << "the cursor is drawn";
    Press({'c'});
    EXPECT_FALSE(CursorOn());
    EXPECT_EQ(ScreenDifferences(before), "");
}

// ---- Zoom keys and y -----------------------------------------------------

TEST_F(ViewCommandsTest, ZoomKeysHalveAndDoubleTheExtentsAndStopAtTheFullScale) {
    struct Case {
        std::vector<int> Keys;  // pressed from the full scale
        double ExtentX, ExtentY;  // the extents then, as fractions of the full scale's
    };
    const Case cases[] = {
        {{KeyPageUp}, 0.5, 0.5},
        {{'+'}, 0.5, 0.5},
        {{KeyPageUp, KeyPageUp}, 0.25, 0.25},
        {{KeyPageUp, KeyPageUp, KeyPageDown}, 0.5, 0.5},
        {{KeyPageDown}, 1.0, 1.0},
        {{KeyPageUp, KeyPageDown, KeyPageDown}, 1.0, 1.0},
    };
    for (const Case& c : cases) {
        Start(TenPointText);
        const long double fullX = ExtentOf(ViewXAxis), fullY = ExtentOf(ViewYAxis);
        const long double centreX = CentreOf(ViewXAxis), centreY = CentreOf(ViewYAxis);
        Press(c.Keys);
        EXPECT_NEAR(double(ExtentOf(ViewXAxis) / fullX), c.ExtentX, 1e-6) << c.Keys.size();
        EXPECT_NEAR(double(ExtentOf(ViewYAxis) / fullY), c.ExtentY, 1e-6) << c.Keys.size();
        EXPECT_NEAR(double(CentreOf(ViewXAxis)), double(centreX), 1e-5);
        EXPECT_NEAR(double(CentreOf(ViewYAxis)), double(centreY), 1e-5);
        EXPECT_GE(ViewRange.ViewXMin, ViewRange.FullXMin);
        EXPECT_LE(ViewRange.ViewXMax, ViewRange.FullXMax);
        TearDown();
    }
}

TEST_F(ViewCommandsTest, ZoomWithTheCursorOnIsAboutTheCursorsX) {
    Start(TenPointText);
    Press({'c', '>', '>'});  // X 7
    const long double fullX = ExtentOf(ViewXAxis), centreY = CentreOf(ViewYAxis);
    const long double fractionBefore = (7.0L - ViewSpan(ViewXAxis).Low) / fullX;
    Press({KeyPageUp});
    EXPECT_NEAR(double(ExtentOf(ViewXAxis) / fullX), 0.5, 1e-6);
    EXPECT_NEAR(double((7.0L - ViewSpan(ViewXAxis).Low) / ExtentOf(ViewXAxis)), double(fractionBefore), 1e-6)
        << "the cursor keeps its place across the plot area";
    EXPECT_NEAR(double(CentreOf(ViewYAxis)), double(centreY), 1e-5);
}

TEST_F(ViewCommandsTest, NoZoomInGoesBelowWhatNeighbouringPixelsTellApart) {
    Start(TenPointText);
    std::vector<int> keys(60, KeyPageUp);
    Press(keys);
    const float low = ViewRange.ViewXMin, high = ViewRange.ViewXMax;
    EXPECT_LT(low, high);
    // Each pixel column of the plot area still holds a float of its own.
    const PixelRect& area = WindowTable[PlotWindowIndex].PlotArea;
    const int columns = area.Right - area.Left;
    int distinct = 0;
    float last = NAN;
    for (int k = 0; k <= columns; ++k) {
        const float x = float(SpanAt(ViewSpan(ViewXAxis), (long double)k / columns));
        distinct += x != last;
        last = x;
    }
    EXPECT_GE(distinct, columns);
    EXPECT_EQ(Press({KeyPageUp}), std::vector<KeyOutcome>{KeepScreen}) << "no further";
}

TEST_F(ViewCommandsTest, NoZoomNearZeroGoesBelowTheSmallestSpanThePlotWindowMaps) {
    struct Case {
        const char* Name;
        const char* Table;
        int Zooms;       // times the zoom is done
        bool Wheel;      // by the wheel at the plot area's bottom left corner, else by PgUp
    };
    const Case cases[] = {
        {"PgUp about a centre at 0", "x,y\n-1,-1\n0,0\n1,1\n", 140, false},
        {"the wheel at 0, 0", "x,y\n0,0\n1000,5\n", 3, true},
    };
    for (const Case& c : cases) {
        StartTable(c.Table);
        const PixelRect area = WindowTable[PlotWindowIndex].PlotArea;
        const std::string word =
            "Wheel@" + std::to_string(area.Left) + "," + std::to_string(area.Bottom) + ":1000";
        for (int k = 0; k < c.Zooms; ++k) {
            if (c.Wheel)
                Mouse(word.c_str());
            else
                Press({KeyPageUp});
        }
        // The span the plot window maps is the floats' difference (graph/mapping.cpp).
        EXPECT_GE(double(ViewRange.ViewXMax - ViewRange.ViewXMin), SmallestWorldSpan) << c.Name;
        EXPECT_GE(double(ViewRange.ViewYMax - ViewRange.ViewYMin), SmallestWorldSpan) << c.Name;
        EXPECT_GE(ViewRange.ViewXMin, ViewRange.FullXMin) << c.Name;
        EXPECT_LE(ViewRange.ViewYMax, ViewRange.FullYMax) << c.Name;
        // The plot area keeps its place: the axes were laid out for a view they could draw.
        const PixelRect now = WindowTable[PlotWindowIndex].PlotArea;
        EXPECT_EQ(now.Left, area.Left) << c.Name;
        EXPECT_EQ(now.Right, area.Right) << c.Name;
        TearDown();
    }
}

TEST_F(ViewCommandsTest, YFitsTheVisibleSeriesWithinTheViewsX) {
    struct Case {
        std::vector<int> Keys;  // pressed before y
        float Low, High;        // the Y values the fit holds, before its tenth each way
    };
    const Case cases[] = {
        {{}, 1.0f, 4.0f},                                       // X 0 to 9.9: both series
        {{KeyF10, KeyF10, KeyF10, '6', KeyEnter}, 1.2f, 3.9f},  // Min X 6: X 6 to 9
        {{KeyF1}, 1.0f, 3.0f},                                  // the lower series alone
        {{KeyF10, KeyF10, KeyF10, '6', KeyEnter, KeyF2}, 2.2f, 3.9f},
    };
    for (const Case& c : cases) {
        Start(TwoSeriesText);
        Press(c.Keys);
        const float xLow = ViewRange.ViewXMin, xHigh = ViewRange.ViewXMax;
        Press({'y'});
        const float margin = (c.High - c.Low) / 10.0f;
        EXPECT_NEAR(ViewRange.ViewYMin, c.Low - margin, 1e-5) << c.Keys.size();
        EXPECT_NEAR(ViewRange.ViewYMax, c.High + margin, 1e-5) << c.Keys.size();
        EXPECT_EQ(ViewRange.ViewXMin, xLow) << "X is kept";
        EXPECT_EQ(ViewRange.ViewXMax, xHigh) << "X is kept";
        TearDown();
    }
}

// ---- The mouse -----------------------------------------------------------

TEST_F(ViewCommandsTest, TheWheelKeepsTheWorldPointUnderThePointer) {
    struct Case {
        int X, Y, Notches;
        const char* Prefix;
    };
    const Case cases[] = {
        {200, 150, 1, "Wheel@"},  {420, 300, 3, "Wheel@"},  {120, 60, 8, "Wheel@"},
        {500, 350, -1, "Wheel@"}, {300, 200, 2, "Shift+Wheel@"}, {300, 200, 2, "Ctrl+Wheel@"},
    };
    for (int zooms : {1, 4, 12})
    for (const Case& c : cases) {
        Start(TenPointText);
        Press(std::vector<int>(size_t(zooms), KeyPageUp));
        long double worldX, worldY;
        WorldAt(c.X, c.Y, &worldX, &worldY);
        const long double extentX = ExtentOf(ViewXAxis), extentY = ExtentOf(ViewYAxis);
        const std::string word = c.Prefix + std::to_string(c.X) + "," + std::to_string(c.Y) + ":" +
                                 std::to_string(c.Notches) + " after " + std::to_string(zooms) + " PgUp";
        Mouse(word.substr(0, word.find(' ')).c_str());
        long double afterX, afterY;
        WorldAt(c.X, c.Y, &afterX, &afterY);
        const double factor = std::pow(2.0, -c.Notches / 4.0);
        const bool zoomX = std::strcmp(c.Prefix, "Ctrl+Wheel@") != 0;
        const bool zoomY = std::strcmp(c.Prefix, "Shift+Wheel@") != 0;
        // Within a tenth of a pixel, and the extents within the rounding of the bounds to floats.
        const PixelRect& area = WindowTable[PlotWindowIndex].PlotArea;
        const double spacingX = double(FloatSpacingAt(ViewRange.ViewXMax)), spacingY = double(FloatSpacingAt(ViewRange.ViewYMax));
        EXPECT_NEAR(double(afterX), double(worldX), double(extentX) / (area.Right - area.Left) / 10) << word;
        EXPECT_NEAR(double(afterY), double(worldY), double(extentY) / (area.Bottom - area.Top) / 10) << word;
        EXPECT_NEAR(double(ExtentOf(ViewXAxis) / extentX), zoomX ? factor : 1.0, 1e-6 + 4 * spacingX / double(extentX))
            << word;
        EXPECT_NEAR(double(ExtentOf(ViewYAxis) / extentY), zoomY ? factor : 1.0, 1e-6 + 4 * spacingY / double(extentY))
            << word;
        TearDown();
    }
}

TEST_F(ViewCommandsTest, ANotchBackGivesTheViewBeforeExactly) {
    for (int notches : {1, 3, 5}) {
        Start(TwoSeriesText);
        Press({KeyPageUp});
        const ViewSnapshot before = TakeViewSnapshot();
        Mouse(("Wheel@333,177:" + std::to_string(notches)).c_str());
        EXPECT_FALSE(SameView(before, TakeViewSnapshot()));
        Mouse(("Wheel@333,177:-" + std::to_string(notches)).c_str());
        EXPECT_TRUE(SameView(before, TakeViewSnapshot())) << notches;
        TearDown();
    }
}

TEST_F(ViewCommandsTest, ABoxZoomsToItsWorldRectangle) {
    struct Case {
        int X1, Y1, X2, Y2;
        const char* Kind;
    };
    const Case cases[] = {
        {200, 100, 400, 300, "RightDrag@"},
        {400, 300, 200, 100, "RightDrag@"},
        {150, 80, 500, 250, "RightDrag@"},
    };
    for (const Case& c : cases) {
        Start(TwoSeriesText);
        long double x1, y1, x2, y2;
        WorldAt(c.X1, c.Y1, &x1, &y1);
        WorldAt(c.X2, c.Y2, &x2, &y2);
        const std::string word = c.Kind + std::to_string(c.X1) + "," + std::to_string(c.Y1) + ":" +
                                 std::to_string(c.X2) + "," + std::to_string(c.Y2);
        Mouse(word.c_str());
        EXPECT_NEAR(ViewRange.ViewXMin, double(std::min(x1, x2)), 1e-5) << word;
        EXPECT_NEAR(ViewRange.ViewXMax, double(std::max(x1, x2)), 1e-5) << word;
        EXPECT_NEAR(ViewRange.ViewYMin, double(std::min(y1, y2)), 1e-5) << word;
        EXPECT_NEAR(ViewRange.ViewYMax, double(std::max(y1, y2)), 1e-5) << word;
        TearDown();
    }
}

TEST_F(ViewCommandsTest, ShiftAndALeftDragIsABoxToo) {
    Start(TwoSeriesText);
    long double x1, y1, x2, y2;
    WorldAt(200, 100, &x1, &y1);
    WorldAt(400, 300, &x2, &y2);
    QueueMouseEvent({MousePress, MouseLeftButton, 1, MouseShiftBit, 200, 100, 0});
    QueueMouseEvent({MouseMotion, 0, 0, MouseShiftBit, 400, 300, 0});
    QueueMouseEvent({MouseRelease, MouseLeftButton, 1, MouseShiftBit, 400, 300, 0});
    Press({KeyMouse, KeyMouse, KeyMouse});
    EXPECT_NEAR(ViewRange.ViewXMin, double(x1), 1e-5);
    EXPECT_NEAR(ViewRange.ViewYMin, double(y2), 1e-5);
}

TEST_F(ViewCommandsTest, ADragPansByTheDistanceDraggedHoweverManyMotionsCome) {
    struct Case {
        int X1, Y1, X2, Y2;
        int Steps;  // motion events between press and release
    };
    const Case cases[] = {{300, 200, 350, 180, 1}, {300, 200, 350, 180, 17}, {400, 250, 280, 300, 5}};
    for (const Case& c : cases) {
        Start(TenPointText);
        Press({KeyPageUp, KeyPageUp});
        const AxisSpan x = ViewSpan(ViewXAxis), y = ViewSpan(ViewYAxis);
        const PixelRect area = WindowTable[PlotWindowIndex].PlotArea;
        QueueMouseEvent({MousePress, MouseLeftButton, 1, 0, int16_t(c.X1), int16_t(c.Y1), 0});
        Press({KeyMouse});
        for (int k = 1; k <= c.Steps; ++k) {
            // Back and forth on the way, ending at the release's point.
            const int wobble = k < c.Steps ? (k % 2 ? 30 : -20) : 0;
            QueueMouseEvent({MouseMotion, 0, 0, 0, int16_t(c.X1 + (c.X2 - c.X1) * k / c.Steps + wobble),
                             int16_t(c.Y1 + (c.Y2 - c.Y1) * k / c.Steps), 0});
            Press({KeyMouse});
        }
        QueueMouseEvent({MouseRelease, MouseLeftButton, 1, 0, int16_t(c.X2), int16_t(c.Y2), 0});
        Press({KeyMouse});
        const long double shiftX = -(long double)(c.X2 - c.X1) / (area.Right - area.Left) * (x.High - x.Low);
        const long double shiftY = (long double)(c.Y2 - c.Y1) / (area.Bottom - area.Top) * (y.High - y.Low);
        EXPECT_NEAR(double(ViewSpan(ViewXAxis).Low), double(x.Low + shiftX), 1e-5) << c.Steps;
        EXPECT_NEAR(double(ViewSpan(ViewYAxis).Low), double(y.Low + shiftY), 1e-5) << c.Steps;
        EXPECT_EQ(ViewStepsBack(), 3) << "two keys and one drag";
        TearDown();
    }
}

TEST_F(ViewCommandsTest, TheBoxIsDrawnWhileDraggedAndGoneAfter) {
    Start(TwoSeriesText);
    const ScreenCopy before = CopyScreen();
    const ViewSnapshot view = TakeViewSnapshot();
    QueueMouseEvent({MousePress, MouseRightButton, 1, 0, 200, 100, 0});
    QueueMouseEvent({MouseMotion, 0, 0, 0, 400, 300, 0});
    Press({KeyMouse, KeyMouse});
    const ScreenCopy dragging = CopyScreen();
    for (int x : {200, 300, 400})
        for (int y : {100, 300})
            EXPECT_EQ(PixelOf(dragging, x, y), 15) << x << "," << y << ": the box's edge";
    EXPECT_EQ(PixelOf(dragging, 300, 200), PixelOf(before, 300, 200)) << "its inside as it was";
    EXPECT_TRUE(SameView(view, TakeViewSnapshot())) << "the view stays until the release";
    QueueMouseEvent({MouseRelease, MouseRightButton, 1, 0, 400, 300, 0});
    Press({KeyMouse});
    Press({'u'});
    EXPECT_EQ(ScreenDifferences(before), "") << "back to the view before, and no box";
}

TEST_F(ViewCommandsTest, TheMouseOutsideThePlotAreaChangesNothing) {
    Start(TenPointText);
    Press({KeyPageUp});
    const ScreenCopy before = CopyScreen();
    const ViewSnapshot view = TakeViewSnapshot();
    for (const char* word : {"Wheel@5,5:3", "Wheel@320,470:-2", "Drag@20,240:300,240", "RightDrag@630,10:300,200",
                             "DoubleClick@320,460", "Click@2,2"}) {
        Mouse(word);
        EXPECT_TRUE(SameView(view, TakeViewSnapshot())) << word;
    }
    EXPECT_EQ(ScreenDifferences(before), "");
}

TEST_F(ViewCommandsTest, ADoubleClickIsF9) {
    Start(TenPointText);
    const ViewSnapshot full = TakeViewSnapshot();
    Press({KeyPageUp, KeyPageUp});
    Mouse("DoubleClick@300,200");
    EXPECT_TRUE(SameView(full, TakeViewSnapshot()));
}

TEST_F(ViewCommandsTest, ThePointerMovesTheCursorOnlyWhileItIsOn) {
    Start(TenPointText);
    const ScreenCopy before = CopyScreen();
    const ViewSnapshot view = TakeViewSnapshot();
    for (const char* word : {"Move@100,100", "Move@500,300", "Move@5,5", "Move@639,479"})
        Mouse(word);
    EXPECT_EQ(ScreenDifferences(before), "") << "motion alone changes nothing";
    EXPECT_TRUE(SameView(view, TakeViewSnapshot()));
    EXPECT_EQ(ViewStepsBack(), 0);
    Press({'c'});
    // The plot area's left edge holds X 0, its right edge 9.9.
    const PixelRect area = WindowTable[PlotWindowIndex].PlotArea;
    const int column8 = area.Left + int(std::lround(8.0 / 9.9 * (area.Right - area.Left)));
    Mouse(("Move@" + std::to_string(column8) + ",200").c_str());
    EXPECT_EQ(Readout(), "X: 8|Level: 3.3");
    Mouse(("Move@" + std::to_string(area.Left + 2) + ",200").c_str());
    EXPECT_EQ(Readout(), "X: 0|Level: 2");
}

// ---- History -------------------------------------------------------------

TEST_F(ViewCommandsTest, HistoryGoesBackAndForwardThroughKeysAndMouse) {
    Start(TwoSeriesText);
    std::vector<ViewSnapshot> views = {TakeViewSnapshot()};
    auto step = [&](auto action) {
        action();
        views.push_back(TakeViewSnapshot());
    };
    step([&] { Press({KeyPageUp}); });
    step([&] { Mouse("Wheel@250,150:1"); });
    step([&] { Mouse("Drag@300,200:340,230"); });
    step([&] { Press({KeyF10, KeyF10, KeyF10, KeyF10, KeyLeft}); });  // Center, then the left arrow
    step([&] { Mouse("RightDrag@200,120:420,300"); });
    step([&] { Press({'y'}); });
    step([&] { Mouse("Wheel@250,150:2"); });  // two notches, two steps
    views.insert(views.end() - 1, views.back());
    views.erase(views.end() - 2);
    ASSERT_EQ(ViewStepsBack(), 8);
    // Back: the second notch, then the first of the two, then each action.
    Press({'u'});
    Press({'u'});
    for (size_t k = views.size() - 2; k-- > 0;) {
        Press({'u'});
        EXPECT_TRUE(SameView(TakeViewSnapshot(), views[k])) << k;
    }
    EXPECT_EQ(Press({'u'}), std::vector<KeyOutcome>{KeepScreen}) << "nothing further back";
    Press({'U'});
    EXPECT_TRUE(SameView(TakeViewSnapshot(), views[1]));
    // A new action forgets the steps forward.
    Press({KeyPageDown});
    EXPECT_EQ(Press({'U'}), std::vector<KeyOutcome>{KeepScreen});
}

TEST_F(ViewCommandsTest, HistoryKeepsAtLeastAHundredSteps) {
    Start(TenPointText);
    std::vector<ViewSnapshot> views = {TakeViewSnapshot()};
    for (int k = 0; k < 110; ++k) {
        Press({k % 4 < 2 ? KeyPageUp : KeyPageDown});
        views.push_back(TakeViewSnapshot());
    }
    ASSERT_GE(ViewStepsBack(), 100);
    for (int k = 1; k <= 100; ++k) {
        Press({'u'});
        ASSERT_TRUE(SameView(TakeViewSnapshot(), views[views.size() - 1 - size_t(k)])) << k;
    }
    for (int k = 1; k <= 100; ++k)
        Press({'U'});
    EXPECT_TRUE(SameView(TakeViewSnapshot(), views.back()));
}

// ---- Long tables and log axes --------------------------------------------

// A long table: X the row number, a triangle wave with spikes and a ramp with gaps.
std::string LongRampTable(size_t rows) {
    std::string text = "x,wave,ramp\n";
    for (size_t i = 0; i < rows; ++i) {
        const long wave = long(i % 2000) - 1000 + (i % 997 == 0 ? 40000 : 0);
        const bool gap = i % 1231 >= 5 && i % 1231 < 8;
        text += std::to_string(i) + "," + std::to_string(wave) + "," + (gap ? "" : std::to_string(i / 10)) + "\n";
    }
    return text;
}

TEST_F(ViewCommandsTest, OnALongTableEveryViewIsTheScreenOfEveryPoint) {
    StartTable(LongRampTable(40000));
    ASSERT_TRUE(LongTableHeld());
    ASSERT_EQ(LongTable.XOrdered, 1);
    const char* const steps[] = {"PgUp", "Wheel@300,200:6", "Drag@300,200:360,180", "RightDrag@200,100:260,300",
                                 "c", "]", ">", "y", "PgDn", "u", "u", "Wheel@100,300:-3"};
    for (const char* step : steps) {
        SCOPED_TRACE(step);
        if (std::strchr(step, '@'))
            Mouse(step);
        else if (std::strcmp(step, "PgUp") == 0 || std::strcmp(step, "PgDn") == 0)
            Press({step[2] == 'U' ? KeyPageUp : KeyPageDown});
        else
            Press({step[0]});
        RedrawScreen();
        const ScreenCopy reduced = CopyScreen();
        LongTable.XOrdered = 0;  // X taken as going back and forth: every point drawn
        RedrawScreen();
        const ScreenCopy every = CopyScreen();
        LongTable.XOrdered = 1;
        EXPECT_EQ(ScreenDifferences(reduced, every), "");
    }
    // The readout holds the row at the cursor.
    const size_t row = Cursor.Point;
    const std::string ramp = row % 1231 >= 5 && row % 1231 < 8 ? "-" : std::to_string(row / 10);
    const long wave = long(row % 2000) - 1000 + (row % 997 == 0 ? 40000 : 0);
    EXPECT_EQ(Readout(), "X: " + std::to_string(row) + "|wave: " + std::to_string(wave) + "|ramp: " + ramp);
}

TEST_F(ViewCommandsTest, OnALogAxisZoomsStayWithinItsFullScale) {
    StartTable("x,y\n1,1\n10,5\n100,40\n1000,900\n10000,20000\n");
    Press({'L', 'l'});
    ASSERT_TRUE(AxisIsLog(XAxisName) && AxisIsLog(YAxisName));
    const ViewSnapshot full = TakeViewSnapshot();
    const long double decadesX = ExtentOf(ViewXAxis), decadesY = ExtentOf(ViewYAxis);
    Press({KeyPageUp});
    EXPECT_NEAR(double(ExtentOf(ViewXAxis) / decadesX), 0.5, 1e-5) << "half the decades";
    EXPECT_NEAR(double(ExtentOf(ViewYAxis) / decadesY), 0.5, 1e-5);
    Mouse("Wheel@250,200:-9");
    EXPECT_TRUE(SameView(full, TakeViewSnapshot())) << "out to the full scale, no further";
    Mouse("Wheel@250,200:3");
    EXPECT_GT(ViewRange.ViewXMin, 0.0f);
    EXPECT_GE(ViewRange.ViewXMin, ViewRange.FullXMin);
    EXPECT_LE(ViewRange.ViewXMax, ViewRange.FullXMax);
    // Switching an axis back to linear leaves the log views out of the history.
    Press({'L'});
    EXPECT_FALSE(AxisIsLog(XAxisName));
    while (Press({'u'}) == std::vector<KeyOutcome>{Redraw}) {
    }
    EXPECT_GE(ViewRange.ViewXMin, ViewRange.FullXMin);
    EXPECT_LE(ViewRange.ViewXMax, ViewRange.FullXMax);
}

TEST_F(ViewCommandsTest, OnATimeAxisZoomsKeepTheExactTimes) {
    StartTable(DailyTimeTable());
    const int64_t fullLow = TimeAxis.FullLow, fullHigh = TimeAxis.FullHigh;
    Press({KeyPageUp});
    EXPECT_EQ(TimeAxis.ViewHigh - TimeAxis.ViewLow, (fullHigh - fullLow) / 2);
    EXPECT_EQ(TimeAxis.ViewLow + TimeAxis.ViewHigh, fullLow + fullHigh) << "about the centre";
    Press({KeyPageDown});
    EXPECT_EQ(TimeAxis.ViewLow, fullLow);
    EXPECT_EQ(TimeAxis.ViewHigh, fullHigh);
    std::vector<int> keys(40, KeyPageUp);
    Press(keys);
    const PixelRect& area = WindowTable[PlotWindowIndex].PlotArea;
    EXPECT_EQ(TimeAxis.ViewHigh - TimeAxis.ViewLow, area.Right - area.Left)
        << "a microsecond a pixel column, no less";
}

// ---- curview-render ------------------------------------------------------

// Runs curview-render on a file with words and returns its PNG's bytes; empty when it failed.
std::string RenderBytes(const std::string& file, const std::string& words, const std::string& name) {
    const std::string out = std::string(CURVIEW_BINARY_DIR) + "/view_commands_" + name + ".png";
    const std::string command = "'" + std::string(CURVIEW_BINARY_DIR) + "/curview-render' '" + file + "' " + words +
                                " -o '" + out + "' >/dev/null 2>&1 </dev/null";
    if (std::system(command.c_str()) != 0)
        return "";
    return ReadFileBytes(out);
}

TEST(ViewCommandsRender, KeyNamesMouseWordsAndMotionAlone) {
    const std::string pump = SourcePath("examples/pump.dat");
    struct Case {
        const char* Words;
        const char* SameAs;  // words giving the same picture
        bool Same;
    };
    const Case cases[] = {
        {"PgUp", "+", true},
        {"pgup pgdn", "", true},
        {"Move@100,100 Move@400,300", "", true},   // motion alone changes nothing
        {"c c", "", true},
        {"c", "", false},
        {"Wheel@300,200:4", "PgUp", false},        // about the pointer, not the centre
        {"Wheel@300,200:2 Wheel@300,200:-2", "", true},
        {"RightDrag@200,100:400,300 u", "", true},
        {"DoubleClick@300,200", "", true},
        {"Click@300,200", "", true},
    };
    for (const Case& c : cases) {
        const std::string a = RenderBytes(pump, c.Words, "a");
        const std::string b = RenderBytes(pump, c.SameAs, "b");
        ASSERT_FALSE(a.empty()) << c.Words;
        ASSERT_FALSE(b.empty()) << c.SameAs;
        EXPECT_EQ(a == b, c.Same) << c.Words << " against " << c.SameAs;
    }
}

// curview-render's standard output for a file and words.
std::string RenderOutput(const std::string& file, const std::string& words) {
    const std::string out = std::string(CURVIEW_BINARY_DIR) + "/view_commands_help.png";
    const std::string command = "'" + std::string(CURVIEW_BINARY_DIR) + "/curview-render' '" + file + "' " + words +
                                " -o '" + out + "' 2>/dev/null </dev/null";
    std::string text;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[4096];
        size_t got;
        while ((got = fread(buffer, 1, sizeof buffer, pipe)) > 0)
            text.append(buffer, got);
        pclose(pipe);
    }
    return text;
}

TEST(ViewCommandsRender, TheHelpListsTheNewKeysOnceOneIsUsed) {
    const std::string pump = SourcePath("examples/pump.dat");
    const std::string plain = RenderOutput(pump, "H");
    ASSERT_NE(plain.find("Hit <ESC> to exit Help."), std::string::npos);
    EXPECT_EQ(plain.find("PgUp"), std::string::npos) << "the help as it always was";
    struct Case {
        const char* Words;
        bool Listed;
    };
    const Case cases[] = {
        {"Move@300,200 H", false}, {"c H", true}, {"PgDn H", true}, {"u H", true},
        {"Wheel@300,200:1 H", true}, {"Click@10,10 H", true}, {"F8 F7 Up H", false},
    };
    for (const Case& c : cases) {
        const std::string text = RenderOutput(pump, c.Words);
        EXPECT_EQ(text.compare(0, plain.size(), plain), 0) << c.Words << ": the help's own text comes first";
        EXPECT_EQ(text.find("PgUp, + zoom in") != std::string::npos, c.Listed) << c.Words;
    }
}

// ---- The mouse words -----------------------------------------------------

TEST(MouseWords, OnlyTheExactFormsAreTheMouse) {
    struct Case {
        const char* Word;
        int Events;     // events, 0 for a word typed as characters
        uint8_t First;  // the first event's kind
    };
    const Case cases[] = {
        {"Click@0,0", 2, MousePress},          {"Click@639,479", 2, MousePress},
        {"DoubleClick@10,20", 4, MousePress},   {"Move@5,6", 1, MouseMotion},
        {"Wheel@1,2:3", 1, MouseWheel},         {"Wheel@1,2:-3", 1, MouseWheel},
        {"Shift+Wheel@1,2:1", 1, MouseWheel},   {"Ctrl+Wheel@1,2:-1", 1, MouseWheel},
        {"Drag@1,2:3,4", 3, MousePress},        {"RightDrag@1,2:3,4", 3, MousePress},
        {"Click@640,0", 0, 0},                  {"Click@0,480", 0, 0},
        {"click@1,1", 0, 0},                    {"Click@1,1 ", 0, 0},
        {"Click@1", 0, 0},                      {"Click@-1,1", 0, 0},
        {"Click@+1,1", 0, 0},                   {"Wheel@1,2:0", 0, 0},
        {"Wheel@1,2", 0, 0},                    {"Wheel@1,2:1001", 0, 0},
        {"Drag@1,2:3", 0, 0},                   {"Drag@1,2,3,4", 0, 0},
        {"Move@1,2:3,4", 0, 0},                 {"Alt+Wheel@1,2:1", 0, 0},
        {"Click@1,1x", 0, 0},                   {"c", 0, 0},
    };
    for (const Case& c : cases) {
        std::vector<MouseEvent> events;
        EXPECT_EQ(ParseMouseWord(c.Word, &events), c.Events > 0) << c.Word;
        EXPECT_EQ(int(events.size()), c.Events) << c.Word;
        if (!events.empty()) {
            EXPECT_EQ(events[0].Kind, c.First) << c.Word;
        }
    }
    std::vector<MouseEvent> events;
    ASSERT_TRUE(ParseMouseWord("Ctrl+Wheel@12,34:-7", &events));
    EXPECT_EQ(events[0].X, 12);
    EXPECT_EQ(events[0].Y, 34);
    EXPECT_EQ(events[0].Notches, -7);
    EXPECT_EQ(events[0].Modifiers, MouseCtrlBit);
}

}  // namespace
