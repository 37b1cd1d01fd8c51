// A table on a pipe whose chunks are read and spooled on threads of their own
// while the loader appends them: a pipe that stalls and then goes on, one
// that closes inside a chunk, a chunk that changes the plan while the chunks
// after it are read ahead, a read that fails at any point and a load that runs
// out of memory while the pipe stalls, each against the text read whole. The
// pipes are real and written by a thread of the child; a stall is a pipe the
// reader has emptied, told by the bytes the pipe holds, never by a time.
#include <gtest/gtest.h>
#include <sched.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <unistd.h>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>
#include "app/app.h"
#include "input/input_source.h"
#include "input/stream_chunks.h"
#include "longdata/big_arrays.h"
#include "longdata/long_table.h"
#include "platform/process.h"
#include "tests/support/long_table_digest.h"
#include "tests/support/run_in_child.h"

namespace {

// ---- Constants ----------------------------------------------------------

constexpr size_t WholeChunk = size_t(1) << 30;  // a chunk size no case reaches: the text is read whole
constexpr int GuardSeconds = 120;               // a load that has not ended by then hangs

// ---- Records ------------------------------------------------------------

// How a case feeds the pipe and reads it.
struct PipeFeed {
    std::vector<std::string> Parts;  // written one after the other, each once the reader has emptied the pipe
    size_t ChunkSize = WholeChunk;   // bytes of a chunk, WholeChunk
    size_t ReadSize = 1 << 16;       // bytes asked of one read, 64 KiB
    long FailingRead = 0;            // the read that fails, 0 none
    long FailingRequest = 0;         // the request of the big arrays refused, 0 none
    bool KeepOpen = false;           // true: the pipe stays open, stalled, until the load has returned, false
};

// ---- Operations ---------------------------------------------------------

// Bytes the pipe holds that the reader has not taken yet.
int PipeHolds(int end) {
    int held = 0;
    return ioctl(end, FIONREAD, &held) == 0 ? held : 0;
}

// Writes all of text to the descriptor.
void WriteAll(int end, const std::string& text) {
    for (size_t done = 0; done < text.size();) {
        const ssize_t put = write(end, text.data() + done, text.size() - done);
        if (put <= 0)
            return;
        done += size_t(put);
    }
}

// Loads the parts from a pipe on standard input as the program does, in a child with a deadline: the
// status, what was written and the rows held; the count of reads again whole into reloads when given.
// The writer gives up once the load has returned: its stall ends, and the pipe it writes to is closed.
std::string LoadFed(const PipeFeed& feed, long* reloads = nullptr) {
    // NOTE: the child keeps its own deadline (RunInChild's), never a watchdog thread beside the fork.
    const ChildOutcome child = RunInChild(
        [&] {
            int ends[2], release[2];
            if (pipe(ends) != 0 || pipe(release) != 0 || dup2(ends[0], STDIN_FILENO) < 0)
                _exit(120);
            close(ends[0]);
            signal(SIGPIPE, SIG_IGN);
            std::atomic<bool> returned{false};
            std::thread writer([&] {
                for (size_t p = 0; p < feed.Parts.size() && !returned.load(); ++p) {
                    // A stall: the next part waits until the reader has emptied the pipe.
                    while (p > 0 && PipeHolds(ends[1]) > 0 && !returned.load())
                        sched_yield();
                    WriteAll(ends[1], feed.Parts[p]);
                }
                char released = 0;
                if (feed.KeepOpen && read(release[0], &released, 1) < 0)
                    released = 0;
                close(ends[1]);
            });
            StreamChunkSettings.ChunkSize = feed.ChunkSize;
            StreamChunkSettings.ReadSize = feed.ReadSize;
            StreamChunkSettings.FailingRead = feed.FailingRead;
            BigHeapFailRequest(feed.FailingRequest);
            InputRequest request{};
            request.Path = "-";
            request.ProgramName = "curview";
            request.Format = CsvFormat;
            InputResult result = LoadInput(request);
            BigHeapFailRequest(0);
            returned.store(true);
            close(STDIN_FILENO);
            if (write(release[1], "x", 1) != 1)
                _exit(121);
            writer.join();
            WriteInputMessage(&result);
            if (result.Status == 0) {
                std::printf("points %d range %a %a %a %a\n", int(DataSet.PointCount), double(ViewRange.FullXMin),
                            double(ViewRange.FullXMax), double(ViewRange.FullYMin), double(ViewRange.FullYMax));
                if (LongTableHeld())
                    std::printf("long rows %zu hash %llu\n", LongTable.RowCount,
                                static_cast<unsigned long long>(LongTableRowsHash()));
            }
            std::printf("reloads %ld\n", StreamChunkSettings.Reloads);
            std::fflush(stdout);
            _exit(result.Status);
        },
        GuardSeconds);
    EXPECT_FALSE(child.TimedOut) << "the load hung";
    std::string answer = "code " + std::to_string(child.ExitCode) + " signal " + std::to_string(child.Signal) +
                         "\n" + child.Output + "errors:\n" + child.Errors;
    const size_t at = answer.rfind("reloads ");
    if (at == std::string::npos)
        return answer;
    if (reloads)
        *reloads = std::atol(answer.c_str() + at + 8);
    return answer.substr(0, at) + answer.substr(answer.find('\n', at) + 1);
}

// The text as one part, read whole.
std::string LoadWhole(const std::string& text) {
    PipeFeed feed;
    feed.Parts = {text};
    return LoadFed(feed);
}

// The text cut into parts at each of cuts (byte offsets, rising).
std::vector<std::string> CutAt(const std::string& text, const std::vector<size_t>& cuts) {
    std::vector<std::string> parts;
    size_t from = 0;
    for (size_t cut : cuts) {
        parts.push_back(text.substr(from, cut - from));
        from = cut;
    }
    parts.push_back(text.substr(from));
    return parts;
}

// A numbered table of rows rows of three columns, past the data set's 16000 points when rows is.
std::string NumberedRows(size_t rows) {
    std::string text = "x,a,b\n";
    for (size_t i = 0; i < rows; ++i)
        text += std::to_string(i) + "," + std::to_string(i * 7 % 13) + "." + std::to_string(i % 10) + "," +
                std::to_string(int(i % 5) - 2) + "\n";
    return text;
}

// A table whose column b holds numbers in its first rows and text from row textFrom on.
std::string LateTexts(size_t rows, size_t textFrom) {
    std::string text = "x,a,b\n";
    for (size_t i = 0; i < rows; ++i)
        text += std::to_string(i) + "," + std::to_string(i % 7) + "," + (i < textFrom ? std::to_string(i) : "n/a") +
                "\n";
    return text;
}

}  // namespace

