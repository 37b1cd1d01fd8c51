// Logarithmic axes: which of X and Y is drawn on a log10 scale (keys l and L,
// --log), the full scale of a log axis (the positive values widened to whole
// decades), the arrows and typed bounds on it, its ticks in both looks, and
// the series drawn through log10 of their values. The view range stays in
// the data's units; only the plot window's world is log10 of it. Values at or
// below zero are gaps on a log axis. Rests on the data set, view range and
// viewer state (app/app.h), the axes look (app/table_axes.h), the log tick
// maker (axes/log_ticks.h), the axes at ticks (axes/ticked_axes.h) and the
// long-series plots (app/long_series_plot.h).
#pragma once
#include <cstdint>
#include "app/app.h"
#include "app/table_axes.h"
#include "axes/tick_list.h"
#include "longdata/long_series.h"

// ---- Constants ----------------------------------------------------------

constexpr uint8_t LogXBit = 1;  // --log x, and the X bit of LogAxesRecord::Asked
constexpr uint8_t LogYBit = 2;  // --log y

// ---- Records ------------------------------------------------------------

// The two axes a log scale applies to.
enum LogAxisName : uint8_t { XAxisName = 0, YAxisName = 1 };

// What a log axis keeps: whether it is one, the linear view it replaced, what has been said.
struct LogAxesRecord {
    uint8_t Log[2];                     // 1 while the axis (a LogAxisName) is logarithmic, 0
    uint8_t LinearSaved[2];             // 1 while SavedView holds the linear view the axis had, 0
    ViewRangeRecord SavedView[2];       // the view range when the axis became logarithmic, 0
    AxesChoiceRecord SavedChoice[2];    // the axes choice then, 0
    uint8_t Used;                       // 1 once --log was given or l or L pressed, 0
    uint8_t GapsSaid[2];                // 1 once the values at or below zero of the axis were named, 0
    uint8_t EmptySaid[MaxSeries];       // 1 once a series was named as having no value above zero, 0
};

// ---- State --------------------------------------------------------------

extern LogAxesRecord LogAxes;

// ---- Operations ---------------------------------------------------------

// Whether the axis may be drawn on a log scale at all (a time axis may not); true for both today.
bool AxisMayBeLog(uint8_t axis);
// True while the axis is logarithmic.
bool AxisIsLog(uint8_t axis);
// True while either axis is logarithmic.
bool AnyAxisLog();
// Makes the axes of mask (LogXBit, LogYBit) logarithmic before the data are loaded, the others linear.
void StartLogAxes(uint8_t mask);
// Makes every axis linear and forgets what was kept and said.
void ResetLogAxes();
// Switches the axis between linear and logarithmic (keys l and L); false when it cannot be log.
bool ToggleLogAxis(uint8_t axis);
// Replaces the full scale and view of each log axis by its log full scale; ComputeFullScale's last step.
void ApplyLogFullScale();
// The log full scale of the axis from the data: the smallest positive to the largest value widened
// out to whole decades; false when no value (of a visible series, for Y) is above zero.
bool LogFullScale(uint8_t axis, float* low, float* high);
// Whether a typed value may be offered to the target's bound: not at or below zero on a log axis.
bool EntryFitsAxis(int16_t target, float value);
// Moves the bounds of the axis of maxTarget and minTarget by a tenth of its log10 extent as the
// arrows do on a linear one, and returns true; false, nothing moved, when the axis is linear.
bool MoveLogBounds(int16_t maxTarget, int16_t minTarget, bool up);
// Multiplies the target's bound by 10^stepLog, at most to its upper limit; returns the log10 moved.
float RaiseLogBound(int16_t target, float stepLog);
// Divides the target's bound by 10^stepLog, at least to its lower limit; returns the log10 moved.
float LowerLogBound(int16_t target, float stepLog);
// Sets the plot window's world to the view (log10 of a log axis's bounds) and the axis crossing.
void SetViewWorld();
// Draws the axes, labels and grid of the view when an axis is logarithmic: log ticks on it, the
// look's own ticks (round or stepped) on the other; the round lists are filled for the titles.
void DrawLogViewAxes(bool roundAxes, bool grid, TickList* roundX, TickList* roundY);
// Draws one series of the store shown with its values mapped to the log axes, lines and/or symbols.
void PlotLogSeries(int16_t slot, const LongSeries& series, int16_t colour, bool lines, bool symbols);
// Draws the lines of the points begin..end-1 through the current mapping of the axes, in pieces.
void PlotLogLines(const float* x, const float* y, size_t begin, size_t end, int16_t colour);
// Marks the points begin..end-1 through the current mapping of the axes, in pieces.
void PlotLogSymbols(const float* x, const float* y, size_t begin, size_t end, int16_t colour, int16_t kind);
// The help screen's lines of the log keys, written after its own text once they have been used.
const char* LogKeysHelpText();
