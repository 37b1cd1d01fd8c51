// Tests of curview-render, run as its own process: its usage, the exit codes
// and messages of bad data files and output paths, the keys it presses, the
// PNG it writes compared with the screen of the viewer run in this process,
// and the output path: refused when it is no regular file, replaced only by
// a complete picture, never removed.
#include <gtest/gtest.h>
#include <dirent.h>
#include <fcntl.h>
#include <png.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>
#include <algorithm>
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
#include "tests/support/test_support.h"

namespace {

struct RunResult {
    int Status;         // exit status, or -1 when it did not exit
    std::string Out;    // standard output
    std::string Error;  // standard error
};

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

constexpr int HungSeconds = 30;  // a run that has not ended by then is killed and fails

// Runs curview-render with the arguments, from the scratch directory, after the shell commands of prefix.
// A run that hangs is killed, so that it fails instead of hanging the test.
// Standard input is /dev/null unless input names another file.
RunResult RunRender(const std::vector<std::string>& args, const std::string& prefix = "",
                    const std::string& input = "/dev/null") {
    std::string out = ScratchPath("stdout.txt"), error = ScratchPath("stderr.txt");
    std::string command = "cd " + Quote(ScratchDir()) + " && " + prefix + "timeout -s KILL " +
                          std::to_string(HungSeconds) + " " + Quote(std::string(CURVIEW_BINARY_DIR) + "/curview-render");
    for (const std::string& arg : args) {
        command += " " + Quote(arg);
    }
    command += " >" + Quote(out) + " 2>" + Quote(error) + " <" + Quote(input);
    int raw = system(command.c_str());
    RunResult result;
    result.Status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    result.Out = ReadFileBytes(out);
    result.Error = ReadFileBytes(error);
    return result;
}

// Names in the directory that curview-render's temporary files have; none may be left behind.
std::vector<std::string> TemporaryFilesIn(const std::string& dir) {
    std::vector<std::string> found;
    if (DIR* d = opendir(dir.c_str())) {
        while (dirent* entry = readdir(d)) {
            if (strncmp(entry->d_name, ".curview-render-", 16) == 0) {
                found.push_back(entry->d_name);
            }
        }
        closedir(d);
    }
    return found;
}

// The kind and, for a symbolic link, the text of a path, so that a refused target can be seen unchanged.
std::string DescribePath(const std::string& path) {
    struct stat info;
    if (lstat(path.c_str(), &info) != 0) {
        return "absent";
    }
    if (S_ISLNK(info.st_mode)) {
        char text[4096];
        ssize_t length = readlink(path.c_str(), text, sizeof text - 1);
        return "link to " + std::string(text, length > 0 ? static_cast<size_t>(length) : 0);
    }
    std::string kind = S_ISREG(info.st_mode) ? "file" : S_ISDIR(info.st_mode) ? "directory" : S_ISFIFO(info.st_mode) ? "fifo"
                       : S_ISSOCK(info.st_mode) ? "socket" : S_ISCHR(info.st_mode) ? "character device" : "other";
    return kind + " " + std::to_string(info.st_ino) + " " + std::to_string(info.st_rdev);
}

// Makes a UNIX socket file of this name in the directory (the socket itself is closed again; the
// file stays). Bound from inside the directory, as a socket's path has room for 107 bytes only.
bool MakeSocketFile(const std::string& dir, const std::string& name) {
    int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address = {};
    address.sun_family = AF_UNIX;
    if (fd < 0 || name.size() >= sizeof address.sun_path) {
        return false;
    }
    memcpy(address.sun_path, name.c_str(), name.size() + 1);
    int cwd = open(".", O_RDONLY | O_DIRECTORY);
    bool bound = cwd >= 0 && chdir(dir.c_str()) == 0 && bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    bool back = cwd >= 0 && fchdir(cwd) == 0;
    close(cwd);
    close(fd);
    return bound && back;
}

// True when the shell can run commands in a mount namespace of their own, where a small tmpfs can be mounted.
bool MountNamespaceAvailable() {
    return system("unshare -m sh -c 'mount -t tmpfs -o size=64k tmpfs /mnt' >/dev/null 2>&1") == 0;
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
        // Each test starts from an empty scratch directory of its own.
        ASSERT_EQ(system(("rm -rf " + Quote(ScratchDir())).c_str()), 0);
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
    // The key names line: F1 to F10 as a run, then every other name of the key table.
    size_t line = result.Out.find("\n  F1 ... F10, ");
    ASSERT_NE(line, std::string::npos) << result.Out;
    std::string names = result.Out.substr(line + 1, result.Out.find('\n', line + 1) - line);
    for (int k = FunctionKeyCount; k < KeyNameCount; k++) {
        EXPECT_NE(names.find(std::string(", ") + KeyNameTable[k].Name + (k + 1 < KeyNameCount ? "," : "\n")),
                  std::string::npos)
            << names;
    }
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
    EXPECT_EQ(ReadFileBytes(upper), ReadFileBytes(lower));
    ASSERT_EQ(RunRender({DataPath, "-3.75", "-o", typed}).Status, 0);
    ASSERT_EQ(RunRender({DataPath, "-", "3", ".", "7", "5", "-o", split}).Status, 0);
    EXPECT_EQ(ReadFileBytes(typed), ReadFileBytes(split));
    EXPECT_NE(ReadFileBytes(typed), ReadFileBytes(upper));
}

TEST_F(RenderTest, KeysAfterAnEscThatEndsTheProgramAreNotPressed) {
    const std::string ended = ScratchPath("ended.png"), plain = ScratchPath("plain.png");
    const std::string start = ScratchPath("start.png"), helpEnded = ScratchPath("help-ended.png");
    RunResult result = RunRender({DataPath, "F8", "Esc", "F7", "H", "-o", ended});
    ASSERT_EQ(result.Status, 0);
    EXPECT_EQ(result.Out, "");  // H was never pressed: no help text
    ASSERT_EQ(RunRender({DataPath, "F8", "-o", plain}).Status, 0);
    EXPECT_EQ(ReadFileBytes(ended), ReadFileBytes(plain));
    // In the help screen Esc only returns to the plot; the second Esc ends the program.
    ASSERT_EQ(RunRender({DataPath, "-o", start}).Status, 0);
    ASSERT_EQ(RunRender({DataPath, "H", "Esc", "Esc", "F8", "-o", helpEnded}).Status, 0);
    EXPECT_EQ(ReadFileBytes(helpEnded), ReadFileBytes(start));
}

TEST_F(RenderTest, HelpScreenIsWrittenAsTheTextScreen) {
    const std::string help = ScratchPath("help.png");
    RunResult result = RunRender({DataPath, "F8", "12", "H", "-o", help});
    ASSERT_EQ(result.Status, 0);
    EXPECT_NE(result.Out.find("F1-F6 Toggles the On/Off status of each line of data. \n"), std::string::npos);
    EXPECT_NE(result.Out.find("Hit <ESC> to exit Help.\n"), std::string::npos);
    PngImage image = ReadPng(help);
    ASSERT_TRUE(image.Read);
    const ScreenCopy expected = InProcessScreen(DataPath, {KeyF8, '1', '2', KeyUpperH});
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
    EXPECT_EQ(ReadFileBytes(back), ReadFileBytes(same));
}

TEST_F(RenderTest, ExistingOutputIsReplaced) {
    const std::string out = WriteScratch("replaced.png", "not a picture");
    ASSERT_EQ(RunRender({DataPath, "-o", out}).Status, 0);
    EXPECT_TRUE(ReadPng(out).Read);
}

TEST_F(RenderTest, TargetsThatAreNoRegularFileAreRefusedBeforeAnythingIsDrawn) {
    const std::string dir = ScratchDir();
    const std::string fifo = dir + "/fifo.png", socketPath = dir + "/socket.png", subdir = dir + "/directory.png";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
    ASSERT_TRUE(MakeSocketFile(dir, "socket.png"));
    ASSERT_EQ(mkdir(subdir.c_str(), 0755), 0);
    struct Link {
        const char* Name;
        const char* Text;
    };
    const Link links[] = {{"to-null.png", "/dev/null"}, {"to-fifo.png", "fifo.png"}, {"to-directory.png", "."},
                          {"dangling.png", "no-such-file.png"}, {"loop-a.png", "loop-b.png"}, {"loop-b.png", "loop-a.png"},
                          {"to-socket.png", "socket.png"}};
    for (const Link& link : links) {
        ASSERT_EQ(symlink(link.Text, (dir + "/" + link.Name).c_str()), 0) << link.Name;
    }
    struct Case {
        std::string Path;
        const char* Reason;  // in the one line on standard error
    };
    const Case cases[] = {
        {fifo, "it is a FIFO"},  // without a reader: opening it would wait for ever
        {socketPath, "it is a socket"},
        {subdir, "it is a directory"},
        {subdir + "/", "it is a directory"},
        {"/dev/null", "it is a character device"},
        {dir + "/to-null.png", "it is a symbolic link to /dev/null, a character device"},
        {dir + "/to-fifo.png", "a FIFO"},
        {dir + "/to-directory.png", "a directory"},
        {dir + "/to-socket.png", "a socket"},
        {dir + "/dangling.png", "it is a symbolic link to a file that does not exist"},
        {dir + "/loop-a.png", "Too many levels of symbolic links"},
        {DataPath + "/x.png", "Not a directory"},
    };
    for (const Case& c : cases) {
        std::string before = DescribePath(c.Path);
        std::string devNull = DescribePath("/dev/null");
        // H would write the help text: nothing is run before the path is refused.
        RunResult result = RunRender({DataPath, "H", "-o", c.Path});
        EXPECT_EQ(result.Status, 5) << c.Path;
        EXPECT_EQ(result.Out, "") << c.Path;
        EXPECT_EQ(result.Error.rfind("curview-render: cannot write " + c.Path + ": ", 0), 0u) << result.Error;
        EXPECT_NE(result.Error.find(c.Reason), std::string::npos) << result.Error;
        EXPECT_EQ(std::count(result.Error.begin(), result.Error.end(), '\n'), 1) << result.Error;
        EXPECT_EQ(DescribePath(c.Path), before) << c.Path;
        EXPECT_EQ(DescribePath("/dev/null"), devNull);
    }
    EXPECT_EQ(DescribePath(dir + "/no-such-file.png"), "absent") << "nothing is made through a dangling link";
    EXPECT_TRUE(TemporaryFilesIn(dir).empty());
    EXPECT_TRUE(TemporaryFilesIn(subdir).empty());
}

TEST_F(RenderTest, TheDataFileByAnyPathIsRefusedBeforeAnythingIsDrawn) {
    const std::string dir = ScratchDir();
    const std::string csv = WriteScratch("data.csv", "x,y\n1,2\n2,3\n3,1\n");
    ASSERT_EQ(symlink("data.csv", (dir + "/link.png").c_str()), 0);
    ASSERT_EQ(link(csv.c_str(), (dir + "/hard.png").c_str()), 0);
    mkdir((dir + "/sub").c_str(), 0755);
    struct Case {
        std::string Data;    // the data file as named on the command line
        std::string Output;  // the path given to -o
        std::string Input;   // standard input
    };
    const Case cases[] = {
        {csv, csv, "/dev/null"},
        {"data.csv", "./sub/../data.csv", "/dev/null"},
        {csv, dir + "/link.png", "/dev/null"},
        {csv, dir + "/hard.png", "/dev/null"},
        {DataPath, DataPath, "/dev/null"},                 // a native file too
        {"-", csv, csv},                                   // standard input's file
        {"-", "/proc/self/fd/0", csv},
    };
    for (const Case& c : cases) {
        std::string before = ReadFileBytes(csv), nativeBefore = ReadFileBytes(DataPath);
        // H would write the help text: nothing is run before the path is refused.
        std::vector<std::string> args = {c.Data, "H", "-o", c.Output};
        if (c.Data != DataPath) {
            args.insert(args.begin(), {"-f", "csv"});
        }
        RunResult result = RunRender(args, "", c.Input);
        SCOPED_TRACE(c.Data + " -o " + c.Output);
        EXPECT_EQ(result.Status, 5);
        EXPECT_EQ(result.Out, "");
        EXPECT_EQ(result.Error, "curview-render: cannot write " + c.Output + ": it is the data file\n");
        EXPECT_EQ(ReadFileBytes(csv), before);
        EXPECT_EQ(ReadFileBytes(DataPath), nativeBefore);
    }
    EXPECT_TRUE(TemporaryFilesIn(dir).empty());
    // Another file beside it, and a path that does not exist yet, are written as before.
    EXPECT_EQ(RunRender({"-f", "csv", "-", "-o", dir + "/new.png"}, "", csv).Status, 0);
    EXPECT_TRUE(ReadPng(dir + "/new.png").Read);
}

TEST_F(RenderTest, ALinkToARegularFileStaysALinkAndTheFileIsReplaced) {
    const std::string dir = ScratchDir();
    mkdir((dir + "/pictures").c_str(), 0755);
    const std::string file = WriteScratch("pictures/named.png", "old picture");
    const std::string link = dir + "/link.png";
    ASSERT_EQ(symlink("pictures/named.png", link.c_str()), 0);
    const std::string plain = ScratchPath("plain.png");
    ASSERT_EQ(RunRender({DataPath, "F8", "-o", plain}).Status, 0);
    RunResult result = RunRender({DataPath, "F8", "-o", link});
    EXPECT_EQ(result.Status, 0) << result.Error;
    EXPECT_EQ(DescribePath(link), "link to pictures/named.png");
    EXPECT_EQ(ReadFileBytes(file), ReadFileBytes(plain));
    EXPECT_TRUE(TemporaryFilesIn(dir).empty());
    EXPECT_TRUE(TemporaryFilesIn(dir + "/pictures").empty());
}

TEST_F(RenderTest, AReplacedFileKeepsItsPermissionsAndANewOneFollowsTheUmask) {
    const std::string kept = WriteScratch("kept.png", "old");
    ASSERT_EQ(chmod(kept.c_str(), 0640), 0);
    ASSERT_EQ(RunRender({DataPath, "-o", kept}).Status, 0);
    struct stat info;
    ASSERT_EQ(stat(kept.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0640u);
    const std::string fresh = ScratchPath("fresh.png");
    remove(fresh.c_str());
    ASSERT_EQ(RunRender({DataPath, "-o", fresh}, "umask 027 && ").Status, 0);
    ASSERT_EQ(stat(fresh.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0640u);
}

TEST_F(RenderTest, AFailedWriteKeepsTheOldPictureAndLeavesNoFile) {
    // A file size limit of 1 KiB: the directory takes a new file, but the picture's write fails
    // (the limit's signal is ignored by curview-render itself).
    const std::string existing = WriteScratch("existing.png", "the user's picture");
    const std::string fresh = ScratchPath("fresh.png");
    remove(fresh.c_str());
    for (const std::string& out : {existing, fresh}) {
        RunResult result = RunRender({TwoPath, "F8", "F7", "-o", out}, "ulimit -f 1 && ");
        EXPECT_EQ(result.Status, 5) << out;
        EXPECT_EQ(result.Error, "curview-render: cannot write " + out + ": File too large\n");
    }
    EXPECT_EQ(ReadFileBytes(existing), "the user's picture");
    EXPECT_FALSE(FileExists(fresh));
    EXPECT_TRUE(TemporaryFilesIn(ScratchDir()).empty());
}

TEST_F(RenderTest, AFullDiskKeepsTheOldPictureAndLeavesNoFile) {
    if (!MountNamespaceAvailable()) {
        GTEST_SKIP() << "no mount namespace here to mount a small tmpfs in (unshare -m)";
    }
    // A 64 KiB tmpfs, mounted in a mount namespace of the run's own, holds a picture from an
    // earlier run and is then filled; afterwards the old picture and the directory's list are printed.
    const std::string plain = ScratchPath("plain.png");
    ASSERT_EQ(RunRender({TwoPath, "-o", plain}).Status, 0);
    const std::string disk = ScratchDir() + "/disk";
    mkdir(disk.c_str(), 0755);
    const std::string render = Quote(std::string(CURVIEW_BINARY_DIR) + "/curview-render");
    std::string script = "mount -t tmpfs -o size=64k tmpfs " + Quote(disk) + " && cp " + Quote(plain) + " " +
                         Quote(disk + "/old.png") + " && (dd if=/dev/zero of=" + Quote(disk + "/filler") +
                         " bs=1k count=100 2>/dev/null; true) && " + render + " " + Quote(TwoPath) + " F8 -o " +
                         Quote(disk + "/old.png") + " >/dev/null 2>" + Quote(ScratchPath("full-error.txt")) +
                         "; echo $? >" + Quote(ScratchPath("full-status.txt")) + "; cp " + Quote(disk + "/old.png") + " " +
                         Quote(ScratchPath("after.png")) + "; ls -A " + Quote(disk) + " >" + Quote(ScratchPath("full-list.txt"));
    ASSERT_EQ(system(("unshare -m sh -c " + Quote(script)).c_str()), 0);
    EXPECT_EQ(ReadFileBytes(ScratchPath("full-status.txt")), "5\n");
    EXPECT_EQ(ReadFileBytes(ScratchPath("full-error.txt")),
              "curview-render: cannot write " + disk + "/old.png: No space left on device\n");
    EXPECT_EQ(ReadFileBytes(ScratchPath("after.png")), ReadFileBytes(plain));
    EXPECT_EQ(ReadFileBytes(ScratchPath("full-list.txt")), "filler\nold.png\n");
}

TEST_F(RenderTest, NothingIsMadeOrRemovedWhenTheRunEndsEarly) {
    // A refused data file ends the viewer before the picture: the path stays as it was.
    const std::string existing = WriteScratch("existing.png", "kept");
    const std::string fresh = ScratchPath("fresh.png");
    remove(fresh.c_str());
    for (const std::string& out : {existing, fresh}) {
        EXPECT_EQ(RunRender({ScratchPath("no-such-data.txt"), "-o", out}).Status, 2);
        EXPECT_EQ(RunRender({"-o", out}).Status, 1);
    }
    EXPECT_EQ(ReadFileBytes(existing), "kept");
    EXPECT_FALSE(FileExists(fresh));
    EXPECT_TRUE(TemporaryFilesIn(ScratchDir()).empty());
}

TEST_F(RenderTest, AFileTheUserMayNotWriteIsRefusedAndKept) {
    // In a directory anyone may write to, a read-only file of another user: renaming over it
    // would work, but opening it for writing would not, and so it is refused. Root may write
    // any file, so as root the run is made as the unprivileged user nobody.
    std::string prefix;
    if (geteuid() == 0) {
        if (system("setpriv --reuid=65534 --regid=65534 --clear-groups true") != 0) {
            GTEST_SKIP() << "root, and no setpriv to run as another user";
        }
        prefix = "setpriv --reuid=65534 --regid=65534 --clear-groups ";
    }
    const std::string shared = ScratchDir() + "/shared";
    ASSERT_EQ(mkdir(shared.c_str(), 0777), 0);
    ASSERT_EQ(chmod(shared.c_str(), 0777), 0);
    const std::string readOnly = WriteScratch("shared/read-only.png", "kept");
    ASSERT_EQ(chmod(readOnly.c_str(), 0444), 0);
    RunResult result = RunRender({DataPath, "-o", readOnly}, prefix);
    EXPECT_EQ(result.Status, 5);
    EXPECT_EQ(result.Error, "curview-render: cannot write " + readOnly + ": Permission denied\n");
    EXPECT_EQ(ReadFileBytes(readOnly), "kept");
    EXPECT_TRUE(TemporaryFilesIn(shared).empty());
    // The same user writes a new file there.
    const std::string fresh = shared + "/fresh.png";
    EXPECT_EQ(RunRender({DataPath, "-o", fresh}, prefix).Status, 0);
    EXPECT_TRUE(ReadPng(fresh).Read);
}

TEST_F(RenderTest, AWritableFileInADirectoryTheUserMayNotWriteNamesTheDirectory) {
    // The picture goes to a temporary beside the file first, which the directory refuses.
    std::string prefix;
    if (geteuid() == 0) {
        if (system("setpriv --reuid=65534 --regid=65534 --clear-groups true") != 0) {
            GTEST_SKIP() << "root, and no setpriv to run as another user";
        }
        prefix = "setpriv --reuid=65534 --regid=65534 --clear-groups ";
    }
    const std::string closed = ScratchDir() + "/closed";
    ASSERT_EQ(mkdir(closed.c_str(), 0777), 0);
    const std::string writable = WriteScratch("closed/writable.png", "kept");
    ASSERT_EQ(chmod(writable.c_str(), 0666), 0);
    ASSERT_EQ(chmod(closed.c_str(), 0555), 0);
    RunResult result = RunRender({DataPath, "-o", writable}, prefix);
    chmod(closed.c_str(), 0755);
    EXPECT_EQ(result.Status, 5);
    EXPECT_EQ(result.Error, "curview-render: cannot write " + writable +
                                ": no temporary file can be made beside it in " + closed + ": Permission denied\n");
    EXPECT_EQ(ReadFileBytes(writable), "kept");
    EXPECT_TRUE(TemporaryFilesIn(closed).empty());
}

}  // namespace
