// The view range: minimum and maximum, full scale with its margins and its
// widening of empty ranges, and the three bound operations with their limits.
#include <gtest/gtest.h>
#include <cfloat>
#include <cmath>
#include <random>
#include <string>
#include <vector>
#include "app/app.h"
#include "fuzz/loader_invariants.h"
#include "tests/app/data_file_fixture.h"

namespace {

// Sets the view range to a view inside a full scale; the series extremes are left alone.
void SetRange(float fullXMin, float viewXMin, float viewXMax, float fullXMax, float fullYMin, float viewYMin,
              float viewYMax, float fullYMax) {
    ViewRange.FullXMin = fullXMin;
    ViewRange.ViewXMin = viewXMin;
    ViewRange.ViewXMax = viewXMax;
    ViewRange.FullXMax = fullXMax;
    ViewRange.FullYMin = fullYMin;
    ViewRange.ViewYMin = viewYMin;
    ViewRange.ViewYMax = viewYMax;
    ViewRange.FullYMax = fullYMax;
}

// X view 2..8 of 0..10, Y view -4..4 of -5..5.
void SetStandardRange() { SetRange(0, 2, 8, 10, -5, -4, 4, 5); }

std::vector<float> Bounds() {
    const ViewRangeRecord& r = ViewRange;
    return {r.FullXMin, r.ViewXMin, r.ViewXMax, r.FullXMax, r.FullYMin, r.ViewYMin, r.ViewYMax, r.FullYMax};
}

// Loads one series whose lines are given, X generated with step 1, and checks the invariants.
void LoadSeries(const std::string& countLine, const std::string& lines, const std::string& names = "a") {
    ReleaseDataSet();
    LoadText(Header(names, countLine) + lines);
    const char* failure = CheckLoadedDataSet();
    EXPECT_EQ(failure, nullptr) << (failure ? failure : "");
}

}  // namespace

TEST(FindMinMax, SmallestAndLargest) {
    const float values[] = {3, -1, 7, 7, -1, 2};
    float low = 99, high = 99;
    FindMinMax(values, 6, &low, &high);
    EXPECT_EQ(low, -1.0f);
    EXPECT_EQ(high, 7.0f);
    FindMinMax(values, 1, &low, &high);
    EXPECT_EQ(low, 3.0f);
    EXPECT_EQ(high, 3.0f);
    FindMinMax(values + 2, 2, &low, &high);
    EXPECT_EQ(low, 7.0f);
    EXPECT_EQ(high, 7.0f);
    // With no value there is nothing to start from: both are 0, and values is not read.
    FindMinMax(nullptr, 0, &low, &high);
    EXPECT_EQ(low, 0.0f);
    EXPECT_EQ(high, 0.0f);
}

TEST_F(DataFileTest, FullScaleWorkedExamples) {
    LoadSeries("10,1", "2\n2.5\n3\n3.5\n4\n3\n2.2\n2.8\n3.3\n3.9\n");
    EXPECT_EQ(Bounds(), (std::vector<float>{0, 0, 9.9f, 9.9f, 1.8f, 1.8f, 4.2f, 4.2f}));
    EXPECT_EQ(ViewRange.SeriesYMin[0], 2.0f);
    EXPECT_EQ(ViewRange.SeriesYMax[0], 4.0f);

    // All visible Y equal: widened by 1 each way, then the margins.
    LoadSeries("3,1", "5\n5\n5\n");
    EXPECT_EQ(ViewRange.ViewYMin, 3.8f);
    EXPECT_EQ(ViewRange.ViewYMax, 6.2f);

    // No visible series.
    DataSet.SeriesTable[0].Visible = 0;
    ComputeFullScale();
    EXPECT_EQ(ViewRange.FullYMin, -0.1f);
    EXPECT_EQ(ViewRange.FullYMax, 1.1f);
    EXPECT_EQ(ViewRange.ViewYMin, -0.1f);
    EXPECT_EQ(ViewRange.ViewYMax, 1.1f);
    EXPECT_EQ(ViewRange.FullXMax, 2.2f) << "X keeps its rule";
}

