// Benchmarks of a long table: six series of 10 million rows with X increasing,
// redrawn at full scale, at a view of 0.1% of X, and after F9, next to the
// redraw of the largest native file (BM_RedrawLines, bench_redraw.cpp), which
// each should stay within 1.5 times of; a full scale never drawn and F9 after a
// series was switched, from cold memory; and the memory the table holds
// against its raw floats (counters RawBytes, HeldBytes, HeldRatio).
// Rests on the viewer (app/), the long table and the headless screen.
#include <benchmark/benchmark.h>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>
#include "app/app.h"
#include "longdata/big_arrays.h"
#include "longdata/long_table.h"
#include "graph/graph.h"
#include "platform/text_file.h"

namespace {

// ---- Constants ----------------------------------------------------------

constexpr size_t RowCount = 10000000;   // rows of the table
constexpr int16_t SeriesCount = 6;      // series of each row
constexpr int WaveLength = 16384;       // rows of one period of the table's waves
constexpr double XStep = 0.01;          // X between rows
constexpr double ViewFraction = 0.001;  // part of X the narrow view shows
constexpr int Repetitions = 9;          // runs of each benchmark, for the median

// ---- Operations ---------------------------------------------------------

// Fills the long table with six series of the largest native file's kinds (sine, cosine, damped
// wave, ramp, square, noise), computed cheaply, with X from the step 0.01; once per process,
// and again when a native benchmark has released it.
void FillLongTable() {
    if (LongTable.RowCount == RowCount)
        return;
    static float wave[WaveLength];
    for (int i = 0; i < WaveLength; ++i)
        wave[i] = float(std::sin(2 * M_PI * i / WaveLength));
    if (!StartLongTable(SeriesCount, RowCount))
        std::abort();
    uint32_t seed = 1;
    float row[SeriesCount];
    for (size_t i = 0; i < RowCount; ++i) {
        seed = seed * 1664525u + 1013904223u;
        const float noise = float(seed >> 8) / float(1 << 24) - 0.5f;
        const int phase = int(i % WaveLength);
        row[0] = 10 * wave[phase];
        row[1] = 8 * wave[(phase + WaveLength / 4) % WaveLength];
        row[2] = 50 * wave[(phase * 3) % WaveLength] * float(std::exp(-double(i % 400000) / 100000));
        row[3] = float(double(i) * 0.25 * XStep - 20);
        row[4] = (i / 50000) % 2 == 0 ? 12.0f : -12.0f;
        row[5] = noise * 4;
        if (!AppendLongTableRow(float(double(i) * XStep), row))
            std::abort();
    }
}

// Shows the long table in graphics mode with the viewer state at its start values and the full scale.
// Returns true when this call opened graphics, which the caller then closes.
bool StartLongTableViewer() {
    FillLongTable();
    ResetViewerState();
    if (!LongTableHeld() && (!FinishLongTable() || !ShowLongTable()))
        std::abort();
    std::strcpy(DataSet.PlotTitle, "Long table: six series of 10 million rows");
    std::strcpy(DataSet.XAxisTitle, "Sample");
    std::strcpy(DataSet.YAxisTitle, "Amplitude");
    const char* names[SeriesCount] = {"Sine", "Cosine", "Damped", "Ramp", "Square", "Noise"};
    for (int16_t s = 0; s < SeriesCount; ++s)
        std::strcpy(DataSet.SeriesTable[s].Name, names[s]);
    ComputeFullScale();
    if (GraphicsState.Open)
        return false;
    InitSEGraphics("", 0, 0);
    return true;
}

// Reports the memory of the loaded table against its raw floats.
void CountMemory(benchmark::State& state) {
    const double raw = double(RowCount) * sizeof(float) * (1 + SeriesCount);
    state.counters["RawBytes"] = raw;
    state.counters["HeldBytes"] = double(LongTableBytes());
    state.counters["HeldRatio"] = double(LongTableBytes()) / raw;
}

void BM_LongTableRedrawFullScale(benchmark::State& state) {
    const bool opened = StartLongTableViewer();
    for (auto _ : state)
        RedrawScreen();
    CountMemory(state);
    if (opened)
        ShutdownGraphics();
}

// A view of 0.1% of X in the middle of the table, the whole Y range.
void BM_LongTableRedrawNarrowView(benchmark::State& state) {
    const bool opened = StartLongTableViewer();
    const double span = double(ViewRange.FullXMax) - ViewRange.FullXMin;
    ViewRange.ViewXMin = float(ViewRange.FullXMin + span * 0.5);
    ViewRange.ViewXMax = float(ViewRange.FullXMin + span * (0.5 + ViewFraction));
    for (auto _ : state)
        RedrawScreen();
    if (opened)
        ShutdownGraphics();
}

// F9 from the narrow view just drawn: the full scale from the stored minima and maxima, then the redraw,
// which draws the full scale's reduced points kept from the first screen (the widest view).
void BM_LongTableFullScaleKey(benchmark::State& state) {
    const bool opened = StartLongTableViewer();
    const double span = double(ViewRange.FullXMax) - ViewRange.FullXMin;
    for (auto _ : state) {
        state.PauseTiming();
        // Two narrow views, so that the last views' reductions hold none of the full scale's: only the
        // widest view's, kept apart, stand for it.
        for (double at : {0.3, 0.5}) {
            ViewRange.ViewXMin = float(ViewRange.FullXMin + span * at);
            ViewRange.ViewXMax = float(ViewRange.FullXMin + span * (at + ViewFraction));
            RedrawScreen();
        }
        state.ResumeTiming();
        if (HandleCommandKey(KeyF9) == Redraw)
            RedrawScreen();
    }
    if (opened)
        ShutdownGraphics();
}

// Panning: a view of a tenth of X moved right by a tenth of itself at each key, every view new.
void BM_LongTablePanKey(benchmark::State& state) {
    const bool opened = StartLongTableViewer();
    ViewerState.Target = Center;
    const double span = double(ViewRange.FullXMax) - ViewRange.FullXMin;
    for (auto _ : state) {
        if (ViewRange.ViewXMax >= ViewRange.FullXMax * 0.999f) {
            state.PauseTiming();
            ViewRange.ViewXMin = ViewRange.FullXMin;
            ViewRange.ViewXMax = float(ViewRange.FullXMin + span * 0.1);
            state.ResumeTiming();
        }
        if (HandleCommandKey(KeyRight) == Redraw)
            RedrawScreen();
    }
    if (opened)
        ShutdownGraphics();
}

// Full scale from cold memory and a view not drawn before: before each redraw the caches are
// flushed by reading 64 MB, and the view's right edge moves by a hundred-thousandth of X in a round of
// ViewsCold edges, so the columns are found anew and no kept reduction stands.
void BM_LongTableRedrawFullScaleCold(benchmark::State& state) {
    constexpr int ViewsCold = 16;  // right edges taken in turn: more views than reductions are kept
    const bool opened = StartLongTableViewer();
    static std::vector<uint8_t> flush(size_t(64) << 20, 1);
    const double right = ViewRange.ViewXMax;
    const double step = (double(ViewRange.FullXMax) - ViewRange.FullXMin) * 1e-5;
    int view = 0;
    for (auto _ : state) {
        state.PauseTiming();
        unsigned sum = 0;
        for (size_t i = 0; i < flush.size(); i += 64)
            sum += flush[i]++;
        benchmark::DoNotOptimize(sum);
        ViewRange.ViewXMax = float(right - step * view);
        view = (view + 1) % ViewsCold;
        state.ResumeTiming();
        RedrawScreen();
    }
    if (opened)
        ShutdownGraphics();
}

// F9 after a series was switched off or on, caches flushed: the Y scale changes and the columns do not,
// so the reduced points of the full scale drawn first stand for it under the new Y scale.
void BM_LongTableSeriesSwitchedFullScaleCold(benchmark::State& state) {
    const bool opened = StartLongTableViewer();
    RedrawScreen();  // the first screen
    static std::vector<uint8_t> flush(size_t(64) << 20, 1);
    for (auto _ : state) {
        state.PauseTiming();
        unsigned sum = 0;
        for (size_t i = 0; i < flush.size(); i += 64)
            sum += flush[i]++;
        benchmark::DoNotOptimize(sum);
        HandleCommandKey(KeyF4);  // the ramp, which spans most of Y, off and on again in turn
        state.ResumeTiming();
        if (HandleCommandKey(KeyF9) == Redraw)
            RedrawScreen();
    }
    if (opened)
        ShutdownGraphics();
}

// The largest native file redrawn from cold memory likewise, for the cold figure's ratio.
void BM_RedrawLinesCold(benchmark::State& state) {
    ReleaseLongTable();
    ResetViewerState();
    std::string text = "Worst case\nSample\nAmplitude\nA,B,C,D,E,F\n16000,0.01\n";
    uint32_t seed = 1;
    char line[2048];  // room for six values of any size
    for (int i = 0; i < 16000; ++i) {
        seed = seed * 1664525u + 1013904223u;
        const double t = i * 0.01;
        std::snprintf(line, sizeof line, "%.6f,%.6f,%.6f,%.4f,%d,%.6f\n", 10 * std::sin(t), 8 * std::cos(t * 0.7),
                      50 * std::exp(-t / 40) * std::sin(t * 3), t * 0.25 - 20, (i / 500) % 2 ? -12 : 12,
                      double(seed >> 8) / double(1 << 24) * 4 - 2);
        text += line;
    }
    TextFile file;
    OpenTextBuffer(&file, text.data(), text.size());
    LoadDataFile(&file);
    const bool opened = !GraphicsState.Open;
    if (opened)
        InitSEGraphics("", 0, 0);
    static std::vector<uint8_t> flush(size_t(64) << 20, 1);
    for (auto _ : state) {
        state.PauseTiming();
        unsigned sum = 0;
        for (size_t i = 0; i < flush.size(); i += 64)
            sum += flush[i]++;
        benchmark::DoNotOptimize(sum);
        state.ResumeTiming();
        RedrawScreen();
    }
    if (opened)
        ShutdownGraphics();
    ReleaseDataSet();
}

// Lines and symbols at full scale: symbols at the reduced points.
void BM_LongTableRedrawBothGrid(benchmark::State& state) {
    const bool opened = StartLongTableViewer();
    ViewerState.Format = Both;
    ViewerState.GridOn = 1;
    for (auto _ : state)
        RedrawScreen();
    if (opened)
        ShutdownGraphics();
}

}  // namespace

