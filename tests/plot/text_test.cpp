// Text in the window's text space and the titles: reference points and
// justification for a 600 x 300 window, corners of the text space, text
// settings and justification after each call, independence of the plot scale.
#include <vector>

#include "platform/font.h"
#include "plot/plot.h"
#include "tests/plot/plot_fixture.h"
#include "tests/support/test_support.h"

namespace {

// Window 1 of 600 x 300 pixels at the absolute corner (20, 100), the viewer's margins.
constexpr int WinLeft = 20, WinTop = 100, WinRight = 620, WinBottom = 400;
void PlaceTextWindow() {
    PlaceWindow(WinLeft, WinTop, WinRight, WinBottom, 0.17f, 0.12f, 0.05f, 0.12f, 0, 0, 10, 10);
}

// What the device draws for text at viewport pixel (column, row) of the text
// window with the given justification, direction and size, drawn straight
// through the device; the screen, justification and text style are set back.
ScreenCopy DrawnByDevice(const char* text, int column, int row, int16_t hjust, int16_t vjust, int16_t direction,
                         int16_t size) {
    const ScreenCopy before = CopyScreen();
    BlankScreen();
    setviewport(WinLeft, WinTop, WinRight, WinBottom, 1);
    settextstyle(0, direction, size);
    settextjustify(hjust, vjust);
    moveto(int16_t(column), int16_t(row));
    outtext(text);
    const ScreenCopy drawn = CopyScreen();
    RestoreScreen(before);
    settextjustify(0, 1);
    settextstyle(TextSettings.Font, TextSettings.Direction, TextSettings.Size);
    setviewport(WinLeft, WinTop, WinRight, WinBottom, 1);
    return drawn;
}

using TitleTest = PlotScreen;

// Each title kind at its reference point, justification and direction.
TEST_F(TitleTest, TitlesOfA600By300WindowStandAtTheirReferencePoints) {
    struct Case {
        const char* name;
        void (*draw)(const char*);
        int16_t size;
        int column, row;  // viewport pixels of the reference point
        int16_t hjust, vjust, direction;
    };
    const Case cases[] = {
        {"plot title", [](const char* t) { DrawPlotTitle(t); }, 2, 300, 6, 1, 2, 0},
        {"horizontal axis title", [](const char* t) { DrawHorizontalAxisTitle(t, 0); }, 1, 300, 294, 1, 0, 0},
        {"vertical axis title", [](const char* t) { DrawVerticalAxisTitle(t, 0); }, 1, 21, 150, 1, 1, 1},
        {"horizontal axis title above", [](const char* t) { DrawHorizontalAxisTitle(t, 1); }, 1, 300, 30, 1, 0, 0},
        {"vertical axis title right", [](const char* t) { DrawVerticalAxisTitle(t, -3); }, 1, 576, 150, 1, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BlankScreen();
        PlaceTextWindow();
        SetTextSize(0, 0, c.size);
        setcolor(15);
        c.draw("Pump 7 Head");
        EXPECT_GT(CountSetPixels(), 20);
        EXPECT_EQ(ScreenDifferences(DrawnByDevice("Pump 7 Head", c.column, c.row, c.hjust, c.vjust, c.direction, c.size)),
                  "");
    }
}

// The full-block glyph fills its cell, so the pixels drawn are the text's whole block.
bool BlockFillsItsCell() {
    const uint8_t* rows = GlyphRows(GraphicsFont, 0x2588);
    for (int row = 0; row < GraphicsGlyphHeight; ++row)
        if (rows[row] != 0xFF)
            return false;
    return true;
}

// Blocks of three full cells show where each title lands: centred across its
// reference column, hanging from, standing on or centred on its reference row.
TEST_F(TitleTest, TitleBlocksOfA600By300Window) {
    ASSERT_TRUE(BlockFillsItsCell());
    struct Case {
        const char* name;
        void (*draw)(const char*);
        int16_t size;
        int left, top, right, bottom;  // absolute pixels of the block
    };
    const Case cases[] = {
        // reference (300, 6), 48 x 16: columns 300 - 24 .. 300 + 23, rows 6 .. 21
        {"plot title", [](const char* t) { DrawPlotTitle(t); }, 2, 296, 106, 343, 121},
        // reference (300, 294), 24 x 8: rows 287 .. 294
        {"horizontal axis title", [](const char* t) { DrawHorizontalAxisTitle(t, 0); }, 1, 308, 387, 331, 394},
        // reference (21, 150), upright 8 x 24: columns 17 .. 24, rows 138 .. 161
        {"vertical axis title", [](const char* t) { DrawVerticalAxisTitle(t, 0); }, 1, 37, 238, 44, 261},
        // reference (300, 30): rows 23 .. 30
        {"horizontal axis title above", [](const char* t) { DrawHorizontalAxisTitle(t, 1); }, 1, 308, 123, 331, 130},
        // reference (576, 150): columns 572 .. 579
        {"vertical axis title right", [](const char* t) { DrawVerticalAxisTitle(t, 1); }, 1, 592, 238, 599, 261},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BlankScreen();
        PlaceTextWindow();
        SetTextSize(0, 0, c.size);
        c.draw("\xDB\xDB\xDB");
        const PixelBox box = FindPixelBox();
        EXPECT_EQ(box.Left, c.left);
        EXPECT_EQ(box.Top, c.top);
        EXPECT_EQ(box.Right, c.right);
        EXPECT_EQ(box.Bottom, c.bottom);
        EXPECT_EQ(box.Count, long(c.right - c.left + 1) * (c.bottom - c.top + 1));
    }
}

// After a vertical title the text settings are those before it: the next
// text is horizontal, at the size in force before the title.
TEST_F(TitleTest, TextSettingsUnchangedAfterAVerticalTitle) {
    for (int16_t opposite : {0, 1}) {
        SCOPED_TRACE(opposite);
        PlaceTextWindow();
        SetTextSize(0, 0, 2);
        BlankScreen();
        DrawVerticalAxisTitle("Volts", opposite);
        const PixelBox title = FindPixelBox();
        EXPECT_GT(title.Bottom - title.Top, title.Right - title.Left);  // drawn upright

        int16_t font = -1, direction = -1, size = -1;
        GetTextSize(&font, &direction, &size);
        EXPECT_EQ(font, 0);
        EXPECT_EQ(direction, 0);
        EXPECT_EQ(size, 2);

        BlankScreen();
        DrawTextAt(500, 500, "Volts", 0, 1);
        EXPECT_EQ(ScreenDifferences(DrawnByDevice("Volts", 300, 150, 0, 1, 0, 2)), "");
    }
}

// A kind outside 0 to 4 draws nothing and leaves font, direction, size and
// justification; an empty title of a kind in the table draws nothing and ends
// with the settings as they began and the justification at left / centre.
TEST_F(TitleTest, TitlesThatDrawNothingLeaveTheSettings) {
    struct Case {
        const char* title;
        int16_t kind;
        int16_t direction;         // set before the call, expected after it
        int16_t hjust, vjust;      // justification expected after the call (2, 2 before it)
    };
    std::vector<Case> cases;
    for (int16_t kind : {5, -1, 6, 100, INT16_MIN, INT16_MAX})
        cases.push_back({"Title", kind, 1, 2, 2});
    for (int16_t kind = 0; kind <= 4; ++kind)
        cases.push_back({"", kind, 0, 0, 1});
    PlaceTextWindow();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "\"" << c.title << "\" kind " << c.kind);
        SetTextSize(0, c.direction, 2);
        settextjustify(2, 2);
        BlankScreen();
        DrawWindowText(c.title, c.kind);
        EXPECT_EQ(CountSetPixels(), 0);
        int16_t font = -1, direction = -1, size = -1;
        GetTextSize(&font, &direction, &size);
        EXPECT_EQ(font, 0);
        EXPECT_EQ(direction, c.direction);
        EXPECT_EQ(size, 2);
        moveto(300, 150);
        outtext("AB");
        EXPECT_EQ(ScreenDifferences(DrawnByDevice("AB", 300, 150, c.hjust, c.vjust, c.direction, 2)), "");
    }
}

