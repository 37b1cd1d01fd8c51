// Short relative outlines written from kept pixels: an outline that can lie
// wholly inside the clip is drawn once by the device over a marked box, which
// is then put back, and the pixels it set are kept as offsets from its start.
// From then on each one in the same style and thickness is those offsets
// written in the current colour: all of them inside the clip, those of them
// inside it across its edge. Rests on the graphics device (platform/device.h)
// and the graphics screen (platform/screen.h).
#include "platform/outline_stamp.h"

#include "platform/device.h"
#include "platform/screen.h"

#include <cstring>

// ---- Constants ----------------------------------------------------------

constexpr uint8_t UnsetMark = 0xFF;  // no colour the device writes: colours count 0..15
static_assert(ScreenWidth % 64 == 0, "a row of start marks is whole words");

// ---- Records ------------------------------------------------------------

// The outline kept, its box and the pixels the device sets for it.
struct OutlineStampRecord {
    int Count;                            // offsets kept, 0 none
    int16_t Dx[StampOffsetsMax];          // pixel offsets as given, Y downwards, all 0
    int16_t Dy[StampOffsetsMax];          // all 0
    uint16_t Pattern;                     // line pattern they were drawn with, 0
    int16_t Thickness;                    // NORM_WIDTH or THICK_WIDTH, 0
    bool Fits;                            // the box spans at most StampSpanMax each way, false
    int BoxLeft, BoxTop;                  // pixels from the start, every pixel a line may set, 0, 0
    int BoxRight, BoxBottom;              // the same box's bottom-right corner, edges included, 0, 0
    int EndX, EndY;                       // pixels from the start to where the last offset leads, 0, 0
    int PixelCount;                       // pixels kept, -1 while not yet drawn once, -1
    int32_t Pixels[StampSpanMax * StampSpanMax];  // each as y * ScreenWidth + x pixels from the start, all 0
    int16_t PixelX[StampSpanMax * StampSpanMax];  // the same pixels' x from the start, all 0
    int16_t PixelY[StampSpanMax * StampSpanMax];  // and their y, downwards, all 0
};

// ---- State --------------------------------------------------------------

static OutlineStampRecord Stamp = {0, {}, {}, 0, 0, false, 0, 0, 0, 0, 0, 0, -1, {}, {}, {}};
static uint8_t SavedBox[StampSpanMax * StampSpanMax];  // the screen under the box while it is drawn marked, all 0
// One bit for each pixel of the screen: a start that the kept pixels are to be written from,
// marked during one StampRelativeOutlines and cleared as they are written.
static uint64_t StartsMarked[ScreenWidth * ScreenHeight / 64];  // bit y * ScreenWidth + x, all 0

// ---- Operations ---------------------------------------------------------

// True when the stamp holds exactly these offsets in the device's style and thickness now.
static bool IsStampOf(const int16_t* dxs, const int16_t* dys, int count) {
    if (count != Stamp.Count || DeviceState.LinePattern != Stamp.Pattern || DeviceState.Thickness != Stamp.Thickness)
        return false;
    for (int i = 0; i < count; ++i)
        if (dxs[i] != Stamp.Dx[i] || dys[i] != Stamp.Dy[i])
            return false;
    return true;
}

// Keeps the offsets, the style and thickness and the box of the outline, its pixels still to be drawn.
// A thick line sets pixels one beside its ends, so its box is one pixel wider all round.
static void KeepStampOf(const int16_t* dxs, const int16_t* dys, int count) {
    Stamp.Count = count;
    Stamp.Pattern = DeviceState.LinePattern;
    Stamp.Thickness = DeviceState.Thickness;
    int x = 0, y = 0, left = 0, top = 0, right = 0, bottom = 0;
    for (int i = 0; i < count; ++i) {
        Stamp.Dx[i] = dxs[i];
        Stamp.Dy[i] = dys[i];
        x += dxs[i];
        y += dys[i];
        left = x < left ? x : left;
        right = x > right ? x : right;
        top = y < top ? y : top;
        bottom = y > bottom ? y : bottom;
    }
    const int margin = Stamp.Thickness == THICK_WIDTH ? 1 : 0;
    Stamp.BoxLeft = left - margin;
    Stamp.BoxTop = top - margin;
    Stamp.BoxRight = right + margin;
    Stamp.BoxBottom = bottom + margin;
    Stamp.EndX = x;
    Stamp.EndY = y;
    Stamp.Fits = Stamp.BoxRight - Stamp.BoxLeft < StampSpanMax && Stamp.BoxBottom - Stamp.BoxTop < StampSpanMax;
    Stamp.PixelCount = -1;
}

