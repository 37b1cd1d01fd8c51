// Runs of lines drawn by one device call: polylineto sets the pixels and ends
// on the position that lineto to each point sets, and polylinerel those of
// linerel by each offset, in any viewport, clip, style and thickness.
#include "tests/platform/device_fixture.h"

#include "platform/screen.h"
#include "tests/support/test_support.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace {

// Device settings a run is drawn in.
struct RunSettings {
    int16_t Left, Top, Right, Bottom, Clip;  // viewport, absolute pixels, and clipping
    int16_t Style, Thickness;
    int16_t Colour;
};

RunSettings RandomSettings(std::mt19937& random, int n) {
    const ScreenArea area = RandomScreenArea(random);
    const int16_t styles[] = {SOLID_LINE, SOLID_LINE, SOLID_LINE, DOTTED_LINE, DASHED_LINE};
    return RunSettings{int16_t(area.Left),
                       int16_t(area.Top),
                       int16_t(area.Right),
                       int16_t(area.Bottom),
                       int16_t(n % 7 != 0),
                       styles[n % 5],
                       n % 6 == 0 ? THICK_WIDTH : NORM_WIDTH,
                       int16_t(1 + n % 15)};
}

void ApplySettings(const RunSettings& s) {
    setviewport(s.Left, s.Top, s.Right, s.Bottom, s.Clip);
    setlinestyle(s.Style, 0, s.Thickness);
    setcolor(s.Colour);
}

// A walk of points: mostly single steps as a dense curve takes them, with jumps near and far.
std::vector<int16_t> RandomWalk(std::mt19937& random, int count, int16_t start) {
    std::vector<int16_t> walk;
    int value = start;
    std::uniform_int_distribution<int> kind(0, 19), step(-1, 1), jump(-300, 300), anywhere(-32768, 32767);
    for (int i = 0; i < count; ++i) {
        int k = kind(random);
        if (k < 15)
            value += step(random);
        else if (k < 19)
            value += jump(random);
        else
            value = anywhere(random);
        value = std::clamp(value, -32768, 32767);
        walk.push_back(int16_t(value));
    }
    return walk;
}

// Draws a run twice, each time on a blank screen in the settings from the position start: by
// the lines one at a time (reference) and by the one call under test. Fails, naming the run,
// when the screens or the end positions differ; answers whether they agreed.
bool ExpectRunDrawnAsItsLines(const RunSettings& settings, int16_t startX, int16_t startY,
                              const std::function<void()>& reference, const std::function<void()>& call,
                              const std::string& run) {
    BlankScreen();
    ApplySettings(settings);
    moveto(startX, startY);
    reference();
    const DrawnScreen expected = CopyDrawnScreen();

    BlankScreen();
    ApplySettings(settings);
    moveto(startX, startY);
    call();
    const std::string differences = DrawnScreenDifferences(expected);
    EXPECT_EQ(differences, "") << run;
    return differences.empty();
}

class PolylineTest : public DeviceTest {};

// Runs longer and shorter than the device's own batches, crossing the clip edges and
// leaving the screen, draw as a moveto and a lineto to each point do, and end on the last point.
TEST_F(PolylineTest, PolylinetoDrawsAsLinetoToEachPoint) {
    std::mt19937 random(5150);
    const int counts[] = {1, 2, 3, 63, 64, 65, 200, 1000};
    for (int n = 0; n < 160; ++n) {
        const RunSettings settings = RandomSettings(random, n);
        const int count = counts[n % 8];
        std::uniform_int_distribution<int> nearX(-20, settings.Right - settings.Left + 20);
        std::uniform_int_distribution<int> nearY(-20, settings.Bottom - settings.Top + 20);
        const int16_t startX = int16_t(nearX(random)), startY = int16_t(nearY(random));
        const std::vector<int16_t> xs = RandomWalk(random, count, startX);
        const std::vector<int16_t> ys = RandomWalk(random, count, startY);
        const bool same = ExpectRunDrawnAsItsLines(
            settings, startX, startY,
            [&] {
                for (int i = 0; i < count; ++i)
                    lineto(xs[i], ys[i]);
            },
            [&] { polylineto(xs.data(), ys.data(), count); },
            "run " + std::to_string(n) + " of " + std::to_string(count) + " points");
        ASSERT_TRUE(same);
    }
}

// Relative runs, with offsets that drive the position into the 16-bit edge, draw as
// linerel by each offset does and end where it ends.
TEST_F(PolylineTest, PolylinerelDrawsAsLinerelByEachOffset) {
    std::mt19937 random(2718);
    const int counts[] = {1, 4, 11, 63, 64, 65, 129, 700};
    for (int n = 0; n < 160; ++n) {
        const RunSettings settings = RandomSettings(random, n);
        const int count = counts[n % 8];
        std::uniform_int_distribution<int> small(-9, 9), large(-32768, 32767), kind(0, 9);
        std::vector<int16_t> dxs, dys;
        for (int i = 0; i < count; ++i) {
            dxs.push_back(int16_t(kind(random) == 0 ? large(random) : small(random)));
            dys.push_back(int16_t(kind(random) == 0 ? large(random) : small(random)));
        }
        const int16_t startX = int16_t(n % 3 == 0 ? 32760 : 40), startY = int16_t(n % 4 == 0 ? -32760 : 30);
        const bool same = ExpectRunDrawnAsItsLines(
            settings, startX, startY,
            [&] {
                for (int i = 0; i < count; ++i)
                    linerel(dxs[i], dys[i]);
            },
            [&] { polylinerel(dxs.data(), dys.data(), count); },
            "run " + std::to_string(n) + " of " + std::to_string(count) + " offsets");
        ASSERT_TRUE(same);
    }
}

// An empty run draws nothing and leaves the current position.
TEST_F(PolylineTest, EmptyRunsChangeNothing) {
    const int16_t none[1] = {0};
    moveto(12, 34);
    polylineto(none, none, 0);
    polylinerel(none, none, 0);
    EXPECT_EQ(getx(), 12);
    EXPECT_EQ(gety(), 34);
    EXPECT_EQ(CountSetPixels(), 0);
}

}  // namespace
