// The column search of ClickHouse's views: the arithmetic guess corrected
// by the bounds gives every X the column the bounds give it, on the bounds
// of real views (wide, slivers of a float's width, far from zero, log X),
// and on bounds where the guess's rounding goes the wrong way; a guess one
// cell off still finds the column.
#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <random>
#include <vector>

#include "graph/graph.h"
#include "longdata/line_reduction.h"
#include "plot/plot.h"
#include "source/column_bounds.h"
#include "source/column_search.h"
#include "tests/plot/plot_fixture.h"

namespace {

// ---- Helpers ------------------------------------------------------------

// The column (from FirstColumn, 0-based) the bounds give x >= Low[0]: the last bound at or left of it.
int ColumnOfBounds(const ColumnBoundsRecord& bounds, double x) {
    const size_t columns = bounds.ToEnd ? bounds.Low.size() : bounds.Low.size() - 1;
    return int(std::upper_bound(bounds.Low.begin(), bounds.Low.begin() + long(columns), x) - bounds.Low.begin()) - 1;
}

// The index of x's distinct bound: the last distinct bound at or left of it.
int DistinctOf(const ColumnSearchRecord& search, double x) {
    return int(std::upper_bound(search.Distinct.begin(), search.Distinct.end(), x) - search.Distinct.begin()) - 1;
}

// The X worth trying under bounds: each bound, the doubles next to it, the midpoints and random X
// between the first and the last bound.
std::vector<double> XsToTry(const ColumnBoundsRecord& bounds, std::mt19937_64& random) {
    std::vector<double> xs;
    const double end = bounds.ToEnd ? bounds.Low.back() : bounds.Low.back();
    for (size_t k = 0; k < bounds.Low.size(); ++k) {
        const double bound = bounds.Low[k];
        xs.insert(xs.end(), {bound, std::nextafter(bound, DBL_MAX), std::nextafter(bound, -DBL_MAX)});
        if (k + 1 < bounds.Low.size())
            xs.push_back(bound + (bounds.Low[k + 1] - bound) / 2);
    }
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    for (int k = 0; k < 2000; ++k)
        xs.push_back(bounds.Low[0] + (end - bounds.Low[0]) * unit(random));
    if (bounds.ToEnd)
        xs.insert(xs.end(), {end * 2 + 1, DBL_MAX});
    return xs;
}

// Expects every X of bounds in the columns to be searched into the column its bounds give, and every
// cell's candidates to reach the X guessed into it or into a neighbouring cell.
void ExpectSearchFindsEveryColumn(const ColumnBoundsRecord& bounds, std::mt19937_64& random) {
    ColumnSearchRecord search;
    MakeColumnSearch(bounds, &search);
    if (search.Cells == 0)
        return;
    ASSERT_LE(search.Corrections, MostCorrections);
    for (double x : XsToTry(bounds, random)) {
        if (x < bounds.Low[0] || (!bounds.ToEnd && x >= bounds.Low.back()))
            continue;
        ASSERT_EQ(SearchColumn(search, x), ColumnOfBounds(bounds, x)) << x;
        const int at = DistinctOf(search, x), guess = GuessCell(search, x);
        for (int cell = std::max(guess - 1, 0); cell <= std::min(guess + 1, search.Cells - 1); ++cell) {
            const int first = search.FirstCandidate[size_t(cell)];
            ASSERT_LE(first, at) << x << " guessed " << guess << ", cell " << cell;
            ASSERT_LE(at, first + search.Corrections) << x << " guessed " << guess << ", cell " << cell;
        }
    }
}

// ---- The search -----------------------------------------------------------

using ColumnSearchTest = PlotScreen;

// The bounds of views as the viewer maps them: wide and narrow, slivers a few floats wide, far from
// zero, partly beyond the float range, on linear and log X.
TEST_F(ColumnSearchTest, EveryXOfARealViewIsSearchedIntoItsBoundsColumn) {
    std::mt19937_64 random(2029);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    int searched = 0;
    for (int trial = 0; trial < 60; ++trial) {
        const float centre = trial % 4 == 0 ? 1e6f * unit(random) : unit(random) * 2000 - 1000;
        const float span = trial % 3 == 0 ? std::abs(centre) * 1e-6f + 1e-30f : unit(random) * 1000 + 1;
        const float low = trial % 10 == 9 ? -3e38f : centre, high = trial % 10 == 9 ? 3e38f : centre + span;
        PlaceWindow(0, 0, int16_t(100 + random() % 539), 479, 0.15f, 0.10f, 0.05f, 0.10f, low, 0, high, 1);
        for (uint8_t scale : {LinearXScale, LogXScale}) {
            EnterPlotArea();
            ColumnBoundsRecord bounds;
            FindColumnBounds(-LineReachColumns, CurrentMapping.ViewportWidth + LineReachColumns + 1, scale, &bounds);
            LeavePlotArea();
            if (bounds.Low.size() < 2)
                continue;
            ColumnSearchRecord search;
            MakeColumnSearch(bounds, &search);
            searched += search.Cells > 0 ? 1 : 0;
            SCOPED_TRACE(::testing::Message() << "trial " << trial << " X " << low << ".." << high << " scale "
                                              << int(scale));
            ExpectSearchFindsEveryColumn(bounds, random);
        }
    }
    EXPECT_GT(searched, 60);
}

// Bounds at even steps far from their origin: the guess's difference and product round, so that an
// X just left of a bound is guessed at or right of its column and one on a bound left of it; the
// corrections still give each X the bounds' column. Also the bounds of one column, of equal bounds
// (empty columns) and with no last bound (ToEnd).
TEST(ColumnSearch, TheCorrectionsUndoAGuessRoundedTheWrongWay) {
    std::mt19937_64 random(2030);
    int wrongGuesses = 0;
    const struct {
        double Origin, Step;
        int Columns;
    } cases[] = {
        {1e6, 1e-7, 512}, {1e15, 0.125, 300}, {-7.25e8, 3e-8, 640}, {1.0 / 3.0, 1e-17, 100}, {0, 1e-300, 64},
    };
    for (const auto& c : cases) {
        ColumnBoundsRecord bounds;
        bounds.FirstColumn = -2;
        for (int k = 0; k <= c.Columns; ++k)
            bounds.Low.push_back(c.Origin + k * c.Step);
        bounds.Low.erase(std::unique(bounds.Low.begin(), bounds.Low.end()), bounds.Low.end());
        SCOPED_TRACE(::testing::Message() << "origin " << c.Origin << " step " << c.Step);
        ColumnSearchRecord search;
        MakeColumnSearch(bounds, &search);
        ASSERT_GT(search.Cells, 0);
        // The column by arithmetic alone, as if the bounds were exactly even.
        const double columns = double(bounds.Low.size() - 1), width = bounds.Low.back() - bounds.Low[0];
        for (double x : XsToTry(bounds, random)) {
            if (x < bounds.Low[0] || x >= bounds.Low.back())
                continue;
            const double guessed = std::floor((x - bounds.Low[0]) * (columns / width));
            wrongGuesses += int(guessed) != ColumnOfBounds(bounds, x) ? 1 : 0;
        }
        ExpectSearchFindsEveryColumn(bounds, random);
    }
    EXPECT_GT(wrongGuesses, 0) << "no X was guessed into another column: the case proves nothing";

    ColumnBoundsRecord odd;
    odd.Low = {1, 1, 1, 2, 2, 3, 10, 10, 11};
    ExpectSearchFindsEveryColumn(odd, random);
    ColumnSearchRecord search;
    MakeColumnSearch(odd, &search);
    EXPECT_EQ(SearchColumn(search, 1.5), 2);
    EXPECT_EQ(SearchColumn(search, 10), 7);
    odd.ToEnd = 1;
    ExpectSearchFindsEveryColumn(odd, random);
    MakeColumnSearch(odd, &search);
    EXPECT_EQ(SearchColumn(search, 1e300), 8);
    ColumnBoundsRecord one;
    one.Low = {5};
    one.ToEnd = 1;
    ExpectSearchFindsEveryColumn(one, random);
}

// Bounds too uneven for a few corrections (a cluster of many bounds in one cell of every grid)
// make no search: the engine is then given the tree of comparisons.
TEST(ColumnSearch, BoundsNoGridSuitsMakeNoSearch) {
    ColumnBoundsRecord bounds;
    for (int k = 0; k < 200; ++k)
        bounds.Low.push_back(1.0 + k * 1e-12);
    bounds.Low.push_back(1e9);
    ColumnSearchRecord search;
    MakeColumnSearch(bounds, &search);
    EXPECT_EQ(search.Cells, 0);
}

}  // namespace
