// Tick labels on the viewer's plot window: every label pass compared with the
// same label ticks and texts drawn straight with the device at the expected
// pixels, for the worked ranges, sides, crossings and intervals.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "axes/axes.h"
#include "graph/graph.h"
#include "platform/device.h"
#include "tests/axes/axes_fixture.h"
#include "tests/support/test_support.h"

using Labels = AxesScreen;
using Texts = std::vector<std::string>;
using Columns = std::vector<int>;

namespace {

// X labels of the plot world Y 0..8: the label tick from the axis row down
// (side 0) to 0.035 of the Y extent, 12 rows, the text centred there.
constexpr int XLabelAnchorBelow = 400;
constexpr int XLabelAnchorAbove = 376;
// Y labels of the plot world X 0..8: the label tick to column 86, the text
// ending at column 78 (side 0); beginning at 114 (side 1) or 106 (side 2).
constexpr int YLabelTickEnd = 86;
constexpr int YLabelTextEnd = 78;

struct ExpectedLabel {
    int Column, Row;  // the label's point on the axis
    std::string Text;
};

// Draws with the device what an X label pass is expected to draw.
void DrawExpectedXLabels(const std::vector<ExpectedLabel>& labels, int anchorRow, bool ticks, int16_t vertical) {
    for (const ExpectedLabel& label : labels) {
        if (ticks) {
            moveto(int16_t(label.Column), int16_t(label.Row));
            lineto(int16_t(label.Column), int16_t(anchorRow));
        }
        settextjustify(CENTER_TEXT, vertical);
        moveto(int16_t(label.Column), int16_t(anchorRow));
        outtext(label.Text.c_str());
    }
    settextjustify(LEFT_TEXT, CENTER_TEXT);
}

// Draws with the device what a Y label pass is expected to draw.
void DrawExpectedYLabels(const std::vector<ExpectedLabel>& labels, int tickEnd, int textColumn, int16_t horizontal) {
    for (const ExpectedLabel& label : labels) {
        if (tickEnd >= 0) {
            moveto(int16_t(label.Column), int16_t(label.Row));
            lineto(int16_t(tickEnd), int16_t(label.Row));
        }
        settextjustify(horizontal, CENTER_TEXT);
        moveto(int16_t(textColumn), int16_t(label.Row));
        outtext(label.Text.c_str());
    }
    settextjustify(LEFT_TEXT, CENTER_TEXT);
}

// The labels of positions first..last of the 0..8 grid on the X axis row.
std::vector<ExpectedLabel> XLabels(int row, const Texts& texts, int first = 0) {
    std::vector<ExpectedLabel> labels;
    for (size_t i = 0; i < texts.size(); ++i)
        if (!texts[i].empty()) labels.push_back({ColumnOf[first + int(i)], row, texts[i]});
    return labels;
}

std::vector<ExpectedLabel> YLabels(int column, const Texts& texts, int first = 0) {
    std::vector<ExpectedLabel> labels;
    for (size_t i = 0; i < texts.size(); ++i)
        if (!texts[i].empty()) labels.push_back({column, RowOf[first + int(i)], texts[i]});
    return labels;
}

// Expects the screen (the expected drawing) to equal what the pass drew.
void ExpectSameScreen(const ScreenCopy& drawn, const char* what) {
    EXPECT_EQ(ScreenDifferences(drawn, CopyScreen()), "") << what;
}

struct WorkedRange {
    float Low, High;
    Texts Labels;
};

const WorkedRange WorkedRanges[] = {
    {0, 8, {"0.0", "1.0", "2.0", "3.0", "4.0", "5.0", "6.0", "7.0", "8.0"}},
    {0, 2, {"0.00", "0.25", "0.50", "0.75", "1.00", "1.25", "1.50", "1.75", "2.00"}},
    {0, 800, {"0.0", "100.0", "200.0", "300.0", "400.0", "500.0", "600.0", "700.0", "800.0"}},
    {0, 0.008f, {"0.0000", "0.0010", "0.0020", "0.0030", "0.0040", "0.0050", "0.0060", "0.0070", "0.0080"}},
    {0, 16000, {"0.0K", "2.0K", "4.0K", "6.0K", "8.0K", "10.0K", "12.0K", "14.0K", "16.0K"}},
    {0, 4e6f, {"0.00M", "0.50M", "1.00M", "1.50M", "2.00M", "2.50M", "3.00M", "3.50M", "4.00M"}},
    {-3e9f, 1e9f, {"-3.00B", "-2.50B", "-2.00B", "-1.50B", "-1.00B", "-0.50B", "0.00B", "0.50B", "1.00B"}},
};

}  // namespace

