// Logarithmic axes: the keys l and L and their way back to the exact linear
// screen, the log ticks and their grid on the screen for views of one to ten
// decades, values at or below zero drawn as gaps and said once, full scale,
// the arrows and typed bounds on a log axis, --log on the command line and in
// curview-render, and long series on log axes drawn reduced against the same
// series drawn point by point.
#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <strings.h>
#include <vector>

#include "app/log_axes.h"
#include "app/long_series_plot.h"
#include "app/options.h"
#include "app/screen_layout.h"
#include "axes/log_ticks.h"
#include "axes/ticked_axes.h"
#include "graph/graph.h"
#include "input/table_reader.h"
#include "longdata/long_table.h"
#include "longdata/line_reduction.h"
#include "longdata/minmax_pyramid.h"
#include "platform/keys.h"
#include "plot/plot.h"
#include "tests/app/screen_test_fixture.h"
#include "tests/longdata/random_series.h"
#include "tests/plot/plot_fixture.h"
#include "tests/support/scratch_shell.h"

namespace {

// ---- Data texts ---------------------------------------------------------

// Values over four decades and an X from 1: full scale X 1 to 1000, Y 0.01 to 100.
const char* const DecadesText =
    "Decades\n"
    "Hertz\n"
    "Gain\n"
    "Gain\n"
    "6,0\n"
    "1,0.05\n"
    "3,0.4\n"
    "10,2\n"
    "40,9\n"
    "200,30\n"
    "900,60\n";

// A series with values at and below zero, and an X starting at zero.
const char* const SignedText =
    "Signed\n"
    "Time\n"
    "Level\n"
    "Level\n"
    "8,1\n"
    "3\n-2\n0\n5\n40\n0.5\n-1\n7\n";

// Two series, the second with no value above zero.
const char* const OneEmptyText =
    "One empty\n"
    "Time\n"
    "Level\n"
    "Kept,Below\n"
    "5,1\n"
    "2,-1\n4,-2\n8,0\n16,-3\n32,-4\n";

// ---- Fixtures -----------------------------------------------------------

// The viewer in graphics mode with every axis linear before and after.
class LogAxesTest : public ViewerFixture {
protected:
    void SetUp() override { ResetLogAxes(); }
    void TearDown() override {
        ViewerFixture::TearDown();
        ResetLogAxes();
    }
};

// Presses the keys one after the other.
void Press(const std::vector<int16_t>& keys) {
    for (int16_t key : keys)
        HandleCommandKey(key);
}

// The screen after a redraw.
ScreenCopy Redrawn() {
    RedrawScreen();
    return CopyScreen();
}

// Sets the displayed range.
void SetView(float xMin, float xMax, float yMin, float yMax) {
    ViewRange.ViewXMin = xMin;
    ViewRange.ViewXMax = xMax;
    ViewRange.ViewYMin = yMin;
    ViewRange.ViewYMax = yMax;
}

// log10 of a view bound.
double LogOf(float value) { return std::log10(double(value)); }

// ---- Keys and the linear screen -----------------------------------------

// l or L pressed twice gives back the linear screen before it, whatever was shown then; once, the
// screen differs and the axis alone is logarithmic.
TEST_F(LogAxesTest, KeyTwiceGivesBackTheLinearScreen) {
    struct Case {
        const char* Why;
        const char* Text;
        std::vector<int16_t> Before;  // keys pressed before the log key
        int16_t Key;
    };
    const Case cases[] = {
        {"Y at full scale", TenPointText, {}, KeyLowerL},
        {"X at full scale", TenPointText, {}, KeyUpperL},
        {"Y with the grid, zoomed", TwoSeriesText, {KeyF8, KeyUp, KeyUp}, KeyLowerL},
        {"X with symbols, panned", SixSeriesText, {KeyF7, KeyF10, KeyLeft, KeyLeft}, KeyUpperL},
        {"X on a centred view with both", DecadesText, {KeyF7, KeyF7, KeyF10, KeyF10, KeyF10, KeyF10, KeyRight},
         KeyUpperL},
        {"Y after a series is switched off", TwoSeriesText, {KeyF1, KeyF9, KeyF8}, KeyLowerL},
        {"Y of values at and below zero", SignedText, {KeyF8}, KeyLowerL},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Why);
        Start(c.Text);
        Press(c.Before);
        const ScreenCopy linear = Redrawn();
        const ViewRangeRecord range = ViewRange;
        ::testing::internal::CaptureStderr();
        EXPECT_EQ(HandleCommandKey(c.Key), Redraw);
        const uint8_t axis = c.Key == KeyUpperL ? XAxisName : YAxisName;
        EXPECT_TRUE(AxisIsLog(axis));
        EXPECT_FALSE(AxisIsLog(axis == XAxisName ? YAxisName : XAxisName));
        EXPECT_NE(ScreenDifferences(Redrawn(), linear), "");
        EXPECT_EQ(HandleCommandKey(c.Key), Redraw);
        ::testing::internal::GetCapturedStderr();
        EXPECT_FALSE(AnyAxisLog());
        EXPECT_EQ(ScreenDifferences(Redrawn(), linear), "");
        EXPECT_EQ(std::memcmp(&range, &ViewRange, sizeof range), 0);
        TearDown();
        ResetLogAxes();
    }
}

