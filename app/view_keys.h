// The keys that point, zoom and go back, and the mouse, carried out after the
// command table found nothing to do with them: c and, while the cursor is
// on, < > [ ]; PgUp, + and PgDn; y; u and U; and KeyMouse for the next mouse
// event. Also what they draw over the finished screen and their lines of the
// help screen. Rests on the cursor, the zoom keys, the view history and the
// mouse commands (app/cursor.h, app/zoom_keys.h, app/view_history.h,
// app/mouse_commands.h).
#pragma once
#include <cstdint>
#include "app/app.h"

// ---- Operations ---------------------------------------------------------

// Carries out one of these keys; KeepScreen, nothing changed, for any other key.
KeyOutcome HandleViewKey(int16_t key);
// Draws the cursor and a box being dragged over the finished screen; nothing when neither is shown.
// Ends with the panel window current and colour 15, as the redraw leaves them.
void DrawViewOverlays();
// Switches the cursor off, ends any drag and forgets the view history.
void ResetViewCommands();
// True once one of these keys, a mouse button or the wheel has been used in this run.
bool ViewKeysWereUsed();
// The help screen's lines of these keys and the mouse, written after its own text.
const char* ViewKeysHelpText();
