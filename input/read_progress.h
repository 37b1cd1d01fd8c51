// How far the reading of an input has come, for a caller that shows it while
// another thread reads: the bytes of a table's text read, counted by the
// threads that read its pieces, and a call after each step. The reader knows
// nothing of who shows it. Rests on the C++ atomics.
#pragma once
#include <atomic>
#include <cstdint>

// ---- Records ------------------------------------------------------------

// The progress of one reading, shared between the threads that read and the one that shows it.
struct ReadProgress {
    std::atomic<bool> Begun{false};    // true once the input is opened and named (its title set), false
    std::atomic<uint64_t> Done{0};     // bytes of the table's text read, the most of any pass over it, 0
    std::atomic<uint64_t> Total{0};    // bytes of the table's text, 0 until its rows are read
    void (*Advanced)(ReadProgress* progress) = nullptr;  // called on a reading thread after each step, null
    void* Context = nullptr;           // the caller's own, for Advanced, null
};

// ---- Operations ---------------------------------------------------------

// Tells progress (null: nobody) that the input is opened and named.
inline void MarkReadBegun(ReadProgress* progress) {
    if (!progress)
        return;
    progress->Begun = true;
    if (progress->Advanced)
        progress->Advanced(progress);
}

// Tells progress (null: nobody) that a pass over a text of total bytes begins.
inline void MarkReadPass(ReadProgress* progress, uint64_t total) {
    if (progress && progress->Total.load() < total)
        progress->Total = total;
}

// Adds bytes read to pass (this pass's count) and raises progress's count to it; then calls Advanced.
// NOTE: a table read again (a time X found, Y columns not kept) counts its text once: the most of any pass.
inline void AddReadBytes(ReadProgress* progress, std::atomic<uint64_t>* pass, uint64_t bytes) {
    if (!progress)
        return;
    const uint64_t now = (*pass += bytes);
    uint64_t before = progress->Done.load();
    while (before < now && !progress->Done.compare_exchange_weak(before, now)) {
    }
    if (progress->Advanced)
        progress->Advanced(progress);
}
