// The plot window table: placing a window on the screen, its margins, its
// world scale and axis crossing, and making it current. Rests on the world
// mapping (graph/mapping.cpp) and the graphics device (platform/device.h).
#include "graph/graph.h"

#include <cmath>

#include "platform/device.h"

// ---- Constants ----------------------------------------------------------

constexpr float DefaultWorldLow = 0.0f;      // world units, PlotWorld low edges after placing a window
constexpr float DefaultWorldHigh = 1000.0f;  // world units, PlotWorld high edges after placing a window

// ---- State --------------------------------------------------------------

int16_t CurrentWindowIndex = 0;

// ---- Operations ---------------------------------------------------------

// Makes a window current: the device viewport and the mapping become the window's.
void SelectWindow(int16_t index) {
    CurrentWindowIndex = index;
    ApplyWindowViewport(index);
    LoadWindowMapping();
}

// Places a window by fractions of the screen and makes it current.
// Each edge is the fraction times the largest pixel column or row, rounded to single precision and then to a pixel.
void SetWindowViewport(float left, float top, float right, float bottom, int16_t index) {
    const int16_t maxX = getmaxx();
    const int16_t maxY = getmaxy();
    const float leftPixels = maxX * left;
    const float topPixels = maxY * top;
    const float rightPixels = maxX * right;
    const float bottomPixels = maxY * bottom;
    SetWindowPixelViewport(RoundToPixel(leftPixels), RoundToPixel(topPixels), RoundToPixel(rightPixels),
                           RoundToPixel(bottomPixels), index);
}

// The plot area inside a viewport with the given margins, fractions of its width and height.
// Each margin is the fraction times the width or height, rounded to single precision and then to a pixel.
static inline PixelRect PlotAreaOf(const PixelRect& viewport, float left, float top, float right, float bottom) {
    const int16_t width = int16_t(viewport.Right - viewport.Left);
    const int16_t height = int16_t(viewport.Bottom - viewport.Top);
    const float leftMargin = width * left;
    const float topMargin = height * top;
    const float rightMargin = width * right;
    const float bottomMargin = height * bottom;
    return PixelRect{int16_t(viewport.Left + RoundToPixel(leftMargin)), int16_t(viewport.Top + RoundToPixel(topMargin)),
                     int16_t(viewport.Right - RoundToPixel(rightMargin)),
                     int16_t(viewport.Bottom - RoundToPixel(bottomMargin))};
}

// Places a window by absolute pixels, makes it current and resets its world scale to 0..1000.
// While the default layouts are being defined the device viewport is left alone.
void SetWindowPixelViewport(int16_t left, int16_t top, int16_t right, int16_t bottom, int16_t index) {
    CurrentWindowIndex = index;
    PlotWindow& window = WindowTable[index];
    window.Viewport = PixelRect{left, top, right, bottom};
    window.PlotArea = PlotAreaOf(window.Viewport, window.Margins[0], window.Margins[3], window.Margins[2],
                                 window.Margins[1]);

    WidenScaleToWindow(DefaultWorldLow, DefaultWorldLow, DefaultWorldHigh, DefaultWorldHigh);
    if (!GraphicsState.DefiningLayouts)
        SetDeviceViewport(left, top, right, bottom);
}

// Sets a window's margins and moves its plot area at once; the current window,
// the world rectangles and the device stay as they are.
void SetPlotAreaMargins(int16_t index, float left, float top, float right, float bottom) {
    PlotWindow& window = WindowTable[index];
    window.PlotArea = PlotAreaOf(window.Viewport, left, top, right, bottom);
    window.Margins[0] = left;
    window.Margins[1] = bottom;
    window.Margins[2] = right;
    window.Margins[3] = top;
}

// Gives the current window's plot area the world rectangle x1, y1 (left, bottom) to x2, y2 (right, top).
void SetPlotScale(float x1, float y1, float x2, float y2) {
    WidenScaleToWindow(x1, y1, x2, y2);
    StorePlotBounds();
}