BENCHMARK(BM_LongTableRedrawFullScale)->Unit(benchmark::kMillisecond)->Repetitions(Repetitions)->ReportAggregatesOnly(true);
BENCHMARK(BM_LongTableRedrawNarrowView)->Unit(benchmark::kMillisecond)->Repetitions(Repetitions)->ReportAggregatesOnly(true);
BENCHMARK(BM_LongTableFullScaleKey)->Unit(benchmark::kMillisecond)->Repetitions(Repetitions)->ReportAggregatesOnly(true);
BENCHMARK(BM_LongTablePanKey)->Unit(benchmark::kMillisecond)->Repetitions(Repetitions)->ReportAggregatesOnly(true);
BENCHMARK(BM_LongTableRedrawFullScaleCold)->Unit(benchmark::kMillisecond)->Repetitions(Repetitions)->ReportAggregatesOnly(true);
BENCHMARK(BM_LongTableSeriesSwitchedFullScaleCold)->Unit(benchmark::kMillisecond)->Repetitions(Repetitions)->ReportAggregatesOnly(true);
BENCHMARK(BM_RedrawLinesCold)->Unit(benchmark::kMillisecond)->Repetitions(Repetitions)->ReportAggregatesOnly(true);
BENCHMARK(BM_LongTableRedrawBothGrid)->Unit(benchmark::kMillisecond)->Repetitions(Repetitions)->ReportAggregatesOnly(true);
