// The far heap: zero-filled blocks of at most 65535 bytes from the C heap,
// counted so that tests can see leaks and make a chosen request fail. Rests
// on the C heap (glibc's, told to keep freed memory for the next blocks).
#include "platform/far_heap.h"
#include <malloc.h>
#include <cstdlib>

// ---- Constants ----------------------------------------------------------

// Bytes of freed memory the C heap keeps at its top instead of giving back: each plot
// copies its series into blocks and frees them, and giving them back would have the next
// plot's blocks fault in fresh pages again.
constexpr int KeptFreeBytes = 32 * 1024 * 1024;

// ---- State --------------------------------------------------------------

static bool HeapTuned = false;  // the C heap was told what to keep, false

static long RequestsUntilFailure = 0;  // requests left before the refused one, 0 none
static long BlocksInUse = 0;           // blocks handed out and not released, 0

// ---- Operations ---------------------------------------------------------

void* FarAlloc(size_t bytes) {
    if (RequestsUntilFailure > 0 && --RequestsUntilFailure == 0)
        return nullptr;
    if (bytes == 0 || bytes > FarBlockLimit)
        return nullptr;
    if (!HeapTuned) {
        mallopt(M_TRIM_THRESHOLD, KeptFreeBytes);
        HeapTuned = true;
    }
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
