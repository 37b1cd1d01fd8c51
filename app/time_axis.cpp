// A time X axis: the view's X bounds kept in microseconds and moved there by
// the keys, the float X of the drawing made from them, the time ticks, the
// range text and the typed time bound. Rests on the data set and view range,
// the screen layout, the civil time and the time ticks, the axes drawn at
// ticks and the text of the plot window.
#include "app/time_axis.h"
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include "app/screen_layout.h"
#include "app/table_axes.h"
#include "axes/civil_time.h"
#include "axes/ticked_axes.h"
#include "axes/time_ticks.h"
#include "graph/graph.h"
#include "longdata/long_table.h"
#include "platform/device.h"
#include "plot/plot.h"

// ---- Constants ----------------------------------------------------------

constexpr int EntryLengthMax = TimeEntrySize - 1;  // characters of the typed time bound
constexpr float TimeEntryTextY = 909.0f;           // text space, centre of the typed bound's line
// A long table's float X are seconds from an origin that a view keeps while it lies at or before the
// view's left edge and within LongOriginReach extents of the view's right edge; written afresh, they
// start LongOriginLead extents before the left edge (at the earliest time at most), so that arrows
// either way move the view many times before they are written again.
constexpr int64_t LongOriginReach = 8;
constexpr int64_t LongOriginLead = 2;

// ---- State --------------------------------------------------------------

TimeAxisRecord TimeAxis;
static DisplayZone AxisZone = UtcZone();  // the zone times are shown and typed in

// ---- Operations ---------------------------------------------------------

void ClearTimeAxis() {
    TimeAxis.Shown = 0;
    TimeAxis.Zoned = 0;
    TimeAxis.X.clear();
    TimeAxis.X.shrink_to_fit();
    TimeAxis.FullLow = TimeAxis.FullHigh = TimeAxis.ViewLow = TimeAxis.ViewHigh = 0;
    TimeAxis.LongOrigin = 0;
    TimeAxis.LongWritten = 0;
    TimeAxis.EntryText[0] = '\0';
    AxisZone = UtcZone();
}

void ShowTimeAxis(bool zoned, bool utc) {
    TimeAxis.Shown = 1;
    TimeAxis.Zoned = zoned ? 1 : 0;
    TimeAxis.EntryText[0] = '\0';
    AxisZone = UtcZone();
    if (!zoned || utc)
        return;
    const char* tz = std::getenv("TZ");
    if (ChooseDisplayZone(tz, &AxisZone) == ZoneStatus::Unknown)
        std::fprintf(stderr, "curview: TZ \"%s\" names no time zone known here: times are shown in UTC\n", tz);
}

bool TimeAxisShown() { return TimeAxis.Shown == 1; }

// NOTE: no tenth of the extent is added: the range shows the first and the last time as they are.
// One time alone gets a second on each side, kept inside the years 1 to 9999 on a side where the
// time itself is inside them (a time written with an offset may lie up to a day outside).
void SetTimeFullScale() {
    if (TimeAxis.X.empty())
        return;
    int64_t low = TimeAxis.X.front(), high = TimeAxis.X.back();
    if (low == high) {
        const int64_t floor = low < FirstCivilMicros ? low : FirstCivilMicros;
        const int64_t ceiling = high > EndCivilMicros - 1 ? high : EndCivilMicros - 1;
        low = low - MicrosPerSecond < floor ? floor : low - MicrosPerSecond;
        high = high + MicrosPerSecond > ceiling ? ceiling : high + MicrosPerSecond;
    }
    TimeAxis.FullLow = TimeAxis.ViewLow = low;
    TimeAxis.FullHigh = TimeAxis.ViewHigh = high;
    SyncTimeViewFloats();
}

// Seconds from origin to an instant, as a float. The difference is exact in 64 bits, and its one
// rounding to a double lies far below a microsecond's worth of any pixel.
static float SecondsFrom(int64_t origin, int64_t micros) {
    return static_cast<float>(static_cast<double>(micros - origin) / 1e6);
}

// True when a long table's float X, written from origin, stay fine enough for the view: the origin at or
// before its left edge, its right edge within LongOriginReach extents of the origin. A float then holds
// the view's X to 2^-21 of its extent, far below a pixel.
static bool LongOriginServesView(int64_t origin) {
    const int64_t extent = TimeAxis.ViewHigh - TimeAxis.ViewLow;
    return origin <= TimeAxis.ViewLow && TimeAxis.ViewHigh - origin <= LongOriginReach * extent;
}

