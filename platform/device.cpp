// The graphics device: initgraph and its kin over the 640x480 16-colour
// screen, with viewports, the current position, line styles and the 8x8
// bitmap font. Rests on the raster (platform/raster.h), the fonts
// (platform/font.h) and the display backend (platform/display.h).
#include "platform/device.h"

#include "platform/display.h"
#include "platform/font.h"
#include "platform/raster.h"
#include "platform/screen.h"

#include <cstdint>
#include <cstring>

// ---- Constants ----------------------------------------------------------

constexpr int16_t MaxX = ScreenWidth - 1;   // 639
constexpr int16_t MaxY = ScreenHeight - 1;  // 479
constexpr int16_t MaxColour = 15;
constexpr int16_t HERCMONOHI = 0;           // the one mode of the monochrome driver
constexpr uint8_t BackgroundColour = 0;
constexpr int16_t JustifyEnd = 2;           // RIGHT_TEXT across, TOP_TEXT's opposite along Y
constexpr int RelativeRunLength = 64;       // ends of relative lines worked out before they are drawn

// Bit patterns of the line styles, bit 15 for a line's first pixel.
constexpr uint16_t StylePatterns[4] = {
    0xFFFF,  // solid
    0xCCCC,  // dotted
    0xFC78,  // centre: long dash, short dash
    0xF8F8,  // dashed
};

// The settings initgraph starts from.
constexpr DeviceStateRecord InitialDeviceState = {
    .ViewLeft = 0, .ViewTop = 0, .ViewRight = MaxX, .ViewBottom = MaxY, .Clip = 1,
    .ClipLeft = 0, .ClipTop = 0, .ClipRight = MaxX, .ClipBottom = MaxY,
    .CurrentX = 0, .CurrentY = 0, .Colour = uint8_t(MaxColour),
    .LineStyle = SOLID_LINE, .UserPattern = 0, .LinePattern = StylePatterns[SOLID_LINE], .Thickness = NORM_WIDTH,
    .Font = DEFAULT_FONT, .Direction = HORIZ_DIR, .CharSize = 1,
    .HorizontalJustify = LEFT_TEXT, .VerticalJustify = TOP_TEXT,
    .Result = grOk, .GraphicsOn = 0,
};

// ---- Records ------------------------------------------------------------

// The settings lineto reads, taken once for a run of lines: the pixel writes of
// the run leave them as they are, so they need not be read again at every line.
struct LineRunRecord {
    int ViewLeft, ViewTop;           // absolute pixels of the viewport's top-left corner
    int ClipLeft, ClipTop;           // absolute pixels of the clip rectangle's top-left corner
    unsigned ClipWidth, ClipHeight;  // its right - left and bottom - top, pixels
    uint8_t Colour;                  // drawing colour 0..15
    bool SolidThin;                  // solid and of normal thickness: lines inside the clip go straight to the raster
};

// ---- State --------------------------------------------------------------

DeviceStateRecord DeviceState = InitialDeviceState;

// ---- Operations ---------------------------------------------------------

// The rectangle output is clipped to.
static ClipRect OutputClip() {
    return ClipRect{DeviceState.ClipLeft, DeviceState.ClipTop, DeviceState.ClipRight, DeviceState.ClipBottom};
}

// Draws a line between two absolute points in the current colour, style and thickness.
// A thick line is three lines side by side, one pixel apart across its longer axis.
void DrawDeviceLine(int x0, int y0, int x1, int y1) {
    ClipRect clip = OutputClip();
    DrawLine(x0, y0, x1, y1, clip, DeviceState.Colour, DeviceState.LinePattern);
    if (DeviceState.Thickness == THICK_WIDTH) {
        int dx = x1 - x0, dy = y1 - y0;
        bool majorIsX = (dx < 0 ? -dx : dx) >= (dy < 0 ? -dy : dy);
        for (int side = -1; side <= 1; side += 2) {
            if (majorIsX)
                DrawLine(x0, y0 + side, x1, y1 + side, clip, DeviceState.Colour, DeviceState.LinePattern);
            else
                DrawLine(x0 + side, y0, x1 + side, y1, clip, DeviceState.Colour, DeviceState.LinePattern);
        }
    }
}