// --log starts with the axes log; L then gives the linear full scale of X, the Y view kept.
TEST_F(LogAxesTest, AnAxisLogFromTheStartGoesToItsLinearFullScale) {
    LoadDataText(DecadesText);
    const ViewRangeRecord linearFull = ViewRange;
    ReleaseDataSet();
    StartLogAxes(LogXBit | LogYBit);
    Start(DecadesText);
    Press({KeyUp});
    const ViewRangeRecord logView = ViewRange;
    EXPECT_EQ(HandleCommandKey(KeyUpperL), Redraw);
    EXPECT_EQ(ViewRange.ViewXMin, linearFull.ViewXMin);
    EXPECT_EQ(ViewRange.ViewXMax, linearFull.ViewXMax);
    EXPECT_EQ(ViewRange.ViewYMin, logView.ViewYMin);
    EXPECT_EQ(ViewRange.ViewYMax, logView.ViewYMax);
    EXPECT_TRUE(AxisIsLog(YAxisName));
    EXPECT_FALSE(AxisIsLog(XAxisName));
}

// The log keys are characters no key name stands for, and a burst of them draws as one by one.
TEST_F(LogAxesTest, TheLogKeysAreNoKeyNames) {
    for (const KeyNameRow& row : KeyNameTable) {
        EXPECT_NE(row.Code, KeyLowerL) << row.Name;
        EXPECT_NE(row.Code, KeyUpperL) << row.Name;
        EXPECT_NE(strcasecmp(row.Name, "l"), 0) << row.Name;
    }
    EXPECT_TRUE(AxisMayBeLog(XAxisName));
    EXPECT_TRUE(AxisMayBeLog(YAxisName));
}

// ---- Ticks and grid -----------------------------------------------------

// True when a grid line stands within a pixel of the tick pixel pixels from the plot area's low end:
// a column (across) or a row whose every pixel inside the area's frame is set.
bool GridLineNear(const ScreenCopy& screen, const PixelRect& area, bool across, int pixel) {
    for (int d = -1; d <= 1; ++d) {
        bool whole = true;
        if (across) {
            const int column = area.Left + pixel + d;
            for (int row = area.Top + 1; row < area.Bottom && whole; ++row)
                whole = PixelOf(screen, column, row) != 0;
        } else {
            const int row = area.Bottom - pixel + d;
            for (int column = area.Left + 1; column < area.Right && whole; ++column)
                whole = PixelOf(screen, column, row) != 0;
        }
        if (whole)
            return true;
    }
    return false;
}

// Views of one to ten decades on a log Y (and the same on X): each tick's grid line stands on the
// row (column) of its place, across the whole plot area; fewer than three decades have the 2 and 5
// multiples between the powers of ten, and every tick of more is a power of ten.
TEST_F(LogAxesTest, LogTicksAndTheirGridForOneToTenDecades) {
    for (int decades = 1; decades <= 10; ++decades) {
        for (uint8_t axis : {XAxisName, YAxisName}) {
            SCOPED_TRACE(::testing::Message() << decades << " decades on " << (axis == XAxisName ? "X" : "Y"));
            Start(DecadesText);
            Press({KeyF8, int16_t(axis == XAxisName ? KeyUpperL : KeyLowerL)});
            const float low = 0.01f, high = float(0.01 * std::pow(10.0, decades));
            (axis == XAxisName ? ViewRange.FullXMin : ViewRange.FullYMin) = low;
            (axis == XAxisName ? ViewRange.FullXMax : ViewRange.FullYMax) = high;
            (axis == XAxisName ? ViewRange.ViewXMin : ViewRange.ViewYMin) = low;
            (axis == XAxisName ? ViewRange.ViewXMax : ViewRange.ViewYMax) = high;
            Press({KeyF7});  // symbols only: no line crosses the grid rows
            Press({KeyF7});
            RedrawScreen();
            const ScreenCopy screen = CopyScreen();
            SelectWindow(PlotWindowIndex);
            const PixelRect area = WindowTable[PlotWindowIndex].PlotArea;
            TickList ticks;
            const bool across = axis == XAxisName;
            MakeLogTicks(low, high, PlotAreaPixels(across), across ? AxisLabelCellPixels : 0, &ticks);
            ASSERT_GE(ticks.Count, 2);
            int inside = 0;
            for (int i = 0; i < ticks.Count; ++i) {
                const Tick& tick = ticks.Ticks[i];
                const double mantissa = tick.Value / std::pow(10.0, std::floor(std::log10(tick.Value) + 1e-9));
                if (decades >= 3) {
                    EXPECT_NEAR(mantissa, 1.0, 1e-6) << tick.Label;
                }
                if (!(tick.Fraction > 0.0 && tick.Fraction < 1.0))
                    continue;
                ++inside;
                EXPECT_TRUE(GridLineNear(screen, area, across, tick.Pixel)) << "no grid line at " << tick.Label;
            }
            if (decades < 3) {
                int multiples = 0;
                for (int i = 0; i < ticks.Count; ++i) {
                    const double v = ticks.Ticks[i].Value;
                    const double mantissa = v / std::pow(10.0, std::floor(std::log10(v) + 1e-9));
                    multiples += std::fabs(mantissa - 2) < 1e-6 || std::fabs(mantissa - 5) < 1e-6;
                }
                EXPECT_GE(multiples, 2 * decades);
            }
            EXPECT_GE(inside, 1);
            TearDown();
            ResetLogAxes();
        }
    }
}

