// The walk of a tick, label or grid pass on its own: the positions it hands
// out, the single-precision sums they carry, and every way a pass ends,
// including the steps and crossings with which it would never end.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "axes/axes.h"

namespace {

const float NaN = std::numeric_limits<float>::quiet_NaN();
const float Inf = std::numeric_limits<float>::infinity();

struct WalkCase {
    const char* Name;
    float Crossing, Step, Limit;
    bool Upward, FromCrossing;
    int Count;                  // positions handed out
    std::vector<float> Starts;  // the first positions, in order
    float Last;                 // the last position handed out (unused when Count is 0)
};

// Walks a pass to its end, at most MaxPassPositions + 1 steps; gives back every position handed out.
std::vector<float> Walk(PassWalk* walk) {
    std::vector<float> positions;
    for (int32_t n = 0; n <= MaxPassPositions && NextPassPosition(walk); ++n)
        positions.push_back(walk->Position);
    return positions;
}

const WalkCase Cases[] = {
    {"whole steps up to the limit, which is taken", 0, 1, 8, true, false, 8, {1, 2, 3}, 8},
    {"downward from the top", 8, 1, 0, false, false, 8, {7, 6, 5}, 0},
    {"from the crossing itself", 0, 1, 8, true, true, 9, {0, 1, 2}, 8},
    {"the eighth sum of 0.1625 lands above 1.3", 0, 0.1625f, 1.3f, true, false, 7, {0.1625f, 0.325f}, 1.1375f},
    {"the eighth sum of 0.0875 stays below 0.7", 0, 0.0875f, 0.7f, true, false, 8, {0.0875f, 0.175f}, 0.7f - 5.96e-8f},
    {"a step beyond the limit", 0, 9, 8, true, false, 0, {}, 0},
    {"a crossing left of the lower limit walks up through it", -3, 1, 2, true, false, 5, {-2, -1, 0}, 2},
    {"a crossing left of the lower limit walks down nothing", -3, 1, 0, false, false, 0, {}, 0},
    {"sums that overflow the float range end the pass", 0, 1e38f, 3.4e38f, true, false, 3, {1e38f, 2e38f}, 3e38f},
    // Passes that would never end.
    {"step 0", 0, 0, 8, true, false, 0, {}, 0},
    {"step -0", 0, -0.0f, 8, true, false, 0, {}, 0},
    {"negative step", 0, -1, 8, true, false, 0, {}, 0},
    {"tiny negative step", 0, -1e-30f, -8, false, false, 0, {}, 0},
    {"step not a number", 0, NaN, 8, true, false, 0, {}, 0},
    {"infinite step", 0, Inf, 8, true, false, 0, {}, 0},
    {"crossing not a number", NaN, 1, 8, true, false, 0, {}, 0},
    {"infinite crossing", -Inf, 1, 8, true, false, 0, {}, 0},
    {"a step too small to move the position", 1e6f, 1e-3f, 1e6f + 8, true, false, 0, {}, 0},
    {"from the crossing with a step too small to move it", 1e6f, 1e-3f, 1e6f + 8, true, true, 0, {}, 0},
    {"a step that moves too slowly stops at the cap", 0, 1e-30f, 8, true, false, MaxPassPositions, {1e-30f, 2e-30f},
     9.9995477e-27f},
    {"a step that stops moving part way", 0.99999f, 5.9604645e-8f, 2, true, false, 168, {0.99999f + 5.9604645e-8f}, 1},
};

}  // namespace

TEST(PassWalk, PositionsAndEndsOfEveryKindOfPass) {
    for (const WalkCase& c : Cases) {
        SCOPED_TRACE(c.Name);
        PassWalk walk = StartPass(c.Crossing, c.Step, c.Limit, c.Upward, c.FromCrossing);
        const std::vector<float> positions = Walk(&walk);
        ASSERT_EQ(int(positions.size()), c.Count);
        EXPECT_EQ(walk.Count, c.Count);
        for (size_t i = 0; i < c.Starts.size(); ++i) EXPECT_EQ(positions[i], c.Starts[i]) << "position " << i;
        if (c.Count > 0) {
            EXPECT_EQ(positions.back(), c.Last);
        }
        // An ended pass stays ended and leaves its last position alone.
        const float last = walk.Position;
        EXPECT_FALSE(NextPassPosition(&walk));
        EXPECT_FALSE(NextPassPosition(&walk));
        EXPECT_TRUE(walk.Position == last || (std::isnan(last) && std::isnan(walk.Position)));
    }
}

TEST(PassWalk, PositionsAreSummedInSinglePrecision) {
    // Each position is the previous one plus the step, rounded to a float: never crossing + k * step.
    const float crossing = 0.1f, step = 0.1f;
    PassWalk walk = StartPass(crossing, step, 100.0f, true);
    float expected = crossing;
    while (NextPassPosition(&walk)) {
        expected = expected + step;
        ASSERT_EQ(walk.Position, expected) << "position " << walk.Count;
    }
    EXPECT_NE(expected, float(crossing + double(walk.Count) * step));
    // Down the same way, by subtraction.
    walk = StartPass(crossing, step, -100.0f, false);
    expected = crossing;
    while (NextPassPosition(&walk)) {
        expected = expected - step;
        ASSERT_EQ(walk.Position, expected) << "position " << walk.Count;
    }
}

TEST(PassWalk, WalkableStepsArePositiveAndFiniteFromAFiniteCrossing) {
    struct Case {
        float Step, Crossing;
        bool Walkable;
    };
    const Case cases[] = {{1, 0, true},     {1e-45f, 0, true}, {3e38f, -3e38f, true}, {0, 0, false},
                          {-0.0f, 0, false}, {-1, 0, false},   {NaN, 0, false},       {Inf, 0, false},
                          {1, NaN, false},   {1, Inf, false},  {1, -Inf, false}};
    for (const Case& c : cases)
        EXPECT_EQ(IsWalkableStep(c.Step, c.Crossing), c.Walkable) << c.Step << " from " << c.Crossing;
}
