// Gaps in a series: a point whose Y is missing, held as a NaN in the series
// array. Full scale passes over them, and a series of any length is drawn as
// runs of points between its gaps through the ordinary line and symbol plots,
// in pieces they take, so that no gap reaches the world mapping. Only tables
// make gaps; a native file has none. Rests on the curves (plot/plot.h).
#pragma once
#include <cstddef>
#include <cstdint>
#include <limits>

// ---- Constants ----------------------------------------------------------

constexpr float GapValue = std::numeric_limits<float>::quiet_NaN();  // the Y of a missing value
constexpr size_t PlotPieceMax = 16000;  // points the line and symbol plots take in one call

// ---- Operations ---------------------------------------------------------

// True when value is a gap (any NaN).
inline bool IsGap(float value) { return value != value; }

// True when at least one of the first count values is not a gap.
bool HasValue(const float* values, int16_t count);

// Finds the next run of values without a gap at or after *from: true with *from at its first point
// and *end one past its last, false (*from at count) when only gaps are left before count.
bool NextGapFreeRun(const float* y, size_t count, size_t* from, size_t* end);

// Finds the next run of points without a gap at or after from: its first index and its length.
// Returns false when no point at or after from has a value.
bool FindGapFreeRun(const float* y, int16_t count, int16_t from, int16_t* start, int16_t* length);

// PlotLines of each run of points between the gaps of y, in pieces of at most PlotPieceMax points
// that share their end points; without a gap and with at most PlotPieceMax points, one PlotLines of
// all points. A run of one point draws nothing visible, so no segment leads into or out of a gap.
void PlotLinesBetweenGaps(const float* x, const float* y, size_t count, int16_t colour, int16_t lineStyle);

// PlotSymbols of each run of points between the gaps of y, in pieces of at most PlotPieceMax points;
// without a gap and with at most PlotPieceMax points, one PlotSymbols of all points.
void PlotSymbolsBetweenGaps(const float* x, const float* y, size_t count, int16_t colour, int16_t symbolKind);