// A pipe that stalls (the reader has taken all it had) and then goes on, cut inside a line, at a line
// end or inside the header, and one that closes inside a chunk with or without a last line end, gives
// what the text read whole gives, appended without being read again.
TEST(StreamPipeline, APipeThatStallsOrClosesInsideAChunkGivesTheTextReadWhole) {
    const std::string rows = NumberedRows(20000);
    const std::string unended = rows.substr(0, rows.size() - 1);
    struct Case {
        const char* Why;
        std::string Text;
        std::vector<size_t> Cuts;
        size_t ChunkSize;
        size_t ReadSize;
    };
    const Case cases[] = {
        {"stalls inside lines", rows, {7, 1000, 1001, 50000, rows.size() - 3}, 4096, 512},
        {"stalls at line ends", rows, {6, rows.find('\n', 90000) + 1}, 8192, 1 << 16},
        {"stalls inside the header", rows, {3}, 2048, 100},
        {"stalls in every chunk", rows, {5000, 10000, 15000, 20000, 25000, 30000, 35000}, 3000, 700},
        {"closes inside a chunk", rows, {}, rows.size() / 3, 4096},
        {"closes inside a chunk without a last line end", unended, {unended.size() - 10}, unended.size() / 3, 4096},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Why);
        const std::string whole = LoadWhole(c.Text);
        ASSERT_NE(whole.find("long rows 20000 "), std::string::npos) << whole;
        PipeFeed feed;
        feed.Parts = CutAt(c.Text, c.Cuts);
        feed.ChunkSize = c.ChunkSize;
        feed.ReadSize = c.ReadSize;
        long reloads = -1;
        EXPECT_EQ(LoadFed(feed, &reloads), whole);
        EXPECT_EQ(reloads, 0);
    }
}

