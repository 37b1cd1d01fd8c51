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