TEST_F(Labels, XPassWritesTheWorkedRangesUnderEveryTick) {
    for (const WorkedRange& range : WorkedRanges) {
        BlankScreen();
        PlaceViewerWindow(range.Low, 0, range.High, 8, range.Low, 0);
        DrawHorizontalAxis((range.High - range.Low) / 8, 0);
        BlankScreen();
        LabelHorizontalAxis(1, 0);
        EXPECT_EQ(WindowTable[1].LabelStepX, (range.High - range.Low) / 8);
        const ScreenCopy drawn = CopyScreen();
        BlankScreen();
        DrawExpectedXLabels(XLabels(PlotBottom, range.Labels), XLabelAnchorBelow, true, TOP_TEXT);
        ExpectSameScreen(drawn, range.Labels.back().c_str());
    }
}

TEST_F(Labels, YPassWritesTheWorkedRangesLeftOfEveryTick) {
    for (const WorkedRange& range : WorkedRanges) {
        BlankScreen();
        PlaceViewerWindow(0, range.Low, 8, range.High, 0, range.Low);
        DrawVerticalAxis((range.High - range.Low) / 8, 0);
        BlankScreen();
        LabelVerticalAxis(1, 0);
        EXPECT_EQ(WindowTable[1].LabelStepY, (range.High - range.Low) / 8);
        const ScreenCopy drawn = CopyScreen();
        BlankScreen();
        DrawExpectedYLabels(YLabels(PlotLeft, range.Labels), YLabelTickEnd, YLabelTextEnd, RIGHT_TEXT);
        ExpectSameScreen(drawn, range.Labels.back().c_str());
    }
}

TEST_F(Labels, LabelTickPixelsUnderTheAxis) {
    PlaceViewerWindow(0, 0, 8, 8, 0, 0);
    DrawHorizontalAxis(1, 0);
    DrawVerticalAxis(1, 0);
    LabelHorizontalAxis(1, 0);
    LabelVerticalAxis(1, 0);
    // Label ticks at every label, the corner included, and no text above row 400.
    EXPECT_EQ(SetColumns(396), (Columns{96, 160, 224, 288, 351, 415, 479, 543, 607}));
    EXPECT_EQ(SetRows(PlotLeft, 380, 399), (Columns{380, 381, 382, 383, 384, 385, 386, 387, 388, 389, 390, 391,
                                                    392, 393, 394, 395, 396, 397, 398, 399}));
    EXPECT_EQ(SetRows(ColumnOf[1], 389, 399), (Columns{389, 390, 391, 392, 393, 394, 395, 396, 397, 398, 399}));
    EXPECT_EQ(SetColumns(RowOf[1], 79, 96), (Columns{86, 87, 88, 89, 90, 91, 92, 93, 94, 95, 96}));
    EXPECT_EQ(SetColumns(RowOf[0], 79, 96), (Columns{86, 87, 88, 89, 90, 91, 92, 93, 94, 95, 96}));
    // The texts stay left of column 79 and below row 399.
    EXPECT_EQ(SetColumns(RowOf[1], 79, 85), Columns{});
    // The corner: a label tick on each axis, no tick mark.
    EXPECT_EQ(PixelRegion(82, 384, 100, 399),
              "00000000000000F0000\n"
              "00000000000000F0000\n"
              "00000000000000F0000\n"
              "00000000000000F0000\n"
              "0000FFFFFFFFFFFFFFF\n"
              "00000000000000F0000\n"
              "00000000000000F0000\n"
              "00000000000000F0000\n"
              "00000000000000F0000\n"
              "00000000000000F0000\n"
              "00000000000000F0000\n"
              "00000000000000F0000\n"
              "00000000000000F0000\n"
              "00000000000000F0000\n"
              "00000000000000F0000\n"
              "00000000000000F0000\n");
}

