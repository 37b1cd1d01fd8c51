// The far heap: zero-filled blocks of at most 65535 bytes, with a test hook
// that makes a chosen request fail.
#pragma once
#include <cstddef>

constexpr size_t FarBlockLimit = 65535;  // bytes, the largest block the heap gives

// A zero-filled block of bytes, or null when bytes is 0, above the limit, or refused.
void* FarAlloc(size_t bytes);
void FarFree(void* block);
// Tests: the nth request from now (1 = the next) is refused; 0 refuses none.
void FarHeapFailRequest(long nth);
// Blocks handed out and not yet released.
long FarHeapBlocksInUse();
