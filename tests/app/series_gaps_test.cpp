// Gaps in a series: the smallest and largest value pass over them, full scale
// does not see them, the runs between them in series of any length, and the
// pictures of lines and symbols drawn run by run, and in pieces for runs
// longer than a plot takes, on the headless screen.
#include <gtest/gtest.h>
#include <cstring>
#include <string>
#include <vector>
#include "app/app.h"
#include "app/series_gaps.h"
#include "input/table_reader.h"
#include "graph/graph.h"
#include "plot/plot.h"
#include "tests/app/screen_test_fixture.h"
#include "tests/plot/plot_fixture.h"
#include "tests/support/screen_toolkit.h"
#include "tests/support/test_support.h"
#include "tests/app/axes_look.h"

namespace {

constexpr float G = GapValue;

struct MinMaxCase {
    std::vector<float> Values;
    float Min, Max;
};

struct RunCase {
    std::vector<float> Values;
    const char* Runs;  // each run as "start+length", blank-separated
};

// The runs FindGapFreeRun finds in values, as text.
std::string RunsOf(const std::vector<float>& values) {
    std::string text;
    int16_t start = 0;
    int16_t length = 0;
    int16_t from = 0;
    const int16_t count = static_cast<int16_t>(values.size());
    while (FindGapFreeRun(values.data(), count, from, &start, &length)) {
        text += (text.empty() ? "" : " ") + std::to_string(start) + "+" + std::to_string(length);
        from = static_cast<int16_t>(start + length);
    }
    return text;
}

// Loads a table into the data set, with the viewer state at its start values.
void LoadTable(const char* text, const char* y = nullptr) {
    ResetViewerState();
    TableRequest request{CsvTable, nullptr, y, "gaps.csv", 0, 0};
    ASSERT_EQ(LoadTableText(text, std::strlen(text), &request), 0);
}

// The pixels of the plot window's plot area.
std::string PlotAreaPixels() {
    const PixelRect& area = WindowTable[1].PlotArea;
    return PixelRegion(area.Left, area.Top, area.Right, area.Bottom);
}

// Draws series 0 of the data set into the plot window the way the screen drew it, one call
// per run given as start and length, after the screen was drawn with the series hidden.
std::string PictureOfRuns(const std::vector<std::pair<int16_t, int16_t>>& runs, uint8_t format) {
    DataSet.SeriesTable[0].Visible = 0;
    ViewerState.Format = format;
    RedrawScreen();
    SelectWindow(1);
    const Series& series = DataSet.SeriesTable[0];
    for (const auto& run : runs) {
        if (format == Line || format == Both)
            PlotLines(DataSet.XValues + run.first, series.Values + run.first, run.second, series.Colour, 0);
    }
    for (const auto& run : runs) {
        if (format == Symbols || format == Both)
            PlotSymbols(DataSet.XValues + run.first, series.Values + run.first, run.second, series.Colour, 0);
    }
    DataSet.SeriesTable[0].Visible = 1;
    return PlotAreaPixels();
}

// The runs NextGapFreeRun finds in count values, as text, and those a plain scan finds.
std::string LongRunsOf(const std::vector<float>& values) {
    std::string text;
    for (size_t from = 0, end = 0; NextGapFreeRun(values.data(), values.size(), &from, &end); from = end)
        text += (text.empty() ? "" : " ") + std::to_string(from) + "+" + std::to_string(end - from);
    return text;
}
std::string PlainRunsOf(const std::vector<float>& values) {
    std::string text;
    size_t i = 0;
    while (i < values.size()) {
        if (IsGap(values[i])) {
            ++i;
            continue;
        }
        size_t end = i;
        while (end < values.size() && !IsGap(values[end]))
            ++end;
        text += (text.empty() ? "" : " ") + std::to_string(i) + "+" + std::to_string(end - i);
        i = end;
    }
    return text;
}

// The reference of a long series' line: PlotLines of every run in pieces of 16000 points, each
// piece starting at the last one's end point; its symbols one PlotSymbols a point.
void DrawRunsByHand(const std::vector<float>& x, const std::vector<float>& y, uint8_t format) {
    size_t i = 0;
    while (i < y.size()) {
        if (IsGap(y[i])) {
            ++i;
            continue;
        }
        size_t end = i;
        while (end < y.size() && !IsGap(y[end]))
            ++end;
        for (size_t start = i; format != Symbols; start += 15999) {
            const size_t n = std::min<size_t>(16000, end - start);
            PlotLines(x.data() + start, y.data() + start, int16_t(n), 14, 0);
            if (start + n >= end)
                break;
        }
        for (size_t k = i; k < end && format != Line; ++k)
            PlotSymbols(&x[k], &y[k], 1, 14, 2);
        i = end;
    }
}

class GapPictureTest : public ViewerFixture {
protected:
    void StartTable(const char* text, const char* y = nullptr) {
        LoadTable(text, y);
        InitSEGraphics("", 0, 0);
    }
    std::string ScreenOfFormat(uint8_t format) {
        ViewerState.Format = format;
        RedrawScreen();
        return PlotAreaPixels();
    }
};

}  // namespace

