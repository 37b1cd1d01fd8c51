// The files a user can give, good and bad, each with its outcome: the message
// and exit code that end the load, or the points it yields; the refused
// requests of the far heap; and read errors in the middle of a file.
#include <gtest/gtest.h>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <vector>
#include "app/app.h"
#include "fuzz/loader_invariants.h"
#include "platform/far_heap.h"
#include "tests/app/data_file_fixture.h"
#include "tests/support/failing_text_source.h"

namespace {

// The texts a refused load writes, compared in full with the child's output, so the line feed at
// the end is part of each.
constexpr const char* CountZero = "Number of data points is 0\n";
constexpr const char* CountLarge = "Number of data points is greater than 16000\n";
constexpr const char* CountNegative = "Number of data points is negative\n";
constexpr const char* NoMemory = "Out of memory\n";

// One input with its outcome. A row with a nonzero Code is judged by exit code and message alone,
// and its last three fields are not read. For a successful load, First may list fewer points than
// were loaded, or none where the values are of no interest.
struct BadFile {
    const char* Name;
    std::string Bytes;
    int Code;                                 // 0: the load succeeds
    const char* Message;                      // what it writes when it ends the load
    int16_t Points;                           // PointCount of a successful load
    int16_t SeriesCount;                      // SeriesCount of a successful load
    std::vector<std::vector<float>> First;    // the first points, X then each series
};

// Repeats one data line count times, each ended by a line feed; "count 16000" uses it to fill the
// largest accepted count.
std::string Lines(int count, const std::string& line) {
    std::string text;
    for (int i = 0; i < count; ++i)
        text += line + "\n";
    return text;
}

// The generator's sequence is fixed by the C++ standard, so a seed gives the same bytes on each
// run. Without line feeds, the bytes form one long data line: '\n' would split it and Ctrl-Z (26)
// would end the file early, so both become 'x'.
std::string RandomBytes(unsigned seed, size_t size, bool withLineFeeds) {
    std::mt19937 random(seed);
    std::string bytes(size, '\0');
    for (char& byte : bytes) {
        byte = static_cast<char>(random());
        if (!withLineFeeds && (byte == '\n' || byte == 26))
            byte = 'x';
    }
    return bytes;
}

std::vector<BadFile> BadFiles() {
    // One series, one point, step 1: the ground for rows that test how a single number is read.
    // Text that is no decimal number, or is out of range, gives 0, such as "nan" and "1e39", while
    // "1e" keeps the 1 before the unfinished exponent.
    const std::string h1 = Header("a", "1,1");
    // Two series, two points, step 1. A missing field reads as 0, so the line "7" becomes X 1 with
    // values 7 and 0. The same rule explains the cut lines: at 100 characters the second field is
    // still read, at 5000 it is lost, and a Ctrl-Z after "3" ends both the line and the file.
    const std::string h2 = Header("a,b", "2,1");
    // With a nonzero step, X is counted up from 0 and the fields are series values; with step 0,
    // no step or one too large for a float, the first field is X. Step 3e38 would put the third X
    // at 6e38, so it is held at FLT_MAX. The count is judged before it is narrowed: 65537 would be
    // 1 in 16 bits but is refused as too large. Strings with NUL bytes are given with their
    // length, since they would otherwise end at the first NUL.
    return {
        {"empty file", "", 4, CountZero, 0, 0, {}},
        {"one header line", "Title\n", 4, CountZero, 0, 0, {}},
        {"two header lines", "Title\nX\n", 4, CountZero, 0, 0, {}},
        {"three header lines", "Title\nX\nY\n", 4, CountZero, 0, 0, {}},
        {"four header lines", "Title\nX\nY\na,b\n", 4, CountZero, 0, 0, {}},
        {"header only", Header("a", "3,1"), 4, CountZero, 0, 0, {}},
        {"only empty data lines", Header("a", "3,1") + "\n\n\n", 4, CountZero, 0, 0, {}},
        {"count 0", Header("a", "0,1") + "1\n", 4, CountZero, 0, 0, {}},
        {"count -0", Header("a", "-0,1") + "1\n", 4, CountZero, 0, 0, {}},
        {"count 1", Header("a", "1,1") + "5\n6\n", 0, "", 1, 1, {{0, 5}}},
        {"count 16000", Header("a", "16000,1") + Lines(16000, "2"), 0, "", 16000, 1, {{0, 2}, {1, 2}}},
        {"count 16001", Header("a", "16001,1") + "1\n", 4, CountLarge, 0, 0, {}},
        {"count 32767", Header("a", "32767,1") + "1\n", 4, CountLarge, 0, 0, {}},
        {"count 65537", Header("a", "65537,1") + "1\n", 4, CountLarge, 0, 0, {}},
        {"count 99999", Header("a", "99999,1") + "1\n", 4, CountLarge, 0, 0, {}},
        {"count of 40 digits", Header("a", std::string(40, '9') + ",1") + "1\n", 4, CountLarge, 0, 0, {}},
        {"count -1", Header("a", "-1,1") + "1\n", 4, CountNegative, 0, 0, {}},
        {"count -99999", Header("a", "-99999,1") + "1\n", 4, CountNegative, 0, 0, {}},
        {"count of letters", Header("a", "many,1") + "1\n", 4, CountZero, 0, 0, {}},
        {"empty count line", Header("a", "") + "1\n", 4, CountZero, 0, 0, {}},
        {"no step", Header("a", "2") + "3,4\n5,6\n", 0, "", 2, 1, {{3, 4}, {5, 6}}},
        {"step 0", Header("a", "2,0") + "3,4\n5,6\n", 0, "", 2, 1, {{3, 4}, {5, 6}}},
        {"step -1", Header("a", "3,-1") + "1\n2\n3\n", 0, "", 3, 1, {{0, 1}, {-1, 2}, {-2, 3}}},
        {"step 1e-45", Header("a", "2,1e-45") + "1\n2\n", 0, "", 2, 1, {{0, 1}, {1e-45f, 2}}},
        {"step 3e38", Header("a", "3,3e38") + "1\n2\n3\n", 0, "", 3, 1, {{0, 1}, {3e38f, 2}, {FLT_MAX, 3}}},
        {"step 1e39", Header("a", "2,1e39") + "3,4\n5,6\n", 0, "", 2, 1, {{3, 4}, {5, 6}}},
        {"empty names line", Header("", "1,1") + "1,2\n", 0, "", 1, 1, {{0, 1}}},
        {"six names", Header("a,b,c,d,e,f", "1,1") + "1,2,3,4,5,6,7\n", 0, "", 1, 6, {{0, 1, 2, 3, 4, 5, 6}}},
        {"seven names", Header("a,b,c,d,e,f,g", "1,1") + "1,2,3,4,5,6,7\n", 0, "", 1, 6, {{0, 1, 2, 3, 4, 5, 6}}},
        {"empty names", Header(",,", "1,1") + "1,2,3\n", 0, "", 1, 3, {{0, 1, 2, 3}}},
        {"200-character name", Header(std::string(200, 'n'), "1,1") + "1\n", 0, "", 1, 1, {{0, 1}}},
        {"98-character line", h2 + "1,2" + std::string(95, ' ') + "\n7\n", 0, "", 2, 2, {{0, 1, 2}, {1, 7, 0}}},
        {"99-character line", h2 + "1,2" + std::string(96, ' ') + "\n7\n", 0, "", 2, 2, {{0, 1, 2}, {1, 7, 0}}},
        {"100-character line", h2 + "1," + std::string(97, ' ') + "2\n7\n", 0, "", 2, 2, {{0, 1, 2}, {1, 7, 0}}},
        // Cut to the buffer: the second field lies beyond it.
        {"5000-character line", h2 + "1," + std::string(4997, ' ') + "2\n7\n", 0, "", 2, 2, {{0, 1, 0}, {1, 7, 0}}},
        {"99-character title", std::string(99, 't') + "\nX\nY\na\n1,1\n4\n", 0, "", 1, 1, {{0, 4}}},
        {"no final line feed", h2 + "1,2\n3,4", 0, "", 2, 2, {{0, 1, 2}, {1, 3, 4}}},
        {"CR LF line ends", "T\r\nX\r\nY\r\na,b\r\n2,1\r\n1,2\r\n3,4\r\n", 0, "", 2, 2, {{0, 1, 2}, {1, 3, 4}}},
        {"lone CRs", "T\rX\rY\ra,b\r2,1\r1,2\r3,4\r", 4, CountZero, 0, 0, {}},
        {"CRs inside lines", "T\nX\nY\na,\rb\n2\r,1\n1\r,2\n\r3,4\r\n", 0, "", 2, 2, {{0, 1, 2}, {1, 3, 4}}},
        {"Ctrl-Z mid-line", h2 + "1,2\n3\x1a" ",4\n5,6\n", 0, "", 2, 2, {{0, 1, 2}, {1, 3, 0}}},
        {"Ctrl-Z in the header", "T\nX\x1a\nY\na\n2,1\n1\n", 4, CountZero, 0, 0, {}},
        {"NUL bytes", h2 + std::string("1\0,9\n\0\n3,4\n", 11), 0, "", 2, 2, {{0, 1, 0}, {1, 3, 4}}},
        {"NUL in the count line", Header("a", std::string("2\0,1", 4)) + "1\n", 0, "", 1, 1, {{1, 0}}},
        {"random binary", RandomBytes(7, 600, true), 4, CountZero, 0, 0, {}},
        {"random binary data lines", h2 + RandomBytes(8, 2000, false) + "\n", 0, "", 1, 2, {}},
        {"nan", h1 + "nan\n", 0, "", 1, 1, {{0, 0}}},
        {"inf", h1 + "inf\n", 0, "", 1, 1, {{0, 0}}},
        {"1e39", h1 + "1e39\n", 0, "", 1, 1, {{0, 0}}},
        {"-1e39", h1 + "-1e39\n", 0, "", 1, 1, {{0, 0}}},
        {"3.4028235e38", h1 + "3.4028235e38\n", 0, "", 1, 1, {{0, FLT_MAX}}},
        {"1e-46", h1 + "1e-46\n", 0, "", 1, 1, {{0, 0}}},
        {"0x1p3", h1 + "0x1p3\n", 0, "", 1, 1, {{0, 0}}},
        {"1e", h1 + "1e\n", 0, "", 1, 1, {{0, 1}}},
        {"--1", h1 + "--1\n", 0, "", 1, 1, {{0, 0}}},
        {",,,", h2 + ",,,\n", 0, "", 1, 2, {{0, 0, 0}}},
        {"fewer fields than series", Header("a,b,c", "2,1") + "1\n2,3\n", 0, "", 2, 3, {{0, 1, 0, 0}, {1, 2, 3, 0}}},
        {"more fields than series", h2 + "1,2,3,4\n5,6,7\n", 0, "", 2, 2, {{0, 1, 2}, {1, 5, 6}}},
        {"fewer lines than the count", Header("a", "5,1") + "1\n2\n", 0, "", 2, 1, {{0, 1}, {1, 2}}},
        {"more lines than the count", Header("a", "2,1") + "1\n2\n3\n4\n", 0, "", 2, 1, {{0, 1}, {1, 2}}},
        {"explicit X with step-0 examples", Header("Inlet,Outlet", "3,0") + "10,1.5,2.5\n", 0, "", 1, 2,
         {{10, 1.5f, 2.5f}}},
    };
}

}  // namespace