// The labels of a log axis as round labels are, at the powers of ten of a five-decade view.
TEST_F(LogAxesTest, LabelsAreRoundLabels) {
    struct Case {
        double Low, High;
        std::vector<std::string> Labels;  // the powers of ten in the view, in order
    };
    const Case cases[] = {
        {0.001, 100, {"0.001", "0.01", "0.1", "1", "10", "100"}},
        {1, 1e6, {"1", "10", "100", "1000", "10000", "1e5", "1e6"}},
    };
    for (const Case& c : cases) {
        TickList ticks;
        MakeLogTicks(c.Low, c.High, 400, 0, &ticks);
        std::vector<std::string> labels;
        for (int i = 0; i < ticks.Count; ++i)
            labels.push_back(ticks.Ticks[i].Label);
        EXPECT_EQ(labels, c.Labels);
    }
}

// ---- Gaps ---------------------------------------------------------------

// Values at or below zero draw as gaps would: the screen of the series with them is the screen of
// the same series with gaps in their place, and it is said once however often it is drawn.
TEST_F(LogAxesTest, ValuesAtOrBelowZeroAreGapsSaidOnce) {
    ::testing::internal::CaptureStderr();
    Start(SignedText);
    Press({KeyLowerL, KeyF8});
    const ScreenCopy withValues = Redrawn();
    Press({KeyF9, KeyLowerL, KeyLowerL, KeyF9});
    RedrawScreen();
    const std::string said = ::testing::internal::GetCapturedStderr();
    const std::string line = "Y values at or below zero are gaps on the log Y axis\n";
    ASSERT_NE(said.find(line), std::string::npos) << said;
    EXPECT_EQ(said.find(line, said.find(line) + 1), std::string::npos) << said;
    TearDown();
    ResetLogAxes();

    ::testing::internal::CaptureStderr();
    Start(SignedText);
    for (int16_t i = 0; i < DataSet.PointCount; ++i)
        if (DataSet.SeriesTable[0].Values[i] <= 0.0f)
            DataSet.SeriesTable[0].Values[i] = GapValue;
    ComputeFullScale();
    Press({KeyLowerL, KeyF8});
    EXPECT_EQ(ScreenDifferences(Redrawn(), withValues), "");
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
}

// X at or below zero on a log X are gaps too; a series with no value above zero is named once and
// left out of the full scale.
TEST_F(LogAxesTest, EmptySeriesIsNamedOnceAndLeftOut) {
    ::testing::internal::CaptureStderr();
    Start(OneEmptyText);
    Press({KeyLowerL, KeyUpperL, KeyF9, KeyF9});
    const std::string said = ::testing::internal::GetCapturedStderr();
    const std::string line = "no value above zero to show on the log Y axis: series Below\n";
    ASSERT_NE(said.find(line), std::string::npos) << said;
    EXPECT_EQ(said.find(line, said.find(line) + 1), std::string::npos) << said;
    EXPECT_EQ(ViewRange.FullYMin, 1.0f);
    EXPECT_EQ(ViewRange.FullYMax, 100.0f);
    EXPECT_EQ(ViewRange.FullXMin, 1.0f);
    EXPECT_EQ(ViewRange.FullXMax, 10.0f);
    TearDown();
    ResetLogAxes();

    ::testing::internal::CaptureStderr();
    Start(SignedText);
    Press({KeyUpperL});
    EXPECT_NE(::testing::internal::GetCapturedStderr().find("X values at or below zero are gaps on the log X axis\n"),
              std::string::npos);
}

