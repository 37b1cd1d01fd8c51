// The text console: what WriteText puts on the 80x25 text screen (wrap, new
// lines, tabs, scrolling, UTF-8 split across calls), clearing it, and how
// the text screen is drawn with the 8x16 font.
#include <gtest/gtest.h>

#include "platform/console.h"
#include "platform/device.h"
#include "platform/font.h"
#include "platform/headless.h"
#include "platform/screen.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

// The row of the text screen as a string, trailing blanks dropped.
std::string Row(int row) {
    std::string text(reinterpret_cast<const char*>(Text.Cells[row]), TextColumns);
    return text.substr(0, text.find_last_not_of(' ') + 1);
}

class ConsoleTest : public ::testing::Test {
protected:
    void SetUp() override {
        Screens.WindowOpen = 1;
        ClearTextScreen();
    }
};

TEST_F(ConsoleTest, WritesAtTheCursorWithNewLinesReturnsAndTabs) {
    WriteText("Hello\nworld\r W\tx\t\ty\n");
    EXPECT_EQ(Row(0), "Hello");
    EXPECT_EQ(Row(1), " Wrld   x               y");
    EXPECT_EQ(Text.CursorRow, 2);
    EXPECT_EQ(Text.CursorColumn, 0);
    WriteText("\x01\x7F\b");  // other control bytes show as their pictures
    EXPECT_EQ(Text.Cells[2][0], 0x01);
    EXPECT_EQ(Text.Cells[2][1], 0x7F);
    EXPECT_EQ(Text.Cells[2][2], 0x08);
    EXPECT_EQ(Text.CursorColumn, 3);
}

// After the 80th column the cursor goes on at the start of the next row.
TEST_F(ConsoleTest, LongLinesWrapAfterTheEightiethColumn) {
    std::string line(85, 'a');
    line[79] = 'b';
    line[80] = 'c';
    WriteText(line.c_str());
    EXPECT_EQ(Text.Cells[0][79], 'b');
    EXPECT_EQ(Row(1), "caaaa");
    EXPECT_EQ(Text.CursorRow, 1);
    EXPECT_EQ(Text.CursorColumn, 5);
    WriteText("\t\t\t\t\t\t\t\t\t\tz");  // ten tabs: past the last stop to the next row
    EXPECT_EQ(Text.CursorRow, 2);
    EXPECT_EQ(Row(2), "z");
}

// A new line below the 25th row scrolls the screen up one row.
TEST_F(ConsoleTest, TheScreenScrollsUpBelowTheLastRow) {
    for (int i = 0; i < 27; ++i) {
        char line[16];
        std::snprintf(line, sizeof line, "line %d\n", i);
        WriteText(line);
    }
    EXPECT_EQ(Row(0), "line 3");
    EXPECT_EQ(Row(23), "line 26");
    EXPECT_EQ(Row(24), "");
    EXPECT_EQ(Text.CursorRow, 24);
    EXPECT_EQ(Text.CursorColumn, 0);
    // Filling the last row's 80th column moves the cursor on, so the screen scrolls then.
    WriteText(std::string(80, 'z').c_str());
    EXPECT_EQ(Row(0), "line 4");
    EXPECT_EQ(Row(23), std::string(80, 'z'));
    EXPECT_EQ(Row(24), "");
}

// UTF-8 shows as the code page 437 character, also when split across calls; invalid
// bytes show as themselves; a character the code page lacks as the placeholder cell 0.
TEST_F(ConsoleTest, Utf8BecomesCodePage437AndMaySpanCalls) {
    WriteText("\xC3\xA9");       // é
    WriteText("\xE2\x94");       // the first two bytes of ─
    EXPECT_EQ(Text.PendingLength, 2);
    WriteText("\x80");           // its last byte
    WriteText("\xE9");           // byte 0xE9 alone: Θ
    WriteText("\xE4\xB8\x80");   // U+4E00, not in the code page
    WriteText("\xE2\x82" "A");   // unfinished, then A
    const uint8_t expected[] = {0x82, 0xC4, 0xE9, 0x00, 0xE2, 0x82, 'A'};
    EXPECT_EQ(std::memcmp(Text.Cells[0], expected, sizeof expected), 0);
    EXPECT_EQ(Text.CursorColumn, int(sizeof expected));
    EXPECT_EQ(Text.PendingLength, 0);
}

// A byte that could begin a UTF-8 character waits for the next write, and shows as
// itself once a key is read, since the screen is looked at then.
TEST_F(ConsoleTest, AnUnfinishedCharacterShowsAsItsBytesWhenAKeyIsRead) {
    HeadlessSetKeys({'x'});
    WriteText("box \xDB");
    EXPECT_EQ(Row(0), "box");
    EXPECT_EQ(ReadKey(), 'x');
    EXPECT_EQ(Row(0), "box \xDB");
    EXPECT_EQ(Text.PendingLength, 0);
    HeadlessSetKeys({});
}

// Without an open display the text goes to standard output only.
TEST_F(ConsoleTest, WithoutADisplayOnlyStandardOutputGetsTheText) {
    Screens.WindowOpen = 0;
    WriteText("invisible");
    Screens.WindowOpen = 1;
    EXPECT_EQ(Row(0), "");
}

// Clearing blanks the screen and homes the cursor.
TEST_F(ConsoleTest, ClearingBlanksTheScreen) {
    WriteText("some\ntext");
    ClearTextScreen();
    for (int row = 0; row < TextRows; ++row)
        EXPECT_EQ(Row(row), "");
    EXPECT_EQ(Text.CursorRow, 0);
    EXPECT_EQ(Text.CursorColumn, 0);
}

// Leaving graphics mode shows a blank text screen, so text written then starts at the top.
TEST_F(ConsoleTest, LeavingGraphicsBlanksTheTextScreen) {
    WriteText("before graphics\n");
    int16_t driver = DETECT, mode = 0;
    initgraph(&driver, &mode, "");
    closegraph();
    for (int row = 0; row < TextRows; ++row)
        EXPECT_EQ(Row(row), "");
    WriteText("help");
    EXPECT_EQ(Row(0), "help");
}

// The text screen is drawn light grey on black, 8x16 a cell, rows 40..439 of the image.
TEST_F(ConsoleTest, TheTextScreenIsDrawnWithThe8x16FontBetweenBlackBands) {
    WriteText("\xDB");  // a full block at row 0, column 0
    for (int i = 0; i < 24; ++i)
        WriteText("\n");
    WriteText((std::string(78, ' ') + "\xDB\r").c_str());  // row 24, column 78
    static uint8_t image[ScreenHeight][ScreenWidth];
    RenderTextScreen(image);
    long lit = 0;
    for (int y = 0; y < ScreenHeight; ++y)
        for (int x = 0; x < ScreenWidth; ++x) {
            bool inFirst = x < 8 && y >= 40 && y < 56;
            bool inLast = x >= 624 && x < 632 && y >= 424 && y < 440;
            EXPECT_EQ(image[y][x], (inFirst || inLast) ? 7 : 0) << x << ", " << y;
            lit += image[y][x] != 0;
            if (lit > 300)
                return;
        }
    EXPECT_EQ(lit, 2 * 8 * 16);
}

}  // namespace
