// The main of every test binary. The tests run in a child process that a
// watcher waits for: a test process that ends before the test program's end,
// with any status and by any means (exit, _exit, EndProcess, abort, a signal),
// fails the run with a line that names the running test. Rests on fork and a
// shared page, GoogleTest's event listeners, atexit / at_quick_exit and SIGABRT.
// In a debugger the tests run in the child: gdb's "set follow-fork-mode child".
#include "tests/support/process_end.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

namespace {

// ---- Constants ----------------------------------------------------------

constexpr int EarlyEndStatus = 125;        // status of a run whose test process ended early
constexpr size_t NameCapacity = 512;       // bytes kept of the running test's name
constexpr size_t HowCapacity = 32;         // bytes kept of how the process ended
constexpr const char* DeathTestChildFlag = "--gtest_internal_run_death_test";

// ---- Records ------------------------------------------------------------

// What the test process tells its watcher; in a page both share.
struct TestProcessNews {
    char RunningTest[NameCapacity];  // "Suite.Name" of the test running now, empty
    char EndedThrough[HowCapacity];  // "exit", "quick_exit" or "abort" once the process ends that way early, empty
    int ReachedEnd;                  // 1 once every test has run, 0
};

// ---- State --------------------------------------------------------------

TestProcessNews* News = nullptr;  // the shared page, none
pid_t TestProcess = 0;            // the process that runs the tests, none
int ReportTo = -1;                // copy of standard error taken at start, none
bool EndMayCome = false;          // this process has said that it is meant to end, no

// ---- Operations ---------------------------------------------------------

// Writes text to the copy of standard error, whatever a test did to descriptor 2.
void Report(const char* text) {
    size_t left = std::strlen(text);
    while (left > 0 && ReportTo >= 0) {
        const ssize_t written = write(ReportTo, text, left);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return;
        text += written;
        left -= size_t(written);
    }
}

// Whether this process is a copy of the test process that has not said it would end.
bool IsUnannouncedChild() { return getpid() != TestProcess && !EndMayCome; }

// Reports a child process that ends without having said so first.
void ReportUnannouncedChildEnd(const char* how) {
    Report("\ncurview tests: a child process of the test ");
    Report(News->RunningTest[0] ? News->RunningTest : "(none running)");
    Report(" ended through ");
    Report(how);
    Report(" without saying first that it is meant to end (ThisProcessMayEnd)\n");
}

// Notes how the test process ends when that comes before the test program's end.
void NoteEarlyEnd(const char* how) {
    if (getpid() == TestProcess && !News->ReachedEnd)
        std::snprintf(News->EndedThrough, sizeof News->EndedThrough, "%s", how);
}

// At exit or quick_exit: noted for the test process; a failure of its own for an unannounced child.
void CheckEnd(const char* how) {
    NoteEarlyEnd(how);
    if (IsUnannouncedChild()) {
        std::fflush(nullptr);
        ReportUnannouncedChildEnd(how);
        _exit(EarlyEndStatus);
    }
}

void CheckExit() { CheckEnd("exit"); }

void CheckQuickExit() { CheckEnd("quick_exit"); }

// On SIGABRT: noted or reported, then the signal ends the process as it would have.
void CheckAbort(int signal) {
    NoteEarlyEnd("abort");
    if (IsUnannouncedChild())
        ReportUnannouncedChildEnd("abort");
    struct sigaction standard {};
    standard.sa_handler = SIG_DFL;
    sigaction(signal, &standard, nullptr);
    raise(signal);
}

// Keeps the name of each test in the shared page while it runs.
class RunningTestRecorder : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo& test) override {
        std::snprintf(News->RunningTest, sizeof News->RunningTest, "%s.%s", test.test_suite_name(), test.name());
    }
    void OnTestEnd(const ::testing::TestInfo&) override { News->RunningTest[0] = '\0'; }
};

// Installs the exit and abort checks in this process and the children it makes.
void InstallEndChecks() {
    std::atexit(CheckExit);
    std::at_quick_exit(CheckQuickExit);
    struct sigaction onAbort {};
    onAbort.sa_handler = CheckAbort;
    sigemptyset(&onAbort.sa_mask);
    sigaction(SIGABRT, &onAbort, nullptr);
}

// Runs the tests in this process; the watcher learns of the end through the shared page.
int RunTests(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    InstallEndChecks();
    ::testing::UnitTest::GetInstance()->listeners().Append(new RunningTestRecorder);
    const int status = RUN_ALL_TESTS();
    if (getpid() == TestProcess)
        News->ReachedEnd = 1;
    return status;
}

// Waits for the test process; its status when it reached the end, else a report and EarlyEndStatus.
int WatchTestProcess(pid_t child) {
    int status = 0;
    while (waitpid(child, &status, 0) < 0)
        if (errno != EINTR) {
            Report("curview tests: lost the test process\n");
            return EarlyEndStatus;
        }
    const int code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    if (News->ReachedEnd)
        return code;
    char line[NameCapacity + 256];
    std::snprintf(line, sizeof line,
                  "\ncurview tests: the test process ended before the end of the test program, "
                  "during the test %s, %s %d%s%s\n",
                  News->RunningTest[0] ? News->RunningTest : "(none running)",
                  WIFEXITED(status) ? "with status" : "killed by signal",
                  WIFEXITED(status) ? WEXITSTATUS(status) : WTERMSIG(status),
                  News->EndedThrough[0] ? ", through " : "", News->EndedThrough);
    Report(line);
    return EarlyEndStatus;
}

}  // namespace

void ThisProcessMayEnd() { EndMayCome = true; }

int main(int argc, char** argv) {
    ReportTo = fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 3);
    void* page = mmap(nullptr, sizeof(TestProcessNews), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    if (page == MAP_FAILED) {
        Report("curview tests: no shared page for the watcher\n");
        return EarlyEndStatus;
    }
    News = new (page) TestProcessNews{};
    // A death test's statement run afresh in its own process is a child, not the test process.
    for (int i = 1; i < argc; ++i)
        if (std::strncmp(argv[i], DeathTestChildFlag, std::strlen(DeathTestChildFlag)) == 0)
            return RunTests(argc, argv);
    const pid_t watcher = getpid();
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child < 0) {
        Report("curview tests: cannot start the test process\n");
        return EarlyEndStatus;
    }
    if (child == 0) {
        // The tests never outlive their watcher (a timeout kills the watcher).
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (getppid() != watcher)
            _exit(EarlyEndStatus);
        TestProcess = getpid();
        return RunTests(argc, argv);
    }
    TestProcess = child;
    return WatchTestProcess(child);
}
