// Speed of reading a long table: 10 million rows of X and six series (a
// header row, commas) read by the table reader into a long table, next to a
// plain baseline in the same binary that splits lines, splits fields at
// commas and converts each with std::from_chars into seven arrays, one thread.
// Rests on the table reader and the long table.
#include <benchmark/benchmark.h>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>
#include "app/app.h"
#include "longdata/long_table.h"
#include "input/table_reader.h"

namespace {

// ---- Constants ----------------------------------------------------------

constexpr size_t ParseRows = 10000000;  // rows of the table
constexpr int ParseRepetitions = 3;     // runs of each benchmark, for the median

// ---- Operations ---------------------------------------------------------

// The table text: X and the six series of the largest native file, as a program writes them.
const std::string& LongTableCsv() {
    static const std::string text = [] {
        std::string t = "Sample,Sine,Cosine,Damped,Ramp,Square,Noise\n";
        t.reserve(ParseRows * 64);
        long seed = 1;
        char line[2400];  // room for seven %f of any double
        for (size_t i = 0; i < ParseRows; ++i) {
            const double x = double(i) * 0.01;
            const double p = double(i % 16384) * 0.01;
            seed = (seed * 75 + 74) % 65537;
            const double noise = static_cast<double>(seed) / 65537 - 0.5;
            std::snprintf(line, sizeof line, "%.2f,%.6f,%.6f,%.6f,%.4f,%d,%.6f\n", x, 10 * std::sin(p),
                          8 * std::cos(p * 0.7), 50 * std::exp(-p / 40) * std::sin(p * 3), x * 0.25 - 20,
                          (i / 500) % 2 ? -12 : 12, noise * 4);
            t += line;
        }
        return t;
    }();
    return text;
}

// The baseline: each line split at commas and each field converted once, into seven arrays.
size_t BaselineParse(const std::string& text, std::vector<float> columns[7]) {
    const char* p = text.data();
    const char* end = p + text.size();
    p = static_cast<const char*>(std::memchr(p, '\n', size_t(end - p))) + 1;  // the header
    size_t rows = 0;
    while (p < end) {
        const char* lineEnd = static_cast<const char*>(std::memchr(p, '\n', size_t(end - p)));
        if (!lineEnd)
            lineEnd = end;
        for (int c = 0; c < 7 && p < lineEnd; ++c) {
            float value = 0;
            const std::from_chars_result r = std::from_chars(p, lineEnd, value);
            columns[c][rows] = value;
            p = r.ptr < lineEnd ? r.ptr + 1 : lineEnd;
        }
        ++rows;
        p = lineEnd + 1;
    }
    return rows;
}

void BM_ParseTableBaseline(benchmark::State& state) {
    const std::string& text = LongTableCsv();
    std::vector<float> columns[7];
    for (auto& column : columns)
        column.resize(ParseRows + 1);
    for (auto _ : state)
        benchmark::DoNotOptimize(BaselineParse(text, columns));
    state.counters["MBps"] = benchmark::Counter(double(text.size()) * double(state.iterations()) / 1e6,
                                                benchmark::Counter::kIsRate);
}

void BM_ParseTableReader(benchmark::State& state) {
    const std::string& text = LongTableCsv();
    TableRequest request{CsvTable, nullptr, nullptr, "long.csv", 0, 1, 0};
    for (auto _ : state) {
        if (LoadTableText(text.data(), text.size(), &request) != 0 || LongTable.RowCount != ParseRows) {
            state.SkipWithError("the table was refused");
            return;
        }
    }
    state.counters["MBps"] = benchmark::Counter(double(text.size()) * double(state.iterations()) / 1e6,
                                                benchmark::Counter::kIsRate);
    ReleaseLongTable();
    ReleaseDataSet();
}

}  // namespace

BENCHMARK(BM_ParseTableBaseline)->Unit(benchmark::kMillisecond)->Repetitions(ParseRepetitions)->Iterations(1)->ReportAggregatesOnly(true);
BENCHMARK(BM_ParseTableReader)->Unit(benchmark::kMillisecond)->Repetitions(ParseRepetitions)->Iterations(1)->ReportAggregatesOnly(true);
