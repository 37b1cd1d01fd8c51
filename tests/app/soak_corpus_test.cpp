// Every kept input of the program fuzzer (tests/corpus/program/) run through
// the fuzzer's harness as an ordinary test, each in a child process: the
// viewer must end normally or with one of its load codes, with the view range
// sound after every key and no key taking longer than the bound.
#include <gtest/gtest.h>
#include <unistd.h>
#include <dirent.h>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>
#include "fuzz/program_harness.h"
#include "tests/support/run_in_child.h"
#include "tests/support/test_support.h"

namespace {

constexpr double KeyBoundSeconds = 20.0;  // generous: sanitizer builds on a busy machine
constexpr unsigned ChildAlarmSeconds = 600;  // a hung input is killed and fails

std::vector<std::string> CorpusFiles() {
    std::vector<std::string> files;
    std::string dir = SourcePath("tests/corpus/program");
    if (DIR* d = opendir(dir.c_str())) {
        while (dirent* entry = readdir(d)) {
            if (entry->d_name[0] != '.') {
                files.push_back(dir + "/" + entry->d_name);
            }
        }
        closedir(d);
    }
    return files;
}

// Runs one input in a child process.
ChildOutcome RunInputInChild(const std::string& bytes) {
    return RunInChild([&] {
        alarm(ChildAlarmSeconds);
        ProgramInput input = SplitProgramInput(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
        const int status = RunProgramInput(input, KeyBoundSeconds);
        fflush(stdout);
        _exit(status);
    });
}

TEST(SoakCorpusTest, EveryKeptProgramInputEndsSoundly) {
    std::vector<std::string> files = CorpusFiles();
    ASSERT_FALSE(files.empty());
    for (const std::string& file : files) {
        std::ifstream in(file, std::ios::binary);
        std::stringstream bytes;
        bytes << in.rdbuf();
        const ChildOutcome child = RunInputInChild(bytes.str());
        if (child.Signal != 0) {
            ADD_FAILURE() << file << ": ended by signal " << child.Signal << "\n" << child.Errors;
            continue;
        }
        EXPECT_TRUE(child.ExitCode >= 0 && child.ExitCode <= 4) << file << ": status " << child.ExitCode << "\n"
                                                                << child.Errors;
    }
}

}  // namespace
