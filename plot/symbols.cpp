// Symbol plots: one outline figure at each point of a series, sized to the
// plot area of the current window and clipped there, and the six figures as
// outlines in symbol-size units. Rests on the line plots' frame (plot/lines.cpp),
// the graphics layer (graph/graph.h) and the device's colour (platform/device.h).
#include "plot/plot.h"

#include <cmath>
#include <cstdlib>

#include "graph/graph.h"
#include "platform/device.h"

// ---- Constants ----------------------------------------------------------

// Part of the plot area's larger pixel extent that a symbol spans.
constexpr double SymbolSizeFraction = 0.015;

// ---- Records ------------------------------------------------------------

// Steps of one figure: a move from the data point, then lines, Y upwards.
struct SymbolFigure {
    int16_t StepCount;                  // steps used, 4 to 11
    float StepsX[SymbolStepsMax];       // symbol-size units, right positive
    float StepsY[SymbolStepsMax];       // symbol-size units, up positive
};

// ---- State --------------------------------------------------------------

// The figures by kind 0 to 5: square, triangle, diamond, diagonal cross, plus sign, star.
static const SymbolFigure SymbolFigures[6] = {
    {5, {-0.5f, 0, 1, 0, -1}, {-0.5f, 1, 0, -1, 0}},
    {4, {-0.5f, 0.5f, 0.5f, -1}, {-0.5f, 1, -1, 0}},
    {5, {0, -0.5f, 0.5f, 0.5f, -0.5f}, {-0.5f, 0.5f, 0.5f, -0.5f, -0.5f}},
    {5, {-0.5f, 1, -0.5f, -0.5f, 1}, {-0.5f, 1, -0.5f, 0.5f, -1}},
    {5, {0, 0, 0, -0.5f, 1}, {-0.5f, 1, -0.5f, 0, 0}},
    {11, {0, 0, 0, -0.5f, 1, -0.5f, -0.5f, 1, -0.5f, 0.5f, -1},
     {-0.5f, 1, -0.5f, 0, 0, 0, 0.5f, -1, 0.5f, 0.5f, -1}},
};

// ---- Operations ---------------------------------------------------------

// Marks every point of the series with the figure of symbolKind in the given
// colour, clipped at the plot area; the colour is restored, the line style is the one in force.
void PlotSymbols(const float* x, const float* y, int16_t n, int16_t colour, int16_t symbolKind) {
    float stepsX[SymbolStepsMax];
    float stepsY[SymbolStepsMax];
    int16_t stepCount = 0;
    BuildSymbolShape(stepsX, stepsY, symbolKind, &stepCount);

    const int16_t colourBefore = getcolor();
    setcolor(colour);

    float* xCopy = AllocFloatArray(n);
    RequireMemory(xCopy);
    float* yCopy = AllocFloatArray(n);
    RequireMemory(yCopy);
    CopyFloats(x, n, xCopy);
    CopyFloats(y, n, yCopy);

    EnterPlotArea();

    const PixelRect area = WindowTable[CurrentWindowIndex].PlotArea;
    const float a = std::abs(area.Right - area.Left) * SymbolSizeFraction;
    const float b = std::abs(area.Top - area.Bottom) * SymbolSizeFraction;
    float s = a > b ? a : b;
    s = std::floor(s);
    if (std::fmod(s, 2.0f) == 1.0f)
        s = s + 1;

    const int16_t size = RoundToPixel(s);
    float pixelX[SymbolStepsMax];
    float pixelY[SymbolStepsMax];
    for (int16_t i = 0; i < stepCount; ++i) {
        pixelX[i] = size * stepsX[i];
        pixelY[i] = size * stepsY[i];
    }

    DrawOutlineAtWorldPoints(xCopy, yCopy, n, pixelX, pixelY, stepCount);

    LeavePlotArea();
    FreeFloatArray(xCopy);
    FreeFloatArray(yCopy);
    setcolor(colourBefore);
}

// Fills the outline of the figure of symbolKind in symbol-size units and its step count;
// every kind outside 1 to 5 is the square.
void BuildSymbolShape(float stepsX[SymbolStepsMax], float stepsY[SymbolStepsMax], int16_t symbolKind,
                      int16_t* stepCount) {
    const SymbolFigure& figure = SymbolFigures[symbolKind >= 1 && symbolKind <= 5 ? symbolKind : 0];
    for (int16_t i = 0; i < figure.StepCount; ++i) {
        stepsX[i] = figure.StepsX[i];
        stepsY[i] = figure.StepsY[i];
    }
    *stepCount = figure.StepCount;
}
