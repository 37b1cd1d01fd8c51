// The view of one axis as the zoom, pan, cursor and history commands move
// it: its two edges in the axis's own units (the data's on a linear axis,
// log10 of them on a log axis, microseconds from the full scale's start on a
// time axis, rows from it on an exact row-number axis), held within the limits the bound keys keep (the full scale, a
// non-empty extent) and no narrower than the axis's own type can tell apart
// from one pixel to the next, nor than the plot window maps; the screen pixel under a point of the view; and
// the whole view kept exactly for going back to it. Rests on the view range
// and data set (app/app.h), the log axes (app/log_axes.h), the time axis
// (app/time_axis.h), the row-number axis (app/row_number_axis.h) and the plot window of the screen (graph/).
#pragma once
#include <cstdint>
#include "app/app.h"

// ---- Records ------------------------------------------------------------

// The two axes of the view.
enum ViewAxis : uint8_t { ViewXAxis = 0, ViewYAxis = 1 };

// One axis's view or full scale in its own units. NOTE: long double holds every microsecond count
// of a time axis exactly, so that a time view is moved without a rounding of its own.
struct AxisSpan {
    long double Low;   // the left or bottom edge, axis units, 0
    long double High;  // the right or top edge, axis units, 0
};

// The whole view as the screen shows it, kept exactly: what going back restores.
struct ViewSnapshot {
    float ViewXMin, ViewXMax, ViewYMin, ViewYMax;  // ViewRange's view bounds, data units, 0
    int64_t TimeLow, TimeHigh;                     // a time axis's view edges, microseconds, 0
    uint8_t Log[2];                                // the axes' log flags then, 0
    uint8_t TimeShown;                             // 1 when X was a time axis then, 0
    double RowLow, RowHigh;                        // an exact row-number axis's view edges, rows, 0
    uint8_t RowShown;                              // 1 when X was an exact row-number axis then, 0
};

// ---- Operations ---------------------------------------------------------

// The view of the axis in its units.
AxisSpan ViewSpan(uint8_t axis);
// The full scale of the axis in its units.
AxisSpan FullSpan(uint8_t axis);
// The narrowest extent, in the axis's units, at which neighbouring pixels of the plot area still hold
// different values of the axis's own type (a float, a microsecond, or RowGapMin of a row) about span;
// a number view never narrower than the smallest world span the plot window maps (graph/graph.h).
long double SmallestExtent(uint8_t axis, const AxisSpan& span);
// Makes span the view of the axis: moved inside the full scale (the full scale when it is wider),
// widened about its middle to the smallest extent, never empty. Returns true when the view changed.
bool SetViewSpan(uint8_t axis, AxisSpan span);
// Zooms the axis by factor (below 1 zooms in) about anchor, which keeps its place in the plot area;
// no narrower than the smallest extent, no wider than the full scale. True when the view changed.
bool ZoomAxisAbout(uint8_t axis, long double anchor, long double factor);
// Sets the axis's view to from moved by shift units, kept inside the full scale with its extent.
bool PanAxisFrom(uint8_t axis, const AxisSpan& from, long double shift);
// The fractions of the plot area's width (from the left) and height (from the bottom) at screen pixel
// (x, y), as last drawn; false, nothing written, outside the plot area or before any drawing.
bool PlotAreaFractions(int x, int y, long double* across, long double* up);
// The axis position at fraction of span (0 its low edge, 1 its high edge).
long double SpanAt(const AxisSpan& span, long double fraction);
// The whole view now.
ViewSnapshot TakeViewSnapshot();
// True when two snapshots show the same view.
bool SameView(const ViewSnapshot& a, const ViewSnapshot& b);
// Makes the view the snapshot's, held within today's full scale; false, nothing changed, when the
// axes are no longer of the kinds they were then (a log axis switched, another time axis).
bool RestoreViewSnapshot(const ViewSnapshot& snapshot);
