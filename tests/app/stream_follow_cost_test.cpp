// Following a stream that has not formed a table yet: each arrival is read
// once, never all the text held again, so that a stream that never forms a
// table costs little CPU while it is waited for. The CPU is measured as the
// ticks of the following process over each of two seconds of the stream, not
// as wall time: a follower that reads all it holds at each arrival spends
// more in the second second, holding twice as much, than in the first.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <string>
#include "input/follow.h"
#include "input/input.h"

namespace {

// ---- Constants ----------------------------------------------------------

constexpr int ArrivalsASecond = 100;      // writes of the stream a second
constexpr int LinesAnArrival = 1000;      // lines of each write
constexpr long MostTicksASecond = 20;     // CPU ticks the follower may use in the second second in any case

// ---- Operations ---------------------------------------------------------

// The CPU ticks (user and system) process has used so far; -1 when they cannot be read.
long ProcessTicks(pid_t process) {
    FILE* stat = std::fopen(("/proc/" + std::to_string(process) + "/stat").c_str(), "r");
    if (!stat)
        return -1;
    long user = -1, system = -1;
    // Fields 14 and 15 after the name in parentheses, which holds no blank here.
    const int read = std::fscanf(stat, "%*d %*s %*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %ld %ld", &user, &system);
    std::fclose(stat);
    return read == 2 ? user + system : -1;
}

// Writes arrivals of the stream's lines to descriptor, one each hundredth of a second.
void WriteArrivals(int descriptor, const std::string& lines, int arrivals) {
    const timespec pause = {0, 1000000000L / ArrivalsASecond};
    for (int k = 0; k < arrivals; ++k) {
        if (write(descriptor, lines.data(), lines.size()) < 0)
            return;
        nanosleep(&pause, nullptr);
    }
}

}  // namespace

// A stream of text lines that never form a table (no number column), read with -f csv and --follow:
// over the second second of the stream, while 2.7 MB a second arrive and more are held, the follower uses
// no more than half as much again as over the first, or at most a fifth of a core (a build with the
// sanitizers reads each arrival slower, never more often).
TEST(FollowingAStream, AStreamThatNeverFormsATableReadsEachArrivalOnce) {
    int ends[2];
    ASSERT_EQ(pipe(ends), 0);
    const pid_t follower = fork();
    ASSERT_GE(follower, 0);
    if (follower == 0) {
        dup2(ends[0], STDIN_FILENO);
        close(ends[0]);
        close(ends[1]);
        InputRequest request{};
        request.Path = "-";
        request.Format = CsvFormat;
        request.Follow = 1;
        request.ProgramName = "curview";
        StartFollowing(request);
        _exit(0);
    }
    close(ends[0]);
    signal(SIGPIPE, SIG_IGN);
    std::string lines;
    for (int k = 0; k < LinesAnArrival; ++k)
        lines += "word,another word," + std::to_string(k % 10) + " apples\n";
    WriteArrivals(ends[1], lines, ArrivalsASecond);
    const long before = ProcessTicks(follower);
    WriteArrivals(ends[1], lines, ArrivalsASecond);
    const long after = ProcessTicks(follower);
    kill(follower, SIGKILL);
    close(ends[1]);
    int status = 0;
    waitpid(follower, &status, 0);
    signal(SIGPIPE, SIG_DFL);
    ASSERT_GE(before, 0) << "the follower ended before the stream did";
    ASSERT_GE(after, 0) << "the follower ended before the stream did";
    EXPECT_LE(after - before, std::max(MostTicksASecond, before * 3 / 2)) << "first second " << before << " ticks";
    EXPECT_TRUE(WIFSIGNALED(status)) << "the follower ended of itself";
}
