// Every file of the follow corpus (tests/corpus/follow/: the seeds and every
// fuzz find) run as the follow fuzzer runs it: its table followed in chunks,
// each state compared with a fresh load of the text shown, and released.
#include <gtest/gtest.h>
#include <string>
#include "app/app.h"
#include "longdata/big_arrays.h"
#include "longdata/long_table.h"
#include "fuzz/follow_invariants.h"
#include "tests/support/corpus_runner.h"

namespace {

// The follow fuzzer's check; then, as there, the long table is released and no big array may be left.
const char* CheckCorpusFollowing(const uint8_t* data, size_t size) {
    const char* failure = CheckFollowedInChunks(data, size);
    ReleaseDataSet();
    ReleaseLongTable();
    if (!failure && BigHeapBytesInUse() != 0)
        failure = "big arrays left in use";
    return failure;
}

}  // namespace

TEST(FollowCorpus, EveryFileFollowsAsAFreshLoadReadsIt) {
    const std::vector<CorpusFile> files = ReadCorpus("tests/corpus/follow");
    for (const CorpusFile& file : files) {
        SCOPED_TRACE(file.Name);
        // The following loads as it goes: the child's load step has nothing of its own to do.
        ChildOutcome child = RunCorpusInput(file.Bytes, [](const uint8_t*, size_t) { return 0; }, CheckCorpusFollowing);
        EXPECT_EQ(child.ExitCode, ReturnedExitCode) << child.Output;
    }
    EXPECT_GE(files.size(), size_t(8));
}
