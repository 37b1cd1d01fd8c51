// What must hold of the viewer between any two keys: the view range finite,
// both displayed ranges non-empty and inside their full scale, and the typed
// entry at most its ten characters. Checked by the fuzzers (fuzz/), the soak
// and the corpus tests (tests/app/). Rests on the view range and the viewer
// state (app/app.h).
#pragma once
#include <cmath>
#include <cstring>
#include "app/app.h"

// ---- Operations ---------------------------------------------------------

// Null when every value of the view range is finite and both displayed ranges are
// non-empty and inside their full scale; otherwise what is wrong.
inline const char* CheckViewRange() {
    const ViewRangeRecord& r = ViewRange;
    const float fields[] = {r.ViewXMin, r.ViewXMax, r.ViewYMin, r.ViewYMax,
                            r.FullXMin, r.FullXMax, r.FullYMin, r.FullYMax};
    for (float value : fields)
        if (!std::isfinite(value))
            return "a view range value is not finite";
    for (int s = 0; s < MaxSeries; ++s)
        if (!std::isfinite(r.SeriesYMin[s]) || !std::isfinite(r.SeriesYMax[s]))
            return "a series extreme is not finite";
    if (!(r.FullXMin <= r.ViewXMin && r.ViewXMin < r.ViewXMax && r.ViewXMax <= r.FullXMax))
        return "X: FullXMin <= ViewXMin < ViewXMax <= FullXMax fails";
    if (!(r.FullYMin <= r.ViewYMin && r.ViewYMin < r.ViewYMax && r.ViewYMax <= r.FullYMax))
        return "Y: FullYMin <= ViewYMin < ViewYMax <= FullYMax fails";
    return nullptr;
}

// Null when the view range is sound (CheckViewRange) and the typed entry holds at most
// EntrySize - 1 characters; otherwise what is wrong.
inline const char* CheckViewerBetweenKeys() {
    if (strnlen(ViewerState.EntryText, EntrySize) > EntrySize - 1)
        return "entry longer than 10 characters";
    return CheckViewRange();
}
