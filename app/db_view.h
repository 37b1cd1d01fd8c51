// The database source shown: opened from the command line's source, its
// extremes held by the data set as two points a series (as a long table's
// are), so that the full scale and F9 read the data set; and each view's
// series drawn from the rows the engine picks for the plot area's pixel
// columns, asked at the redraw (in the window: on the worker, the redraw not
// waiting) and kept while the view's X mapping stands.
// Rests on the data set (app/app.h), the database sources (source/), the
// column bounds, the plots between gaps and the log plots.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include "input/input.h"
#include "source/db_source.h"

// ---- Records ------------------------------------------------------------

// The source shown and what its last views fetched.
struct DbViewRecord {
    uint8_t Shown = 0;              // 1 while the data set shows a database source, 0
    DbSourceRecord Source;          // the open source, empty
    size_t RowsFetched = 0;         // rows the engine sent for views since the source was opened, 0
    size_t Queries = 0;             // queries of views asked since then, 0
    uint8_t FailureWritten = 0;     // 1 once a failure after the start was written, 0
    uint8_t Asynchronous = 0;       // 1: views are asked on the worker, the redraw not waiting, 0
};

// ---- State --------------------------------------------------------------

extern DbViewRecord DbView;

// ---- Operations ---------------------------------------------------------

// True when name names a database source rather than a file.
bool IsDbSourceName(const char* name);
// Opens the source the request names and shows it: the data set holds its titles, names and
// extremes. A source that cannot be opened answers "PROGRAM: SOURCE: REASON" with CannotOpenStatus.
InputResult LoadDbSource(const DbRequest& request, const InputRequest& titles);
// Opens the source the command line names (its --table, -x, -y, --where, --query) as LoadDbSource,
// with the request's titles over the source's own.
InputResult LoadCommandLineSource(const InputRequest& request);
// Draws series slot of the source shown in the current plot window as the screen draws a long
// series: its line through the rows the engine picked for the view, its symbols at every row near
// the plot area while there are at most SymbolsEveryPointMax, else at the picked rows.
void PlotDbSeries(int16_t slot, int16_t colour, bool lines, bool symbols, bool logAxes);
// Asks the source shown once for rows beyond its last X; true when some arrived, their extremes
// then taken into the data set and the full scale set afresh; a failed ask is one line on standard
// error.
bool PollDbSourceRows();
// With --follow: waits for a key, asking the source once a second for rows beyond its last X. False
// when rows arrived (the extremes and the full scale then take them in, and the screen is to be
// drawn again); true when a key waits. A failed ask is one line on standard error, the picture kept.
bool AwaitKeyWhilePollingSource();
// With Asynchronous: starts the asks the redraws since the last call found missing on the worker
// (stopping older ones), or stops the asks running when the last redraw needed none; the title
// says while the engine is asked.
void AskForMissingViews();
// With Asynchronous: when the asks started are all in, takes their points in for the next redraw
// and takes the title's note off; true then (the screen is to be drawn again).
bool TakeAskedViews();
// With Asynchronous: waits for a key while the engine is asked; false when the rows came first
// (the screen is to be drawn again), true when a key waits or nothing is asked.
bool AwaitKeyWhileAsking();
// Marks every view fetched as standing for nothing, so that the next redraw asks the engine again.
void ForgetDbViews();
// Closes the source shown and forgets its views.
void CloseDbView();
