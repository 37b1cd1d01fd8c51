// The columns' X bounds: a search over the doubles in their order for the
// first whose float the line plot maps to a column. Rests on the world
// mapping and the reduction's column of a point.
#include "source/column_bounds.h"
#include <bit>
#include <cfloat>
#include "longdata/line_reduction.h"

// ---- Operations ---------------------------------------------------------

// A double's place among all doubles as a signed integer: the order of the doubles is the order of
// their places (-0 just below +0).
static int64_t PlaceOf(double value) {
    const int64_t bits = std::bit_cast<int64_t>(value);
    return bits >= 0 ? bits : int64_t(uint64_t(INT64_MIN) - uint64_t(bits) - 1);
}

// The double at a place PlaceOf gives.
static double DoubleAt(int64_t place) {
    const int64_t bits = place >= 0 ? place : int64_t(uint64_t(INT64_MIN) - uint64_t(place) - 1);
    return std::bit_cast<double>(bits);
}

// True when x, as the drawing holds it (a float), maps to column or right of it.
// NOTE: the drawing converts each row's X to a float before mapping it, so the bound is a bound on
// the double whose float maps there: the rounding to float is part of the search.
static bool ReachesColumn(double x, int column, uint8_t xScale) {
    return ReductionColumn(static_cast<float>(x), xScale) >= column;
}

// The column is monotone in X (the mapping and both roundings never go back), so the places of the
// doubles that reach it are an upper run of all places, found by halving.
bool FindColumnBound(int column, uint8_t xScale, double* bound) {
    int64_t low = PlaceOf(-DBL_MAX), high = PlaceOf(DBL_MAX);
    if (!ReachesColumn(DBL_MAX, column, xScale))
        return false;
    if (ReachesColumn(-DBL_MAX, column, xScale)) {
        *bound = -DBL_MAX;
        return true;
    }
    // low never reaches the column, high does.
    while (uint64_t(high) - uint64_t(low) > 1) {
        const int64_t middle = int64_t(uint64_t(low) + (uint64_t(high) - uint64_t(low)) / 2);
        if (ReachesColumn(DoubleAt(middle), column, xScale))
            high = middle;
        else
            low = middle;
    }
    *bound = DoubleAt(high);
    return true;
}

void FindColumnBounds(int first, int end, uint8_t xScale, ColumnBoundsRecord* out) {
    out->FirstColumn = first;
    out->Low.clear();
    out->ToEnd = 0;
    out->TimeX = 0;
    for (int column = first; column <= end; ++column) {
        double bound = 0;
        if (!FindColumnBound(column, xScale, &bound)) {
            out->ToEnd = 1;
            return;
        }
        out->Low.push_back(bound);
    }
}

// NOTE: the time axis's own arithmetic (SecondsFromViewLow, app/time_axis.cpp): the difference exact
// in 64 bits, rounded once to a double and once to a float; a test holds the two alike.
float TimeWorldX(int64_t micros, int64_t origin) {
    return static_cast<float>(static_cast<double>(micros - origin) / 1e6);
}

float WorldXOf(const ColumnBoundsRecord& bounds, double x) {
    return bounds.TimeX ? TimeWorldX(static_cast<int64_t>(x), bounds.Origin) : static_cast<float>(x);
}

void FindTimeColumnBounds(int first, int end, int64_t origin, ColumnBoundsRecord* out) {
    out->FirstColumn = first;
    out->Low.clear();
    out->ToEnd = 0;
    out->TimeX = 1;
    out->Origin = origin;
    for (int column = first; column <= end; ++column) {
        int64_t low = -ExactMicrosMax, high = ExactMicrosMax;
        if (ReductionColumn(TimeWorldX(high, origin), LinearXScale) < column) {
            out->ToEnd = 1;
            return;
        }
        if (ReductionColumn(TimeWorldX(low, origin), LinearXScale) >= column) {
            out->Low.push_back(double(low));
            continue;
        }
        // low never reaches the column, high does.
        while (high - low > 1) {
            const int64_t middle = low + (high - low) / 2;
            if (ReductionColumn(TimeWorldX(middle, origin), LinearXScale) >= column)
                high = middle;
            else
                low = middle;
        }
        out->Low.push_back(double(high));
    }
}