// Each file is loaded first in a child process, because a refused load ends the process it runs
// in. A file that passes there is loaded again in this process, where the points can be examined.
TEST_F(DataFileTest, EveryBadFileHasItsOutcome) {
    for (const BadFile& file : BadFiles()) {
        SCOPED_TRACE(file.Name);
        ChildOutcome child = LoadTextInChild(file.Bytes);
        EXPECT_EQ(child.Errors, "") << "nothing goes to standard error";
        if (file.Code != 0) {
            EXPECT_EQ(child.ExitCode, file.Code);
            EXPECT_EQ(child.Output, file.Message);
            continue;
        }
        // This code tells that the load returned to its caller instead of ending the process.
        EXPECT_EQ(child.ExitCode, ReturnedExitCode) << child.Output;
        EXPECT_EQ(child.Output, "");
        // Frees the arrays of the previous good row before the next load replaces them.
        ReleaseDataSet();
        LoadText(file.Bytes);
        const char* failure = CheckLoadedDataSet();
        // The text is streamed only when the check fails, and then failure is not null.
        EXPECT_EQ(failure, nullptr) << failure;
        EXPECT_EQ(DataSet.PointCount, file.Points);
        EXPECT_EQ(DataSet.SeriesCount, file.SeriesCount);
        // Stops at the shorter of the listed and the loaded points. The count check above does not
        // end the test on failure, so without the second condition a load with too few points
        // would be read past its last one.
        for (size_t i = 0; i < file.First.size() && static_cast<int16_t>(i) < DataSet.PointCount; ++i) {
            std::vector<float> point{DataSet.XValues[i]};
            for (int s = 0; s < DataSet.SeriesCount; ++s)
                point.push_back(DataSet.SeriesTable[s].Values[i]);
            // Compared exactly, X first and then one value per series, so a rounded or shifted
            // value fails.
            EXPECT_EQ(point, file.First[i]) << "point " << i;
        }
    }
}

