// Lines of the device: the pixels of a line, the same whichever end it starts
// from, and clipping that keeps exactly the unclipped line's pixels inside
// the viewport, checked against a plain reference raster over random lines.
#include "tests/platform/device_fixture.h"

#include "platform/raster.h"
#include "platform/screen.h"
#include "tests/support/test_support.h"

#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace {

// The reference line: every step of the whole line from the end where its longer
// axis (X on a tie) is smallest, the minor offset rounded to nearest with halves
// away from that end, written where it lies inside clip. No clipping arithmetic.
void ReferenceLine(int x0, int y0, int x1, int y1, const ClipRect& clip, uint8_t colour, uint16_t pattern,
                   ScreenCopy& screen) {
    int64_t dx = int64_t(x1) - x0, dy = int64_t(y1) - y0;
    bool majorIsX = std::llabs(dx) >= std::llabs(dy);
    if ((majorIsX && dx < 0) || (!majorIsX && dy < 0)) {
        std::swap(x0, x1);
        std::swap(y0, y1);
        dx = -dx;
        dy = -dy;
    }
    int64_t du = majorIsX ? dx : dy, dv = majorIsX ? dy : dx;
    int64_t adv = std::llabs(dv);
    for (int64_t i = 0; i <= du; ++i) {
        int64_t m = du == 0 ? 0 : (2 * i * adv + du) / (2 * du);
        int64_t v = dv < 0 ? -m : m;
        int64_t x = majorIsX ? x0 + i : x0 + v;
        int64_t y = majorIsX ? y0 + v : y0 + i;
        if (!(pattern & (0x8000u >> (i & 15))))
            continue;
        if (x >= clip.Left && x <= clip.Right && y >= clip.Top && y <= clip.Bottom)
            screen[size_t(y) * ScreenWidth + size_t(x)] = colour;
    }
}

struct Segment {
    int16_t X0, Y0, X1, Y1;
};

// Random end points of several kinds: anywhere in 16 bits, near the screen, near +-32767.
int16_t RandomCoordinate(std::mt19937& random, int kind) {
    switch (kind) {
    case 0:
        return int16_t(std::uniform_int_distribution<int>(-32768, 32767)(random));
    case 1:
        return int16_t(std::uniform_int_distribution<int>(-200, 900)(random));
    case 2:
        return int16_t(std::uniform_int_distribution<int>(32700, 32767)(random) *
                       (std::uniform_int_distribution<int>(0, 1)(random) ? 1 : -1));
    default:
        return int16_t(std::uniform_int_distribution<int>(-40, 680)(random));
    }
}

Segment RandomSegment(std::mt19937& random) {
    std::uniform_int_distribution<int> kind(0, 3);
    return Segment{RandomCoordinate(random, kind(random)), RandomCoordinate(random, kind(random)),
                   RandomCoordinate(random, kind(random)), RandomCoordinate(random, kind(random))};
}

class LineTest : public DeviceTest {};

// Small lines whose pixels are written out: the rounding of the minor offset, halves
// rounded away from the start, and the same pixels from either end.
TEST_F(LineTest, SetsTheBresenhamPixelsFromEitherEnd) {
    struct Case {
        int16_t X0, Y0, X1, Y1;
        const char* Region;  // pixels 0..7 x 0..3
    };
    const Case cases[] = {
        {0, 0, 5, 2, "FF000000\n00FF0000\n0000FF00\n00000000\n"},
        {0, 0, 4, 1, "FF000000\n00FFF000\n00000000\n00000000\n"},
        {2, 0, 2, 3, "00F00000\n00F00000\n00F00000\n00F00000\n"},
        {0, 0, 3, 3, "F0000000\n0F000000\n00F00000\n000F0000\n"},
        {6, 1, 6, 1, "00000000\n000000F0\n00000000\n00000000\n"},
    };
    for (const Case& c : cases) {
        for (int reversed = 0; reversed < 2; ++reversed) {
            BlankScreen();
            if (reversed) {
                moveto(c.X1, c.Y1);
                lineto(c.X0, c.Y0);
            } else {
                moveto(c.X0, c.Y0);
                lineto(c.X1, c.Y1);
            }
            EXPECT_EQ(PixelRegion(0, 0, 7, 3), c.Region) << c.X0 << "," << c.Y0 << " - " << c.X1 << "," << c.Y1
                                                         << (reversed ? " reversed" : "");
        }
    }
    // A rising line is drawn from its left end as well.
    BlankScreen();
    moveto(0, 3);
    lineto(7, 0);
    EXPECT_EQ(PixelRegion(0, 0, 7, 3), "000000FF\n0000FF00\n00FF0000\nFF000000\n");
}

