// The program entry: its messages and exit codes byte for byte on standard
// output with nothing on standard error, the key loop with its ESC and scan
// codes, the help screen, and the ending that leaves nothing allocated.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>
#include "app/app.h"
#include "graph/graph.h"
#include "platform/far_heap.h"
#include "platform/headless.h"
#include "tests/app/data_file_fixture.h"
#include "tests/support/test_support.h"

namespace {

constexpr int ReturnedBase = 60;      // a child whose ViewerMain returned ends with this plus its status
constexpr int StateWrongCode = 95;    // the state after the return was not as expected

// NOTE: the help text is written out here again on purpose, byte for byte, trailing spaces and
// all: it is what the program must print, so a change to the program's own copy fails here.
const char* const HelpText =
    "F1-F6 Toggles the On/Off status of each line of data. \n"
    "\n"
    "F7    Toggles the formatting to use either lines, symbols or both to plot \n"
    "      your data.  This affects printing and displaying.\n"
    "\n"
    "F8    Toggles the status of the Grid.\n"
    "\n"
    "F9    Allows you to display the full scale results of the selected data.      \n"
    "      This may change depending on which data is selected with F1-F6.\n"
    "\n"
    "F10   Allows you to set: Minimum X axis; Minimum Y axis; Maximum X axis;\n"
    "      Maximum Y axis; or to Center the Data.  Once selected, you may enter \n"
    "      the data numerically (only within the range displayed) or use the arrow\n"
    "      keys to change the scale. \n"
    "\n"
    "<ESC> Exit CURVIEW.\n"
    "\n"
    "Hit <ESC> to exit Help.\n";

// Runs the program with arguments and keys in a child. When it returns, check decides
// whether the state it left is right; the child then ends with ReturnedBase plus the status.
ChildOutcome RunProgram(std::vector<std::string> arguments, const std::vector<int>& keys = {},
                        const std::function<bool()>& check = [] { return true; }) {
    return RunInChild([&] {
        std::vector<char*> argv;
        for (std::string& argument : arguments)
            argv.push_back(argument.data());
        argv.push_back(nullptr);
        HeadlessSetKeys(keys);
        int status = ViewerMain(static_cast<int>(arguments.size()), argv.data());
        std::fflush(stdout);
        _exit(check() ? ReturnedBase + status : StateWrongCode);
    });
}

std::string WriteDataFile(const char* name, const std::string& bytes) {
    std::string path = std::string(CURVIEW_BINARY_DIR) + "/" + name;
    FILE* out = std::fopen(path.c_str(), "wb");
    EXPECT_NE(out, nullptr);
    std::fwrite(bytes.data(), 1, bytes.size(), out);
    std::fclose(out);
    return path;
}

// Nothing of the data set or the graphics layer is left after the ending.
bool EndedClean() { return FarHeapBlocksInUse() == 0 && DataSet.XValues == nullptr && WindowTable == nullptr; }

}  // namespace

TEST(ViewerMain, WithoutAnArgumentItNamesTheUsage) {
    ChildOutcome child = RunProgram({"curview"});
    EXPECT_EQ(child.ExitCode, 1);
    EXPECT_EQ(child.Output, "Need data file's name\n CURVIEW [filename.ext]\n");
    EXPECT_EQ(child.Errors, "");
}

TEST(ViewerMain, AFileThatCannotBeOpenedIsNamedAsText) {
    struct Case {
        std::string Path;
    };
    const std::string missing = std::string(CURVIEW_BINARY_DIR) + "/no such file.dat";
    mkdir((std::string(CURVIEW_BINARY_DIR) + "/main_test_directory.dat").c_str(), 0755);
    for (const std::string& path : {missing, std::string("%s%n%x%%.dat"), std::string(""),
                                    std::string(CURVIEW_BINARY_DIR) + "/main_test_directory.dat"}) {
        ChildOutcome child = RunProgram({"curview", path});
        EXPECT_EQ(child.ExitCode, 2) << path;
        EXPECT_EQ(child.Output, "Unable to open file " + path + "\n");
        EXPECT_EQ(child.Errors, "");
    }
}

TEST(ViewerMain, ADeviceIsReadAsAStream) {
    // /dev/null reads as an empty stream: a native file without a count line.
    ChildOutcome child = RunProgram({"curview", "/dev/null"});
    EXPECT_EQ(child.ExitCode, 4);
    EXPECT_EQ(child.Output, "Number of data points is 0\n");
    EXPECT_EQ(child.Errors, "");
}