// The window edges of one axis in double: the plot area's ends low and high widened by the
// margins before and after them, marginLow and marginHigh, fractions of the window.
static void WidenAxis(float low, float high, double marginLow, double marginHigh, double* edgeLow, double* edgeHigh) {
    const double fraction = 1.0 - (marginLow + marginHigh);
    const double span = double(high) - double(low);
    *edgeLow = low - marginLow / fraction * span;
    *edgeHigh = high + marginHigh / fraction * span;
}

// Sets the current window's PlotWorld and derives its WindowWorld by widening
// PlotWorld by the margins in force.
void WidenScaleToWindow(float x1, float y1, float x2, float y2) {
    PlotWindow& window = WindowTable[CurrentWindowIndex];
    double left, bottom, right, top;
    WidenAxis(x1, x2, window.Margins[0], window.Margins[2], &left, &right);
    WidenAxis(y1, y2, window.Margins[1], window.Margins[3], &bottom, &top);
    window.WindowWorld = WorldRect{float(left), float(bottom), float(right), float(top)};
    window.PlotWorld = WorldRect{x1, y1, x2, y2};
}

// Sorts the current window's PlotWorld per axis into PlotBounds: xMin, yMin, xMax, yMax.
void StorePlotBounds() {
    PlotWindow& window = WindowTable[CurrentWindowIndex];
    const WorldRect& world = window.PlotWorld;
    if (world.X2 > world.X1) {
        window.PlotBounds[0] = world.X1;
        window.PlotBounds[2] = world.X2;
    } else {
        window.PlotBounds[0] = world.X2;
        window.PlotBounds[2] = world.X1;
    }
    if (world.Y2 > world.Y1) {
        window.PlotBounds[1] = world.Y1;
        window.PlotBounds[3] = world.Y2;
    } else {
        window.PlotBounds[1] = world.Y2;
        window.PlotBounds[3] = world.Y1;
    }
}

// Sets where the current window's axes cross, in world coordinates.
void SetAxisCrossing(float x, float y) {
    PlotWindow& window = WindowTable[CurrentWindowIndex];
    window.AxisCrossX = x;
    window.AxisCrossY = y;
}

// Maps the current window's WindowWorld onto the device viewport.
// An axis whose window edges lie beyond the float range was stored as infinite: its edges are
// widened again in double from PlotWorld by the margins in force and mapped as they are.
void LoadWindowMapping() {
    const PlotWindow& window = WindowTable[CurrentWindowIndex];
    const WorldRect& world = window.WindowWorld;
    const bool finiteX = std::isfinite(world.X1) && std::isfinite(world.X2);
    const bool finiteY = std::isfinite(world.Y1) && std::isfinite(world.Y2);
    if (finiteX && finiteY) {
        SetMapping(world.X1, world.Y1, world.X2, world.Y2);
        return;
    }
    const WorldRect& plot = window.PlotWorld;
    double left = world.X1, right = world.X2, bottom = world.Y1, top = world.Y2;
    if (!finiteX)
        WidenAxis(plot.X1, plot.X2, window.Margins[0], window.Margins[2], &left, &right);
    if (!finiteY)
        WidenAxis(plot.Y1, plot.Y2, window.Margins[1], window.Margins[3], &bottom, &top);
    SetWideMapping(left, bottom, right, top);
}

// Sets the device viewport to a window's viewport.
void ApplyWindowViewport(int16_t index) {
    const PixelRect& viewport = WindowTable[index].Viewport;
    SetDeviceViewport(viewport.Left, viewport.Top, viewport.Right, viewport.Bottom);
}

// Sets the device viewport to a window's plot area, so that curves are clipped there.
void ApplyPlotAreaViewport(int16_t index) {
    const PixelRect& area = WindowTable[index].PlotArea;
    SetDeviceViewport(area.Left, area.Top, area.Right, area.Bottom);
}
