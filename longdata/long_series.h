// A series of any length as the reduction and the long-series plots read it:
// its X and Y arrays, its point count, and what stands beside it (the Y
// pyramid, the order of X, the extreme cells). Rests on the pyramid and the
// extreme cells.
#pragma once
#include <cstddef>
#include <cstdint>
#include "longdata/extreme_cells.h"
#include "longdata/minmax_pyramid.h"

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