// Draws the outline by the device from an absolute start where its box lies inside the clip, over
// the box marked unset, keeps the pixels it set and puts back the screen under the box and the
// current position: the picture is as it was.
static void KeepPixelsAt(const int16_t* dxs, const int16_t* dys, int count, int startX, int startY) {
    const int width = Stamp.BoxRight - Stamp.BoxLeft + 1, height = Stamp.BoxBottom - Stamp.BoxTop + 1;
    const int left = startX + Stamp.BoxLeft, top = startY + Stamp.BoxTop;
    for (int row = 0; row < height; ++row) {
        std::memcpy(&SavedBox[row * width], &Graphics.Pixels[top + row][left], size_t(width));
        std::memset(&Graphics.Pixels[top + row][left], UnsetMark, size_t(width));
    }
    const int16_t x = DeviceState.CurrentX, y = DeviceState.CurrentY;
    moveto(int16_t(startX - DeviceState.ViewLeft), int16_t(startY - DeviceState.ViewTop));
    polylinerel(dxs, dys, count);
    moveto(x, y);
    int kept = 0;
    for (int row = 0; row < height; ++row) {
        for (int column = 0; column < width; ++column) {
            if (Graphics.Pixels[top + row][left + column] != UnsetMark) {
                Stamp.PixelX[kept] = int16_t(Stamp.BoxLeft + column);
                Stamp.PixelY[kept] = int16_t(Stamp.BoxTop + row);
                Stamp.Pixels[kept++] = (Stamp.BoxTop + row) * ScreenWidth + Stamp.BoxLeft + column;
            }
        }
        std::memcpy(&Graphics.Pixels[top + row][left], &SavedBox[row * width], size_t(width));
    }
    Stamp.PixelCount = kept;
}

// True when the kept outline, its box lying at the absolute start, is wholly inside the clip.
// Then every line is drawn whole and no position reaches the 16-bit edge, so the outline
// sets the same pixels relative to its start wherever it lies.
static inline bool StampInsideClip(int startX, int startY) {
    return Stamp.Fits && startX + Stamp.BoxLeft >= DeviceState.ClipLeft && startX + Stamp.BoxRight <= DeviceState.ClipRight &&
           startY + Stamp.BoxTop >= DeviceState.ClipTop && startY + Stamp.BoxBottom <= DeviceState.ClipBottom;
}

// True when the kept outline's box, from the start in viewport pixels, lies within the 16-bit range:
// no position of the outline is held at the 16-bit edge, so it sets the pixels of its stamp that lie
// inside the clip wherever that is, none when the box lies wholly outside.
static inline bool StampWithin16Bits(int startX, int startY) {
    return Stamp.Fits && startX + Stamp.BoxLeft >= INT16_MIN && startX + Stamp.BoxRight <= INT16_MAX &&
           startY + Stamp.BoxTop >= INT16_MIN && startY + Stamp.BoxBottom <= INT16_MAX;
}

// Writes the kept pixels from the absolute start in the current colour and moves to the outline's end.
static inline void WriteStamp(int startX, int startY) {
    uint8_t* start = &Graphics.Pixels[startY][startX];
    const uint8_t colour = DeviceState.Colour;
    for (int i = 0; i < Stamp.PixelCount; ++i)
        start[Stamp.Pixels[i]] = colour;
    DeviceState.CurrentX = int16_t(DeviceState.CurrentX + Stamp.EndX);
    DeviceState.CurrentY = int16_t(DeviceState.CurrentY + Stamp.EndY);
}

