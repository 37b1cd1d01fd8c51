// Both programs run as processes with standard streams that cannot take what
// they write (a pipe whose reader has gone, the full device) or that are
// closed: each still ends with its documented status and, for curview-render,
// writes the same picture. A failed --help ends with 1 and one line.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <fstream>
#include <string>
#include <vector>
#include "tests/app/program_run.h"
#include "tests/app/screen_test_fixture.h"

namespace {

const std::string RenderPath = std::string(CURVIEW_BINARY_DIR) + "/curview-render";

class ProgramStreamsTest : public ::testing::Test {
protected:
    void SetUp() override {
        Dir = std::string(CURVIEW_BINARY_DIR) + "/program_streams_scratch";
        mkdir(Dir.c_str(), 0755);
        Dir += "/" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name());
        mkdir(Dir.c_str(), 0755);
        DataPath = Write("ten.txt", TenPointText);
        ZeroPath = Write("zero.txt", "T\nX\nY\nA\n0,1\n");
    }
    std::string Write(const std::string& name, const std::string& text) {
        std::string path = Dir + "/" + name;
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }
    std::string Dir, DataPath, ZeroPath;
};

TEST_F(ProgramStreamsTest, RenderHelpThatCannotBeWrittenEndsWithStatusOneAndOneLine) {
    struct Case {
        StreamSetting Out;
        int Status;
        std::string Errors;
    };
    const Case cases[] = {
        {FullDevice, 1, "curview-render: write error: No space left on device\n"},
        {GoneReader, 1, "curview-render: write error: Broken pipe\n"},
        {Closed, 0, ""},  // opened on /dev/null before anything is written
    };
    ProgramRun shown = RunProgram(RenderPath, {"--help"}, Captured);
    EXPECT_EQ(shown.Status, 0);
    EXPECT_EQ(shown.Out.rfind("Usage: curview-render", 0), 0u);
    for (const Case& c : cases) {
        for (const std::vector<std::string>& args : {std::vector<std::string>{"--help"},
                                                     std::vector<std::string>{DataPath, "F8", "--help", "-o", "x.png"}}) {
            ProgramRun run = RunProgram(RenderPath, args, c.Out);
            EXPECT_EQ(run.Status, c.Status) << SettingNames[c.Out];
            EXPECT_EQ(run.Errors, c.Errors) << SettingNames[c.Out];
        }
    }
}

// The documented codes and the same picture, whatever standard output does with the help
// text and the load messages; standard error and input closed as well.
TEST_F(ProgramStreamsTest, RenderEndsWithItsCodesWhenItsOutputCannotBeWritten) {
    const std::string expected = Dir + "/expected.png", out = Dir + "/out.png";
    ProgramRun reference = RunProgram(RenderPath, {DataPath, "F8", "12", "H", "-o", expected}, Captured);
    ASSERT_EQ(reference.Status, 0);
    ASSERT_NE(reference.Out.find("Hit <ESC> to exit Help.\n"), std::string::npos);
    struct Setting {
        StreamSetting Out, Errors;
        bool InputClosed;
    };
    const Setting settings[] = {
        {GoneReader, Captured, false}, {FullDevice, Captured, false}, {Closed, Captured, false},
        {Closed, Closed, true},        {GoneReader, GoneReader, true}, {Captured, Closed, true},
    };
    for (const Setting& s : settings) {
        std::string why = std::string("output ") + SettingNames[s.Out] + ", errors " + SettingNames[s.Errors];
        remove(out.c_str());
        ProgramRun run = RunProgram(RenderPath, {DataPath, "F8", "12", "H", "-o", out}, s.Out, s.Errors, s.InputClosed);
        EXPECT_EQ(run.Status, 0) << why;
        EXPECT_EQ(ReadFileBytes(out), ReadFileBytes(expected)) << why;
        EXPECT_EQ(run.Errors, "") << why;
        EXPECT_EQ(RunProgram(RenderPath, {Dir + "/missing.txt", "-o", out}, s.Out, s.Errors, s.InputClosed).Status, 2) << why;
        EXPECT_EQ(RunProgram(RenderPath, {ZeroPath, "-o", out}, s.Out, s.Errors, s.InputClosed).Status, 4) << why;
        EXPECT_EQ(RunProgram(RenderPath, {"-o", out}, s.Out, s.Errors, s.InputClosed).Status, 1) << why;
        EXPECT_EQ(RunProgram(RenderPath, {DataPath, "-o", "/dev/null"}, s.Out, s.Errors, s.InputClosed).Status, 5) << why;
    }
}

#ifdef CURVIEW_VIEWER_PATH
// The window viewer's refusals, which end before any display is opened, keep their codes and
// messages whatever standard output does.
TEST_F(ProgramStreamsTest, ViewerEndsWithItsCodesWhenItsOutputCannotBeWritten) {
    struct Case {
        std::vector<std::string> Args;
        int Status;
        std::string Out;
    };
    const Case cases[] = {
        {{}, 1, "Need data file's name\n CURVIEW [filename.ext]\n"},
        {{Dir + "/missing.txt"}, 2, "Unable to open file " + Dir + "/missing.txt\n"},
        {{ZeroPath}, 4, "Number of data points is 0\n"},
    };
    for (const Case& c : cases) {
        ProgramRun shown = RunProgram(CURVIEW_VIEWER_PATH, c.Args, Captured);
        EXPECT_EQ(shown.Status, c.Status);
        EXPECT_EQ(shown.Out, c.Out);
        for (StreamSetting out : {GoneReader, FullDevice, Closed}) {
            ProgramRun run = RunProgram(CURVIEW_VIEWER_PATH, c.Args, out);
            EXPECT_EQ(run.Status, c.Status) << c.Out << " to " << SettingNames[out];
            EXPECT_EQ(run.Errors, "") << c.Out << " to " << SettingNames[out];
        }
    }
}
#endif

}  // namespace
