// The column of an X found by arithmetic and then corrected by comparisons
// with the bounds, for an engine whose deep trees of comparisons cost more to
// plan than to run: X is guessed into one of many equal cells of the view by
// the IEEE arithmetic every engine does alike, and each cell names the first
// distinct bound an X in it (or in a neighbouring cell) can lie at or right
// of; a few comparisons with the next bounds then give the bound's column
// exactly. The guess only chooses where to start comparing: no X lands in
// another column than the bounds give it, however the arithmetic rounds.
// Rests on the column bounds (source/column_bounds.h).
#pragma once
#include <cstdint>
#include <vector>
#include "source/column_bounds.h"

// ---- Constants ----------------------------------------------------------

constexpr int MostCorrections = 6;      // comparisons after the guess beyond which the search is not made
constexpr int CellsAColumn = 4;         // cells first tried for each column
constexpr int MostCells = 1 << 14;      // the most cells tried

// ---- Records ------------------------------------------------------------

// How the column of an X in [Low[0], the last bound) is found among the bounds' columns.
struct ColumnSearchRecord {
    double Origin = 0;                 // X of cell 0's left edge: the first bound, 0
    double Scale = 0;                  // cells a unit of X, 0
    int Cells = 0;                     // cells, 0: no search (the bounds need more corrections)
    int Corrections = 0;               // comparisons after the guess, 0
    std::vector<int> BoundOfBound;     // Distinct[i]'s index in the bounds' Low, empty
    std::vector<double> Distinct;      // the bounds' distinct values, ascending, empty
    std::vector<int> ColumnOfDistinct; // the column (from FirstColumn) of X at or right of Distinct[i] and left of the next, empty
    std::vector<int> FirstCandidate;   // per cell, the lowest index into Distinct an X guessed there can lie at, empty
};

// ---- Operations ---------------------------------------------------------

// The cell X is guessed into: (X - Origin) * Scale in doubles, clamped to [0, Cells - 1] and
// truncated; the engine's SQL does exactly these steps.
int GuessCell(const ColumnSearchRecord& search, double x);
// Makes the search for the columns of bounds (their first columns bounds, ToEnd's open last one
// included): Cells stays 0 when no number of cells up to MostCells gets by with MostCorrections.
void MakeColumnSearch(const ColumnBoundsRecord& bounds, ColumnSearchRecord* search);
// The column (from bounds.FirstColumn) of x >= Low[0] as the search finds it: the guess, then the
// corrections, as the engine's SQL does them.
int SearchColumn(const ColumnSearchRecord& search, double x);