// Writes those of the kept pixels from the absolute start that lie inside the clip, in the current
// colour, and moves to the outline's end. The device draws every line clipped to exactly the pixels
// of the whole line inside the clip, so these are the pixels the outline sets across the clip's edge.
static void WriteStampClipped(int startX, int startY) {
    const int left = DeviceState.ClipLeft - startX, top = DeviceState.ClipTop - startY;
    const unsigned width = unsigned(DeviceState.ClipRight - DeviceState.ClipLeft);
    const unsigned height = unsigned(DeviceState.ClipBottom - DeviceState.ClipTop);
    const bool crosses = startX + Stamp.BoxRight >= DeviceState.ClipLeft && startX + Stamp.BoxLeft <= DeviceState.ClipRight &&
                         startY + Stamp.BoxBottom >= DeviceState.ClipTop && startY + Stamp.BoxTop <= DeviceState.ClipBottom;
    if (crosses) {
        const uint8_t colour = DeviceState.Colour;
        for (int i = 0; i < Stamp.PixelCount; ++i) {
            if (unsigned(Stamp.PixelX[i] - left) <= width && unsigned(Stamp.PixelY[i] - top) <= height)
                Graphics.Pixels[startY + Stamp.PixelY[i]][startX + Stamp.PixelX[i]] = colour;
        }
    }
    DeviceState.CurrentX = int16_t(DeviceState.CurrentX + Stamp.EndX);
    DeviceState.CurrentY = int16_t(DeviceState.CurrentY + Stamp.EndY);
}

// Draws the kept outline from the current position: from its pixels when it lies inside the clip,
// or, once they are kept, when no position reaches the 16-bit edge; else by the device.
static void DrawKeptOutline(const int16_t* dxs, const int16_t* dys, int count) {
    const int startX = DeviceState.ViewLeft + DeviceState.CurrentX, startY = DeviceState.ViewTop + DeviceState.CurrentY;
    if (StampInsideClip(startX, startY)) {
        if (Stamp.PixelCount < 0)
            KeepPixelsAt(dxs, dys, count, startX, startY);
        WriteStamp(startX, startY);
    } else if (Stamp.PixelCount >= 0 && StampWithin16Bits(DeviceState.CurrentX, DeviceState.CurrentY)) {
        WriteStampClipped(startX, startY);
    } else {
        polylinerel(dxs, dys, count);
    }
}

void StampRelativeOutline(const int16_t* dxs, const int16_t* dys, int count) {
    if (count < 1 || count > StampOffsetsMax) {
        polylinerel(dxs, dys, count);
        return;
    }
    if (!IsStampOf(dxs, dys, count))
        KeepStampOf(dxs, dys, count);
    DrawKeptOutline(dxs, dys, count);
}

// Writes the kept pixels from every start marked in StartsMarked, row by row, and clears the marks.
// The starts lie inside the rows first to last and the columns left to right, absolute pixels.
static void WriteMarkedStarts(int left, int top, int right, int bottom) {
    const uint8_t colour = DeviceState.Colour;
    const int32_t* pixels = Stamp.Pixels;
    const int kept = Stamp.PixelCount;
    uint8_t* screen = &Graphics.Pixels[0][0];
    for (int row = top; row <= bottom; ++row) {
        const int first = (row * ScreenWidth + left) >> 6, last = (row * ScreenWidth + right) >> 6;
        for (int w = first; w <= last; ++w) {
            uint64_t word = StartsMarked[w];
            if (word == 0)
                continue;
            StartsMarked[w] = 0;
            do {
                uint8_t* start = screen + (w << 6) + __builtin_ctzll(word);
                word &= word - 1;
                int k = 0;
                for (; k + 4 <= kept; k += 4) {
                    start[pixels[k]] = colour;
                    start[pixels[k + 1]] = colour;
                    start[pixels[k + 2]] = colour;
                    start[pixels[k + 3]] = colour;
                }
                for (; k < kept; ++k)
                    start[pixels[k]] = colour;
            } while (word != 0);
        }
    }
}

