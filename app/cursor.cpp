// The cursor: its point in the store shown, found by X in the X axis's units
// (a binary search while X is ordered, else a pass over the points), the
// panning that keeps it in the view, and its line and readout drawn over the
// finished screen. Rests on the store shown, the view spans, the time and
// row-number axes, the log axes, the plot window and the device.
#include "app/cursor.h"
#include <cmath>
#include <cstdio>
#include <cstring>
#include "app/app.h"
#include "app/log_axes.h"
#include "app/row_number_axis.h"
#include "app/screen_layout.h"
#include "app/shown_store.h"
#include "app/time_axis.h"
#include "app/view_span.h"
#include "axes/civil_time.h"
#include "graph/graph.h"
#include "platform/device.h"
#include "platform/font.h"
#include "platform/raster.h"
#include "plot/plot.h"

// ---- Constants ----------------------------------------------------------

constexpr int ReadoutLineHeight = 10;  // pixels from one readout line to the next
constexpr int ReadoutPadding = 3;      // pixels between the readout's frame and its text
constexpr int ReadoutInset = 4;        // pixels between the plot area's edge and the readout

// ---- State --------------------------------------------------------------

CursorRecord Cursor = {0, 0};

// ---- Operations ---------------------------------------------------------

// The X of the store shown and its count: the first series' (every series shares its X).
static LongSeries ShownPoints() { return ShownSeries(0); }

// True when point i has a value in some visible series.
static bool PointShown(size_t i) {
    const bool logY = AxisIsLog(YAxisName);
    for (int16_t s = 0; s < DataSet.SeriesCount; ++s) {
        if (!DataSet.SeriesTable[s].Visible)
            continue;
        const float y = ShownSeries(s).Y[i];
        if (y == y && (!logY || y > 0.0f))
            return true;
    }
    return false;
}

// The X of point i in the X axis's units; false when it has none there (a gap, or not above zero on
// a log axis).
static bool PointUnits(const LongSeries& points, size_t i, long double* units) {
    if (TimeAxisShown() && i < TimeAxis.X.size()) {
        *units = static_cast<long double>(TimeAxis.X[i] - TimeAxis.FullLow);
        return true;
    }
    if (RowNumberAxisShown()) {
        *units = static_cast<long double>(RowNumberOfPoint(i)) - RowNumberAxis.FullLow;
        return true;
    }
    const float x = points.X[i];
    if (!(x == x) || (AxisIsLog(XAxisName) && !(x > 0.0f)))
        return false;
    *units = AxisIsLog(XAxisName) ? log10l(static_cast<long double>(x)) : static_cast<long double>(x);
    return true;
}

// True when point i can carry the cursor.
static bool Usable(const LongSeries& points, size_t i, long double* units) {
    return PointUnits(points, i, units) && PointShown(i);
}

// The first index whose X is not below units, X being ordered.
static size_t OrderedLowerBound(const LongSeries& points, long double units) {
    size_t low = 0, high = points.Count;
    while (low < high) {
        const size_t middle = low + (high - low) / 2;
        long double x;
        if (PointUnits(points, middle, &x) && x < units)
            low = middle + 1;
        else
            high = middle;
    }
    return low;
}

// The usable point nearest units, by X; false when there is none.
static bool NearestPoint(long double units, size_t* found) {
    const LongSeries points = ShownPoints();
    bool any = false;
    long double best = 0.0L, x;
    auto consider = [&](size_t i) {
        if (Usable(points, i, &x) && (!any || fabsl(x - units) < best)) {
            best = fabsl(x - units);
            *found = i;
            any = true;
        }
    };
    if (ShownXOrdered()) {
        const size_t start = OrderedLowerBound(points, units);
        // The nearest usable point on each side of the place units would take.
        for (size_t i = start; i < points.Count; ++i)
            if (Usable(points, i, &x)) {
                consider(i);
                break;
            }
        for (size_t i = start; i-- > 0;)
            if (Usable(points, i, &x)) {
                consider(i);
                break;
            }
        return any;
    }
    for (size_t i = 0; i < points.Count; ++i)
        consider(i);
    return any;
}

// The usable point next to the cursor's in X the given way; false at the end.
static bool NeighbourPoint(int direction, size_t* found) {
    const LongSeries points = ShownPoints();
    long double here = CursorUnits(), x;
    if (ShownXOrdered()) {
        for (size_t i = Cursor.Point; direction > 0 ? i + 1 < points.Count : i > 0;) {
            i = direction > 0 ? i + 1 : i - 1;
            if (Usable(points, i, &x)) {
                *found = i;
                return true;
            }
        }
        return false;
    }
    bool any = false;
    long double best = 0.0L;
    for (size_t i = 0; i < points.Count; ++i) {
        if (!Usable(points, i, &x) || (direction > 0 ? !(x > here) : !(x < here)))
            continue;
        if (!any || fabsl(x - here) < best) {
            best = fabsl(x - here);
            *found = i;
            any = true;
        }
    }
    return any;
}

