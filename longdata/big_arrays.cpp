// Arrays of any length from the C heap, counted in bytes in use, with a test
// hook that refuses a chosen request; large blocks start on a huge page and
// are asked for in huge pages.
// Rests on the C heap and the kernel's memory advice (madvise).
#include "longdata/big_arrays.h"
#include <sys/mman.h>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

// ---- Constants ----------------------------------------------------------

constexpr size_t HugePageBytes = size_t(2) << 20;  // bytes of a huge page on x86-64
constexpr size_t HugeBlockMin = 2 * HugePageBytes;  // blocks from which huge pages are asked for: each holds a whole one

// ---- State --------------------------------------------------------------

// Atomic: the series of a large table are indexed side by side.
static std::atomic<long> RequestsUntilFailure = 0;  // requests left before the refused one, 0 none
static std::atomic<long> RequestsMade = 0;          // requests so far, 0
static std::atomic<size_t> BytesInUse = 0;          // bytes handed out and not released, 0
static std::atomic<size_t> AvailableSet = 0;        // tests: the memory the machine is taken to have; 0 asks

// ---- Operations ---------------------------------------------------------

// Asks the kernel to back the whole huge pages inside a large block with huge pages, so that a redraw
// reading across a long table misses the address cache far less; pages already touched stay as they
// are, and a kernel that gives no huge pages leaves the block as it is.
static void AdviseHugePages(void* block, size_t bytes) {
#ifdef MADV_HUGEPAGE
    if (!block || bytes < HugeBlockMin)
        return;
    const uintptr_t start = (reinterpret_cast<uintptr_t>(block) + HugePageBytes - 1) & ~(HugePageBytes - 1);
    const uintptr_t end = (reinterpret_cast<uintptr_t>(block) + bytes) & ~(HugePageBytes - 1);
    if (end > start)
        madvise(reinterpret_cast<void*>(start), end - start, MADV_HUGEPAGE);
#else
    (void)block;
    (void)bytes;
#endif
}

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
    // A large block starts on a huge page, so that all of it but its tail can be one.
    void* block = nullptr;
    if (bytes < HugeBlockMin)
        block = std::malloc(bytes);
    else if (posix_memalign(&block, HugePageBytes, bytes) != 0)
        block = nullptr;
    if (block)
        BytesInUse += bytes;
    AdviseHugePages(block, bytes);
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
    if (moved && bytes > oldBytes)
        AdviseHugePages(moved, bytes);
    return moved;
}

void BigFree(void* block, size_t bytes) {
    if (!block)
        return;
    BytesInUse -= bytes;
    std::free(block);
}

// NOTE: the kernel's own estimate of what can be had without swapping (free memory and the page cache it
// can drop, the mapped text of a table among it); a machine that does not say is taken to have enough.
bool BigHeapCanHold(size_t bytes) {
    if (AvailableSet != 0)
        return bytes <= AvailableSet;
    FILE* figures = std::fopen("/proc/meminfo", "r");
    if (!figures)
        return true;
    char line[128];
    unsigned long long kibibytes = 0;
    bool found = false;
    while (!found && std::fgets(line, sizeof line, figures))
        found = std::sscanf(line, "MemAvailable: %llu kB", &kibibytes) == 1;
    std::fclose(figures);
    return !found || bytes / 1024 <= kibibytes;
}

void BigHeapSetAvailable(size_t bytes) { AvailableSet = bytes; }

void BigHeapFailRequest(long nth) { RequestsUntilFailure = nth; }

long BigHeapRequests() { return RequestsMade; }

size_t BigHeapBytesInUse() { return BytesInUse; }
