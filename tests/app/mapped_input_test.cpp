// A regular table file read where it lies, mapped: the pieces of a mapped file
// give exactly the rows of its text read whole from memory (cut points at line
// ends, inside quotes, beside a byte 26; no final line end; an empty file);
// a file cut short while it is mapped is refused cleanly, never by a bus
// error; standard input that is a regular file is read where it lies, past the
// bound of a stream; rows that cannot fit in memory are refused before they
// are read; and a table of more than 4 GiB opens where the disk has room for
// it (the test says so when it skips).
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/statvfs.h>
#include <unistd.h>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>
#include "app/app.h"
#include "input/input_source.h"
#include "input/mapped_text.h"
#include "input/table_reader.h"
#include "longdata/big_arrays.h"
#include "longdata/long_table.h"
#include "tests/support/load_description.h"
#include "tests/support/run_in_child.h"
#include "tests/support/scratch_shell.h"

namespace {

// ---- Constants ----------------------------------------------------------

constexpr size_t MostPieces = 9;  // pieces the cases are read in, from 1 up to this

// ---- Operations ---------------------------------------------------------

// A request for the file at path, read by the auto rule.
InputRequest RequestFor(const char* path) {
    InputRequest request{};
    request.Path = path;
    request.ProgramName = "curview";
    return request;
}

// What a child answers: its code, what it wrote, and the load described when it loaded.
std::string Answer(const ChildOutcome& child) {
    return "code " + std::to_string(child.ExitCode) + " signal " + std::to_string(child.Signal) + "\n" +
           child.Output + "errors:\n" + child.Errors;
}

// Loads the file at path as the program does (mapped) in a child, its text read in at most pieces pieces.
std::string LoadFileInPieces(const std::string& path, size_t pieces) {
    return Answer(RunInChild([&] {
        TablePieces.PieceBytesMin = 1;
        TablePieces.Pieces = pieces;
        InputResult result = LoadInput(RequestFor(path.c_str()));
        WriteInputMessage(&result);
        if (result.Status == 0)
            std::fputs(DescribeLoad().c_str(), stdout);
        std::fflush(stdout);
        _exit(result.Status);
    }));
}

// Loads text as a table from memory, in one piece, under the file's name, in a child.
std::string LoadTextWhole(const std::string& text, const std::string& path) {
    return Answer(RunInChild([&] {
        TablePieces.Pieces = 1;
        TableRequest request{CsvTable, nullptr, nullptr, path.c_str()};
        InputResult result;
        const int code = LoadTableText(text.data(), text.size(), &request, &result);
        if (code == 0)
            std::fputs(DescribeLoad().c_str(), stdout);
        std::fflush(stdout);
        _exit(code);
    }));
}

// Bytes free on the file system of path.
unsigned long long FreeBytes(const std::string& path) {
    struct statvfs status;
    return statvfs(path.c_str(), &status) == 0 ? static_cast<unsigned long long>(status.f_bavail) * status.f_frsize : 0;
}

}  // namespace

// Each case read from its file, mapped, in 1 to 9 pieces gives, to the bit and message for message, what
// its text read whole from memory gives.
TEST(MappedInput, PiecesOfAMappedFileGiveTheRowsOfReadingItWhole) {
    struct Case {
        const char* Why;
        std::string Text;
    };
    const std::string rows = NumberedRows(40);
    const Case cases[] = {
        {"line ends only", rows},
        {"no final line end", rows.substr(0, rows.size() - 1)},
        {"a field in quotes over line ends", "x,a,b\n1,2,3\n2,\"a\nb\nc\",4\n" + rows.substr(6) + "3,\"x\ny\",5\n"},
        {"a quote left open", rows.substr(0, 100) + "7,\"8\n9,10\n" + rows.substr(100)},
        {"a byte 26 in a row", rows.substr(0, 60) + "\x1a" + rows.substr(60)},
        {"a byte 26 at a line end", rows.substr(0, rows.find('\n', 80) + 1) + "\x1a\n" + rows.substr(rows.find('\n', 80) + 1)},
        {"a byte 26 as the last byte", rows + "\x1a"},
        {"CR LF line ends", "x,a\r\n1,2\r\n2,3\r\n3,4\r\n4,5\r\n"},
        {"blank and comment lines", "x,a\n\n1,2\n# note\n2,3\n\n\n3,4\n"},
        {"a header alone", "x,a,b\n"},
        {"an empty file", ""},
        {"more than 16000 rows", NumberedRows(17000)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Why);
        const std::string path = WriteScratch("t.csv", c.Text);
        const std::string whole = LoadTextWhole(c.Text, path);
        for (size_t pieces = 1; pieces <= MostPieces; ++pieces) {
            SCOPED_TRACE(std::to_string(pieces) + " pieces");
            EXPECT_EQ(LoadFileInPieces(path, pieces), whole);
        }
    }
}

