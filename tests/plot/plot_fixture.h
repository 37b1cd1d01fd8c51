// Shared set-up of the curve and text tests: graphics started on the headless
// screen, the screen cleared, and window 1 placed the way the viewer places it.
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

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

// Window 1 whose plot area is exactly l, t, r, b (no margins) and whose plot
// world is its own pixel grid: world (x, y) is the absolute pixel (l + x, b - y).
inline void PlacePixelWindow(int16_t l, int16_t t, int16_t r, int16_t b) {
    PlaceWindow(l, t, r, b, 0, 0, 0, 0, 0, 0, float(r - l), float(b - t));
}

// Every pixel of the screen set to colour.
inline void FillScreen(uint8_t colour) { std::memset(Graphics.Pixels, colour, sizeof Graphics.Pixels); }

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

// Bounding box of the pixels not equal to background; Left > Right when there are none.
struct PixelBox {
    int Left = ScreenWidth, Top = ScreenHeight, Right = -1, Bottom = -1;
    long Count = 0;
};

inline PixelBox FindPixelBox(uint8_t background = 0) {
    PixelBox box;
    for (int y = 0; y < ScreenHeight; ++y)
        for (int x = 0; x < ScreenWidth; ++x)
            if (Graphics.Pixels[y][x] != background) {
                box.Left = std::min(box.Left, x);
                box.Right = std::max(box.Right, x);
                box.Top = std::min(box.Top, y);
                box.Bottom = std::max(box.Bottom, y);
                ++box.Count;
            }
    return box;
}

// A copy of the whole graphics screen, row after row.
using ScreenCopy = std::vector<uint8_t>;

inline ScreenCopy CopyScreen() {
    const uint8_t* first = &Graphics.Pixels[0][0];
    return ScreenCopy(first, first + sizeof Graphics.Pixels);
}

inline void RestoreScreen(const ScreenCopy& copy) { std::memcpy(Graphics.Pixels, copy.data(), copy.size()); }

inline uint8_t PixelOf(const ScreenCopy& copy, int column, int row) { return copy[size_t(row) * ScreenWidth + column]; }

// Whether every pixel outside the absolute rectangle l, t, r, b (edges
// included) is the same in both screens.
inline bool SameOutside(const ScreenCopy& a, const ScreenCopy& b, int l, int t, int r, int bt) {
    for (int y = 0; y < ScreenHeight; ++y)
        for (int x = 0; x < ScreenWidth; ++x) {
            const bool inside = x >= l && x <= r && y >= t && y <= bt;
            if (!inside && PixelOf(a, x, y) != PixelOf(b, x, y))
                return false;
        }
    return true;
}

// Text a file holds, empty when it cannot be read.
inline std::string ReadWholeFile(const std::string& path) {
    std::string text;
    if (FILE* f = std::fopen(path.c_str(), "rb")) {
        char buffer[256];
        size_t got;
        while ((got = std::fread(buffer, 1, sizeof buffer, f)) > 0)
            text.append(buffer, got);
        std::fclose(f);
    }
    return text;
}

// Sends standard output of this process to path from now on (used inside a death test's child).
inline void SendStdoutTo(const std::string& path) {
    std::fflush(stdout);
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd >= 0) {
        ::dup2(fd, 1);
        ::close(fd);
    }
}
