// Arrays of any length for tables and streams, which have no 16000-point cap:
// blocks from the C heap, counted so that benchmarks can report the memory a
// table holds and tests can refuse a chosen request, as the far heap lets them.
// Rests on nothing but the C heap and the kernel's memory figures.
#pragma once
#include <cstddef>

// ---- Operations ---------------------------------------------------------

// A block of bytes, not cleared, or null when bytes is 0, the request is refused or the heap is out of room.
void* BigAlloc(size_t bytes);
// The block grown or shrunk to bytes, its contents kept up to the smaller size; null when it cannot be
// had, the old block then untouched. A null block is allocated.
void* BigRealloc(void* block, size_t oldBytes, size_t bytes);
// Releases a block of BigAlloc of the given size; null is ignored.
void BigFree(void* block, size_t bytes);
// True when the machine has bytes of memory to give now (MemAvailable of /proc/meminfo), or when it
// cannot be told; a load asks it before it reads rows that could not fit, and is refused instead.
bool BigHeapCanHold(size_t bytes);
// Tests: the memory BigHeapCanHold takes the machine to have; 0 asks the kernel again.
void BigHeapSetAvailable(size_t bytes);
// Tests: the nth request from now (1 = the next) is refused; 0 refuses none.
void BigHeapFailRequest(long nth);
// Requests that the heap has been asked so far, refused ones included.
long BigHeapRequests();
// Bytes handed out and not yet released.
size_t BigHeapBytesInUse();
