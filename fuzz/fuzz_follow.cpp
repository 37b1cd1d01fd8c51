// Fuzz target of following a table by appending: any bytes are a request
// line and a table, followed in chunks and checked after each against a fresh
// load (see fuzz/follow_invariants.h); at the end nothing may be left
// allocated.
// Rests on the follow invariants, the scaffolding of fuzz/fuzz_scaffold.h, the
// long table and the fuzz build's process ending, which returns running out of
// memory here as an exception.
#include <cstdint>
#include "app/app.h"
#include "longdata/big_arrays.h"
#include "longdata/long_table.h"
#include "fuzz/follow_invariants.h"
#include "fuzz/fuzz_exit.h"
#include "fuzz/fuzz_scaffold.h"
#include "platform/far_heap.h"

// ---- Operations ---------------------------------------------------------

// The reader's reports would fill the fuzzer's output; they go nowhere.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    SendOutputNowhere(true);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    try {
        if (const char* failure = CheckFollowedInChunks(data, size))
            FuzzCheckFailed("follow", failure);
    } catch (const ProcessEnded&) {
        // Out of memory only; the fuzz build returns it here.
    }
    ReleaseDataSet();
    ReleaseLongTable();
    if (FarHeapBlocksInUse() != 0)
        FuzzCheckFailed("follow", "far-heap blocks left in use");
    if (BigHeapBytesInUse() != 0)
        FuzzCheckFailed("follow", "big arrays left in use");
    return 0;
}
