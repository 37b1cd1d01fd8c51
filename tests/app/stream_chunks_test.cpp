// A table arriving on a pipe, read in chunks as it comes: every cut of its
// text into chunks (inside quotes, at CR LF, after the header, in a time X,
// under --last N, before a column's texts that change its class) gives, to the
// bit and message for message, what the text read whole gives; a table that
// keeps its plan is appended without being read again, one that changes it is
// read again whole; a stream above 64 MiB that ends opens, and a stream without
// line ends stops with its message and status 2.
#include <gtest/gtest.h>
#include <unistd.h>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include "app/app.h"
#include "input/input_source.h"
#include "input/stream_chunks.h"
#include "input/table_reader.h"
#include "longdata/long_table.h"
#include "tests/support/load_description.h"
#include "tests/support/run_in_child.h"
#include "tests/support/scratch_shell.h"

namespace {

// ---- Constants ----------------------------------------------------------

constexpr size_t WholeChunk = size_t(1) << 30;  // a chunk size no case reaches: the text is read whole
constexpr size_t SweptBytes = 400;              // texts up to this long are cut at every byte, longer ones at some

// ---- Records ------------------------------------------------------------

// What a case asks of the table beside its text.
struct ChunkCase {
    const char* Why;
    std::string Text;
    uint8_t Format = CsvFormat;       // -f, or AutoFormat for the content to tell
    const char* XColumn = nullptr;    // -x, null
    const char* YColumns = nullptr;   // -y, null
    size_t LastRows = 0;              // --last N, 0
    bool Appends = false;             // true: every cut is appended, never read again whole
};

// ---- Operations ---------------------------------------------------------

// Loads the case's text from a pipe on standard input as the program does, in a child: chunks of
// chunkSize bytes read readSize bytes at a time. The answer ends with the reads again whole.
std::string LoadFromPipe(const ChunkCase& c, size_t chunkSize, size_t readSize) {
    const ChildOutcome child = RunInChild([&] {
        int ends[2];
        if (pipe(ends) != 0 || dup2(ends[0], STDIN_FILENO) < 0)
            _exit(120);
        close(ends[0]);
        std::thread writer([&] {
            for (size_t done = 0; done < c.Text.size();) {
                const ssize_t put = write(ends[1], c.Text.data() + done, c.Text.size() - done);
                if (put <= 0)
                    break;
                done += size_t(put);
            }
            close(ends[1]);
        });
        StreamChunkSettings.ChunkSize = chunkSize;
        StreamChunkSettings.ReadSize = readSize;
        InputRequest request{};
        request.Path = "-";
        request.ProgramName = "curview";
        request.Format = c.Format;
        request.XColumn = c.XColumn;
        request.YColumns = c.YColumns;
        request.LastRows = c.LastRows;
        InputResult result = LoadInput(request);
        writer.join();
        WriteInputMessage(&result);
        if (result.Status == 0)
            std::fputs(DescribeLoad().c_str(), stdout);
        std::printf("reloads %ld\n", StreamChunkSettings.Reloads);
        std::fflush(stdout);
        _exit(result.Status);
    });
    return "code " + std::to_string(child.ExitCode) + " signal " + std::to_string(child.Signal) + "\n" +
           child.Output + "errors:\n" + child.Errors;
}

// The answer without its count of reads again whole.
std::string WithoutReloads(const std::string& answer, long* reloads) {
    const size_t at = answer.rfind("reloads ");
    if (at == std::string::npos)
        return answer;
    *reloads = std::atol(answer.c_str() + at + 8);
    return answer.substr(0, at) + answer.substr(answer.find('\n', at) + 1);
}

// Where the third line of text ends: a first chunk longer than this holds two rows beside a header.
size_t ThirdLineEnd(const std::string& text) {
    size_t at = 0;
    for (int line = 0; line < 3 && at != std::string::npos; ++line)
        at = text.find('\n', at + (line > 0 ? 1 : 0));
    return at == std::string::npos ? text.size() : at + 1;
}

// A table whose column b holds numbers in its first rows and text in the rows after them.
std::string LateTexts() {
    std::string text = "x,a,b\n";
    for (int i = 0; i < 30; ++i)
        text += std::to_string(i) + "," + std::to_string(i % 7) + "," + (i < 8 ? std::to_string(i) : "n/a") + "\n";
    return text;
}

// A table of times in its X.
std::string TimeRows() {
    std::string text = "time,v\n";
    for (int i = 0; i < 20; ++i)
        text += "2024-03-0" + std::to_string(1 + i / 10) + " 1" + std::to_string(i % 10) + ":00:00," +
                std::to_string(i * 3 % 11) + "\n";
    return text;
}

}  // namespace

