// The process ending of the fuzz build: a file the loader refuses, or any
// other ending, comes back to the fuzzer as a ProcessEnded exception, so
// that it is an ordinary outcome of one input. Linked in place of the
// ordinary ending (platform/process_exit.cpp).
#include "platform/process.h"
#include <cstdio>
#include "fuzz/fuzz_exit.h"

// ---- Operations ---------------------------------------------------------

// Flushes standard output and throws the status back to the fuzz target.
void EndProcess(int status) {
    std::fflush(stdout);
    throw ProcessEnded{status};
}