// The lineto settings in force now.
static inline LineRunRecord CurrentLineRun() {
    return LineRunRecord{DeviceState.ViewLeft,
                         DeviceState.ViewTop,
                         DeviceState.ClipLeft,
                         DeviceState.ClipTop,
                         unsigned(DeviceState.ClipRight - DeviceState.ClipLeft),
                         unsigned(DeviceState.ClipBottom - DeviceState.ClipTop),
                         DeviceState.Colour,
                         DeviceState.LinePattern == SolidPattern && DeviceState.Thickness == NORM_WIDTH};
}

// True when the absolute point lies inside the clip rectangle of the run.
static inline bool InsideRunClip(const LineRunRecord& run, int x, int y) {
    return unsigned(x - run.ClipLeft) <= run.ClipWidth && unsigned(y - run.ClipTop) <= run.ClipHeight;
}

// Draws from the current position to each point in turn, as lineto to each, and ends on the last.
// A solid thin line with both ends inside the clip goes straight to the raster; any other takes the device's path.
void polylineto(const int16_t* xs, const int16_t* ys, int count) {
    if (count < 1)
        return;
    const LineRunRecord run = CurrentLineRun();
    int x0 = run.ViewLeft + DeviceState.CurrentX, y0 = run.ViewTop + DeviceState.CurrentY;
    DeviceState.CurrentX = xs[count - 1];
    DeviceState.CurrentY = ys[count - 1];
    if (!run.SolidThin) {
        for (int i = 0; i < count; ++i) {
            const int x1 = run.ViewLeft + xs[i], y1 = run.ViewTop + ys[i];
            DrawDeviceLine(x0, y0, x1, y1);
            x0 = x1;
            y0 = y1;
        }
        return;
    }
    bool inside0 = InsideRunClip(run, x0, y0);
    for (int i = 0; i < count; ++i) {
        const int x1 = run.ViewLeft + xs[i], y1 = run.ViewTop + ys[i];
        const bool inside1 = InsideRunClip(run, x1, y1);
        if (inside0 && inside1)
            DrawVisibleSolidLine(x0, y0, x1, y1, run.Colour);
        else
            DrawDeviceLine(x0, y0, x1, y1);
        x0 = x1;
        y0 = y1;
        inside0 = inside1;
    }
}

// Draws by each offset in turn, as linerel by each: every end stops at the 16-bit edge.
void polylinerel(const int16_t* dxs, const int16_t* dys, int count) {
    int16_t xs[RelativeRunLength];
    int16_t ys[RelativeRunLength];
    int16_t x = DeviceState.CurrentX, y = DeviceState.CurrentY;
    for (int start = 0; start < count; start += RelativeRunLength) {
        const int length = count - start < RelativeRunLength ? count - start : RelativeRunLength;
        for (int i = 0; i < length; ++i) {
            x = SaturateToPixel(int64_t(x) + dxs[start + i]);
            y = SaturateToPixel(int64_t(y) + dys[start + i]);
            xs[i] = x;
            ys[i] = y;
        }
        polylineto(xs, ys, length);
    }
}

// Reports the 640x480 16-colour adapter when a display is there, else grNotDetected in driver.
void detectgraph(int16_t* driver, int16_t* mode) {
    if (DisplayDetect()) {
        *driver = VGA;
        *mode = VGAHI;
        return;
    }
    *driver = grNotDetected;
    DeviceState.Result = grNotDetected;
}

