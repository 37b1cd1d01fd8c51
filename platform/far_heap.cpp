// The far heap: zero-filled blocks of at most 65535 bytes from the C heap,
// counted so that tests can see leaks and make a chosen request fail. Rests
// on the C heap.
#include "platform/far_heap.h"
#include <cstdlib>

// ---- State --------------------------------------------------------------

static long RequestsUntilFailure = 0;  // requests left before the refused one, 0 none
static long BlocksInUse = 0;           // blocks handed out and not released, 0

// ---- Operations ---------------------------------------------------------

void* FarAlloc(size_t bytes) {
    if (RequestsUntilFailure > 0 && --RequestsUntilFailure == 0)
        return nullptr;
    if (bytes == 0 || bytes > FarBlockLimit)
        return nullptr;
    void* block = std::calloc(1, bytes);
    if (block)
        ++BlocksInUse;
    return block;
}

void FarFree(void* block) {
    if (!block)
        return;
    --BlocksInUse;
    std::free(block);
}

void FarHeapFailRequest(long nth) { RequestsUntilFailure = nth; }

long FarHeapBlocksInUse() { return BlocksInUse; }
