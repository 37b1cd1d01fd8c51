// The tests' tools for the whole graphics screen: copies (also of the shown screen), blanking and
// filling, the box of the set pixels, pixel regions as hex text, and the
// comparison that says where two screens differ and keeps both as PNGs, also
// with the current position a drawing ends on.
// Rests on the headless screen (platform/screen.h), its PNG writer and the device's position.
#pragma once
#include <cstddef>
#include <cstdint>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "platform/screen.h"

// ---- Constants ----------------------------------------------------------

constexpr size_t ScreenPixelCount = size_t(ScreenWidth) * ScreenHeight;  // pixels of a screen copy

// ---- Records ------------------------------------------------------------

// A copy of the whole graphics screen, row after row, one palette index a pixel.
using ScreenCopy = std::vector<uint8_t>;

// Absolute pixels Left..Right, Top..Bottom, edges included.
struct ScreenArea {
    int Left = 0;                  // pixels, 0
    int Top = 0;                   // pixels, 0
    int Right = ScreenWidth - 1;   // pixels, the last column
    int Bottom = ScreenHeight - 1; // pixels, the last row
};

// Bounding box of the pixels that differ from a background; Left > Right when there are none.
struct PixelBox {
    int Left = ScreenWidth;    // pixels, beyond the last column
    int Top = ScreenHeight;    // pixels, beyond the last row
    int Right = -1;            // pixels, before the first column
    int Bottom = -1;           // pixels, before the first row
    long Count = 0;            // pixels not equal to the background, 0
    bool operator==(const PixelBox&) const = default;
};

// The graphics screen and the device's current position as a drawing left them.
struct DrawnScreen {
    ScreenCopy Screen;  // the whole screen, empty
    int16_t X = 0;      // current position, pixels, 0
    int16_t Y = 0;      // current position, pixels, 0
};

// ---- Operations ---------------------------------------------------------

// A box as "{left, top, right, bottom, count}", for test messages.
std::ostream& operator<<(std::ostream& out, const PixelBox& box);
// A random rectangle of the screen, corners in any order drawn as columns, columns, rows, rows.
ScreenArea RandomScreenArea(std::mt19937& random);
// A copy of the graphics screen as it is now.
ScreenCopy CopyScreen();
// A copy of what the display shows now: the graphics screen, or the text screen drawn as pixels.
ScreenCopy CopyShownScreen();
// A screen copy of one colour throughout, for building an expected screen.
ScreenCopy PlainScreenCopy(uint8_t colour = 0);
// Puts a copy back onto the graphics screen.
void RestoreScreen(const ScreenCopy& copy);
// Sets every pixel of the graphics screen to 0, without touching the device.
void BlankScreen();
// Sets every pixel of the graphics screen to colour, without touching the device.
void FillScreen(uint8_t colour);
// The pixel at column, row of a copy.
uint8_t PixelOf(const ScreenCopy& copy, int column, int row);
// Box and count of the pixels of the graphics screen not equal to background.
PixelBox FindPixelBox(uint8_t background = 0);
// Number of pixels of the graphics screen not equal to 0.
long CountSetPixels();
// The absolute pixels left..right, top..bottom of the graphics screen, one hex
// digit a pixel, one line a row, each line ending in '\n'.
std::string PixelRegion(int left, int top, int right, int bottom);
// Number of pixels in which two copies differ.
long CountDifferingPixels(const ScreenCopy& a, const ScreenCopy& b);
// Empty when the graphics screen is expected; else the count of differing
// pixels, the first of them, and the paths of both screens written as PNGs
// beside the test's temporary files.
std::string ScreenDifferences(const ScreenCopy& expected);
// The same for two copies.
std::string ScreenDifferences(const ScreenCopy& actual, const ScreenCopy& expected);
// A copy of the graphics screen and the current position as they are now.
DrawnScreen CopyDrawnScreen();
// Empty when the graphics screen and the current position are those of expected; else what
// differs: the screens as ScreenDifferences says, the positions as both pairs.
std::string DrawnScreenDifferences(const DrawnScreen& expected);
// The same for the pixels outside area only.
std::string ScreenDifferencesOutside(const ScreenCopy& actual, const ScreenCopy& expected, const ScreenArea& area);
// The same for the pixels inside area only.
std::string ScreenDifferencesInside(const ScreenCopy& actual, const ScreenCopy& expected, const ScreenArea& area);
