// The long table: a table or stream of any number of rows, held as 32-bit
// floats with a min/max pyramid per series, and its extremes (the smallest
// and largest X, and of each series' Y) found as it is finished, extended or
// slid, for whoever shows the table to read. A strip chart (--last N)
// slides: its oldest rows are left out before the rows shown and moved out
// only now and then. Rests on the viewer's sizes (app/constants.h), the big
// arrays, the pyramid, the extreme cells and the cores shared out.
#pragma once
#include <cstddef>
#include <cstdint>
#include "app/constants.h"
#include "longdata/extreme_cells.h"
#include "longdata/long_series.h"
#include "longdata/minmax_pyramid.h"

// ---- Records ------------------------------------------------------------

struct LongTableRecord {
    size_t RowCount;                        // rows held, 0
    size_t Capacity;                        // rows the arrays have room for from their start, 0
    int16_t SeriesCount;                    // series of each row, 0
    float* X;                               // X of each row held, Dropped rows into its array, owned, null
    float* Values[MaxSeries];               // Y of each row of each series, a NaN for a gap, as X, owned, null
    size_t Dropped;                         // rows left out at the arrays' start, before the rows held, 0
    size_t OrderedFrom;                     // while sliding: the row, from the arrays' start, from which X is
                                            // finite and never decreases through the last, 0
    MinMaxPyramid XPyramid;                 // X's pyramid while sliding, for X's extremes, empty
    MinMaxPyramid Pyramids[MaxSeries];      // each series' pyramid, empty until FinishLongTable
    ExtremeCells Cells[MaxSeries];          // each series' extreme cells, standing for nothing until FinishLongTable
    uint8_t XOrdered;                       // 1 while X never decreased and never was a NaN or infinite, 1
    float XMin, XMax;                       // smallest and largest X, 0
    float YMin[MaxSeries], YMax[MaxSeries]; // smallest and largest Y of each series, NaN when all gaps
    uint64_t Generation;                    // names the rows held, new with every change, 0
};

// The extremes of a long table's rows held, as its loaders find them.
struct LongExtremesRecord {
    int16_t SeriesCount;                    // series of each row, 0
    float XMin, XMax;                       // smallest and largest X, 0 when there is none
    float YMin[MaxSeries], YMax[MaxSeries]; // smallest and largest Y of each series, NaN when all gaps
};

// ---- State --------------------------------------------------------------

extern LongTableRecord LongTable;

// ---- Operations ---------------------------------------------------------

// Empties the long table and makes room for capacity rows of seriesCount series (1 to 6); false when
// the memory cannot be had (the table is then empty and holds nothing).
bool StartLongTable(int16_t seriesCount, size_t capacity);
// Appends one row: its X and one value a series (NaN a gap); the arrays grow as needed. Notes
// whether X still never decreases. False when the memory cannot be had; the rows before it stay.
bool AppendLongTableRow(float x, const float* values);
// Makes room in the arrays for count rows more after the rows held, growing them by half again or to
// what is needed, whichever is more, so that a stream's chunks are written in place; false when the
// memory cannot be had (the rows held stay).
bool MakeRoomForLongTableRows(size_t count);
// Takes the count rows the caller wrote in place after the rows held (into room MakeRoomForLongTableRows
// made) as rows held, as count calls of AppendLongTableRow would; ExtendLongTable then indexes them.
void TakeAppendedLongTableRows(size_t count);
// Takes the first rows rows of the arrays (at most the capacity StartLongTable made room for), which the
// caller has filled in place, as the rows held; notes whether X never decreases.
void TakeLongTableRows(size_t rows);
// Makes the long table hold rows rows of seriesCount series (1 to 6) in the arrays x and values, blocks of
// the big arrays with room for capacity rows each, which it then owns; notes whether X never decreases.
void AdoptLongTableRows(int16_t seriesCount, float* x, float* const* values, size_t rows, size_t capacity);
// Keeps only the newest keep rows (keep 0: all of them); FinishLongTable then builds the pyramids anew.
void KeepNewestLongTableRows(size_t keep);
// Gives up room beyond the rows held, builds the pyramids, the extreme cells and the extremes. False
// when the memory cannot be had.
bool FinishLongTable();
// After rows were appended to a finished table (or, from 0, after KeepNewestLongTableRows), extends
// the pyramids over the new rows and takes the rows from row on into the extremes; the room beyond
// the rows is kept for more. False when the memory cannot be had.
bool ExtendLongTable(size_t row);
// Appends count rows to a finished table (each X, then one value a series: 1 + SeriesCount floats
// a row) and keeps its newest keep rows (keep >= 1), at a cost in proportion to count: the rows
// beyond them are left out before the rows held and moved out only when the arrays, at most
// twice keep rows, are full; the pyramids slide with them and give the extremes. False when the
// memory cannot be had.
bool SlideLongTable(const float* rows, size_t count, size_t keep);
// Writes x[row] = the float seconds from origin to micros[row] for count rows, each difference exact in
// 64 bits and rounded once to a double and then to a float; the cores share a large count out.
void WriteSecondsFromMicros(const int64_t* micros, size_t count, int64_t origin, float* x);
// Writes the X of every row held afresh as the float seconds from origin to its time micros[row]
// (microseconds; a time X), with the extremes, the ordering and the extreme cells that follow
// from them, under a new generation. False when the extreme cells could not be filled (the
// drawing then reads without them).
bool SetLongTableXFromMicros(const int64_t* micros, int64_t origin);
// Writes the X of every row held afresh as the float of its row number less origin, row k held being
// row firstRow + k (a row-number X; each difference exact in 64 bits, rounded once to a float), with
// the extremes, the ordering and the extreme cells that follow from them, under a new generation; a
// strip chart's X pyramid is built again at its next slide. False when the extreme cells could not
// be filled (the drawing then reads without them).
bool SetLongTableXFromRowNumbers(int64_t firstRow, int64_t origin);
// Releases every array of the long table and empties it.
void ReleaseLongTable();
// The extremes the last FinishLongTable, ExtendLongTable or SlideLongTable found.
LongExtremesRecord LongTableExtremes();
// The long table's series in slot as the long-series plots read it.
LongSeries LongTableSeries(int16_t slot);
// Bytes of memory the long table holds: rows, pyramids and spare room.
size_t LongTableBytes();
