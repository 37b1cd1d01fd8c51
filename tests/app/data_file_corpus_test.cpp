// Every file of the loader's corpus (tests/corpus/loader/: the examples, the
// edge files and every fuzz find) run as the loader fuzzer runs it: loaded,
// checked, moved by the bound operations its bytes give, and released.
#include <gtest/gtest.h>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include "app/app.h"
#include "fuzz/loader_invariants.h"
#include "platform/far_heap.h"
#include "tests/app/data_file_fixture.h"
#include "tests/support/test_support.h"

namespace {

constexpr int CheckFailedExitCode = 97;  // the child found an invariant broken

// Runs one corpus input in a child; a successful load ends with ReturnedExitCode after all checks passed.
ChildOutcome RunCorpusInput(const std::string& bytes) {
    return RunInChild([&] {
        const uint8_t* data = reinterpret_cast<const uint8_t*>(bytes.data());
        std::atexit(EndWithLeakCheck);
        FarHeapFailRequest(FailRequestOf(data, bytes.size()));
        TextFile file;
        if (!OpenTextBuffer(&file, bytes.data(), bytes.size()))
            _exit(CheckFailedExitCode);
        LoadDataFile(&file);
        FarHeapFailRequest(0);
        const char* failure = CheckLoadedDataSet();
        if (!failure) {
            const uint8_t* operations;
            size_t count;
            FindOperationBytes(data, bytes.size(), &operations, &count);
            failure = ApplyBoundOperations(operations, count);
        }
        ReleaseDataSet();
        if (!failure && FarHeapBlocksInUse() != 0)
            failure = "far-heap blocks left in use";
        if (failure) {
            std::printf("%s\n", failure);
            std::fflush(stdout);
            _exit(CheckFailedExitCode);
        }
    });
}

}  // namespace

TEST(LoaderCorpus, EveryFileLoadsSoundlyOrIsRefusedWithItsMessage) {
    const std::set<std::string> refusals = {
        "Number of data points is 0\n", "Number of data points is greater than 16000\n",
        "Number of data points is negative\n", "Out of memory\n"};
    std::filesystem::path directory = SourcePath("tests/corpus/loader");
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(directory)) {
        if (!entry.is_regular_file())
            continue;
        ++files;
        std::ifstream in(entry.path(), std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        SCOPED_TRACE(entry.path().filename().string());
        ChildOutcome child = RunCorpusInput(bytes);
        EXPECT_EQ(child.Errors, "");
        if (child.ExitCode == ReturnedExitCode) {
            EXPECT_EQ(child.Output, "");
        } else {
            EXPECT_TRUE(child.ExitCode == 3 || child.ExitCode == 4) << "exit code " << child.ExitCode << ": "
                                                                    << child.Output;
            EXPECT_EQ(refusals.count(child.Output), 1u) << child.Output;
        }
    }
    EXPECT_GE(files, 30);
}
