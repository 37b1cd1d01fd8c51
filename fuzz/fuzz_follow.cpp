// Fuzz target of following a table by appending: any bytes are a request
// line and a table, followed in chunks and checked after each against a fresh
// load (see fuzz/follow_invariants.h); at the end nothing may be left
// allocated.
// Rests on the follow invariants, the long table and the fuzz build's process
// ending, which returns running out of memory here as an exception.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include "app/app.h"
#include "app/big_arrays.h"
#include "app/long_table.h"
#include "fuzz/follow_invariants.h"
#include "fuzz/fuzz_exit.h"
#include "platform/far_heap.h"

// ---- Operations ---------------------------------------------------------

// Ends the run at once with what was found wrong, on the descriptor the sanitizers write to.
[[noreturn]] static void FollowCheckFailed(const char* what) {
    dprintf(2, "follow check failed: %s\n", what);
    std::abort();
}

// The reader's reports would fill the fuzzer's output; they go nowhere.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    if (!std::freopen("/dev/null", "w", stdout))
        std::abort();
    FILE* nowhere = std::fopen("/dev/null", "w");
    if (!nowhere)
        std::abort();
    stderr = nowhere;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    try {
        if (const char* failure = CheckFollowedInChunks(data, size))
            FollowCheckFailed(failure);
    } catch (const ProcessEnded&) {
        // Out of memory only; the fuzz build returns it here.
    }
    ReleaseDataSet();
    ReleaseLongTable();
    if (FarHeapBlocksInUse() != 0)
        FollowCheckFailed("far-heap blocks left in use");
    if (BigHeapBytesInUse() != 0)
        FollowCheckFailed("big arrays left in use");
    return 0;
}
