// The raster: the pixel writes of the graphics screen (platform/screen.h)
// under everything the device draws, with exact clipping: a clipped line or
// glyph sets exactly those of its pixels that lie inside the clip rectangle.
#pragma once
#include "platform/screen.h"

#include <cassert>
#include <cstdint>

constexpr uint16_t SolidPattern = 0xFFFF;  // every pixel of a line set
constexpr int ShortLineSteps = 8;          // steps up to which a line is stepped without branches

// A rectangle of absolute screen pixels, edges included, lying on the screen.
struct ClipRect {
    int Left, Top, Right, Bottom;
};

// Writes one pixel; the coordinates must lie on the screen.
inline void PutRasterPixel(int x, int y, uint8_t colour) {
    assert(x >= 0 && x < ScreenWidth && y >= 0 && y < ScreenHeight);
    Graphics.Pixels[y][x] = colour;
}

// Draws the Bresenham line from (x0, y0) to (x1, y1), both ends included, setting
// exactly the pixels of the whole line that lie inside clip; pattern bit 15 covers
// the line's first pixel, bit 14 the next, and so on every 16 pixels.
// The line runs along its longer axis in the increasing direction whichever end is
// given first (X when both are equally long), so both orders set the same pixels.
void DrawClippedLine(int x0, int y0, int x1, int y1, const ClipRect& clip, uint8_t colour, uint16_t pattern);

// Draws a solid line longer than one step whose both ends lie inside the screen:
// the pixels DrawClippedLine sets for it, written straight into the screen.
void DrawLongVisibleSolidLine(int x0, int y0, int x1, int y1, uint8_t colour);

// Draws a solid line whose both ends lie inside the screen: the pixels DrawClippedLine sets
// for it. The usual line of a curve, one step long, is kept inline.
inline void DrawVisibleSolidLine(int x0, int y0, int x1, int y1, uint8_t colour) {
    const int dx = x1 - x0, dy = y1 - y0;
    if (unsigned(dx + 1) <= 2u && unsigned(dy + 1) <= 2u) {
        // A line no longer than one step either way is its two ends, from whichever end.
        Graphics.Pixels[y0][x0] = colour;
        Graphics.Pixels[y1][x1] = colour;
        return;
    }
    DrawLongVisibleSolidLine(x0, y0, x1, y1, colour);
}

// Draws a line as DrawClippedLine does, taking the inline path when it is solid and wholly inside clip.
inline void DrawLine(int x0, int y0, int x1, int y1, const ClipRect& clip, uint8_t colour, uint16_t pattern) {
    if (pattern == SolidPattern && x0 >= clip.Left && x0 <= clip.Right && x1 >= clip.Left && x1 <= clip.Right &&
        y0 >= clip.Top && y0 <= clip.Bottom && y1 >= clip.Top && y1 <= clip.Bottom)
        DrawVisibleSolidLine(x0, y0, x1, y1, colour);
    else
        DrawClippedLine(x0, y0, x1, y1, clip, colour, pattern);
}

// Fills the rectangle with one colour.
void FillRasterRect(const ClipRect& rect, uint8_t colour);
// Draws the set pixels of a glyph (rows of 8 pixels, bit 7 leftmost), each as a
// size x size square, inside clip. The glyph's cell has its top-left corner at
// (left, top); direction 1 turns it a quarter turn counter-clockwise, so the cell
// is height x size pixels wide and 8 x size high and the glyph's top faces left.
void DrawClippedGlyph(const uint8_t* rows, int height, int left, int top, int size, int direction,
                      const ClipRect& clip, uint8_t colour);
