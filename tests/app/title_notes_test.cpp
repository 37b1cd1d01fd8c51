// The title's notes: without notes the title the window has always had;
// lasting notes in the order they were set, changed in place and taken off;
// the passing note gone once its time has passed, read from an injected clock
// and taken off at the window's wake; and the short notes of a table's
// reports, none for a native file, through the whole viewer on the headless
// screen: each line a table says on standard error has its note, with its
// counts, in the order the lines come.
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

// What the viewer leaves after a run on a file: its title and standard error.
struct ViewerRun {
    int ExitCode;        // the child's exit code
    std::string Title;   // the window's title when the viewer ended, empty when it was not printed
    std::string Errors;  // standard error
};

// Runs curview with options on the scratch file name holding text, keys F8 F7, in a child.
ViewerRun RunViewerOn(const char* name, const std::string& text, const std::vector<std::string>& options = {}) {
    const std::string path = WriteScratch(name, text);
    const ChildOutcome outcome = RunInChild([&] {
        std::vector<std::string> words = {"curview"};
        words.insert(words.end(), options.begin(), options.end());
        words.push_back(path);
        std::vector<char*> argv = ArgvOf(words);
        HeadlessSetKeys({KeyF8, KeyF7});
        int status = ViewerMain(static_cast<int>(words.size()), argv.data());
        std::printf("title:%s\n", HeadlessTitleText());
        std::fflush(stdout);
        _exit(status);
    });
    const size_t at = outcome.Output.rfind("title:");
    std::string title = at == std::string::npos ? "" : outcome.Output.substr(at + 6);
    if (!title.empty() && title.back() == '\n')
        title.pop_back();
    return ViewerRun{outcome.ExitCode, title, outcome.Errors};
}

// Rows "t,s,v" of a long-format table: at t 1 and 2 a row for each of the values a to h, then a row
// without a value and two rows of a at t 3.
std::string LongTable() {
    std::string text = "t,s,v\n";
    for (int t = 1; t <= 2; ++t)
        for (char s = 'a'; s <= 'h'; ++s)
            text += std::to_string(t) + "," + s + "," + std::to_string(t) + "\n";
    return text + "3,,4\n3,a,5\n3,a,6\n";
}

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

