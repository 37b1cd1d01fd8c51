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

void DrawHorizontalAxis(float step, int16_t side);
void DrawVerticalAxis(float step, int16_t side);

void LabelHorizontalAxis(int16_t interval, int16_t side);
void LabelVerticalAxis(int16_t interval, int16_t side);
void DrawHorizontalTickLabel(float x, float y, float value, int16_t side);
void DrawVerticalTickLabel(float x, float y, float value, int16_t side);
void FormatTickValue(float value, float rangeLow, float rangeHigh, float step, char text[LabelTextSize]);
int16_t DecimalExponent(float v);
float ClampedLog10(float v);

void DrawGridLines(int16_t interval);
void DrawVerticalGridLines(int16_t interval);
void DrawHorizontalGridLines(int16_t interval);