// Random lines in random viewports set exactly the reference's pixels inside the
// viewport, and the same pixels when drawn from the other end.
TEST_F(LineTest, ClippedLinesSetExactlyTheUnclippedLinesPixelsInsideTheViewport) {
    std::mt19937 random(20240601);
    ScreenCopy expected = PlainScreenCopy();
    for (int n = 0; n < 3000; ++n) {
        const ScreenArea area = RandomScreenArea(random);
        int l = area.Left, t = area.Top, r = area.Right, b = area.Bottom;
        if (n % 10 == 0) {
            l = 0, t = 0, r = ScreenWidth - 1, b = ScreenHeight - 1;
        }
        Segment s = RandomSegment(random);
        uint8_t colour = uint8_t(1 + n % 15);
        ClipRect clip{l, t, r, b};
        std::fill(expected.begin(), expected.end(), 0);
        ReferenceLine(l + s.X0, t + s.Y0, l + s.X1, t + s.Y1, clip, colour, 0xFFFF, expected);

        for (int reversed = 0; reversed < 2; ++reversed) {
            BlankScreen();
            setviewport(int16_t(l), int16_t(t), int16_t(r), int16_t(b), 1);
            setcolor(colour);
            moveto(reversed ? s.X1 : s.X0, reversed ? s.Y1 : s.Y0);
            lineto(reversed ? s.X0 : s.X1, reversed ? s.Y0 : s.Y1);
            ASSERT_EQ(ScreenDifferences(expected), "")
                << "line " << n << ": (" << s.X0 << ", " << s.Y0 << ") - (" << s.X1 << ", " << s.Y1 << ") in viewport "
                << l << "," << t << "," << r << "," << b << (reversed ? " reversed" : "");
        }
    }
}

// Lines with an end far outside and the other inside, at every angle, hit the edge exactly.
TEST_F(LineTest, LinesFromFarOutsideEnterAtTheReferencePixels) {
    std::mt19937 random(7);
    ScreenCopy expected = PlainScreenCopy();
    const ClipRect clip{151, 94, 549, 385};
    for (int n = 0; n < 400; ++n) {
        int16_t inX = int16_t(std::uniform_int_distribution<int>(0, 398)(random));
        int16_t inY = int16_t(std::uniform_int_distribution<int>(0, 291)(random));
        Segment far = RandomSegment(random);
        std::fill(expected.begin(), expected.end(), 0);
        ReferenceLine(151 + inX, 94 + inY, 151 + far.X0, 94 + far.Y0, clip, 15, 0xFFFF, expected);
        BlankScreen();
        setviewport(151, 94, 549, 385, 1);
        moveto(inX, inY);
        lineto(far.X0, far.Y0);
        ASSERT_EQ(ScreenDifferences(expected), "") << "(" << inX << ", " << inY << ") - (" << far.X0 << ", " << far.Y0 << ")";
    }
}

