// The cursor and its readout: a vertical line over the plot area at one
// point of the store shown, moved by the keys < > [ ] and by the pointer, and
// a box of text with the point's X (a time on a time axis) and the Y of each
// visible series there, in the series' colours. Reaching the view's edge pans
// the view. Rests on the data set, view range and store shown (app/app.h,
// app/shown_store.h), the view spans (app/view_span.h), the time axis, the
// screen layout and the plot window (graph/, plot/).
#pragma once
#include <cstddef>
#include <cstdint>

// ---- Constants ----------------------------------------------------------

constexpr int16_t CursorColour = 7;          // light grey, the line and the readout's frame
constexpr int ReadoutNameChars = 12;         // characters of a series name in the readout
constexpr int ReadoutTextSize = 80;          // bytes of one readout line, terminating zero included

// ---- Records ------------------------------------------------------------

// Whether the cursor is shown and at which point.
struct CursorRecord {
    uint8_t On;    // 1 while the cursor is shown, 0
    size_t Point;  // index of its point in the store shown, 0
};

// ---- State --------------------------------------------------------------

extern CursorRecord Cursor;

// ---- Operations ---------------------------------------------------------

// True while the cursor is shown.
bool CursorOn();
// Switches the cursor on, at the point nearest the view's centre, or off; false when there is no point.
bool ToggleCursor();
// Switches the cursor off and forgets its point.
void ResetCursor();
// Moves the cursor to the next point in X (direction +1) or the previous one (-1); true when it moved.
bool MoveCursorByPoint(int direction);
// Moves the cursor by a tenth of the view's X extent the given way, to the point nearest there, at
// least to the next point; true when it moved.
bool MoveCursorByTenth(int direction);
// Moves the cursor to the point nearest X at fraction across of the view; true when it moved.
bool MoveCursorToFraction(long double across);
// The cursor's X in the X axis's units (app/view_span.h).
long double CursorUnits();
// Draws the line and the readout when the cursor is on; draws nothing when it is off.
void DrawCursor();
// Writes readout line line (0: X, then one a visible series) into text; false past the last line.
bool ReadoutLine(int line, char* text, int16_t* colour);