// The result code of starting graphics with this driver and mode; grOk when it can start.
// A negative driver is the failure an earlier detection or start left there, and fails again so.
// The monochrome driver is served by the same 640x480 screen, so that a program asking
// for it runs on.
static int16_t CheckDriverAndMode(int16_t* driver, int16_t* mode) {
    if (*driver == DETECT) {
        detectgraph(driver, mode);
        return *driver < 0 ? grNotDetected : grOk;
    }
    if (*driver < 0) {
        if (*driver == grNotDetected || *driver == grInvalidMode || *driver == grInvalidDriver)
            return *driver;
        return grInvalidDriver;
    }
    if (*driver != VGA && *driver != HERCMONO)
        return grInvalidDriver;
    if (!DisplayDetect())
        return grNotDetected;
    if ((*driver == VGA && *mode != VGAHI) || (*driver == HERCMONO && *mode != HERCMONOHI))
        return grInvalidMode;
    return grOk;
}

// Starts graphics: the screen shown and cleared, every setting at its initial value.
// On failure graphresult gives the code, driver holds it too, and nothing else changes.
void initgraph(int16_t* driver, int16_t* mode, const char* path) {
    (void)path;  // the driver is built in; no driver files are read
    int16_t code = CheckDriverAndMode(driver, mode);
    if (code != grOk) {
        *driver = code;
        DeviceState.Result = code;
        return;
    }
    DisplayOpen();
    DeviceState = InitialDeviceState;
    DeviceState.GraphicsOn = 1;
    std::memset(Graphics.Pixels, BackgroundColour, sizeof Graphics.Pixels);
    Screens.GraphicsShown = 1;
}

// The code of the last failure, 0 when none; reading it resets it to 0.
int16_t graphresult() {
    int16_t code = DeviceState.Result;
    DeviceState.Result = grOk;
    return code;
}

// The message text for a result code.
const char* grapherrormsg(int16_t code) {
    switch (code) {
    case grOk:
        return "No error";
    case grNoInitGraph:
        return "Graphics mode has not been started";
    case grNotDetected:
        return "No graphics display could be opened (no X or Wayland display is available)";
    case grInvalidDriver:
        return "The requested graphics driver is not available; this device offers the 640x480 16-colour adapter";
    case grInvalidMode:
        return "The requested graphics mode is not available; this device offers 640x480 in 16 colours";
    case grError:
        return "Invalid graphics request: a value outside the range the device accepts";
    case grInvalidFont:
        return "The requested font is not available; only the built-in 8x8 font 0 exists";
    case grInvalidFontNum:
        return "Invalid font number; only the built-in 8x8 font 0 exists";
    default:
        return "Unknown graphics error";
    }
}

// Ends graphics: the display shows the text screen again, blank, as a change of mode leaves it.
void closegraph() {
    DeviceState.GraphicsOn = 0;
    Screens.GraphicsShown = 0;
    ClearTextCells();
}

int16_t getmaxx() { return MaxX; }

int16_t getmaxy() { return MaxY; }

int16_t getmaxcolor() { return MaxColour; }

// Sets the viewport (absolute pixels, edges included) and moves to its (0, 0).
// A viewport not inside the screen, or with left above right or top above bottom, sets grError and changes nothing.
void setviewport(int16_t left, int16_t top, int16_t right, int16_t bottom, int16_t clip) {
    if (left < 0 || top < 0 || right > MaxX || bottom > MaxY || left > right || top > bottom) {
        DeviceState.Result = grError;
        return;
    }
    DeviceState.ViewLeft = left;
    DeviceState.ViewTop = top;
    DeviceState.ViewRight = right;
    DeviceState.ViewBottom = bottom;
    DeviceState.Clip = clip != 0;
    DeviceState.ClipLeft = clip ? left : 0;
    DeviceState.ClipTop = clip ? top : 0;
    DeviceState.ClipRight = clip ? right : MaxX;
    DeviceState.ClipBottom = clip ? bottom : MaxY;
    DeviceState.CurrentX = 0;
    DeviceState.CurrentY = 0;
}

