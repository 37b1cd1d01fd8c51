// Tests of curview-render, run as its own process: its usage, the exit codes
// and messages of bad data files and output paths, the keys it presses, and
// the PNG it writes compared with the screen of the viewer run in this process.
#include <gtest/gtest.h>
#include <png.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>
#include "app/app.h"
#include "platform/headless.h"
#include "platform/screen.h"
#include "tests/app/screen_test_fixture.h"

namespace {

struct RunResult {
    int Status;         // exit status, or -1 when it did not exit
    std::string Out;    // standard output
    std::string Error;  // standard error
};

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

bool FileExists(const std::string& path) {
    struct stat info;
    return stat(path.c_str(), &info) == 0;
}

// A scratch directory of this test in the build tree, its own so that tests run side by side share no file.
std::string ScratchDir() {
    std::string dir = std::string(CURVIEW_BINARY_DIR) + "/render_test_scratch";
    mkdir(dir.c_str(), 0755);
    dir += "/" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name());
    mkdir(dir.c_str(), 0755);
    return dir;
}

std::string ScratchPath(const std::string& name) { return ScratchDir() + "/" + name; }

std::string WriteScratch(const std::string& name, const std::string& text) {
    std::string path = ScratchPath(name);
    std::ofstream(path, std::ios::binary) << text;
    return path;
}

// Quotes one argument for the shell.
std::string Quote(const std::string& word) {
    std::string quoted = "'";
    for (char c : word) {
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    return quoted + "'";
}

// Runs curview-render with the arguments, from the scratch directory, after the shell commands of prefix.
RunResult RunRender(const std::vector<std::string>& args, const std::string& prefix = "") {
    std::string out = ScratchPath("stdout.txt"), error = ScratchPath("stderr.txt");
    std::string command = "cd " + Quote(ScratchDir()) + " && " + prefix + Quote(std::string(CURVIEW_BINARY_DIR) + "/curview-render");
    for (const std::string& arg : args) {
        command += " " + Quote(arg);
    }
    command += " >" + Quote(out) + " 2>" + Quote(error) + " </dev/null";
    int raw = system(command.c_str());
    RunResult result;
    result.Status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    result.Out = ReadFile(out);
    result.Error = ReadFile(error);
    return result;
}

struct PngImage {
    bool Read = false;
    int Width = 0, Height = 0;
    bool Indexed = false;         // the file holds palette indices
    int PaletteEntries = 0;       // entries of its palette
    std::vector<uint8_t> Pixels;  // one palette index a pixel, found from its colour; 255 for a colour not in it
};

// Reads a PNG and turns each pixel's colour back into its index of the 16-colour palette.
PngImage ReadPng(const std::string& path) {
    PngImage result;
    png_image image;
    memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (png_image_begin_read_from_file(&image, path.c_str()) == 0) {
        return result;
    }
    result.Width = static_cast<int>(image.width);
    result.Height = static_cast<int>(image.height);
    result.Indexed = (image.format & PNG_FORMAT_FLAG_COLORMAP) != 0;
    result.PaletteEntries = static_cast<int>(image.colormap_entries);
    image.format = PNG_FORMAT_RGB;
    std::vector<uint8_t> rgb(PNG_IMAGE_SIZE(image));
    if (png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr) == 0) {
        return result;
    }
    result.Pixels.assign(static_cast<size_t>(result.Width) * static_cast<size_t>(result.Height), 255);
    for (size_t i = 0; i < result.Pixels.size(); i++) {
        for (int c = 0; c < 16; c++) {
            if (rgb[3 * i] == Palette[c][0] && rgb[3 * i + 1] == Palette[c][1] && rgb[3 * i + 2] == Palette[c][2]) {
                result.Pixels[i] = static_cast<uint8_t>(c);
                break;
            }
        }
    }
    result.Read = true;
    return result;
}

// The screen shown when the keys are used up, from the viewer run in this process on the same keys.
ScreenCopy InProcessScreen(const std::string& dataPath, const std::vector<int>& keys) {
    static ScreenCopy shown;
    shown = PlainScreenCopy();
    HeadlessSetKeys(keys);
    HeadlessSetOnKeysUsedUp([] { shown = CopyShownScreen(); });
    std::string path = dataPath;
    char program[] = "curview";
    char* argv[3] = {program, path.data(), nullptr};
    int status = ViewerMain(2, argv);
    HeadlessSetOnKeysUsedUp(nullptr);
    EXPECT_EQ(status, 0);
    return shown;
}

class RenderTest : public ::testing::Test {
protected:
    void SetUp() override {
        DataPath = WriteScratch("ten.txt", TenPointText);
        TwoPath = WriteScratch("two.txt", TwoSeriesText);
    }
    std::string DataPath, TwoPath;
};

