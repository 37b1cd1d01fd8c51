// curview-render ended by a signal while its temporary PNG is there: it is
// removed (or never had a name), the target stays as it was and the program
// ends as the signal ends it. Each run reads standard input from a pipe that brings nothing and
// never ends, so that it is sure to be still running, its temporary made,
// when the signal comes; a watchdog alarm in the child ends a run that
// never ends, which then fails by its status.
#include <gtest/gtest.h>
#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <csignal>
#include <cstring>
#include <string>
#include <vector>
#include "tests/support/process_end.h"
#include "tests/support/scratch_shell.h"

namespace {

constexpr unsigned ChildAlarmSeconds = 30;  // a run still going then ends by SIGALRM, which no case expects
constexpr int CreationWaitMilliseconds = 30000;  // the temporary file is made long before this
constexpr int PollMilliseconds = 5;              // between looks at the run's open files
constexpr const char* TemporaryPrefix = ".curview-render-";

// Names in the directory that curview-render's temporary files have.
std::vector<std::string> TemporaryFilesIn(const std::string& dir) {
    std::vector<std::string> found;
    if (DIR* d = opendir(dir.c_str())) {
        while (dirent* entry = readdir(d))
            if (std::strncmp(entry->d_name, TemporaryPrefix, std::strlen(TemporaryPrefix)) == 0)
                found.push_back(entry->d_name);
        closedir(d);
    }
    return found;
}

// A run of curview-render on standard input: its process and the write end of its input.
struct StartedRun {
    pid_t Child;  // the program's process, -1 when it could not be started
    int Input;    // the write end of its standard input's pipe, -1
};

// The temporary file the process holds open in dir: "" when it holds none. A file without a
// name reads as "dir/#inode (deleted)", a named one as its path.
std::string TemporaryHeldBy(pid_t process, const std::string& dir) {
    const std::string fds = "/proc/" + std::to_string(process) + "/fd";
    std::string held;
    if (DIR* d = opendir(fds.c_str())) {
        while (dirent* entry = readdir(d)) {
            char target[4096];
            ssize_t length = readlink((fds + "/" + entry->d_name).c_str(), target, sizeof target - 1);
            if (length <= 0)
                continue;
            std::string path(target, size_t(length));
            if (path.rfind(dir + "/#", 0) == 0 || path.rfind(dir + "/" + TemporaryPrefix, 0) == 0)
                held = path;
        }
        closedir(d);
    }
    return held;
}

// Whether files made in dir can be without a name (O_TMPFILE), as curview-render makes its
// temporary where it can.
bool UnnamedFilesIn(const std::string& dir) {
    int probe = open(dir.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    if (probe < 0)
        return false;
    close(probe);
    return true;
}

// Starts curview-render - -o out in dir with the three ending signals at their default action
// (SIGHUP ignored when hangupIgnored, as nohup leaves it), and waits until it holds its
// temporary file. Child -1 when it could not be started or made no temporary file in time.
StartedRun StartRenderOnAnEndlessPipe(const std::string& dir, const std::string& out, bool hangupIgnored) {
    int ends[2];
    if (pipe2(ends, O_CLOEXEC) != 0)
        return {-1, -1};
    std::string program = std::string(CURVIEW_BINARY_DIR) + "/curview-render";
    pid_t child = fork();
    if (child == 0) {
        ThisProcessMayEnd();
        alarm(ChildAlarmSeconds);
        std::signal(SIGINT, SIG_DFL);
        std::signal(SIGTERM, SIG_DFL);
        std::signal(SIGHUP, hangupIgnored ? SIG_IGN : SIG_DFL);
        sigset_t none;
        sigemptyset(&none);
        sigprocmask(SIG_SETMASK, &none, nullptr);
        int quiet = open("/dev/null", O_WRONLY | O_CLOEXEC);
        if (chdir(dir.c_str()) != 0 || dup2(ends[0], STDIN_FILENO) < 0 || dup2(quiet, STDOUT_FILENO) < 0)
            _exit(126);
        execl(program.c_str(), program.c_str(), "-", "-o", out.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    close(ends[0]);
    StartedRun run = {child, ends[1]};
    // The run waits on its endless input once the temporary is made, so the wait ends; the
    // limit only bounds a run that fails to make one.
    bool made = false;
    for (int waited = 0; !made && waited < CreationWaitMilliseconds; waited += PollMilliseconds) {
        made = !TemporaryHeldBy(child, dir).empty();
        if (!made)
            poll(nullptr, 0, PollMilliseconds);
    }
    if (!made) {
        kill(child, SIGKILL);
        waitpid(child, nullptr, 0);
        close(run.Input);
        return {-1, -1};
    }
    return run;
}

// The scratch directory of the running test, emptied of temporary files an earlier run left.
std::string EmptiedScratchDir() {
    const std::string dir = ScratchDir();
    for (const std::string& name : TemporaryFilesIn(dir))
        unlink((dir + "/" + name).c_str());
    return dir;
}

// How a process ended, for the messages: "signal 15" or "exit 4".
std::string EndOf(int status) {
    return WIFSIGNALED(status) ? "signal " + std::to_string(WTERMSIG(status)) : "exit " + std::to_string(WEXITSTATUS(status));
}

}  // namespace

TEST(RenderSignals, AnEndingSignalRemovesTheTemporaryAndEndsTheRunAsTheSignalDoes) {
    const std::string dir = EmptiedScratchDir();
    const int signals[] = {SIGINT, SIGTERM, SIGHUP};
    for (int signalNumber : signals) {
        for (bool targetExists : {true, false}) {
            const std::string why = std::string(strsignal(signalNumber)) + (targetExists ? ", an existing target" : ", a new target");
            const std::string out = dir + "/out.png";
            std::remove(out.c_str());
            if (targetExists)
                WriteScratch("out.png", "the user's picture");
            StartedRun run = StartRenderOnAnEndlessPipe(dir, out, false);
            ASSERT_GT(run.Child, 0) << why << ": not started, or no temporary file made";
            EXPECT_EQ(TemporaryFilesIn(dir).size(), UnnamedFilesIn(dir) ? 0u : 1u) << why;
            ASSERT_EQ(kill(run.Child, signalNumber), 0) << why;
            int status = 0;
            ASSERT_EQ(waitpid(run.Child, &status, 0), run.Child) << why;
            close(run.Input);
            EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signalNumber) << why << ": ended by " << EndOf(status);
            EXPECT_TRUE(TemporaryFilesIn(dir).empty()) << why << ": the temporary file is left";
            struct stat info;
            if (targetExists)
                EXPECT_EQ(ReadScratchFile(out), "the user's picture") << why;
            else
                EXPECT_NE(stat(out.c_str(), &info), 0) << why << ": a target was made";
        }
    }
}

TEST(RenderSignals, AHangupIgnoredAtTheStartStaysIgnored) {
    // As under nohup: the hangup changes nothing; the input's end then ends the run with its
    // status (no point in an empty input), and the exit removes the temporary.
    const std::string dir = EmptiedScratchDir();
    const std::string out = dir + "/out.png";
    WriteScratch("out.png", "the user's picture");
    StartedRun run = StartRenderOnAnEndlessPipe(dir, out, true);
    ASSERT_GT(run.Child, 0) << "not started, or no temporary file made";
    ASSERT_EQ(kill(run.Child, SIGHUP), 0);
    close(run.Input);
    int status = 0;
    ASSERT_EQ(waitpid(run.Child, &status, 0), run.Child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 4) << "ended by " << EndOf(status);
    EXPECT_TRUE(TemporaryFilesIn(dir).empty()) << "the temporary file is left";
    EXPECT_EQ(ReadScratchFile(out), "the user's picture");
}

TEST(RenderSignals, AKillThatCannotBeHandledLeavesNothingBehind) {
    // SIGKILL runs no handler: only a temporary without a name goes with the process.
    const std::string dir = EmptiedScratchDir();
    if (!UnnamedFilesIn(dir))
        GTEST_SKIP() << dir << " cannot hold files without a name; the temporary is named there";
    const std::string out = dir + "/out.png";
    WriteScratch("out.png", "the user's picture");
    StartedRun run = StartRenderOnAnEndlessPipe(dir, out, false);
    ASSERT_GT(run.Child, 0) << "not started, or no temporary file made";
    ASSERT_EQ(kill(run.Child, SIGKILL), 0);
    int status = 0;
    ASSERT_EQ(waitpid(run.Child, &status, 0), run.Child);
    close(run.Input);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "ended by " << EndOf(status);
    EXPECT_TRUE(TemporaryFilesIn(dir).empty()) << "the temporary file is left";
    EXPECT_EQ(ReadScratchFile(out), "the user's picture");
}