// With clipping off, output is clipped to the screen only.
TEST_F(LineTest, WithoutClippingLinesReachTheScreenEdges) {
    ScreenCopy expected = PlainScreenCopy();
    ReferenceLine(100 - 500, 100 - 300, 100 + 900, 100 + 700, ClipRect{0, 0, 639, 479}, 15, 0xFFFF, expected);
    setviewport(100, 100, 200, 200, 0);
    moveto(-500, -300);
    lineto(900, 700);
    EXPECT_EQ(ScreenDifferences(expected), "");
    EXPECT_GT(CountSetPixels(), 400);  // far more than the 101 columns of the viewport
}

// Dotted, centre, dashed and user patterns start at the line's first pixel, whichever
// end is given, and clipping keeps their phase.
TEST_F(LineTest, PatternsRunFromTheLinesStartAndKeepTheirPhaseWhenClipped) {
    std::mt19937 random(99);
    ScreenCopy expected = PlainScreenCopy();
    const uint16_t patterns[] = {0xFFFF, 0xCCCC, 0xFC78, 0xF8F8, 0x8001};
    for (int n = 0; n < 500; ++n) {
        int style = n % 5;
        Segment s = RandomSegment(random);
        const ClipRect clip{64, 48, 575, 431};
        std::fill(expected.begin(), expected.end(), 0);
        ReferenceLine(64 + s.X0, 48 + s.Y0, 64 + s.X1, 48 + s.Y1, clip, 15, patterns[style], expected);
        for (int reversed = 0; reversed < 2; ++reversed) {
            BlankScreen();
            setviewport(64, 48, 575, 431, 1);
            setlinestyle(int16_t(style), 0x8001, NORM_WIDTH);
            moveto(reversed ? s.X1 : s.X0, reversed ? s.Y1 : s.Y0);
            lineto(reversed ? s.X0 : s.X1, reversed ? s.Y0 : s.Y1);
            ASSERT_EQ(ScreenDifferences(expected), "") << "style " << style << " line " << n;
        }
    }
    BlankScreen();
    setviewport(0, 0, 639, 479, 1);
    setlinestyle(DOTTED_LINE, 0, NORM_WIDTH);
    moveto(0, 0);
    lineto(9, 0);
    EXPECT_EQ(PixelRegion(0, 0, 9, 0), "FF00FF00FF\n");
}

// A thick line is three lines side by side across its longer axis.
TEST_F(LineTest, ThickLinesAreThreePixelsWide) {
    setlinestyle(SOLID_LINE, 0, THICK_WIDTH);
    moveto(1, 2);
    lineto(6, 2);
    moveto(3, 5);
    lineto(3, 7);
    EXPECT_EQ(PixelRegion(0, 0, 7, 8),
              "00000000\n"
              "0FFFFFF0\n"
              "0FFFFFF0\n"
              "0FFFFFF0\n"
              "00000000\n"
              "00FFF000\n"
              "00FFF000\n"
              "00FFF000\n"
              "00000000\n");
}

// lineto and linerel end at the target, moveto and moverel only move; relative moves
// stop at the 16-bit edge instead of wrapping round.
TEST_F(LineTest, TheCurrentPositionFollowsTheLinesAndSaturates) {
    moveto(10, 20);
    lineto(30, 25);
    EXPECT_EQ(getx(), 30);
    EXPECT_EQ(gety(), 25);
    linerel(-5, 5);
    EXPECT_EQ(getx(), 25);
    EXPECT_EQ(gety(), 30);
    EXPECT_EQ(Graphics.Pixels[30][25], 15);
    moverel(3, -4);
    EXPECT_EQ(getx(), 28);
    EXPECT_EQ(gety(), 26);
    EXPECT_EQ(Graphics.Pixels[26][28], 0);

    moveto(32000, -32000);
    moverel(32000, -32000);
    EXPECT_EQ(getx(), 32767);
    EXPECT_EQ(gety(), -32768);
    linerel(-32768, 32767);
    EXPECT_EQ(getx(), -1);
    EXPECT_EQ(gety(), -1);
}

}  // namespace