TEST_F(DataFileTest, FullScaleFollowsTheVisibleSeries) {
    LoadSeries("3,1", "1,10,5\n2,-10,6\n3,0,7\n", "a,b,c");
    EXPECT_EQ(ViewRange.FullYMin, -12.0f);
    EXPECT_EQ(ViewRange.FullYMax, 12.0f);
    // Switching the series with the extremes off changes nothing until the full scale is computed again.
    DataSet.SeriesTable[1].Visible = 0;
    EXPECT_EQ(ViewRange.FullYMax, 12.0f);
    ComputeFullScale();
    EXPECT_EQ(ViewRange.FullYMin, 1.0f - 0.6f);
    EXPECT_EQ(ViewRange.FullYMax, 7.6f);
    // A hidden series keeps the extremes of the last full scale it was visible in.
    EXPECT_EQ(ViewRange.SeriesYMin[1], -10.0f);
    EXPECT_EQ(ViewRange.SeriesYMax[1], 10.0f);
    // The first point sits on the left edge, the last a tenth of the X extent from the right edge.
    EXPECT_EQ(ViewRange.ViewXMin, DataSet.XValues[0]);
    EXPECT_FLOAT_EQ(ViewRange.ViewXMax - DataSet.XValues[2], 0.2f);
}

TEST_F(DataFileTest, AllXEqualIsWidenedLikeY) {
    LoadSeries("1,1", "4\n");
    EXPECT_EQ(Bounds(), (std::vector<float>{-1, -1, 1.2f, 1.2f, 2.8f, 2.8f, 5.2f, 5.2f}));
    LoadSeries("3,0", "7,1\n7,2\n7,3\n");
    EXPECT_EQ(ViewRange.ViewXMin, 6.0f);
    EXPECT_EQ(ViewRange.ViewXMax, 8.2f);
    // So large that adding 1 changes nothing: widened by a tenth of the value.
    LoadSeries("2,0", "1e30,1\n1e30,2\n");
    EXPECT_EQ(ViewRange.ViewXMin, 1e30f - 1e30f / 10.0f);
    EXPECT_LT(1e30f, ViewRange.ViewXMax);
}

TEST_F(DataFileTest, HugeEqualYStaysNonEmpty) {
    for (const char* value : {"1e30", "-1e30", "3.4028235e38", "-3.4028235e38", "16777216", "1e-45"}) {
        LoadSeries("2,1", std::string(value) + "\n" + value + "\n");
        float y = DataSet.SeriesTable[0].Values[0];
        EXPECT_LT(ViewRange.ViewYMin, ViewRange.ViewYMax) << value;
        EXPECT_LE(ViewRange.ViewYMin, y) << value;
        EXPECT_LE(y, ViewRange.ViewYMax) << value;
    }
}

TEST_F(DataFileTest, MarginsBeyondTheFloatRangeAreHeldAtTheLargestFloats) {
    LoadSeries("2,0", "-3e38,-3e38\n3e38,3e38\n");
    EXPECT_EQ(Bounds(), (std::vector<float>{-3e38f, -3e38f, FLT_MAX, FLT_MAX, -FLT_MAX, -FLT_MAX, FLT_MAX, FLT_MAX}));
    LoadSeries("2,0", "-3.4028235e38,3.4028235e38\n3.4028235e38,-3.4028235e38\n");
    EXPECT_EQ(Bounds(), (std::vector<float>{-FLT_MAX, -FLT_MAX, FLT_MAX, FLT_MAX, -FLT_MAX, -FLT_MAX, FLT_MAX, FLT_MAX}));
}

TEST(RaiseBound, StopsAtTheUpperLimitAndAnswersTheRoom) {
    SetStandardRange();
    EXPECT_EQ(RaiseBound(MaxY, 0.5f), 0.5f);
    EXPECT_EQ(ViewRange.ViewYMax, 4.5f);
    EXPECT_EQ(RaiseBound(MaxY, 2.0f), 0.5f) << "the room, not the step";
    EXPECT_EQ(ViewRange.ViewYMax, 5.0f);
    EXPECT_EQ(RaiseBound(MaxY, 1.0f), 0.0f);
    EXPECT_EQ(ViewRange.ViewYMax, 5.0f);
    EXPECT_EQ(RaiseBound(MaxX, 1.0f), 1.0f);
    EXPECT_EQ(ViewRange.ViewXMax, 9.0f);
    EXPECT_EQ(Bounds(), (std::vector<float>{0, 2, 9, 10, -5, -4, 5, 5}));
}