// Bytes of 128 and above reach the device as they are: a code page 437 byte
// and a UTF-8 character in a title are drawn as the device shows them.
TEST_F(TitleTest, TitleBytesReachTheDeviceUnchanged) {
    PlaceTextWindow();
    for (const char* title : {"\xB0" "C \xE6V", "Temperatur \xC2\xB0" "C", "\xE2\x96\x88"}) {
        BlankScreen();
        DrawPlotTitle(title);
        EXPECT_GT(CountSetPixels(), 0);
        EXPECT_EQ(ScreenDifferences(DrawnByDevice(title, 300, 6, 1, 2, 0, 1)), "");
    }
}

using DrawTextAtTest = PlotScreen;

// Whatever justification the call used, the device is at left / centre afterwards.
TEST_F(DrawTextAtTest, JustificationIsLeftCentreAfterwards) {
    PlaceTextWindow();
    for (int16_t hjust = 0; hjust <= 2; ++hjust)
        for (int16_t vjust = 0; vjust <= 2; ++vjust) {
            SCOPED_TRACE(testing::Message() << hjust << ", " << vjust);
            DrawTextAt(400, 600, "Q", hjust, vjust);
            BlankScreen();
            moveto(100, 100);
            outtext("AB");
            EXPECT_EQ(ScreenDifferences(DrawnByDevice("AB", 100, 100, 0, 1, 0, 1)), "");
        }
}

