// The ordinary process ending: flush what was written, then exit.
#include "platform/process.h"
#include <cstdio>
#include <cstdlib>

// Flushes standard output and ends the process with status.
void EndProcess(int status) {
    std::fflush(stdout);
    std::exit(status);
}