TEST(LowerBound, StopsAtTheLowerLimitAndAnswersTheRoom) {
    SetStandardRange();
    EXPECT_EQ(LowerBound(MinX, 1.5f), 1.5f);
    EXPECT_EQ(ViewRange.ViewXMin, 0.5f);
    EXPECT_EQ(LowerBound(MinX, 1.5f), 0.5f);
    EXPECT_EQ(ViewRange.ViewXMin, 0.0f);
    EXPECT_EQ(LowerBound(MinY, 0.25f), 0.25f);
    EXPECT_EQ(Bounds(), (std::vector<float>{0, 0, 8, 10, -5, -4.25f, 4, 5}));
}

TEST(RaiseBound, NeverMakesTheDisplayedRangeEmpty) {
    SetStandardRange();
    // Raising a minimum up to its maximum stops one float below it.
    EXPECT_EQ(RaiseBound(MinY, 100.0f), std::nextafter(4.0f, 0.0f) - -4.0f);
    EXPECT_EQ(ViewRange.ViewYMin, std::nextafter(4.0f, 0.0f));
    EXPECT_EQ(RaiseBound(MinX, 6.0f), std::nextafter(8.0f, 0.0f) - 2.0f) << "a step of exactly the room";
    EXPECT_LT(ViewRange.ViewXMin, ViewRange.ViewXMax);
    EXPECT_EQ(RaiseBound(MinX, 1.0f), 0.0f);
    // Lowering a maximum down to its minimum stops one float above it.
    SetStandardRange();
    EXPECT_EQ(LowerBound(MaxX, 100.0f), 8.0f - std::nextafter(2.0f, 3.0f));
    EXPECT_EQ(ViewRange.ViewXMax, std::nextafter(2.0f, 3.0f));
    EXPECT_EQ(LowerBound(MaxY, 8.0f), 4.0f - std::nextafter(-4.0f, 0.0f));
    EXPECT_LT(ViewRange.ViewYMin, ViewRange.ViewYMax);
}

TEST(RaiseBound, IgnoresStepsThatAreNoDistanceAndTargetsWithoutABound) {
    for (float step : {NAN, INFINITY, -INFINITY, -1.0f, -FLT_MIN}) {
        SetStandardRange();
        EXPECT_EQ(RaiseBound(MaxY, step), 0.0f);
        EXPECT_EQ(LowerBound(MinY, step), 0.0f);
        EXPECT_EQ(RaiseBound(MinX, step), 0.0f);
        EXPECT_EQ(LowerBound(MaxX, step), 0.0f);
        EXPECT_EQ(Bounds(), (std::vector<float>{0, 2, 8, 10, -5, -4, 4, 5})) << step;
    }
    for (int16_t target : {-1, 4, 5, 300}) {
        SetStandardRange();
        EXPECT_EQ(RaiseBound(target, 1.0f), 0.0f);
        EXPECT_EQ(LowerBound(target, 1.0f), 0.0f);
        SetBoundFromEntry(target, 3.0f);
        EXPECT_EQ(Bounds(), (std::vector<float>{0, 2, 8, 10, -5, -4, 4, 5})) << target;
    }
    // A step too small to move the bound leaves it, and is answered as the step.
    SetRange(0, 1e30f, 2e30f, 3e30f, -5, -4, 4, 5);
    EXPECT_EQ(RaiseBound(MaxX, 1.0f), 1.0f);
    EXPECT_EQ(ViewRange.ViewXMax, 2e30f);
    // A sum beyond the float range stops at the limit with a finite answer.
    SetRange(-FLT_MAX, -FLT_MAX, -3e38f, FLT_MAX, -5, -4, 4, 5);
    EXPECT_EQ(RaiseBound(MaxX, FLT_MAX), FLT_MAX);
    float bound = -3e38f + FLT_MAX;
    EXPECT_EQ(ViewRange.ViewXMax, bound);
    EXPECT_EQ(RaiseBound(MaxX, FLT_MAX), FLT_MAX - bound);
    EXPECT_EQ(ViewRange.ViewXMax, FLT_MAX);
}

TEST(SetBoundFromEntry, TakesValuesWithinTheLimitsBothIncluded) {
    SetStandardRange();
    SetBoundFromEntry(MinX, 0.0f);
    EXPECT_EQ(ViewRange.ViewXMin, 0.0f) << "equal to FullXMin: taken";
    SetStandardRange();
    SetBoundFromEntry(MinX, std::nextafter(0.0f, -1.0f));
    EXPECT_EQ(ViewRange.ViewXMin, 2.0f) << "slightly below: refused";
    SetBoundFromEntry(MaxY, 5.0f);
    EXPECT_EQ(ViewRange.ViewYMax, 5.0f);
    SetBoundFromEntry(MaxX, 3.5f);
    EXPECT_EQ(ViewRange.ViewXMax, 3.5f);
    SetBoundFromEntry(MinY, -5.5f);
    EXPECT_EQ(ViewRange.ViewYMin, -4.0f);
    SetBoundFromEntry(MinY, 4.5f);
    EXPECT_EQ(ViewRange.ViewYMin, 4.5f) << "up to the maximum just raised";
}

