// Speed of reading time fields: a million ISO date-times (with and without a
// fraction and an offset) read by ReadTimeField in their column's form and
// classified by ClassifyTimeField, next to a million number fields of about
// the same length converted by std::from_chars<float>, one thread. Fields per
// second are the counter "fields". Rests on the time fields.
#include <benchmark/benchmark.h>
#include <charconv>
#include <cstdio>
#include <string>
#include <vector>
#include "input/time_fields.h"

namespace {

// ---- Constants ----------------------------------------------------------

constexpr size_t BenchFields = 1000000;  // fields read an iteration

// ---- Records ------------------------------------------------------------

// Fields side by side in one text, as a table's column holds them.
struct FieldColumn {
    std::string Text;                  // the fields one after the other, empty
    std::vector<size_t> Starts;        // where each field begins; one more for the end, empty
};

// ---- Operations ---------------------------------------------------------

FieldColumn MakeColumn(const char* format, bool dates) {
    FieldColumn column;
    char field[64];
    long seconds = 1325376000;
    for (size_t i = 0; i < BenchFields; ++i) {
        column.Starts.push_back(column.Text.size());
        seconds += 37 + long(i % 11);
        if (dates) {
            const long day = seconds / 86400, inDay = seconds % 86400;
            std::snprintf(field, sizeof field, format, 2012 + int(day / 365 % 20), 1 + int(day % 12),
                          1 + int(day % 28), int(inDay / 3600), int(inDay / 60 % 60), int(inDay % 60),
                          int(i % 1000));
        } else {
            std::snprintf(field, sizeof field, format, double(seconds % 100000000) / 1000.0);
        }
        column.Text += field;
    }
    column.Starts.push_back(column.Text.size());
    return column;
}

const FieldColumn& IsoColumn(int kind) {
    static const FieldColumn columns[] = {
        MakeColumn("%04d-%02d-%02dT%02d:%02d:%02d", true),
        MakeColumn("%04d-%02d-%02d %02d:%02d:%02d.%03d", true),
        MakeColumn("%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", true),
        MakeColumn("%04d-%02d-%02dT%02d:%02d:%02d.%03d+01:00", true),
    };
    return columns[kind];
}

void CountFields(benchmark::State& state) {
    state.counters["fields"] =
        benchmark::Counter(double(BenchFields) * double(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_ReadTimeFieldIso(benchmark::State& state) {
    const FieldColumn& column = IsoColumn(int(state.range(0)));
    for (auto _ : state) {
        int64_t sum = 0;
        for (size_t i = 0; i < BenchFields; ++i) {
            int64_t micros = 0;
            uint8_t zoned = 0;
            const char* field = column.Text.data() + column.Starts[i];
            if (!ReadTimeField(field, column.Starts[i + 1] - column.Starts[i], IsoTime, &micros, &zoned)) {
                state.SkipWithError("a field did not read");
                return;
            }
            sum += micros + zoned;
        }
        benchmark::DoNotOptimize(sum);
    }
    CountFields(state);
}

void BM_ClassifyTimeFieldIso(benchmark::State& state) {
    const FieldColumn& column = IsoColumn(int(state.range(0)));
    for (auto _ : state) {
        TimeFieldCounts counts;
        for (size_t i = 0; i < BenchFields; ++i)
            AddTimeField(&counts, ClassifyTimeField(column.Text.data() + column.Starts[i],
                                                    column.Starts[i + 1] - column.Starts[i]));
        benchmark::DoNotOptimize(DecideTimeColumn(counts));
    }
    CountFields(state);
}

// The baseline: number fields about as long as the date-times (12345.678000000000), read as floats.
void BM_FromCharsFloat(benchmark::State& state) {
    static const FieldColumn column = MakeColumn("%.12f", false);
    for (auto _ : state) {
        float sum = 0;
        for (size_t i = 0; i < BenchFields; ++i) {
            float value = 0;
            std::from_chars(column.Text.data() + column.Starts[i], column.Text.data() + column.Starts[i + 1], value);
            sum += value;
        }
        benchmark::DoNotOptimize(sum);
    }
    CountFields(state);
}

}  // namespace

// 0: 2012-01-31T10:20:30, 1: with a blank and .123, 2: with .123Z, 3: with .123+01:00.
BENCHMARK(BM_ReadTimeFieldIso)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ClassifyTimeFieldIso)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FromCharsFloat)->Unit(benchmark::kMillisecond);
