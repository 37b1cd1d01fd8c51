// The extreme cells of a long series: each cell's values and places taken from
// the pyramid's level of 2048-row blocks and the X looked up once, when the
// rows are loaded or appended, rather than at every new view. Rests on the
// pyramid and the big arrays.
#include "longdata/extreme_cells.h"
#include "longdata/big_arrays.h"

// ---- Operations ---------------------------------------------------------

bool FillExtremeCells(const float* x, const MinMaxPyramid& pyramid, uint64_t generation, size_t unchanged,
                      ExtremeCells* cells) {
    // A slid pyramid's blocks do not start at the rows' first: its cells would not either, so there are none.
    if (pyramid.Origin != 0) {
        cells->Generation = 0;
        return true;
    }
    const size_t wanted = pyramid.LevelCount > ExtremeCellLevel ? pyramid.BlockCount[ExtremeCellLevel] : 0;
    size_t keep = cells->Generation != 0 && cells->Count >= unchanged ? unchanged >> ExtremeCellShift : 0;
    keep = keep < cells->CellCount ? keep : cells->CellCount;
    cells->Generation = 0;
    if (wanted > cells->Capacity) {
        // Room for half as many again, so that rows appended one update at a time seldom move them.
        const size_t capacity = wanted + wanted / 2;
        void* moved = BigRealloc(cells->Cells, cells->Capacity * sizeof(ExtremeCell), capacity * sizeof(ExtremeCell));
        if (!moved) {
            ReleaseExtremeCells(cells);
            return false;
        }
        cells->Cells = static_cast<ExtremeCell*>(moved);
        cells->Capacity = capacity;
    }
    for (size_t c = keep; c < wanted; ++c) {
        const PyramidRange& range = pyramid.Ranges[ExtremeCellLevel][c];
        const PyramidPlaces& places = pyramid.Places[ExtremeCellLevel][c];
        const size_t first = c << ExtremeCellShift;
        const bool gapsOnly = range.Min != range.Min;
        cells->Cells[c] = ExtremeCell{range.Min, range.Max, gapsOnly ? 0.0f : x[first + places.MinAt],
                                      gapsOnly ? 0.0f : x[first + places.MaxAt], places.MinAt, places.MaxAt};
    }
    cells->CellCount = wanted;
    cells->Count = pyramid.Count;
    cells->Generation = generation;
    return true;
}

bool ExtremeCellsStand(const ExtremeCells* cells, size_t count, uint64_t generation) {
    return cells && generation != 0 && cells->Generation == generation && cells->Count == count;
}

void ReleaseExtremeCells(ExtremeCells* cells) {
    BigFree(cells->Cells, cells->Capacity * sizeof(ExtremeCell));
    *cells = ExtremeCells{};
}
