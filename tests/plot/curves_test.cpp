// What line plots and symbol plots share: the caller's arrays are only read,
// the window, the viewport and the mapping are as before, the two copies are
// released, and a count or a copy that fails ends with the out-of-memory report.
#include <string>
#include <vector>

#include "platform/far_heap.h"
#include "plot/plot.h"
#include "tests/plot/plot_fixture.h"
#include "tests/support/run_in_child.h"

namespace {

// ---- Records ------------------------------------------------------------

enum class Curve { Lines, Symbols };

struct CurveCase {
    const char* Name;
    Curve Kind;
};

const CurveCase Curves[] = {{"lines", Curve::Lines}, {"symbols", Curve::Symbols}};

// ---- Operations ---------------------------------------------------------

// Draws the curve of the kind in colour 14 (solid lines, star symbols).
void DrawCurve(Curve kind, const float* x, const float* y, int16_t n) {
    if (kind == Curve::Lines)
        PlotLines(x, y, n, 14, 0);
    else
        PlotSymbols(x, y, n, 14, 5);
}

using PlotCurvesTest = PlotScreen;

// The caller's arrays are only read, the window's record is as before, both
// copies are released, and viewport and mapping are the window's again.
TEST_F(PlotCurvesTest, LeavesArraysWindowAndMappingAsTheyWere) {
    for (const CurveCase& curve : Curves) {
        SCOPED_TRACE(curve.Name);
        std::vector<float> x = {-20, 0, 100, 479, 600, 3e38f};
        std::vector<float> y = {5, 359, -7, 1000, 20, -3e38f};
        const std::vector<float> xBefore = x, yBefore = y;
        PlaceFramedWindow();
        const PlotWindow windowBefore = WindowTable[1];
        const long blocksBefore = FarHeapBlocksInUse();

        DrawCurve(curve.Kind, x.data(), y.data(), int16_t(x.size()));

        EXPECT_EQ(x, xBefore);
        EXPECT_EQ(y, yBefore);
        EXPECT_EQ(std::memcmp(&WindowTable[1], &windowBefore, sizeof windowBefore), 0);
        EXPECT_TRUE(MappingIsTheWindows());
        EXPECT_EQ(FarHeapBlocksInUse(), blocksBefore);
        EXPECT_EQ(CurrentWindowIndex, 1);

        // Device coordinates count from the window's corner again, not the plot area's.
        BlankScreen();
        putpixel(0, 0, 9);
        EXPECT_EQ(Graphics.Pixels[0][0], 9);
        EXPECT_EQ(FindPixelBox().Count, 1);
    }
}

// No points (or a negative count), or a copy the heap refuses: the out-of-memory report ends the
// program with status 0 and exactly its message on standard output.
TEST_F(PlotCurvesTest, NoPointsOrNoMemoryEndsWithTheOutOfMemoryReport) {
    const float x[] = {1, 2};
    const float y[] = {1, 2};
    struct Case {
        const char* name;
        int16_t n;
        long refusedRequest;  // 0: none, 1: the X copy, 2: the Y copy
    };
    const Case cases[] = {{"zero", 0, 0}, {"negative", -1, 0}, {"x_copy", 2, 1}, {"y_copy", 2, 2}};
    for (const CurveCase& curve : Curves)
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(curve.Name) + " " + c.name);
            const ChildOutcome child = RunInChild([&] {
                PlaceFramedWindow();
                FarHeapFailRequest(c.refusedRequest);
                DrawCurve(curve.Kind, x, y, c.n);
            });
            EXPECT_FALSE(child.Returned);
            EXPECT_EQ(child.ExitCode, 0);
            EXPECT_EQ(child.Output, "TC006 error: OUT OF MEMORY\n");
        }
}

}  // namespace
