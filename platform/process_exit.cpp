// The ordinary process ending: flush what was written, then exit.
#include "platform/process.h"
#include <cstdio>
#include <cstdlib>

void EndProcess(int status) {
    std::fflush(stdout);
    std::exit(status);
}