// Pans the view so that the cursor's X, when outside it, stands at the edge it passed.
static void KeepCursorInView() {
    const long double x = CursorUnits();
    const AxisSpan view = ViewSpan(ViewXAxis);
    if (x < view.Low)
        PanAxisFrom(ViewXAxis, view, x - view.Low);
    else if (x > view.High)
        PanAxisFrom(ViewXAxis, view, x - view.High);
}

// Puts the cursor on point and keeps it in view; true when the point changed.
static bool PlaceCursor(size_t point) {
    const bool moved = point != Cursor.Point;
    Cursor.Point = point;
    KeepCursorInView();
    return moved;
}

// Keeps the cursor's point within the store shown, which rows read since (--follow) may have
// shortened, and on a point the X axis can show; an empty store switches the cursor off.
// NOTE: a point whose X a log axis switched on since cannot show (not above zero) gives way to the
// point of the smallest X there, where the points left of the axis would lie; the view is not
// moved, since this is asked while the screen is drawn.
static void HoldCursorInStore() {
    const LongSeries points = ShownPoints();
    if (points.Count == 0) {
        Cursor = {0, 0};
        return;
    }
    if (Cursor.Point >= points.Count)
        Cursor.Point = points.Count - 1;
    long double x;
    size_t point;
    if (PointUnits(points, Cursor.Point, &x))
        return;
    if (NearestPoint(FullSpan(ViewXAxis).Low, &point))
        Cursor.Point = point;
    else
        Cursor = {0, 0};
}

bool CursorOn() {
    if (Cursor.On == 1)
        HoldCursorInStore();
    return Cursor.On == 1;
}

void ResetCursor() { Cursor = {0, 0}; }

bool ToggleCursor() {
    if (CursorOn()) {
        Cursor.On = 0;
        return true;
    }
    const AxisSpan view = ViewSpan(ViewXAxis);
    size_t point;
    if (!NearestPoint((view.Low + view.High) / 2.0L, &point))
        return false;
    Cursor.On = 1;
    Cursor.Point = point;
    KeepCursorInView();
    return true;
}

bool MoveCursorByPoint(int direction) {
    size_t point;
    if (!CursorOn() || !NeighbourPoint(direction, &point))
        return false;
    return PlaceCursor(point);
}

bool MoveCursorByTenth(int direction) {
    if (!CursorOn())
        return false;
    const AxisSpan view = ViewSpan(ViewXAxis);
    const long double here = CursorUnits();
    const long double wanted = here + direction * (view.High - view.Low) / static_cast<long double>(ExtentDivisor);
    size_t point;
    long double x;
    const LongSeries points = ShownPoints();
    // The point nearest there, unless it is not past the cursor: then the next point.
    if (!NearestPoint(wanted, &point) || !PointUnits(points, point, &x) || (direction > 0 ? !(x > here) : !(x < here)))
        if (!NeighbourPoint(direction, &point))
            return false;
    return PlaceCursor(point);
}

bool MoveCursorToFraction(long double across) {
    size_t point;
    if (!CursorOn() || !NearestPoint(SpanAt(ViewSpan(ViewXAxis), across), &point))
        return false;
    const bool moved = point != Cursor.Point;
    Cursor.Point = point;
    return moved;
}

long double CursorUnits() {
    long double x = 0.0L;
    if (Cursor.Point < ShownPoints().Count)
        PointUnits(ShownPoints(), Cursor.Point, &x);
    return x;
}

// The bytes of name's first count characters, so that a name is never cut inside one.
static int ReadoutNameBytes(const char* name, int count) {
    int position = 0;
    for (int chars = 0; chars < count && name[position] != '\0'; ++chars)
        NextTextCharacter(name, &position);
    return position;
}

// A value as the readout shows it: seven significant digits, or "-" for a gap.
static void FormatReadoutValue(float value, char* text, size_t size) {
    if (value != value)
        snprintf(text, size, "-");
    else
        snprintf(text, size, "%.7g", static_cast<double>(value));
}

