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
};

// ---- Operations ---------------------------------------------------------

// The smallest double whose float maps, under the current mapping and xScale (a ReductionXScale), to
// column or right of it, into bound; false when no finite double does.
bool FindColumnBound(int column, uint8_t xScale, double* bound);
// Fills out with the bounds of the columns first to end, both included (end's bound closes the column
// before it), stopping at the first column no X reaches (ToEnd then set).
void FindColumnBounds(int first, int end, uint8_t xScale, ColumnBoundsRecord* out);
