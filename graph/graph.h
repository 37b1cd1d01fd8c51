// The graphics layer: start-up and shutdown, the table of plot windows, the
// world mapping and the drawing primitives in world coordinates. Rests on
// the graphics device (platform/device.h) and the far heap.
#pragma once
#include <cmath>
#include <cstdint>

// ---- Records ------------------------------------------------------------

// World rectangle: x1 left edge, y1 bottom edge, x2 right edge, y2 top edge.
struct WorldRect {
    float X1, Y1, X2, Y2;
};

// Pixel rectangle, absolute screen pixels, edges included.
struct PixelRect {
    int16_t Left, Top, Right, Bottom;
};

// One window of the table: where it stands on the screen, its plot area and world scale, its axes.
struct PlotWindow {
    WorldRect WindowWorld;  // world units of the whole window's edges, 0
    WorldRect PlotWorld;    // world units of the plot area's edges, 0
    float Margins[4];       // fractions, in the order left, bottom, right, top, 0
    float PlotBounds[4];    // PlotWorld sorted per axis: xMin, yMin, xMax, yMax, 0
    PixelRect PlotArea;     // absolute pixels of the plot area, 0
    PixelRect Viewport;     // absolute pixels of the window, 0
    float AxisCrossX;       // world X of the vertical axis, 0
    float AxisCrossY;       // world Y of the horizontal axis, 0
    float LabelStepX;       // world X between labels or grid lines, 0
    float LabelStepY;       // world Y between labels or grid lines, 0
    float TickStepX;        // world X between tick marks, 0
    float TickStepY;        // world Y between tick marks, 0
};

// The text style last set through SetTextSize.
struct TextSettingsRecord {
    int16_t Font;       // font number, 0
    int16_t Direction;  // 0 horizontal, 1 vertical, 0
    int16_t Size;       // whole character multiplier, 1
};

// Whether the device is open and whether the default layouts are being defined.
struct GraphicsStateRecord {
    uint8_t Open;             // 1 while the device is open, 0
    uint8_t DefiningLayouts;  // 1 while InitSEGraphics defines the default layouts, 0
};

// The mapping of world coordinates onto the device viewport that the drawing primitives use.
// The origins hold single-precision values, except on an axis whose window edges lie beyond the
// float range (a plot area as wide as the float range, widened by its margins): there they hold
// the edge in double, so that every finite world position maps to its pixel.
struct CurrentMappingRecord {
    double OriginX;          // world X at pixel column 0 of the device viewport, 0
    double OriginY;          // world Y at the viewport's bottom row, 0
    float ScaleX;            // pixel columns per world unit, 0
    float ScaleY;            // pixel rows per world unit, counted upwards, 0
    int16_t ViewportWidth;   // right - left of the device viewport, pixels, 0
    int16_t ViewportHeight;  // bottom - top of the device viewport, pixels, 0
};

// The window rectangles that EnterPlotArea saves and LeavePlotArea writes back.
struct PlotAreaSaveRecord {
    WorldRect WindowWorld;  // saved WindowWorld, 0
    WorldRect PlotWorld;    // saved PlotWorld, 0
    uint8_t InUse;          // 1 between EnterPlotArea and its LeavePlotArea, 0
};

// ---- Constants ----------------------------------------------------------

constexpr int16_t LastWindowIndex = 11;           // the table holds windows 0 to 11
constexpr float MappingClamp = 11000.0f;          // pixels, mapped coordinates are clamped to +-this
constexpr double PixelRoundingAddend = 0.49999;   // added before flooring to a pixel
constexpr double SmallestWorldSpan = 1e-16;       // smaller spans are replaced by (float)1e-16

// ---- State --------------------------------------------------------------

extern GraphicsStateRecord GraphicsState;    // closed, not defining layouts
extern TextSettingsRecord TextSettings;      // font 0, horizontal, size 1
extern PlotWindow* WindowTable;              // null while graphics is closed
extern int16_t CurrentWindowIndex;           // 0
extern CurrentMappingRecord CurrentMapping;  // the current window's, after LoadWindowMapping
extern PlotAreaSaveRecord PlotAreaSave;      // filled by EnterPlotArea, read by LeavePlotArea

// ---- Start-up and shutdown, shared services ------------------------------