bool ReadoutLine(int line, char* text, int16_t* colour) {
    const LongSeries points = ShownPoints();
    if (Cursor.Point >= points.Count)
        return false;
    if (line == 0) {
        *colour = TextColour;
        char value[TimeTextSize];
        if (TimeAxisShown() && Cursor.Point < TimeAxis.X.size())
            FormatAxisTime(TimeAxis.X[Cursor.Point], value);
        else if (RowNumberAxisShown())
            snprintf(value, sizeof value, "%lld", static_cast<long long>(RowNumberOfPoint(Cursor.Point)));
        else
            FormatReadoutValue(points.X[Cursor.Point], value, sizeof value);
        snprintf(text, ReadoutTextSize, "X: %s", value);
        return true;
    }
    int visible = 0;
    for (int16_t s = 0; s < DataSet.SeriesCount; ++s) {
        const Series& series = DataSet.SeriesTable[s];
        if (!series.Visible || ++visible != line)
            continue;
        char value[16];
        FormatReadoutValue(ShownSeries(s).Y[Cursor.Point], value, sizeof value);
        const char* name = series.Name[0] != '\0' ? series.Name : "Y";
        // A longer name keeps the characters before its last place, and "~" there, as titles do.
        char shown[ReadoutNameChars * 4 + 1];  // a UTF-8 character takes 4 bytes at most
        const int whole = ReadoutNameBytes(name, ReadoutNameChars);
        const bool longer = name[whole] != '\0';
        const int bytes = longer ? ReadoutNameBytes(name, ReadoutNameChars - 1) : whole;
        memcpy(shown, name, size_t(bytes));
        if (longer)
            shown[bytes] = '~';
        shown[bytes + (longer ? 1 : 0)] = '\0';
        snprintf(text, ReadoutTextSize, "%s: %s", shown, value);
        *colour = series.Colour;
        return true;
    }
    return false;
}

// The world X of the cursor's point in the plot window as the curves map it.
static float CursorWorldX() {
    const float x = ShownPoints().X[Cursor.Point];
    return AxisIsLog(XAxisName) ? std::log10(x) : x;
}

// Draws the readout in the top corner of the plot area away from the cursor's column.
// The device viewport is the plot area's.
static void DrawReadout(int column, int width) {
    char lines[MaxSeries + 1][ReadoutTextSize];
    int16_t colours[MaxSeries + 1];
    int count = 0, widest = 0;
    while (count <= MaxSeries && ReadoutLine(count, lines[count], &colours[count])) {
        const int chars = CountTextCharacters(lines[count]);
        widest = chars > widest ? chars : widest;
        ++count;
    }
    const int boxWidth = widest * GlyphWidth + 2 * ReadoutPadding;
    const int boxHeight = count * ReadoutLineHeight + 2 * ReadoutPadding - 2;
    const int left = column < width / 2 ? width - ReadoutInset - boxWidth : ReadoutInset;
    const int top = ReadoutInset;
    const DeviceStateRecord& d = DeviceState;
    FillRasterRect({d.ViewLeft + left, d.ViewTop + top, d.ViewLeft + left + boxWidth, d.ViewTop + top + boxHeight},
                   BackgroundColour);
    setcolor(CursorColour);
    moveto(int16_t(left), int16_t(top));
    lineto(int16_t(left + boxWidth), int16_t(top));
    lineto(int16_t(left + boxWidth), int16_t(top + boxHeight));
    lineto(int16_t(left), int16_t(top + boxHeight));
    lineto(int16_t(left), int16_t(top));
    const int16_t justifyX = d.HorizontalJustify, justifyY = d.VerticalJustify;
    settextjustify(LEFT_TEXT, TOP_TEXT);
    for (int k = 0; k < count; ++k) {
        setcolor(colours[k]);
        moveto(int16_t(left + ReadoutPadding), int16_t(top + ReadoutPadding + k * ReadoutLineHeight));
        outtext(lines[k]);
    }
    settextjustify(justifyX, justifyY);
}

void DrawCursor() {
    if (!CursorOn() || Cursor.Point >= ShownPoints().Count || WindowTable == nullptr)
        return;
    linesettingstype line;
    getlinesettings(&line);
    setlinestyle(SOLID_LINE, 0, NORM_WIDTH);
    SelectWindow(PlotWindowIndex);
    EnterPlotArea();
    const int column = static_cast<int>(std::floor(MapWorldX(CursorWorldX()) + PixelRoundingAddend));
    const int width = CurrentMapping.ViewportWidth;
    if (column >= 0 && column <= width) {
        setcolor(CursorColour);
        moveto(int16_t(column), 0);
        lineto(int16_t(column), CurrentMapping.ViewportHeight);
    }
    DrawReadout(column, width);
    LeavePlotArea();
    setlinestyle(line.linestyle, line.upattern, line.thickness);
}
