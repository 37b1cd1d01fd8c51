// Speed of the device's lines: lineto over long lines clipped to the plot area
// and over a curve of many short lines, each against a plain Bresenham that
// tests every pixel against the clip rectangle and writes into a byte buffer.
#include <benchmark/benchmark.h>

#include "platform/device.h"
#include "platform/headless.h"
#include "platform/screen.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <random>
#include <vector>

namespace {

// ---- Constants ----------------------------------------------------------

constexpr int PlotLeft = 151, PlotTop = 94, PlotRight = 549, PlotBottom = 385;  // the plot area of window 1

// ---- Records ------------------------------------------------------------

// One line from X0, Y0 to X1, Y1, viewport pixels.
struct Segment {
    int16_t X0, Y0, X1, Y1;
};

// ---- Operations ---------------------------------------------------------

// Long lines with ends anywhere in 16 bits, most crossing the plot area.
std::vector<Segment> LongLines() {
    std::mt19937 random(1);
    std::uniform_int_distribution<int> far(-32768, 32767), near(-100, 500);
    std::vector<Segment> lines;
    for (int i = 0; i < 256; ++i) {
        if (i % 2)
            lines.push_back({int16_t(far(random)), int16_t(near(random)), int16_t(far(random)), int16_t(near(random))});
        else
            lines.push_back({int16_t(near(random)), int16_t(far(random)), int16_t(near(random)), int16_t(far(random))});
    }
    return lines;
}

// Long lines wholly inside the plot area, as axes, grid lines and sparse curves are.
std::vector<Segment> VisibleLines() {
    std::mt19937 random(3);
    std::uniform_int_distribution<int> xs(0, PlotRight - PlotLeft), ys(0, PlotBottom - PlotTop);
    std::vector<Segment> lines;
    for (int i = 0; i < 256; ++i)
        lines.push_back({int16_t(xs(random)), int16_t(ys(random)), int16_t(xs(random)), int16_t(ys(random))});
    return lines;
}

// A curve of 16000 points across the plot area: lines of a few pixels.
std::vector<Segment> CurveLines() {
    std::mt19937 random(2);
    std::uniform_int_distribution<int> jitter(-3, 3);
    std::vector<Segment> lines;
    int x = 0, y = 150;
    for (int i = 0; i < 16000; ++i) {
        int nx = i * (PlotRight - PlotLeft) / 16000, ny = std::clamp(y + jitter(random), -5, 300);
        lines.push_back({int16_t(x), int16_t(y), int16_t(nx), int16_t(ny)});
        x = nx, y = ny;
    }
    return lines;
}

// The plain clipped Bresenham: every pixel of the whole line, each tested against the clip.
void PlainClippedLine(uint8_t* buffer, int x0, int y0, int x1, int y1, uint8_t colour) {
    int dx = std::abs(x1 - x0), sx = x0 < x1 ? 1 : -1;
    int dy = -std::abs(y1 - y0), sy = y0 < y1 ? 1 : -1;
    int error = dx + dy;
    for (;;) {
        if (x0 >= PlotLeft && x0 <= PlotRight && y0 >= PlotTop && y0 <= PlotBottom)
            buffer[y0 * ScreenWidth + x0] = colour;
        if (x0 == x1 && y0 == y1)
            break;
        int doubled = 2 * error;
        if (doubled >= dy) {
            error += dy;
            x0 += sx;
        }
        if (doubled <= dx) {
            error += dx;
            y0 += sy;
        }
    }
}

// Starts the device with the plot area of window 1 as the viewport.
void StartDevice() {
    int16_t driver = DETECT, mode = 0;
    initgraph(&driver, &mode, "");
    setviewport(PlotLeft, PlotTop, PlotRight, PlotBottom, 1);
}

// The lines as the device draws them: moveto and lineto for each.
void DeviceLines(benchmark::State& state, const std::vector<Segment>& lines) {
    StartDevice();
    for (auto _ : state) {
        for (const Segment& s : lines) {
            moveto(s.X0, s.Y0);
            lineto(s.X1, s.Y1);
        }
        benchmark::DoNotOptimize(Graphics.Pixels[200][300]);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(lines.size()));
}

// The curve as the viewer draws it: one moveto, then lineto from point to point.
void DevicePolyline(benchmark::State& state, const std::vector<Segment>& lines) {
    StartDevice();
    for (auto _ : state) {
        moveto(lines[0].X0, lines[0].Y0);
        for (const Segment& s : lines)
            lineto(s.X1, s.Y1);
        benchmark::DoNotOptimize(Graphics.Pixels[200][300]);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(lines.size()));
}

// The lines as the plain clipped Bresenham draws them into a byte buffer.
void PlainLines(benchmark::State& state, const std::vector<Segment>& lines) {
    static uint8_t buffer[ScreenHeight * ScreenWidth];
    for (auto _ : state) {
        for (const Segment& s : lines)
            PlainClippedLine(buffer, PlotLeft + s.X0, PlotTop + s.Y0, PlotLeft + s.X1, PlotTop + s.Y1, 15);
        benchmark::DoNotOptimize(buffer[200 * ScreenWidth + 300]);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(lines.size()));
}

void BM_DeviceLongClippedLines(benchmark::State& state) { DeviceLines(state, LongLines()); }
void BM_PlainLongClippedLines(benchmark::State& state) { PlainLines(state, LongLines()); }
void BM_DeviceLongVisibleLines(benchmark::State& state) { DeviceLines(state, VisibleLines()); }
void BM_PlainLongVisibleLines(benchmark::State& state) { PlainLines(state, VisibleLines()); }
void BM_DeviceShortCurveLines(benchmark::State& state) { DeviceLines(state, CurveLines()); }
void BM_DeviceShortCurvePolyline(benchmark::State& state) { DevicePolyline(state, CurveLines()); }
void BM_PlainShortCurveLines(benchmark::State& state) { PlainLines(state, CurveLines()); }

BENCHMARK(BM_DeviceLongClippedLines);
BENCHMARK(BM_PlainLongClippedLines);
BENCHMARK(BM_DeviceLongVisibleLines);
BENCHMARK(BM_PlainLongVisibleLines);
BENCHMARK(BM_DeviceShortCurveLines);
BENCHMARK(BM_DeviceShortCurvePolyline);
BENCHMARK(BM_PlainShortCurveLines);

}  // namespace