TEST(ViewerMain, CountErrorsEndWithCodeFour) {
    struct Case {
        const char* CountLine;
        const char* Message;
    };
    const Case cases[] = {
        {"0,1", "Number of data points is 0\n"},
        {"x", "Number of data points is 0\n"},
        {"16001,1", "Number of data points is greater than 16000\n"},
        {"99999,1", "Number of data points is greater than 16000\n"},
        {"-1,1", "Number of data points is negative\n"},
    };
    for (const Case& c : cases) {
        std::string path = WriteDataFile("main_test_count.dat", Header("a", c.CountLine) + "1\n");
        ChildOutcome child = RunProgram({"curview", path});
        EXPECT_EQ(child.ExitCode, 4) << c.CountLine;
        EXPECT_EQ(child.Output, c.Message);
        EXPECT_EQ(child.Errors, "");
    }
}

TEST(ViewerMain, EscAtTheFirstKeyEndsWithStatusZeroAndNothingLeft) {
    ChildOutcome child = RunProgram({"curview", SourcePath("examples/pump.dat"), "ignored"}, {KeyEscape}, [] {
        return EndedClean() && HeadlessKeysRead() == 1;
    });
    EXPECT_EQ(child.ExitCode, ReturnedBase + 0);
    EXPECT_EQ(child.Output, "") << "nothing reaches a file or a pipe";
    EXPECT_EQ(child.Errors, "");
}

TEST(ViewerMain, FunctionKeysAreFormedFromTheScanCodeAndNeverTakenForEsc) {
    // F8 switches the grid on; a key whose scan code is 27 is not ESC, so F8 after it is still read.
    ChildOutcome child = RunProgram({"curview", SourcePath("examples/pump.dat")}, {KeyEscape * ScanCodeFactor, KeyF8, KeyF10, KeyEscape},
                                    [] {
                                        return EndedClean() && ViewerState.GridOn == 1 &&
                                               ViewerState.Target == MaxX && HeadlessKeysRead() == 4;
                                    });
    EXPECT_EQ(child.ExitCode, ReturnedBase + 0);
    EXPECT_EQ(child.Output, "");
}

TEST(ViewerMain, HelpScreenWritesItsTextAndReturnsOnEscOnly) {
    for (int helpKey : {KeyLowerH, KeyUpperH}) {
        // The typed entry, the target and the view survive the help screen.
        ChildOutcome child = RunProgram(
            {"curview", SourcePath("examples/pump.dat")},
            {KeyF8, '1', '.', '5', helpKey, 'x', KeyF1, KeyEnter, KeyEscape, KeyF7, KeyEscape}, [] {
                return EndedClean() && std::strcmp(ViewerState.EntryText, "1.5") == 0 && ViewerState.GridOn == 1 &&
                       ViewerState.Format == Both && DataSet.SeriesTable[0].Visible == 1 &&
                       HeadlessKeysRead() == 11;
            });
        EXPECT_EQ(child.ExitCode, ReturnedBase + 0);
        EXPECT_EQ(child.Output, HelpText);
        EXPECT_EQ(child.Errors, "");
    }
}

TEST(ViewerMain, StartUpSetsTheViewerStateAndLoadsTheFile) {
    ChildOutcome child = RunProgram({"curview", SourcePath("examples/explicit_x.dat")}, {}, [] {
        return ViewerState.Format == Line && ViewerState.GridOn == 0 && ViewerState.Target == MaxY &&
               ViewerState.EntryText[0] == '\0' && std::strcmp(DataSet.PlotTitle, "Tank level during a refill") == 0 &&
               DataSet.SeriesCount == 3 && ViewRange.FullXMin == 0.0f && ViewRange.FullXMax == 33.0f;
    });
    EXPECT_EQ(child.ExitCode, ReturnedBase + 0);
    EXPECT_EQ(child.Output, "");
}

TEST(ResetViewerState, GivesTheStartValuesAndShowsEverySeries) {
    ViewerState.Format = Symbols;
    ViewerState.GridOn = 1;
    ViewerState.Target = Center;
    std::strcpy(ViewerState.EntryText, "12");
    for (int s = 0; s < MaxSeries; ++s)
        DataSet.SeriesTable[s].Visible = 0;
    ResetViewerState();
    EXPECT_EQ(ViewerState.Format, Line);
    EXPECT_EQ(ViewerState.GridOn, 0);
    EXPECT_EQ(ViewerState.Target, MaxY);
    EXPECT_STREQ(ViewerState.EntryText, "");
    for (int s = 0; s < MaxSeries; ++s)
        EXPECT_EQ(DataSet.SeriesTable[s].Visible, 1);
}
