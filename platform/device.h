// The graphics device: a 640x480 screen of 16 colours driven through the
// operations that PC graphics programs were written against (initgraph,
// setviewport, lineto, outtext, ...). Rests on the raster (platform/raster.h),
// the fonts (platform/font.h) and the display backend (platform/display.h).
#pragma once
#include <cstdint>

#include "platform/raster.h"

// Driver and mode numbers that detection reports.
constexpr int16_t DETECT = 0;
constexpr int16_t VGA = 9;       // the 16-colour adapter this device emulates
constexpr int16_t VGAHI = 2;     // its 640x480 16-colour mode
constexpr int16_t HERCMONO = 7;  // monochrome driver; never detected here

// Result codes of graphresult.
constexpr int16_t grOk = 0;
constexpr int16_t grNoInitGraph = -1;
constexpr int16_t grNotDetected = -2;
constexpr int16_t grInvalidDriver = -4;
constexpr int16_t grInvalidMode = -10;
constexpr int16_t grError = -11;
constexpr int16_t grInvalidFont = -13;
constexpr int16_t grInvalidFontNum = -14;

// Line styles and text settings.
constexpr int16_t SOLID_LINE = 0;
constexpr int16_t DOTTED_LINE = 1, CENTER_LINE = 2, DASHED_LINE = 3, USERBIT_LINE = 4;
constexpr int16_t NORM_WIDTH = 1;
constexpr int16_t THICK_WIDTH = 3;
constexpr int16_t DEFAULT_FONT = 0;
constexpr int16_t HORIZ_DIR = 0;
constexpr int16_t VERT_DIR = 1;
constexpr int16_t LEFT_TEXT = 0, CENTER_TEXT = 1, RIGHT_TEXT = 2;
constexpr int16_t BOTTOM_TEXT = 0, TOP_TEXT = 2;
constexpr int16_t LargestCharSize = 10;  // text sizes run 1..10

struct linesettingstype {
    int16_t linestyle;   // style number, 0 solid
    uint16_t upattern;   // user bit pattern
    int16_t thickness;   // 1 normal
};

// Everything the device keeps between operations. The initial values are those
// that initgraph sets, so the device draws on the headless screen even before it.
struct DeviceStateRecord {
    int16_t ViewLeft, ViewTop;        // absolute pixels of the viewport's top-left corner, 0, 0
    int16_t ViewRight, ViewBottom;    // absolute pixels of its bottom-right corner, edges included, 639, 479
    int16_t Clip;                     // 1 clips output to the viewport, 0 only to the screen, 1
    int16_t ClipLeft, ClipTop;        // absolute pixels output is clipped to: the viewport, or the screen, 0, 0
    int16_t ClipRight, ClipBottom;    // the same rectangle's bottom-right corner, edges included, 639, 479
    int16_t CurrentX, CurrentY;       // current position, viewport pixels, 0, 0
    uint8_t Colour;                   // drawing colour 0..15, 15
    int16_t LineStyle;                // SOLID_LINE .. USERBIT_LINE, 0
    uint16_t UserPattern;             // pattern as setlinestyle got it, 0
    uint16_t LinePattern;             // bit pattern lines are drawn with, bit 15 first, 0xFFFF
    int16_t Thickness;                // NORM_WIDTH or THICK_WIDTH, 1
    int16_t Font;                     // 0, the 8x8 bitmap font, 0
    int16_t Direction;                // HORIZ_DIR or VERT_DIR, 0
    int16_t CharSize;                 // glyph pixel multiplier 1..10, 1
    int16_t HorizontalJustify;        // LEFT_TEXT, CENTER_TEXT or RIGHT_TEXT, 0
    int16_t VerticalJustify;          // BOTTOM_TEXT, CENTER_TEXT or TOP_TEXT, 2
    int16_t Result;                   // code graphresult hands out next, 0
    uint8_t GraphicsOn;               // 1 between initgraph and closegraph, 0
};

extern DeviceStateRecord DeviceState;

// The value nearest to the integer v that a 16-bit pixel coordinate holds. Kept inline and
// in v's own width: it stands on every point of a curve and every step of an outline.
template <typename Integer>
inline int16_t SaturateToPixel(Integer v) {
    if (v < INT16_MIN)
        return INT16_MIN;
    if (v > INT16_MAX)
        return INT16_MAX;
    return int16_t(v);
}

// Draws a line between two absolute points in the current colour, style and thickness.
// A thick line is three lines side by side, one pixel apart across its longer axis.
void DrawDeviceLine(int x0, int y0, int x1, int y1);

// Draws from the current position to (x, y) and moves there. Kept inline: a curve is
// thousands of short lines, and a solid one with both ends inside the clip goes straight to the raster.
inline void lineto(int16_t x, int16_t y) {
    const int x0 = DeviceState.ViewLeft + DeviceState.CurrentX, y0 = DeviceState.ViewTop + DeviceState.CurrentY;
    const int x1 = DeviceState.ViewLeft + x, y1 = DeviceState.ViewTop + y;
    DeviceState.CurrentX = x;
    DeviceState.CurrentY = y;
    const unsigned clipWidth = unsigned(DeviceState.ClipRight - DeviceState.ClipLeft);
    const unsigned clipHeight = unsigned(DeviceState.ClipBottom - DeviceState.ClipTop);
    if (DeviceState.LinePattern == SolidPattern && DeviceState.Thickness == NORM_WIDTH &&
        unsigned(x0 - DeviceState.ClipLeft) <= clipWidth && unsigned(x1 - DeviceState.ClipLeft) <= clipWidth &&
        unsigned(y0 - DeviceState.ClipTop) <= clipHeight && unsigned(y1 - DeviceState.ClipTop) <= clipHeight)
        DrawVisibleSolidLine(x0, y0, x1, y1, DeviceState.Colour);
    else
        DrawDeviceLine(x0, y0, x1, y1);
}

// Draws from the current position to each point in turn, as lineto to each, and ends on the last.
// A curve is one call: the viewport, clip and colour are read once for all its lines.
void polylineto(const int16_t* xs, const int16_t* ys, int count);

// Draws by each offset in turn, as linerel by each, and ends where the last one leads.
void polylinerel(const int16_t* dxs, const int16_t* dys, int count);

void detectgraph(int16_t* driver, int16_t* mode);
void initgraph(int16_t* driver, int16_t* mode, const char* path);
int16_t graphresult();
const char* grapherrormsg(int16_t code);
void closegraph();
int16_t getmaxx();
int16_t getmaxy();
int16_t getmaxcolor();
void setviewport(int16_t left, int16_t top, int16_t right, int16_t bottom, int16_t clip);
void clearviewport();
void moveto(int16_t x, int16_t y);
void moverel(int16_t dx, int16_t dy);
void linerel(int16_t dx, int16_t dy);
int16_t getx();
int16_t gety();
void setcolor(int16_t colour);
int16_t getcolor();
void setlinestyle(int16_t style, uint16_t pattern, int16_t thickness);
void getlinesettings(linesettingstype* settings);
void settextjustify(int16_t horizontal, int16_t vertical);
void settextstyle(int16_t font, int16_t direction, int16_t size);
void outtext(const char* text);
int16_t textwidth(const char* text);
int16_t textheight(const char* text);
void putpixel(int16_t x, int16_t y, int16_t colour);
int16_t getpixel(int16_t x, int16_t y);
