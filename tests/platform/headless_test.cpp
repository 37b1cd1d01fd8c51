// The headless screen: the key list with its scan pairs and callbacks, ESC
// once the list is used up, and the PNG it writes, read back with libpng.
#include "tests/platform/device_fixture.h"

#include "platform/console.h"
#include "platform/display.h"
#include "platform/keys.h"
#include "platform/screen.h"
#include "tests/support/screen_toolkit.h"

#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <string>
#include <unistd.h>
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

// Reads back a PNG; false when libpng cannot read it.
struct PngContents {
    png_uint_32 Width = 0, Height = 0;
    int BitDepth = 0, ColourType = 0;
    std::vector<png_color> Palette;
    std::vector<uint8_t> Pixels;
};

bool ReadPng(const std::string& path, PngContents& contents) {
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file)
        return false;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        std::fclose(file);
        return false;
    }
    png_init_io(png, file);
    png_read_info(png, info);
    png_get_IHDR(png, info, &contents.Width, &contents.Height, &contents.BitDepth, &contents.ColourType, nullptr,
                 nullptr, nullptr);
    png_colorp palette = nullptr;
    int entries = 0;
    if (png_get_PLTE(png, info, &palette, &entries))
        contents.Palette.assign(palette, palette + entries);
    png_set_packing(png);
    png_read_update_info(png, info);
    contents.Pixels.resize(size_t(contents.Width) * contents.Height);
    for (png_uint_32 y = 0; y < contents.Height; ++y)
        png_read_row(png, contents.Pixels.data() + size_t(y) * contents.Width, nullptr);
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(file);
    return true;
}

// The PNG holds 640x480 palette indices with the 16 colours of the adapter.
TEST(HeadlessPngTest, WritesAnIndexedPngThatReadsBackPixelForPixel) {
    static uint8_t pixels[480][640];
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x)
            pixels[y][x] = uint8_t((x / 7 + y * 3) % 16);
    std::string path = std::string(CURVIEW_BINARY_DIR) + "/headless_test_" + std::to_string(getpid()) + ".png";
    ASSERT_TRUE(WriteIndexedPng(path.c_str(), pixels));
    PngContents contents;
    ASSERT_TRUE(ReadPng(path, contents));
    std::remove(path.c_str());
    EXPECT_EQ(contents.Width, 640u);
    EXPECT_EQ(contents.Height, 480u);
    EXPECT_EQ(contents.ColourType, PNG_COLOR_TYPE_PALETTE);
    EXPECT_TRUE(contents.BitDepth == 8 || contents.BitDepth == 4) << contents.BitDepth;
    ASSERT_EQ(contents.Palette.size(), 16u);
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(contents.Palette[i].red, Palette[i][0]) << i;
        EXPECT_EQ(contents.Palette[i].green, Palette[i][1]) << i;
        EXPECT_EQ(contents.Palette[i].blue, Palette[i][2]) << i;
    }
    size_t wrong = 0;
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x)
            wrong += contents.Pixels[size_t(y) * 640 + x] != pixels[y][x];
    EXPECT_EQ(wrong, 0u);
}

// Written to an open stream the PNG holds the same bytes; a stream that cannot take them gives false.
TEST(HeadlessPngTest, TheSamePngGoesToAnOpenStream) {
    static uint8_t pixels[480][640];
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x)
            pixels[y][x] = uint8_t((x * y / 31) % 16);
    std::string path = std::string(CURVIEW_BINARY_DIR) + "/headless_test_stream_" + std::to_string(getpid()) + ".png";
    ASSERT_TRUE(WriteIndexedPng(path.c_str(), pixels));
    FILE* named = std::fopen(path.c_str(), "rb");
    ASSERT_NE(named, nullptr);
    std::vector<char> expected(1 << 20);
    expected.resize(std::fread(expected.data(), 1, expected.size(), named));
    std::fclose(named);
    std::remove(path.c_str());
    FILE* stream = std::tmpfile();
    ASSERT_TRUE(WriteIndexedPngStream(stream, pixels));
    std::rewind(stream);
    std::vector<char> written(expected.size() + 1);
    written.resize(std::fread(written.data(), 1, written.size(), stream));
    std::fclose(stream);
    EXPECT_TRUE(written == expected);
    FILE* full = std::fopen("/dev/full", "wb");
    ASSERT_NE(full, nullptr);
    EXPECT_FALSE(WriteIndexedPngStream(full, pixels));
    std::fclose(full);
}

// A path that cannot be written gives false.
TEST(HeadlessPngTest, AnUnwritablePathGivesFalse) {
    static uint8_t pixels[480][640];
    EXPECT_FALSE(WriteIndexedPng("/no/such/directory/screen.png", pixels));
    EXPECT_FALSE(WriteIndexedPng("", pixels));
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
