// Tests of the screen for data anywhere in the float range: values near the
// largest floats, an X step of 3e38 and displayed ranges as wide as the float
// range or wider. Each picture must have both axes, the ticks, the labels and
// the curve where the data puts it; the arrows and typed bounds keep such a
// range finite and non-empty.
#include <gtest/gtest.h>
#include <cfloat>
#include <cmath>
#include <string>
#include <vector>
#include "app/app.h"
#include "graph/graph.h"
#include "platform/screen.h"
#include "tests/app/screen_test_fixture.h"
#include "tests/support/test_support.h"

namespace {

// The plot area of the plot window on a 640x480 screen, absolute pixels.
constexpr int AreaLeft = 96, AreaTop = 43, AreaRight = 607, AreaBottom = 388;
constexpr int PlotWindowBottom = 431;
constexpr int TicksPerAxis = 8;
constexpr int SeriesColour = 3;  // the first series
constexpr int AxisColour = 15;
// Where only tick marks and label ticks cross: a column left of the Y axis, a row below the X axis.
constexpr int YTickColumn = AreaLeft - 3;
constexpr int XTickRow = AreaBottom + 4;
// Where the label texts stand: left of the Y label ticks, below the X label ticks.
constexpr int YLabelRight = AreaLeft - 12;
constexpr int XLabelTop = AreaBottom + 12, XLabelBottom = AreaBottom + 21;

struct ExtremeCase {
    const char* Name;
    const char* Text;   // the data file
    bool SetsView;      // the displayed range below replaces the full scale's
    float XMin, XMax, YMin, YMax;
};

const ExtremeCase Cases[] = {
    // Ordinary ranges of the same shapes, which every check must pass as well.
    {"Y of +-3", "Y\nX\nY\nA\n3,1\n3\n-3\n0\n", false, 0, 0, 0, 0},
    {"X of +-3", "X\nX\nY\nA\n3,0\n-3,1\n0,2\n3,3\n", false, 0, 0, 0, 0},
    {"Y of +-3e38", "Y\nX\nY\nA\n3,1\n3e38\n-3e38\n0\n", false, 0, 0, 0, 0},
    {"X of +-3e38", "X\nX\nY\nA\n3,0\n-3e38,1\n0,2\n3e38,3\n", false, 0, 0, 0, 0},
    {"both of +-3e38", "XY\nX\nY\nA\n3,0\n-3e38,3e38\n0,-3e38\n3e38,0\n", false, 0, 0, 0, 0},
    {"step of 3e38", "Step\nX\nY\nA\n3,3e38\n1\n2\n3\n", false, 0, 0, 0, 0},
    {"largest floats", "Max\nX\nY\nA\n2,0\n-3.4028235e38,3.4028235e38\n3.4028235e38,-3.4028235e38\n", false, 0, 0,
     0, 0},
    {"Y of width FLT_MAX", "W\nX\nY\nA\n3,1\n-1e38\n0\n1e38\n", true, 0, 2, -FLT_MAX / 2, FLT_MAX / 2},
    {"X of width FLT_MAX from 0", "W\nX\nY\nA\n3,0\n0,1\n1e38,2\n3e38,3\n", true, 0, FLT_MAX, 0, 4},
    {"X of width FLT_MAX up to 0", "W\nX\nY\nA\n3,0\n-3e38,1\n-1e38,2\n0,3\n", true, -FLT_MAX, 0, 0, 4},
    {"both of width FLT_MAX", "W\nX\nY\nA\n3,0\n-1.5e38,-1.5e38\n0,0\n1.5e38,1.5e38\n", true, -FLT_MAX / 2,
     FLT_MAX / 2, -FLT_MAX / 2, FLT_MAX / 2},
};

using ExtremeRangeTest = ViewerFixture;

int Pixel(int x, int y) { return Graphics.Pixels[y][x]; }

// The screen column of world x and the screen row of world y in the displayed range, exactly.
double ExpectedColumn(double x) {
    return AreaLeft + (x - ViewRange.ViewXMin) / (double(ViewRange.ViewXMax) - ViewRange.ViewXMin) *
                          (AreaRight - AreaLeft);
}
double ExpectedRow(double y) {
    return AreaBottom - (y - ViewRange.ViewYMin) / (double(ViewRange.ViewYMax) - ViewRange.ViewYMin) *
                            (AreaBottom - AreaTop);
}

// The middles of the runs of set pixels along a column (rows first..last) or a row.
std::vector<int> RunsInColumn(int x, int first, int last) {
    std::vector<int> middles;
    for (int y = first; y <= last; ++y) {
        if (Pixel(x, y) == 0) continue;
        int end = y;
        while (end + 1 <= last && Pixel(x, end + 1) != 0) ++end;
        middles.push_back((y + end) / 2);
        y = end;
    }
    return middles;
}
std::vector<int> RunsInRow(int y, int first, int last) {
    std::vector<int> middles;
    for (int x = first; x <= last; ++x) {
        if (Pixel(x, y) == 0) continue;
        int end = x;
        while (end + 1 <= last && Pixel(end + 1, y) != 0) ++end;
        middles.push_back((x + end) / 2);
        x = end;
    }
    return middles;
}

bool AnySet(int left, int top, int right, int bottom) {
    for (int y = top; y <= bottom; ++y)
        for (int x = left; x <= right; ++x)
            if (Pixel(x, y) != 0) return true;
    return false;
}

bool AnyOfColour(int colour, int x, int y, int reach) {
    for (int dy = -reach; dy <= reach; ++dy)
        for (int dx = -reach; dx <= reach; ++dx)
            if (Pixel(x + dx, y + dy) == colour) return true;
    return false;
}

// Tick marks stand at the crossing's side of the axis one eighth of the extent apart: each
// run found lies within a pixel of a tick position k (0 at the crossing, where the label tick
// stands), and every position from 0 to 7 has its run (the eighth may be lost to rounding).
void ExpectTickRuns(const std::vector<int>& runs, double origin, double stride, const char* axis) {
    std::vector<bool> found(TicksPerAxis + 1, false);
    for (int run : runs) {
        const double k = (run - origin) / stride;
        const int nearest = int(std::lround(k));
        const bool onTick =
            nearest >= 0 && nearest <= TicksPerAxis && std::fabs(run - (origin + nearest * stride)) <= 1.0;
        EXPECT_TRUE(onTick) << axis << " tick run at " << run;
        if (onTick) found[nearest] = true;
    }
    for (int k = 0; k < TicksPerAxis; ++k) EXPECT_TRUE(found[k]) << axis << " tick " << k << " missing";
}

// The whole plot window of a redraw: axis lines along the plot area's left and bottom edges,
// the ticks with a label beside each, and every data point on the curve where the range puts it.
void ExpectSoundPicture() {
    for (int y = AreaTop; y <= AreaBottom; ++y) ASSERT_NE(Pixel(AreaLeft, y), 0) << "Y axis, row " << y;
    for (int x = AreaLeft; x <= AreaRight; ++x) ASSERT_NE(Pixel(x, AreaBottom), 0) << "X axis, column " << x;

    const double rowStride = -double(AreaBottom - AreaTop) / TicksPerAxis;
    const double columnStride = double(AreaRight - AreaLeft) / TicksPerAxis;
    const std::vector<int> yTicks = RunsInColumn(YTickColumn, AreaTop - 3, AreaBottom + 3);
    const std::vector<int> xTicks = RunsInRow(XTickRow, AreaLeft - 3, AreaRight + 3);
    ExpectTickRuns(yTicks, AreaBottom, rowStride, "Y");
    ExpectTickRuns(xTicks, AreaLeft, columnStride, "X");
    for (int row : yTicks) EXPECT_TRUE(AnySet(0, row - 3, YLabelRight, row + 3)) << "Y label at row " << row;
    for (int column : xTicks)
        EXPECT_TRUE(AnySet(column - 8, XLabelTop, column + 8, XLabelBottom)) << "X label at column " << column;

    const Series& series = DataSet.SeriesTable[0];
    for (int i = 0; i < DataSet.PointCount; ++i) {
        const int column = int(std::lround(ExpectedColumn(DataSet.XValues[i])));
        const int row = int(std::lround(ExpectedRow(series.Values[i])));
        EXPECT_TRUE(AnyOfColour(SeriesColour, column, row, 1)) << "point " << i << " at " << column << ", " << row;
    }
    for (int y = 0; y < PlotWindowBottom; ++y)
        for (int x = 0; x < ScreenWidth; ++x)
            if (Pixel(x, y) == SeriesColour) {
                ASSERT_TRUE(x >= AreaLeft && x <= AreaRight && y >= AreaTop && y <= AreaBottom)
                    << "curve outside the plot area at " << x << ", " << y;
            }
}

void StartCase(const ExtremeCase& c) {
    LoadDataText(c.Text);
    InitSEGraphics("", 0, 0);
    if (c.SetsView) {
        ViewRange.ViewXMin = ViewRange.FullXMin = c.XMin;
        ViewRange.ViewXMax = ViewRange.FullXMax = c.XMax;
        ViewRange.ViewYMin = ViewRange.FullYMin = c.YMin;
        ViewRange.ViewYMax = ViewRange.FullYMax = c.YMax;
    }
    RedrawScreen();
}

void EndCase() {
    ShutdownGraphics();
    ReleaseDataSet();
}

}  // namespace

