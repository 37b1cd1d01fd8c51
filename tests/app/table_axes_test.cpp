// A table's round axes: their look chosen by the input and by --axes, the full scale widened to round
// ticks that never cross zero for data that do not, and labels that write each tick plainly.
#include <gtest/gtest.h>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include "app/app.h"
#include "app/table_axes.h"
#include "graph/graph.h"
#include "input/table_reader.h"
#include "tests/app/axes_look.h"
#include "tests/app/screen_test_fixture.h"
#include "tests/support/run_in_child.h"
#include "tests/support/screen_toolkit.h"
#include "tests/support/test_support.h"
#include "platform/headless.h"
#include <unistd.h>
#include <cstdio>
#include <vector>

namespace {

// A table of the years 1871 to 1970 against a positive value.
std::string YearsTable() {
    std::string text = "Year,Rain\n";
    for (int year = 1871; year <= 1970; ++year)
        text += std::to_string(year) + "," + std::to_string(3 + (year * 37 % 17) / 4.0) + "\n";
    return text;
}

// Loads text as a comma table; the status of the load.
int LoadCsv(const std::string& text) {
    TableRequest request{CsvTable, nullptr, nullptr, "t.csv", 0, 1};
    return LoadTableText(text.c_str(), text.size(), &request);
}

// The ticks of the view as the screen draws them, in graphics mode.
void ViewTicks(TickList* x, TickList* y) {
    InitSEGraphics("", 0, 0);
    RedrawScreen();
    SelectWindow(1);
    MakeViewTicks(x, y);
    ShutdownGraphics();
}

// Every label reads back as its tick's value (times the bracket's power) and holds no K, M or B.
void ExpectPlainLabels(const TickList& list, double power) {
    ASSERT_GE(list.Count, 2);
    for (int i = 0; i < list.Count; ++i) {
        const Tick& tick = list.Ticks[i];
        EXPECT_EQ(std::strpbrk(tick.Label, "KMB"), nullptr) << tick.Label;
        char* end = nullptr;
        const double read = std::strtod(tick.Label, &end);
        EXPECT_EQ(*end, '\0') << tick.Label;
        EXPECT_NEAR(read * power, tick.Value, std::fabs(tick.Value) * 1e-12 + 1e-300) << tick.Label;
    }
}

class TableAxesTest : public ::testing::Test {
protected:
    void TearDown() override {
        if (WindowTable != nullptr)
            ShutdownGraphics();
        ReleaseDataSet();
    }
};

}  // namespace

TEST_F(TableAxesTest, YearsReadAsYearsAndTheFullScaleEndsAtRoundTicks) {
    ResetViewerState();
    ASSERT_EQ(LoadCsv(YearsTable()), 0);
    EXPECT_TRUE(RoundAxesShown());
    // The data's range widened to the round ticks just outside it.
    EXPECT_LE(ViewRange.FullXMin, 1871.0f);
    EXPECT_GE(ViewRange.FullXMax, 1970.0f);
    EXPECT_GT(ViewRange.FullXMin, 1800.0f);
    EXPECT_LT(ViewRange.FullXMax, 2000.0f);
    EXPECT_EQ(ViewRange.ViewXMin, ViewRange.FullXMin);
    EXPECT_EQ(ViewRange.ViewXMax, ViewRange.FullXMax);
    TickList x, y;
    ViewTicks(&x, &y);
    ExpectPlainLabels(x, 1.0);
    ExpectPlainLabels(y, 1.0);
    EXPECT_STREQ(x.Bracket, "");
    // Both ends of the full scale are ticks, and the years are written whole: 1880, not 1.871K.
    EXPECT_EQ(x.Ticks[0].Value, double(ViewRange.FullXMin));
    EXPECT_EQ(x.Ticks[x.Count - 1].Value, double(ViewRange.FullXMax));
    bool saw1900 = false;
    for (int i = 0; i < x.Count; ++i)
        saw1900 = saw1900 || std::string(x.Ticks[i].Label) == "1900";
    EXPECT_TRUE(saw1900);
}

