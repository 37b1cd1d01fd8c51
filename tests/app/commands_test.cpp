// Tests of the command keys: every row of the command table with its
// conditions, the arrow steps and the Center pairs, and the number entry with
// what it draws.
#include <gtest/gtest.h>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>
#include "app/app.h"
#include "graph/graph.h"
#include "platform/device.h"
#include "platform/screen.h"
#include "plot/plot.h"
#include "tests/app/screen_test_fixture.h"
#include "tests/support/test_support.h"

namespace {

// Three points at X 0, 1, 2 and Y 0, 100, 200: full scale X 0 to 2.2, Y -20 to 220.
const char* const WideText = "Wide\nX\nY\nSpan\n3,1\n0\n100\n200\n";

using CommandsTest = ViewerFixture;

// Presses keys and returns the outcome of each.
std::vector<KeyOutcome> Press(const std::vector<int16_t>& keys) {
    // Presses run in order against the same viewer state, so a later outcome depends on the keys
    // before it. The outcomes are collected rather than checked, which lets a test compare a whole
    // sequence at once.
    std::vector<KeyOutcome> outcomes;
    for (int16_t key : keys) {
        outcomes.push_back(HandleCommandKey(key));
    }
    return outcomes;
}

// Writes the four displayed bounds straight into the shared view range, without the limit check
// that typed values and arrows go through. The full scale that Start set stays as it is, so the
// caller has to pick bounds that lie inside it for the limit checks to mean anything.
void SetView(float xMin, float xMax, float yMin, float yMax) {
    ViewRange.ViewXMin = xMin;
    ViewRange.ViewXMax = xMax;
    ViewRange.ViewYMin = yMin;
    ViewRange.ViewYMax = yMax;
}

// The parts of the viewer's state that one key may change.
enum StatePart : unsigned {
    // Each part is its own bit, so several changes fit in one mask: F9 expects ViewXPart |
    // ViewYPart, 32 + 64 = 96. A new part needs the next free power of two.
    NoPart = 0,
    SeriesPart = 1,    // a series' visible flag
    FormatPart = 2,    // the curve format
    GridPart = 4,      // the grid switch
    TargetPart = 8,    // the bound to change
    EntryPart = 16,    // the typed number
    ViewXPart = 32,    // the displayed X range
    ViewYPart = 64,    // the displayed Y range
};

// The parts that differ between two states of the viewer.
unsigned ChangedParts(const ViewerStateRecord& state, const ViewRangeRecord& range, const uint8_t* visible) {
    // Compares copies taken before a key with the live globals and gathers the differences in one
    // mask. Because the tests compare that mask for equality, an unexpected change fails a row
    // just as a missing one does.
    unsigned parts = NoPart;
    for (int s = 0; s < MaxSeries; s++) {
        // All MaxSeries slots are compared, not just the loaded ones, since F1 to F6 each switch a
        // slot even in a file with a single series. The comparison binds tighter than ?:, and the
        // chosen bit is then or-ed into the mask.
        parts |= visible[s] != DataSet.SeriesTable[s].Visible ? SeriesPart : NoPart;
    }
    parts |= state.Format != ViewerState.Format ? FormatPart : NoPart;
    parts |= state.GridOn != ViewerState.GridOn ? GridPart : NoPart;
    parts |= state.Target != ViewerState.Target ? TargetPart : NoPart;
    // Compared as a string, so bytes behind the terminator, such as those a Backspace may leave,
    // do not count as a change.
    parts |= strcmp(state.EntryText, ViewerState.EntryText) != 0 ? EntryPart : NoPart;
    // An exact comparison: even the smallest move of a bound sets the bit.
    parts |= range.ViewXMin != ViewRange.ViewXMin || range.ViewXMax != ViewRange.ViewXMax ? ViewXPart : NoPart;
    parts |= range.ViewYMin != ViewRange.ViewYMin || range.ViewYMax != ViewRange.ViewYMax ? ViewYPart : NoPart;
    return parts;
}

// Every key the commands name, with its PC code, pressed with "12" typed and a zoomed view:
// what it answers and what it changes. ESC never reaches the command table (main_test.cpp).
TEST_F(CommandsTest, EveryNamedKeyDoesWhatItsRowSays) {
    struct Case {
        const char* Name;
        int Code;
        uint8_t Target;
        KeyOutcome Outcome;
        unsigned Changes;
    };
    const Case cases[] = {
        {"F1", 0x3B00, MaxY, Redraw, SeriesPart},
        {"F2", 0x3C00, MaxY, Redraw, SeriesPart},
        {"F3", 0x3D00, MaxY, Redraw, SeriesPart},
        {"F4", 0x3E00, MaxY, Redraw, SeriesPart},
        {"F5", 0x3F00, MaxY, Redraw, SeriesPart},
        {"F6", 0x4000, MaxY, Redraw, SeriesPart},
        {"F7", 0x4100, MaxY, Redraw, FormatPart},
        {"F8", 0x4200, MaxY, Redraw, GridPart},
        {"F9", 0x4300, MaxY, Redraw, ViewXPart | ViewYPart},
        {"F10", 0x4400, MaxY, Redraw, TargetPart | EntryPart},
        {"Up", 0x4800, MaxY, Redraw, ViewYPart},
        {"Down", 0x5000, MinY, Redraw, ViewYPart},
        {"Left", 0x4B00, MaxX, Redraw, ViewXPart},
        {"Right", 0x4D00, MinX, Redraw, ViewXPart},
        {"Enter", 13, MaxY, Redraw, EntryPart | ViewYPart},
        {"Backspace", 8, MaxY, KeepScreen, EntryPart},
        {"H", 'H', MaxY, ShowHelp, NoPart},
        {"PgUp", 0x4900, MaxY, Redraw, ViewXPart | ViewYPart},
        {"PgDn", 0x5100, MaxY, Redraw, ViewXPart | ViewYPart},
    };
    for (const Case& c : cases) {
        const KeyNameRow* row = nullptr;
        for (const KeyNameRow& named : KeyNameTable) {
            row = strcmp(named.Name, c.Name) == 0 ? &named : row;
        }
        ASSERT_NE(row, nullptr) << c.Name << " is not in the key table";
        EXPECT_EQ(row->Code, c.Code) << c.Name;
        Start(WideText);
        SetView(0.5f, 1.5f, 0.0f, 100.0f);
        ViewerState.Target = c.Target;
        Press({'1', '2'});
        ViewerStateRecord state = ViewerState;
        ViewRangeRecord range = ViewRange;
        uint8_t visible[MaxSeries];
        for (int s = 0; s < MaxSeries; s++) {
            visible[s] = DataSet.SeriesTable[s].Visible;
        }
        EXPECT_EQ(HandleCommandKey(static_cast<int16_t>(c.Code)), c.Outcome) << c.Name;
        EXPECT_EQ(ChangedParts(state, range, visible), c.Changes) << c.Name;
        TearDown();
    }
    // Every named key has its row.
    for (const KeyNameRow& named : KeyNameTable) {
        bool found = named.Code == KeyEscape;
        for (const Case& c : cases) {
            found = found || strcmp(c.Name, named.Name) == 0;
        }
        EXPECT_TRUE(found) << named.Name << " has no row here";
    }
}

// The entry grows to "123", shrinks to "12" and becomes "124", which Enter gives to the Y maximum,
// the target after Start. It is accepted because 124 lies within the full scale of -20 to 220.
// Typing and erasing answer KeepScreen; only Enter asks for a redraw.
TEST_F(CommandsTest, TypedBoundWithBackspaceIsTakenOnEnter) {
    Start(WideText);
    std::vector<KeyOutcome> outcomes = Press({'1', '2', '3', KeyBackspace, '4', KeyEnter});
    std::vector<KeyOutcome> expected = {KeepScreen, KeepScreen, KeepScreen, KeepScreen, KeepScreen, Redraw};
    EXPECT_EQ(outcomes, expected);
    EXPECT_FLOAT_EQ(ViewRange.ViewYMax, 124.0f);
    EXPECT_STREQ(ViewerState.EntryText, "");
    RedrawScreen();
    // The redraw shows no entry: right of x 900 the strip is blank.
    std::string blank;
    // Both ends of the region are included: 576 to 639 gives the 64 digits of a line, and 410 to
    // 430 gives 21 lines.
    for (int row = 410; row <= 430; row++) {
        blank += std::string(64, '0') + "\n";
    }
    EXPECT_EQ(PixelRegion(576, 410, 639, 430), blank);
}

// An entry holds ten characters. The extra digit and the extra point are both refused for length
// alone, since neither would be wrong in a shorter entry.
TEST_F(CommandsTest, EleventhCharacterIsIgnored) {
    Start(WideText);
    Press({'1', '2', '3', '4', '5', '6', '7', '8', '9', '0'});
    EXPECT_STREQ(ViewerState.EntryText, "1234567890");
    // Copied with the ten characters already drawn, so a stray redraw of the entry or an eleventh
    // character would show as a difference.
    const ScreenCopy before = CopyScreen();
    EXPECT_EQ(HandleCommandKey('1'), KeepScreen);
    EXPECT_EQ(HandleCommandKey('.'), KeepScreen);
    EXPECT_STREQ(ViewerState.EntryText, "1234567890");
    EXPECT_EQ(ScreenDifferences(before), "");
}

// Each row types a prefix, then presses one key that must be ignored. Ignored means four things
// here: the answer is KeepScreen, and the entry, the view range and the screen are all as before.
TEST_F(CommandsTest, RefusedEntryCharactersChangeNothing) {
    struct Case {
        const char* Typed;
        uint8_t Target;
        int16_t Key;
        const char* Entry;
    };
    const Case cases[] = {
        {"1.5", MaxY, '.', "1.5"},   // a second decimal point
        {"12", MaxY, '-', "12"},     // a minus sign after a digit
        {"-", MinY, '-', "-"},       // a second minus sign
        {"", Center, '7', ""},       // digits with Center
        {"", Center, '.', ""},
        {"", Center, '-', ""},
        {"", MaxY, KeyBackspace, ""},  // nothing to erase
        {"", MaxY, KeyEnter, ""},      // Enter with an empty entry
        {"3", MaxY, 'x', "3"},         // keys of no row
        {"3", MaxY, ' ', "3"},
        {"3", MaxY, KeyUnassigned, "3"},  // a cursor key no command takes
        {"3", MaxY, KeyLeft, "3"},     // X arrows with a Y target
        {"3", MinY, KeyRight, "3"},
        {"", MaxX, KeyUp, ""},         // Y arrows with an X target
        {"", MinX, KeyDown, ""},
    };
    for (const Case& c : cases) {
        Start(WideText);
        ViewerState.Target = c.Target;
        // The target was changed without a key, so the screen is drawn again before the typing;
        // the comparison below then starts from a picture that belongs to this target.
        RedrawScreen();
        for (const char* t = c.Typed; *t != '\0'; t++) {
            HandleCommandKey(*t);
        }
        ViewRangeRecord range = ViewRange;
        const ScreenCopy before = CopyScreen();
        EXPECT_EQ(HandleCommandKey(c.Key), KeepScreen) << c.Typed << " then " << c.Key;
        EXPECT_STREQ(ViewerState.EntryText, c.Entry) << c.Typed << " then " << c.Key;
        // Compares the bytes of the whole record, so the full-scale limits are covered together
        // with the displayed bounds.
        EXPECT_EQ(memcmp(&range, &ViewRange, sizeof range), 0) << c.Typed << " then " << c.Key;
        EXPECT_EQ(ScreenDifferences(before), "") << c.Typed << " then " << c.Key;
        TearDown();
    }
}

// Starting from the full view, each row shows which bound takes the number and what happens
// outside the limits. "221" exceeds the Y maximum of 220 and is dropped, while "220" is accepted
// because the limit belongs to the range.
TEST_F(CommandsTest, EnterOffersTheTypedValueToTheTarget) {
    struct Case {
        const char* Typed;
        uint8_t Target;
        float XMin, XMax, YMin, YMax;  // the view afterwards
    };
    const Case cases[] = {
        {"-", MinY, 0.0f, 2.2f, 0.0f, 220.0f},      // a lone minus offers 0
        {".", MinY, 0.0f, 2.2f, 0.0f, 220.0f},      // so does a lone point
        {"-.", MinY, 0.0f, 2.2f, 0.0f, 220.0f},
        {"-15.5", MinY, 0.0f, 2.2f, -15.5f, 220.0f},
        {"220", MaxY, 0.0f, 2.2f, -20.0f, 220.0f},  // the upper limit itself
        {"221", MaxY, 0.0f, 2.2f, -20.0f, 220.0f},  // outside: unchanged
        {"-21", MinY, 0.0f, 2.2f, -20.0f, 220.0f},
        {"1.25", MaxX, 0.0f, 1.25f, -20.0f, 220.0f},
        {"2.3", MaxX, 0.0f, 2.2f, -20.0f, 220.0f},
        {".5", MinX, 0.5f, 2.2f, -20.0f, 220.0f},
        {"-.5", MinX, 0.0f, 2.2f, -20.0f, 220.0f},
        {"0000000001", MinX, 1.0f, 2.2f, -20.0f, 220.0f},
    };
    for (const Case& c : cases) {
        Start(WideText);
        ViewerState.Target = c.Target;
        for (const char* t = c.Typed; *t != '\0'; t++) {
            EXPECT_EQ(HandleCommandKey(*t), KeepScreen) << c.Typed;
        }
        // The entry keeps the characters exactly as typed, such as the ten of "0000000001"; they
        // become a number only on Enter.
        EXPECT_STREQ(ViewerState.EntryText, c.Typed);
        // Enter with a non-empty entry answers Redraw and empties it even when the value is
        // refused, so "221" leaves the view alone but still disappears.
        EXPECT_EQ(HandleCommandKey(KeyEnter), Redraw) << c.Typed;
        EXPECT_STREQ(ViewerState.EntryText, "") << c.Typed;
        EXPECT_FLOAT_EQ(ViewRange.ViewXMin, c.XMin) << c.Typed;
        EXPECT_FLOAT_EQ(ViewRange.ViewXMax, c.XMax) << c.Typed;
        EXPECT_FLOAT_EQ(ViewRange.ViewYMin, c.YMin) << c.Typed;
        EXPECT_FLOAT_EQ(ViewRange.ViewYMax, c.YMax) << c.Typed;
        TearDown();
    }
}

TEST_F(CommandsTest, F10MidEntryAdvancesTargetAndDropsEntry) {
    Start(WideText);
    Press({'4', '2'});
    EXPECT_EQ(HandleCommandKey(KeyF10), Redraw);
    EXPECT_EQ(ViewerState.Target, MaxX);
    EXPECT_STREQ(ViewerState.EntryText, "");
    // The first F10 went from MaxY to MaxX. These five presses go through the other four targets
    // and return to MaxX, which proves that the cycle wraps after Center.
    const uint8_t order[] = {MinY, MinX, Center, MaxY, MaxX};
    for (uint8_t target : order) {
        EXPECT_EQ(HandleCommandKey(KeyF10), Redraw);
        EXPECT_EQ(ViewerState.Target, target);
    }
}

TEST_F(CommandsTest, EntrySurvivesEveryKeyButF10AndEnter) {
    Start(WideText);
    Press({'-', '1', '.', '5'});
    // The target is still MaxY, so Up and Down move the view while a number is being typed, and
    // Left and Right do nothing. In both cases the entry must stay; it is checked after each key
    // so that a failure names the key at fault.
    const int16_t keys[] = {KeyF1, KeyF2, KeyF6, KeyF7, KeyF8, KeyF9, KeyLeft, KeyRight, KeyUp, KeyDown, KeyUpperH, KeyLowerH, 'x'};
    for (int16_t key : keys) {
        HandleCommandKey(key);
        EXPECT_STREQ(ViewerState.EntryText, "-1.5") << key;
    }
}

TEST_F(CommandsTest, SwitchKeysOfTheTable) {
    Start(TwoSeriesText);
    EXPECT_EQ(HandleCommandKey(KeyF1), Redraw);
    EXPECT_EQ(DataSet.SeriesTable[0].Visible, 0);
    EXPECT_EQ(HandleCommandKey(KeyF1), Redraw);
    EXPECT_EQ(DataSet.SeriesTable[0].Visible, 1);
    // F1 to F6 map to slots 0 to 5, and the slots beyond the two loaded series are switched as
    // well. Each one starts visible, the first because it was pressed twice above, so one press
    // turns it off.
    for (int16_t slot = 0; slot < MaxSeries; slot++) {
        EXPECT_EQ(HandleCommandKey(static_cast<int16_t>(FunctionKey(slot + 1))), Redraw);
        EXPECT_EQ(DataSet.SeriesTable[slot].Visible, 0) << slot;
    }
    // Switching series does not change the view range.
    EXPECT_FLOAT_EQ(ViewRange.ViewYMax, 4.3f);
    EXPECT_EQ(HandleCommandKey(KeyF8), Redraw);
    EXPECT_EQ(ViewerState.GridOn, 1);
    EXPECT_EQ(HandleCommandKey(KeyF8), Redraw);
    EXPECT_EQ(ViewerState.GridOn, 0);
    EXPECT_EQ(HandleCommandKey(KeyUpperH), ShowHelp);
    EXPECT_EQ(HandleCommandKey(KeyLowerH), ShowHelp);
}

// The first press after Start gives Both and the third ends at Line, so the three presses visit
// each format once.
TEST_F(CommandsTest, F7CyclesBothSymbolsLine) {
    Start(TenPointText);
    const uint8_t order[] = {Both, Symbols, Line};
    for (uint8_t format : order) {
        EXPECT_EQ(HandleCommandKey(KeyF7), Redraw);
        EXPECT_EQ(ViewerState.Format, format);
    }
}

// The limits are the visible data widened by a tenth of its span, on both sides for Y and at the
// upper end for X. With both series Y runs from 1 to 4, so the margin is 0.3 and the range 0.7 to
// 4.3. With one series left it is 2 to 4, so the margin is 0.2 and the range 1.8 to 4.2.
TEST_F(CommandsTest, F9TakesTheFullScaleOfTheVisibleSeries) {
    Start(TwoSeriesText);
    SetView(1.0f, 2.0f, 2.0f, 3.0f);
    EXPECT_EQ(HandleCommandKey(KeyF9), Redraw);
    EXPECT_FLOAT_EQ(ViewRange.ViewXMin, 0.0f);
    EXPECT_FLOAT_EQ(ViewRange.ViewXMax, 9.9f);
    EXPECT_FLOAT_EQ(ViewRange.ViewYMin, 0.7f);
    EXPECT_FLOAT_EQ(ViewRange.ViewYMax, 4.3f);
    HandleCommandKey(KeyF2);  // the lower series off
    // Hiding a series leaves the view range alone; the second F9 is what takes the new limits.
    HandleCommandKey(KeyF9);
    EXPECT_FLOAT_EQ(ViewRange.ViewYMin, 1.8f);
    EXPECT_FLOAT_EQ(ViewRange.ViewYMax, 4.2f);
}

// F4 belongs to a slot that has no series in this file. Its flag still changes and the key still
// answers Redraw, but the redrawn picture must match the first one pixel for pixel.
TEST_F(CommandsTest, F4InTwoSeriesFileRedrawsTheSameScreen) {
    Start(TwoSeriesText);
    const ScreenCopy before = CopyScreen();
    EXPECT_EQ(HandleCommandKey(KeyF4), Redraw);
    RedrawScreen();
    EXPECT_EQ(ScreenDifferences(before), "");
}

// The step is a tenth of the displayed extent: 0.1 for X and 10 for Y here. Left and Down raise a
// bound, Right and Up lower it, so with Center the curve slides the way the arrow points. Center
// moves both bounds by the same step and keeps the extent.
TEST_F(CommandsTest, ArrowsMoveTheTargetByATenthOfTheExtent) {
    struct Case {
        uint8_t Target;
        int16_t Key;
        float XMin, XMax, YMin, YMax;  // the view afterwards, from X 0.5..1.5, Y 0..100
    };
    const Case cases[] = {
        {MaxX, KeyLeft, 0.5f, 1.6f, 0, 100},   {MaxX, KeyRight, 0.5f, 1.4f, 0, 100},
        {MinX, KeyLeft, 0.6f, 1.5f, 0, 100},   {MinX, KeyRight, 0.4f, 1.5f, 0, 100},
        {MaxY, KeyUp, 0.5f, 1.5f, 0, 90},      {MaxY, KeyDown, 0.5f, 1.5f, 0, 110},
        {MinY, KeyUp, 0.5f, 1.5f, -10, 100},   {MinY, KeyDown, 0.5f, 1.5f, 10, 100},
        {Center, KeyLeft, 0.6f, 1.6f, 0, 100}, {Center, KeyRight, 0.4f, 1.4f, 0, 100},
        {Center, KeyUp, 0.5f, 1.5f, -10, 90},  {Center, KeyDown, 0.5f, 1.5f, 10, 110},
    };
    for (const Case& c : cases) {
        Start(WideText);
        ViewerState.Target = c.Target;
        SetView(0.5f, 1.5f, 0.0f, 100.0f);
        // The target is a uint8_t, which a stream would print as a character; the cast makes the
        // failure message show its number.
        EXPECT_EQ(HandleCommandKey(c.Key), Redraw) << int(c.Target) << " " << c.Key;
        EXPECT_FLOAT_EQ(ViewRange.ViewXMin, c.XMin) << int(c.Target) << " " << c.Key;
        EXPECT_FLOAT_EQ(ViewRange.ViewXMax, c.XMax) << int(c.Target) << " " << c.Key;
        EXPECT_FLOAT_EQ(ViewRange.ViewYMin, c.YMin) << int(c.Target) << " " << c.Key;
        EXPECT_FLOAT_EQ(ViewRange.ViewYMax, c.YMax) << int(c.Target) << " " << c.Key;
        TearDown();
    }
}

// With MaxY and a view of 0 to 215, Down would add 21.5 and reach 236.5, so it stops at 220. With
// Center and 100 to 215 the step is 11.5 but the room is 5, so both bounds move by 5 to 105 and
// 220. Moving the second bound by the full step would shrink the view.
TEST_F(CommandsTest, ArrowsStopAtTheFullScale) {
    struct Case {
        uint8_t Target;
        int16_t Key;
        float XMin, XMax, YMin, YMax;  // the view before
        float AXMin, AXMax, AYMin, AYMax;  // and after
    };
    const Case cases[] = {
        // One bound: stops at its limit.
        {MaxY, KeyDown, 0, 2.2f, 0, 215, 0, 2.2f, 0, 220},
        {MinY, KeyUp, 0, 2.2f, -15, 100, 0, 2.2f, -20, 100},
        {MaxX, KeyLeft, 0, 2.1f, -20, 220, 0, 2.2f, -20, 220},
        {MinX, KeyRight, 0.1f, 2.2f, -20, 220, 0, 2.2f, -20, 220},
        // Center: the leading bound stops, the other follows by what it moved.
        {Center, KeyDown, 0, 2.2f, 100, 215, 0, 2.2f, 105, 220},
        {Center, KeyUp, 0, 2.2f, -15, 100, 0, 2.2f, -20, 95},
        {Center, KeyLeft, 1.0f, 2.1f, -20, 220, 1.1f, 2.2f, -20, 220},
        {Center, KeyRight, 0.05f, 1.05f, -20, 220, 0, 1.0f, -20, 220},
        // At the limit already: nothing moves.
        {Center, KeyLeft, 1.0f, 2.2f, -20, 220, 1.0f, 2.2f, -20, 220},
        {MaxY, KeyDown, 0, 2.2f, 0, 220, 0, 2.2f, 0, 220},
    };
    for (const Case& c : cases) {
        Start(WideText);
        ViewerState.Target = c.Target;
        SetView(c.XMin, c.XMax, c.YMin, c.YMax);
        // An arrow that fits the target answers Redraw even at the limit, where nothing moves.
        EXPECT_EQ(HandleCommandKey(c.Key), Redraw);
        // The bounds come from float sums and differences, so a small error is allowed. It is
        // larger for Y because neighboring floats near 220 already lie about 1.5e-5 apart.
        EXPECT_NEAR(ViewRange.ViewXMin, c.AXMin, 1e-5) << int(c.Target) << " " << c.Key;
        EXPECT_NEAR(ViewRange.ViewXMax, c.AXMax, 1e-5) << int(c.Target) << " " << c.Key;
        EXPECT_NEAR(ViewRange.ViewYMin, c.AYMin, 1e-4) << int(c.Target) << " " << c.Key;
        EXPECT_NEAR(ViewRange.ViewYMax, c.AYMax, 1e-4) << int(c.Target) << " " << c.Key;
        TearDown();
    }
}

TEST_F(CommandsTest, CenterLeftArrowSlidesUntilTheFullScaleMaximum) {
    Start(TenPointText);
    ViewerState.Target = Center;
    // An extent of 5 gives a step of 0.5, which floats hold exactly, and Center keeps the extent,
    // so the step stays the same. After nine presses the view is 4.5 to 9.5.
    SetView(0.0f, 5.0f, ViewRange.ViewYMin, ViewRange.ViewYMax);
    for (int press = 1; press <= 9; press++) {
        EXPECT_EQ(HandleCommandKey(KeyLeft), Redraw);
        EXPECT_FLOAT_EQ(ViewRange.ViewXMin, 0.5f * press);
        EXPECT_FLOAT_EQ(ViewRange.ViewXMax, 5.0f + 0.5f * press);
    }
    // The last press moves only by the room left.
    float room = ViewRange.FullXMax - 9.5f;
    EXPECT_EQ(HandleCommandKey(KeyLeft), Redraw);
    // Compared exactly: the maximum must land on the limit itself, because a rounding remainder
    // would let later presses creep on.
    EXPECT_EQ(ViewRange.ViewXMax, ViewRange.FullXMax);
    EXPECT_EQ(ViewRange.ViewXMin, 4.5f + room);
    // Once the limit is reached, five more presses must leave every byte of the range as it was.
    ViewRangeRecord stopped = ViewRange;
    for (int press = 0; press < 5; press++) {
        EXPECT_EQ(HandleCommandKey(KeyLeft), Redraw);
    }
    EXPECT_EQ(memcmp(&stopped, &ViewRange, sizeof stopped), 0);
}

TEST_F(CommandsTest, ArrowStepOfTheWidestRangeIsFinite) {
    // The Y values span 6e38, more than the largest float of about 3.4e38, so a plain float
    // subtraction of the bounds would give infinity. A tenth of that span fits easily. The step of
    // 0 on the count line makes the first field of each line the X value.
    Start("Huge\nX\nY\nS\n2,0\n-1e38,-3e38\n1e38,3e38\n");
    // With Center, both the X and the Y arrows have an effect, and each press moves a pair of
    // bounds, which must stay finite and in order.
    ViewerState.Target = Center;
    for (int16_t key : {KeyUp, KeyDown, KeyLeft, KeyRight, KeyDown, KeyDown}) {
        HandleCommandKey(key);
        EXPECT_TRUE(std::isfinite(ViewRange.ViewYMin) && std::isfinite(ViewRange.ViewYMax));
        EXPECT_LT(ViewRange.ViewYMin, ViewRange.ViewYMax);
        EXPECT_LT(ViewRange.ViewXMin, ViewRange.ViewXMax);
    }
}

TEST_F(CommandsTest, TypingDrawsOnlyTheEntryText) {
    Start(WideText);
    // The screen with an empty entry serves twice: as the ground for the expected picture and as
    // proof that typing drew something.
    const ScreenCopy blank = CopyScreen();
    EXPECT_EQ(HandleCommandKey('-'), KeepScreen);
    EXPECT_EQ(HandleCommandKey('8'), KeepScreen);
    // Typing draws straight to the screen, since KeepScreen means no redraw follows. It must leave
    // the plot window current and the drawing color at 15.
    EXPECT_EQ(CurrentWindowIndex, 1);
    EXPECT_EQ(getcolor(), 15);
    const ScreenCopy typed = CopyScreen();
    // Expected: the first screen with "-8" drawn left-justified at x 900, y 24 of the plot window.
    setviewport(0, 0, 639, 431, 1);
    // The expected picture is built by direct graphics calls after the typed screen has been
    // saved. The viewport above starts at the screen corner, so the position given to moveto is in
    // screen pixels.
    RestoreScreen(blank);
    setcolor(15);
    settextjustify(LEFT_TEXT, 1);
    moveto(575, 421);
    outtext("-8");
    EXPECT_EQ(ScreenDifferences(typed), "");
    // Without this check the test would also pass if neither way of drawing left a mark.
    EXPECT_NE(typed, blank);
}

// After "188" and two Backspaces the screen must equal the one saved after "1". Leftover pixels of
// either 8, or damage to the remaining digit, would show as a difference.
TEST_F(CommandsTest, BackspacePaintsTheOldTextOverFirst) {
    Start(WideText);
    HandleCommandKey('1');
    const ScreenCopy one = CopyScreen();
    HandleCommandKey('8');
    HandleCommandKey('8');
    EXPECT_EQ(HandleCommandKey(KeyBackspace), KeepScreen);
    EXPECT_EQ(HandleCommandKey(KeyBackspace), KeepScreen);
    EXPECT_STREQ(ViewerState.EntryText, "1");
    EXPECT_EQ(ScreenDifferences(one), "");
    // Painting text over needs another color for a moment; the drawing color must be 15 again
    // afterwards.
    EXPECT_EQ(getcolor(), 15);
    EXPECT_EQ(HandleCommandKey(KeyBackspace), KeepScreen);
    EXPECT_STREQ(ViewerState.EntryText, "");
    EXPECT_EQ(HandleCommandKey(KeyBackspace), KeepScreen);  // nothing left: the last row
}

}  // namespace