// NOTE: a long table's X are written afresh only when the view leaves what their origin serves: a redraw
// of an unchanged view, or of one an arrow moved a little, keeps them, and its reduced points and extreme
// cells with them. The view's bounds are then seconds from that origin, as the X are.
void SyncTimeViewFloats() {
    int64_t origin = TimeAxis.ViewLow;
    if (LongTableHeld()) {
        if (TimeAxis.LongWritten && LongOriginServesView(TimeAxis.LongOrigin)) {
            origin = TimeAxis.LongOrigin;
        } else {
            const int64_t lead = LongOriginLead * (TimeAxis.ViewHigh - TimeAxis.ViewLow);
            origin = TimeAxis.ViewLow - TimeAxis.FullLow > lead ? TimeAxis.ViewLow - lead : TimeAxis.FullLow;
            origin = origin < TimeAxis.ViewLow ? origin : TimeAxis.ViewLow;
            SetLongTableXFromMicros(TimeAxis.X.data(), origin);
            TimeAxis.LongOrigin = origin;
            TimeAxis.LongWritten = 1;
        }
    }
    ViewRange.ViewXMin = SecondsFrom(origin, TimeAxis.ViewLow);
    ViewRange.ViewXMax = SecondsFrom(origin, TimeAxis.ViewHigh);
    ViewRange.FullXMin = SecondsFrom(origin, TimeAxis.FullLow);
    ViewRange.FullXMax = SecondsFrom(origin, TimeAxis.FullHigh);
    if (LongTableHeld()) {
        // The data set holds the long table's extremes, two points a series.
        DataSet.XValues[0] = ViewRange.FullXMin;
        DataSet.XValues[1] = ViewRange.FullXMax;
        return;
    }
    const size_t count = TimeAxis.X.size() < size_t(DataSet.PointCount) ? TimeAxis.X.size() : size_t(DataSet.PointCount);
    for (size_t k = 0; k < count; ++k)
        DataSet.XValues[k] = SecondsFrom(origin, TimeAxis.X[k]);
}

void MakeTimeAxisTicks(TickList* list) {
    MakeTimeTicks(TimeAxis.ViewLow, TimeAxis.ViewHigh, PlotAreaPixels(true), AxisLabelCellPixels, AxisZone, list);
}

// The limits of the selected X bound: the opposite bound and the full scale's edge beyond it.
static void SelectedLimits(int64_t* lower, int64_t* upper) {
    if (ViewerState.Target == MaxX) {
        *lower = TimeAxis.ViewLow;
        *upper = TimeAxis.FullHigh;
    } else {
        *lower = TimeAxis.FullLow;
        *upper = TimeAxis.ViewHigh;
    }
}

// Draws the typed time bound on its line in the current colour.
static void DrawTimeEntry() {
    SelectWindow(PlotWindowIndex);
    DrawTextAt(TimeRangeTextX, TimeEntryTextY, TimeAxis.EntryText, LEFT_TEXT, CENTER_TEXT);
}

void DrawTimeRangeAndEntry() {
    if (ViewerState.Target != MaxX && ViewerState.Target != MinX)
        return;
    int64_t lower, upper;
    SelectedLimits(&lower, &upper);
    char range[TimeRangeTextSize];
    FormatTimeRange(lower, upper, AxisZone, range);
    char text[TimeRangeTextSize + 8];
    std::snprintf(text, sizeof text, "Range[%s]", range);
    SelectWindow(PlotWindowIndex);
    DrawTextAt(TimeRangeTextX, TimeRangeTextY, text, LEFT_TEXT, CENTER_TEXT);
    if (TimeAxis.EntryText[0] != '\0')
        DrawTimeEntry();
}

// Moves the right edge up by step at most, to the full scale's edge; returns the distance moved.
static int64_t RaiseViewHigh(int64_t step) {
    const int64_t room = TimeAxis.FullHigh - TimeAxis.ViewHigh;
    const int64_t moved = step < room ? step : room > 0 ? room : 0;
    TimeAxis.ViewHigh += moved;
    return moved;
}

// Moves the right edge down by step at most, never onto the left edge; returns the distance moved.
static int64_t LowerViewHigh(int64_t step) {
    const int64_t room = TimeAxis.ViewHigh - TimeAxis.ViewLow - 1;
    const int64_t moved = step < room ? step : room > 0 ? room : 0;
    TimeAxis.ViewHigh -= moved;
    return moved;
}