// The text space is the window's, whatever plot scale it carries, and the
// window's mapping is in force again after the call.
TEST_F(DrawTextAtTest, SamePixelsWhateverThePlotScale) {
    struct Scale {
        float x1, y1, x2, y2;
    };
    const Scale scales[] = {{0, 0, 10, 10}, {-1e6f, 5, 1e6f, 6}, {10, 0, 0, 10}, {5, 5, 5, 5}, {0, 1e30f, 1, -1e30f}};

    // Without any plot scale: the window placed and selected only.
    SetWindowPixelViewport(WinLeft, WinTop, WinRight, WinBottom, 1);
    SelectWindow(1);
    DrawTextAt(250, 750, "Hi 42", 1, 1);
    const ScreenCopy reference = CopyScreen();
    EXPECT_EQ(ScreenDifferences(reference, DrawnByDevice("Hi 42", 150, 75, 1, 1, 0, 1)), "");

    for (const Scale& s : scales) {
        SCOPED_TRACE(testing::Message() << s.x1 << " " << s.y1 << " " << s.x2 << " " << s.y2);
        BlankScreen();
        PlaceWindow(WinLeft, WinTop, WinRight, WinBottom, 0.17f, 0.12f, 0.05f, 0.12f, s.x1, s.y1, s.x2, s.y2);
        DrawTextAt(250, 750, "Hi 42", 1, 1);
        EXPECT_EQ(ScreenDifferences(reference), "");
        EXPECT_TRUE(MappingIsTheWindows());
    }
}

// (0, 0) left / bottom puts the text's lower-left corner on the window's
// lower-left pixel, (1000, 1000) right / top its upper-right corner on the
// window's upper-right pixel.
TEST_F(DrawTextAtTest, CornersOfTheTextSpaceAreTheWindowsCorners) {
    ASSERT_TRUE(BlockFillsItsCell());
    PlaceTextWindow();
    DrawTextAt(0, 0, "\xDB\xDB", 0, 0);
    PixelBox box = FindPixelBox();
    EXPECT_EQ(box.Left, WinLeft);
    EXPECT_EQ(box.Bottom, WinBottom);
    EXPECT_EQ(box.Right, WinLeft + 15);
    EXPECT_EQ(box.Top, WinBottom - 7);

    BlankScreen();
    DrawTextAt(1000, 1000, "\xDB\xDB", 2, 2);
    box = FindPixelBox();
    EXPECT_EQ(box.Right, WinRight);
    EXPECT_EQ(box.Top, WinTop);
    EXPECT_EQ(box.Left, WinRight - 15);
    EXPECT_EQ(box.Bottom, WinTop + 7);
}

// Text is drawn in the colour in force, and the colour stays.
TEST_F(DrawTextAtTest, DrawsInTheColourInForce) {
    PlaceTextWindow();
    setcolor(13);
    DrawTextAt(500, 500, "\xDB", 1, 1);  // the full block of code page 437
    EXPECT_EQ(getcolor(), 13);
    const PixelBox box = FindPixelBox();
    ASSERT_GT(box.Count, 0);
    EXPECT_EQ(Graphics.Pixels[box.Top][box.Left], 13);
}

}  // namespace