TEST_F(RenderTest, HelpPrintsTheUsage) {
    RunResult result = RunRender({"--help"});
    EXPECT_EQ(result.Status, 0);
    EXPECT_EQ(result.Out.rfind("Usage: curview-render DATAFILE [KEY ...] -o OUT.png\n", 0), 0u) << result.Out;
    EXPECT_NE(result.Out.find("Backspace"), std::string::npos);
    EXPECT_EQ(result.Error, "");
    // Anywhere on the line, even after a data file and keys.
    RunResult later = RunRender({DataPath, "F8", "--help"});
    EXPECT_EQ(later.Status, 0);
    EXPECT_EQ(later.Out, result.Out);
}

TEST_F(RenderTest, OutputProblemsEndWithStatusFive) {
    struct Case {
        std::vector<std::string> Args;
        const char* Why;
    };
    const Case cases[] = {
        {{DataPath, "F8"}, "no -o"},
        {{DataPath}, "no -o and no keys"},
        {{DataPath, "F8", "-o"}, "-o without a path"},
        {{DataPath, "-o", ""}, "an empty path"},
        {{DataPath, "-o", ScratchPath("missing-directory/out.png")}, "a directory that does not exist"},
        {{DataPath, "-o", ScratchDir()}, "a directory"},
        {{DataPath, "-o", ScratchPath("a.png"), "-o", ScratchPath("b.png")}, "two outputs"},
        {{"-o", ScratchPath("missing-directory/out.png")}, "unwritable before the missing data file"},
    };
    for (const Case& c : cases) {
        RunResult result = RunRender(c.Args);
        EXPECT_EQ(result.Status, 5) << c.Why;
        EXPECT_NE(result.Error.find("curview-render: "), std::string::npos) << c.Why;
        // Nothing was loaded: the viewer's messages never appear.
        EXPECT_EQ(result.Out, "") << c.Why;
    }
}

TEST_F(RenderTest, FinalWriteFailureEndsWithStatusFive) {
    // The path can be opened, but a file size limit of 1 KiB makes the picture's write fail.
    const std::string out = ScratchPath("limited.png");
    RunResult result = RunRender({DataPath, "-o", out}, "ulimit -f 1 && trap '' XFSZ && ");
    EXPECT_EQ(result.Status, 5);
    EXPECT_NE(result.Error.find("limited.png"), std::string::npos) << result.Error;
}

TEST_F(RenderTest, BadDataFilesGiveTheViewersMessagesAndCodes) {
    std::string zero = WriteScratch("zero.txt", "T\nX\nY\nA\n0,1\n");
    std::string many = WriteScratch("many.txt", "T\nX\nY\nA\n16001,1\n1\n");
    std::string missing = ScratchPath("no-such-file.txt");
    struct Case {
        std::vector<std::string> Args;
        int Status;
        std::string Out;
    };
    const std::string out = ScratchPath("bad.png");
    remove(out.c_str());
    const Case cases[] = {
        {{"-o", out}, 1, "Need data file's name\n CURVIEW [filename.ext]\n"},
        {{missing, "-o", out}, 2, "Unable to open file " + missing + "\n"},
        {{zero, "F8", "-o", out}, 4, "Number of data points is 0\n"},
        {{"-o", out, many}, 4, "Number of data points is greater than 16000\n"},
    };
    for (const Case& c : cases) {
        RunResult result = RunRender(c.Args);
        EXPECT_EQ(result.Status, c.Status) << c.Out;
        EXPECT_EQ(result.Out, c.Out);
        EXPECT_EQ(result.Error, "") << c.Out;
        EXPECT_FALSE(FileExists(out)) << "no picture for a refused file: " << c.Out;
    }
}

TEST_F(RenderTest, PictureIsTheIndexedScreenAfterTheKeys) {
    const std::string out = ScratchPath("keys.png");
    RunResult result = RunRender({TwoPath, "F8", "-o", out, "F7", "F10", "3.5", "Enter", "Up", "12.5"});
    ASSERT_EQ(result.Status, 0) << result.Error;
    EXPECT_EQ(result.Out, "");
    PngImage image = ReadPng(out);
    ASSERT_TRUE(image.Read);
    EXPECT_EQ(image.Width, 640);
    EXPECT_EQ(image.Height, 480);
    EXPECT_TRUE(image.Indexed);
    EXPECT_GE(image.PaletteEntries, 16);
    const ScreenCopy expected = InProcessScreen(
        TwoPath, {KeyF8, KeyF7, KeyF10, '3', '.', '5', KeyEnter, KeyUp, '1', '2', '.', '5'});
    EXPECT_EQ(ScreenDifferences(image.Pixels, expected), "");
}