// Moves the left edge up by step at most, never onto the right edge; returns the distance moved.
static int64_t RaiseViewLow(int64_t step) {
    const int64_t room = TimeAxis.ViewHigh - TimeAxis.ViewLow - 1;
    const int64_t moved = step < room ? step : room > 0 ? room : 0;
    TimeAxis.ViewLow += moved;
    return moved;
}

// Moves the left edge down by step at most, to the full scale's edge; returns the distance moved.
static int64_t LowerViewLow(int64_t step) {
    const int64_t room = TimeAxis.ViewLow - TimeAxis.FullLow;
    const int64_t moved = step < room ? step : room > 0 ? room : 0;
    TimeAxis.ViewLow -= moved;
    return moved;
}

// NOTE: as on a number axis, with Center the edge towards its full-scale limit moves first and the
// other follows by the distance it moved, so that the view keeps its extent.
void MoveTimeBounds(bool up) {
    int64_t step = (TimeAxis.ViewHigh - TimeAxis.ViewLow) / static_cast<int64_t>(ExtentDivisor);
    if (step < 1)
        step = 1;
    const uint8_t target = ViewerState.Target;
    if (target == Center) {
        if (up)
            RaiseViewLow(RaiseViewHigh(step));
        else
            LowerViewHigh(LowerViewLow(step));
    } else if (target == MaxX) {
        if (up)
            RaiseViewHigh(step);
        else
            LowerViewHigh(step);
    } else if (target == MinX) {
        if (up)
            RaiseViewLow(step);
        else
            LowerViewLow(step);
    }
    SyncTimeViewFloats();
}

bool SetTimeBoundFromText(const char* text) {
    const uint8_t target = ViewerState.Target;
    int64_t micros;
    if ((target != MaxX && target != MinX) || !ParseTimeBound(text, AxisZone, &micros))
        return false;
    int64_t lower, upper;
    SelectedLimits(&lower, &upper);
    if (micros < lower || micros > upper)
        return false;
    if (target == MaxX) {
        if (micros == lower)
            return false;
        TimeAxis.ViewHigh = micros;
    } else {
        if (micros == upper)
            return false;
        TimeAxis.ViewLow = micros;
    }
    SyncTimeViewFloats();
    return true;
}

// True for the characters a typed time bound is made of.
static bool IsTimeEntryCharacter(int16_t key) {
    return (key >= '0' && key <= '9') || key == '-' || key == ':' || key == '.' || key == ' ';
}

// Appends one character to the typed time bound and draws the longer text over the old one.
static void AddTimeEntryCharacter(char c) {
    const size_t length = std::strlen(TimeAxis.EntryText);
    if (length >= size_t(EntryLengthMax))
        return;
    TimeAxis.EntryText[length] = c;
    TimeAxis.EntryText[length + 1] = '\0';
    DrawTimeEntry();
}

// Paints the typed time bound over in the background colour, removes its last character and draws the rest.
static void EraseTimeEntryCharacter() {
    setcolor(BackgroundColour);
    DrawTimeEntry();
    setcolor(TextColour);
    TimeAxis.EntryText[std::strlen(TimeAxis.EntryText) - 1] = '\0';
    DrawTimeEntry();
}

bool HandleTimeAxisKey(int16_t key, KeyOutcome* outcome) {
    const uint8_t target = ViewerState.Target;
    const bool bound = target == MaxX || target == MinX;
    const bool entryEmpty = TimeAxis.EntryText[0] == '\0';
    if (key == KeyF10) {
        TimeAxis.EntryText[0] = '\0';
        return false;
    }
    if ((key == KeyLeft || key == KeyRight) && (bound || target == Center)) {
        MoveTimeBounds(key == KeyLeft);
        *outcome = Redraw;
        return true;
    }
    if (!bound)
        return false;
    if (IsTimeEntryCharacter(key)) {
        AddTimeEntryCharacter(static_cast<char>(key));
        *outcome = KeepScreen;
        return true;
    }
    if (key == KeyEnter && !entryEmpty) {
        SetTimeBoundFromText(TimeAxis.EntryText);
        TimeAxis.EntryText[0] = '\0';
        *outcome = Redraw;
        return true;
    }
    if (key == KeyBackspace && !entryEmpty) {
        EraseTimeEntryCharacter();
        *outcome = KeepScreen;
        return true;
    }
    return false;
}

void FormatAxisTime(int64_t micros, char* text) {
    const bool whole = micros % MicrosPerSecond == 0;
    FormatCivilTime(micros, whole ? TimeTextPrecision::Second : TimeTextPrecision::Microsecond, AxisZone, text);
}
