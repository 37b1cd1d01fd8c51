// The watchdog of the tests: work that must end in time is guarded by a
// thread that waits for it and ends the test binary with a message naming the
// work when it has not ended, so that a hang fails its run at once instead of
// holding it to the suite's timeout. Shared by the soaks and the axis tests.
// Rests on std::thread and a condition variable; the test main reports the end.
#pragma once
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

// ---- Records ------------------------------------------------------------

// Guards the work of its own lifetime: ends the test binary when it lives longer than its seconds.
class Watchdog {
public:
    Watchdog(std::string what, int seconds);
    ~Watchdog();
    Watchdog(const Watchdog&) = delete;
    Watchdog& operator=(const Watchdog&) = delete;

private:
    std::mutex Mutex;                // guards Finished
    std::condition_variable Done;    // told when Finished is set
    bool Finished = false;           // the guarded work has ended, false
    std::thread Waiter;              // waits for Done or the time, then ends the binary; started last
};

// ---- Operations ---------------------------------------------------------

// Runs call under a watchdog: ends the test binary with a message if it has not returned after seconds.
void ExpectReturns(const std::function<void()>& call, int seconds = 30);
