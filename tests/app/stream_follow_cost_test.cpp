// Following a stream that has not formed a table yet: each arrival is tried
// once, never all the text held again, so that a stream that never forms a
// table costs what arrives while it is waited for. The work is measured as the
// bytes the follower gives its loads (Follow.TriedBytes), arrival by arrival:
// a writer thread sends the next arrival only once the last one was tried, so
// the arrivals are read one by one whatever the machine's speed.
#include <gtest/gtest.h>
#include <unistd.h>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include "input/follow.h"
#include "input/input.h"
#include "tests/support/run_in_child.h"

namespace {

// ---- Constants ----------------------------------------------------------

constexpr int Arrivals = 40;          // writes of the stream
constexpr int LinesAnArrival = 200;   // lines of each write
constexpr int TriedWaitMs = 20000;    // longest wait for the follower to try an arrival, ms
constexpr int WrongCode = 3;          // the child's code when an arrival was never tried

}  // namespace

// A stream of text lines that never form a table (no number column), read with -f csv and --follow:
// the bytes tried over all arrivals stay within twice what arrived (the first line goes with each),
// where trying all the text held at each arrival would give twenty times as much.
TEST(FollowingAStream, AStreamThatNeverFormsATableTriesEachArrivalOnce) {
    std::string lines;
    for (int k = 0; k < LinesAnArrival; ++k)
        lines += "word,another word," + std::to_string(k % 10) + " apples\n";
    const ChildOutcome child = RunInChild([&] {
        int ends[2];
        if (pipe(ends) != 0)
            _exit(WrongCode);
        dup2(ends[0], STDIN_FILENO);
        close(ends[0]);
        std::atomic<bool> lost{false};
        std::thread writer([&] {
            for (int k = 0; k < Arrivals && !lost; ++k) {
                const size_t before = __atomic_load_n(&Follow.TriedBytes, __ATOMIC_SEQ_CST);
                if (write(ends[1], lines.data(), lines.size()) != static_cast<ssize_t>(lines.size()))
                    lost = true;
                int waited = 0;
                while (!lost && __atomic_load_n(&Follow.TriedBytes, __ATOMIC_SEQ_CST) == before) {
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
                    if (++waited > TriedWaitMs)
                        lost = true;
                }
            }
            close(ends[1]);
        });
        InputRequest request{};
        request.Path = "-";
        request.Format = CsvFormat;
        request.Follow = 1;
        request.ProgramName = "curview";
        StartFollowing(request);
        writer.join();
        std::printf("tried %zu\n", __atomic_load_n(&Follow.TriedBytes, __ATOMIC_SEQ_CST));
        std::fflush(stdout);
        _exit(lost ? WrongCode : 0);
    });
    ASSERT_EQ(child.ExitCode, 0) << "an arrival was never tried: " << child.Output << child.Errors;
    size_t tried = 0;
    ASSERT_EQ(std::sscanf(child.Output.c_str(), "tried %zu", &tried), 1) << child.Output;
    const size_t arrived = lines.size() * Arrivals;
    EXPECT_GE(tried, arrived);
    EXPECT_LE(tried, 2 * arrived);
}
