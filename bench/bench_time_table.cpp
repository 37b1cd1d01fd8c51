// Benchmarks of a table whose X is times: 10 million rows of an ISO date-time
// X (a row every 10 ms from 2024-01-01) and six series read by the table
// reader, next to the same rows with X written as a number of seconds; and
// the redraw of those six series at full scale, at a view of 0.1% of X, and
// after an arrow key (which keeps a time table's float X while their origin
// serves the view), also one that writes them afresh, time X against number
// X. Rests on the table reader, the long table, the time axis and the
// headless screen.
#include <benchmark/benchmark.h>
#include <cmath>
#include <cstdio>
#include <string>
#include "app/app.h"
#include "app/time_axis.h"
#include "graph/graph.h"
#include "input/table_reader.h"
#include "longdata/long_table.h"

namespace {

// ---- Constants ----------------------------------------------------------

constexpr size_t TimeRows = 10000000;  // rows of the table
constexpr int TimeRepetitions = 3;     // runs of each benchmark, for the median

// ---- Operations ---------------------------------------------------------

// The table text, X as an ISO date-time to the millisecond (time) or as seconds (number).
const std::string& TimeTableCsv(bool timeX) {
    static std::string texts[2];
    std::string& t = texts[timeX ? 1 : 0];
    if (!t.empty())
        return t;
    t = "When,Sine,Cosine,Damped,Ramp,Square,Noise\n";
    t.reserve(TimeRows * 80);
    long seed = 1;
    char line[2600];
    for (size_t i = 0; i < TimeRows; ++i) {
        const double p = double(i % 16384) * 0.01;
        seed = (seed * 75 + 74) % 65537;
        const double noise = static_cast<double>(seed) / 65537 - 0.5;
        char x[320];  // room for any double
        const size_t ms = i * 10;
        if (timeX)
            std::snprintf(x, sizeof x, "2024-01-%02zuT%02zu:%02zu:%02zu.%03zu", 1 + ms / 86400000, ms / 3600000 % 24,
                          ms / 60000 % 60, ms / 1000 % 60, ms % 1000);
        else
            std::snprintf(x, sizeof x, "%.2f", double(i) * 0.01);
        std::snprintf(line, sizeof line, "%s,%.6f,%.6f,%.6f,%.4f,%d,%.6f\n", x, 10 * std::sin(p),
                      8 * std::cos(p * 0.7), 50 * std::exp(-p / 40) * std::sin(p * 3), double(i) * 0.0025 - 20,
                      (i / 500) % 2 ? -12 : 12, noise * 4);
        t += line;
    }
    return t;
}

// Loads the table; false when it was refused or is not the long table of every row.
bool LoadTimeBenchTable(bool timeX) {
    const std::string& text = TimeTableCsv(timeX);
    TableRequest request{CsvTable, nullptr, nullptr, "time.csv", 0, 1, 0};
    return LoadTableText(text.data(), text.size(), &request) == 0 && LongTable.RowCount == TimeRows &&
           TimeAxisShown() == timeX;
}

void BM_ParseTimeTable(benchmark::State& state) {
    const bool timeX = state.range(0) == 1;
    const std::string& text = TimeTableCsv(timeX);
    for (auto _ : state) {
        if (!LoadTimeBenchTable(timeX)) {
            state.SkipWithError("the table was refused");
            return;
        }
    }
    state.counters["MBps"] = benchmark::Counter(double(text.size()) * double(state.iterations()) / 1e6,
                                                benchmark::Counter::kIsRate);
    state.SetLabel(timeX ? "ISO date-time X" : "number X");
}

// Redraws of the loaded table: 0 at full scale, 1 at a view of 0.1% of X, 2 an arrow key on that view,
// 3 an arrow key on that view that writes a time table's float X afresh (as one does now and then).
void BM_RedrawTimeTable(benchmark::State& state) {
    const bool timeX = state.range(0) == 1;
    const int kind = int(state.range(1));
    if (!LoadTimeBenchTable(timeX)) {
        state.SkipWithError("the table was refused");
        return;
    }
    ResetViewerState();
    InitSEGraphics("", 0, 0);
    if (kind > 0) {
        if (timeX) {
            TimeAxis.ViewHigh = TimeAxis.ViewLow + (TimeAxis.FullHigh - TimeAxis.FullLow) / 1000;
        } else {
            ViewRange.ViewXMax = ViewRange.ViewXMin + (ViewRange.FullXMax - ViewRange.FullXMin) / 1000;
        }
        ViewerState.Target = MinX;
    }
    RedrawScreen();
    bool left = true;
    for (auto _ : state) {
        if (kind >= 2) {
            if (kind == 3)
                TimeAxis.LongWritten = 0;
            HandleCommandKey(left ? KeyLeft : KeyRight);
            left = !left;
        }
        RedrawScreen();
    }
    ShutdownGraphics();
    state.SetLabel(std::string(timeX ? "time X" : "number X") +
                   (kind == 0 ? ", full scale" : kind == 1 ? ", 0.1% view" : kind == 2 ? ", arrow key" : ", arrow key, X afresh"));
}

}  // namespace

BENCHMARK(BM_ParseTimeTable)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Repetitions(TimeRepetitions)->Iterations(1)->ReportAggregatesOnly(true);
BENCHMARK(BM_RedrawTimeTable)->ArgsProduct({{0, 1}, {0, 1, 2, 3}})->Unit(benchmark::kMillisecond)->Repetitions(TimeRepetitions)->ReportAggregatesOnly(true);
