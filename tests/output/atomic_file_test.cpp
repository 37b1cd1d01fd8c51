// The file replaced by a rename, on its own: the target holds its old bytes
// until the replacement is finished and then the new ones, with the old file's
// permissions, through a symbolic link too; a writer that failed leaves it as
// it was; what cannot be replaced is refused before anything is made; no
// temporary is left beside the target either way, not even where a file
// without a name cannot be given one (no /proc).
#include "output/atomic_file.h"

#include "tests/support/run_in_child.h"
#include "tests/support/scratch_directory.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

void WriteText(const std::string& path, const std::string& text) {
    FILE* file = std::fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr) << path;
    std::fwrite(text.data(), 1, text.size(), file);
    std::fclose(file);
}

// The bytes of a file, or "(none)" when it cannot be read.
std::string TextOf(const std::string& path) {
    FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr)
        return "(none)";
    const std::string text = ReadWholeStream(file);
    std::fclose(file);
    return text;
}

// Prepares the replacement of path and opens its stream; nullptr, the test failed, when either fails.
FILE* StartReplacement(const std::string& path, ReplacementFile* file) {
    std::string problem;
    FILE* stream = nullptr;
    if (!PrepareReplacement(path.c_str(), file, &problem) || (stream = OpenReplacementStream(*file, &problem)) == nullptr)
        ADD_FAILURE() << path << ": " << problem;
    return stream;
}

// Replaces path with text through the three calls; the problem, "" when it was replaced.
std::string Replace(const std::string& path, const std::string& text) {
    ReplacementFile file;
    std::string problem;
    if (!PrepareReplacement(path.c_str(), &file, &problem))
        return "prepare: " + problem;
    FILE* stream = OpenReplacementStream(file, &problem);
    if (stream == nullptr)
        return "open: " + problem;
    const bool written = std::fwrite(text.data(), 1, text.size(), stream) == text.size();
    if (!FinishReplacement(file, stream, written, &problem))
        return "finish: " + problem;
    return "";
}

// A directory of its own holding one file, picture.png, with "old bytes", and its replacement begun.
class AtomicFileReplaceTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(Scratch.Path.empty());
        WriteText(Target, "old bytes");
        Stream = StartReplacement(Target, &File);
        ASSERT_NE(Stream, nullptr);
    }
    ScratchDirectory Scratch{"atomic_file_test"};
    const std::string Target = Scratch.Path + "/picture.png";
    ReplacementFile File;
    FILE* Stream = nullptr;
    std::string Problem;
};

}  // namespace

TEST_F(AtomicFileReplaceTest, TheTargetHoldsItsOldBytesUntilTheReplacementIsFinished) {
    std::fputs("the new contents", Stream);
    std::fflush(Stream);
    EXPECT_EQ(TextOf(Target), "old bytes");
    ASSERT_TRUE(FinishReplacement(File, Stream, true, &Problem)) << Problem;
    EXPECT_EQ(TextOf(Target), "the new contents");
    EXPECT_EQ(NamesIn(Scratch.Path), std::vector<std::string>{"picture.png"});
}

// A writer that failed: its errno is the reason, the target is untouched, nothing is left.
TEST_F(AtomicFileReplaceTest, AFailedWriterLeavesTheTargetAsItWas) {
    std::fputs("half a picture", Stream);
    errno = ENOSPC;
    EXPECT_FALSE(FinishReplacement(File, Stream, false, &Problem));
    EXPECT_EQ(Problem, std::strerror(ENOSPC));
    EXPECT_EQ(TextOf(Target), "old bytes");
    EXPECT_EQ(NamesIn(Scratch.Path), std::vector<std::string>{"picture.png"});
}