// The guard over a mapped text: pages of a file that shrank read as zeros, and the reading says so;
// a file of its mapped size is read as it is.
TEST(MappedInput, TheGuardReadsVanishedPagesAsZerosAndSaysSo) {
    const std::string text(size_t(1) << 20, '7');
    struct Case {
        const char* Why;
        long CutTo;     // the size the file is cut to once mapped, -1 none
        bool Whole;     // the reading's answer
        long Sevens;    // the sevens read
    };
    const Case cases[] = {
        {"not cut", -1, true, long(text.size())},
        {"cut at a page", 40960, false, 40960},
        {"cut inside a page", 40000, false, 40000},  // the kernel clears the rest of the page
        {"cut to nothing", 0, false, 0},
        {"cut to its own size", long(text.size()), true, long(text.size())},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Why);
        const std::string path = WriteScratch("guarded.txt", text);
        ChildOutcome child = RunInChild([&] {
            const int descriptor = open(path.c_str(), O_RDONLY | O_CLOEXEC);
            MappedText mapped;
            MappedTextSettings.CutTo = c.CutTo;
            if (descriptor < 0 || !MapTextFile(descriptor, path.c_str(), &mapped))
                _exit(90);
            long sevens = 0;
            const bool whole = ReadMappedText(mapped, descriptor, [&] {
                for (size_t i = 0; i <= mapped.Size; ++i)
                    sevens += mapped.Bytes[i] == '7';
            });
            std::printf("%d %ld last %d\n", whole ? 1 : 0, sevens, int(mapped.Bytes[mapped.Size]));
            std::fflush(stdout);
            _exit(0);
        });
        EXPECT_EQ(child.Signal, 0);
        EXPECT_EQ(child.Output, std::to_string(c.Whole ? 1 : 0) + " " + std::to_string(c.Sevens) + " last 0\n");
    }
}

// A table file cut short once it is mapped, at any point, is refused with one line and code 2, the data
// set emptied: never a bus error.
TEST(MappedInput, AFileCutShortWhileMappedIsRefusedCleanly) {
    const std::string text = NumberedRows(400000);
    ASSERT_GT(text.size(), size_t(4) << 20);
    const long cuts[] = {0, 4096, long(text.size() / 3), long(text.size() - 5000)};
    for (long cut : cuts) {
        SCOPED_TRACE(cut);
        const std::string path = WriteScratch("cut.csv", text);
        ChildOutcome child = RunInChild([&] {
            MappedTextSettings.CutTo = cut;
            InputResult result = LoadInput(RequestFor(path.c_str()));
            WriteInputMessage(&result);
            std::printf("points %d long %d\n", int(DataSet.PointCount), LongTableHeld() ? 1 : 0);
            std::fflush(stdout);
            _exit(result.Status);
        });
        EXPECT_EQ(child.Signal, 0);
        EXPECT_EQ(child.ExitCode, 2);
        EXPECT_EQ(child.Output, "points 0 long 0\n");
        EXPECT_EQ(child.Errors, "curview: " + path +
                                    ": the file was cut short while it was read; stopped reading, open it again once it "
                                    "is written\n");
    }
}

