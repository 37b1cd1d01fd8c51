// The headless screen: the key list with its scan pairs and callbacks, ESC
// once the list is used up, the palette and the shown screen.
#include "tests/platform/device_fixture.h"

#include "platform/console.h"
#include "platform/display.h"
#include "platform/keys.h"
#include "platform/screen.h"
#include "tests/support/screen_toolkit.h"

#include <vector>

namespace {

int KeyReadCalls = 0;
int UsedUpCalls = 0;
int KeysReadWhenUsedUp = -1;

void CountKeyRead() { ++KeyReadCalls; }
void CountUsedUp() {
    ++UsedUpCalls;
    KeysReadWhenUsedUp = HeadlessKeysRead();
}

class HeadlessTest : public ::testing::Test {
protected:
    void SetUp() override {
        KeyReadCalls = UsedUpCalls = 0;
        KeysReadWhenUsedUp = -1;
        HeadlessSetOnKeyRead(CountKeyRead);
        HeadlessSetOnKeysUsedUp(CountUsedUp);
    }
    void TearDown() override {
        HeadlessSetOnKeyRead(nullptr);
        HeadlessSetOnKeysUsedUp(nullptr);
        HeadlessSetKeys({});
    }
};

// Keys come in order; a function key gives 0 and then its scan code; the callback runs
// once per key before it is handed out; past the end every read gives ESC and the
// used-up callback runs once.
TEST_F(HeadlessTest, KeysComeInOrderWithScanPairsThenEsc) {
    HeadlessSetKeys({'1', KeyF1, KeyEnter, KeyRight, KeyUpperH});
    const int expected[] = {'1', 0, KeyF1 / ScanCodeFactor, KeyEnter, 0, KeyRight / ScanCodeFactor, KeyUpperH};
    const int callsBefore[] = {0, 1, 2, 2, 3, 4, 4};
    for (size_t i = 0; i < std::size(expected); ++i) {
        EXPECT_EQ(KeyReadCalls, callsBefore[i]) << i;
        EXPECT_EQ(ReadKey(), expected[i]) << i;
    }
    EXPECT_EQ(KeyReadCalls, 5);
    EXPECT_EQ(HeadlessKeysRead(), 5);
    EXPECT_EQ(UsedUpCalls, 0);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(DisplayReadKey(), KeyEscape);
    EXPECT_EQ(UsedUpCalls, 1);
    EXPECT_EQ(KeysReadWhenUsedUp, 5);
    EXPECT_EQ(KeyReadCalls, 5);

    HeadlessSetKeys({KeyUp});
    EXPECT_EQ(HeadlessKeysRead(), 0);
    EXPECT_EQ(DisplayReadKey(), 0);
    EXPECT_EQ(DisplayReadKey(), KeyUp / ScanCodeFactor);
    EXPECT_EQ(DisplayReadKey(), KeyEscape);
    EXPECT_EQ(UsedUpCalls, 2);
}

// An empty list gives ESC at once.
TEST_F(HeadlessTest, AnEmptyListGivesEscAtOnce) {
    HeadlessSetKeys({});
    EXPECT_EQ(ReadKey(), KeyEscape);
    EXPECT_EQ(UsedUpCalls, 1);
    EXPECT_EQ(KeyReadCalls, 0);
}

int PresentCalls = 0;
void CountPresent() { ++PresentCalls; }

// A key waits while the list, or the scan code of a pair, has more to hand out; the
// screen is shown only at a read where none waits, so a burst of keys shows it once.
TEST_F(HeadlessTest, KeysWaitUntilTheListIsUsedUpAndOnlyThenIsTheScreenShown) {
    PresentCalls = 0;
    HeadlessSetOnPresent(CountPresent);
    HeadlessSetKeys({'1', KeyUp, KeyUpperH});
    const bool waitingBefore[] = {true, true, true, true, false, false};
    const int presentsBefore[] = {0, 0, 0, 0, 0, 1};
    for (size_t i = 0; i < std::size(waitingBefore); ++i) {
        EXPECT_EQ(DisplayKeyWaiting(), waitingBefore[i]) << i;
        EXPECT_EQ(PresentCalls, presentsBefore[i]) << i;
        ReadKey();
    }
    EXPECT_EQ(PresentCalls, 2);
    EXPECT_FALSE(DisplayKeyWaiting());
    DisplayPresent();
    EXPECT_EQ(PresentCalls, 3);
    HeadlessSetKeys({});
    EXPECT_FALSE(DisplayKeyWaiting());
    HeadlessSetOnPresent(nullptr);
}

// The palette of the adapter, as listed for it.
TEST(HeadlessPngTest, ThePaletteIsTheAdapters) {
    const uint8_t expected[16][3] = {
        {0, 0, 0},      {0, 0, 170},     {0, 170, 0},     {0, 170, 170},   {170, 0, 0},     {170, 0, 170},
        {170, 85, 0},   {170, 170, 170}, {85, 85, 85},    {85, 85, 255},   {85, 255, 85},   {85, 255, 255},
        {255, 85, 85},  {255, 85, 255},  {255, 255, 85},  {255, 255, 255},
    };
    for (int i = 0; i < 16; ++i)
        for (int c = 0; c < 3; ++c)
            EXPECT_EQ(Palette[i][c], expected[i][c]) << i << " " << c;
}

// The shown screen is the graphics screen in graphics mode and the text screen after closegraph.
TEST(HeadlessScreenTest, TheShownScreenFollowsTheMode) {
    StartGraphics();
    putpixel(5, 5, 12);
    EXPECT_EQ(PixelOf(CopyShownScreen(), 5, 5), 12);
    closegraph();
    ClearTextScreen();
    EXPECT_EQ(ScreenDifferences(CopyShownScreen(), PlainScreenCopy(0)), "");  // a blank text screen
}

}  // namespace
