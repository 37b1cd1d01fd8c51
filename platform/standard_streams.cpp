// The standard streams made safe: closed descriptors 0, 1 and 2 opened on the
// null device, SIGPIPE ignored, and the checked writing of information texts.
// Rests on the POSIX descriptor and signal calls and the C standard streams.
#include "platform/standard_streams.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

// ---- Constants ----------------------------------------------------------

constexpr const char* NullDevice = "/dev/null";
constexpr int LastStandardDescriptor = 2;  // 0 input, 1 output, 2 error

// ---- Operations ---------------------------------------------------------

// True when descriptor is open.
static bool DescriptorOpen(int descriptor) { return fcntl(descriptor, F_GETFD) != -1 || errno != EBADF; }

// Moves the open descriptor from onto descriptor (closed); false when it cannot.
static bool MoveDescriptor(int from, int descriptor) {
    if (from == descriptor)
        return true;
    bool moved = dup2(from, descriptor) == descriptor;
    close(from);
    return moved;
}

// Opens the closed descriptor on one end of a new pipe whose other end is closed:
// reading gives the end of the file, writing fails (EPIPE) without a signal.
static bool OpenOnDeadPipe(int descriptor) {
    int ends[2];
    if (pipe(ends) != 0)
        return false;
    int kept = descriptor == STDIN_FILENO ? ends[0] : ends[1];
    int other = descriptor == STDIN_FILENO ? ends[1] : ends[0];
    close(other);
    return MoveDescriptor(kept, descriptor);
}

bool OpenClosedStandardStreams(const char* nullDevice) {
    bool allOpen = true;
    // In order, so that each lower descriptor is open and open() gives the one sought.
    for (int descriptor = 0; descriptor <= LastStandardDescriptor; ++descriptor) {
        if (DescriptorOpen(descriptor))
            continue;
        int opened = open(nullDevice, descriptor == STDIN_FILENO ? O_RDONLY : O_WRONLY);
        bool done = opened >= 0 ? MoveDescriptor(opened, descriptor) : OpenOnDeadPipe(descriptor);
        allOpen = allOpen && done;
    }
    return allOpen;
}

void PrepareStandardStreams() {
    OpenClosedStandardStreams(NullDevice);
    // A write to a pipe whose reader has gone fails with EPIPE instead of ending the process.
    std::signal(SIGPIPE, SIG_IGN);
}

int WriteInformationText(const char* program, const char* text) {
    errno = 0;
    bool written = std::fputs(text, stdout) >= 0;
    int reason = errno;
    if (std::fflush(stdout) != 0 && written) {
        written = false;
        reason = errno;
    }
    if (written && !std::ferror(stdout))
        return 0;
    if (reason != 0)
        std::fprintf(stderr, "%s: write error: %s\n", program, std::strerror(reason));
    else
        std::fprintf(stderr, "%s: write error\n", program);
    return 1;
}
