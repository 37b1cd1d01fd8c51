// A row-number X axis held exactly: a table drawn over its row numbers (-x 0,
// or a one-column table) whose row numbers pass what a float holds exactly
// (2^24), its full scale and view as exact row numbers, the float world the
// plot window draws in written from an origin close to the view, the round
// ticks and labels of the exact view, the range text, the typed bounds and
// the arrows on X.
//
// NOTE: the row numbers themselves are never stored: the first point held is
// row FirstRow (rows a strip chart slid out before it), point k is row
// FirstRow + k. The float X of the store shown are always the row numbers
// less Origin (0 until the view first needs another origin, which is the
// float X of every table as read), so that a table of at most 2^24 rows
// never enters this path and draws as it always has. Beyond, the float X
// are written afresh from a new origin only when the view leaves what the
// origin serves (its left edge before the origin, or its right edge more
// than eight extents after it), as a time X's long table is: a float then
// holds the view's X to 2^-21 of its extent, far below a pixel; the long
// table's reduction reads the very float X the drawing of every point maps.
// Rows appended meanwhile are written from the same origin.
// Rests on the data set, view range and viewer state (app/app.h), the store
// shown, the long table (longdata/long_table.h) and the round ticks of a
// table's axes (app/table_axes.h).
#pragma once
#include <cstddef>
#include <cstdint>
#include "app/app.h"
#include "axes/round_ticks.h"
#include "axes/tick_list.h"

// ---- Constants ----------------------------------------------------------

constexpr int64_t FloatExactRowsMax = int64_t(1) << 24;  // the largest row number a float holds with all below it
constexpr int RowRangeTextSize = 64;                     // bytes of the range text of an X bound
// The narrowest view a pixel of the plot area may take, and the least the arrows leave between the X
// bounds, rows (a power of two: a view's edges stay exact as they move by it).
constexpr double RowGapMin = 1.0 / 1024.0;

// ---- Records ------------------------------------------------------------

// The row numbers of the data set's X and the exact bounds of a row-number X axis.
struct RowNumberAxisRecord {
    uint8_t Counted = 0;        // 1 while the data set's X is a table's row number, 0
    uint8_t Shown = 0;          // 1 while its last row number passes FloatExactRowsMax: the exact path, 0
    int64_t FirstRow = 0;       // the row number of the first point held, rows, 0
    int64_t Rows = 0;           // points held, 0
    int64_t Origin = 0;         // the row number the float X of the store shown are written from, rows, 0
    double FullLow = 0;         // the full scale's left edge, rows, 0
    double FullHigh = 0;        // its right edge, rows, 0
    double ViewLow = 0;         // the view's left edge, rows, 0
    double ViewHigh = 0;        // the view's right edge, rows, 0
    RoundStep FullStep = {{1, 0}, 0.0};  // the round step the full scale was widened with, no value when not
};

// ---- State --------------------------------------------------------------

extern RowNumberAxisRecord RowNumberAxis;  // set when a table of row-number X is stored, cleared with every load

// ---- Operations ---------------------------------------------------------

// Forgets the row numbers: X is whatever the data set holds.
void ClearRowNumberAxis();
// Notes that the X of the table just stored or appended to is its row number: rowsRead rows became
// points since the start, the newest of them held last in the store shown; decides whether the X axis
// holds them exactly. Called before the full scale is computed.
void NoteRowNumberX(int64_t rowsRead);
// True while the X axis holds the row numbers exactly (beyond FloatExactRowsMax).
bool RowNumberAxisShown();
// Sets the X full scale and view from the first and last row number: widened to round ticks when the
// axes are round, else a tenth of the extent added above; then the float X of the drawing.
void SetRowNumberFullScale();
// Writes the float X of the drawing for the view: the store's X afresh from a new origin when the
// view leaves what the origin serves, and the view range's X bounds from the origin.
void SyncRowNumberViewFloats();
// The float X of row number row as the store shown holds it: row less the origin.
float RowNumberFloatX(int64_t row);
// The row number of point k of the store shown.
int64_t RowNumberOfPoint(size_t k);
// True when the view of axis (a copy of RowNumberAxis) is its full scale, or it is not shown.
bool RowNumberViewAtFull(const RowNumberAxisRecord& axis);
// Gives the row-number axis the view before had (a copy of RowNumberAxis) when both are shown, held
// within today's full scale with its extent where it can be, then writes the float X of the drawing.
void KeepRowNumberView(const RowNumberAxisRecord& before);
// Fills list with the round ticks of the exact view on the current plot window's X axis.
void MakeRowNumberAxisTicks(TickList* list);
// Writes the panel's range text of the selected X bound, its limits as exact row numbers
// ("Range[50000000 - 50000100] "), into text (RowRangeTextSize bytes).
void WriteRowNumberRangeText(char* text);
// Carries out a key that acts otherwise on a row-number axis (arrows on X, the typed number on an X
// bound); false for every other key, which the command table then carries out.
bool HandleRowNumberAxisKey(int16_t key, KeyOutcome* outcome);
// Moves the X bounds as the left (up) or right (down) arrow does, by a tenth of the view's extent.
void MoveRowNumberBounds(bool up);
// Sets the selected X bound to the typed number text, read exactly, when it lies within its limits,
// both included (never onto the opposite bound); false, nothing changed, otherwise.
bool SetRowNumberBoundFromText(const char* text);
