// Both programs run as processes with standard streams that cannot take what
// they write (a pipe whose reader has gone, the full device) or that are
// closed: each still ends with its documented status and, for curview-render,
// writes the same picture. A failed --help ends with 1 and one line.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>
#include "tests/app/screen_test_fixture.h"

namespace {

constexpr unsigned ChildAlarmSeconds = 60;  // a run that hangs is ended by the alarm and fails

enum StreamSetting : uint8_t { Captured, GoneReader, FullDevice, Closed };

struct ProgramRun {
    int Status;          // exit status, or 128 + the signal that ended the program
    std::string Out;     // standard output, when captured
    std::string Errors;  // standard error, when captured
};

const char* const SettingNames[] = {"captured", "a pipe whose reader has gone", "the full device", "closed"};

std::string ReadWhole(FILE* stream) {
    std::string text;
    std::rewind(stream);
    char chunk[4096];
    size_t got;
    while ((got = std::fread(chunk, 1, sizeof chunk, stream)) > 0)
        text.append(chunk, got);
    return text;
}

std::string ReadFileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Puts descriptor on what the setting names; capture is the file for Captured.
void ArrangeStream(int descriptor, StreamSetting setting, FILE* capture) {
    switch (setting) {
    case Captured:
        dup2(fileno(capture), descriptor);
        break;
    case GoneReader: {
        int ends[2];
        if (pipe(ends) != 0)
            _exit(126);
        close(ends[0]);
        dup2(ends[1], descriptor);
        close(ends[1]);
        break;
    }
    case FullDevice: {
        int full = open("/dev/full", O_WRONLY);
        dup2(full, descriptor);
        close(full);
        break;
    }
    case Closed:
        close(descriptor);
        break;
    }
}

// Runs the program with the arguments from the build tree, its standard output and error
// set as given, standard input closed or on /dev/null, and SIGPIPE at its default action.
ProgramRun RunProgram(const std::string& program, const std::vector<std::string>& args, StreamSetting out,
                      StreamSetting errors = Captured, bool inputClosed = false) {
    std::fflush(stdout);
    std::fflush(stderr);
    FILE* outFile = std::tmpfile();
    FILE* errorFile = std::tmpfile();
    pid_t child = fork();
    if (child == 0) {
        alarm(ChildAlarmSeconds);
        std::signal(SIGPIPE, SIG_DFL);
        if (chdir(CURVIEW_BINARY_DIR) != 0)
            _exit(126);
        std::vector<char*> argv;
        argv.push_back(const_cast<char*>(program.c_str()));
        for (const std::string& arg : args)
            argv.push_back(const_cast<char*>(arg.c_str()));
        argv.push_back(nullptr);
        int null = open("/dev/null", O_RDONLY);
        dup2(null, STDIN_FILENO);
        close(null);
        if (inputClosed)
            close(STDIN_FILENO);
        // Standard error last: until then a failure could still be told.
        ArrangeStream(STDOUT_FILENO, out, outFile);
        ArrangeStream(STDERR_FILENO, errors, errorFile);
        int keep[] = {fileno(outFile), fileno(errorFile)};
        for (int fd : keep)
            if (fd > STDERR_FILENO)
                close(fd);
        execv(program.c_str(), argv.data());
        _exit(127);
    }
    int status = 0;
    waitpid(child, &status, 0);
    ProgramRun run = {WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status), ReadWhole(outFile),
                      ReadWhole(errorFile)};
    std::fclose(outFile);
    std::fclose(errorFile);
    return run;
}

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
