// Axes, tick labels and grid of the current plot window. Rests on the plot
// window table and the world drawing primitives (graph/graph.h).
#pragma once
#include <cstdint>

// ---- Constants ----------------------------------------------------------

constexpr int LabelTextSize = 32;  // bytes of a label buffer, terminating zero included
constexpr int32_t MaxPassPositions = 10000;  // positions one tick, label or grid pass visits at most

// ---- Operations ---------------------------------------------------------

// Whether a pass can walk from crossing by step: a positive, finite step and a finite crossing.
bool IsWalkableStep(float step, float crossing);

// Draws the X axis through the crossing and its ticks, below it or (side 1) above it.
void DrawHorizontalAxis(float step, int16_t side);
// Draws the Y axis through the crossing and its ticks, left of it or (side 1) right of it.
void DrawVerticalAxis(float step, int16_t side);

// Writes the X labels at every interval-th tick position, below the axis (side 0) or above it.
void LabelHorizontalAxis(int16_t interval, int16_t side);
// Writes the Y labels at every interval-th tick position, left of the axis (side 0) or right of it.
void LabelVerticalAxis(int16_t interval, int16_t side);
// Writes one X label: the label tick (unless side 2) and the value's text at its end.
void DrawHorizontalTickLabel(float x, float y, float value, int16_t side);
// Writes one Y label: the label tick (unless side 2) and the value's text beyond it.
void DrawVerticalTickLabel(float x, float y, float value, int16_t side);
// Writes value as label text: the form from the decade of the range's larger end, the decimals from the step.
void FormatTickValue(float value, float rangeLow, float rangeHigh, float step, char text[LabelTextSize]);
// The decade of v: floor of the base-10 logarithm of |v|, -16 for magnitudes below 1e-16 (0 and NaN too).
int16_t DecimalExponent(float v);
// Base-10 logarithm of v rounded to single precision, v taken as at least 1e-16 (single precision).
float ClampedLog10(float v);

// Draws vertical and then horizontal grid lines at every interval-th tick position.
void DrawGridLines(int16_t interval);
// Draws the vertical lines from y1 to y2, none through the crossing; stores the grid step in LabelStepX.
void DrawVerticalGridLines(int16_t interval);
// Draws the horizontal lines from x1 to x2, none through the crossing; stores the grid step in LabelStepY.
void DrawHorizontalGridLines(int16_t interval);
