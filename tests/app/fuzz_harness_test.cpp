// What the fuzzers rest on: the program input's split into at most its key
// limit of keys and a data file, the key bytes read through the key table,
// and the one check of the view range and the entry between two keys, which
// must see each way that state can break.
#include <gtest/gtest.h>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>
#include "app/app.h"
#include "fuzz/program_harness.h"
#include "fuzz/view_invariants.h"
#include "platform/keys.h"

namespace {

ProgramInput Split(const std::string& bytes) {
    return SplitProgramInput(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

TEST(ProgramInputTest, KeysBeforeTheFirstByte26WithinTheLimitThenTheDataFile) {
    const std::string limitKeys(ProgramKeyLimit, 'k');
    struct Case {
        std::string Bytes;
        std::vector<int> Keys;
        std::string Data;
        const char* Why;
    };
    const Case cases[] = {
        {"abc\x1a" "T\nX\n", {KeyF1, KeyF2, KeyF3}, "T\nX\n", "keys, then the file"},
        {"T\nX\nY\n", {}, "T\nX\nY\n", "no byte 26: all data file"},
        {"\x1a" "T\x1aX", {}, "T\x1aX", "no keys; a later 26 belongs to the file"},
        {limitKeys + "\x1a" "T", std::vector<int>(ProgramKeyLimit, KeyUp), "T", "as many keys as the limit"},
        {limitKeys + "k\x1a" "T", {}, limitKeys + "k\x1a" "T", "one key over the limit: all data file"},
        {std::string("\0r1.-\x08\x0d\x1bqx ", 11) + "\x1a",
         {KeyUnassigned, KeyUpperH, '1', '.', '-', KeyBackspace, KeyEnter, KeyEscape, KeyEscape, 'x', ' '},
         "", "the unassigned key, a named key and ordinary keys"},
        {"", {}, "", "an empty input"},
    };
    for (const Case& c : cases) {
        ProgramInput input = Split(c.Bytes);
        EXPECT_EQ(input.Keys, c.Keys) << c.Why;
        EXPECT_EQ(input.DataText, c.Data) << c.Why;
    }
}

TEST(ProgramInputTest, LetterBytesNameTheKeyTableRowsInOrder) {
    for (int row = 0; row < KeyNameCount; row++) {
        EXPECT_EQ(ProgramKeyFromByte(static_cast<uint8_t>('a' + row)), KeyNameTable[row].Code)
            << KeyNameTable[row].Name;
    }
    // The letter after the last row is an ordinary key again.
    uint8_t next = static_cast<uint8_t>('a' + KeyNameCount);
    EXPECT_EQ(ProgramKeyFromByte(next), next);
}

// Bytes from 128 up are the mouse: a KeyMouse each, with its event in order beside the keys.
TEST(ProgramInputTest, HighBytesAreMouseEvents) {
    struct Case {
        uint8_t Byte;
        uint8_t Kind, Button, Clicks, Modifiers;
        int16_t X, Y, Notches;
    };
    const Case cases[] = {
        {128, MousePress, MouseLeftButton, 1, 0, 40, 30, 0},
        {128 + 16 + 5, MouseRelease, MouseLeftButton, 1, 0, 220, 160, 0},
        {128 + 32 + 15, MousePress, MouseRightButton, 1, 0, 580, 420, 0},
        {128 + 48 + 3, MouseRelease, MouseRightButton, 1, 0, 580, 30, 0},
        {128 + 64 + 6, MouseMotion, 0, 0, 0, 400, 160, 0},
        {128 + 80 + 5, MouseWheel, 0, 0, MouseShiftBit, 220, 160, 1},
        {128 + 96 + 10, MouseWheel, 0, 0, MouseCtrlBit, 400, 290, -1},
        {128 + 112 + 9, MousePress, MouseLeftButton, 2, 0, 220, 290, 0},
    };
    std::string bytes = "\x03+";
    for (const Case& c : cases)
        bytes += char(c.Byte);
    bytes += "uU\x1a" "T\n";
    const ProgramInput input = Split(bytes);
    std::vector<int> keys = {'c', '+'};
    keys.insert(keys.end(), std::size(cases), KeyMouse);
    keys.insert(keys.end(), {'u', 'U'});
    EXPECT_EQ(input.Keys, keys);
    ASSERT_EQ(input.Mouse.size(), std::size(cases));
    for (size_t k = 0; k < std::size(cases); ++k) {
        const Case& c = cases[k];
        const MouseEvent& e = input.Mouse[k];
        EXPECT_EQ(e.Kind, c.Kind) << int(c.Byte);
        EXPECT_EQ(e.Button, c.Button) << int(c.Byte);
        EXPECT_EQ(e.Clicks, c.Clicks) << int(c.Byte);
        EXPECT_EQ(e.Modifiers, c.Modifiers) << int(c.Byte);
        EXPECT_EQ(e.X, c.X) << int(c.Byte);
        EXPECT_EQ(e.Y, c.Y) << int(c.Byte);
        EXPECT_EQ(e.Notches, c.Notches) << int(c.Byte);
    }
}

// A sound state: X view 2..8 of 0..10, Y view -4..4 of -5..5, finite series extremes, entry "12".
void SetSoundState() {
    ViewRange = ViewRangeRecord{2, 8, -4, 4, 0, 10, -5, 5, {}, {}};
    strcpy(ViewerState.EntryText, "12");
}

TEST(ViewInvariantsTest, EachBrokenPartOfTheStateIsSeen) {
    SetSoundState();
    EXPECT_EQ(CheckViewerBetweenKeys(), nullptr);
    struct Case {
        void (*Break)();
        const char* Seen;
    };
    const Case cases[] = {
        {[] { ViewRange.ViewXMin = NAN; }, "not finite"},
        {[] { ViewRange.FullYMax = INFINITY; }, "not finite"},
        {[] { ViewRange.SeriesYMin[5] = -INFINITY; }, "series extreme"},
        {[] { ViewRange.ViewXMax = ViewRange.ViewXMin; }, "X:"},
        {[] { ViewRange.ViewXMin = -1; }, "X:"},
        {[] { ViewRange.ViewXMax = 11; }, "X:"},
        {[] { ViewRange.ViewYMin = ViewRange.ViewYMax; }, "Y:"},
        {[] { ViewRange.ViewYMin = -6; }, "Y:"},
        {[] { ViewRange.ViewYMax = 5.5f; }, "Y:"},
        {[] { memset(ViewerState.EntryText, '1', EntrySize); }, "entry"},
    };
    for (const Case& c : cases) {
        SetSoundState();
        c.Break();
        const char* failure = CheckViewerBetweenKeys();
        ASSERT_NE(failure, nullptr) << c.Seen;
        EXPECT_NE(strstr(failure, c.Seen), nullptr) << failure;
    }
    // A view that reaches its full scale on every side is sound.
    ViewRange = ViewRangeRecord{-FLT_MAX, FLT_MAX, -FLT_MAX, FLT_MAX, -FLT_MAX, FLT_MAX, -FLT_MAX, FLT_MAX, {}, {}};
    ViewerState.EntryText[0] = '\0';
    EXPECT_EQ(CheckViewerBetweenKeys(), nullptr);
}

}  // namespace
