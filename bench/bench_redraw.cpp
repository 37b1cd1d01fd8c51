// Benchmarks of the whole-screen redraw on the largest files: six series of
// 16000 points as lines, and as lines with symbols and the grid, against a
// baseline that draws the same polylines and symbol outlines with a plain
// clipped Bresenham into a byte buffer; and a file whose every segment spans
// the whole plot height. Rests on the viewer (app/), the graphics layer and
// the headless screen.
#include <benchmark/benchmark.h>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>
#include "app/app.h"
#include "longdata/long_table.h"
#include "graph/graph.h"
#include "platform/text_file.h"
#include "plot/plot.h"

// ---- Constants ----------------------------------------------------------

constexpr int PointCount = 16000;     // points of each series
constexpr int BufferWidth = 640;      // pixels of the baseline's buffer
constexpr int BufferHeight = 480;
// The plot area of the plot window on a 640x480 screen, absolute pixels.
constexpr int AreaLeft = 96, AreaTop = 43, AreaRight = 607, AreaBottom = 388;
constexpr int SymbolSize = 8;         // pixels, the symbol size of that plot area
constexpr int Repetitions = 9;        // runs of each benchmark, for the median

// ---- Records ------------------------------------------------------------

// A mapping of the displayed range onto the plot area.
struct BaselineScale {
    float OriginX, OriginY;  // world units at the plot area's left and bottom edges
    float ScaleX, ScaleY;    // pixels per world unit
};

// ---- State --------------------------------------------------------------

static uint8_t BaselineBuffer[BufferHeight][BufferWidth];

// ---- Operations ---------------------------------------------------------

// The largest file, as examples/make_worst_case.sh writes it: six series of 16000
// points with X from the step 0.01 (sine, cosine, damped, ramp, square, noise).
static std::string WorstCaseText() {
    std::string text = "Worst case: six series of 16000 points\nSample\nAmplitude\n"
                       "Sine,Cosine,Damped,Ramp,Square,Noise\n16000,0.01\n";
    long seed = 1;
    char line[2048];  // room for six values of any size
    for (int i = 0; i < PointCount; i++) {
        double t = i * 0.01;
        seed = (seed * 75 + 74) % 65537;
        double noise = static_cast<double>(seed) / 65537.0 - 0.5;
        int square = static_cast<long>(t / 5) % 2 == 0 ? 1 : -1;
        snprintf(line, sizeof line, "%.6f,%.6f,%.6f,%.4f,%d,%.6f\n", 10 * std::sin(t), 8 * std::cos(t * 0.7),
                 50 * std::exp(-t / 40) * std::sin(t * 3), t * 0.25 - 20, square * 12, noise * 4);
        text += line;
    }
    return text;
}

// Six series that jump between their smallest and largest value at every point.
static std::string FullHeightText() {
    std::string text = "Full height: every segment spans the plot\nSample\nValue\nA,B,C,D,E,F\n16000,1\n";
    for (int i = 0; i < PointCount; i++) {
        text += i % 2 == 0 ? "0,1000,0,1000,0,1000\n" : "1000,0,1000,0,1000,0\n";
    }
    return text;
}

// Loads a data text and enters graphics mode with the viewer state at its start values.
static void StartViewer(const std::string& text) {
    static bool graphicsOpen = false;
    if (graphicsOpen) {
        ShutdownGraphics();
        ReleaseDataSet();
    }
    ReleaseLongTable();  // a long table of another benchmark gives way to the file
    ResetViewerState();
    TextFile file;
    OpenTextBuffer(&file, text.data(), text.size());
    LoadDataFile(&file);
    InitSEGraphics("", 0, 0);
    graphicsOpen = true;
}

// Sets one pixel of the baseline buffer when it lies in the plot area.
static inline void BaselinePixel(int x, int y, uint8_t colour) {
    if (x >= AreaLeft && x <= AreaRight && y >= AreaTop && y <= AreaBottom) {
        BaselineBuffer[y][x] = colour;
    }
}

// A plain Bresenham line, every pixel clipped at the plot area.
static void BaselineLine(int x0, int y0, int x1, int y1, uint8_t colour) {
    int dx = std::abs(x1 - x0), sx = x0 < x1 ? 1 : -1;
    int dy = -std::abs(y1 - y0), sy = y0 < y1 ? 1 : -1;
    int error = dx + dy;
    for (;;) {
        BaselinePixel(x0, y0, colour);
        if (x0 == x1 && y0 == y1) {
            break;
        }
        int e2 = 2 * error;
        if (e2 >= dy) {
            error += dy;
            x0 += sx;
        }
        if (e2 <= dx) {
            error += dx;
            y0 += sy;
        }
    }
}

// The mapping of the displayed range onto the plot area.
static BaselineScale BaselineScaleOfView() {
    const ViewRangeRecord& v = ViewRange;
    return {v.ViewXMin, v.ViewYMin, (AreaRight - AreaLeft) / (v.ViewXMax - v.ViewXMin),
            (AreaBottom - AreaTop) / (v.ViewYMax - v.ViewYMin)};
}

// The pixel of a data point, rounded to nearest (the data lies inside the view, well within +-16384 pixels).
static inline void BaselineMap(const BaselineScale& m, float x, float y, int* px, int* py) {
    *px = AreaLeft + static_cast<int>((x - m.OriginX) * m.ScaleX + 16384.5f) - 16384;
    *py = AreaBottom - (static_cast<int>((y - m.OriginY) * m.ScaleY + 16384.5f) - 16384);
}

