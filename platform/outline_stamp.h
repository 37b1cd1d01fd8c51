// Short relative outlines drawn again and again, as a symbol plot draws one
// figure at every point: the pixels the device sets for the outline, kept as
// offsets from its start and written again wherever it lies, those inside the
// clip. Rests on the graphics device (platform/device.h) and the screen.
#pragma once
#include <cstdint>

// ---- Constants ----------------------------------------------------------

constexpr int StampOffsetsMax = 16;  // offsets of the longest outline kept as a stamp
constexpr int StampSpanMax = 64;     // pixels, the widest and highest outline kept as a stamp

// ---- Operations ---------------------------------------------------------

// Draws by each offset in turn and ends where the last one leads, as polylinerel does:
// the same pixels, the same current position. An outline drawn before in the same line
// style and thickness is written from its kept pixels where no position of it reaches the 16-bit edge.
void StampRelativeOutline(const int16_t* dxs, const int16_t* dys, int count);

// Draws the outline from each point in turn, as moveto to the point, moverel by the move and
// polylinerel by the offsets do for each, and ends where the last one leads; points in viewport pixels.
void StampRelativeOutlines(const int16_t* pointXs, const int16_t* pointYs, int points, int16_t moveX, int16_t moveY,
                           const int16_t* dxs, const int16_t* dys, int count);

// Tests: forgets the kept outline, so that the next one is drawn by the device and kept afresh.
void ForgetOutlineStamp();
