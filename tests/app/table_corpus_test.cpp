// Every file of the table corpus (tests/corpus/table/: the seeds and every fuzz
// find) run as the table fuzzer runs it: loaded, checked, drawn, moved by the
// bound operations its bytes give, and released; or refused with its message.
#include <gtest/gtest.h>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include "app/app.h"
#include "fuzz/table_invariants.h"
#include "graph/graph.h"
#include "platform/far_heap.h"
#include "tests/app/data_file_fixture.h"
#include "tests/support/test_support.h"

namespace {

constexpr int CheckFailedExitCode = 97;  // the child found an invariant broken

// Runs one corpus input in a child; a table that loads ends with ReturnedExitCode after all checks
// passed, a refused one with the reader's result.
ChildOutcome RunTableCorpusInput(const std::string& bytes) {
    return RunInChild([&] {
        const uint8_t* data = reinterpret_cast<const uint8_t*>(bytes.data());
        std::atexit(EndWithLeakCheck);
        TableInput input = SplitTableInput(data, bytes.size());
        TableRequest request = TableRequestOf(input);
        FarHeapFailRequest(FailRequestOf(data, bytes.size()));
        int code = LoadTableText(input.Text, input.Size, &request);
        FarHeapFailRequest(0);
        if (code != 0) {
            std::fflush(stdout);
            _exit(code);
        }
        const char* failure = CheckLoadedTable();
        if (!failure) {
            uint8_t choice = input.Size > 0 ? static_cast<uint8_t>(input.Text[0]) : 0;
            ResetViewerState();
            ViewerState.Format = static_cast<uint8_t>(choice % 3);
            ViewerState.GridOn = static_cast<uint8_t>((choice / 3) % 2);
            InitSEGraphics("", 0, 0);
            RedrawScreen();
            ShutdownGraphics();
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

// The number of lines of text.
long LineCount(const std::string& text) {
    long lines = 0;
    for (char c : text)
        lines += c == '\n';
    return lines;
}

}  // namespace

TEST(TableCorpus, EveryFileLoadsSoundlyOrIsRefusedWithItsMessage) {
    const std::set<std::string> countRefusals = {"Number of data points is 0\n",
                                                 "Number of data points is greater than 16000\n"};
    std::filesystem::path directory = SourcePath("tests/corpus/table");
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(directory)) {
        if (!entry.is_regular_file())
            continue;
        ++files;
        std::ifstream in(entry.path(), std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        SCOPED_TRACE(entry.path().filename().string());
        ChildOutcome child = RunTableCorpusInput(bytes);
        switch (child.ExitCode) {
        case ReturnedExitCode:
            EXPECT_EQ(child.Output, "");
            break;
        case 1:
            EXPECT_EQ(child.Output, "");
            EXPECT_EQ(LineCount(child.Errors), 1) << child.Errors;
            EXPECT_EQ(child.Errors.rfind("curview: fuzz.csv: ", 0), 0u) << child.Errors;
            break;
        case 3:
            EXPECT_EQ(child.Output, "Out of memory\n");
            EXPECT_EQ(child.Errors, "");
            break;
        case 4:
            EXPECT_EQ(countRefusals.count(child.Output), 1u) << child.Output;
            EXPECT_EQ(child.Errors, "");
            break;
        default:
            ADD_FAILURE() << "exit code " << child.ExitCode << ": " << child.Output << child.Errors;
        }
    }
    EXPECT_GE(files, 20);
}
