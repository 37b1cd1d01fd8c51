// The graphics device: a 640x480 screen of 16 colours driven through the
// operations that PC graphics programs were written against (initgraph,
// setviewport, lineto, outtext, ...). Rests on the raster (platform/raster.h),
// the fonts (platform/font.h) and the display backend (platform/display.h).
#pragma once
#include <cstdint>

// Driver and mode numbers that detection reports.
constexpr int16_t DETECT = 0;
constexpr int16_t VGA = 9;       // the 16-colour adapter this device emulates
constexpr int16_t VGAHI = 2;     // its 640x480 16-colour mode
constexpr int16_t HERCMONO = 7;  // monochrome driver; never detected here

// Result codes of graphresult.
constexpr int16_t grOk = 0;
constexpr int16_t grNoInitGraph = -1;
constexpr int16_t grNotDetected = -2;
constexpr int16_t grInvalidMode = -10;
constexpr int16_t grError = -11;
constexpr int16_t grInvalidFont = -13;
constexpr int16_t grInvalidFontNum = -14;

// Line styles and text settings.
constexpr int16_t SOLID_LINE = 0;
constexpr int16_t NORM_WIDTH = 1;
constexpr int16_t DEFAULT_FONT = 0;
constexpr int16_t HORIZ_DIR = 0;
constexpr int16_t VERT_DIR = 1;
constexpr int16_t LEFT_TEXT = 0, CENTER_TEXT = 1, RIGHT_TEXT = 2;
constexpr int16_t BOTTOM_TEXT = 0, TOP_TEXT = 2;

struct linesettingstype {
    int16_t linestyle;   // style number, 0 solid
    uint16_t upattern;   // user bit pattern
    int16_t thickness;   // 1 normal
};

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
void lineto(int16_t x, int16_t y);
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
