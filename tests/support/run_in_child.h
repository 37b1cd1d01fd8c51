// Work that may end the process, run in a child process: its exit code or
// signal, what it wrote to standard output and error, and whether it returned.
// Rests on fork and temporary files; the child says first that it may end.
#pragma once
#include <cstdio>
#include <functional>
#include <string>

// ---- Constants ----------------------------------------------------------

constexpr int ReturnedExitCode = 0;  // exit code of a child whose work returned instead of ending the process

// ---- Records ------------------------------------------------------------

struct ChildOutcome {
    int ExitCode = 0;       // exit status, or 128 + signal number when killed, 0
    int Signal = 0;         // the signal that killed the child, 0 when it exited
    bool Returned = false;  // the work returned (the child then ended with ReturnedExitCode), false
    std::string Output;     // everything written to standard output, empty
    std::string Errors;     // everything written to standard error, empty
};

// ---- Operations ---------------------------------------------------------

// Everything a file stream holds, from its start (a temporary file a child wrote).
std::string ReadWholeStream(FILE* stream);
// Runs work in a child process with its standard output and error caught; waits for it.
ChildOutcome RunInChild(const std::function<void()>& work);
