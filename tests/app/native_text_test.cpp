// Tests of the native text's one count-line grammar, read alike by the native
// loader, by the check that a table's text is a native file and by following;
// and of the quiet loads that following asks for: a table and native text that
// fail return their status and message and write nothing on descriptors 1 and 2.
// Rests on the input (input/), the native loader, the far heap and the watchdog.
#include <gtest/gtest.h>
#include <unistd.h>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>
#include "app/app.h"
#include "input/follow.h"
#include "input/input_source.h"
#include "input/native_text.h"
#include "input/table_reader.h"
#include "longdata/long_table.h"
#include "platform/far_heap.h"
#include "platform/process.h"
#include "tests/support/run_in_child.h"
#include "tests/support/watchdog.h"

namespace {

// ---- Records ------------------------------------------------------------

// One count line and what every reader of it makes of it.
struct CountCase {
    const char* Line;      // the fifth line, without its line feed
    long Lines;            // data lines written after it
    long Count;            // the count the grammar reads
    float Step;            // the X step it reads
    int Status;            // the loader's status on the text
    const char* Message;   // the loader's message, empty when it loads
};

// Standard output and error sent to a file of their own while the record lives, at the descriptors.
struct CapturedOutput {
    int Saved[2] = {-1, -1};  // descriptors 1 and 2 as they were, -1
    FILE* File = nullptr;     // where both go meanwhile, null
};

// ---- Operations ---------------------------------------------------------

// The text of a native file with countLine as its fifth line and lines data lines "k,k" after it.
std::string NativeText(const std::string& countLine, long lines) {
    std::string text = "Title\nX title\nY title\nA\n" + countLine + "\n";
    for (long k = 0; k < lines; ++k)
        text += std::to_string(k) + "," + std::to_string(k) + "\n";
    return text;
}

// Sends descriptors 1 and 2 to a file of their own.
void StartCapture(CapturedOutput* capture) {
    std::fflush(stdout);
    std::fflush(stderr);
    capture->File = std::tmpfile();
    ASSERT_NE(capture->File, nullptr);
    for (int d = 0; d < 2; ++d) {
        capture->Saved[d] = dup(d + 1);
        dup2(fileno(capture->File), d + 1);
    }
}

// Gives descriptors 1 and 2 back; everything written to either of them meanwhile.
std::string EndCapture(CapturedOutput* capture) {
    std::fflush(stdout);
    std::fflush(stderr);
    for (int d = 0; d < 2; ++d) {
        dup2(capture->Saved[d], d + 1);
        close(capture->Saved[d]);
    }
    std::string written;
    std::rewind(capture->File);
    for (int c; (c = std::fgetc(capture->File)) != EOF;)
        written.push_back(static_cast<char>(c));
    std::fclose(capture->File);
    return written;
}

// The count lines of the one grammar: blanks before the count, a sign, a step right after the digits
// and one after a blank, no digits, nothing, beyond 16000, carriage returns dropped.
const std::vector<CountCase>& CountCases() {
    static const std::vector<CountCase> cases = {
        {"  12", 12, 12, 0.0f, 0, ""},
        {"+3", 3, 3, 0.0f, 0, ""},
        {"-1", 1, -1, 0.0f, BadPointCountStatus, "Number of data points is negative\n"},
        {"12,0.5", 12, 12, 0.5f, 0, ""},
        {"12 , 0.5", 12, 12, 0.0f, 0, ""},
        {"x", 2, 0, 0.0f, BadPointCountStatus, "Number of data points is 0\n"},
        {"", 2, 0, 0.0f, BadPointCountStatus, "Number of data points is 0\n"},
        {"16001", 16001, 16001, 0.0f, BadPointCountStatus, "Number of data points is greater than 16000\n"},
        {"\t \v7", 7, 7, 0.0f, 0, ""},
        {"5\r", 5, 5, 0.0f, 0, ""},
        {"1\r2", 12, 12, 0.0f, 0, ""},
        {"3,1\r", 3, 3, 1.0f, 0, ""},
        {"4", 5, 4, 0.0f, 0, ""},  // more lines than counted: loaded, yet no native file under a table's name
    };
    return cases;
}

// The count line as the loader's line buffer holds it: carriage returns dropped.
std::string WithoutCarriageReturns(const char* line) {
    std::string text;
    for (const char* c = line; *c; ++c)
        if (*c != '\r')
            text.push_back(*c);
    return text;
}

// Replaces the file at path with text, as a new file under the same name.
void ReplaceFile(const std::string& path, const std::string& text) {
    const std::string fresh = path + ".new";
    std::ofstream(fresh, std::ios::binary) << text;
    ASSERT_EQ(std::rename(fresh.c_str(), path.c_str()), 0);
}

// A request to follow path read natively, as the viewer builds it.
InputRequest NativeRequest(const char* path) {
    return InputRequest{path, NativeFormat, nullptr, nullptr, nullptr, nullptr, nullptr, 1, 0, "curview"};
}

}  // namespace

