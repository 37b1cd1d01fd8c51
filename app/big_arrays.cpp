// Arrays of any length from the C heap, counted in bytes in use, with a test
// hook that refuses a chosen request. Rests on the C heap.
#include "app/big_arrays.h"
#include <atomic>
#include <cstdlib>

// ---- State --------------------------------------------------------------

// Atomic: the series of a large table are indexed side by side.
static std::atomic<long> RequestsUntilFailure = 0;  // requests left before the refused one, 0 none
static std::atomic<long> RequestsMade = 0;          // requests so far, 0
static std::atomic<size_t> BytesInUse = 0;          // bytes handed out and not released, 0

// ---- Operations ---------------------------------------------------------

// True when this request is the one a test asked to refuse.
static bool RefuseThisRequest() {
    ++RequestsMade;
    long left = RequestsUntilFailure.load();
    while (left > 0 && !RequestsUntilFailure.compare_exchange_weak(left, left - 1)) {
    }
    return left == 1;
}

void* BigAlloc(size_t bytes) {
    if (RefuseThisRequest() || bytes == 0)
        return nullptr;
    void* block = std::malloc(bytes);
    if (block)
        BytesInUse += bytes;
    return block;
}

// The block grown or shrunk to bytes, its contents kept; null when it cannot be had, the old block untouched.
void* BigRealloc(void* block, size_t oldBytes, size_t bytes) {
    if (!block)
        return BigAlloc(bytes);
    if (RefuseThisRequest() || bytes == 0)
        return nullptr;
    void* moved = std::realloc(block, bytes);
    if (moved)
        BytesInUse += bytes - oldBytes;  // wraps correctly when the block shrinks
    return moved;
}

void BigFree(void* block, size_t bytes) {
    if (!block)
        return;
    BytesInUse -= bytes;
    std::free(block);
}

void BigHeapFailRequest(long nth) { RequestsUntilFailure = nth; }

long BigHeapRequests() { return RequestsMade; }

size_t BigHeapBytesInUse() { return BytesInUse; }