// The baseline: the visible series' polylines and symbol outlines, nothing else.
static void BaselineDraw(bool lines, bool symbols) {
    memset(BaselineBuffer, 0, sizeof BaselineBuffer);
    const BaselineScale m = BaselineScaleOfView();
    for (int16_t s = 0; s < DataSet.SeriesCount; s++) {
        const Series& series = DataSet.SeriesTable[s];
        uint8_t colour = static_cast<uint8_t>(series.Colour);
        if (lines) {
            int x0, y0;
            BaselineMap(m, DataSet.XValues[0], series.Values[0], &x0, &y0);
            for (int i = 1; i < DataSet.PointCount; i++) {
                int x1, y1;
                BaselineMap(m, DataSet.XValues[i], series.Values[i], &x1, &y1);
                BaselineLine(x0, y0, x1, y1, colour);
                x0 = x1;
                y0 = y1;
            }
        }
        if (symbols) {
            float stepsX[SymbolStepsMax], stepsY[SymbolStepsMax];
            int16_t stepCount = 0;
            BuildSymbolShape(stepsX, stepsY, s, &stepCount);
            for (int i = 0; i < DataSet.PointCount; i++) {
                int x, y;
                BaselineMap(m, DataSet.XValues[i], series.Values[i], &x, &y);
                x += static_cast<int>(SymbolSize * stepsX[0]);
                y -= static_cast<int>(SymbolSize * stepsY[0]);
                for (int16_t k = 1; k < stepCount; k++) {
                    int nx = x + static_cast<int>(SymbolSize * stepsX[k]);
                    int ny = y - static_cast<int>(SymbolSize * stepsY[k]);
                    BaselineLine(x, y, nx, ny, colour);
                    x = nx;
                    y = ny;
                }
            }
        }
    }
    benchmark::DoNotOptimize(BaselineBuffer);
}

static void BM_RedrawLines(benchmark::State& state) {
    StartViewer(WorstCaseText());
    for (auto _ : state) {
        RedrawScreen();
    }
}

static void BM_BaselineLines(benchmark::State& state) {
    StartViewer(WorstCaseText());
    for (auto _ : state) {
        BaselineDraw(true, false);
    }
}

static void BM_RedrawBothGrid(benchmark::State& state) {
    StartViewer(WorstCaseText());
    ViewerState.Format = Both;
    ViewerState.GridOn = 1;
    for (auto _ : state) {
        RedrawScreen();
    }
}

static void BM_BaselineBoth(benchmark::State& state) {
    StartViewer(WorstCaseText());
    for (auto _ : state) {
        BaselineDraw(true, true);
    }
}

// The part of a redraw that does not depend on the curves: every series switched off.
static void BM_RedrawNoSeries(benchmark::State& state) {
    StartViewer(WorstCaseText());
    for (int16_t s = 0; s < MaxSeries; s++) {
        DataSet.SeriesTable[s].Visible = 0;
    }
    ViewerState.GridOn = 1;
    for (auto _ : state) {
        RedrawScreen();
    }
}

// Every segment spans the whole plot height: the slowest redraw a file can ask for (target: 250 ms).
static void BM_RedrawFullHeightLines(benchmark::State& state) {
    StartViewer(FullHeightText());
    for (auto _ : state) {
        RedrawScreen();
    }
}

static void BM_RedrawFullHeightBothGrid(benchmark::State& state) {
    StartViewer(FullHeightText());
    ViewerState.Format = Both;
    ViewerState.GridOn = 1;
    for (auto _ : state) {
        RedrawScreen();
    }
}

static void BM_BaselineFullHeightLines(benchmark::State& state) {
    StartViewer(FullHeightText());
    for (auto _ : state) {
        BaselineDraw(true, false);
    }
}

BENCHMARK(BM_RedrawLines)->Unit(benchmark::kMillisecond)->Repetitions(Repetitions)->ReportAggregatesOnly(true);
BENCHMARK(BM_BaselineLines)->Unit(benchmark::kMillisecond)->Repetitions(Repetitions)->ReportAggregatesOnly(true);
BENCHMARK(BM_RedrawBothGrid)->Unit(benchmark::kMillisecond)->Repetitions(Repetitions)->ReportAggregatesOnly(true);
BENCHMARK(BM_BaselineBoth)->Unit(benchmark::kMillisecond)->Repetitions(Repetitions)->ReportAggregatesOnly(true);
BENCHMARK(BM_RedrawNoSeries)->Unit(benchmark::kMillisecond)->Repetitions(Repetitions)->ReportAggregatesOnly(true);
BENCHMARK(BM_RedrawFullHeightLines)->Unit(benchmark::kMillisecond)->Repetitions(Repetitions)->ReportAggregatesOnly(true);
BENCHMARK(BM_RedrawFullHeightBothGrid)->Unit(benchmark::kMillisecond)->Repetitions(Repetitions)->ReportAggregatesOnly(true);
BENCHMARK(BM_BaselineFullHeightLines)->Unit(benchmark::kMillisecond)->Repetitions(Repetitions)->ReportAggregatesOnly(true);
