// Axes, tick labels and grid of the current plot window, and the walk of
// their positions from the axis crossing. Rests on the plot window table and
// the world drawing primitives (graph/graph.h).
#pragma once
#include <cmath>
#include <cstdint>

// ---- Constants ----------------------------------------------------------

constexpr int LabelTextSize = 32;  // bytes of a label buffer, terminating zero included
constexpr int32_t MaxPassPositions = 10000;  // positions one tick, label or grid pass visits at most

// ---- Records ------------------------------------------------------------

// One pass of tick, label or grid positions, from the axis crossing one step at a time.
struct PassWalk {
    float Position;   // world units, the position handed out last; before the first, the first one
    float Previous;   // world units, the position before it
    float Step;       // world units, the distance between positions, positive
    float Limit;      // world units, the bound the positions may reach, inclusive
    int32_t Count;    // positions handed out, 0
    uint8_t Upward;   // 1 when the positions grow towards Limit, 0 when they shrink
    uint8_t Ended;    // 1 once the pass has ended, 0
};

// ---- Operations ---------------------------------------------------------

// Whether a pass can walk from crossing by step: a positive, finite step and a finite crossing.
// Any other step or crossing gives a pass that would never end; such a pass visits nothing.
inline bool IsWalkableStep(float step, float crossing) {
    return step > 0.0f && std::isfinite(step) && std::isfinite(crossing);
}

// Starts a pass from crossing by step towards limit, upward or downward; its first position is one
// step from the crossing, or with fromCrossing the crossing itself. A pass that cannot walk is ended.
// The walk is kept inline: every axis, label and grid position of a redraw takes a step of it.
inline PassWalk StartPass(float crossing, float step, float limit, bool upward, bool fromCrossing = false) {
    PassWalk walk;
    walk.Step = step;
    walk.Limit = limit;
    walk.Count = 0;
    walk.Upward = upward ? 1 : 0;
    walk.Ended = IsWalkableStep(step, crossing) ? 0 : 1;
    const float before = upward ? crossing - step : crossing + step;
    const float after = upward ? crossing + step : crossing - step;
    walk.Previous = fromCrossing ? before : crossing;
    walk.Position = fromCrossing ? crossing : after;
    return walk;
}

// Moves the pass to its next position and answers whether the pass is still on: not past its limit,
// moved by the step, and fewer than MaxPassPositions positions handed out. Once false, always false.
inline bool NextPassPosition(PassWalk* walk) {
    if (walk->Ended)
        return false;
    if (walk->Count > 0) {
        // NOTE: positions are stored floats, each the previous one plus or minus the step rounded to
        // single precision, never crossing + k * step: the rounding accumulates along the pass, and
        // whether the last tick, label or grid line stands at the limit depends on it.
        walk->Previous = walk->Position;
        walk->Position = walk->Upward ? walk->Position + walk->Step : walk->Position - walk->Step;
    }
    // Inclusive and exact: the upward pass tests only the limit above, the downward only the one below.
    const bool within = walk->Upward ? walk->Limit >= walk->Position : walk->Limit <= walk->Position;
    if (walk->Count >= MaxPassPositions || walk->Position == walk->Previous || !within) {
        walk->Ended = 1;
        return false;
    }
    ++walk->Count;
    return true;
}

// Draws the X axis through the crossing and its ticks, below it or (side 1) above it.
void DrawHorizontalAxis(float step, int16_t side);
// Draws the Y axis through the crossing and its ticks, left of it or (side 1) right of it.
void DrawVerticalAxis(float step, int16_t side);

// Writes the X labels at every interval-th tick position, below the axis (side 0) or above it.
void LabelHorizontalAxis(int16_t interval, int16_t side);
// Writes the Y labels at every interval-th tick position, left of the axis (side 0) or right of it.
void LabelVerticalAxis(int16_t interval, int16_t side);
// Writes one X label: the label tick (unless side 2) and the value's text at its end.
void DrawHorizontalTickLabel(float x, float y, float value, int16_t side);
// Writes one Y label: the label tick (unless side 2) and the value's text beyond it.
void DrawVerticalTickLabel(float x, float y, float value, int16_t side);
// Writes value as label text: the form from the decade of the range's larger end, the decimals from the step.
void FormatTickValue(float value, float rangeLow, float rangeHigh, float step, char text[LabelTextSize]);
// The decade of v: floor of the base-10 logarithm of |v|, -16 for magnitudes below 1e-16 (0 and NaN too).
int16_t DecimalExponent(float v);
// Base-10 logarithm of v rounded to single precision, v taken as at least 1e-16 (single precision).
float ClampedLog10(float v);

// Draws vertical and then horizontal grid lines at every interval-th tick position.
void DrawGridLines(int16_t interval);
// Draws the vertical lines from y1 to y2, none through the crossing; stores the grid step in LabelStepX.
void DrawVerticalGridLines(int16_t interval);
// Draws the horizontal lines from x1 to x2, none through the crossing; stores the grid step in LabelStepY.
void DrawHorizontalGridLines(int16_t interval);
