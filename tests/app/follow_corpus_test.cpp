// Every file of the follow corpus (tests/corpus/follow/: the seeds and every
// fuzz find) run as the follow fuzzer runs it: its table followed in chunks,
// each state compared with a fresh load of the text shown.
#include <gtest/gtest.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include "app/app.h"
#include "app/long_table.h"
#include "fuzz/follow_invariants.h"
#include "platform/far_heap.h"
#include "tests/support/test_support.h"

TEST(FollowCorpus, EveryFileFollowsAsAFreshLoadReadsIt) {
    const std::filesystem::path directory = SourcePath("tests/corpus/follow");
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(directory)) {
        std::ifstream in(entry.path(), std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const char* failure = CheckFollowedInChunks(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
        EXPECT_EQ(failure, nullptr) << entry.path().filename() << ": " << failure;
        ReleaseDataSet();
        ReleaseLongTable();
        EXPECT_EQ(FarHeapBlocksInUse(), 0) << entry.path().filename();
        ++files;
    }
    EXPECT_GE(files, 8);
}
