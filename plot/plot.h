// Curves and text in the current plot window: line plots, symbol plots and
// their figures, text in the window's 0..1000 text space, and the titles.
// Rests on the graphics layer (graph/graph.h).
#pragma once
#include <cstdint>

// ---- Constants ----------------------------------------------------------

constexpr int SymbolStepsMax = 11;  // steps of the largest symbol figure

// ---- Operations ---------------------------------------------------------

// Draws the series as a polyline in the given colour and line style, clipped at the plot area.
void PlotLines(const float* x, const float* y, int16_t n, int16_t colour, int16_t lineStyle);
// Saves the current window's world rectangles and maps its PlotWorld onto its PlotArea as the device viewport.
void EnterPlotArea();
// Writes the saved world rectangles back and makes the device viewport and mapping the window's again.
void LeavePlotArea();
// Copies n floats from source to destination in ascending order; a count of 0 or less copies nothing.
void CopyFloats(const float* source, int16_t n, float* destination);

// Marks every point of the series with the figure of symbolKind in the given colour, clipped at the plot area.
void PlotSymbols(const float* x, const float* y, int16_t n, int16_t colour, int16_t symbolKind);
// Fills the outline of the figure of symbolKind in symbol-size units and its step count.
void BuildSymbolShape(float stepsX[SymbolStepsMax], float stepsY[SymbolStepsMax], int16_t symbolKind,
                      int16_t* stepCount);

// Writes text at (x, y) of the text space with the given justification.
void DrawTextAt(float x, float y, const char* text, int16_t hjust, int16_t vjust);
// Writes a title at the place of titleKind 0 to 4 in its direction; any other kind draws nothing.
void DrawWindowText(const char* text, int16_t titleKind);
// Writes the horizontal axis title below the plot area, or above it when opposite is non-zero.
void DrawHorizontalAxisTitle(const char* text, int16_t opposite);
// Writes the vertical axis title at the left of the plot area, or at its right when opposite is non-zero.
void DrawVerticalAxisTitle(const char* text, int16_t opposite);
// Writes the plot title hanging from the top of the window.
void DrawPlotTitle(const char* text);
