// World sums and extents beyond the float range, the mapping of spans wider
// than the largest float and of a window whose edges lie beyond it.
#include <cfloat>
#include <cmath>
#include <limits>

#include "graph/graph.h"
#include "tests/graph/graph_fixture.h"

namespace {

using WideRangeTest = GraphScreen;

constexpr float Inf = std::numeric_limits<float>::infinity();
constexpr float NaN = std::numeric_limits<float>::quiet_NaN();

struct SumCase {
    float A, B;
    double Sum;  // what WorldSum answers; NaN for not a number
};

TEST(WorldSum, RoundsToSinglePrecisionUnlessTheSumOverflows) {
    const SumCase cases[] = {
        {1.0f, 2.0f, 3.0},
        {1.0f, 1e-8f, 1.0},                       // rounded as a float sum is, not kept in double
        {0.1f, 0.2f, double(0.1f + 0.2f)},
        {FLT_MAX, FLT_MAX, 2.0 * double(FLT_MAX)},  // beyond the float range: the double sum
        {-FLT_MAX, -3e38f, -double(FLT_MAX) - double(3e38f)},
        {FLT_MAX, -FLT_MAX, 0.0},
        {Inf, 1.0f, Inf},                         // a term that is not finite stays as it was
        {-Inf, FLT_MAX, -Inf},
        {Inf, -Inf, NaN},
        {NaN, 1.0f, NaN},
    };
    for (const SumCase& c : cases) {
        const double sum = WorldSum(c.A, c.B);
        if (std::isnan(c.Sum))
            EXPECT_TRUE(std::isnan(sum)) << c.A << " + " << c.B;
        else
            EXPECT_EQ(sum, c.Sum) << c.A << " + " << c.B;
        // The extent is the sum with the low end negated.
        const double extent = WorldExtent(-c.A, c.B);
        if (std::isnan(c.Sum))
            EXPECT_TRUE(std::isnan(extent)) << c.B << " - " << -c.A;
        else
            EXPECT_EQ(extent, c.Sum) << c.B << " - " << -c.A;
    }
}

TEST_F(WideRangeTest, SpanBeyondTheFloatRangeGivesAFiniteScale) {
    SetDeviceViewport(0, 0, 639, 479);
    SetMapping(-FLT_MAX, -FLT_MAX, FLT_MAX, 0.0f);
    EXPECT_EQ(CurrentMapping.ScaleX, float(639 / (2.0 * double(FLT_MAX))));
    EXPECT_EQ(CurrentMapping.ScaleY, float(479 / double(FLT_MAX)));
    EXPECT_GT(CurrentMapping.ScaleX, 0.0f);
    EXPECT_EQ(MapWorldX(-FLT_MAX), 0.0f);
    EXPECT_NEAR(MapWorldX(0.0f), 319.5f, 1e-3f);
    EXPECT_NEAR(MapWorldX(FLT_MAX), 639.0f, 1e-3f);
    EXPECT_NEAR(MapWorldY(0.0f), 479.0f, 1e-3f);
}

TEST_F(WideRangeTest, WindowEdgesBeyondTheFloatRangeMapThePlotAreaOntoItsPixels) {
    // The plot window of the viewer: its plot area from (96, 43) to (607, 388).
    SetWindowViewport(0.0001f, 0.0001f, 0.9999f, 0.9f, 1);
    SetPlotAreaMargins(1, 0.15f, 0.10f, 0.05f, 0.10f);
    SelectWindow(1);
    struct Case {
        float X1, Y1, X2, Y2;
    };
    const Case cases[] = {
        {-FLT_MAX, -FLT_MAX, FLT_MAX, FLT_MAX},
        {0.0f, 0.0f, FLT_MAX, 1.0f},
        {-FLT_MAX, 0.0f, 0.0f, 1.0f},
        {0.0f, -FLT_MAX / 2, 1.0f, FLT_MAX / 2},
        {0.5f * FLT_MAX, 0.0f, FLT_MAX, 1.0f},  // the right edge overflows, the span does not
    };
    for (const Case& c : cases) {
        SetPlotScale(c.X1, c.Y1, c.X2, c.Y2);
        LoadWindowMapping();
        const PixelRect& area = WindowTable[1].PlotArea;
        const PixelRect& viewport = WindowTable[1].Viewport;
        EXPECT_NEAR(MapWorldX(c.X1), area.Left - viewport.Left, 0.5) << c.X1 << " to " << c.X2;
        EXPECT_NEAR(MapWorldX(c.X2), area.Right - viewport.Left, 0.5) << c.X1 << " to " << c.X2;
        EXPECT_NEAR(MapWorldY(c.Y1), viewport.Bottom - area.Bottom, 0.5) << c.Y1 << " to " << c.Y2;
        EXPECT_NEAR(MapWorldY(c.Y2), viewport.Bottom - area.Top, 0.5) << c.Y1 << " to " << c.Y2;
    }
}

TEST_F(WideRangeTest, OrdinaryWindowMappingIsTheStoredEdges) {
    SetWindowViewport(0.0001f, 0.0001f, 0.9999f, 0.9f, 1);
    SetPlotAreaMargins(1, 0.15f, 0.10f, 0.05f, 0.10f);
    SelectWindow(1);
    SetPlotScale(0.0f, 1.8f, 9.9f, 4.2f);
    LoadWindowMapping();
    const WorldRect& world = WindowTable[1].WindowWorld;
    EXPECT_EQ(CurrentMapping.OriginX, double(world.X1));
    EXPECT_EQ(CurrentMapping.OriginY, double(world.Y1));
    EXPECT_EQ(CurrentMapping.ScaleX, CurrentMapping.ViewportWidth / (world.X2 - world.X1));
    EXPECT_EQ(CurrentMapping.ScaleY, CurrentMapping.ViewportHeight / (world.Y2 - world.Y1));
}

}  // namespace