// ---- Full scale, arrows, typed bounds -----------------------------------

// Full scale on log axes: the decades around the positive values, of the visible series only.
TEST_F(LogAxesTest, FullScaleWidensThePositiveValuesToDecades) {
    struct Case {
        const char* Why;
        const char* Text;
        std::vector<int16_t> Keys;
        float XMin, XMax, YMin, YMax;
    };
    const Case cases[] = {
        {"four decades", DecadesText, {KeyLowerL, KeyUpperL}, 1.0f, 1000.0f, 0.01f, 100.0f},
        {"after zooming, F9", DecadesText, {KeyLowerL, KeyUpperL, KeyUp, KeyF10, KeyRight, KeyF9}, 1.0f, 1000.0f,
         0.01f, 100.0f},
        {"a series switched off", TwoSeriesText, {KeyLowerL, KeyF2, KeyF9}, 0.0f, 0.0f, 1.0f, 10.0f},
        {"one value at a power of ten", "One\nX\nY\nY\n1,0\n10,100\n", {KeyLowerL, KeyUpperL}, 1.0f, 100.0f, 10.0f,
         1000.0f},
        {"values below zero left out", SignedText, {KeyLowerL, KeyUpperL}, 1.0f, 10.0f, 0.1f, 100.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Why);
        ::testing::internal::CaptureStderr();
        Start(c.Text);
        const ViewRangeRecord linear = ViewRange;
        Press(c.Keys);
        ::testing::internal::GetCapturedStderr();
        if (AxisIsLog(XAxisName)) {
            EXPECT_EQ(ViewRange.FullXMin, c.XMin);
            EXPECT_EQ(ViewRange.FullXMax, c.XMax);
        } else {
            EXPECT_EQ(ViewRange.FullXMin, linear.FullXMin);
        }
        EXPECT_EQ(ViewRange.FullYMin, c.YMin);
        EXPECT_EQ(ViewRange.FullYMax, c.YMax);
        EXPECT_EQ(ViewRange.ViewYMin, c.YMin);
        EXPECT_EQ(ViewRange.ViewYMax, c.YMax);
        TearDown();
        ResetLogAxes();
    }
}

// An arrow moves a bound of a log axis by a tenth of the view's log10 extent, within the full scale;
// with Center the view slides and keeps its log extent.
TEST_F(LogAxesTest, ArrowsMoveByATenthOfTheLogExtent) {
    struct Case {
        const char* Why;
        uint8_t Target;
        int16_t Key;
        double MinMoves, MaxMoves;  // in tenths of the log extent; NAN: to the full scale's bound
    };
    const Case cases[] = {
        {"Up lowers Max Y", MaxY, KeyUp, 0, -1},
        {"Down raises Max Y", MaxY, KeyDown, 0, 1},
        {"Up lowers Min Y", MinY, KeyUp, -1, 0},
        {"Down raises Min Y", MinY, KeyDown, 1, 0},
        {"Left raises Max X", MaxX, KeyLeft, 0, 1},
        {"Right lowers Min X", MinX, KeyRight, -1, 0},
        {"Center, Down raises both Y", Center, KeyDown, 1, 1},
        {"Center, Right lowers both X", Center, KeyRight, -1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Why);
        Start(DecadesText);
        Press({KeyLowerL, KeyUpperL});
        // A view well inside the full scale X 1..1000, Y 0.01..100.
        SetView(10.0f, 100.0f, 0.1f, 10.0f);
        ViewerState.Target = c.Target;
        const bool x = c.Key == KeyLeft || c.Key == KeyRight;
        const float low = x ? ViewRange.ViewXMin : ViewRange.ViewYMin, high = x ? ViewRange.ViewXMax : ViewRange.ViewYMax;
        const double tenth = (LogOf(high) - LogOf(low)) / 10;
        EXPECT_EQ(HandleCommandKey(c.Key), Redraw);
        const float newLow = x ? ViewRange.ViewXMin : ViewRange.ViewYMin;
        const float newHigh = x ? ViewRange.ViewXMax : ViewRange.ViewYMax;
        EXPECT_NEAR(LogOf(newLow) - LogOf(low), c.MinMoves * tenth, 1e-6);
        EXPECT_NEAR(LogOf(newHigh) - LogOf(high), c.MaxMoves * tenth, 1e-6);
        TearDown();
        ResetLogAxes();
    }
    // At the full scale's limit a bound stops on it, and Center keeps the log extent.
    Start(DecadesText);
    Press({KeyLowerL});
    SetView(ViewRange.ViewXMin, ViewRange.ViewXMax, 0.011f, 1.0f);
    ViewerState.Target = Center;
    Press({KeyUp});
    EXPECT_EQ(ViewRange.ViewYMin, ViewRange.FullYMin);
    EXPECT_NEAR(LogOf(ViewRange.ViewYMax), LogOf(1.0f) - (LogOf(0.011f) - LogOf(0.01f)), 1e-6);
    for (int i = 0; i < 40; ++i)
        Press({KeyDown});
    EXPECT_EQ(ViewRange.ViewYMax, ViewRange.FullYMax);
    EXPECT_GT(ViewRange.ViewYMin, 0.0f);
    EXPECT_LT(ViewRange.ViewYMin, ViewRange.ViewYMax);
}

