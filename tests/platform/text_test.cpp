// Text of the device: where each justification puts horizontal and vertical
// text, the quarter turn of vertical text, whole-multiple scaling, clipping
// at the viewport, the current position after outtext, and refused styles.
#include "tests/platform/device_fixture.h"

#include "platform/screen.h"
#include "tests/support/test_support.h"

#include <string>

namespace {

constexpr const char* ThreeBlocks = "\xDB\xDB\xDB";  // three full blocks of code page 437

class TextTest : public DeviceTest {};

// Three full blocks at size 2 (48 x 16 pixels) on the point (100, 100) of a viewport at (20, 10).
TEST_F(TextTest, EachJustificationPlacesTheTextAsDefinedInBothDirections) {
    struct Case {
        int16_t Direction, Horizontal, Vertical;
        PixelBox Expected;  // absolute pixels
    };
    const Case cases[] = {
        {HORIZ_DIR, LEFT_TEXT, TOP_TEXT, {120, 110, 167, 125, 768}},
        {HORIZ_DIR, LEFT_TEXT, CENTER_TEXT, {120, 102, 167, 117, 768}},
        {HORIZ_DIR, LEFT_TEXT, BOTTOM_TEXT, {120, 95, 167, 110, 768}},
        {HORIZ_DIR, CENTER_TEXT, TOP_TEXT, {96, 110, 143, 125, 768}},
        {HORIZ_DIR, RIGHT_TEXT, TOP_TEXT, {73, 110, 120, 125, 768}},
        {HORIZ_DIR, RIGHT_TEXT, BOTTOM_TEXT, {73, 95, 120, 110, 768}},
        {HORIZ_DIR, CENTER_TEXT, CENTER_TEXT, {96, 102, 143, 117, 768}},
        {VERT_DIR, LEFT_TEXT, TOP_TEXT, {120, 110, 135, 157, 768}},
        {VERT_DIR, LEFT_TEXT, CENTER_TEXT, {120, 86, 135, 133, 768}},
        {VERT_DIR, LEFT_TEXT, BOTTOM_TEXT, {120, 63, 135, 110, 768}},
        {VERT_DIR, CENTER_TEXT, TOP_TEXT, {112, 110, 127, 157, 768}},
        {VERT_DIR, RIGHT_TEXT, TOP_TEXT, {105, 110, 120, 157, 768}},
        {VERT_DIR, RIGHT_TEXT, BOTTOM_TEXT, {105, 63, 120, 110, 768}},
        {VERT_DIR, CENTER_TEXT, CENTER_TEXT, {112, 86, 127, 133, 768}},
    };
    for (const Case& c : cases) {
        StartGraphics();
        setviewport(20, 10, 639, 479, 1);
        settextstyle(DEFAULT_FONT, c.Direction, 2);
        settextjustify(c.Horizontal, c.Vertical);
        moveto(100, 100);
        outtext(ThreeBlocks);
        EXPECT_EQ(FindPixelBox(), c.Expected)
            << "direction " << c.Direction << ", justification " << c.Horizontal << ", " << c.Vertical;
    }
}

// Right / top text on the viewport's top-right pixel fills the corner exactly, as left /
// bottom text on its bottom-left pixel does: the reference pixel is the text's own corner.
TEST_F(TextTest, CornerJustifiedTextFitsTheViewportCorners) {
    setviewport(64, 48, 575, 431, 1);
    settextjustify(RIGHT_TEXT, TOP_TEXT);
    moveto(511, 0);
    outtext(ThreeBlocks);
    EXPECT_EQ(FindPixelBox(), (PixelBox{552, 48, 575, 55, 24 * 8}));
    clearviewport();
    settextjustify(LEFT_TEXT, BOTTOM_TEXT);
    moveto(0, 383);
    outtext(ThreeBlocks);
    EXPECT_EQ(FindPixelBox(), (PixelBox{64, 424, 87, 431, 24 * 8}));
}

// Horizontal text reads left to right; vertical text is turned a quarter turn
// counter-clockwise and reads upwards: the glyph's top faces left, the first
// character is at the bottom.
TEST_F(TextTest, VerticalTextIsTurnedCounterClockwiseAndReadsUpwards) {
    const char* halves = "\xDF\xDD";  // upper half block, left half block
    settextjustify(LEFT_TEXT, TOP_TEXT);
    moveto(0, 0);
    outtext(halves);
    EXPECT_EQ(PixelRegion(0, 0, 15, 7),
              "FFFFFFFFFFFF0000\n"
              "FFFFFFFFFFFF0000\n"
              "FFFFFFFFFFFF0000\n"
              "FFFFFFFFFFFF0000\n"
              "00000000FFFF0000\n"
              "00000000FFFF0000\n"
              "00000000FFFF0000\n"
              "00000000FFFF0000\n");

    StartGraphics();
    settextstyle(DEFAULT_FONT, VERT_DIR, 1);
    settextjustify(LEFT_TEXT, TOP_TEXT);
    moveto(0, 0);
    outtext(halves);
    EXPECT_EQ(PixelRegion(0, 0, 7, 15),
              "00000000\n00000000\n00000000\n00000000\n"
              "FFFFFFFF\nFFFFFFFF\nFFFFFFFF\nFFFFFFFF\n"
              "FFFF0000\nFFFF0000\nFFFF0000\nFFFF0000\n"
              "FFFF0000\nFFFF0000\nFFFF0000\nFFFF0000\n");
}

// A letter of the 8x8 font, and the same letter at size 3 with each pixel a 3x3 square.
TEST_F(TextTest, GlyphsComeFromTheFontAndScaleByWholeMultiples) {
    settextjustify(LEFT_TEXT, TOP_TEXT);
    moveto(0, 0);
    outtext("A");
    const std::string letterA =
        "00FFF000\n"
        "0FF0FF00\n"
        "FF000FF0\n"
        "FFFFFFF0\n"
        "FF000FF0\n"
        "FF000FF0\n"
        "FF000FF0\n"
        "00000000\n";
    EXPECT_EQ(PixelRegion(0, 0, 7, 7), letterA);

    StartGraphics();
    settextstyle(DEFAULT_FONT, HORIZ_DIR, 3);
    settextjustify(LEFT_TEXT, TOP_TEXT);
    setcolor(4);
    moveto(0, 0);
    outtext("A");
    std::string scaled;
    for (size_t row = 0; row < 8; ++row)
        for (int repeat = 0; repeat < 3; ++repeat) {
            for (size_t column = 0; column < 8; ++column)
                scaled += std::string(3, letterA[row * 9 + column] == 'F' ? '4' : '0');
            scaled += '\n';
        }
    EXPECT_EQ(PixelRegion(0, 0, 23, 23), scaled);
}

// Only the glyph's set pixels are drawn: what lies under its clear pixels stays.
TEST_F(TextTest, TheBackgroundShowsThroughTheGlyph) {
    setcolor(1);
    for (int16_t y = 0; y < 8; ++y) {
        moveto(0, y);
        lineto(7, y);
    }
    setcolor(14);
    settextjustify(LEFT_TEXT, TOP_TEXT);
    moveto(0, 0);
    outtext("\xDF");
    EXPECT_EQ(PixelRegion(0, 0, 7, 7),
              "EEEEEEEE\nEEEEEEEE\nEEEEEEEE\nEEEEEEEE\n11111111\n11111111\n11111111\n11111111\n");
}

// Text running over the viewport's edges is cut pixel by pixel, in both directions.
TEST_F(TextTest, TextIsClippedPixelByPixelAtTheViewportEdge) {
    setviewport(10, 10, 20, 30, 1);
    settextjustify(LEFT_TEXT, TOP_TEXT);
    moveto(-3, 5);
    outtext(ThreeBlocks);  // columns 7..30, rows 15..22; the viewport keeps 10..20
    EXPECT_EQ(FindPixelBox(), (PixelBox{10, 15, 20, 22, 11 * 8}));

    StartGraphics();
    setviewport(10, 10, 20, 30, 1);
    settextstyle(DEFAULT_FONT, VERT_DIR, 1);
    settextjustify(LEFT_TEXT, BOTTOM_TEXT);
    moveto(5, 25);
    outtext(ThreeBlocks);  // columns 15..22, rows 12..35; the viewport keeps 15..20, 12..30
    EXPECT_EQ(FindPixelBox(), (PixelBox{15, 12, 20, 30, 6 * 19}));

    StartGraphics();
    setviewport(10, 10, 20, 30, 1);
    settextjustify(RIGHT_TEXT, TOP_TEXT);
    moveto(-20000, 0);
    outtext("far away");
    moveto(32767, 32767);
    settextjustify(LEFT_TEXT, TOP_TEXT);
    outtext("far away");
    EXPECT_EQ(CountSetPixels(), 0);
}

// With clipping off, text runs past the viewport up to the screen's edges.
TEST_F(TextTest, WithoutClippingTextIsCutOnlyAtTheScreenEdge) {
    setviewport(10, 10, 20, 30, 0);
    settextjustify(LEFT_TEXT, TOP_TEXT);
    moveto(-12, 0);
    outtext(ThreeBlocks);  // columns -2..21 absolute: the screen keeps 0..21
    EXPECT_EQ(FindPixelBox(), (PixelBox{0, 10, 21, 17, 22 * 8}));
    putpixel(100, 100, 3);
    EXPECT_EQ(Graphics.Pixels[110][110], 3);
}

// outtext moves the current position by the text's width for left-justified horizontal
// text only; every other justification and vertical text leave it where it was.
TEST_F(TextTest, OnlyLeftJustifiedHorizontalTextMovesTheCurrentPosition) {
    struct Case {
        int16_t Direction, Horizontal, Vertical;
        int16_t ExpectedX;
    };
    const Case cases[] = {
        {HORIZ_DIR, LEFT_TEXT, TOP_TEXT, 50 + 4 * 16},     {HORIZ_DIR, LEFT_TEXT, CENTER_TEXT, 50 + 4 * 16},
        {HORIZ_DIR, LEFT_TEXT, BOTTOM_TEXT, 50 + 4 * 16},  {HORIZ_DIR, CENTER_TEXT, CENTER_TEXT, 50},
        {HORIZ_DIR, RIGHT_TEXT, TOP_TEXT, 50},             {VERT_DIR, LEFT_TEXT, TOP_TEXT, 50},
        {VERT_DIR, CENTER_TEXT, CENTER_TEXT, 50},
    };
    for (const Case& c : cases) {
        settextstyle(DEFAULT_FONT, c.Direction, 2);
        settextjustify(c.Horizontal, c.Vertical);
        moveto(50, 60);
        outtext("T\xC3\xA9st");  // four characters, five bytes
        EXPECT_EQ(getx(), c.ExpectedX) << c.Direction << " " << c.Horizontal << " " << c.Vertical;
        EXPECT_EQ(gety(), 60);
    }
    settextstyle(DEFAULT_FONT, HORIZ_DIR, 10);
    settextjustify(LEFT_TEXT, TOP_TEXT);
    moveto(32000, 0);
    outtext("overflowing");  // 880 pixels
    EXPECT_EQ(getx(), 32767);
}

// Width and height count characters, not bytes: 8 x size each.
TEST_F(TextTest, WidthAndHeightCountCharacters) {
    EXPECT_EQ(textwidth("abc"), 24);
    EXPECT_EQ(textwidth(""), 0);
    EXPECT_EQ(textwidth("\xC2\xB0" "C"), 16);   // degree sign and C
    EXPECT_EQ(textwidth("\xFF\xFE"), 16);       // two bytes of code page 437
    EXPECT_EQ(textheight("abc"), 8);
    settextstyle(DEFAULT_FONT, VERT_DIR, 3);
    EXPECT_EQ(textwidth("abc"), 72);
    EXPECT_EQ(textheight("x"), 24);
}

// A font other than 0, a direction other than 0 or 1 or a size outside 1..10 is
// refused with a non-zero result, and the previous style stays.
TEST_F(TextTest, AStyleTheDeviceLacksIsRefusedAndTheStyleStays) {
    settextstyle(DEFAULT_FONT, VERT_DIR, 2);
    ASSERT_EQ(graphresult(), grOk);
    struct Case {
        int16_t Font, Direction, Size, Result;
    };
    const Case cases[] = {
        {1, HORIZ_DIR, 1, grInvalidFontNum}, {-1, HORIZ_DIR, 1, grInvalidFontNum}, {0, 2, 1, grError},
        {0, -1, 1, grError},                 {0, HORIZ_DIR, 0, grError},           {0, HORIZ_DIR, 11, grError},
        {0, HORIZ_DIR, -3, grError},
    };
    for (const Case& c : cases) {
        settextstyle(c.Font, c.Direction, c.Size);
        EXPECT_EQ(graphresult(), c.Result) << c.Font << " " << c.Direction << " " << c.Size;
        EXPECT_EQ(graphresult(), grOk);
        EXPECT_EQ(DeviceState.Direction, VERT_DIR);
        EXPECT_EQ(DeviceState.CharSize, 2);
        EXPECT_EQ(textheight("x"), 16);
    }
    settextstyle(DEFAULT_FONT, HORIZ_DIR, 10);
    EXPECT_EQ(graphresult(), grOk);
    EXPECT_EQ(textheight("x"), 80);

    settextjustify(3, 0);
    EXPECT_EQ(graphresult(), grError);
    settextjustify(0, -1);
    EXPECT_EQ(graphresult(), grError);
    EXPECT_EQ(DeviceState.HorizontalJustify, LEFT_TEXT);
    EXPECT_EQ(DeviceState.VerticalJustify, TOP_TEXT);
}

// A character the font lacks shows the hollow box, one character wide.
TEST_F(TextTest, ACharacterTheFontLacksShowsAHollowBox) {
    settextjustify(LEFT_TEXT, TOP_TEXT);
    moveto(0, 0);
    outtext("\xE4\xB8\x80" "\xEF\xBF\xBF");  // U+4E00 and U+FFFF
    const char* box =
        "0000000000000000\n"
        "0FFFFFF00FFFFFF0\n"
        "0F0000F00F0000F0\n"
        "0F0000F00F0000F0\n"
        "0F0000F00F0000F0\n"
        "0F0000F00F0000F0\n"
        "0FFFFFF00FFFFFF0\n"
        "0000000000000000\n";
    EXPECT_EQ(PixelRegion(0, 0, 15, 7), box);
    EXPECT_EQ(getx(), 16);
}

}  // namespace
