// Speed of the table reader on the largest table it takes (16000 rows of X and
// six series, a header row, commas), next to the native loader reading the
// same numbers written in the native format with X on each line. Both read
// from text held in memory. The table reader's median should stay within 1.5
// times the native loader's.
#include <benchmark/benchmark.h>
#include <cmath>
#include <cstdio>
#include <string>
#include "app/app.h"
#include "input/table_reader.h"
#include "platform/text_file.h"

namespace {

// ---- Constants ----------------------------------------------------------

constexpr int Repetitions = 15;  // runs of each benchmark, for the median

// ---- Operations ---------------------------------------------------------

// The rows of the largest table: X and six series, the numbers the worst-case example file holds.
const std::string& LargestRows() {
    static const std::string rows = [] {
        std::string text;
        long seed = 1;
        char line[2400];  // room for seven %f of any double
        for (int i = 0; i < MaxPoints; ++i) {
            double t = i * 0.01;
            seed = (seed * 75 + 74) % 65537;
            double noise = static_cast<double>(seed) / 65537 - 0.5;
            int square = static_cast<int>(t / 5) % 2 == 0 ? 1 : -1;
            std::snprintf(line, sizeof line, "%.2f,%.6f,%.6f,%.6f,%.4f,%d,%.6f\n", t, 10 * std::sin(t),
                          8 * std::cos(t * 0.7), 50 * std::exp(-t / 40) * std::sin(t * 3), t * 0.25 - 20,
                          square * 12, noise * 4);
            text += line;
        }
        return text;
    }();
    return rows;
}

const std::string& NativeText() {
    static const std::string text = "Largest\nSample\nAmplitude\nSine,Cosine,Damped,Ramp,Square,Noise\n16000,0\n" +
                                    LargestRows();
    return text;
}

const std::string& TableText() {
    static const std::string text = "Sample,Sine,Cosine,Damped,Ramp,Square,Noise\n" + LargestRows();
    return text;
}

void BM_LoadNativeSameNumbers(benchmark::State& state) {
    const std::string& text = NativeText();
    for (auto _ : state) {
        TextFile file;
        if (!OpenTextBuffer(&file, text.data(), text.size())) {
            state.SkipWithError("the text cannot be opened");
            return;
        }
        LoadDataFile(&file);
        benchmark::DoNotOptimize(DataSet.XValues[DataSet.PointCount - 1]);
        ReleaseDataSet();
    }
}

void BM_LoadTable(benchmark::State& state) {
    const std::string& text = TableText();
    TableRequest request{CsvTable, nullptr, nullptr, "largest.csv", 0, 0};
    for (auto _ : state) {
        if (LoadTableText(text.data(), text.size(), &request) != 0 || DataSet.PointCount != MaxPoints) {
            state.SkipWithError("the table was refused");
            return;
        }
        benchmark::DoNotOptimize(DataSet.XValues[DataSet.PointCount - 1]);
        ReleaseDataSet();
    }
}

}  // namespace

BENCHMARK(BM_LoadNativeSameNumbers)->Unit(benchmark::kMillisecond)->Repetitions(Repetitions)->DisplayAggregatesOnly(true);
BENCHMARK(BM_LoadTable)->Unit(benchmark::kMillisecond)->Repetitions(Repetitions)->DisplayAggregatesOnly(true);
