// A scratch directory of the running test in the build tree and bash command
// lines run there as their own process, with $R naming curview-render, under a
// watchdog that kills a run that hangs. Shared by the tests that drive
// curview-render through the shell (streams, tables from the command line).
#pragma once
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <cstdlib>
#include <fstream>
#include <string>
#include "tests/support/test_support.h"

// ---- Constants ----------------------------------------------------------

constexpr int ScratchWatchdogSeconds = 20;  // a run still going after this is killed and counts as a hang
constexpr int ScratchHangStatus = 137;      // the status of a run the watchdog killed (128 + SIGKILL)

// ---- Records ------------------------------------------------------------

struct ShellResult {
    int Status;         // exit status of the command line, -1 when it did not exit
    std::string Out;    // its standard output
    std::string Error;  // its standard error
};

// ---- Operations ---------------------------------------------------------

// The whole content of a file of the scratch directory, empty when it cannot be read.
inline std::string ReadScratchFile(const std::string& path) { return ReadFileBytes(path); }

// The running test's own scratch directory, so that tests run side by side share no file.
inline std::string ScratchDir() {
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string dir = std::string(CURVIEW_BINARY_DIR) + "/shell_scratch";
    mkdir(dir.c_str(), 0755);
    dir += "/" + std::string(test->test_suite_name()) + "." + test->name();
    mkdir(dir.c_str(), 0755);
    return dir;
}

// Writes text to the named file of the scratch directory and returns its path.
inline std::string WriteScratch(const std::string& name, const std::string& text) {
    std::string path = ScratchDir() + "/" + name;
    std::ofstream(path, std::ios::binary) << text;
    return path;
}

// Runs a bash command line in the scratch directory, with $R naming curview-render, under the watchdog.
inline ShellResult RunShell(const std::string& script) {
    std::string dir = ScratchDir();
    WriteScratch("script.sh", "R=" + std::string(CURVIEW_BINARY_DIR) + "/curview-render\n" + script + "\n");
    std::string command = "cd '" + dir + "' && timeout -s KILL " + std::to_string(ScratchWatchdogSeconds) +
                          " bash script.sh >stdout.txt 2>stderr.txt </dev/null";
    int raw = system(command.c_str());
    return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, ReadScratchFile(dir + "/stdout.txt"),
            ReadScratchFile(dir + "/stderr.txt")};
}