// Fills the viewport with the background colour and moves to its (0, 0).
void clearviewport() {
    FillRasterRect(ClipRect{DeviceState.ViewLeft, DeviceState.ViewTop, DeviceState.ViewRight, DeviceState.ViewBottom},
                   BackgroundColour);
    DeviceState.CurrentX = 0;
    DeviceState.CurrentY = 0;
}

void moveto(int16_t x, int16_t y) {
    DeviceState.CurrentX = x;
    DeviceState.CurrentY = y;
}

// Moves the current position by (dx, dy); a position beyond the 16-bit range stops at its edge.
void moverel(int16_t dx, int16_t dy) {
    DeviceState.CurrentX = SaturateToPixel(int64_t(DeviceState.CurrentX) + dx);
    DeviceState.CurrentY = SaturateToPixel(int64_t(DeviceState.CurrentY) + dy);
}

// Draws from the current position by (dx, dy) and moves there; the end stops at the 16-bit edge.
void linerel(int16_t dx, int16_t dy) {
    int16_t x = SaturateToPixel(int64_t(DeviceState.CurrentX) + dx);
    int16_t y = SaturateToPixel(int64_t(DeviceState.CurrentY) + dy);
    lineto(x, y);
}

int16_t getx() { return DeviceState.CurrentX; }

int16_t gety() { return DeviceState.CurrentY; }

// Sets the drawing colour; colour numbers count modulo 16.
void setcolor(int16_t colour) { DeviceState.Colour = uint8_t(colour & MaxColour); }

int16_t getcolor() { return DeviceState.Colour; }

// Sets the line style (0..4, 4 the user's pattern) and thickness (1 or 3).
// Any other style or thickness sets grError and keeps the previous settings.
void setlinestyle(int16_t style, uint16_t pattern, int16_t thickness) {
    if (style < SOLID_LINE || style > USERBIT_LINE || (thickness != NORM_WIDTH && thickness != THICK_WIDTH)) {
        DeviceState.Result = grError;
        return;
    }
    DeviceState.LineStyle = style;
    DeviceState.UserPattern = pattern;
    DeviceState.LinePattern = style == USERBIT_LINE ? pattern : StylePatterns[style];
    DeviceState.Thickness = thickness;
}

// Reports the style, pattern and thickness that setlinestyle last set.
void getlinesettings(linesettingstype* settings) {
    settings->linestyle = DeviceState.LineStyle;
    settings->upattern = DeviceState.UserPattern;
    settings->thickness = DeviceState.Thickness;
}

// Sets how outtext places text on the current position; values outside 0..2 set grError and change nothing.
void settextjustify(int16_t horizontal, int16_t vertical) {
    if (horizontal < LEFT_TEXT || horizontal > RIGHT_TEXT || vertical < BOTTOM_TEXT || vertical > TOP_TEXT) {
        DeviceState.Result = grError;
        return;
    }
    DeviceState.HorizontalJustify = horizontal;
    DeviceState.VerticalJustify = vertical;
}

// Sets font, direction and size. A font other than 0 sets grInvalidFontNum, a direction
// other than 0 or 1 or a size outside 1..10 sets grError; either keeps the previous style.
void settextstyle(int16_t font, int16_t direction, int16_t size) {
    if (font != DEFAULT_FONT) {
        DeviceState.Result = grInvalidFontNum;
        return;
    }
    if ((direction != HORIZ_DIR && direction != VERT_DIR) || size < 1 || size > LargestCharSize) {
        DeviceState.Result = grError;
        return;
    }
    DeviceState.Font = font;
    DeviceState.Direction = direction;
    DeviceState.CharSize = size;
}

// Start of a run of extent pixels placed on position by a justification:
// 0 (left or bottom/top edge first) starts at position, 1 centres it, 2 ends it on position.
static int64_t JustifiedStart(int64_t position, int64_t extent, int16_t justify) {
    if (justify == CENTER_TEXT)
        return position - extent / 2;
    if (justify == JustifyEnd)
        return position - extent + 1;
    return position;
}

