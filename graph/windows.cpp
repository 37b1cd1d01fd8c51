// The plot window table: placing a window on the screen, its margins, its
// world scale and axis crossing, and making it current. Rests on the world
// mapping (graph/mapping.cpp) and the graphics device (platform/device.h).
#include "graph/graph.h"

#include "platform/device.h"

// ---- Constants ----------------------------------------------------------

constexpr float DefaultWorldLow = 0.0f;      // world units, PlotWorld low edges after placing a window
constexpr float DefaultWorldHigh = 1000.0f;  // world units, PlotWorld high edges after placing a window

// ---- State --------------------------------------------------------------

int16_t CurrentWindowIndex = 0;

// ---- Operations ---------------------------------------------------------

void SelectWindow(int16_t index) {
    CurrentWindowIndex = index;
    ApplyWindowViewport(index);
    LoadWindowMapping();
}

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

// While the default layouts are being defined the device viewport is left alone.
void SetWindowPixelViewport(int16_t left, int16_t top, int16_t right, int16_t bottom, int16_t index) {
    CurrentWindowIndex = index;
    PlotWindow& window = WindowTable[index];
    window.Viewport = PixelRect{left, top, right, bottom};

    const int16_t width = int16_t(right - left);
    const int16_t height = int16_t(bottom - top);
    const float leftMargin = width * window.Margins[0];
    const float bottomMargin = height * window.Margins[1];
    const float rightMargin = width * window.Margins[2];
    const float topMargin = height * window.Margins[3];
    window.PlotArea = PixelRect{int16_t(left + RoundToPixel(leftMargin)), int16_t(top + RoundToPixel(topMargin)),
                                int16_t(right - RoundToPixel(rightMargin)),
                                int16_t(bottom - RoundToPixel(bottomMargin))};

    WidenScaleToWindow(DefaultWorldLow, DefaultWorldLow, DefaultWorldHigh, DefaultWorldHigh);
    if (!GraphicsState.DefiningLayouts)
        SetDeviceViewport(left, top, right, bottom);
}

// The current window, the world rectangles and the device stay as they are.
void SetPlotAreaMargins(int16_t index, float left, float top, float right, float bottom) {
    PlotWindow& window = WindowTable[index];
    const PixelRect viewport = window.Viewport;
    const int16_t width = int16_t(viewport.Right - viewport.Left);
    const int16_t height = int16_t(viewport.Bottom - viewport.Top);
    const float leftMargin = width * left;
    const float topMargin = height * top;
    const float rightMargin = width * right;
    const float bottomMargin = height * bottom;
    window.PlotArea = PixelRect{int16_t(viewport.Left + RoundToPixel(leftMargin)),
                                int16_t(viewport.Top + RoundToPixel(topMargin)),
                                int16_t(viewport.Right - RoundToPixel(rightMargin)),
                                int16_t(viewport.Bottom - RoundToPixel(bottomMargin))};
    window.Margins[0] = left;
    window.Margins[1] = bottom;
    window.Margins[2] = right;
    window.Margins[3] = top;
}

void SetPlotScale(float x1, float y1, float x2, float y2) {
    WidenScaleToWindow(x1, y1, x2, y2);
    StorePlotBounds();
}

void WidenScaleToWindow(float x1, float y1, float x2, float y2) {
    PlotWindow& window = WindowTable[CurrentWindowIndex];
    const double leftMargin = window.Margins[0];
    const double bottomMargin = window.Margins[1];
    const double rightMargin = window.Margins[2];
    const double topMargin = window.Margins[3];
    const double fractionX = 1.0 - (leftMargin + rightMargin);
    const double fractionY = 1.0 - (bottomMargin + topMargin);
    const double spanX = double(x2) - double(x1);
    const double spanY = double(y2) - double(y1);

    window.WindowWorld.X1 = float(x1 - leftMargin / fractionX * spanX);
    window.WindowWorld.Y1 = float(y1 - bottomMargin / fractionY * spanY);
    window.WindowWorld.X2 = float(x2 + rightMargin / fractionX * spanX);
    window.WindowWorld.Y2 = float(y2 + topMargin / fractionY * spanY);
    window.PlotWorld = WorldRect{x1, y1, x2, y2};
}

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

void SetAxisCrossing(float x, float y) {
    PlotWindow& window = WindowTable[CurrentWindowIndex];
    window.AxisCrossX = x;
    window.AxisCrossY = y;
}

void LoadWindowMapping() {
    const WorldRect& world = WindowTable[CurrentWindowIndex].WindowWorld;
    SetMapping(world.X1, world.Y1, world.X2, world.Y2);
}

void ApplyWindowViewport(int16_t index) {
    const PixelRect& viewport = WindowTable[index].Viewport;
    SetDeviceViewport(viewport.Left, viewport.Top, viewport.Right, viewport.Bottom);
}

void ApplyPlotAreaViewport(int16_t index) {
    const PixelRect& area = WindowTable[index].PlotArea;
    SetDeviceViewport(area.Left, area.Top, area.Right, area.Bottom);
}
