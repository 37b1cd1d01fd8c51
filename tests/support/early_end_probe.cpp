// Tests that end their process in every way a test can, run one at a time by
// early_end_test.sh to show that the test main fails each and names it. Not
// part of the suite's own tests: most of these fail on purpose.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>

#include "platform/process.h"
#include "tests/support/process_end.h"
#include "tests/support/run_in_child.h"

namespace {

TEST(EarlyEnd, ThroughExit) { std::exit(0); }

TEST(EarlyEnd, ThroughUnderscoreExit) { _exit(0); }

TEST(EarlyEnd, ThroughQuickExit) { std::quick_exit(0); }

TEST(EarlyEnd, ThroughAbort) { std::abort(); }

TEST(EarlyEnd, ThroughEndProcess) { EndProcess(0); }

TEST(EarlyEnd, ThroughAFailingStatus) { std::exit(4); }

// A copy of the test process that ends without saying so first fails its test.
TEST(EarlyEnd, ThroughAnUnannouncedChild) {
    const pid_t child = fork();
    if (child == 0)
        std::exit(0);
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
}

// Children that say so first end as their tests expect.
TEST(EarlyEnd, AnnouncedChildrenEndAsExpected) {
    EXPECT_EXIT(
        {
            ThisProcessMayEnd();
            EndProcess(3);
        },
        ::testing::ExitedWithCode(3), "");
    EXPECT_EQ(RunInChild([] { EndProcess(2); }).ExitCode, 2);
    EXPECT_TRUE(RunInChild([] {}).Returned);
}

TEST(EarlyEnd, FailsWithoutEnding) { EXPECT_EQ(1, 2); }

TEST(EarlyEnd, Passes) { EXPECT_EQ(1, 1); }

}  // namespace