TEST(GapMinMax, GapsArePassedOver) {
    const MinMaxCase cases[] = {
        {{G, 1, 3}, 1, 3}, {{2, G, -1}, -1, 2}, {{4, 5, G}, 4, 5}, {{G, G, 7, G}, 7, 7}, {{G, G}, 0, 0}, {{5}, 5, 5},
    };
    for (const MinMaxCase& c : cases) {
        float minimum = -99;
        float maximum = -99;
        FindMinMax(c.Values.data(), static_cast<int16_t>(c.Values.size()), &minimum, &maximum);
        EXPECT_EQ(minimum, c.Min);
        EXPECT_EQ(maximum, c.Max);
    }
}

TEST(GapRuns, RunsLieBetweenTheGaps) {
    const RunCase cases[] = {
        {{1, 2, 3}, "0+3"}, {{G, 2, 3}, "1+2"}, {{1, 2, G}, "0+2"}, {{1, G, 3, 4, G, G, 7}, "0+1 2+2 6+1"},
        {{G, G}, ""},       {{}, ""},           {{G, 5, G}, "1+1"},
    };
    for (const RunCase& c : cases)
        EXPECT_EQ(RunsOf(c.Values), c.Runs);
    EXPECT_TRUE(HasValue(cases[1].Values.data(), 3));
    EXPECT_FALSE(HasValue(cases[4].Values.data(), 2));
}

// The runs between the values that are not equal to themselves, found one value at a time.
std::string RunsByEachValue(const std::vector<float>& values) {
    std::string text;
    size_t i = 0;
    while (i < values.size()) {
        while (i < values.size() && values[i] != values[i])
            ++i;
        const size_t start = i;
        while (i < values.size() && values[i] == values[i])
            ++i;
        if (i > start)
            text += (text.empty() ? "" : " ") + std::to_string(start) + "+" + std::to_string(i - start);
    }
    return text;
}

// A float of the given bits.
float FloatOfBits(uint32_t bits) {
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// Every kind of NaN ends a run wherever it lies, in runs shorter and longer than the values
// looked at together; infinities and the largest floats are values.
TEST(GapRuns, RunsEndAtEveryKindOfNaNWhereverItLies) {
    const float nans[] = {G, -G, FloatOfBits(0x7F800001u), FloatOfBits(0xFF800001u), FloatOfBits(0x7FFFFFFFu),
                          FloatOfBits(0xFFFFFFFFu), FloatOfBits(0x7FA00000u)};
    const float values[] = {1.5f, -0.0f, FloatOfBits(0x7F800000u), FloatOfBits(0xFF800000u), FloatOfBits(0x7F7FFFFFu),
                            FloatOfBits(0x00000001u)};
    for (size_t length : {1u, 7u, 8u, 9u, 15u, 16u, 17u, 40u}) {
        for (size_t at = 0; at < length; ++at) {
            for (size_t k = 0; k < std::size(nans); ++k) {
                std::vector<float> series(length);
                for (size_t i = 0; i < length; ++i)
                    series[i] = values[(i + k) % std::size(values)];
                series[at] = nans[k];
                if (length > 20)
                    series[length - 1 - at / 2] = nans[(k + 3) % std::size(nans)];
                ASSERT_EQ(RunsOf(series), RunsByEachValue(series)) << length << " values, NaN " << k << " at " << at;
            }
        }
    }
}

// Series beyond the 16000 points of a file and beyond the int16 range: the runs of the size_t
// search are those of a plain scan, gaps in and across the blocks of eight it scans by included,
// and those of the int16 search where both reach.
TEST(GapRuns, RunsOfLongSeriesAreThoseOfAPlainScan) {
    struct LongRunCase {
        const char* Name;
        size_t Count;
        std::vector<size_t> Gaps;  // indices that are gaps
    };
    const LongRunCase cases[] = {
        {"none", 40000, {}},
        {"first and last", 40000, {0, 39999}},
        {"in one block of eight and across two", 20, {3, 7, 8, 15}},
        {"at the int16 limit", 70000, {32766, 32767, 32768, 65535, 65536}},
        {"every point", 17, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}},
        {"short tail after a block", 9, {8}},
    };
    for (const LongRunCase& c : cases) {
        SCOPED_TRACE(c.Name);
        std::vector<float> values(c.Count, 1.0f);
        for (size_t g : c.Gaps)
            values[g] = GapValue;
        EXPECT_EQ(LongRunsOf(values), PlainRunsOf(values));
        if (c.Count <= 16000) {
            EXPECT_EQ(RunsOf(values), PlainRunsOf(values));
        }
    }
}

