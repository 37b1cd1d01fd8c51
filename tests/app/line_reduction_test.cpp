// The reduced drawing of long series: the line picture of the reduced points
// against the line picture of every point through the same line plot, whole
// screen, over random series (spikes, plateaus, gaps, values far outside the
// view) and random views; symbols near the plot area; and the reduction's own
// invariants. The pyramid against a plain scan is tested with the long series
// (tests/longdata/minmax_pyramid_test.cpp).
#include <gtest/gtest.h>

#include <bit>
#include <cfloat>
#include <cstdint>
#include <cmath>
#include <random>
#include <vector>

#include "longdata/big_arrays.h"
#include "longdata/line_reduction.h"
#include "app/long_series_plot.h"
#include "longdata/minmax_pyramid.h"
#include "plot/plot.h"
#include "tests/longdata/random_series.h"
#include "tests/plot/plot_fixture.h"

namespace {

// ---- Records ------------------------------------------------------------

// One random case: a series, the window's pixels and the view it shows.
struct ReductionCase {
    std::vector<float> X;
    std::vector<float> Y;
    int16_t Left, Top, Right, Bottom;  // absolute pixels of window 1
    float ViewX1, ViewY1, ViewX2, ViewY2;
    int16_t Thickness;                 // NORM_WIDTH or THICK_WIDTH
};

// ---- Helpers ------------------------------------------------------------

// The reference: PlotLines of every run between gaps, in pieces of at most 16000 points that share ends.
void DrawEveryPointByHand(const std::vector<float>& x, const std::vector<float>& y) {
    size_t i = 0;
    while (i < x.size()) {
        if (IsNaN(y[i])) {
            ++i;
            continue;
        }
        size_t end = i;
        while (end < y.size() && !IsNaN(y[end]))
            ++end;
        for (size_t start = i;; start += 15999) {
            const size_t n = std::min<size_t>(16000, end - start);
            PlotLines(x.data() + start, y.data() + start, int16_t(n), 14, 0);
            if (start + n >= end)
                break;
        }
        i = end;
    }
}

// The reference for symbols: PlotSymbols of every point that is no gap, one call each.
void DrawEverySymbolByHand(const std::vector<float>& x, const std::vector<float>& y, int16_t kind) {
    for (size_t i = 0; i < x.size(); ++i) {
        if (!IsNaN(y[i]))
            PlotSymbols(&x[i], &y[i], 1, 10, kind);
    }
}

// X that never decreases: plateaus, small and large steps, sometimes far beyond the view.
std::vector<float> RandomOrderedX(std::mt19937& random, size_t count) {
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    std::vector<float> x(count);
    float value = unit(random) * 200 - 100;
    const float typicalStep = unit(random) < 0.5f ? 0.001f : 1.0f;
    for (size_t i = 0; i < count; ++i) {
        const float kind = unit(random);
        if (kind < 0.2f) {
            // plateau: the same X again
        } else if (kind < 0.21f) {
            value += std::ldexp(1.0f, int(random() % 100));  // a jump far away
        } else {
            value += typicalStep * unit(random) * 3;
        }
        x[i] = value;
    }
    return x;
}

// A random case: the series (of a random size from the table, or of points points with gapShare of
// them starting a gap), a window of random size, a view from the series' X range (sometimes a
// sliver of it, sometimes wider than it) and Y range.
ReductionCase RandomCase(std::mt19937& random, size_t points = 0, float gapShare = 0.05f) {
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    const size_t sizes[] = {1, 2, 3, 31, 33, 200, 2000, 9000, 40000};
    ReductionCase c;
    const size_t count = points > 0 ? points : sizes[random() % 9] + random() % 5;
    c.X = RandomOrderedX(random, count);
    c.Y = RandomValues(random, count, gapShare);
    const int16_t width = int16_t(40 + random() % 600), height = int16_t(40 + random() % 440);
    c.Left = int16_t(random() % (640 - width));
    c.Top = int16_t(random() % (480 - height));
    c.Right = int16_t(c.Left + width - 1);
    c.Bottom = int16_t(c.Top + height - 1);
    const float a = c.X[random() % count], b = c.X[random() % count];
    float low = std::min(a, b), high = std::max(a, b);
    const float span = high - low;
    const float kind = unit(random);
    if (kind < 0.3f) {
        high = low + (span > 0 ? span * 0.001f : 1.0f);  // a sliver
    } else if (kind < 0.5f) {
        low -= span * unit(random) + 1;
        high += span * unit(random) + 1;
    }
    if (!(high > low))
        high = low + 1;
    c.ViewX1 = low;
    c.ViewX2 = high;
    float yLow = unit(random) * 400 - 300, yHigh = yLow + 1 + unit(random) * 400;
    c.ViewY1 = yLow;
    c.ViewY2 = yHigh;
    c.Thickness = random() % 4 == 0 ? THICK_WIDTH : NORM_WIDTH;
    return c;
}

// Places window 1 for the case as the viewer places its plot window, with the case's thickness.
void PlaceCase(const ReductionCase& c) {
    PlaceWindow(c.Left, c.Top, c.Right, c.Bottom, 0.15f, 0.10f, 0.05f, 0.10f, c.ViewX1, c.ViewY1, c.ViewX2, c.ViewY2);
    setlinestyle(SOLID_LINE, 0, c.Thickness);
}

// The reduced points of a series at window 1's plot area.
bool ReduceAtWindow(const std::vector<float>& x, const std::vector<float>& y, const MinMaxPyramid& pyramid,
                    ReducedPoints* out) {
    ColumnRuns runs{};
    EnterPlotArea();
    const bool reduced = ReduceForLines(x.data(), y.data(), x.size(), pyramid, nullptr, 0, &runs, out);
    LeavePlotArea();
    ReleaseColumnRuns(&runs);
    return reduced;
}

// ---- Line picture -------------------------------------------------------

using LineReductionTest = PlotScreen;

// The property: over random series and views, the whole screen drawn from the reduced points is the
// screen drawn from every point; and the reduced points are points of the series, in its order,
// never a gap, and few: at most four a column of the plot area, two neighbours and four a piece cut by a gap.
TEST_F(LineReductionTest, ReducedPointsDrawTheLinePictureOfEveryPoint) {
    std::mt19937 random(20261220);
    ReducedPoints reduced{};
    for (int trial = 0; trial < 400; ++trial) {
        const ReductionCase c = RandomCase(random);
        PyramidHolder holder(c.Y);
        SCOPED_TRACE(::testing::Message() << "trial " << trial << ", " << c.X.size() << " points, view X "
                                          << c.ViewX1 << ".." << c.ViewX2 << ", window " << c.Left << ","
                                          << c.Top << "-" << c.Right << "," << c.Bottom << ", thickness "
                                          << c.Thickness);
        BlankScreen();
        PlaceCase(c);
        DrawEveryPointByHand(c.X, c.Y);
        const ScreenCopy expected = CopyScreen();

        BlankScreen();
        PlaceCase(c);
        const LongSeries series{c.X.data(), c.Y.data(), c.X.size(), &holder.Pyramid, 1, 0};
        PlotLongSeriesLines(series, 14, 0);
        ASSERT_EQ(ScreenDifferences(expected), "");

        // A thick line is drawn from every point.
        ASSERT_EQ(ReduceAtWindow(c.X, c.Y, holder.Pyramid, &reduced), c.Thickness == NORM_WIDTH);
        size_t previous = 0, pieces = 0;
        bool any = false;
        for (size_t k = 0; k < reduced.Count; ++k) {
            if (reduced.Index[k] == ReducedGap) {
                ASSERT_TRUE(IsNaN(reduced.Y[k]) && IsNaN(reduced.X[k]));
                ++pieces;
                continue;
            }
            const size_t i = reduced.Index[k];
            ASSERT_LT(i, c.X.size());
            ASSERT_TRUE(!any || i > previous);
            ASSERT_FALSE(IsNaN(c.Y[i]));
            ASSERT_EQ(std::bit_cast<uint32_t>(reduced.X[k]), std::bit_cast<uint32_t>(c.X[i]));
            ASSERT_EQ(std::bit_cast<uint32_t>(reduced.Y[k]), std::bit_cast<uint32_t>(c.Y[i]));
            previous = i;
            any = true;
        }
        const size_t columns = size_t(WindowTable[1].PlotArea.Right - WindowTable[1].PlotArea.Left) + 1 +
                               2 * LineReachColumns;
        ASSERT_LE(reduced.Count, 4 * columns + 2 + 5 * pieces);
    }
    ReleaseReducedPoints(&reduced);
    setlinestyle(SOLID_LINE, 0, NORM_WIDTH);
}

// The same property over long series with few gaps or none, whose columns hold runs of thousands of
// points that the higher levels of the pyramid tile.
TEST_F(LineReductionTest, LongSeriesWithFewGapsDrawTheLinePictureOfEveryPoint) {
    std::mt19937 random(161203);
    ReducedPoints reduced{};
    for (int trial = 0; trial < 24; ++trial) {
        const size_t points = 50000 + random() % 200000;
        const ReductionCase c = RandomCase(random, points, trial % 2 == 0 ? 0.0f : 0.0002f);
        PyramidHolder holder(c.Y);
        SCOPED_TRACE(::testing::Message() << "trial " << trial << ", " << c.X.size() << " points, view X "
                                          << c.ViewX1 << ".." << c.ViewX2);
        BlankScreen();
        PlaceCase(c);
        DrawEveryPointByHand(c.X, c.Y);
        const ScreenCopy expected = CopyScreen();
        BlankScreen();
        PlaceCase(c);
        PlotLongSeriesLines(LongSeries{c.X.data(), c.Y.data(), c.X.size(), &holder.Pyramid, 1, 0}, 14, 0);
        ASSERT_EQ(ScreenDifferences(expected), "");
        ASSERT_EQ(ReduceAtWindow(c.X, c.Y, holder.Pyramid, &reduced), c.Thickness == NORM_WIDTH);
        for (size_t k = 0; k < reduced.Count; ++k) {
            const size_t i = reduced.Index[k];
            if (i == ReducedGap)
                continue;
            ASSERT_LT(i, c.X.size());
            ASSERT_EQ(std::bit_cast<uint32_t>(reduced.Y[k]), std::bit_cast<uint32_t>(c.Y[i]));
        }
    }
    ReleaseReducedPoints(&reduced);
    setlinestyle(SOLID_LINE, 0, NORM_WIDTH);
}

// Columns wide enough to hold whole cells of 2048 rows take the cells' extremes: long series with few
// gaps or none, reduced with their extreme cells, draw the line picture of every point, and each
// reduced point is the series' point to the bit; cells filled for other rows stand for nothing.
TEST_F(LineReductionTest, ExtremeCellsDrawTheLinePictureOfEveryPoint) {
    std::mt19937 random(5309);
    ReducedPoints reduced{};
    for (int trial = 0; trial < 16; ++trial) {
        ReductionCase c = RandomCase(random, 150000 + random() % 350000, trial % 3 == 0 ? 0.0f : 0.00002f);
        c.Thickness = NORM_WIDTH;
        if (trial % 2 == 0) {
            // X evenly spaced and the whole of it in view: every column holds a few cells whole.
            for (size_t i = 0; i < c.X.size(); ++i)
                c.X[i] = float(i) * 0.5f;
            c.ViewX1 = c.X.front();
            c.ViewX2 = c.X.back();
        }
        PyramidHolder holder(c.Y);
        const uint64_t generation = 0xCE110000u + uint64_t(trial);
        ExtremeCells cells{};
        ASSERT_TRUE(FillExtremeCells(c.X.data(), holder.Pyramid, generation, 0, &cells));
        ASSERT_TRUE(ExtremeCellsStand(&cells, c.X.size(), generation));
        ASSERT_FALSE(ExtremeCellsStand(&cells, c.X.size(), generation + 1));
        ASSERT_FALSE(ExtremeCellsStand(&cells, c.X.size() - 1, generation));
        SCOPED_TRACE(::testing::Message() << "trial " << trial << ", " << c.X.size() << " points, view X "
                                          << c.ViewX1 << ".." << c.ViewX2);
        BlankScreen();
        PlaceCase(c);
        DrawEveryPointByHand(c.X, c.Y);
        const ScreenCopy expected = CopyScreen();
        BlankScreen();
        PlaceCase(c);
        PlotLongSeriesLines(LongSeries{c.X.data(), c.Y.data(), c.X.size(), &holder.Pyramid, 1, generation, &cells}, 14, 0);
        ASSERT_EQ(ScreenDifferences(expected), "");
        ColumnRuns runs{};
        EnterPlotArea();
        ASSERT_TRUE(ReduceForLines(c.X.data(), c.Y.data(), c.X.size(), holder.Pyramid, &cells, generation, &runs, &reduced));
        LeavePlotArea();
        ReleaseColumnRuns(&runs);
        size_t previous = 0;
        for (size_t k = 0; k < reduced.Count; ++k) {
            const size_t i = reduced.Index[k];
            if (i == ReducedGap)
                continue;
            ASSERT_LT(i, c.X.size());
            ASSERT_TRUE(k == 0 || i > previous);
            ASSERT_EQ(std::bit_cast<uint32_t>(reduced.X[k]), std::bit_cast<uint32_t>(c.X[i]));
            ASSERT_EQ(std::bit_cast<uint32_t>(reduced.Y[k]), std::bit_cast<uint32_t>(c.Y[i]));
            previous = i;
        }
        ReleaseExtremeCells(&cells);
    }
    ReleaseReducedPoints(&reduced);
    ReleaseLongSeriesPlotMemory();
    setlinestyle(SOLID_LINE, 0, NORM_WIDTH);
}

// A reduction kept from one view draws, under another scale of Y over the same columns, the line
// picture of every point: the points picked do not depend on Y's mapping, which is all that F9
// changes after a series was switched off.
TEST_F(LineReductionTest, KeptPointsDrawTheLinePictureUnderAnotherYScale) {
    std::mt19937 random(1912);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    for (int trial = 0; trial < 80; ++trial) {
        ReductionCase c = RandomCase(random);
        c.Thickness = NORM_WIDTH;
        PyramidHolder holder(c.Y);
        const LongSeries series{c.X.data(), c.Y.data(), c.X.size(), &holder.Pyramid, 1, 0xC01D0000u + uint64_t(trial)};
        SCOPED_TRACE(::testing::Message() << "trial " << trial << ", " << c.X.size() << " points");
        BlankScreen();
        PlaceCase(c);
        PlotLongSeriesLines(series, 14, 0);  // found now, and kept
        ReductionCase other = c;
        other.ViewY1 = unit(random) * 400 - 300;
        other.ViewY2 = other.ViewY1 + 0.01f + unit(random) * (trial % 2 == 0 ? 4 : 800);
        BlankScreen();
        PlaceCase(other);
        DrawEveryPointByHand(c.X, c.Y);
        const ScreenCopy expected = CopyScreen();
        BlankScreen();
        PlaceCase(other);
        PlotLongSeriesLines(series, 14, 0);
        ASSERT_EQ(ScreenDifferences(expected), "");
    }
    ReleaseLongSeriesPlotMemory();
}

// A gap between two reduced points of the series always comes out as a marker between them, and a
// marker only stands where the series has a gap between its neighbours.
TEST_F(LineReductionTest, MarkersStandExactlyWhereGapsSeparatePoints) {
    std::mt19937 random(77);
    ReducedPoints reduced{};
    for (int trial = 0; trial < 200; ++trial) {
        const ReductionCase c = RandomCase(random);
        PyramidHolder holder(c.Y);
        PlaceCase(c);
        setlinestyle(SOLID_LINE, 0, NORM_WIDTH);
        ASSERT_TRUE(ReduceAtWindow(c.X, c.Y, holder.Pyramid, &reduced));
        size_t last = ReducedGap;
        bool markerSince = false;
        for (size_t k = 0; k < reduced.Count; ++k) {
            const size_t i = reduced.Index[k];
            if (i == ReducedGap) {
                markerSince = true;
                continue;
            }
            if (last != ReducedGap) {
                bool gapBetween = false;
                for (size_t j = last + 1; j < i; ++j)
                    gapBetween |= IsNaN(c.Y[j]);
                ASSERT_EQ(markerSince, gapBetween) << "trial " << trial << " points " << last << " and " << i;
            }
            last = i;
            markerSince = false;
        }
    }
    ReleaseReducedPoints(&reduced);
}

// A view across the whole float range, infinite values in the series: the picture is still
// that of every point.
TEST_F(LineReductionTest, ViewAcrossTheFloatRangeDrawsAsEveryPoint) {
    const std::vector<float> x = {-FLT_MAX, -1, 0, 0, 1, FLT_MAX};
    const std::vector<float> y = {INFINITY, -INFINITY, 3, NAN, FLT_MAX, -FLT_MAX};
    PyramidHolder holder(y);
    PlaceWindow(0, 0, 639, 431, 0.15f, 0.10f, 0.05f, 0.10f, -FLT_MAX, -FLT_MAX, FLT_MAX, FLT_MAX);
    DrawEveryPointByHand(x, y);
    const ScreenCopy expected = CopyScreen();
    BlankScreen();
    PlotLongSeriesLines(LongSeries{x.data(), y.data(), x.size(), &holder.Pyramid, 1, 0}, 14, 0);
    EXPECT_EQ(ScreenDifferences(expected), "");
}

// Cases by hand: where the picture is easy to get wrong.
TEST_F(LineReductionTest, HandPickedSeriesDrawAsEveryPoint) {
    struct HandCase {
        const char* Name;
        std::vector<float> X, Y;
    };
    const std::vector<HandCase> cases = {
        {"one point", {5}, {5}},
        {"two points across the area", {-1e30f, 1e30f}, {-50, 150}},
        {"every point left of the area", {-10, -9, -8}, {0, 50, 100}},
        {"every point right of the area", {200, 300, 400}, {0, 50, 100}},
        {"lone points between gaps", {1, 2, 3, 4, 5, 6, 7}, {NAN, 10, NAN, 20, NAN, 30, NAN}},
        {"neighbour outside is a gap", {-5, -4, 10, 20, 120, 121}, {10, NAN, 20, 30, NAN, 40}},
        {"one column, two runs", {50, 50, 50, 50, 50, 50}, {0, 90, NAN, 10, 20, 15}},
        {"all equal X", {7, 7, 7, 7}, {1, 99, -1e30f, 1e30f}},
        {"infinite values", {10, 20, 30, 40}, {INFINITY, -INFINITY, 50, INFINITY}},
    };
    for (const HandCase& c : cases) {
        PyramidHolder holder(c.Y);
        for (int16_t thickness : {NORM_WIDTH, THICK_WIDTH}) {
            BlankScreen();
            PlaceWindow(0, 0, 639, 431, 0.15f, 0.10f, 0.05f, 0.10f, 0, 0, 100, 100);
            setlinestyle(SOLID_LINE, 0, thickness);
            DrawEveryPointByHand(c.X, c.Y);
            const ScreenCopy expected = CopyScreen();
            BlankScreen();
            PlotLongSeriesLines(LongSeries{c.X.data(), c.Y.data(), c.X.size(), &holder.Pyramid, 1, 0}, 14, 0);
            EXPECT_EQ(ScreenDifferences(expected), "") << c.Name << ", thickness " << thickness;
        }
    }
    setlinestyle(SOLID_LINE, 0, NORM_WIDTH);
}

// ---- Symbols ------------------------------------------------------------

// With at most 16000 points near the plot area every symbol is drawn: the screen is that of a
// symbol at every point of the series, those far outside included.
TEST_F(LineReductionTest, FewPointsNearTheAreaDrawEverySymbol) {
    std::mt19937 random(5150);
    for (int trial = 0; trial < 60; ++trial) {
        ReductionCase c = RandomCase(random);
        if (c.X.size() > 9010)
            continue;
        PyramidHolder holder(c.Y);
        const int16_t kind = int16_t(trial % 6);
        BlankScreen();
        PlaceCase(c);
        DrawEverySymbolByHand(c.X, c.Y, kind);
        const ScreenCopy expected = CopyScreen();
        BlankScreen();
        PlaceCase(c);
        PlotLongSeriesSymbols(LongSeries{c.X.data(), c.Y.data(), c.X.size(), &holder.Pyramid, 1, 0}, 10, kind);
        ASSERT_EQ(ScreenDifferences(expected), "") << "trial " << trial;
    }
    setlinestyle(SOLID_LINE, 0, NORM_WIDTH);
}

// With more than 16000 points near the plot area the symbols stand at the reduced points: the
// screen is that of a symbol at each of them.
TEST_F(LineReductionTest, ManyPointsNearTheAreaDrawSymbolsAtTheReducedPoints) {
    std::mt19937 random(6);
    std::vector<float> x(50000), y(50000);
    for (size_t i = 0; i < x.size(); ++i) {
        x[i] = float(i) * 0.01f;
        y[i] = i % 777 == 0 ? NAN : float(random() % 1000) / 10.0f;
    }
    PyramidHolder holder(y);
    PlaceWindow(0, 0, 639, 431, 0.15f, 0.10f, 0.05f, 0.10f, 0, 0, 500, 100);
    ReducedPoints reduced{};
    ASSERT_TRUE(ReduceAtWindow(x, y, holder.Pyramid, &reduced));
    std::vector<float> rx, ry;
    for (size_t k = 0; k < reduced.Count; ++k) {
        if (reduced.Index[k] != ReducedGap) {
            rx.push_back(reduced.X[k]);
            ry.push_back(reduced.Y[k]);
        }
    }
    ASSERT_LT(rx.size(), 4000u);
    DrawEverySymbolByHand(rx, ry, 3);
    const ScreenCopy expected = CopyScreen();
    BlankScreen();
    PlotLongSeriesSymbols(LongSeries{x.data(), y.data(), x.size(), &holder.Pyramid, 1, 0}, 10, 3);
    EXPECT_EQ(ScreenDifferences(expected), "");
    ReleaseReducedPoints(&reduced);
}

// X going back and forth is drawn from every point, lines and symbols alike.
TEST_F(LineReductionTest, ScatterDrawsEveryPoint) {
    std::mt19937 random(8);
    std::vector<float> x(20000), y(20000);
    for (size_t i = 0; i < x.size(); ++i) {
        x[i] = float(random() % 1000) / 10.0f;
        y[i] = i % 501 == 0 ? NAN : float(random() % 1000) / 10.0f;
    }
    PlaceWindow(0, 0, 639, 431, 0.15f, 0.10f, 0.05f, 0.10f, 0, 0, 100, 100);
    DrawEveryPointByHand(x, y);
    DrawEverySymbolByHand(x, y, 2);
    const ScreenCopy expected = CopyScreen();
    BlankScreen();
    const LongSeries series{x.data(), y.data(), x.size(), nullptr, 0, 0};
    PlotLongSeriesLines(series, 14, 0);
    PlotLongSeriesSymbols(series, 10, 2);
    EXPECT_EQ(ScreenDifferences(expected), "");
}

}  // namespace
