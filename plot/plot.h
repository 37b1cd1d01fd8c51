// Curves and text in the current plot window: line plots, symbol plots and
// their figures, text in the window's 0..1000 text space, and the titles.
// Rests on the graphics layer (graph/graph.h).
#pragma once
#include <cstdint>

constexpr int SymbolStepsMax = 11;  // steps of the largest symbol figure

void PlotLines(const float* x, const float* y, int16_t n, int16_t colour, int16_t lineStyle);
void EnterPlotArea();
void LeavePlotArea();
void CopyFloats(const float* source, int16_t n, float* destination);

void PlotSymbols(const float* x, const float* y, int16_t n, int16_t colour, int16_t symbolKind);
void BuildSymbolShape(float stepsX[SymbolStepsMax], float stepsY[SymbolStepsMax], int16_t symbolKind,
                      int16_t* stepCount);

void DrawTextAt(float x, float y, const char* text, int16_t hjust, int16_t vjust);
void DrawWindowText(const char* text, int16_t titleKind);
void DrawHorizontalAxisTitle(const char* text, int16_t opposite);
void DrawVerticalAxisTitle(const char* text, int16_t opposite);
void DrawPlotTitle(const char* text);
