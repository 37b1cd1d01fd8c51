// Inputs read as streams, through curview-render run as its own process: a
// pipe, standard input, /dev/stdin, a FIFO and <(cmd) give the picture of the
// same file read from the disk, and their refusals its messages and codes;
// an endless stream ends with its message and status 2, and Ctrl-C ends a
// read that waits. Every run has a watchdog, so that a hang fails the test.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>
#include "tests/app/screen_test_fixture.h"
#include "tests/support/scratch_shell.h"

// Most tests here hand a bash-style script to RunShell and judge the run by its exit status,
// standard output and standard error. The first test also compares the picture byte for byte with
// one drawn from the same text on disk, and the second runs each bad text both as a file and
// through cat. The endless and unreadable inputs are held against fixed messages instead. The last
// test forks and executes the program itself, because it needs the process id to send a signal and
// to wait with a limit.
TEST(StreamInput, EveryKindOfStreamGivesThePictureOfTheFile) {
    WriteScratch("ten.dat", TenPointText);
    // The picture of the file read from the disk.
    ShellResult file = RunShell("$R ten.dat F8 F7 -o file.png");
    ASSERT_EQ(file.Status, 0) << file.Error;
    std::string expected = ReadScratchFile(ScratchDir() + "/file.png");
    // An empty reference would match an out.png that reads as empty, so the comparison below needs
    // real bytes.
    ASSERT_FALSE(expected.empty());
    struct Case {
        const char* Why;
        const char* Script;
    };
    // Opening a FIFO blocks until its other end is opened too, so the writer runs in the
    // background and the sleeps try both orders of arrival. The FIFO is removed first because
    // mkfifo fails on a name that exists. The case in pieces sends bytes 1 to 30, 31 to 50 and 51
    // to the end with pauses between, so one read cannot be taken for the whole input.
    const Case cases[] = {
        {"a pipe on standard input", "cat ten.dat | $R - F8 F7 -o out.png"},
        {"a file on standard input", "$R - F8 F7 -o out.png < ten.dat"},
        {"a pipe as /dev/stdin", "cat ten.dat | $R /dev/stdin F8 F7 -o out.png"},
        {"a file as /dev/stdin", "$R /dev/stdin F8 F7 -o out.png < ten.dat"},
        {"<(cmd)", "$R <(cat ten.dat) F8 F7 -o out.png"},
        {"a FIFO", "rm -f fifo; mkfifo fifo; cat ten.dat > fifo & $R fifo F8 F7 -o out.png"},
        {"a FIFO whose writer waits first", "rm -f fifo; mkfifo fifo; cat ten.dat > fifo & sleep 0.3; $R fifo F8 F7 -o out.png"},
        {"a FIFO whose writer comes late", "rm -f fifo; mkfifo fifo; (sleep 0.3; cat ten.dat > fifo) & $R fifo F8 F7 -o out.png"},
        {"a pipe that brings the file in pieces",
         "(head -c 30 ten.dat; sleep 0.2; tail -c +31 ten.dat | head -c 20; sleep 0.2; tail -c +51 ten.dat) | "
         "$R - F8 F7 -o out.png"},
        {"the native format asked for", "cat ten.dat | $R -f native - F8 F7 -o out.png"},
    };
    for (const Case& c : cases) {
        // Without this a picture left by the case before could pass for the result of this one.
        std::remove((ScratchDir() + "/out.png").c_str());
        ShellResult run = RunShell(c.Script);
        EXPECT_NE(run.Status, ScratchHangStatus) << c.Why << ": hung";
        EXPECT_EQ(run.Status, 0) << c.Why;
        EXPECT_EQ(run.Out, "") << c.Why;
        EXPECT_EQ(run.Error, "") << c.Why;
        // EXPECT_TRUE on the comparison keeps a failure from printing two pictures as raw bytes.
        EXPECT_TRUE(ReadScratchFile(ScratchDir() + "/out.png") == expected) << c.Why << ": the picture differs";
    }
}

TEST(StreamInput, ANativeStreamIsRefusedAsTheFileWouldBe) {
    struct Case {
        const char* Text;
        int Status;
        const char* Out;
    };
    // The fifth line begins with the number of points. 16001 is one over the limit and is refused
    // although a single value follows it.
    const Case cases[] = {
        {"", 4, "Number of data points is 0\n"},
        {"T\nX\nY\nA\n0,1\n", 4, "Number of data points is 0\n"},
        {"T\nX\nY\nA\n16001,1\n1\n", 4, "Number of data points is greater than 16000\n"},
    };
    // A FIFO whose writer goes without a word is an empty stream.
    ShellResult silent = RunShell("rm -f fifo; mkfifo fifo; (exec 3>fifo; sleep 0.2) & $R fifo -o out.png");
    // The subshell opens the write end, holds it for 0.2 seconds and closes it by ending, so the
    // reader gets end of file after no bytes.
    EXPECT_EQ(silent.Status, 4);
    EXPECT_EQ(silent.Out, "Number of data points is 0\n");
    for (const Case& c : cases) {
        WriteScratch("bad.dat", c.Text);
        ShellResult file = RunShell("$R bad.dat -o out.png");
        ShellResult stream = RunShell("cat bad.dat | $R - -o out.png");
        EXPECT_EQ(stream.Status, c.Status) << c.Text;
        EXPECT_EQ(stream.Out, c.Out) << c.Text;
        // Besides the fixed text, the stream is held against the file run, which also covers
        // standard error.
        EXPECT_EQ(stream.Status, file.Status) << c.Text;
        EXPECT_EQ(stream.Out, file.Out) << c.Text;
        EXPECT_EQ(stream.Error, file.Error) << c.Text;
    }
}

