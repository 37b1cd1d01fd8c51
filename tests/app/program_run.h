// A program of the build tree run as its own process with its standard
// output and error captured, on a pipe whose reader has gone, on the full
// device or closed, and the status it ends with. Shared by the tests that run
// curview and curview-render as processes.
#pragma once
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>
#include "tests/support/process_end.h"
#include "tests/support/run_in_child.h"
#include "tests/support/test_support.h"

// ---- Constants ----------------------------------------------------------

constexpr unsigned ProgramAlarmSeconds = 60;  // a run that hangs is ended by the alarm and fails

// ---- Records ------------------------------------------------------------

enum StreamSetting : uint8_t { Captured, GoneReader, FullDevice, Closed };

struct ProgramRun {
    int Status;          // exit status, or 128 + the signal that ended the program
    std::string Out;     // standard output, when captured
    std::string Errors;  // standard error, when captured
};

// ---- Operations ---------------------------------------------------------

inline const char* const SettingNames[] = {"captured", "a pipe whose reader has gone", "the full device", "closed"};

// Puts descriptor on what the setting names; capture is the file for Captured.
inline void ArrangeStream(int descriptor, StreamSetting setting, FILE* capture) {
    switch (setting) {
    case Captured:
        dup2(fileno(capture), descriptor);
        break;
    case GoneReader: {
        int ends[2];
        if (pipe(ends) != 0)
            _exit(126);
        close(ends[0]);
        dup2(ends[1], descriptor);
        close(ends[1]);
        break;
    }
    case FullDevice: {
        int full = open("/dev/full", O_WRONLY);
        dup2(full, descriptor);
        close(full);
        break;
    }
    case Closed:
        close(descriptor);
        break;
    }
}

// Runs the program with the arguments from the build tree, its standard output and error
// set as given, standard input closed or on /dev/null, and SIGPIPE at its default action.
inline ProgramRun RunProgram(const std::string& program, const std::vector<std::string>& args, StreamSetting out,
                      StreamSetting errors = Captured, bool inputClosed = false) {
    std::fflush(stdout);
    std::fflush(stderr);
    FILE* outFile = std::tmpfile();
    FILE* errorFile = std::tmpfile();
    pid_t child = fork();
    if (child == 0) {
        ThisProcessMayEnd();
        alarm(ProgramAlarmSeconds);
        std::signal(SIGPIPE, SIG_DFL);
        if (chdir(CURVIEW_BINARY_DIR) != 0)
            _exit(126);
        std::vector<char*> argv;
        argv.push_back(const_cast<char*>(program.c_str()));
        for (const std::string& arg : args)
            argv.push_back(const_cast<char*>(arg.c_str()));
        argv.push_back(nullptr);
        int null = open("/dev/null", O_RDONLY);
        dup2(null, STDIN_FILENO);
        close(null);
        if (inputClosed)
            close(STDIN_FILENO);
        // Standard error last: until then a failure could still be told.
        ArrangeStream(STDOUT_FILENO, out, outFile);
        ArrangeStream(STDERR_FILENO, errors, errorFile);
        int keep[] = {fileno(outFile), fileno(errorFile)};
        for (int fd : keep)
            if (fd > STDERR_FILENO)
                close(fd);
        execv(program.c_str(), argv.data());
        _exit(127);
    }
    int status = 0;
    waitpid(child, &status, 0);
    ProgramRun run = {WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status), ReadWholeStream(outFile),
                      ReadWholeStream(errorFile)};
    std::fclose(outFile);
    std::fclose(errorFile);
    return run;
}
