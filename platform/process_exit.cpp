// The ordinary process ending: flush what was written, then exit. Rests on
// the C library.
#include "platform/process.h"
#include <cstdio>
#include <cstdlib>

// ---- Operations ---------------------------------------------------------

void EndProcess(int status) {
    std::fflush(stdout);
    std::exit(status);
}
