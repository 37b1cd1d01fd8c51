// The dispatch of the keys that point, zoom and go back, and of the mouse;
// their drawing over the screen; their help lines. Rests on the cursor, the
// zoom keys, the view history, the mouse commands, the screen layout and the
// plot window table.
#include "app/view_keys.h"
#include "app/cursor.h"
#include "app/mouse_commands.h"
#include "app/screen_layout.h"
#include "app/view_history.h"
#include "app/zoom_keys.h"
#include "graph/graph.h"
#include "platform/device.h"
#include "platform/mouse.h"

// ---- Constants ----------------------------------------------------------

static const char ViewKeysText[] =
    "\n"
    "c     Cursor on/off; < > previous/next point, [ ] a tenth of the view.\n"
    "PgUp, + zoom in, PgDn out; y fits Y to the view; u back, U forward again.\n"
    "Mouse: the wheel zooms (Shift: X only, Ctrl: Y only), a drag pans, a right\n"
    "      drag zooms to its box, a double click is F9; it moves the cursor.\n";

// ---- State --------------------------------------------------------------

static bool ViewKeysUsed = false;  // one of these keys, a button or the wheel has been used

// ---- Operations ---------------------------------------------------------

// Redraw when changed, else the next key at once.
static KeyOutcome RedrawIf(bool changed) { return changed ? Redraw : KeepScreen; }

// True for the keys HandleViewKey carries out, KeyMouse aside.
static bool IsViewKey(int16_t key) {
    return key == 'c' || key == '<' || key == '>' || key == '[' || key == ']' || key == '+' || key == 'y' ||
           key == 'u' || key == 'U' || key == static_cast<int16_t>(KeyPageUp) ||
           key == static_cast<int16_t>(KeyPageDown);
}

KeyOutcome HandleViewKey(int16_t key) {
    if (key == static_cast<int16_t>(KeyMouse)) {
        MouseEvent event;
        if (!TakeMouseEvent(&event))
            return KeepScreen;
        // NOTE: the pointer's motion alone is no use of the mouse: one resting over the window
        // must leave every screen and text as it was.
        ViewKeysUsed = ViewKeysUsed || event.Kind != MouseMotion;
        return CarryOutMouseEvent(event);
    }
    ViewKeysUsed = ViewKeysUsed || IsViewKey(key);
    if (key == 'c')
        return RedrawIf(ToggleCursor());
    if (key == '<' || key == '>')
        return RedrawIf(MoveCursorByPoint(key == '>' ? 1 : -1));
    if (key == '[' || key == ']')
        return RedrawIf(MoveCursorByTenth(key == ']' ? 1 : -1));
    if (key == static_cast<int16_t>(KeyPageUp) || key == '+')
        return RedrawIf(ZoomViewBy(1.0L / ZoomKeyFactor));
    if (key == static_cast<int16_t>(KeyPageDown))
        return RedrawIf(ZoomViewBy(ZoomKeyFactor));
    if (key == 'y')
        return RedrawIf(FitYToView());
    if (key == 'u')
        return RedrawIf(GoBackInViewHistory());
    if (key == 'U')
        return RedrawIf(GoForwardInViewHistory());
    return KeepScreen;
}

// NOTE: with neither shown nothing at all is done, so that the screen stays as the redraw left it.
void DrawViewOverlays() {
    if (!CursorOn() && !DragBoxShown())
        return;
    DrawCursor();
    DrawDragBox();
    SelectWindow(PanelWindowIndex);
    setcolor(TextColour);
}

void ResetViewCommands() {
    ViewKeysUsed = false;
    ResetCursor();
    ResetMouseCommands();
    ClearViewHistory();
}

bool ViewKeysWereUsed() { return ViewKeysUsed; }

const char* ViewKeysHelpText() { return ViewKeysText; }
