// The standard streams made safe: closed descriptors 0, 1 and 2 opened on the
// null device (or on a pipe with no other end when there is none), open ones
// left alone, SIGPIPE ignored, and the checked writing of an information
// text. Each case runs in a child process, whose descriptors it may close.
#include <gtest/gtest.h>

#include "platform/standard_streams.h"
#include "tests/support/run_in_child.h"

#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int ChildAlarmSeconds = 30;  // a child that hangs is ended by the alarm and fails

struct ChildRun {
    int Status;          // the child's exit status, or 128 + the signal that ended it
    std::string Errors;  // what it wrote to standard error
};

// Runs work in a child with standard error caught; the child ends with work's result.
ChildRun RunChild(const std::function<int()>& work) {
    ChildOutcome outcome = RunInChild([&work] {
        alarm(ChildAlarmSeconds);
        _exit(work());
    });
    return {outcome.ExitCode, outcome.Errors};
}

// Opens a pipe whose reading end is closed on descriptor: a write to it fails with EPIPE.
bool WriteEndWithoutReader(int descriptor) {
    int ends[2];
    if (pipe(ends) != 0)
        return false;
    close(ends[0]);
    if (ends[1] != descriptor) {
        dup2(ends[1], descriptor);
        close(ends[1]);
    }
    return true;
}

// The access mode a descriptor is open with, or -1 when it is closed.
int AccessMode(int descriptor) {
    int flags = fcntl(descriptor, F_GETFL);
    return flags < 0 ? -1 : flags & O_ACCMODE;
}

// True when the descriptor is open on the same file as path.
bool OpenOn(int descriptor, const char* path) {
    struct stat open, named;
    return fstat(descriptor, &open) == 0 && stat(path, &named) == 0 && open.st_dev == named.st_dev &&
           open.st_ino == named.st_ino;
}

}  // namespace

// Every choice of closed descriptors among 0, 1 and 2: each closed one is opened on
// /dev/null for reading (0) or writing (1, 2), each open one stays, and no other is used.
TEST(StandardStreams, ClosedDescriptorsAreOpenedOnTheNullDevice) {
    for (int closedSet = 0; closedSet < 8; ++closedSet) {
        ChildRun run = RunChild([closedSet] {
            int marker = open("/dev/zero", O_RDONLY);  // an open descriptor 0 to 2 is told apart by it
            for (int d = 0; d <= 2; ++d)
                dup2(marker, d);
            for (int d = 0; d <= 2; ++d)
                if (closedSet & (1 << d))
                    close(d);
            int freeAbove = fcntl(marker, F_DUPFD, 3);  // the lowest free descriptor above the three
            close(freeAbove);
            if (!OpenClosedStandardStreams("/dev/null"))
                return 10;
            for (int d = 0; d <= 2; ++d) {
                bool closed = closedSet & (1 << d);
                if (closed && !OpenOn(d, "/dev/null"))
                    return 20 + d;
                if (closed && AccessMode(d) != (d == 0 ? O_RDONLY : O_WRONLY))
                    return 30 + d;
                if (!closed && !OpenOn(d, "/dev/zero"))
                    return 40 + d;
            }
            // Nothing else was left open.
            return fcntl(marker, F_DUPFD, 3) == freeAbove ? 0 : 50;
        });
        EXPECT_EQ(run.Status, 0) << "closed set " << closedSet << ": " << run.Errors;
    }
}

// Without a null device the closed descriptors are pipes with no other end: reading gives
// the end of the file, writing fails without a signal once SIGPIPE is ignored.
TEST(StandardStreams, WithoutANullDeviceAPipeWithNoOtherEndServes) {
    ChildRun run = RunChild([] {
        int keptError = dup(STDERR_FILENO);
        close(0);
        close(1);
        close(2);
        bool opened = OpenClosedStandardStreams("/no-such-directory/null");
        dup2(2, 9);
        dup2(keptError, STDERR_FILENO);
        if (!opened)
            return 10;
        std::signal(SIGPIPE, SIG_IGN);
        struct stat info;
        for (int d : {0, 1, 9}) {
            if (fstat(d, &info) != 0 || !S_ISFIFO(info.st_mode))
                return 20 + d;
        }
        char byte = 'x';
        if (read(0, &byte, 1) != 0)
            return 30;
        if (write(1, &byte, 1) != -1 || errno != EPIPE)
            return 31;
        if (write(9, &byte, 1) != -1 || errno != EPIPE)
            return 32;
        return 0;
    });
    EXPECT_EQ(run.Status, 0) << run.Errors;
}

// After PrepareStandardStreams a write to a pipe whose reader has gone fails with EPIPE
// and the process goes on; without it the same write ends the process by SIGPIPE.
TEST(StandardStreams, ABrokenPipeNoLongerEndsTheProcess) {
    struct Case {
        bool Prepared;
        int Status;
    };
    for (const Case& c : {Case{true, 0}, Case{false, 128 + SIGPIPE}}) {
        ChildRun run = RunChild([&c] {
            std::signal(SIGPIPE, SIG_DFL);
            if (c.Prepared)
                PrepareStandardStreams();
            if (!WriteEndWithoutReader(STDOUT_FILENO))
                return 10;
            char byte = 'x';
            return write(STDOUT_FILENO, &byte, 1) == -1 && errno == EPIPE ? 0 : 11;
        });
        EXPECT_EQ(run.Status, c.Status) << "prepared " << c.Prepared;
    }
}

// An information text ends with 0 when all of it was written, else with 1 and one line on
// standard error naming the program and the reason, as the system's own tools do.
TEST(StandardStreams, AnInformationTextThatCannotBeWrittenEndsWithStatusOne) {
    const std::string shortText = "Usage: tool FILE\n";
    const std::string longText(100000, 'x');  // more than the stream's buffer: the write itself fails
    enum Output { File, FullDevice, GoneReader };
    struct Case {
        Output Where;
        const std::string* Text;
        int Status;
        std::string Errors;
    };
    const Case cases[] = {
        {File, &shortText, 0, ""},
        {File, &longText, 0, ""},
        {FullDevice, &shortText, 1, "tool: write error: No space left on device\n"},
        {FullDevice, &longText, 1, "tool: write error: No space left on device\n"},
        {GoneReader, &shortText, 1, "tool: write error: Broken pipe\n"},
        {GoneReader, &longText, 1, "tool: write error: Broken pipe\n"},
    };
    for (const Case& c : cases) {
        FILE* written = std::tmpfile();
        ChildRun run = RunChild([&c, written] {
            PrepareStandardStreams();
            if (c.Where == File)
                dup2(fileno(written), STDOUT_FILENO);
            if (c.Where == FullDevice) {
                int full = open("/dev/full", O_WRONLY);
                dup2(full, STDOUT_FILENO);
            }
            if (c.Where == GoneReader && !WriteEndWithoutReader(STDOUT_FILENO))
                return 10;
            return WriteInformationText("tool", c.Text->c_str());
        });
        EXPECT_EQ(run.Status, c.Status) << c.Where << " " << c.Text->size();
        EXPECT_EQ(run.Errors, c.Errors) << c.Where << " " << c.Text->size();
        if (c.Where == File) {
            std::string text(c.Text->size() + 1, '\0');
            std::rewind(written);
            text.resize(std::fread(text.data(), 1, text.size(), written));
            EXPECT_EQ(text, *c.Text);
        }
        std::fclose(written);
    }
}