TEST_F(ExtremeRangeTest, PictureHasAxesTicksLabelsAndTheCurve) {
    for (const ExtremeCase& c : Cases) {
        SCOPED_TRACE(c.Name);
        StartCase(c);
        ExpectSoundPicture();
        EndCase();
    }
}

TEST_F(ExtremeRangeTest, GridLinesStandAtTheTicks) {
    for (const ExtremeCase& c : Cases) {
        SCOPED_TRACE(c.Name);
        StartCase(c);
        ViewerState.GridOn = 1;
        RedrawScreen();
        // A grid line crosses the whole plot area at each inner tick position.
        for (int k = 1; k < TicksPerAxis; ++k) {
            const int column = int(std::lround(AreaLeft + k * double(AreaRight - AreaLeft) / TicksPerAxis));
            const int row = int(std::lround(AreaBottom - k * double(AreaBottom - AreaTop) / TicksPerAxis));
            int columnSet = 0, rowSet = 0;
            for (int d = -1; d <= 1; ++d) {
                int inColumn = 0, inRow = 0;
                for (int y = AreaTop; y <= AreaBottom; ++y) inColumn += Pixel(column + d, y) == AxisColour;
                for (int x = AreaLeft; x <= AreaRight; ++x) inRow += Pixel(x, row + d) == AxisColour;
                columnSet = std::max(columnSet, inColumn);
                rowSet = std::max(rowSet, inRow);
            }
            EXPECT_GE(columnSet, (AreaBottom - AreaTop) * 9 / 10) << "vertical grid line " << k;
            EXPECT_GE(rowSet, (AreaRight - AreaLeft) * 9 / 10) << "horizontal grid line " << k;
        }
        EndCase();
    }
}