// A typed bound at or below zero changes nothing on a log axis; above zero it is taken as numbers
// are, within the range shown.
TEST_F(LogAxesTest, TypedBoundsAboveZeroOnly) {
    struct Case {
        uint8_t Target;
        const char* Typed;
        bool Taken;
    };
    const Case cases[] = {
        {MinY, "0", false},   {MinY, "-3", false}, {MinY, ".", false},   {MinY, "0.5", true},
        {MinY, "0.001", false}, {MaxY, "50", true}, {MaxY, "200", false}, {MinX, "0", false},
        {MinX, "-1", false},  {MinX, "20", true},  {MaxX, "999", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "target " << int(c.Target) << ", typed " << c.Typed);
        Start(DecadesText);
        Press({KeyLowerL, KeyUpperL});
        SetView(10.0f, 100.0f, 0.1f, 10.0f);
        ViewerState.Target = c.Target;
        const ViewRangeRecord before = ViewRange;
        for (const char* k = c.Typed; *k != '\0'; ++k)
            HandleCommandKey(int16_t(*k));
        HandleCommandKey(KeyEnter);
        const float bound = ViewRange.*BoundTable[c.Target].Bound;
        if (c.Taken)
            EXPECT_EQ(bound, strtof(c.Typed, nullptr));
        else
            EXPECT_EQ(std::memcmp(&before, &ViewRange, sizeof before), 0);
        TearDown();
        ResetLogAxes();
    }
    // On a linear axis a typed 0 is taken as it always was.
    Start(TenPointText);
    ViewerState.Target = MinY;
    SetView(ViewRange.ViewXMin, ViewRange.ViewXMax, -1.0f, 4.0f);
    ViewRange.FullYMin = -1.0f;
    Press({'0', KeyEnter});
    EXPECT_EQ(ViewRange.ViewYMin, 0.0f);
}

// ---- Command line and curview-render ------------------------------------

// --log x, y and xy set their axes; any other value is refused with the option message.
TEST(LogOption, TakesXYOrXYAndRefusesTheRest) {
    struct Case {
        const char* Value;
        int Status;
        uint8_t Axes;
    };
    const Case cases[] = {{"x", GoOnStatus, LogXBit}, {"y", GoOnStatus, LogYBit}, {"xy", GoOnStatus, LogXBit | LogYBit},
                          {"yx", 1, 0}, {"X", 1, 0}, {"", 1, 0}, {"xyz", 1, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Value);
        std::string value = c.Value;
        char program[] = "curview", option[] = "--log", file[] = "data.txt";
        char* argv[] = {program, option, value.data(), file, nullptr};
        ::testing::internal::CaptureStderr();
        const int status = ParseCommandLine(4, argv, ViewerProgram);
        const std::string said = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(status, c.Status);
        if (c.Status == GoOnStatus) {
            EXPECT_EQ(CommandLine.LogAxes, c.Axes);
            EXPECT_EQ(said, "");
        } else {
            EXPECT_EQ(said, "curview: --log takes x, y or xy: '" + value + "'\nUsage: curview [OPTION]... FILE\n");
        }
    }
    ParseCommandLine(1, nullptr, ViewerProgram);
}

