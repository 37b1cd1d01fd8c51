// The arithmetic guess of an X's column and its correction by the bounds:
// the cells' candidates counted from the guesses of the distinct bounds
// themselves, since the guess never goes back as X grows. Rests on the
// column bounds.
#include "source/column_search.h"
#include <algorithm>
#include <cmath>

// ---- Operations ---------------------------------------------------------

// NOTE: a NaN guess (no X the filter lets through gives one) goes to cell 0.
int GuessCell(const ColumnSearchRecord& search, double x) {
    double cell = (x - search.Origin) * search.Scale;
    if (!(cell >= 0))
        cell = 0;
    if (cell > double(search.Cells - 1))
        cell = double(search.Cells - 1);
    return int(cell);
}

// The guess is monotone in X (a difference, a product by a positive scale, a clamp and a truncation,
// each never going back), so the X guessed into cell j lie between the distinct bounds guessed below
// j and those guessed at or below it: an X of cell j lies at or right of Distinct[i] for at most the
// bounds guessed at or below j, and at least those guessed below j, less the one it may sit on. The
// candidates of a cell are widened to its neighbours' so that a guess one cell off, however the
// engine rounded, still starts low enough and reaches far enough.
static int FillCandidates(ColumnSearchRecord* search) {
    const int cells = search->Cells;
    std::vector<int> below(size_t(cells) + 1, 0);  // below[j]: distinct bounds guessed below cell j
    for (double bound : search->Distinct)
        ++below[size_t(GuessCell(*search, bound)) + 1];
    for (int j = 0; j < cells; ++j)
        below[size_t(j) + 1] += below[size_t(j)];
    search->FirstCandidate.assign(size_t(cells), 0);
    int corrections = 0;
    for (int j = 0; j < cells; ++j) {
        const int first = std::max(0, below[size_t(std::max(j - 1, 0))] - 1);
        const int last = below[size_t(std::min(j + 2, cells))] - 1;
        search->FirstCandidate[size_t(j)] = first;
        corrections = std::max(corrections, last - first);
    }
    return corrections;
}

void MakeColumnSearch(const ColumnBoundsRecord& bounds, ColumnSearchRecord* search) {
    *search = ColumnSearchRecord{};
    const size_t columns = bounds.ToEnd ? bounds.Low.size() : bounds.Low.size() - 1;
    if (bounds.Low.empty() || columns == 0)
        return;
    ColumnSearchRecord made;
    for (size_t k = 0; k < columns; ++k) {
        if (!made.Distinct.empty() && made.Distinct.back() == bounds.Low[k]) {
            made.ColumnOfDistinct.back() = int(k);
            made.BoundOfBound.back() = int(k);
            continue;
        }
        made.Distinct.push_back(bounds.Low[k]);
        made.ColumnOfDistinct.push_back(int(k));
        made.BoundOfBound.push_back(int(k));
    }
    made.Origin = bounds.Low[0];
    const double end = bounds.Low[bounds.ToEnd ? columns - 1 : columns];
    for (int cells = int(columns) * CellsAColumn; cells <= MostCells; cells *= 4) {
        made.Cells = cells;
        made.Scale = double(cells) / (end - made.Origin);
        if (!(std::isfinite(made.Scale) && made.Scale > 0)) {
            made.Cells = 1;
            made.Scale = 0;
        }
        made.Corrections = FillCandidates(&made);
        if (made.Corrections <= MostCorrections) {
            *search = std::move(made);
            return;
        }
        if (made.Cells == 1)
            return;
    }
}

int SearchColumn(const ColumnSearchRecord& search, double x) {
    const int first = search.FirstCandidate[size_t(GuessCell(search, x))];
    int at = first;
    for (int k = 1; k <= search.Corrections; ++k) {
        const size_t next = size_t(first + k);
        if (next < search.Distinct.size() && x >= search.Distinct[next])
            ++at;
    }
    return search.ColumnOfDistinct[size_t(at)];
}
