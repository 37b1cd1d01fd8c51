// Line and symbol plots of a series of any length: every point handed to the
// ordinary line and symbol plots (plot/plot.h) in runs between the gaps and in
// pieces they take, or, when X never decreases, only the reduced points that
// draw the same line picture (longdata/line_reduction.h). Rests on those two and
// on the plot area's frame.
#pragma once
#include <cstddef>
#include <cstdint>
#include "longdata/extreme_cells.h"
#include "longdata/minmax_pyramid.h"

// ---- Constants ----------------------------------------------------------

constexpr size_t PlotPieceMax = 16000;      // points the line and symbol plots take in one call
constexpr size_t SymbolsEveryPointMax = 16000;  // points near the plot area up to which every symbol is drawn

// ---- Records ------------------------------------------------------------

// A series as the long-series plots read it: point i is (X[i], Y[i]); a NaN Y is a gap.
struct LongSeries {
    const float* X;                // X of each point, Count entries, null
    const float* Y;                // Y of each point, Count entries, null
    size_t Count;                  // points, 0
    const MinMaxPyramid* Pyramid;  // Y's pyramid, null when there is none
    uint8_t XOrdered;              // 1 when X holds no gap and never decreases, 0
    uint64_t XGeneration;          // names what X holds, new with every change; 0 for unnamed X, 0
    const ExtremeCells* Cells = nullptr;  // Y's extreme cells over X, standing when filled under XGeneration; null
};

// ---- Operations ---------------------------------------------------------

// Draws the series as PlotLines draws a polyline, broken at its gaps; with X ordered, a pyramid, a
// solid thin line, through its reduced points at the current window's plot area, else through every point.
void PlotLongSeriesLines(const LongSeries& series, int16_t colour, int16_t lineStyle);
// Marks the series' points as PlotSymbols does, gaps passed over; with X ordered and a pyramid,
// every point near the plot area when there are at most SymbolsEveryPointMax, else the reduced points.
void PlotLongSeriesSymbols(const LongSeries& series, int16_t colour, int16_t symbolKind);
// Draws every point: PlotLines of each run between the gaps, in pieces that share their end points.
void PlotEveryLine(const float* x, const float* y, size_t count, int16_t colour, int16_t lineStyle);
// Marks every point that is no gap: PlotSymbols of each run between the gaps, in pieces.
void PlotEverySymbol(const float* x, const float* y, size_t count, int16_t colour, int16_t symbolKind);
// Reserves the memory the reduced points of the plots are kept in, so that drawing a series without
// gaps asks for none; false when it cannot be had.
bool ReserveLongSeriesPlotMemory();
// Releases the memory the reduced points of the last plots are kept in.
void ReleaseLongSeriesPlotMemory();