// curview-render types the words l and L as those keys: each picture is the one --log gives, the
// native file's picture without them stays, and the help screen lists them once used.
TEST(LogRender, WordsLAndLSwitchTheAxes) {
    WriteScratch("decades.txt", DecadesText);
    struct Case {
        const char* Keys;
        const char* Same;  // the same picture by options
    };
    const Case cases[] = {
        {"l", "--log y decades.txt"},
        {"L", "--log x decades.txt"},
        {"l L", "--log xy decades.txt"},
        {"L l F8", "--log xy decades.txt F8"},
        {"l l", "decades.txt"},
        {"L l L l F7", "decades.txt F7"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Keys);
        const ShellResult keys = RunShell(std::string("$R decades.txt ") + c.Keys + " -o keys.png");
        const ShellResult options = RunShell(std::string("$R ") + c.Same + " -o options.png");
        ASSERT_EQ(keys.Status, 0) << keys.Error;
        ASSERT_EQ(options.Status, 0) << options.Error;
        const std::string a = ReadScratchFile(ScratchDir() + "/keys.png");
        ASSERT_FALSE(a.empty());
        EXPECT_TRUE(a == ReadScratchFile(ScratchDir() + "/options.png"));
    }
    const ShellResult plain = RunShell("$R decades.txt -o plain.png");
    const ShellResult log = RunShell("$R decades.txt l -o log.png");
    EXPECT_FALSE(ReadScratchFile(ScratchDir() + "/plain.png") == ReadScratchFile(ScratchDir() + "/log.png"));
    // The help screen: its own text alone until a log key is used, then the log keys' lines after it.
    const ShellResult help = RunShell("$R decades.txt H Esc -o help.png");
    const ShellResult logHelp = RunShell("$R decades.txt l H Esc -o help.png");
    ASSERT_EQ(help.Status, 0);
    ASSERT_EQ(logHelp.Status, 0);
    EXPECT_EQ(help.Out.find("logarithmic"), std::string::npos);
    const size_t end = help.Out.find("Hit <ESC> to exit Help.\n");
    ASSERT_NE(end, std::string::npos);
    EXPECT_EQ(logHelp.Out.substr(0, end + 24), help.Out.substr(0, end + 24));
    EXPECT_EQ(logHelp.Out.substr(end + 24, std::strlen(LogKeysHelpText())), LogKeysHelpText());
}

// ---- Long series --------------------------------------------------------

// One random long series on log axes: X positive and ordered (a few at or below zero first,
// sometimes), Y positive or with values at and below zero, and a view of a few decades.
struct LogCase {
    std::vector<float> X, Y;
    bool LogX, LogY;
    float ViewX1, ViewX2, ViewY1, ViewY2;  // the view in data units
};

LogCase RandomLogCase(std::mt19937& random, size_t count) {
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    LogCase c;
    c.LogX = random() % 3 != 0;
    c.LogY = !c.LogX || random() % 2 == 0;
    c.X.resize(count);
    const size_t belowZero = random() % 4 == 0 ? random() % 50 : 0;
    double value = std::pow(10.0, unit(random) * 4 - 3);
    for (size_t i = 0; i < count; ++i) {
        if (i < belowZero) {
            c.X[i] = -float(belowZero - i) * 0.5f + 0.5f;
            continue;
        }
        const float kind = unit(random);
        if (kind > 0.2f)
            value *= 1.0 + (kind < 0.2001f ? 9.0 : 1e-4 * unit(random));  // now and then a decade on
        c.X[i] = float(value);
    }
    c.Y = RandomValues(random, count, 0.01f);
    const bool signedY = random() % 3 == 0;
    for (float& y : c.Y)
        if (!IsNaN(y))
            y = signedY ? y : std::fabs(y) + 0.001f;
    const float a = c.X[belowZero + random() % (count - belowZero)], b = c.X[belowZero + random() % (count - belowZero)];
    c.ViewX1 = std::min(a, b);
    c.ViewX2 = std::max(a, b) * (1.0f + unit(random));
    if (!(c.ViewX2 > c.ViewX1))
        c.ViewX2 = c.ViewX1 * 2;
    c.ViewY1 = std::pow(10.0f, unit(random) * 2 - 2);
    c.ViewY2 = c.ViewY1 * std::pow(10.0f, 0.5f + unit(random) * 3);
    if (!c.LogX) {
        c.ViewX1 = c.X[0] - 1;
    }
    return c;
}

using LogLongSeriesTest = PlotScreen;

// The data set holding a series' smallest and largest value as it holds a long table's, for as long
// as it lives; its arrays as they were afterwards.
struct DataSetExtremes {
    float* Values;
    int16_t Count;
    explicit DataSetExtremes(float* extremes) : Values(DataSet.SeriesTable[0].Values), Count(DataSet.PointCount) {
        DataSet.SeriesTable[0].Values = extremes;
        DataSet.PointCount = 2;
    }
    ~DataSetExtremes() {
        DataSet.SeriesTable[0].Values = Values;
        DataSet.PointCount = Count;
    }
};

// The screen of the series drawn on log axes in the viewer's plot window over the world x1..x2, y1..y2.
ScreenCopy DrawnOnLogAxes(const LongSeries& series, float x1, float y1, float x2, float y2, bool lines, bool symbols) {
    BlankScreen();
    PlaceWindow(40, 30, 600, 400, 0.15f, 0.10f, 0.05f, 0.10f, x1, y1, x2, y2);
    PlotLogSeries(0, series, 14, lines, symbols);
    return CopyScreen();
}

