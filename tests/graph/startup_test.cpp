// Graphics start-up and shutdown: the twelve default layouts, the standing
// settings, the shutdown, the float arrays and the fatal reports.
#include <cmath>
#include <cstdio>
#include <cstdint>
#include <cstring>
#include <string>

#include "graph/graph.h"
#include "platform/bios.h"
#include "platform/device.h"
#include "platform/far_heap.h"
#include "platform/headless.h"
#include "platform/screen.h"
#include "tests/graph/graph_fixture.h"
#include "tests/support/run_in_child.h"

namespace {

using GraphStartupTest = GraphScreen;

// One expected row per default window. The index picks the record in WindowTable, so the tests
// don't depend on the order of the rows.
struct DefaultLayout {
    int index;
    float margins[4];  // left, bottom, right, top as stored
    float plotWorldHigh;
    // The edges are fractions of the last pixel numbers, 639 and 479, rounded. Window 1 spans 0.1
    // to 0.9: 63.9, 47.9, 575.1 and 431.1 give 64, 48, 575, 431.
    PixelRect viewport;
    // The viewport moved in by each margin times its width or height, rounded to whole pixels. In
    // window 3 the height is 235 - 5 = 230, so the top margin 0.14 takes 32 pixels (5 + 32 = 37)
    // and the bottom margin 0.17 takes 39 (235 - 39 = 196). Swapping bottom and top in the margins
    // would shift both edges.
    PixelRect plotArea;
};

// The default layouts on the 640x480 screen.
const DefaultLayout DefaultLayouts[] = {
    {0, {0.17f, 0.12f, 0.05f, 0.12f}, 1000, {64, 48, 575, 431}, {151, 94, 549, 385}},
    {1, {0.17f, 0.12f, 0.05f, 0.12f}, 1000, {64, 48, 575, 431}, {151, 94, 549, 385}},
    {2, {0.17f, 0.12f, 0.05f, 0.12f}, 1000, {6, 5, 633, 474}, {113, 61, 602, 418}},
    {3, {0.17f, 0.17f, 0.05f, 0.14f}, 1000, {6, 5, 633, 235}, {113, 37, 602, 196}},
    {4, {0.17f, 0.17f, 0.05f, 0.14f}, 1000, {6, 240, 633, 474}, {113, 273, 602, 434}},
    {5, {0.21f, 0.14f, 0.06f, 0.14f}, 1000, {6, 5, 313, 474}, {70, 71, 295, 408}},
    {6, {0.21f, 0.14f, 0.06f, 0.14f}, 1000, {320, 5, 633, 474}, {386, 71, 614, 408}},
    {7, {0.21f, 0.18f, 0.06f, 0.18f}, 1000, {1, 5, 313, 235}, {67, 46, 294, 194}},
    {8, {0.21f, 0.18f, 0.06f, 0.18f}, 1000, {320, 5, 633, 235}, {386, 46, 614, 194}},
    {9, {0.21f, 0.18f, 0.06f, 0.18f}, 1000, {1, 240, 313, 474}, {67, 282, 294, 432}},
    {10, {0.21f, 0.18f, 0.06f, 0.18f}, 1000, {320, 240, 633, 474}, {386, 282, 614, 432}},
    {11, {0.166f, 0.166f, 0.166f, 0.166f}, 100, {6, 5, 633, 474}, {110, 83, 529, 396}},
};

// Puts the edges in the order left, top, right, bottom, so a failed comparison prints the whole
// rectangle instead of one number.
std::string Text(const PixelRect& r) {
    return std::to_string(r.Left) + ", " + std::to_string(r.Top) + ", " + std::to_string(r.Right) + ", " +
           std::to_string(r.Bottom);
}

TEST_F(GraphStartupTest, DefaultLayoutsGiveTheirPixelRectangles) {
    // An assertion that stops the test, because the loop below reads through this pointer.
    ASSERT_NE(WindowTable, nullptr);
    for (const DefaultLayout& layout : DefaultLayouts) {
        SCOPED_TRACE("window " + std::to_string(layout.index));
        const PlotWindow& window = WindowTable[layout.index];
        EXPECT_EQ(Text(window.Viewport), Text(layout.viewport));
        EXPECT_EQ(Text(window.PlotArea), Text(layout.plotArea));
        for (int k = 0; k < 4; ++k)
            EXPECT_EQ(window.Margins[k], layout.margins[k]) << "margin " << k;
    }
}

// Windows 0 to 10 keep the WindowWorld derived with the first margins and
// all-zero bounds; window 11 had its scale set to 0..100.
TEST_F(GraphStartupTest, DefaultLayoutsHoldTheirWorldRectangles) {
    for (const DefaultLayout& layout : DefaultLayouts) {
        SCOPED_TRACE("window " + std::to_string(layout.index));
        const PlotWindow& window = WindowTable[layout.index];
        const float high = layout.plotWorldHigh;
        EXPECT_EQ(window.PlotWorld.X1, 0.0f);
        EXPECT_EQ(window.PlotWorld.Y1, 0.0f);
        EXPECT_EQ(window.PlotWorld.X2, high);
        EXPECT_EQ(window.PlotWorld.Y2, high);
        // A margin of 0.166 on each side leaves 0.668 of the window for the plot, so the window
        // reaches 0.166 / 0.668 = 0.2485 of the plot span past each end: 248.50 for a span of
        // 1000, 24.85 for 100. Windows 0 to 10 don't follow their own margins here; 0.17 and 0.05
        // would put the left edge near -217.9.
        const double low = layout.index == 11 ? -24.85 : -248.50;
        const double top = layout.index == 11 ? 124.85 : 1248.50;
        // Must exceed the rounding of the constants above: the exact edge is about -248.503, which
        // is 0.003 away from -248.50.
        const double tolerance = layout.index == 11 ? 0.0005 : 0.005;
        EXPECT_NEAR(window.WindowWorld.X1, low, tolerance);
        EXPECT_NEAR(window.WindowWorld.Y1, low, tolerance);
        EXPECT_NEAR(window.WindowWorld.X2, top, tolerance);
        EXPECT_NEAR(window.WindowWorld.Y2, top, tolerance);
        // The bounds are stored as low X, low Y, high X, high Y. Placing a window sets PlotWorld
        // but not the bounds; SetPlotScale fills them, which is why a window can have a PlotWorld
        // of 0..1000 and bounds of zero.
        const float bound = layout.index == 11 ? 100.0f : 0.0f;
        EXPECT_EQ(window.PlotBounds[0], 0.0f);
        EXPECT_EQ(window.PlotBounds[1], 0.0f);
        EXPECT_EQ(window.PlotBounds[2], bound);
        EXPECT_EQ(window.PlotBounds[3], bound);
        EXPECT_EQ(window.AxisCrossX, 0.0f);
        EXPECT_EQ(window.AxisCrossY, 0.0f);
        EXPECT_EQ(window.LabelStepX, 0.0f);
        EXPECT_EQ(window.LabelStepY, 0.0f);
        EXPECT_EQ(window.TickStepX, 0.0f);
        EXPECT_EQ(window.TickStepY, 0.0f);
    }
}

// The layouts are defined without the device: its viewport stays the whole
// screen that initgraph set, and the mapping stays as it was.
TEST(GraphStartup, StartUpLeavesDeviceViewportAndMappingAlone) {
    // There is no fixture in this test, so it makes detection succeed by itself and has to close
    // the device at its end.
    HeadlessSetDetectFails(false);
    // Six different values, none of them a likely result of start-up, so that a write to any field
    // or a swap of two fields shows.
    CurrentMapping = CurrentMappingRecord{1.5f, 2.5f, 3.5f, 4.5f, 17, 19};
    InitSEGraphics("", DETECT, 0);
    // Placing a window by fractions makes it current even while the layouts are being defined, so
    // this checks that start-up ends on window 0 and not on the layout placed last.
    EXPECT_EQ(CurrentWindowIndex, 0);
    EXPECT_EQ(GraphicsState.Open, 1);
    EXPECT_EQ(GraphicsState.DefiningLayouts, 0);
    EXPECT_EQ(CurrentMapping.OriginX, 1.5f);
    EXPECT_EQ(CurrentMapping.OriginY, 2.5f);
    EXPECT_EQ(CurrentMapping.ScaleX, 3.5f);
    EXPECT_EQ(CurrentMapping.ScaleY, 4.5f);
    EXPECT_EQ(CurrentMapping.ViewportWidth, 17);
    EXPECT_EQ(CurrentMapping.ViewportHeight, 19);
    ExpectDeviceViewport(0, 0, 639, 479);
    ShutdownGraphics();
}

TEST_F(GraphStartupTest, StandingSettingsAfterStartUp) {
    // The -1 values show that GetTextSize really writes all three results.
    int16_t font = -1, direction = -1, size = -1;
    GetTextSize(&font, &direction, &size);
    EXPECT_EQ(font, 0);
    EXPECT_EQ(direction, 0);
    EXPECT_EQ(size, 1);
    linesettingstype line{};
    getlinesettings(&line);
    EXPECT_EQ(line.linestyle, SOLID_LINE);
    EXPECT_EQ(line.thickness, NORM_WIDTH);
    EXPECT_EQ(getcolor(), getmaxcolor());
}

// GetTextSize is called while the device is closed, so its answer has to come from kept settings.
// Opening the device again is what resets them, as CloseAndOpenRestoresTheStandingSettings checks.
TEST_F(GraphStartupTest, TextSettingsAreKeptAndSurviveShutdown) {
    SetTextSize(0, 1, 2);
    ShutdownGraphics();
    int16_t font = -1, direction = -1, size = -1;
    GetTextSize(&font, &direction, &size);
    EXPECT_EQ(font, 0);
    EXPECT_EQ(direction, 1);
    EXPECT_EQ(size, 2);
}

TEST_F(GraphStartupTest, ShutdownReleasesTheTableAndClosesTheDevice) {
    // An index other than 0 is needed to tell a kept index from one that was reset.
    SelectWindow(5);
    const long blocks = FarHeapBlocksInUse();
    ShutdownGraphics();
    EXPECT_EQ(WindowTable, nullptr);
    EXPECT_EQ(GraphicsState.Open, 0);
    // All window records share a single far heap block, so the count drops by exactly one.
    EXPECT_EQ(FarHeapBlocksInUse(), blocks - 1);
    EXPECT_EQ(CurrentWindowIndex, 5) << "the current index survives a shutdown";
}

// Whatever was changed before a shutdown is gone after the next start-up.
TEST_F(GraphStartupTest, NextStartUpBeginsFromTheDefaults) {
    SetWindowPixelViewport(10, 20, 30, 40, 1);
    SetPlotAreaMargins(1, 0, 0, 0, 0);
    SetPlotScale(-5, -5, 5, 5);
    SetAxisCrossing(3, 4);
    WindowTable[1].TickStepX = 7;
    ShutdownGraphics();
    InitSEGraphics("", DETECT, 0);
    // The reference is taken after the new start-up, because the shutdown releases the table and a
    // reference from before it would dangle.
    const PlotWindow& window = WindowTable[1];
    EXPECT_EQ(Text(window.Viewport), "64, 48, 575, 431");
    EXPECT_EQ(Text(window.PlotArea), "151, 94, 549, 385");
    EXPECT_EQ(window.PlotWorld.X2, 1000.0f);
    EXPECT_EQ(window.PlotBounds[2], 0.0f);
    EXPECT_EQ(window.AxisCrossX, 0.0f);
    EXPECT_EQ(window.TickStepX, 0.0f);
    EXPECT_EQ(CurrentWindowIndex, 0);
}

// Starting up again without a shutdown keeps one table, not two.
TEST_F(GraphStartupTest, StartUpAgainWhileOpenKeepsOneTable) {
    const long blocks = FarHeapBlocksInUse();
    // A mark in the old records. An equal block count would also result if start-up left the table
    // untouched; the mark reading 0 afterwards proves that the records were made anew.
    WindowTable[3].AxisCrossX = 9;
    InitSEGraphics("", DETECT, 0);
    EXPECT_EQ(FarHeapBlocksInUse(), blocks);
    EXPECT_EQ(WindowTable[3].AxisCrossX, 0.0f);
}

// While the device is open, opening it again runs no initgraph and changes
// none of the line, justification or text settings.
TEST_F(GraphStartupTest, OpeningAgainWhileOpenChangesNothing) {
    // Each setting here differs from its start-up value, so a second initgraph or a reset of the
    // standing settings would change at least one of the checks below.
    setviewport(100, 200, 300, 400, 1);
    setlinestyle(SOLID_LINE, 0, 3);
    setcolor(4);
    SetTextSize(0, 1, 2);
    OpenGraphicsDevice("", DETECT, 0);
    linesettingstype line{};
    getlinesettings(&line);
    EXPECT_EQ(line.thickness, 3);
    EXPECT_EQ(getcolor(), 4);
    int16_t font = -1, direction = -1, size = -1;
    GetTextSize(&font, &direction, &size);
    EXPECT_EQ(direction, 1);
    EXPECT_EQ(size, 2);
    ExpectDeviceViewport(100, 200, 300, 400);
}

// The device is closed and opened again with the standing settings.
TEST_F(GraphStartupTest, CloseAndOpenRestoresTheStandingSettings) {
    setlinestyle(SOLID_LINE, 0, 3);
    SetTextSize(0, 1, 2);
    CloseGraphicsDevice();
    EXPECT_EQ(GraphicsState.Open, 0);
    // The same call as in the test above, but with the device closed, so this time it does set
    // thickness, direction and size back.
    OpenGraphicsDevice("", DETECT, 0);
    EXPECT_EQ(GraphicsState.Open, 1);
    linesettingstype line{};
    getlinesettings(&line);
    EXPECT_EQ(line.thickness, NORM_WIDTH);
    int16_t font = -1, direction = -1, size = -1;
    GetTextSize(&font, &direction, &size);
    EXPECT_EQ(direction, 0);
    EXPECT_EQ(size, 1);
}

TEST_F(GraphStartupTest, DetectedDriverLeavesTheBiosVideoModeAlone) {
    ShutdownGraphics();
    // Written after the shutdown and just before start-up, so the value read back depends on
    // start-up alone.
    PokeBiosByte(BiosVideoModeAddress, 3);
    InitSEGraphics("", DETECT, 0);
    EXPECT_EQ(PeekBiosByte(BiosVideoModeAddress), 3);
}

// The monochrome driver sets the BIOS video mode byte to 6 and starts as usual.
TEST_F(GraphStartupTest, MonochromeDriverWritesTheBiosVideoMode) {
    ShutdownGraphics();
    PokeBiosByte(BiosVideoModeAddress, 3);
    InitSEGraphics("", HERCMONO, 0);
    EXPECT_EQ(PeekBiosByte(BiosVideoModeAddress), 6);
    EXPECT_EQ(GraphicsState.Open, 1);
    ASSERT_NE(WindowTable, nullptr);
    EXPECT_EQ(WindowTable[1].Viewport.Right, 575);
    // Clears the byte so that the 6 doesn't stay behind after this test.
    PokeBiosByte(BiosVideoModeAddress, 0);
}

TEST_F(GraphStartupTest, AllocWindowTableGivesZeroedRecords) {
    const long blocks = FarHeapBlocksInUse();
    AllocWindowTable(3);
    EXPECT_EQ(FarHeapBlocksInUse(), blocks) << "the old table is released";
    const PlotWindow zero{};
    // The argument of AllocWindowTable is the highest index, not a count: 3 gives the four records
    // 0 to 3, hence the inclusive loop.
    for (int i = 0; i <= 3; ++i)
        EXPECT_EQ(std::memcmp(&WindowTable[i], &zero, sizeof zero), 0) << "record " << i;
}

// ---- Float arrays ----

struct FloatArrayCase {
    int32_t count;
    bool given;
};

// A float takes 4 bytes, so 16383 floats need 65532 bytes and fit, while 16384 need 65536 and are
// refused. The count 1073741824 times 4 is 2^32, which wraps to 0 in 32 bits, so a limit checked
// on a wrapped product would let it through. Zero and negative counts are refused too.
TEST(GraphFloatArrays, ArraysUpTo65535BytesAreGivenZeroed) {
    const FloatArrayCase cases[] = {
        {1, true},      {16000, true},  {16383, true},     {16384, false},
        {0, false},     {-1, false},    {-16000, false},   {INT32_MAX, false},
        {INT32_MIN, false}, {1073741824, false},
    };
    for (const FloatArrayCase& c : cases) {
        SCOPED_TRACE("count " + std::to_string(c.count));
        const long blocks = FarHeapBlocksInUse();
        float* array = AllocFloatArray(c.count);
        EXPECT_EQ(array != nullptr, c.given);
        if (array) {
            EXPECT_EQ(FarHeapBlocksInUse(), blocks + 1);
            bool allZero = true;
            for (int32_t i = 0; i < c.count; ++i)
                allZero = allZero && array[i] == 0.0f;
            EXPECT_TRUE(allZero);
            // Writes the last element, so that the far end of the array is used as well as read.
            array[c.count - 1] = 1.0f;
        }
        // For the refused counts this passes null, which has to leave the block count unchanged.
        FreeFloatArray(array);
        EXPECT_EQ(FarHeapBlocksInUse(), blocks);
    }
}

TEST(GraphFloatArrays, RefusedRequestGivesNull) {
    FarHeapFailRequest(1);
    EXPECT_EQ(AllocFloatArray(10), nullptr);
    // Switches the forced failure off so that it can't reach a later test.
    FarHeapFailRequest(0);
}

// An array that was given, and every code but the out-of-memory one, return
// without a word; the caller's value is untouched and nothing is allocated.
TEST(GraphFloatArrays, RequireMemoryReturnsForAnArray) {
    // Runs in a child because RequireMemory and ReportOutOfMemory can end the process. The codes
    // surround -20, the one that is fatal: its neighbours -19 and -21, its positive twin 20 and
    // both ends of the int16_t range.
    const ChildOutcome child = RunInChild([] {
        float value = 2.5f;
        const long blocks = FarHeapBlocksInUse();
        RequireMemory(&value);
        for (int16_t code : {-1, 0, 1, -19, -21, 20, INT16_MIN, INT16_MAX})
            ReportOutOfMemory(code);
        // The child reports a changed state on its error stream, and the parent's check for empty
        // Errors turns that into a failure.
        if (value != 2.5f || FarHeapBlocksInUse() != blocks)
            std::fputs("state changed\n", stderr);
    });
    EXPECT_TRUE(child.Returned);
    EXPECT_EQ(child.ExitCode, ReturnedExitCode);
    EXPECT_EQ(child.Output, "");
    EXPECT_EQ(child.Errors, "");
}

// ---- Fatal reports ----

using GraphFatalReportTest = GraphScreen;

TEST_F(GraphFatalReportTest, NoDisplayEndsWithTheGraphicsErrorText) {
    const std::string output = OutputOfEndingRun([] {
        // With the device still open, no initgraph would run and the failure set up here would
        // never occur.
        ShutdownGraphics();
        HeadlessSetDetectFails(true);
        InitSEGraphics("", DETECT, 0);
    });
    const std::string message = grapherrormsg(grNotDetected);
    // The expected text is built from the same message, so an empty one would otherwise pass
    // unnoticed.
    EXPECT_FALSE(message.empty());
    EXPECT_EQ(output, "Graphics error: " + message + "\nTerminating Program");
}

// A mode the adapter lacks fails at the first initgraph and at the retry;
// the report gives the retry's result.
TEST_F(GraphFatalReportTest, RefusedModeEndsAfterTheRetry) {
    const std::string output = OutputOfEndingRun([] {
        ShutdownGraphics();
        InitSEGraphics("", VGA, 5);
    });
    EXPECT_EQ(output, std::string("Graphics error: ") + grapherrormsg(grInvalidMode) + "\nTerminating Program");
}

TEST_F(GraphFatalReportTest, FailedCheckEndsWithTheMessageOfItsCode) {
    // The code is handed in directly with no graphics call having failed, so the text must follow
    // the argument.
    const std::string output = OutputOfEndingRun([] { CheckGraphicsResult(grInvalidMode); });
    EXPECT_EQ(output, std::string("Graphics error: ") + grapherrormsg(grInvalidMode) + "\nTerminating Program");
}

// A successful check returns without a word and leaves graphics mode, the
// device and the screen as they were.
TEST_F(GraphFatalReportTest, SuccessfulCheckReturns) {
    // The first half uses a child to see that nothing is printed and that the call returns; the
    // second half repeats the call in this process, where the device and the screen can be
    // inspected.
    const ChildOutcome child = RunInChild([] { CheckGraphicsResult(grOk); });
    EXPECT_TRUE(child.Returned);
    EXPECT_EQ(child.ExitCode, ReturnedExitCode);
    EXPECT_EQ(child.Output, "");
    EXPECT_EQ(child.Errors, "");

    // One lit pixel, so that clearing the screen would show up as a difference from the copy.
    putpixel(3, 4, 9);
    const ScreenCopy before = CopyScreen();
    CheckGraphicsResult(grOk);
    EXPECT_EQ(GraphicsState.Open, 1);
    EXPECT_EQ(Screens.GraphicsShown, 1);
    EXPECT_NE(WindowTable, nullptr);
    EXPECT_EQ(graphresult(), grOk);
    EXPECT_EQ(ScreenDifferences(before), "");
}

// A text style the device does not have is fatal.
TEST_F(GraphFatalReportTest, UnknownTextStyleIsFatal) {
    const std::string output = OutputOfEndingRun([] { SetTextSize(7, 0, 1); });
    // rfind with start position 0 can only match at the beginning, so this tests the prefix.
    // Together with the next two checks it requires some message between the fixed parts without
    // fixing its wording.
    EXPECT_EQ(output.rfind("Graphics error: ", 0), 0u) << output;
    EXPECT_NE(output, "Graphics error: \nTerminating Program");
    EXPECT_EQ(output.substr(output.size() - std::strlen("\nTerminating Program")), "\nTerminating Program");
}

TEST_F(GraphFatalReportTest, WindowTableShortOfMemoryEndsWithItsText) {
    const std::string output = OutputOfEndingRun([] {
        FarHeapFailRequest(1);
        InitSEGraphics("", DETECT, 0);
    });
    // The number is the highest window index, 11, though the table holds twelve windows. Unlike
    // the graphics errors, this report has no "Terminating Program" line.
    EXPECT_EQ(output, "InitSEGraphics INSUFFICIENT MEMORY FOR 11 windows \n");
}

TEST_F(GraphFatalReportTest, NullMemoryEndsWithTheOutOfMemoryText) {
    // 16384 floats are just over the size limit, so AllocFloatArray gives null without a forced
    // failure. Code -20 passed directly must end with the same text.
    EXPECT_EQ(OutputOfEndingRun([] { RequireMemory(AllocFloatArray(16384)); }), "TC006 error: OUT OF MEMORY\n");
    EXPECT_EQ(OutputOfEndingRun([] { ReportOutOfMemory(-20); }), "TC006 error: OUT OF MEMORY\n");
}

}  // namespace
