// The input is opened once, whatever it holds and however it is named: the
// opens of the file are counted by the kernel's file events (inotify) while
// curview-render reads it, so that a file replaced meanwhile can never give
// a mix of two files. (A FIFO opened a second time would find its writer
// gone, which the stream tests' FIFO cases would show.)
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cstdio>
#include <string>
#include "tests/app/screen_test_fixture.h"
#include "tests/support/scratch_shell.h"

namespace {

// Counts the opens of the files watched on descriptor since the last count, without waiting.
int CountOpenEvents(int descriptor) {
    int opens = 0;
    alignas(inotify_event) char buffer[4096];
    for (;;) {
        ssize_t got = read(descriptor, buffer, sizeof buffer);
        if (got <= 0)
            return opens;
        for (char* at = buffer; at < buffer + got;) {
            const inotify_event* event = reinterpret_cast<const inotify_event*>(at);
            if (event->mask & IN_OPEN)
                ++opens;
            at += sizeof(inotify_event) + event->len;
        }
    }
}

// A table whose first column is X, for the table cases.
constexpr const char* SmallTable = "x,y\n1,2\n2,3\n3,5\n";

}  // namespace

TEST(InputOpens, EachInputIsOpenedOnce) {
    struct Case {
        const char* Why;
        const char* File;  // the watched file, written before the run
        const char* Text;
        const char* Script;
    };
    const Case cases[] = {
        {"a native file", "ten.dat", TenPointText, "$R ten.dat F8 -o out.png"},
        {"a native file read with -f native", "ten.dat", TenPointText, "$R -f native ten.dat -o out.png"},
        {"a native file under a table's name", "ten.csv", TenPointText, "$R ten.csv F8 -o out.png"},
        {"a table", "t.csv", SmallTable, "$R t.csv -o out.png"},
        {"a table read with -f csv", "t.txt", SmallTable, "$R -f csv t.txt -o out.png"},
    };
    for (const Case& c : cases) {
        std::string path = ScratchDir() + "/" + c.File;
        std::remove(path.c_str());
        WriteScratch(c.File, c.Text);
        int events = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        ASSERT_GE(events, 0);
        // Its closes are watched too: the kernel folds an event into an equal one just before it,
        // so two opens are told apart only by the close between them.
        ASSERT_GE(inotify_add_watch(events, path.c_str(), IN_OPEN | IN_CLOSE), 0) << c.Why;
        ShellResult run = RunShell(c.Script);
        EXPECT_EQ(run.Status, 0) << c.Why << ": " << run.Error;
        EXPECT_EQ(run.Out, "") << c.Why;
        EXPECT_EQ(CountOpenEvents(events), 1) << c.Why << ": opens of the input";
        struct stat written;
        EXPECT_EQ(stat((ScratchDir() + "/out.png").c_str(), &written), 0) << c.Why << ": no picture";
        close(events);
        std::remove((ScratchDir() + "/out.png").c_str());
    }
}