TEST(SetBoundFromEntry, RefusesAValueThatWouldEmptyTheRange) {
    SetStandardRange();
    SetBoundFromEntry(MaxX, 2.0f);
    SetBoundFromEntry(MinX, 8.0f);
    SetBoundFromEntry(MaxY, -4.0f);
    SetBoundFromEntry(MinY, 4.0f);
    EXPECT_EQ(Bounds(), (std::vector<float>{0, 2, 8, 10, -5, -4, 4, 5}));
    for (float value : {NAN, INFINITY, -INFINITY}) {
        for (int16_t target = MaxY; target <= MinX; ++target)
            SetBoundFromEntry(target, value);
        EXPECT_EQ(Bounds(), (std::vector<float>{0, 2, 8, 10, -5, -4, 4, 5}));
    }
    SetBoundFromEntry(MinX, std::nextafter(8.0f, 0.0f));
    EXPECT_EQ(ViewRange.ViewXMin, std::nextafter(8.0f, 0.0f)) << "one float short of the maximum is taken";
}

TEST(BoundTable, RowsNameTheBoundAndItsLimits) {
    SetRange(1, 2, 3, 4, 5, 6, 7, 8);
    const float expected[4][3] = {{7, 6, 8}, {3, 2, 4}, {6, 5, 7}, {2, 1, 3}};
    for (int t = 0; t < 4; ++t) {
        EXPECT_EQ(ViewRange.*BoundTable[t].Bound, expected[t][0]) << t;
        EXPECT_EQ(ViewRange.*BoundTable[t].Lower, expected[t][1]) << t;
        EXPECT_EQ(ViewRange.*BoundTable[t].Upper, expected[t][2]) << t;
    }
}

TEST(CentreMoves, SlideTheViewUntilTheLeadingBoundMeetsTheFullScale) {
    SetRange(0, 0, 4, 10, -5, -4, 4, 5);
    float extent = 4.0f;
    std::vector<float> maxima;
    for (int press = 0; press < 20; ++press) {
        float step = (ViewRange.ViewXMax - ViewRange.ViewXMin) / ExtentDivisor;
        float moved = RaiseBound(MaxX, step);
        RaiseBound(MinX, moved);
        maxima.push_back(ViewRange.ViewXMax);
        EXPECT_NEAR(ViewRange.ViewXMax - ViewRange.ViewXMin, extent, 1e-5f);
    }
    EXPECT_EQ(ViewRange.ViewXMax, 10.0f);
    EXPECT_NEAR(ViewRange.ViewXMin, 6.0f, 1e-5f);
    // Fifteen presses of 0.4 reach the limit exactly or nearly; the rest change nothing.
    EXPECT_EQ(maxima[19], maxima[16]);
}

TEST_F(DataFileTest, BoundOperationsKeepTheRangeSoundOnAnyFile) {
    const char* files[] = {
        "10,1\n2\n2.5\n3\n3.5\n4\n3\n2.2\n2.8\n3.3\n3.9\n",
        "1,1\n4\n",
        "2,0\n-3e38,-3e38\n3e38,3e38\n",
        "3,1e-45\n1e-45\n0\n-1e-45\n",
        "3,0\n1e30,1e30\n1e30,1e30\n1e30,1e30\n",
        "4,3e38\n3.4028235e38\n-3.4028235e38\n0\n1\n",
    };
    std::mt19937 random(20261220);
    for (const char* file : files) {
        for (int round = 0; round < 50; ++round) {
            LoadSeries(std::string(file).substr(0, std::string(file).find('\n')),
                       std::string(file).substr(std::string(file).find('\n') + 1), "a,b,c");
            std::vector<uint8_t> bytes(BoundOperationLimit * BoundOperationBytes);
            for (uint8_t& byte : bytes)
                byte = static_cast<uint8_t>(random());
            const char* failure = ApplyBoundOperations(bytes.data(), bytes.size());
            ASSERT_EQ(failure, nullptr) << failure << " in " << file;
        }
    }
}
