// Shared set-up of the axis, label and grid tests.
#include "tests/axes/axes_fixture.h"

#include "app/screen_layout.h"
#include "platform/device.h"

void AxesScreen::SetUp() {
    InitSEGraphics("", 0, 0);
    BlankScreen();
}

void AxesScreen::TearDown() { ShutdownGraphics(); }

void PlaceViewerWindow(float x1, float y1, float x2, float y2, float crossX, float crossY) {
    const LayoutEdges& plot = PlotWindowViewport;
    const LayoutEdges& margins = PlotWindowMargins;
    SetWindowViewport(plot.Left, plot.Top, plot.Right, plot.Bottom, PlotWindowIndex);
    SetPlotAreaMargins(PlotWindowIndex, margins.Left, margins.Top, margins.Right, margins.Bottom);
    // The calls from here on take no window index, so the window must be selected first.
    SelectWindow(PlotWindowIndex);
    clearviewport();
    SetPlotScale(x1, y1, x2, y2);
    SetAxisCrossing(crossX, crossY);
}

// Columns come back in ascending order, and left above right gives an empty list. The arguments
// index the pixel array directly, so they must lie on the screen.
std::vector<int> SetColumns(int y, int left, int right) {
    std::vector<int> columns;
    for (int x = left; x <= right; ++x)
        if (Graphics.Pixels[y][x] != 0) columns.push_back(x);
    return columns;
}

std::vector<int> SetRows(int x, int top, int bottom) {
    std::vector<int> rows;
    for (int y = top; y <= bottom; ++y)
        if (Graphics.Pixels[y][x] != 0) rows.push_back(y);
    return rows;
}

std::vector<int> FullPlotColumns() {
    std::vector<int> columns;
    // One gap in the 388 - 43 + 1 = 346 plot rows drops a column. The scan spans the whole screen,
    // so full columns beside the plot area are reported too.
    for (int x = 0; x < ScreenWidth; ++x)
        if (SetRows(x, PlotTop, PlotBottom).size() == size_t(PlotBottom - PlotTop + 1)) columns.push_back(x);
    return columns;
}

std::vector<int> FullPlotRows() {
    std::vector<int> rows;
    // A full row needs 607 - 96 + 1 = 512 set pixels, which an axis line also meets.
    for (int y = 0; y < ScreenHeight; ++y)
        if (SetColumns(y, PlotLeft, PlotRight).size() == size_t(PlotRight - PlotLeft + 1)) rows.push_back(y);
    return rows;
}
