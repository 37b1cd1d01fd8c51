// The X bounds of the plot area's pixel columns for an engine to compare
// with: for each column the smallest X (a double, as the engine holds it)
// whose float, mapped as the line plot maps a point, falls in that column or
// right of it. A row then lies in column c exactly when Low[c] <= X < Low[c+1],
// and the engine needs no arithmetic of its own, so no row lands in a
// neighbouring column through its rounding. Rests on the world mapping in
// force (graph/graph.h) and the reduction's column of a point
// (longdata/line_reduction.h).
#pragma once
#include <cstdint>
#include <vector>

// ---- Records ------------------------------------------------------------

// The lower X bounds of a run of columns.
struct ColumnBoundsRecord {
    int FirstColumn = 0;      // the column of Low[0], pixels from the viewport's left edge, 0
    std::vector<double> Low;  // Low[k]: the smallest X at or right of column FirstColumn + k, empty
    uint8_t ToEnd = 0;        // 1 when a column asked has no bound: no X reaches it nor any after it, 0
    uint8_t TimeX = 0;        // 1 when X are whole microseconds of a time axis, drawn from Origin, 0
    int64_t Origin = 0;       // with TimeX: the time world X 0 stands for, microseconds, 0
};

// ---- Constants ----------------------------------------------------------

constexpr int64_t ExactMicrosMax = int64_t(1) << 53;  // microseconds a double holds exactly, either side of 1970

// ---- Operations ---------------------------------------------------------

// The float world X the drawing maps a time at: seconds from origin (microseconds), as the time
// axis writes its X.
float TimeWorldX(int64_t micros, int64_t origin);
// The world X the drawing maps an X of the engine at under bounds: its float, or for a time axis
// the seconds of its microseconds from the bounds' origin.
float WorldXOf(const ColumnBoundsRecord& bounds, double x);
// Fills out as FindColumnBounds does for a time axis: each bound the first whole microsecond (within
// ExactMicrosMax of 1970) whose TimeWorldX from origin maps to its column or right of it.
void FindTimeColumnBounds(int first, int end, int64_t origin, ColumnBoundsRecord* out);

// The smallest double whose float maps, under the current mapping and xScale (a ReductionXScale), to
// column or right of it, into bound; false when no finite double does.
bool FindColumnBound(int column, uint8_t xScale, double* bound);
// Fills out with the bounds of the columns first to end, both included (end's bound closes the column
// before it), stopping at the first column no X reaches (ToEnd then set).
void FindColumnBounds(int first, int end, uint8_t xScale, ColumnBoundsRecord* out);
