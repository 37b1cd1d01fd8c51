// Speed of the table faults' work on long tables: a long-format table of 3
// million rows (X, a source of three, a value) split by its source column
// (--by), and a table of 2 million rows split at semicolons whose columns
// write decimal commas, where each column's mark is weighed first. Rests on
// the table reader and the long table.
#include <benchmark/benchmark.h>
#include <cstdio>
#include <string>
#include "app/app.h"
#include "input/table_reader.h"
#include "longdata/long_table.h"

namespace {

// ---- Constants ----------------------------------------------------------

constexpr size_t SplitXs = 1000000;        // X of the long-format table, each with three sources
constexpr size_t SemicolonRows = 2000000;  // rows of the table split at semicolons
constexpr int SplitRepetitions = 3;        // runs of each benchmark, for the median

// ---- Operations ---------------------------------------------------------

// The long-format table: for each X a row of each source, as an export of electricity by source has them.
const std::string& LongFormatCsv() {
    static const std::string text = [] {
        std::string t = "hour,source,mw\n";
        char line[96];
        for (size_t i = 0; i < SplitXs; ++i)
            for (const char* source : {"coal", "gas", "wind"}) {
                std::snprintf(line, sizeof line, "%zu,%s,%zu.%zu\n", i, source, (i * 7) % 1000, i % 10);
                t += line;
            }
        return t;
    }();
    return text;
}

// The table split at semicolons: X and two columns of decimal commas.
const std::string& SemicolonCsv() {
    static const std::string text = [] {
        std::string t = "x;a;b\n";
        char line[96];
        for (size_t i = 0; i < SemicolonRows; ++i) {
            std::snprintf(line, sizeof line, "%zu;%zu,%zu;-%zu,5\n", i, i % 977, i % 100, i % 13);
            t += line;
        }
        return t;
    }();
    return text;
}

// Loads text with request, quiet, rows times into the long table; false when it is refused.
bool LoadLong(const std::string& text, TableRequest request, size_t rows) {
    return LoadTableText(text.data(), text.size(), &request) == 0 && LongTable.RowCount == rows;
}

void BM_SplitLongFormatTable(benchmark::State& state) {
    TableRequest request{CsvTable, nullptr, nullptr, "by.csv", 0, 1, 0};
    request.By = "source";
    for (auto _ : state)
        if (!LoadLong(LongFormatCsv(), request, SplitXs)) {
            state.SkipWithError("the table was refused");
            return;
        }
    state.counters["MBps"] = benchmark::Counter(double(LongFormatCsv().size()) * double(state.iterations()) / 1e6,
                                                benchmark::Counter::kIsRate);
    ReleaseLongTable();
    ReleaseDataSet();
}

void BM_ReadDecimalCommaTable(benchmark::State& state) {
    const TableRequest request{CsvTable, nullptr, nullptr, "semicolons.csv", 0, 1, 0};
    for (auto _ : state)
        if (!LoadLong(SemicolonCsv(), request, SemicolonRows)) {
            state.SkipWithError("the table was refused");
            return;
        }
    state.counters["MBps"] = benchmark::Counter(double(SemicolonCsv().size()) * double(state.iterations()) / 1e6,
                                                benchmark::Counter::kIsRate);
    ReleaseLongTable();
    ReleaseDataSet();
}

}  // namespace

BENCHMARK(BM_SplitLongFormatTable)->Unit(benchmark::kMillisecond)->Repetitions(SplitRepetitions)->Iterations(1)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_ReadDecimalCommaTable)->Unit(benchmark::kMillisecond)->Repetitions(SplitRepetitions)->Iterations(1)
    ->ReportAggregatesOnly(true);
