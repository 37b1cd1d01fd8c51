// Tests of the screen redraw: the control panel's texts and colours at their
// places, the range text, the curves in each format, and the state the
// redraw leaves behind.
#include <gtest/gtest.h>
#include <cmath>
#include <string>
#include <vector>
#include "app/app.h"
#include "graph/graph.h"
#include "platform/device.h"
#include "platform/screen.h"
#include "plot/plot.h"
#include "tests/app/screen_test_fixture.h"
#include "tests/support/test_support.h"

namespace {

// The control panel on a 640x480 screen, absolute pixels.
constexpr int PanelLeft = 1, PanelTop = 431, PanelRight = 638, PanelBottom = 479;
// The plot window and its plot area.
constexpr int PlotWindowBottom = 431;
constexpr int AreaLeft = 96, AreaTop = 43, AreaRight = 607, AreaBottom = 388;

struct PanelText {
    float X, Y;
    std::string Text;
    int Colour;
};

// The pixel of a text-space point in a viewport of the given width and height (right - left, bottom - top).
int TextColumn(float x, int width) { return static_cast<int>(std::floor(x * width / 1000.0 + 0.49999)); }
int TextRow(float y, int height) { return height - static_cast<int>(std::floor(y * height / 1000.0 + 0.49999)); }

// The panel as the screen layout describes it, drawn straight with the device on a cleared panel.
std::string ExpectedPanel(const std::vector<PanelText>& texts) {
    setviewport(PanelLeft, PanelTop, PanelRight, PanelBottom, 1);
    clearviewport();
    settextstyle(DEFAULT_FONT, HORIZ_DIR, 1);
    settextjustify(CENTER_TEXT, 1);
    for (const PanelText& t : texts) {
        setcolor(static_cast<int16_t>(t.Colour));
        moveto(static_cast<int16_t>(TextColumn(t.X, PanelRight - PanelLeft)),
               static_cast<int16_t>(TextRow(t.Y, PanelBottom - PanelTop)));
        outtext(t.Text.c_str());
    }
    return PixelRegion(PanelLeft, PanelTop, PanelRight, PanelBottom);
}

// The series columns and the four control columns of a panel.
std::vector<PanelText> PanelTexts(const std::vector<std::string>& names, const std::vector<bool>& visible,
                                  const char* format, const char* grid, const char* target) {
    static const int colours[6] = {3, 14, 9, 10, 11, 12};
    std::vector<PanelText> texts;
    for (size_t i = 0; i < names.size(); i++) {
        float x = 100.0f * static_cast<float>(i) + 50.0f;
        texts.push_back({x, 900, "F" + std::to_string(i + 1), 4});
        texts.push_back({x, i % 2 == 0 ? 650.0f : 400.0f, names[i], colours[i]});
        texts.push_back({x, 150, visible[i] ? "On" : "Off", 15});
    }
    const char* keys[4] = {"F7", "F8", "F9", "F10"};
    const char* captions[4] = {"Format", "Grid", "Full", "Change"};
    const char* states[4] = {format, grid, "Scale", target};
    for (int c = 0; c < 4; c++) {
        float x = 650.0f + 100.0f * static_cast<float>(c);
        texts.push_back({x, 800, keys[c], 4});
        texts.push_back({x, 500, captions[c], 15});
        texts.push_back({x, 200, states[c], 15});
    }
    return texts;
}

// The strip of the plot window where the range text and the typed number stand, right of the X title.
std::string RangeStrip() { return PixelRegion(400, 409, 639, PlotWindowBottom); }

// The same strip holding only the given text, right-justified at x 900, y 24 of the plot window.
std::string ExpectedRangeStrip(const char* text) {
    setviewport(0, 0, 639, PlotWindowBottom, 1);
    clearviewport();
    settextstyle(DEFAULT_FONT, HORIZ_DIR, 1);
    settextjustify(RIGHT_TEXT, 1);
    setcolor(15);
    moveto(static_cast<int16_t>(TextColumn(900, 639)), static_cast<int16_t>(TextRow(24, PlotWindowBottom)));
    outtext(text);
    return RangeStrip();
}

// Pixels of one colour inside the plot area, as a mask.
std::vector<bool> ColourMask(int colour) {
    std::vector<bool> mask;
    for (int y = AreaTop; y <= AreaBottom; y++) {
        for (int x = AreaLeft; x <= AreaRight; x++) {
            mask.push_back(Graphics.Pixels[y][x] == colour);
        }
    }
    return mask;
}

long CountColour(int colour, int left, int top, int right, int bottom) {
    long count = 0;
    for (int y = top; y <= bottom; y++) {
        for (int x = left; x <= right; x++) {
            count += Graphics.Pixels[y][x] == colour;
        }
    }
    return count;
}

using ScreenTest = ViewerFixture;

TEST_F(ScreenTest, InitialScreenShowsPanelAndRangeOfTenPointExample) {
    Start(TenPointText);
    EXPECT_FLOAT_EQ(ViewRange.ViewYMin, 1.8f);
    EXPECT_FLOAT_EQ(ViewRange.ViewYMax, 4.2f);
    std::string panel = PixelRegion(PanelLeft, PanelTop, PanelRight, PanelBottom);
    std::string strip = RangeStrip();
    EXPECT_EQ(panel, ExpectedPanel(PanelTexts({"Level"}, {true}, "Line", "Off", "Max Y")));
    EXPECT_EQ(strip, ExpectedRangeStrip("Range[1.8 - 4.2] "));
}

TEST_F(ScreenTest, TwoSeriesFileDrawsOnlyTwoSeriesColumns) {
    Start(TwoSeriesText);
    std::string panel = PixelRegion(PanelLeft, PanelTop, PanelRight, PanelBottom);
    EXPECT_EQ(panel, ExpectedPanel(PanelTexts({"Upper", "Lower"}, {true, true}, "Line", "Off", "Max Y")));
    // The columns of F3 to F6 stay blank.
    EXPECT_EQ(CountColour(0, 125, PanelTop, 380, PanelBottom), 256L * (PanelBottom - PanelTop + 1));
}

TEST_F(ScreenTest, SixLongNamesStandOnTwoLevels) {
    Start(SixSeriesText);
    std::string panel = PixelRegion(PanelLeft, PanelTop, PanelRight, PanelBottom);
    EXPECT_EQ(panel, ExpectedPanel(PanelTexts({"Alpha channel", "Beta channel", "Gamma channel", "Delta channel",
                                               "Epsilon channel", "Zeta channel"},
                                              {true, true, true, true, true, true}, "Line", "Off", "Max Y")));
}

TEST_F(ScreenTest, PanelFollowsTheViewerState) {
    Start(TwoSeriesText);
    DataSet.SeriesTable[1].Visible = 0;
    ViewerState.Format = Both;
    ViewerState.GridOn = 1;
    ViewerState.Target = MinX;
    RedrawScreen();
    std::string panel = PixelRegion(PanelLeft, PanelTop, PanelRight, PanelBottom);
    std::string strip = RangeStrip();
    EXPECT_EQ(panel, ExpectedPanel(PanelTexts({"Upper", "Lower"}, {true, false}, "Both", "On", "Min X")));
    // Min X may go from the full-scale minimum up to the displayed maximum.
    EXPECT_EQ(strip, ExpectedRangeStrip("Range[0 - 9.9] "));
}

TEST_F(ScreenTest, RangeTextShowsTheLimitsOfEachTarget) {
    Start(TenPointText);
    ViewRange.ViewYMin = 2.5f;
    ViewRange.ViewYMax = 3.5f;
    ViewRange.ViewXMin = 1.0f;
    ViewRange.ViewXMax = 8.0f;
    // Lower and upper limit of each target's row, with the displayed range narrowed inside the full scale.
    const char* texts[4] = {"Range[2.5 - 4.2] ", "Range[1 - 9.9] ", "Range[1.8 - 3.5] ", "Range[0 - 8] "};
    for (uint8_t target = MaxY; target <= MinX; target++) {
        ViewerState.Target = target;
        RedrawScreen();
        std::string strip = RangeStrip();
        EXPECT_EQ(strip, ExpectedRangeStrip(texts[target])) << "target " << int(target);
    }
}

TEST_F(ScreenTest, RangeTextUsesSixSignificantDigits) {
    Start(TenPointText);
    ViewRange.FullYMax = 1234567.0f;
    ViewRange.ViewYMin = 0.0000123f;
    RedrawScreen();
    std::string strip = RangeStrip();
    EXPECT_EQ(strip, ExpectedRangeStrip("Range[1.23e-05 - 1.23457e+06] "));
}

TEST_F(ScreenTest, CenterWritesNoRangeText) {
    Start(TenPointText);
    ViewerState.Target = Center;
    RedrawScreen();
    EXPECT_EQ(CountSetPixels() > 0, true);
    EXPECT_EQ(CountColour(0, 400, 409, 639, PlotWindowBottom), 240L * (PlotWindowBottom - 408));
    std::string panel = PixelRegion(PanelLeft, PanelTop, PanelRight, PanelBottom);
    EXPECT_EQ(panel, ExpectedPanel(PanelTexts({"Level"}, {true}, "Line", "Off", "Center")));
}

TEST_F(ScreenTest, TypedEntryIsDrawnAgainByTheRedraw) {
    Start(TenPointText);
    strcpy(ViewerState.EntryText, "-3.5");
    RedrawScreen();
    std::string withEntry = RangeStrip();
    // The range text ends where the entry begins: both in one strip.
    setviewport(0, 0, 639, PlotWindowBottom, 1);
    clearviewport();
    setcolor(15);
    settextjustify(RIGHT_TEXT, 1);
    moveto(static_cast<int16_t>(TextColumn(900, 639)), static_cast<int16_t>(TextRow(24, PlotWindowBottom)));
    outtext("Range[1.8 - 4.2] ");
    settextjustify(LEFT_TEXT, 1);
    moveto(static_cast<int16_t>(TextColumn(900, 639)), static_cast<int16_t>(TextRow(24, PlotWindowBottom)));
    outtext("-3.5");
    EXPECT_EQ(withEntry, RangeStrip());
}

TEST_F(ScreenTest, AllSeriesOffLeavesAxesTitlesAndNoCurve) {
    Start(TwoSeriesText);
    EXPECT_GT(CountColour(3, AreaLeft, AreaTop, AreaRight, AreaBottom), 0);
    EXPECT_GT(CountColour(14, AreaLeft, AreaTop, AreaRight, AreaBottom), 0);
    DataSet.SeriesTable[0].Visible = 0;
    DataSet.SeriesTable[1].Visible = 0;
    ViewerState.GridOn = 1;
    RedrawScreen();
    EXPECT_EQ(CountColour(3, AreaLeft, AreaTop, AreaRight, AreaBottom), 0);
    EXPECT_EQ(CountColour(14, AreaLeft, AreaTop, AreaRight, AreaBottom), 0);
    // Axes, labels, grid and titles are still there in white.
    EXPECT_GT(CountColour(15, 0, 0, 639, PlotWindowBottom - 1), 2000);
    std::string panel = PixelRegion(PanelLeft, PanelTop, PanelRight, PanelBottom);
    EXPECT_EQ(panel, ExpectedPanel(PanelTexts({"Upper", "Lower"}, {false, false}, "Line", "On", "Max Y")));
}

TEST_F(ScreenTest, BothDrawsLineAndSymbolsOfEachSeries) {
    Start(TenPointText);
    std::vector<bool> line = ColourMask(3);
    ViewerState.Format = Symbols;
    RedrawScreen();
    std::vector<bool> symbols = ColourMask(3);
    ViewerState.Format = Both;
    RedrawScreen();
    std::vector<bool> both = ColourMask(3);
    long onlyLine = 0, onlySymbols = 0;
    for (size_t i = 0; i < both.size(); i++) {
        EXPECT_EQ(both[i], line[i] || symbols[i]) << "pixel " << i;
        onlyLine += line[i] && !symbols[i];
        onlySymbols += symbols[i] && !line[i];
    }
    EXPECT_GT(onlyLine, 0);
    EXPECT_GT(onlySymbols, 0);
}

TEST_F(ScreenTest, LaterSeriesIsDrawnOverEarlierOne) {
    // Two identical series: the second one's colour is all that shows of the curve.
    Start("Same\nX\nY\nA,B\n3,1\n1,1\n2,2\n1,1\n");
    EXPECT_EQ(CountColour(3, AreaLeft, AreaTop, AreaRight, AreaBottom), 0);
    EXPECT_GT(CountColour(14, AreaLeft, AreaTop, AreaRight, AreaBottom), 0);
}

TEST_F(ScreenTest, RedrawClearsWhatWasThereAndIsRepeatable) {
    Start(TwoSeriesText);
    const ScreenCopy first = CopyScreen();
    setviewport(0, 0, 639, 479, 1);
    setcolor(13);
    moveto(0, 0);
    lineto(600, 470);
    setcolor(15);
    RedrawScreen();
    EXPECT_EQ(ScreenDifferences(first), "");
}

TEST_F(ScreenTest, RedrawEndsWithPanelCurrentWhiteAndSizeOneText) {
    Start(TwoSeriesText);
    ViewerState.Target = Center;  // no range text: the panel is the last thing drawn
    RedrawScreen();
    EXPECT_EQ(CurrentWindowIndex, 2);
    EXPECT_EQ(getcolor(), 15);
    int16_t font = -1, direction = -1, size = -1;
    GetTextSize(&font, &direction, &size);
    EXPECT_EQ(font, 0);
    EXPECT_EQ(direction, 0);
    EXPECT_EQ(size, 1);
    ViewerState.Target = MaxX;
    RedrawScreen();
    EXPECT_EQ(CurrentWindowIndex, 2);
    EXPECT_EQ(getcolor(), 15);
    GetTextSize(&font, &direction, &size);
    EXPECT_EQ(size, 1);
}

TEST_F(ScreenTest, WindowsTakeTheirLayout) {
    Start(TenPointText);
    const PlotWindow& plot = WindowTable[1];
    EXPECT_EQ(plot.Viewport.Left, 0);
    EXPECT_EQ(plot.Viewport.Top, 0);
    EXPECT_EQ(plot.Viewport.Right, 639);
    EXPECT_EQ(plot.Viewport.Bottom, 431);
    EXPECT_EQ(plot.PlotArea.Left, AreaLeft);
    EXPECT_EQ(plot.PlotArea.Top, AreaTop);
    EXPECT_EQ(plot.PlotArea.Right, AreaRight);
    EXPECT_EQ(plot.PlotArea.Bottom, AreaBottom);
    EXPECT_FLOAT_EQ(plot.PlotWorld.X2, 9.9f);
    EXPECT_FLOAT_EQ(plot.AxisCrossX, 0.0f);
    EXPECT_FLOAT_EQ(plot.AxisCrossY, 1.8f);
    EXPECT_FLOAT_EQ(plot.TickStepY, (4.2f - 1.8f) / 8.0f);
    EXPECT_FLOAT_EQ(plot.TickStepX, 9.9f / 8.0f);
    const PlotWindow& panel = WindowTable[2];
    EXPECT_EQ(panel.Viewport.Left, PanelLeft);
    EXPECT_EQ(panel.Viewport.Top, PanelTop);
    EXPECT_EQ(panel.Viewport.Right, PanelRight);
    EXPECT_EQ(panel.Viewport.Bottom, PanelBottom);
}

}  // namespace
