// Curves and outlines in world coordinates drawn point by point: a polyline of
// any length sets the pixels and the end position of a MoveToWorld and a
// LineToWorld to each following point, a relative outline those of a moverel
// and a linerel by each rounded offset, and an outline at every point of a
// curve those of a MoveToWorld and the outline at each point.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include "graph/graph.h"
#include "platform/device.h"
#include "platform/screen.h"
#include "tests/graph/graph_fixture.h"
#include "tests/support/test_support.h"

namespace {

using GraphPolylineTest = GraphScreen;

// World values of a curve: a dense walk, with jumps far outside, infinities and not-a-numbers now and then.
std::vector<float> RandomCurve(std::mt19937& random, int count, float low, float high) {
    std::vector<float> values;
    std::uniform_real_distribution<float> anywhere(low, high), step(-0.01f * (high - low), 0.01f * (high - low));
    std::uniform_int_distribution<int> kind(0, 99);
    float value = anywhere(random);
    for (int i = 0; i < count; ++i) {
        int k = kind(random);
        if (k < 90)
            value += step(random);
        else if (k < 96)
            value = anywhere(random);
        else if (k < 98)
            value = (k % 2 ? 1e9f : -1e9f) * (high - low);
        else
            value = k % 2 ? std::numeric_limits<float>::infinity() : std::numeric_limits<float>::quiet_NaN();
        values.push_back(value);
        if (!std::isfinite(value) || std::fabs(value) > 1e6f * (high - low))
            value = anywhere(random);
    }
    return values;
}

// Polylines longer than a batch of mapped points, in a plot area with its own mapping,
// solid, dotted and thick, draw as their points drawn one by one.
TEST_F(GraphPolylineTest, PolylineDrawsAsAMoveAndALineToEachPoint) {
    std::mt19937 random(31337);
    const int counts[] = {2, 255, 256, 257, 258, 513, 3000};
    const int16_t styles[] = {SOLID_LINE, DOTTED_LINE, SOLID_LINE};
    for (int n = 0; n < 21; ++n) {
        const int count = counts[n % 7];
        const std::vector<float> xs = RandomCurve(random, count, -2.0f, 10.0f);
        const std::vector<float> ys = RandomCurve(random, count, -150.0f, 40.0f);
        const int16_t style = styles[n % 3];
        const int16_t thickness = n % 5 == 4 ? THICK_WIDTH : NORM_WIDTH;

        BlankScreen();
        SetDeviceViewport(96, 43, 607, 388);
        SetMapping(-1.0f, -120.0f, 9.0f, 30.0f);
        setlinestyle(style, 0, thickness);
        setcolor(int16_t(1 + n % 15));
        MoveToWorld(xs[0], ys[0]);
        for (int i = 1; i < count; ++i)
            LineToWorld(xs[i], ys[i]);
        const DrawnScreen expected = CopyDrawnScreen();

        BlankScreen();
        DrawPolylineWorld(xs.data(), ys.data(), int16_t(count));
        ASSERT_EQ(DrawnScreenDifferences(expected), "") << "polyline " << n << " of " << count << " points";
    }
}

// Outlines of every length, with fractional, huge and not-a-number offsets, draw as a
// moverel and linerels by the offsets rounded to pixels, Y turned downwards.
TEST_F(GraphPolylineTest, RelativeOutlineDrawsAsAMoveAndALineByEachRoundedOffset) {
    std::mt19937 random(4242);
    const int counts[] = {1, 2, 5, 11, 256, 257, 300};
    std::uniform_real_distribution<float> small(-6.0f, 6.0f), huge(-70000.0f, 70000.0f);
    std::uniform_int_distribution<int> kind(0, 19);
    for (int n = 0; n < 35; ++n) {
        const int count = counts[n % 7];
        std::vector<float> dx, dy;
        for (int i = 0; i < count; ++i) {
            const int k = kind(random);
            dx.push_back(k == 0 ? huge(random) : k == 1 ? std::numeric_limits<float>::quiet_NaN() : small(random));
            dy.push_back(k == 2 ? huge(random) : k == 3 ? -std::numeric_limits<float>::infinity() : small(random));
        }
        const int16_t startX = int16_t(n % 4 == 0 ? 32765 : 200), startY = int16_t(n % 3 == 0 ? -32765 : 150);

        BlankScreen();
        SetDeviceViewport(96, 43, 607, 388);
        setcolor(int16_t(1 + n % 15));
        setlinestyle(n % 4 == 1 ? DASHED_LINE : SOLID_LINE, 0, n % 6 == 5 ? THICK_WIDTH : NORM_WIDTH);
        moveto(startX, startY);
        moverel(RoundToPixel(dx[0]), int16_t(std::max(-32768, std::min(32767, -int32_t(RoundToPixel(dy[0]))))));
        for (int i = 1; i < count; ++i)
            linerel(RoundToPixel(dx[i]), int16_t(std::max(-32768, std::min(32767, -int32_t(RoundToPixel(dy[i]))))));
        const DrawnScreen expected = CopyDrawnScreen();

        BlankScreen();
        moveto(startX, startY);
        DrawRelativeOutline(dx.data(), dy.data(), int16_t(count));
        ASSERT_EQ(DrawnScreenDifferences(expected), "") << "outline " << n << " of " << count << " offsets";
    }
}

// A figure drawn at every point of a curve, dense (points repeating their pixel), far outside,
// infinite or not a number, by a figure of every length, style and thickness, draws as a
// MoveToWorld to each point and a DrawRelativeOutline there, and ends where the last one ends.
TEST_F(GraphPolylineTest, OutlineAtWorldPointsDrawsAsAMoveAndAnOutlineAtEachPoint) {
    std::mt19937 random(8086);
    const int counts[] = {0, 1, 2, 255, 257, 3000, 16000};
    const int outlineCounts[] = {1, 2, 5, 11, 16, 17, 40};
    std::uniform_real_distribution<float> small(-6.0f, 6.0f);
    for (int n = 0; n < 28; ++n) {
        const int count = counts[n % 7];
        const int outlineCount = outlineCounts[n % 7 == 0 ? 3 : (n + n / 7) % 7];
        const std::vector<float> xs = RandomCurve(random, count, -2.0f, 10.0f);
        std::vector<float> ys = RandomCurve(random, count, -150.0f, 40.0f);
        if (n % 2 == 0)
            for (float& y : ys)
                y = std::isfinite(y) ? std::round(y / 20.0f) * 20.0f : y;  // rows repeating at the same pixels
        std::vector<float> dx, dy;
        for (int i = 0; i < outlineCount; ++i) {
            dx.push_back(i == 0 ? -4.0f : small(random));
            dy.push_back(i == 0 ? -4.0f : small(random));
        }
        const int16_t style = n % 4 == 1 ? DASHED_LINE : SOLID_LINE;
        const int16_t thickness = n % 5 == 3 ? THICK_WIDTH : NORM_WIDTH;
        auto start = [&]() {
            BlankScreen();
            SetDeviceViewport(96, 43, 607, 388);
            SetMapping(-1.0f, -120.0f, 9.0f, 30.0f);
            setlinestyle(style, 0, thickness);
            setcolor(int16_t(1 + n % 15));
            moveto(5, 7);
        };

        start();
        for (int i = 0; i < count; ++i) {
            MoveToWorld(xs[size_t(i)], ys[size_t(i)]);
            DrawRelativeOutline(dx.data(), dy.data(), int16_t(outlineCount));
        }
        const DrawnScreen expected = CopyDrawnScreen();

        start();
        DrawOutlineAtWorldPoints(xs.data(), ys.data(), int16_t(count), dx.data(), dy.data(), int16_t(outlineCount));
        ASSERT_EQ(DrawnScreenDifferences(expected), "") << "run " << n << " of " << count << " points";
    }
}

// The outlines after a polyline: at the polyline's own points under the same mapping, whose
// pixels are kept, and at points or under a mapping that differ from it in one thing only;
// and a second polyline of the same X, whose columns are kept, under each of these changes.
TEST_F(GraphPolylineTest, OutlineAtWorldPointsAfterAPolylineIsTheOutlineAtEachPoint) {
    std::mt19937 random(1989);
    const std::vector<float> xs = RandomCurve(random, 3000, -2.0f, 10.0f);
    const std::vector<float> ys = RandomCurve(random, 3000, -150.0f, 40.0f);
    const float dx[] = {-4.0f, 8.0f, 0.0f, -8.0f, 0.0f}, dy[] = {-4.0f, 0.0f, 8.0f, 0.0f, -8.0f};
    enum Change { NoChange, OtherXMapping, OtherYMapping, OtherViewport };
    struct Case {
        const char* What;
        int ChangedX;       // index of the point whose X differs from the polyline's, -1 none
        int ChangedY;       // index of the point whose Y differs from the polyline's, -1 none
        float Value;        // the value there
        Change Mapping;     // what moves between the polyline and the outlines
        int Count;          // points of the outlines; the polyline has 3000
    };
    const float notANumber = std::numeric_limits<float>::quiet_NaN();
    const Case cases[] = {
        {"the same points", -1, -1, 0.0f, NoChange, 3000},
        {"another X mapping", -1, -1, 0.0f, OtherXMapping, 3000},
        {"another Y mapping", -1, -1, 0.0f, OtherYMapping, 3000},
        {"another viewport", -1, -1, 0.0f, OtherViewport, 3000},
        {"the first Y moved", -1, 0, 3.0f, NoChange, 3000},
        {"the last Y moved", -1, 2999, -3.0f, NoChange, 3000},
        {"a Y not a number", -1, 1500, notANumber, NoChange, 3000},
        {"the first X moved", 0, -1, 0.5f, NoChange, 3000},
        {"the last X moved", 2999, -1, 7.0f, NoChange, 3000},
        {"an X of the other sign of zero", 10, -1, -0.0f, NoChange, 3000},
        {"fewer points", -1, -1, 0.0f, NoChange, 2999},
    };
    for (const Case& c : cases) {
        std::vector<float> otherXs = xs, otherYs = ys;
        if (c.ChangedX >= 0)
            otherXs[size_t(c.ChangedX)] = c.Value;
        if (c.ChangedY >= 0)
            otherYs[size_t(c.ChangedY)] = c.Value;
        auto start = [&]() {
            BlankScreen();
            SetDeviceViewport(96, 43, 607, 388);
            SetMapping(-1.0f, -120.0f, 9.0f, 30.0f);
            setcolor(3);
            DrawPolylineWorld(xs.data(), ys.data(), 3000);
            if (c.Mapping == OtherXMapping)
                SetMapping(-1.0f, -120.0f, 9.5f, 30.0f);
            else if (c.Mapping == OtherYMapping)
                SetMapping(-1.0f, -120.0f, 9.0f, 31.0f);
            if (c.Mapping == OtherViewport) {
                // A lower viewport with the same pixels per unit: 276 rows over 120 as 345 over 150.
                SetDeviceViewport(96, 43, 607, 319);
                SetMapping(-1.0f, -120.0f, 9.0f, 0.0f);
            }
            setcolor(14);
        };
        start();
        for (int i = 0; i < c.Count; ++i) {
            MoveToWorld(otherXs[size_t(i)], otherYs[size_t(i)]);
            DrawRelativeOutline(dx, dy, 5);
        }
        MoveToWorld(otherXs[0], ys[0]);
        for (int i = 1; i < c.Count; ++i)
            LineToWorld(otherXs[size_t(i)], ys[size_t(i)]);
        const ScreenCopy expected = CopyScreen();
        const int16_t expectedX = getx(), expectedY = gety();
        start();
        DrawOutlineAtWorldPoints(otherXs.data(), otherYs.data(), int16_t(c.Count), dx, dy, 5);
        DrawPolylineWorld(otherXs.data(), ys.data(), int16_t(c.Count));
        EXPECT_EQ(ScreenDifferences(expected), "") << c.What;
        EXPECT_EQ(getx(), expectedX) << c.What;
        EXPECT_EQ(gety(), expectedY) << c.What;
    }
}

// Mapped points land on RoundToPixel of the mapped distance for every float near the
// values where the rounding turns to the next pixel, over the whole clamp range.
TEST_F(GraphPolylineTest, MappedPointsRoundAsRoundToPixelNearEveryPixelEdge) {
    SetDeviceViewport(0, 0, 639, 479);
    SetMapping(0, 0, 639, 479);  // one pixel a world unit: the mapped distance is the value itself
    long checked = 0;
    for (int k = -11000; k <= 11000; ++k) {
        for (float edge : {float(k - 0.49999), float(k + 0.5)}) {
            float value = edge;
            for (int i = 0; i < 24; ++i)
                value = std::nextafter(value, -std::numeric_limits<float>::infinity());
            for (int i = 0; i < 48; ++i, value = std::nextafter(value, std::numeric_limits<float>::infinity())) {
                MoveToWorld(value, value);
                const int16_t column = RoundToPixel(MapWorldX(value));
                const int16_t row = int16_t(479 - RoundToPixel(MapWorldY(value)));
                ASSERT_EQ(getx(), column) << "x " << value;
                ASSERT_EQ(gety(), row) << "y " << value;
                ++checked;
            }
        }
    }
    EXPECT_GT(checked, 2000000);
}

// An outline drawn again from the same arrays after one offset changed, or with one
// offset fewer, takes the changed offsets: nothing of the earlier outline is reused.
TEST_F(GraphPolylineTest, RelativeOutlineFollowsChangedOffsets) {
    SetDeviceViewport(0, 0, 639, 479);
    float dx[] = {0, 4, 0, -4};
    float dy[] = {0, 0, -4, 0};
    moveto(10, 10);
    DrawRelativeOutline(dx, dy, 4);
    EXPECT_EQ(CountSetPixels(), 13);
    EXPECT_EQ(getx(), 10);
    EXPECT_EQ(gety(), 14);

    BlankScreen();
    dy[2] = -2.6f;  // rounds to -3: three pixels down, not four
    moveto(10, 10);
    DrawRelativeOutline(dx, dy, 4);
    EXPECT_EQ(CountSetPixels(), 12);
    EXPECT_EQ(gety(), 13);

    BlankScreen();
    moveto(10, 10);
    DrawRelativeOutline(dx, dy, 3);
    EXPECT_EQ(CountSetPixels(), 8);
    EXPECT_EQ(getx(), 14);
    EXPECT_EQ(gety(), 13);

    BlankScreen();
    dx[0] = -0.0f;  // the same pixel as 0
    dy[0] = std::numeric_limits<float>::quiet_NaN();  // the lowest pixel: row 32767 after turning downwards
    moveto(10, 10);
    DrawRelativeOutline(dx, dy, 3);
    EXPECT_EQ(CountSetPixels(), 0);
    EXPECT_EQ(getx(), 14);
    EXPECT_EQ(gety(), 32767);
}

}  // namespace
