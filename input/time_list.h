// A list of times, microseconds, as a time X holds them: a vector whose
// resize leaves the new times unwritten. Rests on the standard allocator.
#pragma once
#include <cstdint>
#include <memory>
#include <new>
#include <utility>
#include <vector>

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
};

// Times in microseconds, one an item: the times of a time X.
using TimeList = std::vector<int64_t, UnwrittenAllocator<int64_t>>;