TEST_F(Labels, LabelsEndWhereTheTicksEnd) {
    struct Case {
        float High;
        size_t Labels;
        bool AtRightEdge;
    };
    const Case cases[] = {{1.3f, 8, false}, {0.7f, 9, true}};
    for (const Case& c : cases) {
        BlankScreen();
        PlaceViewerWindow(0, 0, c.High, 8, 0, 0);
        DrawHorizontalAxis(c.High / 8, 0);
        BlankScreen();
        LabelHorizontalAxis(1, 0);
        EXPECT_EQ(SetColumns(396).size(), c.Labels) << "0.." << c.High;
        EXPECT_EQ(Graphics.Pixels[396][PlotRight] != 0, c.AtRightEdge) << "0.." << c.High;
    }
}

TEST_F(Labels, CrossingInsideThePlotAreaGetsNoLabel) {
    // X axis on row 259 (Y = 3): label ticks to row 271, labels both sides of X = 0.
    PlaceViewerWindow(-4, 0, 4, 8, 0, 3);
    DrawHorizontalAxis(1, 0);
    BlankScreen();
    LabelHorizontalAxis(1, 0);
    ScreenCopy drawn = CopyScreen();
    BlankScreen();
    DrawExpectedXLabels(XLabels(RowOf[3], {"-4.0", "-3.0", "-2.0", "-1.0", "", "1.0", "2.0", "3.0", "4.0"}), 271,
                        true, TOP_TEXT);
    ExpectSameScreen(drawn, "X labels around the crossing");

    // Y axis on column 288 (X = 3): label ticks to column 277, texts ending at 270; Y from 1 up.
    BlankScreen();
    PlaceViewerWindow(0, 0, 8, 8, 3, 0);
    DrawVerticalAxis(1, 0);
    BlankScreen();
    LabelVerticalAxis(1, 0);
    drawn = CopyScreen();
    BlankScreen();
    DrawExpectedYLabels(YLabels(ColumnOf[3], {"", "1.0", "2.0", "3.0", "4.0", "5.0", "6.0", "7.0", "8.0"}), 277, 270,
                        RIGHT_TEXT);
    ExpectSameScreen(drawn, "Y labels from one step above the crossing");
}

TEST_F(Labels, AxisOffTheLabelledEdgeStartsOneStepFromTheCrossing) {
    // X axis along the top edge, labels below it: the first label at X = 1.
    PlaceViewerWindow(0, 0, 8, 8, 0, 8);
    DrawHorizontalAxis(1, 0);
    BlankScreen();
    LabelHorizontalAxis(1, 0);
    const ScreenCopy drawn = CopyScreen();
    BlankScreen();
    DrawExpectedXLabels(XLabels(PlotTop, {"", "1.0", "2.0", "3.0", "4.0", "5.0", "6.0", "7.0", "8.0"}), 55, true,
                        TOP_TEXT);
    ExpectSameScreen(drawn, "labels under the top edge");
}

TEST_F(Labels, SideOneAndTwoPutTheLabelsOnTheOtherSide) {
    PlaceViewerWindow(0, 0, 8, 8, 0, 0);
    DrawHorizontalAxis(1, 0);
    DrawVerticalAxis(1, 0);
    const Texts fromOne = {"", "1.0", "2.0", "3.0", "4.0", "5.0", "6.0", "7.0", "8.0"};

    // Side 1: label ticks up to row 376 and texts standing on their ends; the
    // axis on the bottom edge is not on the labelled side, so no label at 0.
    BlankScreen();
    LabelHorizontalAxis(1, 1);
    ScreenCopy drawn = CopyScreen();
    BlankScreen();
    DrawExpectedXLabels(XLabels(PlotBottom, fromOne), XLabelAnchorAbove, true, BOTTOM_TEXT);
    ExpectSameScreen(drawn, "X side 1");

    BlankScreen();
    LabelHorizontalAxis(1, 2);
    drawn = CopyScreen();
    BlankScreen();
    DrawExpectedXLabels(XLabels(PlotBottom, fromOne), XLabelAnchorAbove, false, BOTTOM_TEXT);
    ExpectSameScreen(drawn, "X side 2");

    // Y side 1: label ticks right to column 106, texts beginning at 114.
    BlankScreen();
    LabelVerticalAxis(1, 1);
    drawn = CopyScreen();
    BlankScreen();
    DrawExpectedYLabels(YLabels(PlotLeft, fromOne), 106, 114, LEFT_TEXT);
    ExpectSameScreen(drawn, "Y side 1");

    // Y side 2: no label ticks, texts beginning at 106 (0.02 of the X extent).
    BlankScreen();
    LabelVerticalAxis(1, 2);
    drawn = CopyScreen();
    BlankScreen();
    DrawExpectedYLabels(YLabels(PlotLeft, fromOne), -1, 106, LEFT_TEXT);
    ExpectSameScreen(drawn, "Y side 2");
}

