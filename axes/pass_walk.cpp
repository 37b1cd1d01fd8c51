// The walk of one tick, label or grid pass: positions one step apart from
// the axis crossing towards a limit, with the rule that ends every pass.
// Rests on nothing but the float arithmetic of the positions.
#include <cmath>

#include "axes/axes.h"

// ---- Operations ---------------------------------------------------------

// True when a pass from crossing by step can move: step positive and finite, crossing finite.
// Any other step or crossing gives a pass that would never end; such a pass visits nothing.
bool IsWalkableStep(float step, float crossing) {
    return step > 0.0f && std::isfinite(step) && std::isfinite(crossing);
}

PassWalk StartPass(float crossing, float step, float limit, bool upward, bool fromCrossing) {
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

bool NextPassPosition(PassWalk* walk) {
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
