// Line and symbol plots of a series of any length: every point handed to the
// ordinary line and symbol plots in runs between the gaps and in pieces they
// take (app/series_gaps.h), or, when X never decreases, only the reduced
// points that draw the same line picture (longdata/line_reduction.h), kept
// from one redraw to the next in room the viewer reserves. Rests on those two
// and on the plot area's frame.
#pragma once
#include <cstddef>
#include <cstdint>
#include "app/series_gaps.h"
#include "longdata/long_series.h"

struct ReducedPoints;

// ---- Constants ----------------------------------------------------------

constexpr size_t SymbolsEveryPointMax = 16000;  // points near the plot area up to which every symbol is drawn

// ---- Operations ---------------------------------------------------------

// Draws the series as PlotLines draws a polyline, broken at its gaps; with X ordered, a pyramid, a
// solid thin line, through its reduced points at the current window's plot area, else through every point.
void PlotLongSeriesLines(const LongSeries& series, int16_t colour, int16_t lineStyle);
// Marks the series' points as PlotSymbols does, gaps passed over; with X ordered and a pyramid,
// every point near the plot area when there are at most SymbolsEveryPointMax, else the reduced points.
void PlotLongSeriesSymbols(const LongSeries& series, int16_t colour, int16_t symbolKind);
// True when the series may be reduced: X ordered and a pyramid of its points.
bool CanReduce(const LongSeries& series);
// The reduced points of the series at the current window's plot area with X mapped by xScale (a
// ReductionXScale), found now or kept from before; null when every point is needed. The line and
// the symbols of one series share them.
const ReducedPoints* ReduceAtPlotArea(const LongSeries& series, uint8_t xScale);
// Reserves the memory the reduced points of the plots are kept in, so that drawing a series without
// gaps asks for none; false when it cannot be had.
bool ReserveLongSeriesPlotMemory();
// Releases the memory the reduced points of the last plots are kept in.
void ReleaseLongSeriesPlotMemory();