TEST_F(DataFileTest, EveryRefusedFarHeapRequestEndsWithOutOfMemoryAndNothingLeft) {
    for (const char* names : {"a", "a,b,c", "a,b,c,d,e,f"}) {
        std::string text = Header(names, "100,1") + "1,2,3,4,5,6\n";
        LoadText(text);
        // One array for X and one for each series, so "a" needs 2 far heap requests and six names
        // need 7. The trial load just before supplies the series count.
        int arrays = DataSet.SeriesCount + 1;
        ReleaseDataSet();
        // Refuses each request in turn. The last pass, one past the number of arrays, refuses a
        // request that is not made, so the load must succeed; an additional allocation in the
        // loader would make that pass fail.
        for (int request = 1; request <= arrays + 1; ++request) {
            SCOPED_TRACE(std::string(names) + ", refused request " + std::to_string(request));
            ChildOutcome child = LoadTextInChild(text, request);
            if (request <= arrays) {
                EXPECT_EQ(child.ExitCode, 3) << "99 would mean blocks left in use";
                EXPECT_EQ(child.Output, NoMemory);
            } else {
                EXPECT_EQ(child.ExitCode, ReturnedExitCode);
                EXPECT_EQ(child.Output, "");
            }
            EXPECT_EQ(child.Errors, "");
        }
    }
}

