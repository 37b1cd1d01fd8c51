// Work run in a child process, with what it wrote and how it ended.
#include "tests/support/run_in_child.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <string>

#include "tests/support/process_end.h"

namespace {

// ---- Constants ----------------------------------------------------------

constexpr int CannotRunExitCode = 97;  // the child could not set up its streams

}  // namespace

// ---- Operations ---------------------------------------------------------

std::string ReadWholeStream(FILE* stream) {
    std::string text;
    // The child shares the file offset through fork, so after its writes the stream stands at the
    // end; reading without this would give nothing.
    std::rewind(stream);
    char chunk[4096];
    size_t got;
    while ((got = std::fread(chunk, 1, sizeof chunk, stream)) > 0)
        text.append(chunk, got);
    return text;
}

// Waits for child, at most seconds when above 0; false when it had not ended by then.
static bool WaitForChild(pid_t child, int seconds, int* status) {
    constexpr int PollMicros = 2000;  // between looks at a child with a deadline
    const long looks = seconds > 0 ? long(seconds) * 1000000L / PollMicros : -1;
    for (long look = 0; looks < 0 || look < looks; ++look) {
        const pid_t ended = waitpid(child, status, looks < 0 ? 0 : WNOHANG);
        if (ended == child)
            return true;
        if (ended < 0 && errno != EINTR)
            return true;
        if (ended == 0)
            usleep(PollMicros);
    }
    return false;
}

ChildOutcome RunInChild(const std::function<void()>& work, int seconds) {
    ChildOutcome outcome;
    std::fflush(nullptr);
    FILE* output = std::tmpfile();
    FILE* errors = std::tmpfile();
    FILE* returned = std::tmpfile();
    if (!output || !errors || !returned) {
        outcome.ExitCode = CannotRunExitCode;
        outcome.Errors = "no temporary files for the child";
    } else if (const pid_t child = fork(); child == 0) {
        ThisProcessMayEnd();
        if (dup2(fileno(output), STDOUT_FILENO) < 0 || dup2(fileno(errors), STDERR_FILENO) < 0)
            _exit(CannotRunExitCode);
        work();
        std::fflush(nullptr);
        std::fputc('R', returned);
        std::fflush(returned);
        _exit(ReturnedExitCode);
    } else if (child < 0) {
        outcome.ExitCode = CannotRunExitCode;
        outcome.Errors = "fork failed";
    } else {
        int status = 0;
        if (!WaitForChild(child, seconds, &status)) {
            kill(child, SIGKILL);
            while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
            }
            outcome.TimedOut = true;
        }
        outcome.Signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
        outcome.ExitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + outcome.Signal;
        outcome.Output = ReadWholeStream(output);
        outcome.Errors = ReadWholeStream(errors);
        outcome.Returned = ReadWholeStream(returned) == "R";
        if (outcome.TimedOut)
            outcome.Errors += "hung: no end after " + std::to_string(seconds) + " s, killed\n";
    }
    for (FILE* stream : {output, errors, returned})
        if (stream)
            std::fclose(stream);
    return outcome;
}