TEST(StreamInput, AnEndlessStreamEndsWithItsMessageAndStatusTwo) {
    struct Case {
        const char* Script;
        const char* Error;
    };
    const Case cases[] = {
        {"$R /dev/zero -o out.png", "curview: /dev/zero: more than 64 MiB without an end; not a data file, stopped reading\n"},
        {"yes | tr -d '\\n' | $R - -o out.png",
         "curview: standard input: more than 64 MiB without an end; not a data file, stopped reading\n"},
        {"yes | tr -d '\\n' | $R -f csv - -o out.png",
         "curview: standard input: more than 64 MiB without a line end; not a data file, stopped reading\n"},
        {"$R <(cat /dev/zero) -o out.png", nullptr},
    };
    for (const Case& c : cases) {
        ShellResult run = RunShell(c.Script);
        EXPECT_NE(run.Status, ScratchHangStatus) << c.Script << ": hung";
        EXPECT_EQ(run.Status, 2) << c.Script;
        EXPECT_EQ(run.Out, "") << c.Script;
        if (c.Error)
            EXPECT_EQ(run.Error, c.Error) << c.Script;
        else
            EXPECT_NE(run.Error.find("more than 64 MiB without an end"), std::string::npos) << c.Script;
    }
}

TEST(StreamInput, WhatCannotBeReadAsAStreamIsRefusedAsBefore) {
    // The name ends like a table's, yet a folder can be opened for reading on Linux and fails only
    // when it is read.
    mkdir((ScratchDir() + "/folder.csv").c_str(), 0755);
    struct Case {
        const char* Script;
        const char* Out;
    };
    const Case cases[] = {
        {"$R folder.csv -o out.png", "Unable to open file folder.csv\n"},
        {"$R -f csv folder.csv -o out.png", "Unable to open file folder.csv\n"},
        {"$R missing.csv -o out.png", "Unable to open file missing.csv\n"},
        {"$R -f table /no/such/dir/x -o out.png", "Unable to open file /no/such/dir/x\n"},
    };
    for (const Case& c : cases) {
        ShellResult run = RunShell(c.Script);
        EXPECT_EQ(run.Status, 2) << c.Script;
        EXPECT_EQ(run.Out, c.Out) << c.Script;
        EXPECT_EQ(run.Error, "") << c.Script;
    }
}

TEST(StreamInput, CtrlCEndsAReadThatWaits) {
    // curview-render waits on a pipe whose writer neither writes nor closes it.
    int ends[2];
    // The parent keeps ends[1] open until the child has ended; otherwise the read would finish
    // with end of file and the signal would prove nothing.
    ASSERT_EQ(pipe(ends), 0);
    std::string render = std::string(CURVIEW_BINARY_DIR) + "/curview-render";
    std::string out = ScratchDir() + "/out.png";
    pid_t child = fork();
    if (child == 0) {
        // An ignored SIGINT is inherited through exec, so a test run started with it ignored would
        // pass that on.
        signal(SIGINT, SIG_DFL);
        dup2(ends[0], 0);
        close(ends[0]);
        close(ends[1]);
        int null = open("/dev/null", O_WRONLY);
        dup2(null, 1);
        execl(render.c_str(), render.c_str(), "-", "-o", out.c_str(), static_cast<char*>(nullptr));
        // Reached only when execl fails; the waitpid check after the pause then finds the child
        // already gone.
        _exit(97);
    }
    close(ends[0]);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    int status = 0;
    // With WNOHANG, 0 means the child is still running.
    EXPECT_EQ(waitpid(child, &status, WNOHANG), 0) << "it did not wait for the stream";
    kill(child, SIGINT);
    // The watchdog: a child still there after the limit is killed and the test fails.
    bool ended = false;
    // Steps of 10 ms, 100 to the second, add up to ScratchWatchdogSeconds. The loop stops once the
    // child is reaped, as its id must not be waited for again.
    for (int waited = 0; waited < ScratchWatchdogSeconds * 100 && !ended; ++waited) {
        if (waitpid(child, &status, WNOHANG) == child)
            ended = true;
        else
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (!ended) {
        kill(child, SIGKILL);
        waitpid(child, &status, 0);
    }
    close(ends[1]);
    EXPECT_TRUE(ended) << "Ctrl-C did not end the read";
    // Death by the signal itself is asked for; a handler that ends with an exit code would not
    // satisfy this.
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGINT);
}
