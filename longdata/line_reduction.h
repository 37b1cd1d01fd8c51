// The reduced drawing of a long series whose X never decreases: per pixel
// column of the plot area its first, lowest, highest and last point, and the
// nearest point outside the plot area on each side, so that the line plot of
// these few points sets exactly the pixels of the line plot of all of them.
// Columns are those the line plot maps each X to, under the mapping of the
// plot area in force. Rests on the world mapping (graph/graph.h), the min/max
// pyramid (longdata/minmax_pyramid.h), the screen's size and the big arrays.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cmath>
#include <limits>
#include "longdata/extreme_cells.h"
#include "longdata/minmax_pyramid.h"
#include "platform/screen.h"

// ---- Constants ----------------------------------------------------------

constexpr size_t ReducedGap = SIZE_MAX;  // the index of a gap marker among reduced points
constexpr int LineReachColumns = 0;      // columns beyond the plot area a line still sets
constexpr int SymbolReachColumns = 16;   // columns beyond the plot area a symbol can still set
// Columns a reduction can find: those of the widest plot area the screen holds, and its edges.
constexpr size_t ReducedColumnsMax = size_t(ScreenWidth) + 1 + 2 * LineReachColumns;
// Entries reserved for the reduced points of one series: four a column, the two neighbours, and as
// many again for the pieces that gaps cut columns into; a series cut into more asks for more.
constexpr size_t ReducedPointsReserved = 8 * ReducedColumnsMax + 2;

// ---- Records ------------------------------------------------------------

// How X is mapped to the world before the plot area's mapping: as it is, or through LogWorldValue.
enum ReductionXScale : uint8_t { LinearXScale = 0, LogXScale = 1 };

// Points picked from a series, in the series' order; a gap marker (index ReducedGap, X and Y NaN) between
// two points that a gap of the series separates.
struct ReducedPoints {
    float* X;         // X of each picked point, Capacity entries, owned, null
    float* Y;         // Y likewise, null
    size_t* Index;    // index of each in the series, or ReducedGap, null
    size_t Count;     // entries in use, 0
    size_t Capacity;  // entries allocated, 0
    uint8_t Short;    // 1 when room for an entry could not be had: the entries then stand for nothing, 0
};

// The columns that the points of a series fall in under one mapping, kept for the next series
// with the same X: the pixel columns of X are found once a redraw, not once a series.
struct ColumnRuns {
    size_t First;           // first point whose column lies in the plot area, 0
    size_t End;             // one past the last such point, 0
    size_t* Starts;         // first point of each column that holds points, then End; owned, null
    size_t Count;           // columns that hold points, 0
    size_t Capacity;        // entries of Starts, 0
    const float* X;         // the X they were found for, null
    size_t PointCount;      // the number of those X, 0
    uint64_t Generation;    // the X's generation, 0: found for one series only, never used again
    double OriginX;         // the mapping they were found under: its origin, 0
    float ScaleX;           // and its scale, 0
    int16_t Width;          // its viewport width, pixels, 0
    uint8_t XScale = LinearXScale;  // the ReductionXScale they were found under, LinearXScale
};

// ---- Operations ---------------------------------------------------------

// The world value a log axis draws value at: log10 of it rounded to a float, NaN at or below zero.
// NOTE: the reduction and the drawing both map through this one function, so that a point falls in
// the column the reduction found it in.
inline float LogWorldValue(float value) {
    return value > 0.0f ? static_cast<float>(std::log10(static_cast<double>(value)))
                        : std::numeric_limits<float>::quiet_NaN();
}

// The device column the line plot draws x at under the current mapping, x mapped by scale (a
// ReductionXScale) first: the column every reduction finds a point in.
int ReductionColumn(float x, uint8_t scale);
// Fills out with the reduced points of the count points x, y under the current mapping (the plot area's,
// between EnterPlotArea and LeavePlotArea). x holds no gap and never decreases; pyramid is y's, and
// cells, when they stand for these rows under xGeneration, y's extreme cells over x (null: none).
// Returns false, out left empty, when the mapping does not map both axes in increasing order (a span
// beyond the float range) or lines are thick: the line picture then needs every point; and likewise
// when out or runs must grow beyond their room (only gaps make them) and the memory cannot be had.
// xGeneration names the content of x: a nonzero one that runs was found for, under the same mapping,
// lets its column runs stand; 0 finds them afresh. With xScale LogXScale each X is mapped through
// LogWorldValue first (X at or below zero then lies left of every column).
bool ReduceForLines(const float* x, const float* y, size_t count, const MinMaxPyramid& pyramid,
                    const ExtremeCells* cells, uint64_t xGeneration, ColumnRuns* runs, ReducedPoints* out,
                    uint8_t xScale = LinearXScale);
// The points first..end-1 of the count X (never decreasing, no gap) whose symbols can show in the
// plot area under the current mapping, X mapped by xScale first.
void FindSymbolRange(const float* x, size_t count, size_t* first, size_t* end, uint8_t xScale = LinearXScale);
// Gives out room for ReducedPointsReserved entries, and runs room for the columns of any plot area,
// so that a reduction of a series without gaps asks for no memory; false when it cannot be had.
bool ReserveReductionRoom(ReducedPoints* out, ColumnRuns* runs);
// Empties out, keeping its memory.
void ClearReducedPoints(ReducedPoints* out);
// Releases out's memory and empties it.
void ReleaseReducedPoints(ReducedPoints* out);
// Releases the memory of runs and empties them.
void ReleaseColumnRuns(ColumnRuns* runs);