TEST_F(Labels, WideXExtentPutsTheYTextAtTheLabelTickEnd) {
    // Label tick 0.02 of the X extent (to column 86 for every extent below);
    // the text ends 0.035 of it from the axis (column 78) unless the extent is above 100.
    struct Case {
        float Extent;
        int TextEnd;
    };
    const Case cases[] = {{8, 78}, {100, 78}, {100.00001f, 86}, {800, 86}};
    for (const Case& c : cases) {
        BlankScreen();
        PlaceViewerWindow(0, 0, c.Extent, 8, 0, 0);
        DrawVerticalAxis(1, 0);
        BlankScreen();
        LabelVerticalAxis(1, 0);
        const ScreenCopy drawn = CopyScreen();
        BlankScreen();
        DrawExpectedYLabels(YLabels(PlotLeft, WorkedRanges[0].Labels), 86, c.TextEnd, RIGHT_TEXT);
        EXPECT_EQ(ScreenDifferences(drawn, CopyScreen()), "") << "X extent " << c.Extent;
    }
}

TEST_F(Labels, IntervalTwoLabelsEverySecondTick) {
    PlaceViewerWindow(0, 0, 8, 8, 0, 0);
    DrawHorizontalAxis(1, 0);
    DrawVerticalAxis(1, 0);
    BlankScreen();
    LabelHorizontalAxis(2, 0);
    EXPECT_EQ(WindowTable[1].LabelStepX, 2.0f);
    ScreenCopy drawn = CopyScreen();
    BlankScreen();
    DrawExpectedXLabels(XLabels(PlotBottom, {"0.0", "", "2.0", "", "4.0", "", "6.0", "", "8.0"}), XLabelAnchorBelow,
                        true, TOP_TEXT);
    ExpectSameScreen(drawn, "X interval 2");

    BlankScreen();
    LabelVerticalAxis(2, 0);
    EXPECT_EQ(WindowTable[1].LabelStepY, 2.0f);
    drawn = CopyScreen();
    BlankScreen();
    DrawExpectedYLabels(YLabels(PlotLeft, {"0.0", "", "2.0", "", "4.0", "", "6.0", "", "8.0"}), YLabelTickEnd,
                        YLabelTextEnd, RIGHT_TEXT);
    ExpectSameScreen(drawn, "Y interval 2");
}

// Text drawn at viewport point 300, 200 with whatever justification is in force.
static ScreenCopy ProbeText() {
    BlankScreen();
    moveto(300, 200);
    outtext("Ab");
    return CopyScreen();
}

// Whether every set pixel of the screen has the colour.
static bool AllSetPixelsAre(uint8_t colour) {
    for (int y = 0; y < ScreenHeight; ++y)
        for (int x = 0; x < ScreenWidth; ++x)
            if (Graphics.Pixels[y][x] != 0 && Graphics.Pixels[y][x] != colour) return false;
    return true;
}

TEST_F(Labels, LeaveJustificationLeftCentreAndColourAsFound) {
    PlaceViewerWindow(0, 0, 8, 8, 0, 0);
    setcolor(5);
    settextjustify(LEFT_TEXT, CENTER_TEXT);
    const ScreenCopy standing = ProbeText();
    DrawHorizontalAxis(1, 0);
    DrawVerticalAxis(1, 0);

    for (int16_t side : {0, 1, 2}) {
        settextjustify(RIGHT_TEXT, TOP_TEXT);
        BlankScreen();
        LabelHorizontalAxis(1, side);
        EXPECT_EQ(getcolor(), 5);
        EXPECT_GT(CountSetPixels(), 0);
        EXPECT_TRUE(AllSetPixelsAre(5)) << "side " << side;
        ProbeText();
        EXPECT_EQ(ScreenDifferences(standing), "") << "after X labels, side " << side;

        settextjustify(CENTER_TEXT, BOTTOM_TEXT);
        BlankScreen();
        LabelVerticalAxis(1, side);
        EXPECT_EQ(getcolor(), 5);
        EXPECT_TRUE(AllSetPixelsAre(5)) << "side " << side;
        ProbeText();
        EXPECT_EQ(ScreenDifferences(standing), "") << "after Y labels, side " << side;
    }
}
