// The title's notes: without notes the title the window has always had;
// lasting notes in the order they were set, changed in place and taken off;
// the passing note gone once its time has passed, read from an injected clock
// and taken off at the window's wake; and the short notes of a table's
// reports, none for a native file, through the whole viewer on the headless
// screen.
#include <gtest/gtest.h>
#include <unistd.h>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>
#include "app/app.h"
#include "app/table_notes.h"
#include "app/title_notes.h"
#include "platform/display.h"
#include "platform/headless.h"
#include "tests/support/run_in_child.h"
#include "tests/support/scratch_shell.h"
#include "tests/support/test_support.h"

namespace {

uint64_t FakeNowMs = 0;  // the injected clock's time, ms
uint64_t FakeClock() { return FakeNowMs; }

// Each test starts with a name, no notes and the injected clock, and leaves the steady clock.
struct TitleNotesTest : ::testing::Test {
    void SetUp() override {
        FakeNowMs = 1000;
        SetTitleNotesClock(FakeClock);
        ClearTitleNotes();
        DisplaySetDocumentName("some/dir/pump.dat");
    }
    void TearDown() override {
        ClearTitleNotes();
        SetTitleNotesClock(nullptr);
    }
};

}  // namespace

TEST_F(TitleNotesTest, WithoutNotesTheTitleIsTheNameAlone) {
    EXPECT_STREQ(HeadlessTitleText(), "curview - pump.dat");
    EXPECT_EQ(TitleText(), "curview - pump.dat");
    EXPECT_EQ(TitleNotesText(), "");
    SetLastingNote("table", "");
    EXPECT_EQ(TitleText(), "curview - pump.dat");
}

TEST_F(TitleNotesTest, LastingNotesStandInTheOrderFirstSetAndChangeInPlace) {
    struct Step {
        const char* Key;
        const char* Text;
        const char* Title;  // the window's title after the step
    };
    const Step steps[] = {
        {"table", "2 gaps", "curview - pump.dat (2 gaps)"},
        {"reading", "reading 42 %", "curview - pump.dat (2 gaps; reading 42 %)"},
        {"reading", "reading 43 %", "curview - pump.dat (2 gaps; reading 43 %)"},
        {"table", "3 gaps", "curview - pump.dat (3 gaps; reading 43 %)"},
        {"table", "", "curview - pump.dat (reading 43 %)"},
        {"table", "1 gap", "curview - pump.dat (reading 43 %; 1 gap)"},
        {"never set", "", "curview - pump.dat (reading 43 %; 1 gap)"},
        {"reading", "", "curview - pump.dat (1 gap)"},
        {"table", "", "curview - pump.dat"},
    };
    for (const Step& step : steps) {
        SetLastingNote(step.Key, step.Text);
        // The display holds the title at once, as the window shows it: no other call is needed.
        EXPECT_STREQ(HeadlessTitleText(), step.Title) << step.Key << " " << step.Text;
    }
}

TEST_F(TitleNotesTest, APassingNoteGoesAtTheWakeOnceItsTimeHasPassed) {
    SetLastingNote("table", "2 gaps");
    ShowPassingNote("saved pump-1.png");
    EXPECT_STREQ(HeadlessTitleText(), "curview - pump.dat (2 gaps; saved pump-1.png)");
    EXPECT_EQ(HeadlessWakeAskedMs(), PassingNoteMs);
    struct Step {
        uint64_t Now;       // the clock at the step, ms
        bool Wake;          // the window's wake comes at it
        const char* Title;  // the window's title after it
        int WakeAsked;      // the wake then asked for, ms; -1 none
    };
    const Step steps[] = {
        {2000, false, "curview - pump.dat (2 gaps; saved pump-1.png)", PassingNoteMs},
        // A wake before the time (a clock that lags the window's) asks again for the rest.
        {3999, true, "curview - pump.dat (2 gaps; saved pump-1.png)", 1},
        {4000, true, "curview - pump.dat (2 gaps)", -1},
        {9000, true, "curview - pump.dat (2 gaps)", -1},
    };
    for (const Step& step : steps) {
        FakeNowMs = step.Now;
        if (step.Wake)
            HeadlessRunWake();
        EXPECT_STREQ(HeadlessTitleText(), step.Title) << "at " << step.Now;
        EXPECT_EQ(HeadlessWakeAskedMs(), step.WakeAsked) << "at " << step.Now;
    }
    EXPECT_EQ(TitleNotesText(), "2 gaps");
}

