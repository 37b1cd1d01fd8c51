// The watchdog of the tests: a thread that waits for the guarded work and
// ends the test binary when it does not end in time.
#include "tests/support/watchdog.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>

// ---- Operations ---------------------------------------------------------

Watchdog::Watchdog(std::string what, int seconds)
    : Waiter([this, what = std::move(what), seconds] {
          std::unique_lock<std::mutex> lock(Mutex);
          if (!Done.wait_for(lock, std::chrono::seconds(seconds), [this] { return Finished; })) {
              std::fprintf(stderr, "%s hung: no end after %d s\n", what.c_str(), seconds);
              std::fflush(stderr);
              std::abort();
          }
      }) {}

Watchdog::~Watchdog() {
    {
        std::lock_guard<std::mutex> lock(Mutex);
        Finished = true;
    }
    Done.notify_all();
    Waiter.join();
}

void ExpectReturns(const std::function<void()>& call, int seconds) {
    Watchdog watchdog("the call under test", seconds);
    call();
}
