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

struct TextSettingsRecord {
    int16_t Font;       // font number, 0
    int16_t Direction;  // 0 horizontal, 1 vertical, 0
    int16_t Size;       // whole character multiplier, 1
};

struct GraphicsStateRecord {
    uint8_t Open;             // 1 while the device is open, 0
    uint8_t DefiningLayouts;  // 1 while InitSEGraphics defines the default layouts, 0
};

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
};

// ---- Constants ----------------------------------------------------------

constexpr int16_t LastWindowIndex = 11;           // the table holds windows 0 to 11
constexpr float MappingClamp = 11000.0f;          // pixels, mapped coordinates are clamped to +-this
constexpr double PixelRoundingAddend = 0.49999;   // added before flooring to a pixel
constexpr double SmallestWorldSpan = 1e-16;       // smaller spans are replaced by (float)1e-16

// ---- State --------------------------------------------------------------

extern GraphicsStateRecord GraphicsState;
extern TextSettingsRecord TextSettings;
extern PlotWindow* WindowTable;            // null while graphics is closed
extern int16_t CurrentWindowIndex;         // 0
extern CurrentMappingRecord CurrentMapping;
extern PlotAreaSaveRecord PlotAreaSave;

// ---- Start-up and shutdown, shared services ------------------------------

void InitSEGraphics(const char* driverPath, int16_t driver, int16_t mode);
void ShutdownGraphics();
void OpenGraphicsDevice(const char* driverPath, int16_t driver, int16_t mode);
void CloseGraphicsDevice();
void AllocWindowTable(int16_t lastIndex);
void CheckGraphicsResult(int16_t code);
[[noreturn]] void ReportGraphicsError(int16_t code);
void SetTextSize(int16_t font, int16_t direction, int16_t size);
void GetTextSize(int16_t* font, int16_t* direction, int16_t* size);
float* AllocFloatArray(int32_t count);
void FreeFloatArray(float* array);
void RequireMemory(const void* pointer);
void ReportOutOfMemory(int16_t code);

// ---- Plot window table --------------------------------------------------

void SelectWindow(int16_t index);
void SetWindowViewport(float left, float top, float right, float bottom, int16_t index);
void SetWindowPixelViewport(int16_t left, int16_t top, int16_t right, int16_t bottom, int16_t index);
void SetPlotAreaMargins(int16_t index, float left, float top, float right, float bottom);
void SetPlotScale(float x1, float y1, float x2, float y2);
void WidenScaleToWindow(float x1, float y1, float x2, float y2);
void StorePlotBounds();
void SetAxisCrossing(float x, float y);
void LoadWindowMapping();
void ApplyWindowViewport(int16_t index);
void ApplyPlotAreaViewport(int16_t index);

// ---- World mapping and drawing primitives -------------------------------

void SetDeviceViewport(int16_t left, int16_t top, int16_t right, int16_t bottom);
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
float MapWorldX(float x);
float MapWorldY(float y);
float ClampToMappingRange(float value, float low, float high);
int16_t RoundToPixel(float value);
// World positions as WorldSum gives them: single-precision values, or beyond the float range.
void MoveToWorld(double x, double y);
void LineToWorld(double x, double y);
void DrawPolylineWorld(const float* xs, const float* ys, int16_t count);
void DrawRelativeOutline(const float* dx, const float* dy, int16_t count);
void DrawOutlineAtWorldPoints(const float* xs, const float* ys, int16_t n, const float* dx, const float* dy,
                              int16_t count);