// Long series on log X, log Y or both, drawn through the reduced points (or, with values at or below
// zero on a log Y, through the points in the view), set exactly the pixels of the same series drawn
// point by point, lines and symbols; the reduced line of a series of positive Y is few points.
TEST_F(LogLongSeriesTest, ReducedDrawingEqualsEveryPoint) {
    std::mt19937 random(20270102);
    ASSERT_TRUE(ReserveLongSeriesPlotMemory());
    for (int trial = 0; trial < 40; ++trial) {
        const size_t count = 20000 + random() % 150000;
        const LogCase c = RandomLogCase(random, count);
        SCOPED_TRACE(::testing::Message() << "trial " << trial << ", " << count << " points, log X " << c.LogX
                                          << ", log Y " << c.LogY << ", view X " << c.ViewX1 << ".." << c.ViewX2);
        ResetLogAxes();
        StartLogAxes((c.LogX ? LogXBit : 0) | (c.LogY ? LogYBit : 0));
        PyramidHolder holder(c.Y);
        // The data set holds the series' extremes as a long table's are held.
        float extremes[2] = {FLT_MAX, -FLT_MAX};
        for (float y : c.Y) {
            extremes[0] = IsNaN(y) ? extremes[0] : std::min(extremes[0], y);
            extremes[1] = IsNaN(y) ? extremes[1] : std::max(extremes[1], y);
        }
        const DataSetExtremes held(extremes);
        const float x1 = c.LogX ? LogWorldValue(c.ViewX1) : c.ViewX1, x2 = c.LogX ? LogWorldValue(c.ViewX2) : c.ViewX2;
        const float y1 = c.LogY ? LogWorldValue(c.ViewY1) : c.ViewY1, y2 = c.LogY ? LogWorldValue(c.ViewY2) : c.ViewY2;
        const LongSeries every{c.X.data(), c.Y.data(), c.X.size(), nullptr, 1, 0};
        const LongSeries series{c.X.data(), c.Y.data(), c.X.size(), &holder.Pyramid, 1, 0};
        ASSERT_EQ(ScreenDifferences(DrawnOnLogAxes(series, x1, y1, x2, y2, true, false),
                                    DrawnOnLogAxes(every, x1, y1, x2, y2, true, false)), "");
        // Symbols of more than SymbolsEveryPointMax points near the plot area are drawn at the reduced points.
        size_t first = 0, end = 0;
        EnterPlotArea();
        FindSymbolRange(c.X.data(), c.X.size(), &first, &end, c.LogX ? LogXScale : LinearXScale);
        LeavePlotArea();
        if (end - first <= SymbolsEveryPointMax) {
            ASSERT_EQ(ScreenDifferences(DrawnOnLogAxes(series, x1, y1, x2, y2, false, true),
                                        DrawnOnLogAxes(every, x1, y1, x2, y2, false, true)), "");
        }
        // Every point of the series drawn by hand through log10 is the same line picture.
        BlankScreen();
        PlaceWindow(40, 30, 600, 400, 0.15f, 0.10f, 0.05f, 0.10f, x1, y1, x2, y2);
        PlotLogLines(c.X.data(), c.Y.data(), 0, c.X.size(), 14);
        const ScreenCopy byHand = CopyScreen();
        ASSERT_EQ(ScreenDifferences(DrawnOnLogAxes(series, x1, y1, x2, y2, true, false), byHand), "");
        if (!(extremes[0] <= 0.0f) || !c.LogY) {
            const ReducedPoints* reduced = ReduceAtPlotArea(series, c.LogX ? LogXScale : LinearXScale);
            ASSERT_NE(reduced, nullptr);
            size_t pieces = 0;
            for (size_t k = 0; k < reduced->Count; ++k)
                pieces += reduced->Index[k] == ReducedGap;
            const size_t columns = size_t(WindowTable[1].PlotArea.Right - WindowTable[1].PlotArea.Left) + 1;
            EXPECT_LE(reduced->Count, 4 * columns + 2 + 5 * pieces);
        }
    }
    ReleaseLongSeriesPlotMemory();
    ResetLogAxes();
}

