// A list of times, microseconds, as a time X holds them: a vector whose
// resize leaves the new times unwritten, a long one on huge pages. Rests on
// the C heap and the kernel's advice on memory (sys/mman.h).
#pragma once
#include <sys/mman.h>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <new>
#include <utility>
#include <vector>

// ---- Constants ----------------------------------------------------------

constexpr size_t TimeListPageBytes = size_t(2) << 20;              // bytes of a huge page on x86-64
constexpr size_t TimeListHugeMin = 2 * TimeListPageBytes;          // lists from which huge pages are asked for

// ---- Records ------------------------------------------------------------

// The allocator of a TimeList: a list grown by resize leaves its new times unwritten, so that the threads
// that read a table's pieces into their parts of it are the first to touch those (and no thread writes
// zeros over millions of times first).
template <typename T>
struct UnwrittenAllocator : std::allocator<T> {
    template <typename U>
    struct rebind {
        using other = UnwrittenAllocator<U>;
    };
    UnwrittenAllocator() = default;
    template <typename U>
    UnwrittenAllocator(const UnwrittenAllocator<U>&) noexcept {}
    template <typename U>
    void construct(U* at) noexcept {
        ::new (static_cast<void*>(at)) U;
    }
    template <typename U, typename... Args>
    void construct(U* at, Args&&... args) {
        ::new (static_cast<void*>(at)) U(std::forward<Args>(args)...);
    }
    // NOTE: as the big arrays (longdata/big_arrays.h) a long list starts on a huge page and asks for
    // huge pages: its first touch then faults a page of 2 MB at a time, not 4 kB.
    T* allocate(size_t count) {
        const size_t bytes = count * sizeof(T);
        void* block = nullptr;
        if (bytes < TimeListHugeMin)
            block = std::malloc(bytes > 0 ? bytes : 1);
        else if (posix_memalign(&block, TimeListPageBytes, bytes) != 0)
            block = nullptr;
        if (!block)
            throw std::bad_alloc();
#ifdef MADV_HUGEPAGE
        if (bytes >= TimeListHugeMin)
            madvise(block, bytes & ~(TimeListPageBytes - 1), MADV_HUGEPAGE);
#endif
        return static_cast<T*>(block);
    }
    void deallocate(T* block, size_t) noexcept { std::free(block); }
};

template <typename T, typename U>
bool operator==(const UnwrittenAllocator<T>&, const UnwrittenAllocator<U>&) noexcept {
    return true;
}

// Times in microseconds, one an item: the times of a time X.
using TimeList = std::vector<int64_t, UnwrittenAllocator<int64_t>>;