// A table on standard input that is a regular file is read where it lies, beyond the bound of a stream,
// as the same file by name; a pipe of a small table still reads as before.
TEST(MappedInput, StandardInputThatIsAFileIsReadWhereItLies) {
    std::string text = "x,a\n";
    while (text.size() <= (size_t(65) << 20))
        text += "1234567.25,7654321.5,junk-column-of-text-to-fill-the-bytes-of-the-line-quickly\n";
    WriteScratch("big.csv", text);
    WriteScratch("small.csv", "x,a\n1,2\n2,3\n");
    struct Case {
        const char* Script;
        int Status;
    };
    const Case cases[] = {
        {"$R --title t - < big.csv -o in.png && $R --title t big.csv -o named.png && cmp in.png named.png", 0},
        {"$R --title t - < small.csv -o in.png && $R --title t small.csv -o named.png && cmp in.png named.png", 0},
        {"cat small.csv | $R --title t - -o in.png && $R --title t small.csv -o named.png && cmp in.png named.png", 0},
        {"cat big.csv | $R - -o in.png", 0},  // a pipe is a stream: read in chunks, whatever its length
        {"{ read -r line; $R -f csv - -o in.png; } < big.csv", 0},  // past the header line
    };
    for (const Case& c : cases) {
        ShellResult run = RunShell(c.Script);
        EXPECT_EQ(run.Status, c.Status) << c.Script << "\n" << run.Error;
    }
}

// A table of more than 4 GiB (a few million long rows, two numbers each) opens, its every row read; only
// where the scratch disk has room for it twice over.
TEST(MappedInput, ATableAboveFourGibibytesOpens) {
    constexpr size_t FileBytes = (size_t(4) << 30) + (size_t(64) << 20);
    const std::string dir = ScratchDir();
    if (FreeBytes(dir) < 2 * FileBytes)
        GTEST_SKIP() << "the scratch disk has no room for a table of 4 GiB twice over";
    // Lines of 1 KiB: X, one value, and a text column that the plan leaves out.
    const std::string path = dir + "/huge.csv";
    FILE* file = std::fopen(path.c_str(), "wb");
    ASSERT_TRUE(file);
    std::fputs("x,a,note\n", file);
    std::string block;
    size_t rows = 0;
    for (size_t written = 0; written < FileBytes; ++rows) {
        const std::string start = std::to_string(rows) + "," + std::to_string(rows % 1000) + ",";
        block += start;
        block.append(1023 - start.size(), 'z');
        block += '\n';
        written += 1024;
        if (block.size() >= (size_t(8) << 20)) {
            ASSERT_EQ(std::fwrite(block.data(), 1, block.size(), file), block.size());
            block.clear();
        }
    }
    ASSERT_EQ(std::fwrite(block.data(), 1, block.size(), file), block.size());
    std::fclose(file);
    ChildOutcome child = RunInChild([&] {
        InputResult result = LoadInput(RequestFor(path.c_str()));
        WriteInputMessage(&result);
        std::printf("rows %zu x %g .. %g\n", LongTableHeld() ? LongTable.RowCount : 0, ViewRange.FullXMin,
                    ViewRange.FullXMax);
        std::fflush(stdout);
        _exit(result.Status);
    });
    std::remove(path.c_str());
    EXPECT_EQ(child.ExitCode, 0) << child.Output << child.Errors;
    EXPECT_EQ(child.Output.substr(0, child.Output.find(' ', 5)), "rows " + std::to_string(rows));
}

// A table whose rows cannot fit in the memory the machine has is refused before they are read, as the
// loader refuses for memory ("Out of memory", code 3), nothing held; with the memory it needs it loads.
TEST(MappedInput, RowsThatCannotFitAreRefusedBeforeTheyAreRead) {
    const std::string text = NumberedRows(400000);
    const std::string path = WriteScratch("many.csv", text);
    struct Case {
        size_t Available;  // the memory the machine is taken to have
        std::string Answer;
    };
    // X and two series, a column more beside them and the index, a quarter of the three.
    const size_t needed = 4 * 400000 * sizeof(float) + 3 * 400000 * sizeof(float) / 4;
    const Case cases[] = {
        {size_t(1) << 20, "Out of memory\ncode 3\n"},
        {needed - 4096, "Out of memory\ncode 3\n"},
        {needed + (size_t(1) << 20), "code 0\nrows 400000\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Available);
        ChildOutcome child = RunInChild([&] {
            BigHeapSetAvailable(c.Available);
            TablePieces.PieceBytesMin = size_t(1) << 20;
            InputResult result = LoadInput(RequestFor(path.c_str()));
            WriteInputMessage(&result);
            std::printf("code %d\n", result.Status);
            if (result.Status == 0)
                std::printf("rows %zu\n", LongTable.RowCount);
            std::fflush(stdout);
            _exit(0);
        });
        EXPECT_EQ(child.Output, c.Answer);
        EXPECT_EQ(child.Errors, "");
    }
}
