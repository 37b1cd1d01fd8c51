// Every file of the loader's corpus (tests/corpus/loader/: the examples, the
// edge files and every fuzz find) run as the loader fuzzer runs it: loaded,
// checked, moved by the bound operations its bytes give, and released.
#include <gtest/gtest.h>
#include <set>
#include <string>
#include "app/app.h"
#include "fuzz/loader_invariants.h"
#include "platform/text_file.h"
#include "tests/support/corpus_runner.h"

namespace {

// Loads the bytes as a data file; a refused file ends the process with its code.
int LoadCorpusFile(const uint8_t* data, size_t size) {
    TextFile file;
    if (!OpenTextBuffer(&file, data, size))
        return CorpusCheckFailedExitCode;
    LoadDataFile(&file);
    return 0;
}

}  // namespace

TEST(LoaderCorpus, EveryFileLoadsSoundlyOrIsRefusedWithItsMessage) {
    const std::set<std::string> refusals = {
        "Number of data points is 0\n", "Number of data points is greater than 16000\n",
        "Number of data points is negative\n", "Out of memory\n"};
    const std::vector<CorpusFile> files = ReadCorpus("tests/corpus/loader");
    for (const CorpusFile& file : files) {
        SCOPED_TRACE(file.Name);
        ChildOutcome child = RunCorpusInput(file.Bytes, LoadCorpusFile, CheckLoadedInput);
        EXPECT_EQ(child.Errors, "");
        if (child.ExitCode == ReturnedExitCode) {
            EXPECT_EQ(child.Output, "");
        } else {
            EXPECT_TRUE(child.ExitCode == 3 || child.ExitCode == 4) << "exit code " << child.ExitCode << ": "
                                                                    << child.Output;
            EXPECT_EQ(refusals.count(child.Output), 1u) << child.Output;
        }
    }
    EXPECT_GE(files.size(), 30u);
}
