// Speed of the data file reader on the largest file it takes (six series of
// 16000 points, written by examples/make_worst_case.sh), next to a baseline
// that does the least the format needs: 100-byte line reads, splitting at
// commas, one std::from_chars<float> per field, stores into seven arrays.
// The reader's median should stay within 1.5 times the baseline's.
#include <benchmark/benchmark.h>
#include <unistd.h>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include "app/app.h"
#include "platform/text_file.h"

namespace {

// ---- Constants ----------------------------------------------------------

constexpr int BaselineLineSize = 100;  // bytes of the baseline's line buffer
constexpr int Repetitions = 15;        // runs of each benchmark, for the median

// ---- Operations ---------------------------------------------------------

// The worst-case file, written once per process by the examples' script.
const std::string& WorstCasePath() {
    static const std::string path = [] {
        std::string target = "/tmp/curview_worst_case_" + std::to_string(getpid()) + ".dat";
        std::string command = "sh '" CURVIEW_SOURCE_DIR "/examples/make_worst_case.sh' '" + target + "'";
        if (std::system(command.c_str()) != 0)
            return std::string();
        std::atexit([] { std::remove(WorstCasePath().c_str()); });
        return target;
    }();
    return path;
}

// The least the format needs: header lines, the count and the step, then each line split
// at commas and every field converted once. Returns the points stored.
int BaselineLoad(const char* path, float* arrays[7]) {
    FILE* file = std::fopen(path, "r");
    if (!file)
        return 0;
    char line[BaselineLineSize];
    for (int header = 0; header < 4; ++header)
        if (!std::fgets(line, sizeof line, file))
            line[0] = '\0';
    if (!std::fgets(line, sizeof line, file))
        line[0] = '\0';
    int count = 0;
    const char* end = line + std::strlen(line);
    const char* comma = std::from_chars(line, end, count).ptr;
    float step = 0.0f;
    if (*comma == ',')
        std::from_chars(comma + 1, end, step);
    int stored = 0;
    float x = 0.0f;
    while (stored < count && std::fgets(line, sizeof line, file)) {
        const char* p = line;
        const char* lineEnd = line + std::strlen(line);
        for (int s = 0; s < 6; ++s) {
            float value = 0.0f;
            std::from_chars(p, lineEnd, value);
            arrays[s][stored] = value;
            const char* next = static_cast<const char*>(std::memchr(p, ',', static_cast<size_t>(lineEnd - p)));
            if (!next)
                break;
            p = next + 1;
        }
        arrays[6][stored] = x;
        x += step;
        ++stored;
    }
    std::fclose(file);
    return stored;
}

// The reader: the worst-case file opened, loaded into the data set and released.
void BM_LoadDataFile(benchmark::State& state) {
    const std::string& path = WorstCasePath();
    if (path.empty()) {
        state.SkipWithError("the worst-case file could not be written");
        return;
    }
    for (auto _ : state) {
        TextFile file;
        if (!OpenTextFile(&file, path.c_str())) {
            state.SkipWithError("the worst-case file cannot be opened");
            return;
        }
        LoadDataFile(&file);
        benchmark::DoNotOptimize(DataSet.XValues[DataSet.PointCount - 1]);
        ReleaseDataSet();
    }
}

// The baseline on the same file.
void BM_BaselineLoad(benchmark::State& state) {
    const std::string& path = WorstCasePath();
    if (path.empty()) {
        state.SkipWithError("the worst-case file could not be written");
        return;
    }
    for (auto _ : state) {
        float* arrays[7];
        for (float*& array : arrays)
            array = static_cast<float*>(std::calloc(MaxPoints, sizeof(float)));
        int stored = BaselineLoad(path.c_str(), arrays);
        benchmark::DoNotOptimize(arrays[6][stored - 1]);
        for (float* array : arrays)
            std::free(array);
    }
}

}  // namespace

BENCHMARK(BM_LoadDataFile)->Unit(benchmark::kMillisecond)->Repetitions(Repetitions)->DisplayAggregatesOnly(true);
BENCHMARK(BM_BaselineLoad)->Unit(benchmark::kMillisecond)->Repetitions(Repetitions)->DisplayAggregatesOnly(true);