// Each case read from a pipe, its first chunk cut at every byte (or at some, for a long one), gives what
// the whole text gives; the cases that keep their plan are appended chunk by chunk, never read again whole, once the first
// chunk holds two rows.
TEST(StreamChunks, EveryCutOfAStreamGivesTheRowsOfReadingItWhole) {
    const std::string rows = NumberedRows(30);
    const ChunkCase cases[] = {
        {"line ends only", rows, CsvFormat, nullptr, nullptr, 0, true},
        {"no final line end", rows.substr(0, rows.size() - 1), CsvFormat, nullptr, nullptr, 0, true},
        {"CR LF line ends", "x,a\r\n1,2\r\n2,3\r\n3,4\r\n4,5\r\n5,1\r\n6,0\r\n", CsvFormat, nullptr, nullptr, 0, true},
        {"fields in quotes over line ends", "x,a,b\n1,2,3\n2,\"a\nb\nc\",4\n" + rows.substr(6) + "31,\"x\ny\",5\n"},
        {"a quote left open", rows.substr(0, 100) + "7,\"8\n9,10\n" + rows.substr(100)},
        {"a quoted header over plain numbers", "\"1\",\"2\"\n1,2\n2,4\n3,1\n4,7\n", CsvFormat, nullptr, nullptr, 0,
         true},
        {"no header", "1,2\n2,4\n3,1\n4,7\n5,5\n", CsvFormat, nullptr, nullptr, 0, true},
        {"a time X", TimeRows()},
        {"--last 5", rows, CsvFormat, nullptr, nullptr, 5, true},
        {"--last 5 over row numbers", rows, CsvFormat, "0", "b", 5, true},
        {"-x and -y", rows, CsvFormat, "b", "x,a", 0},
        {"a column whose texts come late", LateTexts()},
        {"rows newest first", "x,a\n9,1\n8,2\n7,3\n6,4\n5,5\n"},
        {"skipped rows and gaps", "x,a,b\n1,2,3\n,4,5\n2,,6\nz,1,1\n3,4,\n4,5,6\n"},
        {"semicolons with decimal commas", "x;a\n1;2,5\n2;3,25\n3;1\n4;1.000,5\n"},
        {"the format told by the content", NumberedRows(200), AutoFormat, nullptr, nullptr, 0, true},
        {"more than 16000 rows", NumberedRows(17000), CsvFormat, nullptr, nullptr, 0, true},
        {"more than 16000 rows under --last 16500", NumberedRows(17000), CsvFormat, nullptr, nullptr, 16500, true},
    };
    for (const ChunkCase& c : cases) {
        SCOPED_TRACE(c.Why);
        long reloads = 0;
        const std::string whole = WithoutReloads(LoadFromPipe(c, WholeChunk, 1 << 16), &reloads);
        EXPECT_EQ(reloads, 0);
        const size_t step = c.Text.size() <= SweptBytes ? 1 : c.Text.size() / 7 + 1;
        for (size_t chunk = 1; chunk <= c.Text.size() + 1; chunk += step) {
            SCOPED_TRACE("chunks of " + std::to_string(chunk) + " bytes");
            const size_t readSize = c.Text.size() <= SweptBytes ? 1 : 512;
            EXPECT_EQ(WithoutReloads(LoadFromPipe(c, chunk, readSize), &reloads), whole);
            // A first chunk of fewer than two rows tells no order of X: it is read again whole.
            if (c.Appends && chunk > ThirdLineEnd(c.Text)) {
                EXPECT_EQ(reloads, 0);
            }
        }
    }
}

// A table whose plan a later chunk changes is read again whole from its spool, and gives what the whole
// text gives: the count of reads again whole says the chunks were not all appended.
TEST(StreamChunks, APlanChangedByALaterChunkIsReadAgainWhole) {
    const ChunkCase cases[] = {
        {"a column whose texts come late", LateTexts()},
        {"a time X", TimeRows()},
    };
    for (const ChunkCase& c : cases) {
        SCOPED_TRACE(c.Why);
        long reloads = 0;
        const std::string whole = WithoutReloads(LoadFromPipe(c, WholeChunk, 1 << 16), &reloads);
        EXPECT_EQ(WithoutReloads(LoadFromPipe(c, 60, 1), &reloads), whole);
        EXPECT_EQ(reloads, 1);
    }
}

// A stream above the 64 MiB of an endless one opens when it ends, and gives the picture of its text read
// from a file; a table, or a text read as one, without line ends stops with its message and status 2.
TEST(StreamChunks, AStreamThatEndsOpensWhateverItsLengthAndOneWithoutLineEndsStops) {
    ShellResult piped = RunShell("seq 12000000 | $R -f csv - -o pipe.png");
    ASSERT_EQ(piped.Status, 0) << piped.Error;
    EXPECT_EQ(piped.Error, "");
    ShellResult file = RunShell("seq 12000000 > big.csv && $R -f csv - -o file.png < big.csv; s=$?; rm -f big.csv; "
                                "exit $s");
    ASSERT_EQ(file.Status, 0) << file.Error;
    EXPECT_EQ(ReadScratchFile(ScratchDir() + "/pipe.png"), ReadScratchFile(ScratchDir() + "/file.png"));
    // The stream the endless one was taken for: 100 MiB of one row again and again, then its end.
    ShellResult repeated = RunShell("yes 1,2 | head -c 100M | $R -f csv - -o out.png");
    EXPECT_EQ(repeated.Status, 0) << repeated.Error;
    EXPECT_EQ(repeated.Out, "");
    struct Case {
        const char* Script;
        const char* Error;
    };
    const Case cases[] = {
        {"$R -f csv /dev/zero -o out.png",
         "curview: /dev/zero: more than 64 MiB without a line end; not a data file, stopped reading\n"},
        {"yes | tr -d '\\n' | $R -f csv - -o out.png",
         "curview: standard input: more than 64 MiB without a line end; not a data file, stopped reading\n"},
        {"(echo x,y; echo 1,2; yes 3 | tr -d '\\n') | $R -f csv - -o out.png",
         "curview: standard input: more than 64 MiB without a line end; not a data file, stopped reading\n"},
    };
    for (const Case& c : cases) {
        ShellResult run = RunShell(c.Script);
        EXPECT_NE(run.Status, ScratchHangStatus) << c.Script << ": hung";
        EXPECT_EQ(run.Status, 2) << c.Script;
        EXPECT_EQ(run.Out, "") << c.Script;
        EXPECT_EQ(run.Error, c.Error) << c.Script;
    }
}
