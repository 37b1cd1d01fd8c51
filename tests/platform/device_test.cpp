// Start-up and settings of the device: detection, initgraph and closegraph,
// result codes and their messages, viewports, colours, line settings and
// single pixels.
#include "tests/platform/device_fixture.h"

#include "platform/screen.h"
#include "tests/support/test_support.h"

#include <cstring>
#include <string>

namespace {

class DeviceStartTest : public DeviceTest {};

// initgraph starts from a fresh screen with every setting at its start value.
TEST_F(DeviceStartTest, InitgraphStartsAFreshScreenWithTheStartSettings) {
    setviewport(10, 10, 50, 50, 0);
    setcolor(3);
    setlinestyle(DASHED_LINE, 0, THICK_WIDTH);
    settextstyle(DEFAULT_FONT, VERT_DIR, 4);
    settextjustify(RIGHT_TEXT, BOTTOM_TEXT);
    moveto(5, 5);
    lineto(30, 30);
    closegraph();
    EXPECT_EQ(Screens.GraphicsShown, 0);

    int16_t driver = DETECT, mode = 0;
    initgraph(&driver, &mode, "");
    EXPECT_EQ(graphresult(), grOk);
    EXPECT_EQ(driver, VGA);
    EXPECT_EQ(mode, VGAHI);
    EXPECT_EQ(Screens.GraphicsShown, 1);
    EXPECT_EQ(Screens.WindowOpen, 1);
    EXPECT_EQ(CountSetPixels(), 0);
    EXPECT_EQ(getmaxx(), 639);
    EXPECT_EQ(getmaxy(), 479);
    EXPECT_EQ(getcolor(), getmaxcolor());
    EXPECT_EQ(getmaxcolor(), 15);
    EXPECT_EQ(getx(), 0);
    EXPECT_EQ(gety(), 0);
    linesettingstype line;
    getlinesettings(&line);
    EXPECT_EQ(line.linestyle, SOLID_LINE);
    EXPECT_EQ(line.thickness, NORM_WIDTH);
    EXPECT_EQ(textheight("x"), 8);
    EXPECT_EQ(DeviceState.Direction, HORIZ_DIR);
    EXPECT_EQ(DeviceState.HorizontalJustify, LEFT_TEXT);
    EXPECT_EQ(DeviceState.VerticalJustify, TOP_TEXT);
    // The viewport is the whole screen with clipping.
    moveto(-10, 470);
    lineto(700, 470);
    EXPECT_EQ(CountSetPixels(), 640);
    putpixel(639, 479, 2);
    EXPECT_EQ(getpixel(639, 479), 2);
}

// An explicit request for the adapter, or for the monochrome driver the same screen
// serves, starts; other drivers and modes are refused with their codes.
TEST_F(DeviceStartTest, ExplicitDriversAndModesAreCheckedAndFailuresReported) {
    struct Case {
        int16_t Driver, Mode, Result;
    };
    const Case cases[] = {
        {VGA, VGAHI, grOk},       {HERCMONO, 0, grOk},          {VGA, 0, grInvalidMode},
        {HERCMONO, 1, grInvalidMode}, {1, 0, grInvalidDriver}, {42, 2, grInvalidDriver},
        {grNotDetected, 0, grNotDetected}, {-7, 0, grInvalidDriver},
    };
    for (const Case& c : cases) {
        int16_t driver = c.Driver, mode = c.Mode;
        closegraph();
        initgraph(&driver, &mode, "/no/such/directory");
        EXPECT_EQ(graphresult(), c.Result) << c.Driver << " " << c.Mode;
        EXPECT_EQ(driver, c.Result == grOk ? c.Driver : c.Result);
        EXPECT_EQ(Screens.GraphicsShown, c.Result == grOk ? 1 : 0) << c.Driver << " " << c.Mode;
    }
}

// Without a display, detection and start-up fail with grNotDetected, and a retry
// with what the failure left in driver fails the same way.
TEST_F(DeviceStartTest, WithoutADisplayDetectionAndStartFail) {
    closegraph();
    HeadlessSetDetectFails(true);
    int16_t driver = DETECT, mode = 0;
    detectgraph(&driver, &mode);
    EXPECT_EQ(driver, grNotDetected);
    EXPECT_EQ(graphresult(), grNotDetected);
    initgraph(&driver, &mode, "");
    EXPECT_EQ(graphresult(), grNotDetected);
    EXPECT_EQ(Screens.GraphicsShown, 0);

    driver = DETECT;
    initgraph(&driver, &mode, "");
    int16_t code = graphresult();
    EXPECT_EQ(code, grNotDetected);
    EXPECT_NE(std::string(grapherrormsg(code)).find("display"), std::string::npos);
    driver = VGA, mode = VGAHI;
    initgraph(&driver, &mode, "");
    EXPECT_EQ(graphresult(), grNotDetected);

    HeadlessSetDetectFails(false);
    driver = DETECT;
    detectgraph(&driver, &mode);
    EXPECT_EQ(driver, VGA);
    EXPECT_EQ(mode, VGAHI);
}

// Reading the result resets it to 0; a success does not hide an earlier failure before it is read.
TEST_F(DeviceStartTest, ReadingTheResultResetsIt) {
    EXPECT_EQ(graphresult(), grOk);
    setviewport(0, 0, 700, 10, 1);
    setcolor(3);
    EXPECT_EQ(graphresult(), grError);
    EXPECT_EQ(graphresult(), grOk);
}

// Every code has a message of its own; unknown codes a general one.
TEST_F(DeviceStartTest, EveryCodeHasItsOwnMessage) {
    const int16_t codes[] = {grNoInitGraph, grNotDetected, grInvalidDriver, grInvalidMode,
                             grError,       grInvalidFont, grInvalidFontNum};
    std::string seen;
    for (int16_t code : codes) {
        std::string message = grapherrormsg(code);
        EXPECT_FALSE(message.empty());
        EXPECT_EQ(message.find('%'), std::string::npos);
        EXPECT_EQ(seen.find("|" + message + "|"), std::string::npos) << message;
        seen += "|" + message + "|";
    }
    EXPECT_EQ(std::string(grapherrormsg(-99)), "Unknown graphics error");
    EXPECT_EQ(std::string(grapherrormsg(1234)), "Unknown graphics error");
}

// setviewport and clearviewport move to the viewport's (0, 0); coordinates count from its corner.
TEST_F(DeviceStartTest, ViewportsMoveToTheirCornerAndOffsetCoordinates) {
    moveto(33, 44);
    setviewport(100, 50, 199, 149, 1);
    EXPECT_EQ(getx(), 0);
    EXPECT_EQ(gety(), 0);
    putpixel(0, 0, 9);
    EXPECT_EQ(Graphics.Pixels[50][100], 9);
    EXPECT_EQ(getpixel(0, 0), 9);
    putpixel(100, 0, 9);  // outside the viewport: clipped
    EXPECT_EQ(Graphics.Pixels[50][200], 0);
    putpixel(-1, -1, 9);
    EXPECT_EQ(Graphics.Pixels[49][99], 0);
    EXPECT_EQ(getpixel(-100, -50), 0);  // screen (0, 0), outside the viewport, is still read
    EXPECT_EQ(getpixel(-101, 0), 0);    // outside the screen
    EXPECT_EQ(getpixel(32767, -32768), 0);

    setcolor(5);
    setviewport(0, 0, 639, 479, 1);
    for (int16_t y = 0; y < 480; ++y) {
        moveto(0, y);
        lineto(639, y);
    }
    setviewport(10, 20, 12, 21, 1);
    moveto(2, 1);
    clearviewport();
    EXPECT_EQ(getx(), 0);
    EXPECT_EQ(gety(), 0);
    EXPECT_EQ(PixelRegion(9, 19, 13, 22), "55555\n50005\n50005\n55555\n");
}

// A viewport outside the screen or turned inside out is refused and nothing changes.
TEST_F(DeviceStartTest, AnInvalidViewportIsRefusedAndNothingChanges) {
    setviewport(10, 20, 30, 40, 1);
    moveto(5, 6);
    const int16_t invalid[][4] = {
        {-1, 0, 10, 10}, {0, -1, 10, 10}, {0, 0, 640, 10}, {0, 0, 10, 480}, {20, 0, 19, 10}, {0, 20, 10, 19},
    };
    for (const auto& v : invalid) {
        setviewport(v[0], v[1], v[2], v[3], 1);
        EXPECT_EQ(graphresult(), grError) << v[0] << " " << v[1] << " " << v[2] << " " << v[3];
        EXPECT_EQ(getx(), 5);
        EXPECT_EQ(gety(), 6);
        EXPECT_EQ(DeviceState.ViewLeft, 10);
        EXPECT_EQ(DeviceState.ViewBottom, 40);
    }
    setviewport(639, 479, 639, 479, 1);
    EXPECT_EQ(graphresult(), grOk);
    moveto(0, 0);
    lineto(5, 0);
    EXPECT_EQ(CountSetPixels(), 1);
}

// Colours count modulo 16; getcolor gives back what setcolor kept.
TEST_F(DeviceStartTest, ColoursCountModulo16) {
    const int16_t given[] = {0, 7, 15, 16, 17, -1, 255};
    const int16_t kept[] = {0, 7, 15, 0, 1, 15, 15};
    for (size_t i = 0; i < std::size(given); ++i) {
        setcolor(given[i]);
        EXPECT_EQ(getcolor(), kept[i]) << given[i];
    }
    putpixel(3, 3, 18);
    EXPECT_EQ(getpixel(3, 3), 2);
}

// getlinesettings reports what setlinestyle set; a style or thickness the device lacks is refused.
TEST_F(DeviceStartTest, LineSettingsReportWhatWasSet) {
    setlinestyle(USERBIT_LINE, 0xA5A5, THICK_WIDTH);
    linesettingstype line;
    getlinesettings(&line);
    EXPECT_EQ(line.linestyle, USERBIT_LINE);
    EXPECT_EQ(line.upattern, 0xA5A5);
    EXPECT_EQ(line.thickness, THICK_WIDTH);
    EXPECT_EQ(graphresult(), grOk);

    setlinestyle(5, 0, NORM_WIDTH);
    EXPECT_EQ(graphresult(), grError);
    setlinestyle(SOLID_LINE, 0, 2);
    EXPECT_EQ(graphresult(), grError);
    getlinesettings(&line);
    EXPECT_EQ(line.linestyle, USERBIT_LINE);
    EXPECT_EQ(line.thickness, THICK_WIDTH);

    setlinestyle(SOLID_LINE, 0, NORM_WIDTH);
    getlinesettings(&line);
    EXPECT_EQ(line.linestyle, SOLID_LINE);
    EXPECT_EQ(line.upattern, 0);
    EXPECT_EQ(line.thickness, NORM_WIDTH);
}

}  // namespace
