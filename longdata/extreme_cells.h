// The extreme cells of a long series: for every cell of 2048 rows, the blocks
// of the min/max pyramid's third level, its lowest and highest point with the
// X they stand at, side by side in one record, so that a column of a wide view
// takes the cells it spans in one sequential read and needs neither the places
// nor the X of their extremes from elsewhere. Rests on the pyramid
// (longdata/minmax_pyramid.h) and the big arrays.
#pragma once
#include <cstddef>
#include <cstdint>
#include "longdata/minmax_pyramid.h"

// ---- Constants ----------------------------------------------------------

constexpr int ExtremeCellLevel = 2;  // the pyramid level whose blocks the cells are
constexpr int ExtremeCellShift = PyramidBaseShift + PyramidFanShift * ExtremeCellLevel;
constexpr size_t ExtremeCellRows = size_t(1) << ExtremeCellShift;  // rows of a cell: 2048

// ---- Records ------------------------------------------------------------

// The lowest and highest point of one cell; both values NaN when the cell holds only gaps.
struct ExtremeCell {
    float Low, High;          // the lowest and highest Y that is no gap, NaN
    float LowX, HighX;        // the X of the points they stand at, 0
    uint32_t LowAt, HighAt;   // rows from the cell's first row to those points, 0
};

struct ExtremeCells {
    ExtremeCell* Cells;    // one a whole cell of the series, owned, null
    size_t CellCount;      // cells filled, 0
    size_t Capacity;       // cells allocated, 0
    size_t Count;          // rows of the series they were filled for, 0
    uint64_t Generation;   // the generation of the rows they were filled for, 0: they stand for nothing
};

// ---- Operations ---------------------------------------------------------

// Fills the cells of the count rows whose Y pyramid is pyramid and whose X is x, under the rows'
// generation; the cells wholly among the first unchanged rows, when they were filled for rows of
// the same X, are kept and only those after them filled. False when the memory cannot be had (the
// cells then stand for nothing).
bool FillExtremeCells(const float* x, const MinMaxPyramid& pyramid, uint64_t generation, size_t unchanged,
                      ExtremeCells* cells);
// True when the cells were filled for the count rows of this generation (never for generation 0).
bool ExtremeCellsStand(const ExtremeCells* cells, size_t count, uint64_t generation);
// Releases the cells' memory and empties them.
void ReleaseExtremeCells(ExtremeCells* cells);