TEST_F(ExtremeRangeTest, ArrowsAndTypedBoundsKeepTheRangeFiniteAndNonEmpty) {
    const int16_t arrows[] = {KeyUp, KeyDown, KeyLeft, KeyRight};
    const char* const entries[] = {"-999999999", "0", "999999999", "-", "."};
    for (const ExtremeCase& c : Cases) {
        SCOPED_TRACE(c.Name);
        StartCase(c);
        for (uint8_t target = MaxY; target <= Center; ++target) {
            for (int16_t arrow : arrows) {
                for (int press = 0; press < 12; ++press) {
                    ViewerState.Target = target;
                    HandleCommandKey(arrow);
                    for (const char* entry : entries) {
                        if (target == Center) break;
                        for (const char* p = entry; *p != '\0'; ++p) HandleCommandKey(*p);
                        HandleCommandKey(KeyEnter);
                    }
                    const ViewRangeRecord& r = ViewRange;
                    for (float v : {r.ViewXMin, r.ViewXMax, r.ViewYMin, r.ViewYMax, r.FullXMin, r.FullXMax,
                                    r.FullYMin, r.FullYMax})
                        ASSERT_TRUE(std::isfinite(v)) << "target " << int(target) << " key " << arrow;
                    ASSERT_LT(r.ViewXMin, r.ViewXMax) << "target " << int(target) << " key " << arrow;
                    ASSERT_LT(r.ViewYMin, r.ViewYMax) << "target " << int(target) << " key " << arrow;
                    ASSERT_TRUE(r.FullXMin <= r.ViewXMin && r.ViewXMax <= r.FullXMax);
                    ASSERT_TRUE(r.FullYMin <= r.ViewYMin && r.ViewYMax <= r.FullYMax);
                }
            }
        }
        // The moved range is drawn with both axes.
        RedrawScreen();
        for (int y = AreaTop; y <= AreaBottom; ++y) ASSERT_NE(Pixel(AreaLeft, y), 0) << "Y axis, row " << y;
        for (int x = AreaLeft; x <= AreaRight; ++x) ASSERT_NE(Pixel(x, AreaBottom), 0) << "X axis, column " << x;
        EndCase();
    }
}
