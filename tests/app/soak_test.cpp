// A seeded soak of the command keys: a million random keys on the headless
// screen, the whole screen redrawn at every 64th key, the help screen's round
// trip through text mode, and after every key the view range checked to be
// finite, non-empty and inside the full scale, and the entry at most 10 long.
#include <gtest/gtest.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <random>
#include <string>
#include "app/app.h"
#include "fuzz/view_invariants.h"
#include "graph/graph.h"
#include "platform/headless.h"
#include "tests/app/screen_test_fixture.h"
#include "tests/app/soak_keys.h"
#include "tests/support/test_support.h"
#include "tests/support/watchdog.h"

namespace {

constexpr long SoakKeys = 1000000;      // keys pressed on the main example
constexpr long EdgeSoakKeys = 200000;   // keys pressed on each awkward file
constexpr long RedrawEvery = 64;        // a full redraw at every 64th key
constexpr int WatchdogSeconds = 240;    // a soak that has not ended by then has hung

// The help screen's round trip: text mode, keys ignored until ESC, graphics mode again.
// The first few go through the real help screen on the headless keys; the rest are simulated.
void HelpRoundTrip(std::mt19937& random, long& helpsShown) {
    if (helpsShown++ < 2) {
        HeadlessSetKeys({'x', KeyF1, KeyUpperH, KeyEscape});
        ShowHelpScreen();
        return;
    }
    ShutdownGraphics();
    while (random() % 3 != 0) {
        // a key read in the help screen and ignored
    }
    InitSEGraphics("", 0, 0);
}

// What a soak did, so that a soak that never moves the view is seen.
struct SoakCounts {
    long RangeChanges = 0;   // keys after which the view range differed
    long EntriesTaken = 0;   // Enter keys whose typed value was taken
    long Redraws = 0;        // full redraws
};

// Presses count random keys on the loaded file; returns an empty text or what went wrong.
std::string Soak(const char* text, unsigned seed, long count, SoakCounts& counts) {
    Watchdog watchdog("soak keys", WatchdogSeconds);
    LoadDataText(text);
    InitSEGraphics("", 0, 0);
    RedrawScreen();
    std::mt19937 random(seed);
    long helpsShown = 0;
    for (long i = 0; i < count; i++) {
        int16_t key = RandomSoakKey(random);
        ViewRangeRecord before = ViewRange;
        KeyOutcome outcome = HandleCommandKey(key);
        if (memcmp(&before, &ViewRange, sizeof before) != 0) {
            counts.RangeChanges++;
            counts.EntriesTaken += key == KeyEnter;
        }
        if (outcome == ShowHelp) {
            HelpRoundTrip(random, helpsShown);
            RedrawScreen();
            counts.Redraws++;
        } else if (i % RedrawEvery == RedrawEvery - 1) {
            RedrawScreen();
            counts.Redraws++;
        }
        if (const char* failure = CheckViewerBetweenKeys()) {
            char message[512];
            snprintf(message, sizeof message,
                     "seed %u key index %ld (key 0x%04x, target %d): %s; view X %.9g..%.9g of %.9g..%.9g, "
                     "Y %.9g..%.9g of %.9g..%.9g, entry \"%.11s\"",
                     seed, i, static_cast<unsigned>(static_cast<uint16_t>(key)), ViewerState.Target, failure,
                     ViewRange.ViewXMin, ViewRange.ViewXMax, ViewRange.FullXMin, ViewRange.FullXMax,
                     ViewRange.ViewYMin, ViewRange.ViewYMax, ViewRange.FullYMin, ViewRange.FullYMax,
                     ViewerState.EntryText);
            return message;
        }
    }
    return "";
}

class SoakTest : public ::testing::Test {
protected:
    void TearDown() override {
        if (WindowTable != nullptr) {
            ShutdownGraphics();
        }
        ReleaseDataSet();
    }
};

TEST_F(SoakTest, MillionKeysOnTheTenPointExample) {
    SoakCounts counts;
    std::string failure = Soak(TenPointText, SoakSeed(), SoakKeys, counts);
    EXPECT_EQ(failure, "");
    EXPECT_GT(counts.RangeChanges, SoakKeys / 20);
    EXPECT_GT(counts.EntriesTaken, 100);
    EXPECT_GE(counts.Redraws, SoakKeys / RedrawEvery);
    printf("%ld keys: %ld changed the view range, %ld typed values taken, %ld full redraws\n", SoakKeys,
           counts.RangeChanges, counts.EntriesTaken, counts.Redraws);
}

// Files whose ranges test the bound operations at their edges (SoakAwkwardTexts).
TEST_F(SoakTest, AwkwardFiles) {
    unsigned seed = SoakSeed();
    for (const char* file : SoakAwkwardTexts) {
        SoakCounts counts;
        std::string failure = Soak(file, seed, EdgeSoakKeys, counts);
        EXPECT_EQ(failure, "") << "file: " << file;
        TearDown();
    }
}

// The example files shipped with the viewer.
TEST_F(SoakTest, ExampleFiles) {
    const char* examples[] = {"examples/pump.dat", "examples/explicit_x.dat", "examples/six_series.dat"};
    unsigned seed = SoakSeed();
    for (const char* example : examples) {
        const std::string text = ReadFileBytes(SourcePath(example));
        ASSERT_FALSE(text.empty()) << example;
        SoakCounts counts;
        std::string failure = Soak(text.c_str(), seed, EdgeSoakKeys, counts);
        EXPECT_EQ(failure, "") << example;
        EXPECT_GT(counts.RangeChanges, 0) << example;
        TearDown();
    }
}

}  // namespace