// The new file gets the old one's permission bits, or those a new file gets under the umask.
TEST(AtomicFileTest, TheNewFileKeepsTheOldPermissions) {
    ScratchDirectory scratch{"atomic_file_test"};
    ASSERT_FALSE(scratch.Path.empty());
    const std::string kept = scratch.Path + "/kept.png", made = scratch.Path + "/made.png";
    WriteText(kept, "old");
    ASSERT_EQ(chmod(kept.c_str(), 0640), 0);
    EXPECT_EQ(Replace(kept, "new"), "");
    EXPECT_EQ(Replace(made, "made"), "");
    const mode_t mask = umask(0);
    umask(mask);
    struct stat info;
    ASSERT_EQ(stat(kept.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0640u);
    ASSERT_EQ(stat(made.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0666u & ~mask);
    EXPECT_EQ(TextOf(made), "made");
}

// Through a symbolic link the file it names is replaced and the link stays a link.
TEST(AtomicFileTest, ALinkStaysALinkToTheReplacedFile) {
    ScratchDirectory scratch{"atomic_file_test"};
    ASSERT_FALSE(scratch.Path.empty());
    const std::string named = scratch.Path + "/named.png", link = scratch.Path + "/link.png";
    WriteText(named, "old");
    ASSERT_EQ(symlink("named.png", link.c_str()), 0);
    EXPECT_EQ(Replace(link, "new"), "");
    struct stat info;
    ASSERT_EQ(lstat(link.c_str(), &info), 0);
    EXPECT_TRUE(S_ISLNK(info.st_mode));
    EXPECT_EQ(TextOf(named), "new");
    EXPECT_EQ(NamesIn(scratch.Path).size(), 2u);
}

// What cannot be replaced is refused with its reason, and nothing is made beside it.
TEST(AtomicFileTest, WhatCannotBeReplacedIsRefusedBeforeAnythingIsMade) {
    ScratchDirectory scratch{"atomic_file_test"};
    ASSERT_FALSE(scratch.Path.empty());
    const std::string dir = scratch.Path;
    ASSERT_EQ(mkdir((dir + "/sub").c_str(), 0755), 0);
    ASSERT_EQ(mkfifo((dir + "/fifo").c_str(), 0644), 0);
    ASSERT_EQ(symlink("nothing", (dir + "/dangling").c_str()), 0);
    ASSERT_EQ(symlink("sub", (dir + "/to-sub").c_str()), 0);
    struct Refusal {
        std::string Path;
        std::string Problem;
    };
    const Refusal refusals[] = {
        {dir + "/sub", "it is a directory"},
        {dir + "/fifo", "it is a FIFO"},
        {dir + "/dangling", "it is a symbolic link to a file that does not exist"},
        {dir + "/new/", std::strerror(ENOENT)},
        {dir + "/missing/picture.png", std::strerror(ENOENT)},
        {"", std::strerror(ENOENT)},
    };
    for (const Refusal& r : refusals) {
        ReplacementFile file;
        std::string problem;
        EXPECT_FALSE(PrepareReplacement(r.Path.c_str(), &file, &problem)) << r.Path;
        EXPECT_EQ(problem, r.Problem) << r.Path;
        EXPECT_EQ(file.Descriptor, -1) << r.Path;
    }
    ReplacementFile file;
    std::string problem;
    EXPECT_FALSE(PrepareReplacement((dir + "/to-sub").c_str(), &file, &problem));
    EXPECT_NE(problem.find(", a directory"), std::string::npos) << problem;
    EXPECT_EQ(NamesIn(dir).size(), 4u);
    EXPECT_TRUE(NamesIn(dir + "/sub").empty());
}

// Without /proc a file without a name cannot be linked into the directory: its bytes go to a
// named temporary, which is renamed over the target. Run in a child with a mount namespace of its
// own, an empty /proc mounted there only; skipped where the namespace or the mount is not allowed.
TEST(AtomicFileTest, WithoutProcTheBytesAreCopiedIntoANamedTemporary) {
    ScratchDirectory scratch{"atomic_file_test"};
    ASSERT_FALSE(scratch.Path.empty());
    const int probe = open(scratch.Path.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    if (probe < 0)
        GTEST_SKIP() << "no files without a name in " << scratch.Path;
    close(probe);
    const std::string target = scratch.Path + "/picture.png";
    WriteText(target, "old bytes");
    ASSERT_EQ(chmod(target.c_str(), 0604), 0);
    std::string contents(200000, 'x');
    for (size_t i = 0; i < contents.size(); ++i)
        contents[i] = char('a' + i * 7 % 26);
    ChildOutcome outcome = RunInChild([&] {
        if (!HideProcInChild()) {
            std::printf("no namespace");
            return;
        }
        std::printf("%s", Replace(target, contents).c_str());
    });
    if (outcome.Output == "no namespace")
        GTEST_SKIP() << "no mount namespace of its own here";
    EXPECT_TRUE(outcome.Returned) << outcome.Errors;
    EXPECT_EQ(outcome.Output, "");
    EXPECT_TRUE(TextOf(target) == contents) << TextOf(target).size() << " bytes";
    struct stat info;
    ASSERT_EQ(stat(target.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0604u);
    EXPECT_EQ(NamesIn(scratch.Path), std::vector<std::string>{"picture.png"});
}
