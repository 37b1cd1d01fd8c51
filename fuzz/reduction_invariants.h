// The invariants of the reduced drawing for the fuzzers: under the plot
// window's mapping as the last redraw left it, the reduced points of a series
// whose X never decreases are points of the series, in its order, never a gap,
// with a gap marker exactly where a gap of the series separates two of them.
// Rests on the line reduction (longdata/line_reduction.h), the pyramid and the plot area's frame.
#pragma once
#include <cmath>
#include <cstddef>
#include "longdata/line_reduction.h"
#include "longdata/minmax_pyramid.h"
#include "graph/graph.h"
#include "plot/plot.h"

// Null when the reduced points of the count points x, y at window 1's plot area keep the invariants;
// a series whose X decreases somewhere or is not finite is not reduced and passes.
inline const char* CheckReducedPoints(const float* x, const float* y, size_t count) {
    for (size_t i = 0; i < count; ++i) {
        if (!std::isfinite(x[i]) || (i > 0 && x[i] < x[i - 1]))
            return nullptr;
    }
    MinMaxPyramid pyramid{};
    if (!BuildMinMaxPyramid(y, count, &pyramid))
        return "no memory for the pyramid";
    ReducedPoints reduced{};
    ColumnRuns runs{};
    SelectWindow(1);
    EnterPlotArea();
    const bool done = ReduceForLines(x, y, count, pyramid, nullptr, 0, &runs, &reduced);
    LeavePlotArea();
    const char* failure = nullptr;
    size_t last = ReducedGap;
    bool markerSince = false;
    for (size_t k = 0; done && k < reduced.Count && !failure; ++k) {
        const size_t i = reduced.Index[k];
        if (i == ReducedGap) {
            if (!std::isnan(reduced.X[k]) || !std::isnan(reduced.Y[k]))
                failure = "a gap marker holds a value";
            markerSince = true;
            continue;
        }
        if (i >= count)
            failure = "a reduced point lies outside the data";
        else if (last != ReducedGap && i <= last)
            failure = "reduced points out of the series' order";
        else if (std::isnan(y[i]))
            failure = "a gap among the reduced points";
        else if (!(reduced.X[k] == x[i]) || !(reduced.Y[k] == y[i]))
            failure = "a reduced point is not the series' point";
        else if (last != ReducedGap) {
            bool gapBetween = false;
            for (size_t j = last + 1; j < i; ++j)
                gapBetween |= std::isnan(y[j]);
            if (gapBetween != markerSince)
                failure = "a gap marker missing or superfluous";
        }
        last = i;
        markerSince = false;
    }
    ReleaseReducedPoints(&reduced);
    ReleaseColumnRuns(&runs);
    ReleaseMinMaxPyramid(&pyramid);
    return failure;
}
