// The numbered new file on its own: the first free number taken, nothing that
// is there replaced or followed (files, directories, symbolic links, dangling
// ones too), the contents whole with the umask's permissions; a directory that
// cannot take it, or a write that fails, gives the reason with the directory's
// name and leaves nothing; and without /proc to link from, the names made with
// O_EXCL do the same.
#include "output/new_file.h"

#include "tests/support/run_in_child.h"
#include "tests/support/scratch_directory.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr rlim_t TinyFileBytes = 100;  // the largest file a child with a full disk may write

std::string ReadText(const std::string& path) {
    std::string text;
    if (FILE* file = std::fopen(path.c_str(), "rb")) {
        char block[4096];
        size_t got;
        while ((got = std::fread(block, 1, sizeof block, file)) > 0)
            text.append(block, got);
        std::fclose(file);
    }
    return text;
}

void WriteText(const std::string& path, const std::string& text) {
    FILE* file = std::fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr) << path;
    std::fwrite(text.data(), 1, text.size(), file);
    std::fclose(file);
}

// What stands in the directory before: a file holding "old", a directory, or a symbolic link.
enum ThingKind { OldFile, Directory, LinkToNothing, LinkToFile };
struct Thing {
    const char* Name;
    ThingKind Kind;
};

void MakeThing(const std::string& dir, const Thing& thing) {
    const std::string path = dir + "/" + thing.Name;
    switch (thing.Kind) {
    case OldFile: WriteText(path, "old"); break;
    case Directory: mkdir(path.c_str(), 0755); break;
    case LinkToNothing: ASSERT_EQ(symlink("nowhere", path.c_str()), 0); break;
    case LinkToFile:
        WriteText(dir + "/target", "target");
        ASSERT_EQ(symlink("target", path.c_str()), 0);
        break;
    }
}

// The contents written in the cases: long enough to need more than one write block.
std::string Contents() {
    std::string contents(100000, 'x');
    for (size_t i = 0; i < contents.size(); ++i)
        contents[i] = char('a' + i * 7 % 26);
    return contents;
}

// Runs the cases' checks in the directory: the name taken and nothing there changed.
void CheckCases(bool withoutProc) {
    struct Case {
        const char* Why;
        std::vector<Thing> There;
        const char* Name;  // the name taken
    };
    const Case cases[] = {
        {"an empty directory", {}, "pic-1.png"},
        {"-1 taken", {{"pic-1.png", OldFile}}, "pic-2.png"},
        {"-1 and -2 taken", {{"pic-1.png", OldFile}, {"pic-2.png", OldFile}}, "pic-3.png"},
        {"a free number between", {{"pic-1.png", OldFile}, {"pic-3.png", OldFile}}, "pic-2.png"},
        {"a directory", {{"pic-1.png", Directory}}, "pic-2.png"},
        {"a dangling link is never followed", {{"pic-1.png", LinkToNothing}}, "pic-2.png"},
        {"a link to a file is never followed", {{"pic-1.png", LinkToFile}}, "pic-2.png"},
        {"another stem's names are free for this one", {{"pics-1.png", OldFile}, {"pic-1.txt", OldFile}},
         "pic-1.png"},
    };
    const std::string contents = Contents();
    for (const Case& c : cases) {
        ScratchDirectory scratch{"new_file_test"};
        ASSERT_FALSE(scratch.Path.empty());
        for (const Thing& thing : c.There)
            MakeThing(scratch.Path, thing);
        std::vector<std::string> expected = NamesIn(scratch.Path);
        expected.push_back(c.Name);
        std::sort(expected.begin(), expected.end());
        std::string name, problem;
        EXPECT_TRUE(WriteNumberedNewFile(scratch.Path, "pic", ".png", contents, &name, &problem)) << c.Why << problem;
        EXPECT_EQ(name, c.Name) << c.Why;
        EXPECT_EQ(NamesIn(scratch.Path), expected) << c.Why;
        EXPECT_TRUE(ReadText(scratch.Path + "/" + c.Name) == contents) << c.Why;
        for (const Thing& thing : c.There) {
            if (thing.Kind == OldFile) {
                EXPECT_EQ(ReadText(scratch.Path + "/" + thing.Name), "old") << c.Why;
            }
        }
        if (c.There.size() == 1 && c.There[0].Kind == LinkToFile) {
            EXPECT_EQ(ReadText(scratch.Path + "/target"), "target") << c.Why;
        }
        struct stat info;
        ASSERT_EQ(lstat((scratch.Path + "/" + c.Name).c_str(), &info), 0);
        EXPECT_TRUE(S_ISREG(info.st_mode)) << c.Why;
        EXPECT_EQ(info.st_mode & 0777, 0644u) << c.Why << (withoutProc ? " without /proc" : "");
    }
}

}  // namespace

