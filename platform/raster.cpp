// The raster's clipped drawing: Bresenham lines whose visible steps are found
// arithmetically (so a long line costs what its visible part costs), solid
// lines wholly on the screen, the rectangle fill and the glyph blit. Rests on
// the graphics screen.
#include "platform/raster.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

// ---- Operations ---------------------------------------------------------

// Smallest integer not below numerator / denominator, for a positive denominator.
static int64_t CeilDivide(int64_t numerator, int64_t denominator) {
    int64_t quotient = numerator / denominator;
    if (numerator % denominator != 0 && numerator > 0)
        ++quotient;
    return quotient;
}

// Draws the line with the longer axis called u and the other v.
// Step i of the line sets u0 + i and v0 + sv * m(i), m(i) = floor((2 i |dv| + du) / (2 du)),
// for i from 0 to du; only the steps whose pixel lies in the clip are run.
static void DrawAlongMajorAxis(bool majorIsX, int64_t u0, int64_t v0, int64_t du, int64_t dv, const ClipRect& clip,
                               uint8_t colour, uint16_t pattern) {
    int64_t uLow = majorIsX ? clip.Left : clip.Top, uHigh = majorIsX ? clip.Right : clip.Bottom;
    int64_t vLow = majorIsX ? clip.Top : clip.Left, vHigh = majorIsX ? clip.Bottom : clip.Right;
    int64_t adv = dv < 0 ? -dv : dv;
    int sv = dv < 0 ? -1 : 1;

    // Steps whose major coordinate lies in the clip.
    int64_t first = std::max<int64_t>(0, uLow - u0);
    int64_t last = std::min<int64_t>(du, uHigh - u0);
    if (first > last)
        return;
    // Steps whose minor offset m lies in [lowM, highM], the clip's minor range.
    int64_t lowM = sv > 0 ? vLow - v0 : v0 - vHigh;
    int64_t highM = sv > 0 ? vHigh - v0 : v0 - vLow;
    if (highM < 0 || lowM > adv)
        return;
    if (lowM > 0)  // m(i) >= lowM  <=>  i >= (2 du lowM - du) / (2 |dv|)
        first = std::max(first, CeilDivide(du * (2 * lowM - 1), 2 * adv));
    if (highM < adv)  // m(i) <= highM  <=>  i < (2 du (highM + 1) - du) / (2 |dv|)
        last = std::min(last, CeilDivide(du * (2 * highM + 1), 2 * adv) - 1);
    if (first > last)
        return;

    // Minor offset and error term at the first visible step.
    int64_t m = 0, remainder = du;
    if (first > 0) {
        int64_t numerator = 2 * first * adv + du;
        m = numerator / (2 * du);
        remainder = numerator % (2 * du);
    }
    int u = int(u0 + first), v = int(v0 + sv * m);
    int x = majorIsX ? u : v, y = majorIsX ? v : u;
    int count = int(last - first) + 1;
    assert(x >= clip.Left && x <= clip.Right && y >= clip.Top && y <= clip.Bottom);
    int error = int(remainder - 2 * du);  // in [-2 du, 0); a minor step when it reaches 0
    int errorUp = int(2 * adv), errorDown = int(2 * du);
    int majorStep = majorIsX ? 1 : ScreenWidth;
    int minorStep = majorIsX ? sv * ScreenWidth : sv;
    uint8_t* pixel = &Graphics.Pixels[y][x];

    // The pointer moves only between pixels of the line, never past its last one.
    if (pattern == SolidPattern) {
        *pixel = colour;
        for (int i = 1; i < count; ++i) {
            pixel += majorStep;
            error += errorUp;
            if (error >= 0) {
                error -= errorDown;
                pixel += minorStep;
            }
            *pixel = colour;
        }
    } else {
        unsigned step = unsigned(first & 15);
        if (pattern & (0x8000u >> step))
            *pixel = colour;
        for (int i = 1; i < count; ++i) {
            pixel += majorStep;
            error += errorUp;
            if (error >= 0) {
                error -= errorDown;
                pixel += minorStep;
            }
            step = (step + 1) & 15;
            if (pattern & (0x8000u >> step))
                *pixel = colour;
        }
    }
}

// Draws the line from (x0, y0) to (x1, y1): the pixels of the whole line inside clip.
void DrawClippedLine(int x0, int y0, int x1, int y1, const ClipRect& clip, uint8_t colour, uint16_t pattern) {
    int64_t dx = int64_t(x1) - x0, dy = int64_t(y1) - y0;
    bool majorIsX = (dx < 0 ? -dx : dx) >= (dy < 0 ? -dy : dy);
    if ((majorIsX && dx < 0) || (!majorIsX && dy < 0)) {
        std::swap(x0, x1);
        std::swap(y0, y1);
        dx = -dx;
        dy = -dy;
    }
    if (dx == 0 && dy == 0) {
        if ((pattern & 0x8000u) && x0 >= clip.Left && x0 <= clip.Right && y0 >= clip.Top && y0 <= clip.Bottom)
            PutRasterPixel(x0, y0, colour);
        return;
    }
    if (majorIsX)
        DrawAlongMajorAxis(true, x0, y0, dx, dy, clip, colour, pattern);
    else
        DrawAlongMajorAxis(false, y0, x0, dy, dx, clip, colour, pattern);
}

void DrawLongVisibleSolidLine(int x0, int y0, int x1, int y1, uint8_t colour) {
    int dx = x1 - x0, dy = y1 - y0;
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

void FillRasterRect(const ClipRect& rect, uint8_t colour) {
    assert(rect.Left >= 0 && rect.Right < ScreenWidth && rect.Top >= 0 && rect.Bottom < ScreenHeight);
    if (rect.Left > rect.Right)
        return;
    for (int y = rect.Top; y <= rect.Bottom; ++y)
        std::memset(&Graphics.Pixels[y][rect.Left], colour, size_t(rect.Right - rect.Left + 1));
}

// Fills the part of the square of side size at (left, top) that lies inside clip.
static void FillClippedSquare(int left, int top, int size, const ClipRect& clip, uint8_t colour) {
    int x0 = std::max(left, clip.Left), x1 = std::min(left + size - 1, clip.Right);
    int y0 = std::max(top, clip.Top), y1 = std::min(top + size - 1, clip.Bottom);
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x)
            PutRasterPixel(x, y, colour);
}

// Draws the set pixels of a glyph, each a size x size square, inside clip.
void DrawClippedGlyph(const uint8_t* rows, int height, int left, int top, int size, int direction,
                      const ClipRect& clip, uint8_t colour) {
    for (int row = 0; row < height; ++row) {
        uint8_t bits = rows[row];
        for (int column = 0; column < 8; ++column) {
            if (!(bits & (0x80 >> column)))
                continue;
            if (direction == 0)
                FillClippedSquare(left + column * size, top + row * size, size, clip, colour);
            else
                FillClippedSquare(left + row * size, top + (7 - column) * size, size, clip, colour);
        }
    }
}
