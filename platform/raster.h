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

// Draws a solid line whose both ends lie inside the screen: the pixels DrawClippedLine
// sets for it, written straight into the screen. The usual line of a curve, kept inline.
inline void DrawVisibleSolidLine(int x0, int y0, int x1, int y1, uint8_t colour) {
    int dx = x1 - x0, dy = y1 - y0;
    if (unsigned(dx + 1) <= 2u && unsigned(dy + 1) <= 2u) {
        // A line no longer than one step either way is its two ends, from whichever end.
        Graphics.Pixels[y0][x0] = colour;
        Graphics.Pixels[y1][x1] = colour;
        return;
    }
    int adx = dx < 0 ? -dx : dx, ady = dy < 0 ? -dy : dy;
    bool majorIsX = adx >= ady;
    bool fromSecond = majorIsX ? dx < 0 : dy < 0;  // start from the end with the smaller major coordinate
    int startX = fromSecond ? x1 : x0, startY = fromSecond ? y1 : y0;
    int minorSign = (majorIsX ? dy : dx) < 0 ? -1 : 1;
    minorSign = fromSecond ? -minorSign : minorSign;
    int count = majorIsX ? adx : ady;
    int errorUp = 2 * (majorIsX ? ady : adx), errorDown = 2 * count;
    int majorStep = majorIsX ? 1 : ScreenWidth;
    int minorStep = majorIsX ? minorSign * ScreenWidth : minorSign;
    int error = -count;  // the error term of step 0: remainder du less 2 du
    uint8_t* pixel = &Graphics.Pixels[startY][startX];
    *pixel = colour;
    if (errorUp == 0 || errorUp == errorDown) {
        // A line along an axis or a diagonal takes the same step at every pixel.
        const int step = errorUp == 0 ? majorStep : majorStep + minorStep;
        for (int i = 0; i < count; ++i) {
            pixel += step;
            *pixel = colour;
        }
        return;
    }
    if (count <= ShortLineSteps) {
        // Short lines step without branches: their minor steps follow no pattern to predict.
        for (int i = 0; i < count; ++i) {
            error += errorUp;
            int minorMask = -(error >= 0);  // all ones on a minor step
            pixel += majorStep + (minorStep & minorMask);
            error -= errorDown & minorMask;
            *pixel = colour;
        }
        return;
    }
    for (int i = 0; i < count; ++i) {
        pixel += majorStep;
        error += errorUp;
        if (error >= 0) {
            error -= errorDown;
            pixel += minorStep;
        }
        *pixel = colour;
    }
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
