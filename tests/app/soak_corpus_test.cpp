// Every kept input of the program fuzzer (tests/corpus/program/) run through
// the fuzzer's harness as an ordinary test, each in a child process: the
// viewer must end normally or with one of its load codes, with the view range
// sound after every key and no key taking longer than the bound.
#include <gtest/gtest.h>
#include <unistd.h>
#include <cstdio>
#include <string>
#include <vector>
#include "fuzz/program_harness.h"
#include "tests/support/corpus_runner.h"
#include "tests/support/run_in_child.h"

namespace {

constexpr double KeyBoundSeconds = 20.0;  // generous: sanitizer builds on a busy machine
constexpr unsigned ChildAlarmSeconds = 600;  // a hung input is killed and fails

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
    const std::vector<CorpusFile> files = ReadCorpus("tests/corpus/program");
    ASSERT_FALSE(files.empty());
    for (const CorpusFile& file : files) {
        const ChildOutcome child = RunInputInChild(file.Bytes);
        if (child.Signal != 0) {
            ADD_FAILURE() << file.Name << ": ended by signal " << child.Signal << "\n" << child.Errors;
            continue;
        }
        EXPECT_TRUE(child.ExitCode >= 0 && child.ExitCode <= 4) << file.Name << ": status " << child.ExitCode
                                                                << "\n" << child.Errors;
    }
}

}  // namespace