TEST(NewFileTest, TakesTheFirstFreeNumberAndLeavesWhatIsThere) {
    const mode_t mask = umask(022);
    CheckCases(false);
    umask(mask);
}

TEST(NewFileTest, ADirectoryThatCannotTakeItIsNamedWithTheReason) {
    ScratchDirectory scratch{"new_file_test"};
    ASSERT_FALSE(scratch.Path.empty());
    const std::string missing = scratch.Path + "/missing";
    std::string name = "unchanged", problem;
    EXPECT_FALSE(WriteNumberedNewFile(missing, "pic", ".png", "bytes", &name, &problem));
    EXPECT_EQ(problem, missing + ": No such file or directory");
    EXPECT_EQ(name, "unchanged");
    WriteText(scratch.Path + "/file", "old");
    EXPECT_FALSE(WriteNumberedNewFile(scratch.Path + "/file", "pic", ".png", "bytes", &name, &problem));
    EXPECT_EQ(problem, scratch.Path + "/file: Not a directory");
    EXPECT_EQ(NamesIn(scratch.Path), std::vector<std::string>{"file"});
}

// A disk that takes no more than a few bytes: the write fails, the reason is said, and neither the
// name nor anything else is left; in a child, whose file size limit stands for the full disk.
TEST(NewFileTest, AWriteThatFailsLeavesNothing) {
    ScratchDirectory scratch{"new_file_test"};
    ASSERT_FALSE(scratch.Path.empty());
    WriteText(scratch.Path + "/pic-1.png", "old");
    const std::string contents = Contents();
    ChildOutcome outcome = RunInChild([&] {
        signal(SIGXFSZ, SIG_IGN);
        rlimit limit = {TinyFileBytes, TinyFileBytes};
        setrlimit(RLIMIT_FSIZE, &limit);
        std::string name, problem;
        bool written = WriteNumberedNewFile(scratch.Path, "pic", ".png", contents, &name, &problem);
        std::printf("%s", written ? "written" : problem.c_str());
    });
    EXPECT_TRUE(outcome.Returned) << outcome.Errors;
    EXPECT_EQ(outcome.Output, scratch.Path + ": File too large");
    EXPECT_EQ(NamesIn(scratch.Path), std::vector<std::string>{"pic-1.png"});
    EXPECT_EQ(ReadText(scratch.Path + "/pic-1.png"), "old");
}

// Without /proc a file without a name cannot be linked under its name: each name is made with
// O_EXCL instead, with the same outcome. Run in a child with a mount namespace of its own, an empty
// /proc mounted there only; skipped where the namespace or the mount is not allowed.
TEST(NewFileTest, WithoutProcTheNamesAreMadeExclusively) {
    ChildOutcome outcome = RunInChild([&] {
        if (!HideProcInChild()) {
            std::printf("no namespace");
            return;
        }
        umask(022);
        CheckCases(true);
        std::printf("%s", ::testing::Test::HasFailure() ? "failed" : "checked");
    });
    if (outcome.Output == "no namespace")
        GTEST_SKIP() << "no mount namespace of its own here";
    EXPECT_TRUE(outcome.Returned) << outcome.Errors;
    EXPECT_EQ(outcome.Output.substr(outcome.Output.size() >= 7 ? outcome.Output.size() - 7 : 0), "checked")
        << outcome.Output;
}
