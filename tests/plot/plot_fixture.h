// Shared set-up of the curve and text tests: graphics started on the headless
// screen, the screen cleared, and window 1 placed the way the viewer places it
// or framed by a plot area inside the whole screen.
#pragma once
#include <gtest/gtest.h>

#include <cstring>

#include "graph/graph.h"
#include "platform/device.h"
#include "platform/screen.h"
#include "tests/support/test_support.h"

// Window 1 at the absolute pixels l, t, r, b with the given margins, made
// current and given the plot scale x1, y1, x2, y2: the viewer's sequence.
inline void PlaceWindow(int16_t l, int16_t t, int16_t r, int16_t b, float mLeft, float mTop, float mRight,
                        float mBottom, float x1, float y1, float x2, float y2) {
    SetWindowPixelViewport(l, t, r, b, 1);
    SetPlotAreaMargins(1, mLeft, mTop, mRight, mBottom);
    SelectWindow(1);
    SetPlotScale(x1, y1, x2, y2);
}

// Window 1 on the whole screen with the plot area FramedArea inside it (symbol
// size 8); world (x, y) is the absolute pixel (80 + x, 419 - y).
constexpr ScreenArea FramedArea = {80, 60, 559, 419};
inline void PlaceFramedWindow() { PlaceWindow(0, 0, 639, 479, 0.125f, 0.125f, 0.125f, 0.125f, 0, 0, 479, 359); }

// Window 1 whose plot area is exactly l, t, r, b (no margins) and whose plot
// world is its own pixel grid: world (x, y) is the absolute pixel (l + x, b - y).
inline void PlacePixelWindow(int16_t l, int16_t t, int16_t r, int16_t b) {
    PlaceWindow(l, t, r, b, 0, 0, 0, 0, 0, 0, float(r - l), float(b - t));
}

// Graphics open for each test and closed after it, on a black screen.
class PlotScreen : public ::testing::Test {
protected:
    void SetUp() override {
        InitSEGraphics("", 0, 0);
        FillScreen(0);
    }
    void TearDown() override { ShutdownGraphics(); }
};

// Whether the CurrentMapping is the one LoadWindowMapping gives the current window.
inline bool MappingIsTheWindows() {
    const CurrentMappingRecord found = CurrentMapping;
    LoadWindowMapping();
    return std::memcmp(&found, &CurrentMapping, sizeof found) == 0;
}

// Number of pixels of the graphics screen inside area that have colour.
inline long CountColourInside(uint8_t colour, const ScreenArea& area) {
    long count = 0;
    for (int row = area.Top; row <= area.Bottom; ++row)
        for (int column = area.Left; column <= area.Right; ++column)
            count += Graphics.Pixels[row][column] == colour;
    return count;
}