// The grammar reads each count line; the loader loads or refuses the text with the status and message
// of that count; the native check takes the text for a native file exactly when that count is the
// number of its data lines; and following loads exactly what the loader loads, keeping the picture
// shown when the loader refuses.
TEST(NativeCountLine, LoaderCheckAndFollowingAgree) {
    ReleaseDataSet();
    const std::string path = std::string(CURVIEW_BINARY_DIR) + "/native_text_test_followed.txt";
    const std::string shown = NativeText("2", 2);
    for (const CountCase& c : CountCases()) {
        SCOPED_TRACE(std::string("count line \"") + c.Line + "\"");
        const CountLine counted = ReadCountLine(WithoutCarriageReturns(c.Line).c_str());
        EXPECT_EQ(counted.Count, c.Count);
        EXPECT_EQ(counted.Step, c.Step);
        const std::string text = NativeText(c.Line, c.Lines);

        // The loader, quietly, as following asks it.
        InputResult loaded =
            LoadInputText(NativeRequest(path.c_str()), text.data(), text.size(), NativeFormat, "t", true);
        EXPECT_EQ(loaded.Status, c.Status);
        EXPECT_EQ(loaded.Message, c.Message);
        const long points = c.Count < c.Lines ? c.Count : c.Lines;
        if (c.Status == 0) {
            ASSERT_EQ(DataSet.PointCount, points);
            EXPECT_EQ(DataSet.XValues[1], c.Step != 0.0f ? c.Step : 1.0f);
        }
        ReleaseDataSet();

        // The check of a table's text.
        EXPECT_EQ(LooksLikeNativeFile(text.data(), text.size()), c.Count == c.Lines);

        // Following: a file shown with two points, replaced by the text.
        ReplaceFile(path, shown);
        ExpectReturns([&] {
            ASSERT_EQ(StartFollowing(NativeRequest(path.c_str())).Status, 0);
            ASSERT_EQ(DataSet.PointCount, 2);
            ReplaceFile(path, text);
            InputResult failure;
            EXPECT_EQ(LoadFollowedInputNow(&failure), c.Status == 0);
            EXPECT_EQ(failure.Status, 0);
            EXPECT_EQ(DataSet.PointCount, c.Status == 0 ? points : 2);
            if (c.Status != 0) {
                EXPECT_EQ(DataSet.XValues[1], 1.0f);  // the picture shown before
                EXPECT_STREQ(DataSet.SeriesTable[0].Name, "A");
            }
            StopFollowing();
        });
        ReleaseDataSet();
    }
    std::remove(path.c_str());
    EXPECT_EQ(FarHeapBlocksInUse(), 0);
}