TEST_F(TableAxesTest, DataThatDoNotCrossZeroNeverGetAnAxisAcrossIt) {
    struct Case {
        const char* Why;
        const char* Table;
    };
    const Case cases[] = {
        {"small positive values", "x,y\n1,0.2\n2,9.7\n3,4\n"},
        {"values near zero", "x,y\n0.01,0.001\n0.02,0.004\n0.03,0.002\n"},
        {"negative values", "x,y\n-3,-0.5\n-2,-7\n-1,-2\n"},
        {"large values", "x,y\n1e6,3e8\n2e6,3.3e8\n3e6,3.1e8\n"},
    };
    for (const Case& c : cases) {
        ResetViewerState();
        ASSERT_EQ(LoadCsv(c.Table), 0) << c.Why;
        const bool positiveX = c.Table[4] != '-';
        if (positiveX) {
            EXPECT_GE(ViewRange.FullXMin, 0.0f) << c.Why;
        } else {
            EXPECT_LE(ViewRange.FullXMax, 0.0f) << c.Why;
        }
        EXPECT_TRUE(ViewRange.FullYMin >= 0.0f || ViewRange.FullYMax <= 0.0f) << c.Why;
        EXPECT_LT(ViewRange.FullYMin, ViewRange.FullYMax) << c.Why;
        ReleaseDataSet();
    }
}

TEST_F(TableAxesTest, LargeValuesStandDividedByTheirPowerInTheBracket) {
    ResetViewerState();
    ASSERT_EQ(LoadCsv("x,y\n1,123456789\n2,234567890\n3,345678901\n"), 0);
    TickList x, y;
    ViewTicks(&x, &y);
    ASSERT_NE(y.Bracket[0], '\0');
    EXPECT_EQ(std::string(y.Bracket).rfind("[x1e", 0), 0u) << y.Bracket;
    const double power = std::pow(10.0, std::atoi(y.Bracket + 4));
    ExpectPlainLabels(y, power);
    for (int i = 0; i < y.Count; ++i)
        EXPECT_LE(std::strlen(y.Ticks[i].Label), 7u) << y.Ticks[i].Label;
}

TEST_F(TableAxesTest, TheLookFollowsTheInputAndTheOption) {
    struct Case {
        const char* Why;
        bool Table;
        uint8_t Asked;
        bool Round;
    };
    const Case cases[] = {
        {"a table", true, AutoAxes, true},
        {"a data file", false, AutoAxes, false},
        {"a table with --axes classic", true, ClassicAxes, false},
        {"a data file with --axes round", false, RoundAxes, true},
    };
    for (const Case& c : cases) {
        const AxesLookForTest look(c.Asked);
        ResetViewerState();
        if (c.Table)
            ASSERT_EQ(LoadCsv("x,y\n1,2\n2,3\n3,1\n"), 0);
        else
            LoadDataText("Title\nX\nY\ny\n3,0\n1,2\n2,3\n3,1\n");
        EXPECT_EQ(RoundAxesShown(), c.Round) << c.Why;
        // Round axes end at ticks: X from 1 (itself a tick) rather than the data file's 1 to 3.2.
        EXPECT_EQ(ViewRange.FullXMax == 3.2f, !c.Round) << c.Why << ": " << ViewRange.FullXMax;
        ReleaseDataSet();
    }
}