TEST_F(DataFileTest, ARefusedLoadLeavesNothingAllocated) {
    // A load that ends after its arrays were allocated releases them first.
    ChildOutcome child = LoadTextInChild(Header("a,b", "5,1") + "\n\n");
    EXPECT_EQ(child.ExitCode, 4);
    EXPECT_EQ(child.Output, CountZero);
}

namespace {

// Loads bytes from a file that fails with a read error after them, in a child process.
ChildOutcome LoadFailingFileInChild(const std::string& bytes) {
    // The leak check is registered before the load, so it runs however the load ends. The source
    // lives in this function and the text file keeps a pointer to it, so it has to outlast the
    // load. The name contains "%s" to show that it is printed as plain text and not taken as a
    // format.
    return RunInChild([&] {
        std::atexit(EndWithLeakCheck);
        FailingSource source{bytes, 16};
        TextFile file = OpenFailingTextFile(&source, "broken %s.dat");
        LoadDataFile(&file);
    });
}

}  // namespace

TEST_F(DataFileTest, AReadErrorIsAFileThatCannotBeOpened) {
    const std::string expected = "Unable to open file broken %s.dat\n";
    // The error strikes at four places: before the first byte, inside the second header line,
    // right after the header, and in the middle of the 51st data line. The outcome must be the
    // same for each, including the last, where 50 complete points were already read.
    for (const std::string& bytes : {std::string(""), std::string("Title\nX"), Header("a,b", "100,1"),
                                     Header("a,b", "100,1") + Lines(50, "1,2") + "3,"}) {
        ChildOutcome child = LoadFailingFileInChild(bytes);
        EXPECT_EQ(child.ExitCode, 2) << bytes;
        EXPECT_EQ(child.Output, expected) << bytes;
        EXPECT_EQ(child.Errors, "");
    }
    // The points before the error are not taken for the whole file, even when the count is reached only by them.
    ChildOutcome child = LoadFailingFileInChild(Header("a", "3,1") + "1\n2\n");
    // Without the read error this file would load two points, as in the row "fewer lines than the
    // count". The exit code shows that a failed read is kept apart from a normal end of file.
    EXPECT_EQ(child.ExitCode, 2);
}