// A quiet table load and a quiet native load that fail return their status with the message that a
// load that is not quiet writes, and write nothing on standard output or error; the data set is left
// empty, every block given back. Those that are not quiet write that message.
TEST(QuietLoads, ReturnTheirStatusAndWriteNothing) {
    struct QuietCase {
        const char* Name;
        uint8_t Format;     // the input format
        const char* Text;
        const char* Y;      // the Y columns of a table, null
        long FailRequest;   // the far-heap request refused, 0 none
        int Status;
        const char* Message;
        bool ToError;       // the message belongs on standard error
    };
    const QuietCase cases[] = {
        {"a table without a point", CsvFormat, "x,y\n", nullptr, 0, BadPointCountStatus,
         "Number of data points is 0\n", false},
        {"a table without the column", CsvFormat, "x,y\n1,2\n", "z", 0, UsageStatus,
         "curview: t.csv: no column \"z\"\n", true},
        {"a table of dates", CsvFormat, "x,d\n1,2024-01-02\n", "d", 0, UsageStatus,
         "curview: t.csv: column \"d\" holds dates or times, which cannot be drawn\n", true},
        {"a table without memory", CsvFormat, "x,y\n1,2\n", nullptr, 1, NoMemoryForDataStatus, "Out of memory\n",
         false},
        {"native text without a count", NativeFormat, "T\nX\nY\nA\n\n1\n", nullptr, 0, BadPointCountStatus,
         "Number of data points is 0\n", false},
        {"native text without a point", NativeFormat, "T\nX\nY\nA\n3\n\n", nullptr, 0, BadPointCountStatus,
         "Number of data points is 0\n", false},
        {"native text without memory", NativeFormat, "T\nX\nY\nA\n1\n1,2\n", nullptr, 2, NoMemoryForDataStatus,
         "Out of memory\n", false},
    };
    ReleaseDataSet();
    ReleaseLongTable();
    for (const QuietCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const InputRequest request{"t.csv", c.Format, nullptr, c.Y, nullptr, nullptr, nullptr, 0, 0, "curview"};
        for (int quiet = 1; quiet >= 0; --quiet) {
            CapturedOutput capture;
            StartCapture(&capture);
            FarHeapFailRequest(c.FailRequest);
            InputResult result = LoadInputText(request, c.Text, std::strlen(c.Text), c.Format, "t.csv", quiet == 1);
            FarHeapFailRequest(0);
            const std::string written = EndCapture(&capture);
            EXPECT_EQ(result.Status, c.Status);
            EXPECT_EQ(result.Message, c.Message);
            EXPECT_EQ(result.ToError, c.ToError ? 1 : 0);
            EXPECT_EQ(DataSet.PointCount, 0);
            EXPECT_EQ(FarHeapBlocksInUse(), 0);
            if (quiet) {
                EXPECT_EQ(written, "");
                EXPECT_EQ(result.Written, 0);
            } else if (c.Format != NativeFormat) {
                // A table load that is not quiet writes its message; native text leaves it to the caller.
                EXPECT_EQ(written, c.Message);
                EXPECT_EQ(result.Written, 1);
            }
        }
    }
}

// The quiet core of the native loader answers what the loader ends with: LoadDataFile wraps it,
// writing the same message and ending with the same status.
TEST(QuietLoads, TheNativeLoaderEndsWithWhatItsQuietCoreAnswers) {
    const std::string texts[] = {NativeText("-4", 1), NativeText("0", 1), NativeText("3", 0), NativeText("2", 2)};
    for (const std::string& text : texts) {
        SCOPED_TRACE(text);
        TextFile file;
        ASSERT_TRUE(OpenTextBuffer(&file, text.data(), text.size()));
        const InputResult answered = ReadDataFile(&file);
        ReleaseDataSet();
        ChildOutcome child = RunInChild([&] {
            TextFile again;
            if (!OpenTextBuffer(&again, text.data(), text.size()))
                _exit(98);
            LoadDataFile(&again);
        });
        EXPECT_EQ(child.ExitCode, answered.Status == 0 ? ReturnedExitCode : answered.Status);
        EXPECT_EQ(child.Returned, answered.Status == 0);
        EXPECT_EQ(child.Output, answered.Message);
        EXPECT_EQ(child.Errors, "");
    }
}

// A followed table whose later load runs out of memory answers the failure to the caller, writing
// nothing itself, and the program's ending writes "Out of memory" once and ends with 3, as the loader.
TEST(FollowingFailure, ALaterLoadWithoutMemoryIsAnsweredAndTheProgramEnds) {
    const std::string path = std::string(CURVIEW_BINARY_DIR) + "/native_text_test_grow.csv";
    std::ofstream(path, std::ios::binary) << "x,y\n1,2\n2,3\n";
    ChildOutcome child = RunInChild([&] {
        const InputRequest request{path.c_str(), CsvFormat, nullptr, nullptr, nullptr, nullptr, nullptr, 1, 0,
                                   "curview"};
        if (StartFollowing(request).Status != 0 || DataSet.PointCount != 2)
            _exit(90);
        std::ofstream(path, std::ios::binary | std::ios::app) << "3,4\n";
        FarHeapFailRequest(1);
        InputResult failure;
        if (LoadFollowedInputNow(&failure) || failure.Written != 0 || DataSet.PointCount != 0)
            _exit(91);
        FarHeapFailRequest(0);
        EndUnlessLoaded(failure);
    });
    std::remove(path.c_str());
    EXPECT_EQ(child.ExitCode, NoMemoryForDataStatus);
    EXPECT_FALSE(child.Returned);
    EXPECT_EQ(child.Output, "Out of memory\n");
    EXPECT_EQ(child.Errors, "");
}