// The columns of a log X: each reduced point lies in the column its log maps to, and a linear and
// a log reduction of the same X under the same mapping are kept apart.
TEST_F(LogLongSeriesTest, LogAndLinearReductionsAreKeptApart) {
    std::vector<float> x(40000), y(40000);
    for (size_t i = 0; i < x.size(); ++i) {
        x[i] = float(0.5 + double(i) * 0.01);
        y[i] = float(1.5 + std::sin(double(i) * 0.37));
    }
    PyramidHolder holder(y);
    ASSERT_TRUE(ReserveLongSeriesPlotMemory());
    // A world of 0..1 on X: linear it shows X 0 to 1, log X 1 to 10; the mapping is the same.
    PlaceWindow(40, 30, 600, 400, 0.15f, 0.10f, 0.05f, 0.10f, 0.0f, 1.0f, 1.0f, 3.0f);
    const LongSeries series{x.data(), y.data(), x.size(), &holder.Pyramid, 1, 7};
    const ReducedPoints* linear = ReduceAtPlotArea(series, LinearXScale);
    ASSERT_NE(linear, nullptr);
    std::vector<size_t> linearIndex(linear->Index, linear->Index + linear->Count);
    const ReducedPoints* log = ReduceAtPlotArea(series, LogXScale);
    ASSERT_NE(log, nullptr);
    std::vector<size_t> logIndex(log->Index, log->Index + log->Count);
    EXPECT_NE(linearIndex, logIndex);
    // Points from X 1 to 10 are reduced on log X, from 0.5 to 1 on linear X.
    EnterPlotArea();
    for (size_t k = 1; k + 1 < logIndex.size(); ++k) {
        if (logIndex[k] == ReducedGap)
            continue;
        const int column = RoundToPixel(MapWorldX(LogWorldValue(x[logIndex[k]])));
        EXPECT_GE(column, -1) << k;
        EXPECT_LE(column, CurrentMapping.ViewportWidth + 1) << k;
    }
    LeavePlotArea();
    ReleaseLongSeriesPlotMemory();
}

// A long table of rows rows: X from 0.5 by 0.25, a wave above zero, a ramp through zero with gaps.
std::string LongLogTableText(size_t rows) {
    std::string text = "x,wave,ramp\n";
    char line[96];
    for (size_t i = 0; i < rows; ++i) {
        const bool gap = i % 1231 >= 5 && i % 1231 < 8;
        std::snprintf(line, sizeof line, "%.8g,%.6g,%s\n", 0.5 + 0.25 * double(i),
                      2.0 + std::sin(double(i) * 0.01) + (i % 997 == 0 ? 50.0 : 0.0),
                      gap ? "" : std::to_string(long(i) - 20000).c_str());
        text += line;
    }
    return text;
}

// A long table on log axes: its full scale comes from its rows (the smallest positive X and Y, not
// its extremes), and the whole screen drawn through the reduced points is the screen of every point,
// at full scale and in narrower views, with a series through zero among them.
TEST(LogLongTable, ScreenIsTheScreenOfEveryPoint) {
    InitSEGraphics("", 0, 0);
    ResetViewerState();
    ResetLogAxes();
    StartLogAxes(LogXBit | LogYBit);
    const std::string text = LongLogTableText(60000);
    TableRequest request{CsvTable, nullptr, nullptr, "t.csv", 0, 1, 0};
    ::testing::internal::CaptureStderr();
    ASSERT_EQ(LoadTableText(text.data(), text.size(), &request, nullptr), 0);
    ASSERT_TRUE(LongTableHeld());
    EXPECT_EQ(ViewRange.FullXMin, 0.1f);
    EXPECT_EQ(ViewRange.FullXMax, 100000.0f);
    EXPECT_EQ(ViewRange.FullYMin, 1.0f);
    EXPECT_EQ(ViewRange.FullYMax, 100000.0f);
    struct ViewCase {
        const char* Name;
        float XMin, XMax;  // the view of X
        uint8_t Format;
        uint8_t LogMask;
    };
    const ViewCase cases[] = {
        {"full scale, lines", 0.1f, 100000.0f, Line, LogXBit | LogYBit},
        {"a decade, lines with grid", 100.0f, 1000.0f, Line, LogXBit | LogYBit},
        {"two decades, both", 10.0f, 1000.0f, Both, LogXBit | LogYBit},
        {"log X only, lines", 0.1f, 100000.0f, Line, LogXBit},
        {"log Y only, lines", 0.5f, 15000.0f, Line, LogYBit},
    };
    for (const ViewCase& c : cases) {
        SCOPED_TRACE(c.Name);
        LogAxes.Log[XAxisName] = (c.LogMask & LogXBit) ? 1 : 0;
        LogAxes.Log[YAxisName] = (c.LogMask & LogYBit) ? 1 : 0;
        ViewerState.Format = c.Format;
        ViewerState.GridOn = std::string(c.Name).find("grid") != std::string::npos;
        ViewRange.ViewXMin = c.XMin;
        ViewRange.ViewXMax = c.XMax;
        ViewRange.ViewYMin = 1.0f;
        ViewRange.ViewYMax = 100000.0f;
        RedrawScreen();
        const ScreenCopy reduced = CopyScreen();
        const uint8_t ordered = LongTable.XOrdered;
        LongTable.XOrdered = 0;  // X taken as going back and forth: every point drawn
        RedrawScreen();
        LongTable.XOrdered = ordered;
        if (c.Format == Line) {
            EXPECT_EQ(ScreenDifferences(reduced), "");
        }
    }
    ::testing::internal::GetCapturedStderr();
    ShutdownGraphics();
    ReleaseLongTable();
    ReleaseDataSet();
    ResetLogAxes();
}

}  // namespace
