// Shared set-up of the graphics layer tests.
#include "tests/graph/graph_fixture.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

#include "platform/device.h"
#include "platform/headless.h"
#include "platform/screen.h"
#include "tests/support/test_support.h"

void GraphScreen::SetUp() {
    HeadlessSetDetectFails(false);
    InitSEGraphics("", DETECT, 0);
    BlankScreen();
}

void GraphScreen::TearDown() {
    if (WindowTable)
        ShutdownGraphics();
    else if (GraphicsState.Open)
        CloseGraphicsDevice();
    HeadlessSetDetectFails(false);
}

void BlankScreen() { std::memset(&Graphics, 0, sizeof Graphics); }

void ExpectDeviceViewport(int left, int top, int right, int bottom) {
    BlankScreen();
    const int width = right - left, height = bottom - top;
    putpixel(0, 0, 9);
    putpixel(int16_t(width), int16_t(height), 10);
    putpixel(int16_t(width + 1), int16_t(height + 1), 11);
    putpixel(-1, -1, 12);
    EXPECT_EQ(Graphics.Pixels[top][left], 9) << "top-left corner of the device viewport";
    EXPECT_EQ(Graphics.Pixels[bottom][right], 10) << "bottom-right corner of the device viewport";
    EXPECT_EQ(CountSetPixels(), 2) << "pixels outside the device viewport are clipped";
    BlankScreen();
}

std::string OutputOfEndingRun(const std::function<void()>& body) {
    // One file a test, so that tests run side by side never share it.
    const std::string path = ::testing::TempDir() + "graph_ending_run_" +
                             ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".txt";
    std::remove(path.c_str());
    EXPECT_EXIT(
        {
            std::fflush(stdout);
            const int file = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            dup2(file, STDOUT_FILENO);
            close(file);
            body();
            std::fprintf(stderr, "the run returned instead of ending the process\n");
            std::_Exit(99);
        },
        ::testing::ExitedWithCode(0), "");
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}
