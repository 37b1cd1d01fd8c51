// A time X axis: the exact times of the data set's points, the view's and the
// full scale's X bounds as times, the ticks and labels of the view, the range
// text and the typed time bound, and the keys that move the X bounds on it.
//
// NOTE: times are held as int64 microseconds from 1970-01-01 (UTC for times
// that named their offset), never as double: the years 1 to 9999 span 3.2e17
// microseconds, more than the 2^53 a double holds exactly. The float world
// the plot window draws in is made afresh for every redraw: world X is the
// seconds from an origin close to the view (its left edge; for a long table
// at most a few extents before it), so that a float's precision, relative
// to the view's extent, lies far below a pixel for any view of any date; the
// data set's float X and the view range's X bounds then hold those seconds.
// NOTE: a long table's float X are written afresh from the exact times only
// when the view leaves what their origin serves (its left edge before the
// origin, or its right edge more than eight extents after it; about 10 ms
// for 10 million rows), so an arrow writes them now and then, not each time;
// its reduction reads the very float X the drawing of every point maps, so
// the reduced points set exactly the pixels of all points, as for numbers.
// Rests on the data set, view range and viewer state (app/app.h), the list
// of times (input/time_list.h) and the tick list (axes/tick_list.h); the
// calendar and the display zone are the source's own (axes/civil_time.h,
// axes/time_ticks.h).
#pragma once
#include <cstdint>
#include <vector>
#include "app/app.h"
#include "axes/tick_list.h"
#include "input/time_list.h"

// ---- Constants ----------------------------------------------------------

constexpr int TimeEntrySize = 27;  // bytes of the typed time bound, terminating zero included
// The range text and the typed time bound stand on the line below the plot title, in the top
// margin, from the plot area's left edge: there they are read whole, apart from the axis titles.
constexpr float TimeRangeTextX = 150.0f;  // text space of the plot window, left end
constexpr float TimeRangeTextY = 930.0f;  // text space, centre of the line

// ---- Records ------------------------------------------------------------

// The times of the data set's X and the bounds of a time X axis.
struct TimeAxisRecord {
    uint8_t Shown = 0;               // 1 while the data set's X are the times below, 0
    uint8_t Zoned = 0;               // 1 when a time named its offset: shown in the display zone, 0
    TimeList X;                      // the time of each point of the data set, microseconds, empty
    int64_t FullLow = 0;             // the full scale's left edge: the earliest time, microseconds, 0
    int64_t FullHigh = 0;            // its right edge: the latest time, microseconds, 0
    int64_t ViewLow = 0;             // the view's left edge, microseconds, 0
    int64_t ViewHigh = 0;            // the view's right edge, microseconds, 0
    int64_t LongOrigin = 0;          // the time a long table's float X were last written from: the origin
                                     // of world X, microseconds, 0
    uint8_t LongWritten = 0;         // 1 once a long table's float X are written from LongOrigin, 0
    char EntryText[TimeEntrySize];   // the time bound being typed, at most 26 characters, empty
};

// ---- State --------------------------------------------------------------

extern TimeAxisRecord TimeAxis;  // set when a time table is stored, cleared with every load

// ---- Operations ---------------------------------------------------------

// Forgets the times: the X axis is a number axis again.
void ClearTimeAxis();
// Makes the times in TimeAxis.X the data set's X; the display zone is UTC for times as written,
// else TZ's zone (the system's without TZ) or UTC with utc. Says on standard error when TZ names
// no known zone.
void ShowTimeAxis(bool zoned, bool utc);
// True while the X axis is a time axis.
bool TimeAxisShown();
// Sets the X full scale and view to the earliest and latest time (widened by a second each way when
// they are one), then the float X of the drawing.
void SetTimeFullScale();
// Writes the float X of the drawing for the view: the data set's X and the view range's X bounds
// as seconds from the view's left edge, or a long table's from the origin its X were written from.
void SyncTimeViewFloats();
// Fills list with the time ticks of the view on the current plot window's X axis.
void MakeTimeAxisTicks(TickList* list);
// Draws the range text of the selected time bound and the time being typed, in the plot window.
void DrawTimeRangeAndEntry();
// Carries out a key that acts otherwise on a time axis (arrows on X, the typed time bound, F10);
// false for every other key, which the command table then carries out.
bool HandleTimeAxisKey(int16_t key, KeyOutcome* outcome);
// Moves the X bounds as the left (up) or right (down) arrow does, by a tenth of the view's extent.
void MoveTimeBounds(bool up);
// Sets the selected X bound to a typed time when it lies within its limits, both included (never
// onto the opposite bound); false, nothing changed, otherwise.
bool SetTimeBoundFromText(const char* text);
// Writes an instant in the axis's display zone into text (TimeTextSize bytes), to the second, or to
// the microsecond when it has a fraction of one.
void FormatAxisTime(int64_t micros, char* text);
