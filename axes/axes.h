// Axes, tick labels and grid of the current plot window. Rests on the plot
// window table and the world drawing primitives (graph/graph.h).
#pragma once
#include <cstdint>

constexpr int LabelTextSize = 32;  // bytes of a label buffer, terminating zero included
constexpr int32_t MaxPassPositions = 10000;  // positions one tick, label or grid pass visits at most

// Whether a pass can walk from crossing by step: a positive, finite step and a finite crossing.
bool IsWalkableStep(float step, float crossing);

void DrawHorizontalAxis(float step, int16_t side);
void DrawVerticalAxis(float step, int16_t side);

void LabelHorizontalAxis(int16_t interval, int16_t side);
void LabelVerticalAxis(int16_t interval, int16_t side);
void DrawHorizontalTickLabel(float x, float y, float value, int16_t side);
void DrawVerticalTickLabel(float x, float y, float value, int16_t side);
void FormatTickValue(float value, float rangeLow, float rangeHigh, float step, char text[LabelTextSize]);
int16_t DecimalExponent(float v);
float ClampedLog10(float v);

void DrawGridLines(int16_t interval);
void DrawVerticalGridLines(int16_t interval);
void DrawHorizontalGridLines(int16_t interval);