TEST_F(RenderTest, PictureMatchesTheRedrawnScreen) {
    // Independent of the command loop: the screen RedrawScreen draws for the same state.
    const std::string out = ScratchPath("grid.png");
    ASSERT_EQ(RunRender({DataPath, "F8", "F10", "-o", out}).Status, 0);
    PngImage image = ReadPng(out);
    ASSERT_TRUE(image.Read);
    LoadDataText(TenPointText);
    InitSEGraphics("", 0, 0);
    ViewerState.GridOn = 1;
    ViewerState.Target = MaxX;
    RedrawScreen();
    EXPECT_EQ(ScreenDifferences(image.Pixels, CopyScreen()), "");
    ShutdownGraphics();
    ReleaseDataSet();
}

TEST_F(RenderTest, KeyNamesAreMatchedWithoutCaseAndOtherWordsAreTyped) {
    const std::string upper = ScratchPath("upper.png"), lower = ScratchPath("lower.png");
    const std::string typed = ScratchPath("typed.png"), split = ScratchPath("split.png");
    ASSERT_EQ(RunRender({DataPath, "F8", "F10", "LEFT", "-o", upper}).Status, 0);
    ASSERT_EQ(RunRender({DataPath, "f8", "f10", "left", "-o", lower}).Status, 0);
    EXPECT_EQ(ReadFile(upper), ReadFile(lower));
    ASSERT_EQ(RunRender({DataPath, "-3.75", "-o", typed}).Status, 0);
    ASSERT_EQ(RunRender({DataPath, "-", "3", ".", "7", "5", "-o", split}).Status, 0);
    EXPECT_EQ(ReadFile(typed), ReadFile(split));
    EXPECT_NE(ReadFile(typed), ReadFile(upper));
}

TEST_F(RenderTest, KeysAfterAnEscThatEndsTheProgramAreNotPressed) {
    const std::string ended = ScratchPath("ended.png"), plain = ScratchPath("plain.png");
    const std::string start = ScratchPath("start.png"), helpEnded = ScratchPath("help-ended.png");
    RunResult result = RunRender({DataPath, "F8", "Esc", "F7", "H", "-o", ended});
    ASSERT_EQ(result.Status, 0);
    EXPECT_EQ(result.Out, "");  // H was never pressed: no help text
    ASSERT_EQ(RunRender({DataPath, "F8", "-o", plain}).Status, 0);
    EXPECT_EQ(ReadFile(ended), ReadFile(plain));
    // In the help screen Esc only returns to the plot; the second Esc ends the program.
    ASSERT_EQ(RunRender({DataPath, "-o", start}).Status, 0);
    ASSERT_EQ(RunRender({DataPath, "H", "Esc", "Esc", "F8", "-o", helpEnded}).Status, 0);
    EXPECT_EQ(ReadFile(helpEnded), ReadFile(start));
}

TEST_F(RenderTest, HelpScreenIsWrittenAsTheTextScreen) {
    const std::string help = ScratchPath("help.png");
    RunResult result = RunRender({DataPath, "F8", "12", "H", "-o", help});
    ASSERT_EQ(result.Status, 0);
    EXPECT_NE(result.Out.find("F1-F6 Toggles the On/Off status of each line of data. \n"), std::string::npos);
    EXPECT_NE(result.Out.find("Hit <ESC> to exit Help.\n"), std::string::npos);
    PngImage image = ReadPng(help);
    ASSERT_TRUE(image.Read);
    const ScreenCopy expected = InProcessScreen(DataPath, {KeyF8, '1', '2', 'H'});
    EXPECT_EQ(ScreenDifferences(image.Pixels, expected), "");
    // The text screen, not the plot: no series colour anywhere.
    long seriesPixels = 0;
    for (uint8_t p : image.Pixels) {
        seriesPixels += p == 3;
    }
    EXPECT_EQ(seriesPixels, 0);
    // After the help screen the plot comes back with the entry and the grid.
    const std::string back = ScratchPath("back.png"), same = ScratchPath("same.png");
    ASSERT_EQ(RunRender({DataPath, "F8", "12", "H", "Esc", "-o", back}).Status, 0);
    ASSERT_EQ(RunRender({DataPath, "F8", "12", "-o", same}).Status, 0);
    EXPECT_EQ(ReadFile(back), ReadFile(same));
}

TEST_F(RenderTest, ExistingOutputIsReplaced) {
    const std::string out = WriteScratch("replaced.png", "not a picture");
    ASSERT_EQ(RunRender({DataPath, "-o", out}).Status, 0);
    EXPECT_TRUE(ReadPng(out).Read);
}

}  // namespace
