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
    bool TimedOut = false;  // the child had not ended by the deadline and was killed, false
};

// ---- Operations ---------------------------------------------------------

// Everything a file stream holds, from its start (a temporary file a child wrote).
std::string ReadWholeStream(FILE* stream);
// Runs work in a child process with its standard output and error caught; waits for it, or, with
// seconds above 0, at most that long: a child not ended by then is killed (TimedOut).
// NOTE: the deadline is kept by the waiting thread itself, so that no other thread of the test runs
// while the child is forked: a thread inside the allocator then would leave its lock held in the
// child, and the child's own threads would wait on it forever.
ChildOutcome RunInChild(const std::function<void()>& work, int seconds = 0);
