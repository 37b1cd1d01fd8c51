// The plot window table: placing windows by fractions and pixels, margins,
// world scales, the current window and the device viewport it sets.
#include <cmath>
#include <string>

#include "graph/graph.h"
#include "platform/device.h"
#include "platform/screen.h"
#include "tests/graph/graph_fixture.h"
#include "tests/support/test_support.h"

namespace {

using GraphWindowTest = GraphScreen;

std::string Text(const PixelRect& r) {
    return std::to_string(r.Left) + ", " + std::to_string(r.Top) + ", " + std::to_string(r.Right) + ", " +
           std::to_string(r.Bottom);
}

// The plot window of the viewer: window 1 at 0.1..0.9 of the screen with its
// margins, current, with the plot area spanning 0..10 on both axes.
void PlaceViewerPlotWindow() {
    SetWindowViewport(0.1f, 0.1f, 0.9f, 0.9f, 1);
    SetPlotAreaMargins(1, 0.17f, 0.12f, 0.05f, 0.12f);
    SelectWindow(1);
    SetPlotScale(0, 0, 10, 10);
    SetAxisCrossing(0, 0);
}

// Sets the pixel of one world point by a line of length 0 in colour 15.
void MarkWorldPoint(float x, float y) {
    setcolor(15);
    MoveToWorld(x, y);
    LineToWorld(x, y);
}

const char* const SinglePixel =
    "000\n"
    "0F0\n"
    "000\n";

TEST_F(GraphWindowTest, ViewerPlotWindowPlacesItsPlotArea) {
    PlaceViewerPlotWindow();
    const PlotWindow& window = WindowTable[1];
    EXPECT_EQ(CurrentWindowIndex, 1);
    EXPECT_EQ(Text(window.Viewport), "64, 48, 575, 431");
    EXPECT_EQ(Text(window.PlotArea), "151, 94, 549, 385") << "w x 0.05 = 25.55 rounds to 26";
    EXPECT_NEAR(window.WindowWorld.X1, -2.1795, 5e-5);
    EXPECT_NEAR(window.WindowWorld.Y1, -1.5789, 5e-5);
    EXPECT_NEAR(window.WindowWorld.X2, 10.6410, 5e-5);
    EXPECT_NEAR(window.WindowWorld.Y2, 11.5789, 5e-5);
    EXPECT_EQ(window.PlotBounds[0], 0.0f);
    EXPECT_EQ(window.PlotBounds[1], 0.0f);
    EXPECT_EQ(window.PlotBounds[2], 10.0f);
    EXPECT_EQ(window.PlotBounds[3], 10.0f);
}

// The corners of the plot world land on the corners of the plot area.
TEST_F(GraphWindowTest, PlotWorldCornersLandOnPlotAreaCorners) {
    PlaceViewerPlotWindow();
    LoadWindowMapping();
    MarkWorldPoint(0, 0);
    EXPECT_EQ(PixelRegion(150, 384, 152, 386), SinglePixel);
    MarkWorldPoint(10, 10);
    EXPECT_EQ(PixelRegion(548, 93, 550, 95), SinglePixel);
    EXPECT_EQ(CountSetPixels(), 2);
}

// PlotWorld from right to left mirrors the X axis; the bounds stay sorted.
TEST_F(GraphWindowTest, MirroredScaleSortsBoundsAndMirrorsMapping) {
    PlaceViewerPlotWindow();
    SetPlotScale(10, 0, 0, 10);
    const PlotWindow& window = WindowTable[1];
    EXPECT_EQ(window.PlotBounds[0], 0.0f);
    EXPECT_EQ(window.PlotBounds[1], 0.0f);
    EXPECT_EQ(window.PlotBounds[2], 10.0f);
    EXPECT_EQ(window.PlotBounds[3], 10.0f);
    EXPECT_GT(window.WindowWorld.X1, window.WindowWorld.X2);
    LoadWindowMapping();
    EXPECT_LT(CurrentMapping.ScaleX, 0.0f);
    MarkWorldPoint(10, 0);
    EXPECT_EQ(PixelRegion(150, 384, 152, 386), SinglePixel);
    MarkWorldPoint(0, 10);
    EXPECT_EQ(PixelRegion(548, 93, 550, 95), SinglePixel);
    EXPECT_EQ(CountSetPixels(), 2);

    SetPlotScale(0, 10, 10, 0);
    EXPECT_EQ(window.PlotBounds[1], 0.0f);
    EXPECT_EQ(window.PlotBounds[3], 10.0f);
}

// Selecting a window sets the device viewport to its viewport and maps its WindowWorld onto it.
TEST_F(GraphWindowTest, SelectWindowSetsViewportAndMapping) {
    PlaceViewerPlotWindow();
    SelectWindow(0);
    SelectWindow(1);
    EXPECT_EQ(CurrentMapping.ViewportWidth, 511);
    EXPECT_EQ(CurrentMapping.ViewportHeight, 383);
    EXPECT_EQ(CurrentMapping.OriginX, WindowTable[1].WindowWorld.X1);
    EXPECT_EQ(CurrentMapping.OriginY, WindowTable[1].WindowWorld.Y1);
    EXPECT_NEAR(CurrentMapping.ScaleX, 39.858, 0.001);
    EXPECT_NEAR(CurrentMapping.ScaleY, 29.108, 0.001);
    ExpectDeviceViewport(64, 48, 575, 431);
}

TEST_F(GraphWindowTest, PlotAreaViewportClipsToThePlotArea) {
    PlaceViewerPlotWindow();
    ApplyPlotAreaViewport(1);
    ExpectDeviceViewport(151, 94, 549, 385);
    ApplyWindowViewport(1);
    ExpectDeviceViewport(64, 48, 575, 431);
}

// Margins of a window that is not current change its plot area only.
TEST_F(GraphWindowTest, MarginsOfAnotherWindowLeaveCurrentWindowAndDevice) {
    PlaceViewerPlotWindow();
    const WorldRect before = WindowTable[3].WindowWorld;
    SetPlotAreaMargins(3, 0.1f, 0.2f, 0.3f, 0.4f);
    EXPECT_EQ(CurrentWindowIndex, 1);
    const PlotWindow& window = WindowTable[3];
    // viewport 6, 5, 633, 235: w 627, h 230
    EXPECT_EQ(Text(window.PlotArea), "69, 51, 445, 143");
    EXPECT_EQ(window.Margins[0], 0.1f);
    EXPECT_EQ(window.Margins[1], 0.4f);
    EXPECT_EQ(window.Margins[2], 0.3f);
    EXPECT_EQ(window.Margins[3], 0.2f);
    EXPECT_EQ(window.WindowWorld.X1, before.X1);
    EXPECT_EQ(window.WindowWorld.Y2, before.Y2);
    ExpectDeviceViewport(64, 48, 575, 431);
}

// New margins move the plot area at once and the WindowWorld at the next SetPlotScale.
TEST_F(GraphWindowTest, NewMarginsReachWindowWorldAtNextScale) {
    PlaceViewerPlotWindow();
    const WorldRect before = WindowTable[1].WindowWorld;
    SetPlotAreaMargins(1, 0.0f, 0.0f, 0.0f, 0.0f);
    EXPECT_EQ(Text(WindowTable[1].PlotArea), "64, 48, 575, 431");
    EXPECT_EQ(WindowTable[1].WindowWorld.X1, before.X1);
    EXPECT_EQ(WindowTable[1].WindowWorld.Y1, before.Y1);
    SetPlotScale(0, 0, 10, 10);
    EXPECT_EQ(WindowTable[1].WindowWorld.X1, 0.0f);
    EXPECT_EQ(WindowTable[1].WindowWorld.Y1, 0.0f);
    EXPECT_EQ(WindowTable[1].WindowWorld.X2, 10.0f);
    EXPECT_EQ(WindowTable[1].WindowWorld.Y2, 10.0f);
}

// Placing a window resets its PlotWorld to 0..1000 and sets the device
// viewport, but keeps the old bounds and does not reload the mapping's scale.
TEST_F(GraphWindowTest, PlacingAWindowKeepsBoundsAndMappingScale) {
    PlaceViewerPlotWindow();
    const CurrentMappingRecord mapping = CurrentMapping;
    SetWindowPixelViewport(100, 50, 300, 250, 1);
    const PlotWindow& window = WindowTable[1];
    EXPECT_EQ(window.PlotWorld.X1, 0.0f);
    EXPECT_EQ(window.PlotWorld.Y1, 0.0f);
    EXPECT_EQ(window.PlotWorld.X2, 1000.0f);
    EXPECT_EQ(window.PlotWorld.Y2, 1000.0f);
    EXPECT_EQ(window.PlotBounds[2], 10.0f);
    EXPECT_EQ(window.PlotBounds[3], 10.0f);
    // w 200, h 200 with margins 0.17, 0.12, 0.05, 0.12: 34, 24, 10, 24
    EXPECT_EQ(Text(window.PlotArea), "134, 74, 290, 226");
    EXPECT_NEAR(window.WindowWorld.X1, -0.17 / 0.78 * 1000, 0.01);
    EXPECT_NEAR(window.WindowWorld.X2, 1000 + 0.05 / 0.78 * 1000, 0.01);
    EXPECT_NEAR(window.WindowWorld.Y1, -0.12 / 0.76 * 1000, 0.01);
    EXPECT_EQ(CurrentMapping.OriginX, mapping.OriginX);
    EXPECT_EQ(CurrentMapping.ScaleX, mapping.ScaleX);
    EXPECT_EQ(CurrentMapping.ScaleY, mapping.ScaleY);
    EXPECT_EQ(CurrentMapping.ViewportWidth, 200);
    EXPECT_EQ(CurrentMapping.ViewportHeight, 200);
    ExpectDeviceViewport(100, 50, 300, 250);
}

// Placing a window by fractions makes it current.
TEST_F(GraphWindowTest, PlacingByFractionsMakesTheWindowCurrent) {
    SetWindowViewport(0.001f, 0.01f, 0.49f, 0.49f, 7);
    EXPECT_EQ(CurrentWindowIndex, 7);
    EXPECT_EQ(Text(WindowTable[7].Viewport), "1, 5, 313, 235");
    ExpectDeviceViewport(1, 5, 313, 235);
}

// While the layouts are being defined a placed window changes only its record.
TEST_F(GraphWindowTest, DefiningLayoutsLeavesTheDeviceAlone) {
    PlaceViewerPlotWindow();
    const CurrentMappingRecord mapping = CurrentMapping;
    GraphicsState.DefiningLayouts = 1;
    SetWindowViewport(0.01f, 0.01f, 0.99f, 0.99f, 4);
    GraphicsState.DefiningLayouts = 0;
    EXPECT_EQ(CurrentWindowIndex, 4);
    EXPECT_EQ(Text(WindowTable[4].Viewport), "6, 5, 633, 474");
    EXPECT_EQ(CurrentMapping.ViewportWidth, mapping.ViewportWidth);
    EXPECT_EQ(CurrentMapping.ViewportHeight, mapping.ViewportHeight);
    ExpectDeviceViewport(64, 48, 575, 431);
}

// In every default window, for plain and mirrored scales, mapping WindowWorld
// onto the viewport puts the corners of PlotWorld on the corners of the plot
// area, up to one pixel of rounding.
TEST_F(GraphWindowTest, PlotWorldCornersMeetPlotAreaInEveryWindow) {
    const WorldRect scales[] = {
        {0, 0, 10, 10},         {-3.5f, 1e-3f, 7.25f, 2e-3f}, {100, -50, -100, 50},
        {-1e6f, 1e6f, 1e6f, -1e6f}, {0.1f, 0.2f, 0.3f, 0.4f},
    };
    for (int16_t index = 0; index <= LastWindowIndex; ++index) {
        for (const WorldRect& scale : scales) {
            SCOPED_TRACE("window " + std::to_string(index) + ", scale " + std::to_string(scale.X1) + " " +
                         std::to_string(scale.Y1) + " " + std::to_string(scale.X2) + " " + std::to_string(scale.Y2));
            SelectWindow(index);
            SetPlotScale(scale.X1, scale.Y1, scale.X2, scale.Y2);
            LoadWindowMapping();
            const PlotWindow& window = WindowTable[index];
            MoveToWorld(scale.X1, scale.Y1);
            EXPECT_NEAR(window.Viewport.Left + getx(), window.PlotArea.Left, 1);
            EXPECT_NEAR(window.Viewport.Top + gety(), window.PlotArea.Bottom, 1);
            MoveToWorld(scale.X2, scale.Y2);
            EXPECT_NEAR(window.Viewport.Left + getx(), window.PlotArea.Right, 1);
            EXPECT_NEAR(window.Viewport.Top + gety(), window.PlotArea.Top, 1);
        }
    }
}

// A pixel product of exactly 2.5 rounds down, one of 2.50001 up.
TEST_F(GraphWindowTest, MarginProductsRoundExactHalvesDown) {
    SetWindowPixelViewport(0, 0, 10, 10, 2);
    SetPlotAreaMargins(2, 0.25f, 0.25f, 0.250001f, 0.250001f);
    EXPECT_EQ(Text(WindowTable[2].PlotArea), "2, 2, 7, 7");
}

TEST_F(GraphWindowTest, AxisCrossingIsKeptPerWindow) {
    SelectWindow(2);
    SetAxisCrossing(1.5f, -2.5f);
    SelectWindow(3);
    SetAxisCrossing(7, 8);
    EXPECT_EQ(WindowTable[2].AxisCrossX, 1.5f);
    EXPECT_EQ(WindowTable[2].AxisCrossY, -2.5f);
    EXPECT_EQ(WindowTable[3].AxisCrossX, 7.0f);
}

}  // namespace
