// Zoom by key: PgUp and + halve the extent of both axes, PgDn doubles it
// (never past the full scale), about the view's centre, or the cursor's X
// while the cursor is on; y fits Y to the visible series within the view's X.
// Rests on the view spans (app/view_span.h), the cursor (app/cursor.h) and
// the store shown (app/shown_store.h).
#pragma once

// ---- Constants ----------------------------------------------------------

constexpr long double ZoomKeyFactor = 2.0L;  // PgUp divides, PgDn multiplies each extent by this

// ---- Operations ---------------------------------------------------------

// Multiplies both extents by factor (below 1 zooms in) about the view's centre, X about the cursor
// while it is on; true when the view changed.
bool ZoomViewBy(long double factor);
// Sets the Y view to the visible series' values at the points within the view's X, with a tenth of
// their extent above and below, as F9 does for the whole; true when the view changed.
bool FitYToView();
