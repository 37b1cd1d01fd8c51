// The far heap's check at the end of a child process: a block still in use
// when the child ends, through whatever exit, turns its exit code into one
// that says so. Rests on the far heap (platform/far_heap.h).
#pragma once
#include <unistd.h>
#include "platform/far_heap.h"

// ---- Constants ----------------------------------------------------------

constexpr int LeakedExitCode = 99;  // a child ended with far-heap blocks still in use

// ---- Operations ---------------------------------------------------------

// At the process end: a far-heap block still in use turns the exit code into LeakedExitCode.
inline void EndWithLeakCheck() {
    if (FarHeapBlocksInUse() != 0)
        _exit(LeakedExitCode);
}