// Draws the kept outline from the point moved by (moveX, moveY), as moveto, moverel and polylinerel do.
static void DrawKeptOutlineAt(int16_t pointX, int16_t pointY, int16_t moveX, int16_t moveY, const int16_t* dxs,
                              const int16_t* dys, int count) {
    moveto(pointX, pointY);
    moverel(moveX, moveY);
    DrawKeptOutline(dxs, dys, count);
}

void StampRelativeOutlines(const int16_t* pointXs, const int16_t* pointYs, int points, int16_t moveX, int16_t moveY,
                           const int16_t* dxs, const int16_t* dys, int count) {
    if (count < 1 || count > StampOffsetsMax) {
        for (int i = 0; i < points; ++i) {
            moveto(pointXs[i], pointYs[i]);
            moverel(moveX, moveY);
            polylinerel(dxs, dys, count);
        }
        return;
    }
    if (!IsStampOf(dxs, dys, count))
        KeepStampOf(dxs, dys, count);
    // The absolute starts whose box lies wholly inside the clip, as StampInsideClip takes them:
    // startX - lowX from 0 to spanX and startY - lowY from 0 to spanY.
    const int lowX = DeviceState.ClipLeft - Stamp.BoxLeft, highX = DeviceState.ClipRight - Stamp.BoxRight;
    const int lowY = DeviceState.ClipTop - Stamp.BoxTop, highY = DeviceState.ClipBottom - Stamp.BoxBottom;
    const bool anyInside = Stamp.Fits && highX >= lowX && highY >= lowY;
    const unsigned spanX = unsigned(highX - lowX), spanY = unsigned(highY - lowY);
    // A point plus the move, less the low corner, in 32 bits: a start inside lies on the screen,
    // where the 16-bit hold of moverel changes nothing.
    const int shiftX = DeviceState.ViewLeft + moveX - lowX, shiftY = DeviceState.ViewTop + moveY - lowY;
    const int firstMark = lowY * ScreenWidth + lowX;
    bool lastMarked = false;  // the last start was marked
    bool anyMarked = false;
    // The pixels are kept before any start is drawn, drawn where the box lies in the clip's
    // top-left corner, so that every start is written from them, those across the clip's edge too.
    if (anyInside && Stamp.PixelCount < 0)
        KeepPixelsAt(dxs, dys, count, lowX, lowY);
    // NOTE: every outline of the call is in one colour, so the pixels they set are the same in
    // any order: the starts inside the clip are marked, each once however often it comes, and
    // written after the others; the others are drawn in turn as they come.
    int i = 0;
    while (i < points) {
        if (anyInside) {
            const int first = i;
            for (; i < points; ++i) {
                const int x = pointXs[i] + shiftX, y = pointYs[i] + shiftY;
                if (unsigned(x) > spanX || unsigned(y) > spanY)
                    break;
                const int mark = firstMark + y * ScreenWidth + x;
                StartsMarked[mark >> 6] |= uint64_t(1) << (mark & 63);
            }
            anyMarked = anyMarked || i > first;
            if (i == points) {
                lastMarked = true;
                break;
            }
        }
        DrawKeptOutlineAt(pointXs[i], pointYs[i], moveX, moveY, dxs, dys, count);
        ++i;
    }
    if (anyMarked)
        WriteMarkedStarts(lowX, lowY, highX, highY);
    if (lastMarked) {
        DeviceState.CurrentX = int16_t(pointXs[points - 1] + moveX + Stamp.EndX);
        DeviceState.CurrentY = int16_t(pointYs[points - 1] + moveY + Stamp.EndY);
    }
}

void ForgetOutlineStamp() {
    Stamp.Count = 0;
    Stamp.PixelCount = -1;
}
