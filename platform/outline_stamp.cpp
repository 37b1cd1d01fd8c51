// Short relative outlines written from kept pixels: the first time an outline
// lies wholly inside the clip it is drawn by the device over a marked box, the
// pixels it set are kept as offsets from its start, and from then on each one
// that lies wholly inside the clip in the same style and thickness is those
// offsets written in the current colour. Rests on the graphics device
// (platform/device.h) and the graphics screen (platform/screen.h).
#include "platform/outline_stamp.h"

#include "platform/device.h"
#include "platform/screen.h"

#include <cstring>

// ---- Constants ----------------------------------------------------------

constexpr uint8_t UnsetMark = 0xFF;  // no colour the device writes: colours count 0..15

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
    int PixelCount;                       // pixels kept, -1 while not yet drawn, -1
    int32_t Pixels[StampSpanMax * StampSpanMax];  // each as y * ScreenWidth + x pixels from the start, all 0
};

// ---- State --------------------------------------------------------------

static OutlineStampRecord Stamp = {0, {}, {}, 0, 0, false, 0, 0, 0, 0, 0, 0, -1, {}};
static uint8_t SavedBox[StampSpanMax * StampSpanMax];  // the screen under the box while it is drawn marked, all 0
// One bit for each pixel of the screen: a start that the outline was written from in this call.
static uint64_t StartsWritten[ScreenWidth * ScreenHeight / 64];  // bit y * ScreenWidth + x, all 0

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

// Draws the outline from the absolute start by the device over its box marked unset,
// keeps the pixels it set and puts back the screen under the rest of the box.
static void DrawAndKeepPixels(const int16_t* dxs, const int16_t* dys, int count, int startX, int startY) {
    const int width = Stamp.BoxRight - Stamp.BoxLeft + 1, height = Stamp.BoxBottom - Stamp.BoxTop + 1;
    const int left = startX + Stamp.BoxLeft, top = startY + Stamp.BoxTop;
    for (int row = 0; row < height; ++row) {
        std::memcpy(&SavedBox[row * width], &Graphics.Pixels[top + row][left], size_t(width));
        std::memset(&Graphics.Pixels[top + row][left], UnsetMark, size_t(width));
    }
    polylinerel(dxs, dys, count);
    int kept = 0;
    for (int row = 0; row < height; ++row) {
        for (int column = 0; column < width; ++column) {
            uint8_t& pixel = Graphics.Pixels[top + row][left + column];
            if (pixel != UnsetMark)
                Stamp.Pixels[kept++] = (Stamp.BoxTop + row) * ScreenWidth + Stamp.BoxLeft + column;
            else
                pixel = SavedBox[row * width + column];
        }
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

// Writes the kept pixels from the absolute start in the current colour and moves to the outline's end.
static inline void WriteStamp(int startX, int startY) {
    uint8_t* start = &Graphics.Pixels[startY][startX];
    const uint8_t colour = DeviceState.Colour;
    for (int i = 0; i < Stamp.PixelCount; ++i)
        start[Stamp.Pixels[i]] = colour;
    DeviceState.CurrentX = int16_t(DeviceState.CurrentX + Stamp.EndX);
    DeviceState.CurrentY = int16_t(DeviceState.CurrentY + Stamp.EndY);
}

// Draws the kept outline from the current position: from its pixels when it lies inside the clip.
static inline void DrawKeptOutline(const int16_t* dxs, const int16_t* dys, int count) {
    const int startX = DeviceState.ViewLeft + DeviceState.CurrentX, startY = DeviceState.ViewTop + DeviceState.CurrentY;
    if (!StampInsideClip(startX, startY))
        polylinerel(dxs, dys, count);
    else if (Stamp.PixelCount < 0)
        DrawAndKeepPixels(dxs, dys, count, startX, startY);
    else
        WriteStamp(startX, startY);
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

void StampRelativeOutlines(const int16_t* startXs, const int16_t* startYs, int starts, const int16_t* dxs,
                           const int16_t* dys, int count) {
    if (count < 1 || count > StampOffsetsMax) {
        for (int i = 0; i < starts; ++i) {
            moveto(startXs[i], startYs[i]);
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
    const int viewLeft = DeviceState.ViewLeft, viewTop = DeviceState.ViewTop;
    const uint8_t colour = DeviceState.Colour;
    const int32_t* pixels = Stamp.Pixels;
    int kept = Stamp.PixelCount;          // pixels of the stamp, -1 until the device has drawn it once
    bool written = anyInside && kept >= 0;  // starts inside the clip are written from the kept pixels
    bool lastWritten = false;  // the last start was written from the kept pixels, or passed over
    // NOTE: the same pixels in the same colour as an outline written before in this call change
    // nothing, so a start inside the clip that was written already is passed over.
    // A start equal to the one before it, which was written or passed over, is passed over at once.
    std::memset(StartsWritten, 0, sizeof StartsWritten);
    int16_t previousX = 0, previousY = 0;
    for (int i = 0; i < starts; ++i) {
        if (lastWritten && startXs[i] == previousX && startYs[i] == previousY)
            continue;
        previousX = startXs[i];
        previousY = startYs[i];
        const int startX = viewLeft + startXs[i], startY = viewTop + startYs[i];
        lastWritten = written && unsigned(startX - lowX) <= spanX && unsigned(startY - lowY) <= spanY;
        if (!lastWritten) {
            moveto(startXs[i], startYs[i]);
            DrawKeptOutline(dxs, dys, count);
            kept = Stamp.PixelCount;
            written = anyInside && kept >= 0;
            continue;
        }
        const int index = startY * ScreenWidth + startX;
        const uint64_t bit = uint64_t(1) << (index & 63);
        uint64_t& word = StartsWritten[index >> 6];
        if (word & bit)
            continue;
        word |= bit;
        uint8_t* start = &Graphics.Pixels[startY][startX];
        int k = 0;
        for (; k + 4 <= kept; k += 4) {
            start[pixels[k]] = colour;
            start[pixels[k + 1]] = colour;
            start[pixels[k + 2]] = colour;
            start[pixels[k + 3]] = colour;
        }
        for (; k < kept; ++k)
            start[pixels[k]] = colour;
    }
    if (lastWritten) {
        DeviceState.CurrentX = int16_t(startXs[starts - 1] + Stamp.EndX);
        DeviceState.CurrentY = int16_t(startYs[starts - 1] + Stamp.EndY);
    }
}

void ForgetOutlineStamp() {
    Stamp.Count = 0;
    Stamp.PixelCount = -1;
}
