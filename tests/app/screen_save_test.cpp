// The key s: the screen saved as a new numbered PNG in the current directory,
// named after the data file, never over a file that is there, said in the
// title as a passing note or why it was not saved; the file byte for byte the
// PNG curview-render writes for the same input and keys; s doing nothing in
// curview-render. The viewer runs in a child on the headless screen, in a
// directory of its own, with saving allowed as the curview program allows it.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <strings.h>
#include <algorithm>
#include <fstream>
#include <string>
#include <vector>
#include "app/app.h"
#include "app/screen_save.h"
#include "platform/headless.h"
#include "platform/keys.h"
#include "tests/support/run_in_child.h"
#include "tests/support/scratch_directory.h"
#include "tests/support/scratch_shell.h"
#include "tests/support/test_support.h"

namespace {

constexpr uid_t NobodyId = 65534;    // the user a child becomes, as root, to meet a directory it may not write
constexpr rlim_t TinyFileBytes = 1024;  // the largest file a child with a full disk may write: no picture

const std::string Rainfall = "Month,Rain,Sun\n1,40,2\n2,35,3\n3,,4\n4,20,6\n5,10,8\n";

// The key codes one curview-render word stands for: a key name, or its characters one by one.
void AddWordKeys(const std::string& word, std::vector<int>* keys) {
    for (const KeyNameRow& row : KeyNameTable)
        if (strcasecmp(word.c_str(), row.Name) == 0) {
            keys->push_back(row.Code);
            return;
        }
    for (char c : word)
        keys->push_back(static_cast<unsigned char>(c));
}

std::vector<int> KeysOf(const std::vector<std::string>& words) {
    std::vector<int> keys;
    for (const std::string& word : words)
        AddWordKeys(word, &keys);
    return keys;
}

void WriteFile(const std::string& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

// How a child meets the directory it saves in.
enum SaveSetting { Writable, NotWritable, FullDisk };

// Runs the viewer in a child in directory on the data file path (or "-", standard input from
// inputPath) with the keys and saving allowed; the child writes the title it leaves on standard
// output after the viewer's own output, after a line "title:".
ChildOutcome RunSavingViewer(const std::string& directory, const std::string& path, const std::vector<int>& keys,
                             SaveSetting setting = Writable, const std::string& inputPath = "/dev/null") {
    return RunInChild([&] {
        int input = open(inputPath.c_str(), O_RDONLY);
        if (input < 0 || dup2(input, STDIN_FILENO) < 0 || chdir(directory.c_str()) != 0)
            _exit(120);
        if (setting == NotWritable && geteuid() == 0 && (setgid(NobodyId) != 0 || setuid(NobodyId) != 0))
            _exit(121);
        // The disk is full for the viewer's files, not for the lines the child writes after it.
        rlimit unlimited = {};
        getrlimit(RLIMIT_FSIZE, &unlimited);
        if (setting == FullDisk) {
            signal(SIGXFSZ, SIG_IGN);
            rlimit limit = {TinyFileBytes, unlimited.rlim_max};
            if (setrlimit(RLIMIT_FSIZE, &limit) != 0)
                _exit(122);
        }
        std::string program = "curview", file = path;
        char* argv[] = {program.data(), file.data(), nullptr};
        HeadlessSetKeys(keys);
        AllowScreenSaving(true);
        int status = ViewerMain(2, argv);
        setrlimit(RLIMIT_FSIZE, &unlimited);
        std::printf("title:%s\n", HeadlessTitleText());
        std::fflush(stdout);
        _exit(status);
    });
}

// The title the child left, from its standard output.
std::string TitleOf(const ChildOutcome& outcome) {
    size_t at = outcome.Output.rfind("title:");
    if (at == std::string::npos)
        return "";
    std::string title = outcome.Output.substr(at + 6);
    if (!title.empty() && title.back() == '\n')
        title.pop_back();
    return title;
}

}  // namespace

TEST(ScreenSaveTest, ThePictureIsNamedAfterTheDataFileWithoutItsExtension) {
    struct Case {
        const char* Path;
        const char* Stem;
    };
    const Case cases[] = {
        {"rainfall.csv", "rainfall"},        {"data/rainfall.csv", "rainfall"}, {"/tmp/pump.dat", "pump"},
        {"tide", "tide"},                    {"a.b.c.txt", "a.b.c"},            {"rain.csv.gz", "rain"},
        {"rain.csv.zst", "rain"},            {"rain.gz", "rain"},               {".hidden", ".hidden"},
        {"-", UnnamedPictureStem},           {nullptr, UnnamedPictureStem},     {"dir/", "dir"},
        {"/", UnnamedPictureStem},           {"", UnnamedPictureStem},          {"..", UnnamedPictureStem},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PictureStem(c.Path), c.Stem) << (c.Path ? c.Path : "(null)");
}

TEST(ScreenSaveTest, SWritesTheNextFreeNumberAndNeverReplacesAFile) {
    struct Case {
        const char* Why;
        const char* Data;                   // the data file's name in the directory, or "-" for standard input
        std::vector<std::string> Existing;  // files there before, each holding "old"
        int Saves;                          // times s is pressed
        std::vector<std::string> Written;   // the new files, in order
        SaveSetting Setting;
    };
    const Case cases[] = {
        {"none exist", "rainfall.csv", {}, 1, {"rainfall-1.png"}, Writable},
        {"-1 exists", "rainfall.csv", {"rainfall-1.png"}, 1, {"rainfall-2.png"}, Writable},
        {"-1 and -2 exist", "rainfall.csv", {"rainfall-1.png", "rainfall-2.png"}, 1, {"rainfall-3.png"}, Writable},
        {"the first free number", "rainfall.csv", {"rainfall-1.png", "rainfall-3.png"}, 2,
         {"rainfall-2.png", "rainfall-4.png"}, Writable},
        {"a directory named -1", "rainfall.csv", {"rainfall-1.png/"}, 1, {"rainfall-2.png"}, Writable},
        {"standard input", "-", {}, 1, {"curview-1.png"}, Writable},
        {"a directory it may not write", "rainfall.csv", {}, 1, {}, NotWritable},
        {"a full disk", "rainfall.csv", {"rainfall-1.png"}, 1, {}, FullDisk},
    };
    for (const Case& c : cases) {
        const std::string base = ScratchDir() + "/" + std::to_string(&c - cases);
        const std::string dir = base + "/here";
        system(("rm -rf '" + base + "'").c_str());
        ASSERT_EQ(mkdir(base.c_str(), 0755), 0) << c.Why;
        ASSERT_EQ(mkdir(dir.c_str(), 0755), 0) << c.Why;
        const std::string dataPath = base + "/rainfall.csv";
        WriteFile(dataPath, Rainfall);
        for (const std::string& name : c.Existing) {
            if (name.back() == '/')
                mkdir((dir + "/" + name).c_str(), 0755);
            else
                WriteFile(dir + "/" + name, "old");
        }
        if (c.Setting == NotWritable)
            chmod(dir.c_str(), 0555);
        const std::vector<std::string> before = NamesIn(dir);
        const bool fromInput = std::strcmp(c.Data, "-") == 0;
        std::vector<int> keys;
        for (int k = 0; k < c.Saves; ++k)
            keys.push_back(KeyLowerS);
        const ChildOutcome outcome =
            RunSavingViewer(dir, fromInput ? "-" : dataPath, keys, c.Setting, fromInput ? dataPath : "/dev/null");
        chmod(dir.c_str(), 0755);
        EXPECT_EQ(outcome.ExitCode, 0) << c.Why << outcome.Errors;
        std::vector<std::string> after = before;
        for (const std::string& name : c.Written)
            after.push_back(name);
        std::sort(after.begin(), after.end());
        EXPECT_EQ(NamesIn(dir), after) << c.Why;
        for (const std::string& name : c.Existing) {
            if (name.back() != '/') {
                EXPECT_EQ(ReadFileBytes(dir + "/" + name), "old") << c.Why << ": " << name << " was replaced";
            }
        }
        for (const std::string& name : c.Written)
            EXPECT_EQ(ReadFileBytes(dir + "/" + name).substr(1, 3), "PNG") << c.Why << ": " << name;
        const std::string title = TitleOf(outcome);
        const std::string shownName = fromInput ? "standard input" : "rainfall.csv";
        if (!c.Written.empty()) {
            EXPECT_EQ(title, "curview - " + shownName + " (1 gap; saved " + c.Written.back() + ")") << c.Why;
        } else {
            const std::string reason = c.Setting == NotWritable ? "Permission denied" : "File too large";
            EXPECT_EQ(title, "curview - rainfall.csv (1 gap; not saved: " + dir + ": " + reason + ")") << c.Why;
        }
    }
}

TEST(ScreenSaveTest, TheSavedFileIsTheRenderersPictureByteForByte) {
    struct Case {
        const char* Data;                      // a file of the source tree
        std::vector<std::string> Words;        // curview-render's keys before each s
    };
    const Case cases[] = {
        {"examples/pump.dat", {}},
        {"examples/pump.dat", {"F8", "F7"}},
        {"examples/pump.dat", {"F10", "F10", "2"}},
        {"examples/pump.dat", {"F10", "2", "Enter", "Left", "Left"}},
        {"examples/six_series.dat", {"F1", "F3", "F9", "F7", "F7"}},
        {"examples/rainfall.csv", {"F8", "Down"}},
        {"examples/rainfall.csv", {"l"}},
        {"examples/tide.txt", {"H", "Esc", "F8"}},
    };
    for (const Case& c : cases) {
        const std::string dir = ScratchDir() + "/" + std::to_string(&c - cases);
        system(("rm -rf '" + dir + "'").c_str());
        ASSERT_EQ(mkdir(dir.c_str(), 0755), 0);
        std::vector<int> keys = KeysOf(c.Words);
        keys.push_back(KeyLowerS);
        const ChildOutcome outcome = RunSavingViewer(dir, SourcePath(c.Data), keys);
        EXPECT_EQ(outcome.ExitCode, 0) << c.Data << outcome.Errors;
        std::string script = "\"$R\" '" + SourcePath(c.Data) + "'";
        for (const std::string& word : c.Words)
            script += " '" + word + "'";
        script += " -o '" + dir + "/render.png'";
        const ShellResult render = RunShell(script);
        ASSERT_EQ(render.Status, 0) << script << render.Error;
        std::string stem = PictureStem(c.Data);
        const std::string saved = ReadFileBytes(dir + "/" + stem + "-1.png");
        ASSERT_FALSE(saved.empty()) << c.Data;
        EXPECT_TRUE(saved == ReadFileBytes(dir + "/render.png")) << script << ": the saved file differs";
    }
}

TEST(ScreenSaveTest, EachOfTwoSavesHoldsTheScreenAtItsKey) {
    const std::string dir = ScratchDir() + "/two";
    system(("rm -rf '" + dir + "'").c_str());
    ASSERT_EQ(mkdir(dir.c_str(), 0755), 0);
    const ChildOutcome outcome =
        RunSavingViewer(dir, SourcePath("examples/pump.dat"), KeysOf({"F8", "s", "F7", "F10", "3", "s"}));
    EXPECT_EQ(outcome.ExitCode, 0) << outcome.Errors;
    EXPECT_EQ(TitleOf(outcome), "curview - pump.dat (saved pump-2.png)");
    const char* const renders[][2] = {{"F8", "first.png"}, {"F8 F7 F10 3", "second.png"}};
    for (const auto& render : renders) {
        const ShellResult run =
            RunShell("\"$R\" '" + SourcePath("examples/pump.dat") + "' " + render[0] + " -o '" + dir + "/" + render[1] + "'");
        ASSERT_EQ(run.Status, 0) << run.Error;
    }
    EXPECT_TRUE(ReadFileBytes(dir + "/pump-1.png") == ReadFileBytes(dir + "/first.png"));
    EXPECT_TRUE(ReadFileBytes(dir + "/pump-2.png") == ReadFileBytes(dir + "/second.png"));
}

TEST(ScreenSaveTest, SDoesNothingInTheRendererOrWhereSavingIsNotAllowed) {
    // curview-render: the same picture with and without s, and no file but its own.
    const std::string dir = ScratchDir();
    system(("rm -f '" + dir + "'/*.png").c_str());
    const std::string data = SourcePath("examples/pump.dat");
    const ShellResult with = RunShell("\"$R\" '" + data + "' F8 s s F7 -o with.png");
    const ShellResult without = RunShell("\"$R\" '" + data + "' F8 F7 -o without.png");
    ASSERT_EQ(with.Status, 0) << with.Error;
    ASSERT_EQ(without.Status, 0) << without.Error;
    EXPECT_TRUE(ReadFileBytes(dir + "/with.png") == ReadFileBytes(dir + "/without.png"));
    std::vector<std::string> pictures;
    for (const std::string& name : NamesIn(dir))
        if (name.size() > 4 && name.compare(name.size() - 4, 4, ".png") == 0)
            pictures.push_back(name);
    EXPECT_EQ(pictures, (std::vector<std::string>{"with.png", "without.png"}));
    // The viewer in a test, the fuzzers' way: s writes nothing and leaves the title as it was.
    const std::string quiet = ScratchDir() + "/quiet";
    system(("rm -rf '" + quiet + "'").c_str());
    ASSERT_EQ(mkdir(quiet.c_str(), 0755), 0);
    const ChildOutcome outcome = RunInChild([&] {
        if (chdir(quiet.c_str()) != 0)
            _exit(120);
        std::string program = "curview", file = data;
        char* argv[] = {program.data(), file.data(), nullptr};
        HeadlessSetKeys(KeysOf({"s", "F8", "s"}));
        int status = ViewerMain(2, argv);
        std::printf("title:%s\n", HeadlessTitleText());
        std::fflush(stdout);
        _exit(status);
    });
    EXPECT_EQ(outcome.ExitCode, 0);
    EXPECT_EQ(TitleOf(outcome), "curview - pump.dat");
    EXPECT_TRUE(NamesIn(quiet).empty());
}

TEST(ScreenSaveTest, TheHelpScreenListsSOnceItHasBeenUsed) {
    const std::string dir = ScratchDir() + "/help";
    system(("rm -rf '" + dir + "'").c_str());
    ASSERT_EQ(mkdir(dir.c_str(), 0755), 0);
    const std::string line = "\ns     Saves the screen as a PNG in the current directory.\n";
    struct Case {
        std::vector<std::string> Words;
        bool Listed;  // the help text ends in the line of s
    };
    const Case cases[] = {
        {{"H", "Esc"}, false},
        {{"F8", "H", "Esc"}, false},
        {{"s", "H", "Esc"}, true},
        {{"H", "Esc", "s", "H", "Esc"}, true},
    };
    for (const Case& c : cases) {
        const ChildOutcome outcome = RunSavingViewer(dir, SourcePath("examples/pump.dat"), KeysOf(c.Words));
        EXPECT_EQ(outcome.ExitCode, 0);
        const std::string help = outcome.Output.substr(0, outcome.Output.rfind("title:"));
        EXPECT_EQ(help.find("Hit <ESC> to exit Help.\n" + line) != std::string::npos, c.Listed) << help;
        EXPECT_EQ(help.find("Saves the screen") != std::string::npos, c.Listed) << help;
    }
}
