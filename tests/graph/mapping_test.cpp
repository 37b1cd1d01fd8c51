// The world mapping and the drawing primitives: scales, the clamp to
// +-11000, the rounding to pixels and the lines drawn in world coordinates.
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

#include "graph/graph.h"
#include "platform/device.h"
#include "platform/screen.h"
#include "tests/graph/graph_fixture.h"
#include "tests/support/test_support.h"

namespace {

using GraphMappingTest = GraphScreen;

constexpr float NotANumber = std::numeric_limits<float>::quiet_NaN();
constexpr float Infinity = std::numeric_limits<float>::infinity();

// The device viewport on the whole screen with world x, y at pixel column x, row 479 - y.
void MapWholeScreenOnePixelPerUnit() {
    SetDeviceViewport(0, 0, 639, 479);
    SetMapping(0, 0, 639, 479);
}

struct RoundingCase {
    float value;
    int16_t pixel;
};

TEST(GraphRoundToPixel, GreatestWholePixelNotAboveValuePlusAddend) {
    const RoundingCase cases[] = {
        {2.5f, 2},          {2.50001f, 3},        {-2.5f, -3},           {-0.4f, 0},
        {0.49999f, 0},      {0.5f, 0},            {0.50001f, 1},         {0.0f, 0},
        {-0.0f, 0},         {-0.50001f, -1},      {-1.5f, -2},           {1.5f, 1},
        {7.0f, 7},          {-7.0f, -7},          {11000.0f, 11000},     {-11000.0f, -11000},
        {32767.0f, 32767},  {32767.5f, 32767},    {32768.0f, 32767},     {-32768.0f, -32768},
        {-32768.5f, -32768}, {-32769.0f, -32768}, {1e30f, 32767},        {-1e30f, -32768},
        {FLT_MAX, 32767},   {-FLT_MAX, -32768},   {Infinity, 32767},     {-Infinity, -32768},
        {NotANumber, -32768},
    };
    for (const RoundingCase& c : cases)
        EXPECT_EQ(RoundToPixel(c.value), c.pixel) << "value " << c.value;
}

struct ClampCase {
    float value;
    float result;
};

TEST(GraphClampToMappingRange, HoldsValuesBetweenLowAndHigh) {
    const ClampCase cases[] = {
        {0.0f, 0.0f},           {10999.5f, 10999.5f},   {11000.0f, 11000.0f},  {11000.001f, 11000.0f},
        {-11000.0f, -11000.0f}, {-11000.001f, -11000.0f}, {1e30f, 11000.0f},   {-1e30f, -11000.0f},
        {Infinity, 11000.0f},   {-Infinity, -11000.0f}, {NotANumber, -11000.0f},
    };
    for (const ClampCase& c : cases)
        EXPECT_EQ(ClampToMappingRange(c.value, -11000.0f, 11000.0f), c.result) << "value " << c.value;
}

// The mapping of the viewer's plot window onto its viewport.
TEST_F(GraphMappingTest, PlotWindowMappingPlacesWorldPoints) {
    SetDeviceViewport(64, 48, 575, 431);
    SetMapping(-2.1794872f, -1.5789473f, 10.641026f, 11.578947f);
    EXPECT_EQ(CurrentMapping.ViewportWidth, 511);
    EXPECT_EQ(CurrentMapping.ViewportHeight, 383);
    EXPECT_NEAR(CurrentMapping.ScaleX, 39.858, 0.001);
    EXPECT_NEAR(CurrentMapping.ScaleY, 29.108, 0.001);
    EXPECT_EQ(CurrentMapping.ScaleX, float(511 / float(10.641026f - -2.1794872f)));
    MoveToWorld(0, 0);
    EXPECT_EQ(getx(), 87);
    EXPECT_EQ(gety(), 337);
    MoveToWorld(10, 10);
    EXPECT_EQ(getx(), 485);
    EXPECT_EQ(gety(), 46);
    // The lower-left world corner is column 0 of the bottom row, the upper-right one the top-right pixel.
    EXPECT_EQ(MapWorldX(-2.1794872f), 0.0f);
    EXPECT_EQ(MapWorldY(-1.5789473f), 0.0f);
    MoveToWorld(-2.1794872f, -1.5789473f);
    EXPECT_EQ(getx(), 0);
    EXPECT_EQ(gety(), 383);
    MoveToWorld(10.641026f, 11.578947f);
    EXPECT_EQ(getx(), 511);
    EXPECT_EQ(gety(), 0);
}

TEST_F(GraphMappingTest, MappedDistancesAreClampedTo11000) {
    MapWholeScreenOnePixelPerUnit();
    EXPECT_EQ(MapWorldX(1e6f), 11000.0f);
    EXPECT_EQ(MapWorldX(-1e6f), -11000.0f);
    EXPECT_EQ(MapWorldY(1e6f), 11000.0f);
    EXPECT_EQ(MapWorldY(-1e6f), -11000.0f);
    EXPECT_EQ(MapWorldX(FLT_MAX), 11000.0f);
    EXPECT_EQ(MapWorldX(-FLT_MAX), -11000.0f);
    EXPECT_EQ(MapWorldX(NotANumber), -11000.0f);
    EXPECT_EQ(MapWorldY(Infinity), 11000.0f);
    EXPECT_EQ(MapWorldX(10999.0f), 10999.0f);
    MoveToWorld(1e6f, -1e6f);
    EXPECT_EQ(getx(), 11000);
    EXPECT_EQ(gety(), 479 + 11000);
    MoveToWorld(-1e6f, 1e6f);
    EXPECT_EQ(getx(), -11000);
    EXPECT_EQ(gety(), 479 - 11000);
}

// A mapped distance beyond the float range (the smallest span, a point at the end of the
// float range) is clamped like any other, without passing through an unrepresentable float.
TEST_F(GraphMappingTest, DistancesBeyondTheFloatRangeAreClamped) {
    SetDeviceViewport(0, 0, 639, 479);
    SetMapping(5.0f, 5.0f, 5.0f, 5.0f);
    EXPECT_EQ(MapWorldX(FLT_MAX), 11000.0f);
    EXPECT_EQ(MapWorldX(-FLT_MAX), -11000.0f);
    EXPECT_EQ(MapWorldY(FLT_MAX), 11000.0f);
    EXPECT_EQ(MapWorldY(-FLT_MAX), -11000.0f);
}

// A line towards a point far outside ends at the clamped point, so its visible part changes direction.
TEST_F(GraphMappingTest, LineTowardsFarPointEndsAtClampedPoint) {
    MapWholeScreenOnePixelPerUnit();
    setcolor(15);
    MoveToWorld(0, 479);
    LineToWorld(1e9f, 479 - 1e9f * 0.001f);
    EXPECT_EQ(getx(), 11000);
    EXPECT_EQ(gety(), 11479);
    // Towards (11000, 11479) the visible part runs steeply down, not along the shallow line aimed at.
    EXPECT_EQ(PixelRegion(0, 0, 3, 3),
              "F000\n"
              "0F00\n"
              "00F0\n"
              "000F\n");
}

// A world rectangle of no extent counts as the smallest span: only its own X maps to 0.
TEST_F(GraphMappingTest, ZeroSpanMappingUsesTheSmallestSpan) {
    SetDeviceViewport(0, 0, 639, 479);
    SetMapping(5, 5, 5, 5);
    EXPECT_EQ(CurrentMapping.ScaleX, 639 / float(1e-16));
    EXPECT_EQ(CurrentMapping.ScaleY, 479 / float(1e-16));
    EXPECT_EQ(MapWorldX(5), 0.0f);
    EXPECT_EQ(MapWorldY(5), 0.0f);
    EXPECT_EQ(MapWorldX(5.000001f), 11000.0f);
    EXPECT_EQ(MapWorldX(4.999999f), -11000.0f);
    EXPECT_EQ(MapWorldY(6), 11000.0f);
    EXPECT_EQ(MapWorldY(-100), -11000.0f);
}

// Tiny negative spans and spans that are not numbers become the smallest span, positive.
TEST_F(GraphMappingTest, TinyOrMissingSpansBecomeTheSmallestPositiveSpan) {
    SetDeviceViewport(0, 0, 100, 50);
    const float tinySpanScale = 100 / float(1e-16);
    SetMapping(0, 0, -1e-20f, NotANumber);
    EXPECT_EQ(CurrentMapping.ScaleX, tinySpanScale);
    EXPECT_EQ(CurrentMapping.ScaleY, 50 / float(1e-16));
    SetMapping(NotANumber, 0, 1, 1);
    EXPECT_EQ(CurrentMapping.ScaleX, tinySpanScale);
    EXPECT_EQ(MapWorldX(1), -11000.0f) << "a position from a missing origin is not a number";
    // A span just above the smallest is kept.
    SetMapping(0, 0, 2e-16f, 1);
    EXPECT_EQ(CurrentMapping.ScaleX, 100 / 2e-16f);
    // A mirrored span keeps its sign.
    SetMapping(10, 0, 0, 1);
    EXPECT_EQ(CurrentMapping.ScaleX, -10.0f);
}

// The bottom edge of the world is the bottom row of the viewport.
TEST_F(GraphMappingTest, BottomWorldEdgeIsTheBottomRow) {
    SetDeviceViewport(100, 100, 200, 150);
    SetMapping(-1, -1, 1, 1);
    EXPECT_EQ(MapWorldY(-1), 0.0f);
    MoveToWorld(-1, -1);
    EXPECT_EQ(getx(), 0);
    EXPECT_EQ(gety(), 50);
    setcolor(15);
    LineToWorld(1, -1);
    EXPECT_EQ(PixelRegion(99, 149, 201, 151),
              "0" + std::string(101, '0') + "0\n" + "0" + std::string(101, 'F') + "0\n" + "0" +
                  std::string(101, '0') + "0\n");
}

// Rows far below a tall viewport are held at the largest pixel row.
TEST_F(GraphMappingTest, RowsBeyondThePixelRangeAreHeld) {
    MapWholeScreenOnePixelPerUnit();
    CurrentMapping.ViewportHeight = 32000;
    MoveToWorld(0, -1e6f);
    EXPECT_EQ(gety(), 32767);
    CurrentMapping.ViewportHeight = -32000;
    MoveToWorld(0, 1e6f);
    EXPECT_EQ(gety(), -32768);
}

TEST_F(GraphMappingTest, PolylineDrawsThroughItsPoints) {
    MapWholeScreenOnePixelPerUnit();
    setcolor(14);
    const float xs[] = {1, 4, 4};
    const float ys[] = {478, 478, 475};
    DrawPolylineWorld(xs, ys, 3);
    EXPECT_EQ(PixelRegion(0, 0, 5, 5),
              "000000\n"
              "0EEEE0\n"
              "0000E0\n"
              "0000E0\n"
              "0000E0\n"
              "000000\n");
    EXPECT_EQ(getx(), 4);
    EXPECT_EQ(gety(), 4);
}

TEST_F(GraphMappingTest, PolylineOfOnePointOnlyMoves) {
    MapWholeScreenOnePixelPerUnit();
    const float xs[] = {30};
    const float ys[] = {400};
    DrawPolylineWorld(xs, ys, 1);
    EXPECT_EQ(CountSetPixels(), 0);
    EXPECT_EQ(getx(), 30);
    EXPECT_EQ(gety(), 79);
}

// The offsets count upwards: a positive dy draws up the screen; the first offset only moves.
TEST_F(GraphMappingTest, RelativeOutlineDrawsUpwardsForPositiveDy) {
    SetDeviceViewport(0, 0, 639, 479);
    setcolor(12);
    moveto(2, 5);
    const float dx[] = {1, 0, 2, 0.5f};
    const float dy[] = {0, 3, 0, -2.5f};
    DrawRelativeOutline(dx, dy, 4);
    EXPECT_EQ(PixelRegion(0, 0, 6, 6),
              "0000000\n"
              "0000000\n"
              "000CCC0\n"
              "000C0C0\n"
              "000C0C0\n"
              "000C0C0\n"
              "0000000\n");
    EXPECT_EQ(getx(), 5);
    EXPECT_EQ(gety(), 5);
}

TEST_F(GraphMappingTest, RelativeOutlineOfOneOffsetOnlyMoves) {
    SetDeviceViewport(0, 0, 639, 479);
    moveto(10, 10);
    const float dx[] = {-3.5f};
    const float dy[] = {2.6f};
    DrawRelativeOutline(dx, dy, 1);
    EXPECT_EQ(CountSetPixels(), 0);
    EXPECT_EQ(getx(), 6);
    EXPECT_EQ(gety(), 7);
}

}  // namespace
