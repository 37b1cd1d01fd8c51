// Line plots of one series in the plot area of the current window, and the
// frame that every curve is drawn in: the switch of the device viewport and
// the mapping to the plot area and back. Rests on the graphics layer
// (graph/graph.h) and the device's colour and line settings (platform/device.h).
#include "plot/plot.h"

#include <cassert>

#include "graph/graph.h"
#include "platform/device.h"

// ---- State --------------------------------------------------------------

// 1 between EnterPlotArea and its LeavePlotArea: the save area is in use, 0
static int InsidePlotArea = 0;

// ---- Operations ---------------------------------------------------------

// Draws the series as a polyline in the given colour and line style, clipped
// at the plot area; colour restored, line style left solid with the thickness found.
void PlotLines(const float* x, const float* y, int16_t n, int16_t colour, int16_t lineStyle) {
    float* xCopy = AllocFloatArray(n);
    RequireMemory(xCopy);
    float* yCopy = AllocFloatArray(n);
    RequireMemory(yCopy);
    CopyFloats(x, n, xCopy);
    CopyFloats(y, n, yCopy);

    const int16_t colourBefore = getcolor();
    setcolor(colour);
    linesettingstype settings;
    getlinesettings(&settings);
    const int16_t thickness = settings.thickness;
    setlinestyle(lineStyle, 0, thickness);

    EnterPlotArea();
    DrawPolylineWorld(xCopy, yCopy, n);
    LeavePlotArea();

    setcolor(colourBefore);
    setlinestyle(SOLID_LINE, 0, thickness);
    FreeFloatArray(xCopy);
    FreeFloatArray(yCopy);
}

// Saves the current window's world rectangles and maps its PlotWorld onto its PlotArea as the device viewport.
// There is one save area: every EnterPlotArea is followed by its LeavePlotArea before the next.
void EnterPlotArea() {
    assert(!InsidePlotArea && "EnterPlotArea inside another EnterPlotArea");
    InsidePlotArea = 1;
    PlotWindow& window = WindowTable[CurrentWindowIndex];
    PlotAreaSave.WindowWorld = window.WindowWorld;
    PlotAreaSave.PlotWorld = window.PlotWorld;
    ApplyPlotAreaViewport(CurrentWindowIndex);
    SetMapping(window.PlotWorld.X1, window.PlotWorld.Y1, window.PlotWorld.X2, window.PlotWorld.Y2);
}

// Writes the saved world rectangles back and makes the device viewport and
// the mapping the whole window's again.
void LeavePlotArea() {
    assert(InsidePlotArea && "LeavePlotArea without EnterPlotArea");
    InsidePlotArea = 0;
    PlotWindow& window = WindowTable[CurrentWindowIndex];
    window.WindowWorld = PlotAreaSave.WindowWorld;
    window.PlotWorld = PlotAreaSave.PlotWorld;
    ApplyWindowViewport(CurrentWindowIndex);
    LoadWindowMapping();
}

// Copies n floats from source to destination in ascending order; a count of 0 or less copies nothing.
void CopyFloats(const float* source, int16_t n, float* destination) {
    for (int16_t i = 0; i < n; ++i)
        destination[i] = source[i];
}