TEST_F(TitleNotesTest, ANewPassingNoteTakesThePlaceOfTheOldAndItsTimeStartsAgain) {
    ShowPassingNote("saved pump-1.png");
    FakeNowMs = 2500;
    ShowPassingNote("not saved: /ro: Permission denied");
    EXPECT_STREQ(HeadlessTitleText(), "curview - pump.dat (not saved: /ro: Permission denied)");
    FakeNowMs = 4000;  // the first note's end: the second stands on
    HeadlessRunWake();
    EXPECT_STREQ(HeadlessTitleText(), "curview - pump.dat (not saved: /ro: Permission denied)");
    EXPECT_EQ(HeadlessWakeAskedMs(), 1500);
    FakeNowMs = 5500;
    HeadlessRunWake();
    EXPECT_STREQ(HeadlessTitleText(), "curview - pump.dat");
    // Its text, read after its time but before the wake, no longer counts as a note.
    ShowPassingNote("saved pump-2.png");
    FakeNowMs += PassingNoteMs;
    EXPECT_EQ(TitleNotesText(), "");
    EXPECT_EQ(TitleText(), "curview - pump.dat");
}

TEST(TableTitleNotes, ATablesReportsShowShortInTheTitleAndANativeFileKeepsItsTitle) {
    struct Case {
        const char* Why;
        const char* Name;
        std::string Text;
        const char* Title;  // the title the viewer leaves
    };
    const Case cases[] = {
        {"a table drawn whole", "whole.csv", "x,a,b\n1,2,3\n2,3,4\n3,4,5\n", "curview - whole.csv"},
        {"one empty value", "gap.csv", "x,a,b\n1,2,3\n2,,4\n3,4,5\n", "curview - gap.csv (1 gap)"},
        {"empty values and text counted together", "gaps.csv", "x,a,b\n1,2,3\n2,,4\n3,no,\n4,5,6\n",
         "curview - gaps.csv (3 gaps)"},
        {"a row whose X is no number", "skip.csv", "x,a\n1,2\nten,3\n3,4\n4,5\n", "curview - skip.csv (1 row skipped)"},
        {"columns beyond the sixth", "wide.csv",
         "x,a,b,c,d,e,f,g,h\n1,1,2,3,4,5,6,7,8\n2,2,3,4,5,6,7,8,9\n3,3,4,5,6,7,8,9,1\n",
         "curview - wide.csv (2 columns left out)"},
        {"two reports together", "both.csv", "x,a\n1,2\nten,3\n3,\n4,5\n", "curview - both.csv (1 row skipped; 1 gap)"},
        {"a value beyond the float range is a gap too", "huge.csv", "x,a\n1,2\n2,1e39\n3,\n4,5\n",
         "curview - huge.csv (2 gaps)"},
        {"a quote not closed", "quote.csv", "x,a\n1,2\n2,\"3\n3,4\n4,5\n",
         "curview - quote.csv (a quote not closed at line 3)"},
        {"a native file", "native.dat", "Title\nX\nY\nA,B\n3\n1,2,3\n2,3,4\n3,4,5\n", "curview - native.dat"},
    };
    for (const Case& c : cases) {
        const std::string path = WriteScratch(c.Name, c.Text);
        const ChildOutcome outcome = RunInChild([&] {
            std::string program = "curview", file = path;
            char* argv[] = {program.data(), file.data(), nullptr};
            HeadlessSetKeys({KeyF8, KeyF7});
            int status = ViewerMain(2, argv);
            std::printf("title:%s\n", HeadlessTitleText());
            std::fflush(stdout);
            _exit(status);
        });
        EXPECT_EQ(outcome.ExitCode, 0) << c.Why << outcome.Errors;
        const size_t at = outcome.Output.rfind("title:");
        ASSERT_NE(at, std::string::npos) << c.Why;
        EXPECT_EQ(outcome.Output.substr(at + 6), std::string(c.Title) + "\n") << c.Why;
    }
}

TEST(TableTitleNotes, TheRowsASplitLeavesOutShowInTheTitle) {
    struct Case {
        const char* Why;
        const char* Name;
        std::string Text;
        const char* Title;  // the title the viewer leaves for --by sym
    };
    const Case cases[] = {
        {"every row split", "whole.csv", "sym,x,y\nA,1,1\nB,1,2\nA,2,3\nB,2,4\n", "curview - whole.csv"},
        {"a value beyond the sixth, a row without a value and a repeated row", "parts.csv",
         "sym,x,y\nA,1,1\nB,1,2\nC,1,3\nD,1,4\nE,1,5\nF,1,6\nG,1,7\n,2,8\nA,1,9\nA,2,10\n",
         "curview - parts.csv (3 rows left out of the split)"},
    };
    for (const Case& c : cases) {
        const std::string path = WriteScratch(c.Name, c.Text);
        const ChildOutcome outcome = RunInChild([&] {
            std::string program = "curview", by = "--by", column = "sym", file = path;
            char* argv[] = {program.data(), by.data(), column.data(), file.data(), nullptr};
            HeadlessSetKeys({KeyF8});
            int status = ViewerMain(4, argv);
            std::printf("title:%s\n", HeadlessTitleText());
            std::fflush(stdout);
            _exit(status);
        });
        EXPECT_EQ(outcome.ExitCode, 0) << c.Why << outcome.Errors;
        const size_t at = outcome.Output.rfind("title:");
        ASSERT_NE(at, std::string::npos) << c.Why;
        EXPECT_EQ(outcome.Output.substr(at + 6), std::string(c.Title) + "\n") << c.Why << outcome.Errors;
    }
}