// Opens the device, creates the window table and defines the default layouts.
void InitSEGraphics(const char* driverPath, int16_t driver, int16_t mode);
// Releases the window table and closes the device; text settings and the current index stay.
void ShutdownGraphics();
// Switches the device to graphics mode with the standing line and text settings.
void OpenGraphicsDevice(const char* driverPath, int16_t driver, int16_t mode);
// Switches the device back to text mode.
void CloseGraphicsDevice();
// Creates the window table with lastIndex + 1 zeroed records; ends the program when memory is short.
void AllocWindowTable(int16_t lastIndex);
// Returns for 0; any other code is fatal.
void CheckGraphicsResult(int16_t code);
// Writes the device's message for code and ends the program with status 0, still in graphics mode.
[[noreturn]] void ReportGraphicsError(int16_t code);
// Keeps the text settings and passes them to the device; a style the device lacks is fatal.
void SetTextSize(int16_t font, int16_t direction, int16_t size);
// Hands back the text settings last passed to SetTextSize.
void GetTextSize(int16_t* font, int16_t* direction, int16_t* size);
// An array of count zeroed floats from the far heap, or null when it cannot be had.
float* AllocFloatArray(int32_t count);
// Releases an array of AllocFloatArray; null is ignored.
void FreeFloatArray(float* array);
// Returns when pointer is set; a null pointer is reported as out of memory.
void RequireMemory(const void* pointer);
// Reports running out of memory and ends the program with status 0; other codes do nothing.
void ReportOutOfMemory(int16_t code);

// ---- Plot window table --------------------------------------------------

// Makes a window current: the device viewport and the mapping become the window's.
void SelectWindow(int16_t index);
// Places a window by fractions of the screen and makes it current.
void SetWindowViewport(float left, float top, float right, float bottom, int16_t index);
// Places a window by absolute pixels, makes it current and resets its world scale to 0..1000.
void SetWindowPixelViewport(int16_t left, int16_t top, int16_t right, int16_t bottom, int16_t index);
// Sets a window's margins and moves its plot area at once.
void SetPlotAreaMargins(int16_t index, float left, float top, float right, float bottom);
// Gives the current window's plot area the world rectangle x1, y1 (left, bottom) to x2, y2 (right, top).
void SetPlotScale(float x1, float y1, float x2, float y2);
// Sets the current window's PlotWorld and derives its WindowWorld by widening it by the margins.
void WidenScaleToWindow(float x1, float y1, float x2, float y2);
// Sorts the current window's PlotWorld per axis into PlotBounds: xMin, yMin, xMax, yMax.
void StorePlotBounds();
// Sets where the current window's axes cross, in world coordinates.
void SetAxisCrossing(float x, float y);
// Maps the current window's WindowWorld onto the device viewport.
void LoadWindowMapping();
// Sets the device viewport to a window's viewport.
void ApplyWindowViewport(int16_t index);
// Sets the device viewport to a window's plot area, so that curves are clipped there.
void ApplyPlotAreaViewport(int16_t index);

// ---- World mapping and drawing primitives -------------------------------

// Sets the device viewport with clipping and keeps its extents for the mapping.
void SetDeviceViewport(int16_t left, int16_t top, int16_t right, int16_t bottom);
// Maps the world rectangle x1, y1 (left, bottom) to x2, y2 (right, top) onto the device viewport.
void SetMapping(float x1, float y1, float x2, float y2);
// SetMapping for window edges that may lie beyond the float range, in double.
void SetWideMapping(double x1, double y1, double x2, double y2);
// a + b rounded to single precision, as world positions are stored; a sum of two finite
// terms beyond the float range is kept in double instead of becoming infinite.
// Kept inline, as WorldExtent: every mapping and every label takes them.
inline double WorldSum(float a, float b) {
    const float sum = a + b;
    if (std::isinf(sum) && std::isfinite(a) && std::isfinite(b))
        return double(a) + double(b);
    return sum;
}
// high - low in the same way, so the extent between any two finite floats is finite.
inline double WorldExtent(float low, float high) {
    const float extent = high - low;
    if (std::isinf(extent) && std::isfinite(low) && std::isfinite(high))
        return double(high) - double(low);
    return extent;
}
// The pixel distance of world x from the viewport's left edge, unrounded, clamped to +-11000.
float MapWorldX(float x);
// The pixel distance of world y from the viewport's bottom edge, unrounded, clamped to +-11000.
float MapWorldY(float y);
// low when value is not at least low (not a number included), high when it is above high, else value.
float ClampToMappingRange(float value, float low, float high);
// The greatest whole pixel not above value + 0.49999, so exact halves go down on both sides of zero.
int16_t RoundToPixel(float value);
// Moves the device's current position to the world point x, y, a position as WorldSum gives it.
void MoveToWorld(double x, double y);
// Draws a line from the device's current position to the world point x, y.
void LineToWorld(double x, double y);
// Moves to the first world point and draws lines through the others; one point only moves.
void DrawPolylineWorld(const float* xs, const float* ys, int16_t count);
// Moves by the first pixel offset and draws lines by the others, each from the end of the last.
void DrawRelativeOutline(const float* dx, const float* dy, int16_t count);
// Draws the outline dx, dy at each world point in turn, as MoveToWorld and DrawRelativeOutline would.
void DrawOutlineAtWorldPoints(const float* xs, const float* ys, int16_t n, const float* dx, const float* dy,
                              int16_t count);