TEST(TableTitleNotes, EveryLineATableSaysHasItsNoteWithItsCountsInTheOrderTheLinesCome) {
    struct Case {
        const char* Why;
        const char* Name;
        std::string Text;
        std::vector<std::string> Options;
        const char* Notes;     // the notes in the title's brackets
        const char* Said;      // a line standard error holds with the same count
    };
    const Case cases[] = {
        {"a quote not closed", "quote.csv", "x,a\n1,2\n2,\"3\n3,4\n4,5\n", {}, "unclosed quote at line 3",
         "line 3: a quote opens and is not closed; it would take in the 2 lines after it"},
        {"two quotes not closed", "quotes.csv", "x,a\n1,2\n2,\"3\n3,4\n4,\"5\n5,6\n", {},
         "unclosed quote at line 3 and 1 more", "(and 1 more such quote)"},
        {"a decimal comma whose dots group thousands", "comma.csv", "x;v;w\n1;2,5;1\n2;3,5;2\n3;1.234,5;3\n", {},
         "decimal comma in v", "column \"v\": decimal comma, its dots group thousands"},
        {"two such columns", "commas.csv", "x;v;w\n1;2,5;1,5\n2;3,5;2,5\n3;1.234,5;1.003,5\n", {},
         "decimal comma in v, w", "column \"w\": decimal comma"},
        {"values beyond the float range", "huge.csv", "x,a\n1,2\n2,1e39\n3,-1e40\n4,5\n", {},
         "2 values beyond float range", "2 values beyond the float range drawn as gaps"},
        {"one value beyond it", "huge1.csv", "x,a\n1,2\n2,1e39\n3,4\n", {}, "1 value beyond float range",
         "1 value beyond the float range drawn as a gap"},
        {"an X beyond the float range", "hugex.csv", "x,a\n1,2\n1e39,3\n-1e39,3\n3,4\n4,5\n", {},
         "2 rows skipped: X beyond float range", "2 rows skipped because their X is beyond the float range"},
        {"an X that does not read as a time", "time.csv",
         "t,a\n2024-01-01,1\nsoon,2\n2024-01-03,3\n2024-01-04,3\n", {}, "1 row skipped: X not a time",
         "1 row skipped because its X does not read as a time"},
        {"slash dates read month first", "slash.csv", "d,a\n01/02/2024,1\n01/03/2024,2\n01/04/2024,3\n", {},
         "dates read month first", "d: dates read month first"},
        {"--last N", "last.csv", "x,a\n1,1\n2,2\n3,3\n4,4\n5,5\n", {"--last", "2"}, "3 older rows left out",
         "3 oldest rows left out, --last keeps the newest 2"},
        {"--last DURATION", "lastd.csv", "t,a\n2024-01-01,1\n2024-01-02,2\n2024-01-03,3\n2024-01-04,4\n",
         {"--last", "1d"}, "2 older rows left out", "2 older rows left out, --last keeps the newest 1 d"},
        {"--by: values beyond the sixth, a row without a value, a repeated row", "long.csv", LongTable(),
         {"--by", "s"}, "2 more values of s left out; 1 row with no s; 1 repeated row left out",
         "--by \"s\": 2 more values (4 rows) left out"},
        {"--by: only a row without a value", "long1.csv", "t,s,v\n1,a,1\n2,a,2\n2,,3\n3,,4\n", {"--by", "s"},
         "2 rows with no s", "2 rows left out: no value in column \"s\""},
        {"several at once, joined in the order the lines come", "many.csv",
         "x,a\n1,2\n2,\"3\n3,\n1e39,1\n4,1e39\n5,x\n", {},
         "unclosed quote at line 3; 1 row skipped: X beyond float range; 2 gaps; 1 value beyond float range",
         "1 value beyond the float range drawn as a gap"},
        {"a long column name ends in ~", "longname.csv",
         "x;a column whose name runs on and on\n1;2,5\n2;1.234,5\n", {},
         "decimal comma in a column whose name run~", "column \"a column whose name runs on and on\": decimal comma"},
        {"and is cut before a whole character", "utf8name.csv",
         "x;\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\n1;2,5\n2;1.234,5\n", {},
         "decimal comma in \u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9~", "decimal comma"},
    };
    for (const Case& c : cases) {
        const ViewerRun run = RunViewerOn(c.Name, c.Text, c.Options);
        EXPECT_EQ(run.ExitCode, 0) << c.Why << run.Errors;
        EXPECT_EQ(run.Title, std::string("curview - ") + c.Name + " (" + c.Notes + ")") << c.Why;
        EXPECT_NE(run.Errors.find(c.Said), std::string::npos) << c.Why << ": " << run.Errors;
    }
}

TEST(TableTitleNotes, TheNotesComeInTheOrderOfTheLinesOnStandardError) {
    // Each note's line, as standard error says it, in the order the notes stand.
    const ViewerRun run = RunViewerOn("order.csv", "x,a\n1,2\n2,\"3\n3,\n1e39,1\n4,1e39\n5,x\n");
    const char* lines[] = {"a quote opens", "X is beyond the float range", "empty value", "not a number",
                           "value beyond the float range"};
    size_t at = 0;
    for (const char* line : lines) {
        const size_t found = run.Errors.find(line, at);
        EXPECT_NE(found, std::string::npos) << line << " after byte " << at << ": " << run.Errors;
        at = found == std::string::npos ? at : found;
    }
    EXPECT_EQ(run.Title, "curview - order.csv (unclosed quote at line 3; 1 row skipped: X beyond float range; "
                         "2 gaps; 1 value beyond float range)");
}

TEST(TableTitleNotes, ANativeFileKeepsItsTitleWhateverItHolds) {
    // A native file's value beyond the float range is a value of its own, never a note.
    struct Case {
        const char* Name;
        const char* Text;
    };
    const Case cases[] = {
        {"plain.dat", "Title\nX\nY\nA,B\n3\n1,2,3\n2,3,4\n3,4,5\n"},
        {"huge.dat", "Title\nX\nY\nA,B\n3\n1,2,3\n2,1e39,4\n3,4,5\n"},
    };
    for (const Case& c : cases) {
        const ViewerRun run = RunViewerOn(c.Name, c.Text);
        EXPECT_EQ(run.ExitCode, 0) << c.Name << run.Errors;
        EXPECT_EQ(run.Title, std::string("curview - ") + c.Name) << c.Name;
        EXPECT_EQ(run.Errors, "") << c.Name;
    }
}
