// The raster: the pixel writes of the graphics screen (platform/screen.h)
// under everything the device draws, with exact clipping: a clipped line or
// glyph sets exactly those of its pixels that lie inside the clip rectangle.
#pragma once
#include "platform/screen.h"

#include <cassert>
#include <cstdint>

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
// Fills the rectangle with one colour.
void FillRasterRect(const ClipRect& rect, uint8_t colour);
// Draws the set pixels of a glyph (rows of 8 pixels, bit 7 leftmost), each as a
// size x size square, inside clip. The glyph's cell has its top-left corner at
// (left, top); direction 1 turns it a quarter turn counter-clockwise, so the cell
// is height x size pixels wide and 8 x size high and the glyph's top faces left.
void DrawClippedGlyph(const uint8_t* rows, int height, int left, int top, int size, int direction,
                      const ClipRect& clip, uint8_t colour);
