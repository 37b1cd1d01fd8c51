// The views gone back to with u and forward to again with U: one step for
// each finished action that changed the view (a key, a wheel notch, a
// finished drag or box), at least ViewHistoryDepth deep. Rests on the view
// snapshots (app/view_span.h) and the command keys (app/app.h).
#pragma once
#include <cstdint>
#include "app/app.h"
#include "app/view_span.h"

// ---- Constants ----------------------------------------------------------

constexpr int ViewHistoryDepth = 128;  // steps kept back; the oldest goes first

// ---- Operations ---------------------------------------------------------

// Keeps before as a step back when the view now differs from it; the steps forward are forgotten.
void RecordViewStep(const ViewSnapshot& before);
// Goes back to the view before the last step; false, nothing changed, when there is none.
bool GoBackInViewHistory();
// Goes forward to the view a GoBackInViewHistory left; false, nothing changed, when there is none.
bool GoForwardInViewHistory();
// Forgets every step.
void ClearViewHistory();
// Steps back kept, for the tests.
int ViewStepsBack();
// Keeps before, the view before key, as a step when the key changed it; the mouse and the history
// keys keep their own steps.
void RecordKeyStep(int16_t key, const ViewSnapshot& before);
