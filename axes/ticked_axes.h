// Axes, labels and grid of the current plot window at the ticks of a tick
// list (round, logarithmic or time ticks) instead of at whole steps from the
// axis crossing: the same axis line, tick lengths, label distances and grid
// as the stepped axes, only the positions differ. Rests on the plot window
// table, the world drawing primitives (graph/graph.h), the device's text
// output and the tick list (axes/tick_list.h).
#pragma once
#include "axes/tick_list.h"

// ---- Operations ---------------------------------------------------------

// Draws the X axis through the crossing and a tick below it at each tick of the list.
void DrawTickedHorizontalAxis(const TickList& ticks);
// Draws the Y axis through the crossing and a tick left of it at each tick of the list.
void DrawTickedVerticalAxis(const TickList& ticks);
// Writes each tick's label centred below the X axis, with its label tick.
void LabelTickedHorizontalAxis(const TickList& ticks);
// Writes each tick's label left of the Y axis, with its label tick.
void LabelTickedVerticalAxis(const TickList& ticks);
// Draws a vertical grid line at each X tick and a horizontal one at each Y tick, none on the axes.
void DrawTickedGridLines(const TickList& xTicks, const TickList& yTicks);
// The pixels of the current window's plot area across (X) or up (Y), at least 1.
int PlotAreaPixels(bool across);
