// Line plots of one series in the plot area of the current window, and the
// frame that every curve is drawn in: the switch of the device viewport and
// the mapping to the plot area and back. Rests on the graphics layer
// (graph/graph.h) and the device's colour and line settings (platform/device.h).
#include "plot/plot.h"

#include <cassert>
#include <cstdint>
#include <cstring>

#include "graph/graph.h"
#include "platform/device.h"

// ---- Operations ---------------------------------------------------------

// The colour is restored; the line style is left solid with the thickness found.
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

// There is one save area: every EnterPlotArea is followed by its LeavePlotArea before the next.
void EnterPlotArea() {
    assert(!PlotAreaSave.InUse && "EnterPlotArea inside another EnterPlotArea");
    PlotAreaSave.InUse = 1;
    PlotWindow& window = WindowTable[CurrentWindowIndex];
    PlotAreaSave.WindowWorld = window.WindowWorld;
    PlotAreaSave.PlotWorld = window.PlotWorld;
    ApplyPlotAreaViewport(CurrentWindowIndex);
    SetMapping(window.PlotWorld.X1, window.PlotWorld.Y1, window.PlotWorld.X2, window.PlotWorld.Y2);
}

void LeavePlotArea() {
    assert(PlotAreaSave.InUse && "LeavePlotArea without EnterPlotArea");
    PlotAreaSave.InUse = 0;
    PlotWindow& window = WindowTable[CurrentWindowIndex];
    window.WindowWorld = PlotAreaSave.WindowWorld;
    window.PlotWorld = PlotAreaSave.PlotWorld;
    ApplyWindowViewport(CurrentWindowIndex);
    LoadWindowMapping();
}

// Arrays that do not overlap, as the plots' copies never do, are copied as one block, which
// leaves what the ascending copy leaves; overlapping ones are copied element by element.
void CopyFloats(const float* source, int16_t n, float* destination) {
    if (n <= 0)
        return;
    const uintptr_t from = reinterpret_cast<uintptr_t>(source), to = reinterpret_cast<uintptr_t>(destination);
    const uintptr_t bytes = uintptr_t(n) * sizeof(float);
    if (to + bytes <= from || from + bytes <= to) {
        std::memcpy(destination, source, size_t(bytes));
        return;
    }
    for (int16_t i = 0; i < n; ++i)
        destination[i] = source[i];
}