TEST(GapFullScale, ASeriesOfGapsOnlyCountsAsHidden) {
    const AxesLookForTest classic(ClassicAxes);  // the full scale a data file of the same numbers has
    LoadTable("x,a,b\n0,,2\n1,,4\n", "a,b");
    EXPECT_FLOAT_EQ(ViewRange.FullYMin, 1.8f);
    EXPECT_FLOAT_EQ(ViewRange.FullYMax, 4.2f);
    DataSet.SeriesTable[1].Visible = 0;
    ComputeFullScale();
    EXPECT_FLOAT_EQ(ViewRange.FullYMin, -0.1f);
    EXPECT_FLOAT_EQ(ViewRange.FullYMax, 1.1f);
    ReleaseDataSet();
}

TEST_F(GapPictureTest, LinesBreakAtEveryGap) {
    StartTable("x,a\n0,1\n1,3\n2,\n3,2\n4,4\n5,NA\n6,1\n7,2\n");
    std::string drawn = ScreenOfFormat(Line);
    EXPECT_TRUE(drawn == PictureOfRuns({{0, 2}, {3, 2}, {6, 2}}, Line));
    // Joining the runs over the gaps would draw more.
    EXPECT_FALSE(drawn == PictureOfRuns({{0, 2}, {3, 5}}, Line));
}

TEST_F(GapPictureTest, NoSymbolStandsAtAGap) {
    StartTable("x,a\n0,1\n1,3\n2,\n3,2\n4,4\n");
    EXPECT_TRUE(ScreenOfFormat(Symbols) == PictureOfRuns({{0, 2}, {3, 2}}, Symbols));
}

TEST_F(GapPictureTest, BothDrawEachRunsLineAndItsSymbols) {
    StartTable("x,a\n0,1\n1,3\n2,-\n3,2\n4,4\n");
    EXPECT_TRUE(ScreenOfFormat(Both) == PictureOfRuns({{0, 2}, {3, 2}}, Both));
}

TEST_F(GapPictureTest, GapsAtBothEndsAndALonePointBetweenGaps) {
    StartTable("x,a,b\n0,,1\n1,2,1\n2,,1\n3,3,1\n4,4,1\n5,,1\n", "a,b");
    std::string lines = ScreenOfFormat(Line);
    EXPECT_TRUE(lines == PictureOfRuns({{1, 1}, {3, 2}}, Line));
    EXPECT_TRUE(ScreenOfFormat(Symbols) == PictureOfRuns({{1, 1}, {3, 2}}, Symbols));
}

TEST_F(GapPictureTest, ASeriesOfGapsOnlyDrawsNothing) {
    StartTable("x,a,b\n0,,1\n1,,2\n", "a,b");
    std::string drawn = ScreenOfFormat(Both);
    EXPECT_TRUE(drawn == PictureOfRuns({}, Both));
}

// A run longer than the 16000 points a plot takes is drawn in pieces that share their end points,
// so that no segment is missing where a piece ends, and its symbols in pieces; gaps beyond the int16
// range still break the line. Views at the pieces' ends and at the gaps, each format.
using LongRunPictureTest = PlotScreen;

TEST_F(LongRunPictureTest, LongRunsAreDrawnInPiecesThatShareTheirEnds) {
    const size_t count = 50000;
    std::vector<float> x(count), y(count);
    for (size_t i = 0; i < count; ++i) {
        x[i] = float(i);
        y[i] = i % 2 ? 1.0f : -1.0f;  // a zigzag: every segment sets pixels of its own
    }
    y[40000] = GapValue;
    y[45000] = y[45001] = y[45002] = GapValue;
    struct ViewCase {
        float XMin, XMax;
        uint8_t Format;
    };
    const ViewCase views[] = {
        {15990, 16010, Line}, {31988, 32008, Line}, {39990, 40010, Line},
        {44995, 45010, Both}, {15990, 16010, Symbols}, {0, 50000, Both},
    };
    for (const ViewCase& v : views) {
        SCOPED_TRACE(::testing::Message() << v.XMin << ".." << v.XMax << " format " << int(v.Format));
        PlaceWindow(0, 0, 639, 479, 0.1f, 0.1f, 0.1f, 0.1f, v.XMin, -2, v.XMax, 2);
        FillScreen(0);
        if (v.Format != Symbols)
            PlotLinesBetweenGaps(x.data(), y.data(), count, 14, 0);
        if (v.Format != Line)
            PlotSymbolsBetweenGaps(x.data(), y.data(), count, 14, 2);
        const ScreenCopy drawn = CopyScreen();
        FillScreen(0);
        DrawRunsByHand(x, y, v.Format);
        EXPECT_EQ(ScreenDifferences(drawn, CopyScreen()), "");
    }
}
