// Benchmarks of following a growing table: a file of 10 million rows (X and
// two series) followed with --follow, and one update of 1000 new rows appended
// to it, loaded by appending (BM_FollowUpdateAppended) and by reading the whole
// text again as every update did before (BM_FollowUpdateFullReload), the two
// interleaved in one process; and the same update to a file of a million rows
// followed with --last 1000000, appended and read whole again
// (BM_FollowUpdateLastMillion, BM_FollowUpdateLastMillionFullReload), and to
// the file of 10 million rows followed with --last 10000000
// (BM_FollowUpdateLastTenMillion); counters Rows and HeldBytes.
// Rests on the follower (input/follow.h), the long table and the options record.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include "app/app.h"
#include "input/follow.h"
#include "longdata/long_table.h"
#include "app/options.h"

namespace {

// ---- Constants ----------------------------------------------------------

constexpr size_t FirstRows = 10000000;  // rows of the file when following starts
constexpr size_t LastRows = 1000000;    // --last N of the strip chart, and its file's first rows
constexpr size_t LastRowsLong = 10000000;  // --last N of the long strip chart, and its file's first rows
constexpr size_t UpdateRows = 1000;     // rows one update appends
constexpr int AppendedIterations = 200; // appending updates a run: 200000 rows added
constexpr int AppendedRepetitions = 5;  // runs of the appending update, for the median
constexpr int ReloadIterations = 3;     // full reloads a run, each over a second

// ---- State --------------------------------------------------------------

std::string FollowedPath;  // the file followed, removed when another is followed and at the end
size_t RowsWritten = 0;    // rows the file holds
size_t FollowedLast = 0;   // the --last N it is followed with, 0 for none

// ---- Operations ---------------------------------------------------------

// The text of rows first.. first + count: "x,a,b" with a slow wave and a ramp.
std::string RowsText(size_t first, size_t count) {
    std::string text;
    text.reserve(count * 24);
    char line[64];
    for (size_t i = first; i < first + count; ++i) {
        const int length = std::snprintf(line, sizeof line, "%zu,%d.%02d,%zu\n", i, int(i % 997) - 498,
                                         int(i % 100), i / 7);
        text.append(line, size_t(length));
    }
    return text;
}

// Appends text to the followed file.
void AppendToFile(const std::string& text) {
    const int file = open(FollowedPath.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
    if (file < 0 || write(file, text.data(), text.size()) != ssize_t(text.size()))
        std::abort();
    close(file);
}

// Stops following the file and removes it.
void EndFollowedFile() {
    if (FollowedPath.empty())
        return;
    StopFollowing();
    unlink(FollowedPath.c_str());
    FollowedPath.clear();
}

// Writes a file of rows rows and follows it with --last lastRows, unless it is followed already.
void StartFollowedFile(size_t rows, size_t lastRows) {
    if (!FollowedPath.empty() && FollowedLast == lastRows)
        return;
    EndFollowedFile();
    FollowedPath = "/tmp/curview_bench_follow_" + std::to_string(getpid()) + ".csv";
    const int file = open(FollowedPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (file < 0)
        std::abort();
    close(file);
    AppendToFile("x,a,b\n");
    for (size_t first = 0; first < rows; first += 1000000)
        AppendToFile(RowsText(first, rows - first < 1000000 ? rows - first : 1000000));
    RowsWritten = rows;
    FollowedLast = lastRows;
    CommandLine.Format = CsvFormat;
    CommandLine.Follow = 1;
    CommandLine.LastRows = lastRows;
    CommandLine.FileName = FollowedPath.c_str();
    StartFollowing(CommandLineInputRequest());
    static bool ending = false;
    if (!ending)
        std::atexit(EndFollowedFile);
    ending = true;
}

// One update: UpdateRows rows appended to the file, then read and loaded; fullReload reads the whole
// text again, as each update did before appending.
void RunUpdates(benchmark::State& state, bool fullReload, size_t lastRows) {
    StartFollowedFile(lastRows ? lastRows : FirstRows, lastRows);
    for (auto _ : state) {
        state.PauseTiming();
        AppendToFile(RowsText(RowsWritten, UpdateRows));
        RowsWritten += UpdateRows;
        if (fullReload)
            Follow.Appendable = 0;
        state.ResumeTiming();
        if (!LoadFollowedInputNow())
            std::abort();
    }
    if (LongTable.RowCount != (lastRows ? lastRows : RowsWritten))
        std::abort();
    state.counters["Rows"] = double(LongTable.RowCount);
    state.counters["HeldBytes"] = double(LongTableBytes());
}

void BM_FollowUpdateAppended(benchmark::State& state) { RunUpdates(state, false, 0); }
void BM_FollowUpdateFullReload(benchmark::State& state) { RunUpdates(state, true, 0); }
void BM_FollowUpdateLastMillion(benchmark::State& state) { RunUpdates(state, false, LastRows); }
void BM_FollowUpdateLastMillionFullReload(benchmark::State& state) { RunUpdates(state, true, LastRows); }
void BM_FollowUpdateLastTenMillion(benchmark::State& state) { RunUpdates(state, false, LastRowsLong); }

}  // namespace

// Appending, the full reload, and appending again once the table has grown by what both added.
BENCHMARK(BM_FollowUpdateAppended)
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(AppendedIterations)
    ->Repetitions(AppendedRepetitions)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_FollowUpdateFullReload)->Unit(benchmark::kMillisecond)->Iterations(ReloadIterations);
BENCHMARK(BM_FollowUpdateAppended)
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(AppendedIterations)
    ->Repetitions(AppendedRepetitions)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_FollowUpdateLastMillion)
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(AppendedIterations)
    ->Repetitions(AppendedRepetitions)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_FollowUpdateLastMillionFullReload)->Unit(benchmark::kMillisecond)->Iterations(ReloadIterations * 3);
BENCHMARK(BM_FollowUpdateLastTenMillion)
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(AppendedIterations)
    ->Repetitions(AppendedRepetitions)
    ->ReportAggregatesOnly(true);