// A chunk that changes the plan while the chunks after it are read ahead and spooled: the table is
// read again whole from the spool, the rest of the stream after them, and gives the text read whole;
// so does one that stalls after that chunk.
TEST(StreamPipeline, AChunkThatChangesThePlanWhileLaterOnesAreReadAheadIsReadAgainWhole) {
    const std::string late = LateTexts(30000, 5000);
    const std::string whole = LoadWhole(late);
    ASSERT_NE(whole.find("points "), std::string::npos) << whole;
    const size_t textAt = late.find("n/a");
    struct Case {
        const char* Why;
        std::vector<size_t> Cuts;
        size_t ChunkSize;
    };
    const Case cases[] = {
        {"all at once, small chunks", {}, 256},
        {"all at once, chunks of a few thousand rows", {}, 40000},
        {"stalled just after the change", {textAt + 10}, 4096},
        {"stalled before the change", {textAt - 100}, 4096},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Why);
        PipeFeed feed;
        feed.Parts = CutAt(late, c.Cuts);
        feed.ChunkSize = c.ChunkSize;
        feed.ReadSize = 1000;
        long reloads = -1;
        EXPECT_EQ(LoadFed(feed, &reloads), whole);
        EXPECT_EQ(reloads, 1);
    }
}

// A read that fails, whether in the first chunk, in a chunk read while others are appended or after a
// chunk that changed the plan, ends the load with the message of a file that cannot be read.
TEST(StreamPipeline, AReadThatFailsAnywhereEndsTheLoadAsAnUnreadableFile) {
    const std::string cannotRead = "code " + std::to_string(CannotOpenStatus) + " signal 0\nUnable to open file -\n";
    struct Case {
        const char* Why;
        std::string Text;
        long FailingRead;
    };
    const Case cases[] = {
        {"the first read", NumberedRows(20000), 1},
        {"a read of the first chunk", NumberedRows(20000), 3},
        {"a read after the first chunk", NumberedRows(20000), 40},
        {"a read late in the stream", NumberedRows(20000), 150},
        {"a read after a chunk that changed the plan", LateTexts(30000, 2000), 200},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Why);
        PipeFeed feed;
        feed.Parts = {c.Text};
        feed.ChunkSize = 8192;
        feed.ReadSize = 1000;
        feed.FailingRead = c.FailingRead;
        const std::string piped = LoadFed(feed);
        EXPECT_EQ(piped.substr(0, cannotRead.size()), cannotRead);
        EXPECT_EQ(piped.find("points "), std::string::npos);
    }
    // A failing read past the stream's last leaves the load as it was.
    PipeFeed after;
    after.Parts = {NumberedRows(20000)};
    after.ChunkSize = 8192;
    after.ReadSize = 1000;
    after.FailingRead = 100000;
    EXPECT_EQ(LoadFed(after), LoadWhole(NumberedRows(20000)));
}

// A load that runs out of memory while the pipe stalls, its reading thread waiting for bytes that do
// not come, ends with its message instead of waiting for the stream's end.
TEST(StreamPipeline, ALoadOutOfMemoryOnAStalledPipeEndsAtOnce) {
    PipeFeed feed;
    feed.Parts = {NumberedRows(20000)};
    feed.ChunkSize = 8192;
    feed.ReadSize = 1000;
    feed.FailingRequest = 1;
    feed.KeepOpen = true;
    const std::string piped = LoadFed(feed);
    EXPECT_EQ(piped.substr(0, piped.find('\n')), "code " + std::to_string(NoMemoryForDataStatus) + " signal 0");
    EXPECT_NE(piped.find("Out of memory\n"), std::string::npos) << piped;
}