TEST_F(TableAxesTest, F9WidensTheVisibleSeriesAgainAndTheScreenDiffersFromTheClassicOne) {
    ResetViewerState();
    ASSERT_EQ(LoadCsv("x,a,b\n1,2,200\n2,3,300\n3,1,250\n"), 0);
    const float bothHigh = ViewRange.FullYMax;
    EXPECT_GE(bothHigh, 300.0f);
    DataSet.SeriesTable[1].Visible = 0;
    ASSERT_EQ(HandleCommandKey(KeyF9), Redraw);
    EXPECT_GE(ViewRange.FullYMax, 3.0f);
    EXPECT_LE(ViewRange.FullYMax, 5.0f);
    EXPECT_GE(ViewRange.FullYMin, 0.0f);
    InitSEGraphics("", 0, 0);
    RedrawScreen();
    ScreenCopy round = CopyShownScreen();
    ShutdownGraphics();
    {
        const AxesLookForTest classic(ClassicAxes);
        ComputeFullScale();
        InitSEGraphics("", 0, 0);
        RedrawScreen();
        EXPECT_NE(ScreenDifferences(CopyShownScreen(), round), "");
        ShutdownGraphics();
    }
}

namespace {

uint8_t FormatAtFirstKey = 0xFF;  // the curve format when the viewer read its first key
constexpr int FormatCodeBase = 40;  // the child's exit code for format 0

void NoteFormat() {
    if (FormatAtFirstKey == 0xFF)
        FormatAtFirstKey = ViewerState.Format;
}

// The curve format the viewer starts with on the file written with text, run with the options.
int StartingFormat(const std::string& name, const std::string& text, const std::vector<std::string>& options) {
    const std::string path = std::string(CURVIEW_BINARY_DIR) + "/" + name;
    FILE* file = std::fopen(path.c_str(), "wb");
    std::fwrite(text.data(), 1, text.size(), file);
    std::fclose(file);
    ChildOutcome child = RunInChild([&] {
        std::vector<std::string> words = {"curview"};
        words.insert(words.end(), options.begin(), options.end());
        words.push_back(path);
        std::vector<char*> argv = ArgvOf(words);
        HeadlessSetKeys({KeyEscape});
        HeadlessSetOnKeyRead(NoteFormat);
        ViewerMain(static_cast<int>(words.size()), argv.data());
        // Clear of every status the viewer itself ends with, so that an early end cannot pass.
        _exit(FormatAtFirstKey == 0xFF ? 99 : FormatCodeBase + FormatAtFirstKey);
    });
    return child.ExitCode - FormatCodeBase;
}

}  // namespace

TEST(TableStart, AScatterStartsWithSymbolsAndEverythingElseWithLines) {
    const std::string scatter = "x,y\n3,1\n1,2\n2,5\n0.5,4\n";
    const std::string ordered = "x,y\n0.5,4\n1,2\n2,5\n3,1\n";
    const std::string native = "T\nX\nY\ny\n4,0\n3,1\n1,2\n2,5\n0.5,4\n";
    EXPECT_EQ(StartingFormat("scatter.csv", scatter, {}), Symbols);
    EXPECT_EQ(StartingFormat("ordered.csv", ordered, {}), Line);
    EXPECT_EQ(StartingFormat("native_scatter.dat", native, {}), Line);
    // With the data file's axes a table starts as a data file does.
    EXPECT_EQ(StartingFormat("scatter.csv", scatter, {"--axes", "classic"}), Line);
}

// The full scale's step is the one found for that full scale: a table whose Y cannot be widened to
// round ticks (every value a gap) after one of a tiny step gets ticks of its own view, a few.
TEST_F(TableAxesTest, AFullScaleNotWidenedNeverTakesTheStepOfAnother) {
    ASSERT_EQ(LoadCsv("x,y\n0,0.0000001\n1,0.0000002\n2,0.0000004\n"), 0);
    TickList x, y;
    ViewTicks(&x, &y);
    ReleaseDataSet();
    TableRequest request{CsvTable, nullptr, "y", "t.csv", 0, 1};
    const std::string gaps = "x,y\n0,\n1,\n2,\n";
    ASSERT_EQ(LoadTableText(gaps.c_str(), gaps.size(), &request), 0);
    ViewTicks(&x, &y);
    EXPECT_LE(y.Count, RoundTicksMax);
    EXPECT_LE(x.Count, RoundTicksMax);
}
