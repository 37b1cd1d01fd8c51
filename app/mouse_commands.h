// The mouse commands: a wheel notch zooms by 2^(1/4) about the point under
// the pointer (Shift: X only, Ctrl: Y only), a left drag pans the view it had
// at the press by the distance dragged, a right drag (or Shift and a left
// drag) zooms to the box drawn, a double click is F9, and the pointer moves
// the cursor while it is on. Rests on the mouse events (platform/mouse.h),
// the view spans and history (app/view_span.h, app/view_history.h), the
// cursor (app/cursor.h) and the command keys (app/app.h).
#pragma once
#include <cstdint>
#include "app/app.h"
#include "app/view_span.h"
#include "platform/mouse.h"

// ---- Constants ----------------------------------------------------------

constexpr int WheelNotchesPerZoom = 4;  // notches of the wheel that zoom as far as one PgUp
constexpr int BoxPixelsMin = 2;         // pixels a box must span each way to zoom to it
constexpr int16_t BoxColour = 15;       // white, the box being drawn
constexpr int WheelTrailDepth = 64;     // notches that notches the other way undo exactly

// ---- Records ------------------------------------------------------------

// What a held button is doing.
enum DragKind : uint8_t { NoDrag = 0, PanDrag = 1, BoxDrag = 2 };

// The drag under way: what it does, where and on which view it began, where the pointer is.
struct MouseDragRecord {
    uint8_t Kind;            // a DragKind, NoDrag
    uint8_t Button;          // the button held, 0
    int16_t PressX, PressY;  // screen pixels of the press, 0
    int16_t LastX, LastY;    // screen pixels of the pointer now, 0
    ViewSnapshot Before;     // the view at the press, 0
    AxisSpan Spans[2];       // its spans, X and Y, 0
};

// ---- Operations ---------------------------------------------------------

// Carries out the next queued mouse event; the outcome as HandleCommandKey gives it.
KeyOutcome HandleMouseEvent();
// Carries out one mouse event.
KeyOutcome CarryOutMouseEvent(const MouseEvent& event);
// True while a box drag is under way.
bool DragBoxShown();
// Draws the box of a box drag under way; nothing otherwise.
void DrawDragBox();
// Ends any drag and forgets the wheel's notches.
void ResetMouseCommands();