// Draws text at the current position in the current colour, style and justification.
// Horizontal: left puts the first column at x, right the last column at x, centre
// width/2 to the left of x; top puts the top row at y, bottom the bottom row at y,
// centre height/2 above y. Vertical text reads upwards and is placed the same way
// by its block on the screen: horizontal justification across X, vertical along Y.
// Only left-justified horizontal text moves the current position, by its width.
void outtext(const char* text) {
    int64_t count = CountTextCharacters(text);
    int64_t size = DeviceState.CharSize;
    int64_t length = GlyphWidth * size * count;    // along the reading direction
    int64_t depth = GraphicsGlyphHeight * size;     // across it
    int64_t x = int64_t(DeviceState.ViewLeft) + DeviceState.CurrentX;
    int64_t y = int64_t(DeviceState.ViewTop) + DeviceState.CurrentY;
    bool vertical = DeviceState.Direction == VERT_DIR;
    // The vertical justification codes run bottom 0 .. top 2; as a start along Y, top is 0 and bottom 2.
    int16_t alongY = int16_t(JustifyEnd - DeviceState.VerticalJustify);
    int64_t left = JustifiedStart(x, vertical ? depth : length, DeviceState.HorizontalJustify);
    int64_t top = JustifiedStart(y, vertical ? length : depth, alongY);
    ClipRect clip = OutputClip();

    int position = 0;
    int64_t index = 0;
    while (text[position] != 0) {
        uint32_t character = NextTextCharacter(text, &position);
        int64_t cellLeft = vertical ? left : left + GlyphWidth * size * index;
        int64_t cellTop = vertical ? top + length - GlyphWidth * size * (index + 1) : top;
        int64_t cellRight = cellLeft + (vertical ? depth : GlyphWidth * size) - 1;
        int64_t cellBottom = cellTop + (vertical ? GlyphWidth * size : depth) - 1;
        ++index;
        if (cellRight < clip.Left || cellLeft > clip.Right || cellBottom < clip.Top || cellTop > clip.Bottom)
            continue;
        if (character == ' ')
            continue;
        DrawClippedGlyph(GlyphRows(GraphicsFont, character), GraphicsGlyphHeight, int(cellLeft), int(cellTop),
                         int(size), DeviceState.Direction, clip, DeviceState.Colour);
    }
    if (!vertical && DeviceState.HorizontalJustify == LEFT_TEXT)
        DeviceState.CurrentX = SaturateToPixel(DeviceState.CurrentX + length);
}

// Width of text in pixels as outtext draws it horizontally: 8 x size a character.
int16_t textwidth(const char* text) {
    return SaturateToPixel(int64_t(GlyphWidth) * DeviceState.CharSize * CountTextCharacters(text));
}

// Height of text in pixels: 8 x size.
int16_t textheight(const char* text) {
    (void)text;
    return int16_t(GraphicsGlyphHeight * DeviceState.CharSize);
}

// Sets one viewport pixel, clipped like all output; colour numbers count modulo 16.
void putpixel(int16_t x, int16_t y, int16_t colour) {
    ClipRect clip = OutputClip();
    int ax = DeviceState.ViewLeft + x, ay = DeviceState.ViewTop + y;
    if (ax >= clip.Left && ax <= clip.Right && ay >= clip.Top && ay <= clip.Bottom)
        PutRasterPixel(ax, ay, uint8_t(colour & MaxColour));
}

// Colour of one viewport pixel; 0 outside the screen.
int16_t getpixel(int16_t x, int16_t y) {
    int ax = DeviceState.ViewLeft + x, ay = DeviceState.ViewTop + y;
    if (ax < 0 || ax > MaxX || ay < 0 || ay > MaxY)
        return 0;
    return Graphics.Pixels[ay][ax];
}
