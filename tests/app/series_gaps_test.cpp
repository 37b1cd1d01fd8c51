// Gaps in a series: the smallest and largest value pass over them, full scale
// does not see them, the runs between them, and the pictures of lines and
// symbols drawn run by run, on the headless screen.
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
#include "tests/support/test_support.h"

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

TEST(GapFullScale, ASeriesOfGapsOnlyCountsAsHidden) {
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
