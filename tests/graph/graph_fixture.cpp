// Shared set-up of the graphics layer tests.
#include "tests/graph/graph_fixture.h"


#include "platform/device.h"
#include "platform/headless.h"
#include "platform/screen.h"
#include "tests/support/run_in_child.h"
#include "tests/support/test_support.h"

void GraphScreen::SetUp() {
    // Cleared here and again in TearDown, so a test that sets the flag cannot affect the next one.
    HeadlessSetDetectFails(false);
    InitSEGraphics("", DETECT, 0);
    BlankScreen();
}

void GraphScreen::TearDown() {
    // A test may have ended graphics itself; with no window table and no open device, nothing is
    // closed.
    if (WindowTable)
        ShutdownGraphics();
    else if (GraphicsState.Open)
        CloseGraphicsDevice();
    HeadlessSetDetectFails(false);
}

void ExpectDeviceViewport(int left, int top, int right, int bottom) {
    BlankScreen();
    // Offsets of the last inside pixel, not sizes: 100, 100, 200, 150 gives 100 and 50, landing on
    // Pixels[150][200].
    const int width = right - left, height = bottom - top;
    putpixel(0, 0, 9);
    putpixel(int16_t(width), int16_t(height), 10);
    putpixel(int16_t(width + 1), int16_t(height + 1), 11);
    putpixel(-1, -1, 12);
    EXPECT_EQ(Graphics.Pixels[top][left], 9) << "top-left corner of the device viewport";
    EXPECT_EQ(Graphics.Pixels[bottom][right], 10) << "bottom-right corner of the device viewport";
    // The viewport needs two distinct corners, since on a single pixel colour 10 would overwrite
    // 9.
    EXPECT_EQ(CountSetPixels(), 2) << "pixels outside the device viewport are clipped";
    BlankScreen();
}

std::string OutputOfEndingRun(const std::function<void()>& body) {
    const ChildOutcome child = RunInChild(body);
    // These checks don't stop the test, so the output is returned even after a failure.
    EXPECT_FALSE(child.Returned) << "the run returned instead of ending the process";
    EXPECT_EQ(child.ExitCode, 0);
    EXPECT_EQ(child.Errors, "");
    return child.Output;
}
