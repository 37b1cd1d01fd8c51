// Shared set-up of the axis, label and grid tests: graphics started on the
// headless screen, window 1 placed the way the viewer places it, pixel rows
// and columns read back; calls that must return go under the watchdog of
// tests/support/watchdog.h.
#pragma once
#include <gtest/gtest.h>

#include <vector>

#include "graph/graph.h"
#include "platform/screen.h"
#include "tests/support/screen_toolkit.h"
#include "tests/support/watchdog.h"

// Window 1 as the viewer places it on a 640 x 480 screen: the pixels 0, 0 to
// 639, 431, its plot area 96, 43 to 607, 388. With the plot world 0..8 on both
// axes the whole numbers 0..8 fall on these columns and rows.
constexpr int PlotLeft = 96, PlotTop = 43, PlotRight = 607, PlotBottom = 388;
constexpr int ColumnOf[9] = {96, 160, 224, 288, 351, 415, 479, 543, 607};
constexpr int RowOf[9] = {388, 345, 302, 259, 216, 172, 129, 86, 43};

// Graphics open for each test and closed after it, on a black screen.
class AxesScreen : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
};

// Places window 1 as the viewer does, clears it, sets the plot scale and the axis crossing.
void PlaceViewerWindow(float x1, float y1, float x2, float y2, float crossX, float crossY);
// Columns left..right of row y that hold a set pixel.
std::vector<int> SetColumns(int y, int left = 0, int right = ScreenWidth - 1);
// Rows top..bottom of column x that hold a set pixel.
std::vector<int> SetRows(int x, int top = 0, int bottom = ScreenHeight - 1);
// Whole columns of the plot area, rows PlotTop..PlotBottom all set.
std::vector<int> FullPlotColumns();
// Whole rows of the plot area, columns PlotLeft..PlotRight all set.
std::vector<int> FullPlotRows();
