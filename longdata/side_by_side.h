// Work shared out among the cores this process may run on: the cores of its
// affinity mask, and a run of numbered jobs that a few threads take one after
// the other. Used by the table reader and the long table's index for tables of
// many megabytes. Rests on the C++ threads and the kernel's affinity mask.
#pragma once
#include <atomic>
#include <cstddef>
#include <exception>
#include <thread>
#include <vector>

// ---- Operations ---------------------------------------------------------

// The cores this process may run on: those of its affinity mask, as taskset sets it; 1 at least.
size_t UsableCores();

// Runs work(k) for each job k from 0 to jobs - 1 on this thread and up to threads - 1 more, each taking
// the next job not yet taken, so that a core slowed by other work takes fewer; returns when all are done.
// A thread that cannot be started leaves its jobs to the others.
template <typename Work>
void RunJobs(size_t jobs, size_t threads, const Work& work) {
    std::atomic<size_t> next{0};
    auto takeJobs = [&next, jobs, &work] {
        for (size_t k = next++; k < jobs; k = next++)
            work(k);
    };
    std::vector<std::thread> helpers;
    try {
        for (size_t t = 1; t < threads && t < jobs; ++t)
            helpers.emplace_back(takeJobs);
    } catch (const std::exception&) {
    }
    takeJobs();
    for (std::thread& helper : helpers)
        helper.join();
}
