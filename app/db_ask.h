// The queries of a view run on a worker thread, so that the window keeps
// answering keys and the mouse while the engine is asked: one batch at a
// time, the worker owning the source's connection while it runs, the main
// thread only asking it to stop (CancelDbQuery) and taking the answers once
// all are in. Rests on the database sources (source/db_source.h).
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>
#include "source/db_source.h"

// ---- Records ------------------------------------------------------------

// One question of a view: a series' line points, or the rows near the plot area for its symbols.
struct DbAsk {
    int16_t Slot = 0;            // the series, 0-based, 0
    uint8_t Symbols = 0;         // 1: the rows between the bounds (at most Limit), 0: the M4 points
    size_t Limit = 0;            // with Symbols, the most rows wanted, 0
    ColumnBoundsRecord Bounds;   // the pixel columns' X bounds, empty
};

// The answer to one DbAsk.
struct DbAnswer {
    uint8_t Answered = 0;   // 1 when the engine answered (for Symbols: also when too many rows), 0
    uint8_t Few = 0;        // with Symbols, 1 when at most Limit rows were near, 0
    DbViewPoints Points;    // the points, empty
    std::string Reason;     // why the engine failed, empty
};

// ---- Operations ---------------------------------------------------------

// Stops the batch running, if any (its answers dropped), and starts asks on the worker over source.
void StartDbAsks(DbSourceRecord* source, std::vector<DbAsk> asks);
// True while a batch was started and its answers not yet taken.
bool DbAsksPending();
// True when the batch started has all its answers in.
bool DbAsksDone();
// Waits for the batch started to end and hands its answers over, one an ask in order; none pending after.
std::vector<DbAnswer> TakeDbAnswers();
// Stops the batch running, if any, and waits for the worker: its answers are dropped.
void CancelDbAsks(DbSourceRecord* source);
// While held, the worker waits before each query until let go or cancelled: tests hold a batch
// running without any race on time.
void HoldDbAsks(bool held);
