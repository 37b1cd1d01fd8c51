// Every file of the table corpus (tests/corpus/table/: the seeds and every fuzz
// find) run as the table fuzzer runs it: loaded, checked, drawn, moved by the
// bound operations its bytes give, and released; or refused with its message.
#include <gtest/gtest.h>
#include <set>
#include <string>
#include "app/app.h"
#include "longdata/big_arrays.h"
#include "longdata/long_table.h"
#include "input/table_reader.h"
#include "fuzz/table_invariants.h"
#include "tests/support/corpus_runner.h"

namespace {

// Reads the bytes as a request line and a table; answers the reader's result.
int LoadCorpusTable(const uint8_t* data, size_t size) {
    TableInput input = SplitTableInput(data, size);
    TableRequest request = TableRequestOf(input);
    return LoadTableText(input.Text, input.Size, &request);
}

// The table fuzzer's checks of a table that loaded; then, as there, the data set and the long
// table are released and no big array may be left in use.
const char* CheckCorpusTable(const uint8_t* data, size_t size) {
    const char* failure = CheckLoadedTableInput(data, size, SplitTableInput(data, size));
    ReleaseDataSet();
    ReleaseLongTable();
    if (!failure && BigHeapBytesInUse() != 0)
        failure = "big arrays left in use";
    return failure;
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
    const std::vector<CorpusFile> files = ReadCorpus("tests/corpus/table");
    for (const CorpusFile& file : files) {
        SCOPED_TRACE(file.Name);
        ChildOutcome child = RunCorpusInput(file.Bytes, LoadCorpusTable, CheckCorpusTable);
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
            // No point: the loader's count line, or one line on what the X column holds instead.
            if (child.Output.empty()) {
                EXPECT_EQ(LineCount(child.Errors), 1) << child.Errors;
                EXPECT_EQ(child.Errors.rfind("curview: fuzz.csv: column \"", 0), 0u) << child.Errors;
            } else {
                EXPECT_EQ(countRefusals.count(child.Output), 1u) << child.Output;
                EXPECT_EQ(child.Errors, "");
            }
            break;
        default:
            ADD_FAILURE() << "exit code " << child.ExitCode << ": " << child.Output << child.Errors;
        }
    }
    EXPECT_GE(files.size(), 20u);
}
