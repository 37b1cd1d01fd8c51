// Outlines written from kept pixels: a run of the same short outline at many
// starts, in and across the clip edges, in every style and thickness, sets the
// pixels and ends on the positions that polylinerel gives; a change of outline,
// style or thickness, or one too wide to keep, is drawn as polylinerel draws it.
#include "tests/platform/device_fixture.h"

#include "platform/outline_stamp.h"
#include "platform/screen.h"
#include "tests/support/test_support.h"

#include <random>
#include <string>
#include <vector>

namespace {

// One outline, the settings it is drawn in and the starts it is drawn at.
struct StampCase {
    const char* Name;
    std::vector<int16_t> Dx, Dy;       // offsets after the start, Y downwards
    int16_t Style, Thickness;
    int16_t Left, Top, Right, Bottom;  // viewport, absolute pixels, clipped
};

// The outlines of the symbol plots at size 8 and others the stamp must keep or refuse.
const StampCase StampCases[] = {
    {"square", {0, 8, 0, -8}, {-8, 0, 8, 0}, SOLID_LINE, NORM_WIDTH, 0, 0, 639, 479},
    {"triangle", {4, 4, -8}, {-8, 8, 0}, SOLID_LINE, NORM_WIDTH, 96, 43, 607, 388},
    {"star", {0, 0, -4, 8, -4, -4, 8, -4, 4, -8}, {-8, 4, 0, 0, 0, -4, 8, -4, -4, 8},
     SOLID_LINE, NORM_WIDTH, 96, 43, 607, 388},
    {"thick square", {0, 8, 0, -8}, {-8, 0, 8, 0}, SOLID_LINE, THICK_WIDTH, 50, 60, 300, 200},
    {"dotted cross", {8, -4, -4, 8}, {-8, 4, -4, 8}, DOTTED_LINE, NORM_WIDTH, 10, 10, 200, 300},
    {"dashed thick long", {30, -13, 2, -19}, {5, 40, -45, 0}, DASHED_LINE, THICK_WIDTH, 0, 0, 639, 479},
    {"single point", {0}, {0}, SOLID_LINE, NORM_WIDTH, 0, 0, 639, 479},
    {"sixteen steps", {1, 1, 1, 1, 1, 1, 1, 1, -1, -1, -1, -1, -1, -1, -1, -1},
     {2, 0, -2, 0, 2, 0, -2, 0, 3, 0, -3, 0, 3, 0, -3, 0}, SOLID_LINE, NORM_WIDTH, 0, 0, 639, 479},
    {"seventeen steps", {1, 1, 1, 1, 1, 1, 1, 1, -1, -1, -1, -1, -1, -1, -1, -1, 5},
     {2, 0, -2, 0, 2, 0, -2, 0, 3, 0, -3, 0, 3, 0, -3, 0, 5}, SOLID_LINE, NORM_WIDTH, 0, 0, 639, 479},
    {"wider than kept", {70, -70}, {3, -3}, SOLID_LINE, NORM_WIDTH, 0, 0, 639, 479},
    {"widest kept", {63, -63}, {63, -63}, SOLID_LINE, NORM_WIDTH, 0, 0, 639, 479},
};

// Starts in viewport pixels: inside, on and across every edge, far off and at the 16-bit edge.
std::vector<std::pair<int16_t, int16_t>> Starts(std::mt19937& random, const StampCase& c) {
    const int width = c.Right - c.Left, height = c.Bottom - c.Top;
    std::vector<std::pair<int16_t, int16_t>> starts;
    std::uniform_int_distribution<int> nearX(-80, width + 80), nearY(-80, height + 80);
    for (int i = 0; i < 400; ++i)
        starts.emplace_back(int16_t(nearX(random)), int16_t(nearY(random)));
    for (int edge = -10; edge <= 10; ++edge) {
        starts.emplace_back(int16_t(edge), int16_t(height / 2));
        starts.emplace_back(int16_t(width + edge), int16_t(height / 2));
        starts.emplace_back(int16_t(width / 2), int16_t(edge));
        starts.emplace_back(int16_t(width / 2), int16_t(height + edge));
    }
    starts.emplace_back(int16_t(32767), int16_t(32767));
    starts.emplace_back(int16_t(-32768), int16_t(10));
    starts.emplace_back(int16_t(32760), int16_t(-32760));
    return starts;
}

// Draws the case's outline at every start with draw, in colours that change from start to start.
template <typename Draw>
std::vector<std::pair<int16_t, int16_t>> DrawAtStarts(const StampCase& c,
                                                      const std::vector<std::pair<int16_t, int16_t>>& starts,
                                                      Draw draw) {
    BlankScreen();
    setviewport(c.Left, c.Top, c.Right, c.Bottom, 1);
    setlinestyle(c.Style, 0, c.Thickness);
    std::vector<std::pair<int16_t, int16_t>> ends;
    for (size_t i = 0; i < starts.size(); ++i) {
        setcolor(int16_t(1 + i % 15));
        moveto(starts[i].first, starts[i].second);
        draw(c.Dx.data(), c.Dy.data(), int(c.Dx.size()));
        ends.emplace_back(getx(), gety());
    }
    return ends;
}

class OutlineStampTest : public DeviceTest {
protected:
    void SetUp() override {
        DeviceTest::SetUp();
        ForgetOutlineStamp();
    }
};

TEST_F(OutlineStampTest, RunsOfOneOutlineDrawAsPolylinerel) {
    std::mt19937 random(4242);
    for (const StampCase& c : StampCases) {
        const auto starts = Starts(random, c);
        const auto expectedEnds = DrawAtStarts(c, starts, polylinerel);
        const ScreenCopy expected = CopyScreen();
        const auto ends = DrawAtStarts(c, starts, StampRelativeOutline);
        ASSERT_EQ(ScreenDifferences(expected), "") << c.Name;
        EXPECT_EQ(ends, expectedEnds) << c.Name;
    }
}

// The stamp kept for one outline or style is never written for another: cases one after the
// other, each drawn twice in turn with a change of style between, on the same screen.
TEST_F(OutlineStampTest, ChangesOfOutlineAndStyleDrawAsPolylinerel) {
    std::mt19937 random(77);
    std::uniform_int_distribution<int> pick(0, int(std::size(StampCases)) - 1), place(0, 300);
    std::vector<std::pair<int, int>> steps;  // case, start
    for (int i = 0; i < 2000; ++i)
        steps.emplace_back(pick(random), place(random));
    const int16_t styles[] = {SOLID_LINE, SOLID_LINE, DOTTED_LINE, CENTER_LINE};
    auto drawAll = [&](auto draw) {
        BlankScreen();
        for (size_t i = 0; i < steps.size(); ++i) {
            const StampCase& c = StampCases[steps[i].first];
            setviewport(c.Left, c.Top, c.Right, c.Bottom, 1);
            setlinestyle(styles[i / 7 % 4], 0, i / 11 % 3 == 0 ? THICK_WIDTH : NORM_WIDTH);
            setcolor(int16_t(i % 16));
            moveto(int16_t(steps[i].second), int16_t(steps[i].second * 7 % 400));
            draw(c.Dx.data(), c.Dy.data(), int(c.Dx.size()));
        }
        return std::pair<int16_t, int16_t>(getx(), gety());
    };
    const auto expectedEnd = drawAll(polylinerel);
    const ScreenCopy expected = CopyScreen();
    const auto end = drawAll(StampRelativeOutline);
    ASSERT_EQ(ScreenDifferences(expected), "");
    EXPECT_EQ(end, expectedEnd);
}

// Moves from the points to the starts: none, a symbol's half step, and moves that hold a start
// at the 16-bit edge or carry it across the screen.
const std::pair<int16_t, int16_t> Moves[] = {{0, 0}, {-4, -4}, {5, -3}, {32767, 0}, {-32768, 32767}, {-300, 200}};

// Points given all at once, repeating, crossing the clip and at the 16-bit edge, draw as a
// moveto to each, the move and polylinerel there, and end where the last one ends; so does an
// outline too long to keep, and no point at all leaves the position.
TEST_F(OutlineStampTest, PointsGivenAtOnceDrawAsMovesAndPolylinerelAtEach) {
    std::mt19937 random(1984);
    for (const StampCase& c : StampCases) {
        auto starts = Starts(random, c);
        std::vector<std::pair<int16_t, int16_t>> repeated;
        for (size_t i = 0; i < starts.size(); ++i) {
            repeated.push_back(starts[i]);
            if (i % 3 == 0)
                repeated.push_back(starts[i]);
            if (i % 5 == 0)
                repeated.push_back(starts[i / 2]);
        }
        std::vector<int16_t> xs, ys;
        for (const auto& start : repeated) {
            xs.push_back(start.first);
            ys.push_back(start.second);
        }
        for (int16_t colour : {int16_t(0), int16_t(9)}) {
            auto prepare = [&]() {
                BlankScreen();
                setviewport(c.Left, c.Top, c.Right, c.Bottom, 1);
                setlinestyle(c.Style, 0, c.Thickness);
                setcolor(colour);
                moveto(3, 4);
            };
            for (const auto& [moveX, moveY] : Moves) {
                for (int starts : {int(xs.size()), 1, 0}) {
                    prepare();
                    for (int i = 0; i < starts; ++i) {
                        moveto(xs[size_t(i)], ys[size_t(i)]);
                        moverel(moveX, moveY);
                        polylinerel(c.Dx.data(), c.Dy.data(), int(c.Dx.size()));
                    }
                    const DrawnScreen expected = CopyDrawnScreen();
                    prepare();
                    StampRelativeOutlines(xs.data(), ys.data(), starts, moveX, moveY, c.Dx.data(), c.Dy.data(),
                                          int(c.Dx.size()));
                    ASSERT_EQ(DrawnScreenDifferences(expected), "")
                        << c.Name << ", " << starts << " starts, move " << moveX << ", " << moveY;
                }
            }
        }
    }
}

// Pixels under the box that the outline does not set keep their colours when it is kept.
TEST_F(OutlineStampTest, KeepingAnOutlineLeavesTheScreenAroundIt) {
    for (int y = 0; y < ScreenHeight; ++y)
        for (int x = 0; x < ScreenWidth; ++x)
            Graphics.Pixels[y][x] = uint8_t((x + y) % 16);
    const ScreenCopy background = CopyScreen();
    const StampCase& c = StampCases[0];
    setcolor(14);
    moveto(100, 100);
    polylinerel(c.Dx.data(), c.Dy.data(), int(c.Dx.size()));
    const ScreenCopy expected = CopyScreen();
    RestoreScreen(background);
    moveto(100, 100);
    StampRelativeOutline(c.Dx.data(), c.Dy.data(), int(c.Dx.size()));
    EXPECT_EQ(ScreenDifferences(expected), "");
}

}  // namespace
