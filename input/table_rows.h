// The data rows of a table read with a column plan: the kinds of the fields
// that are no number, counted per column, and the kept values of each row
// whose X is a number. A long text is split at line ends into pieces that the
// machine's cores read side by side into arrays shared by them all. Rests on
// the column plan, the big arrays (longdata/big_arrays.h) and the cores shared
// out (longdata/side_by_side.h).
#pragma once
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>
#include "input/column_plan.h"
#include "input/read_progress.h"
#include "input/time_fields.h"
#include "input/time_list.h"
#include "longdata/big_arrays.h"

// ---- Records ------------------------------------------------------------

// How a long text is split into pieces that the cores read side by side (tests set it to split small texts).
struct TablePieceSettings {
    size_t PieceBytesMin = size_t(4) << 20;  // bytes of text a piece must have for a thread of its own, 4 MB
    size_t Pieces = 0;                       // pieces at most; 0: sixteen a core of the affinity mask, 0
    size_t FailingPiece = 0;                 // tests: the piece (1 the first) whose memory is refused; 0 none
    ReadProgress* Progress = nullptr;        // the load under way counts the bytes of its pieces here, null
};

// What the fields of one column held that is not a number, in the data rows of a range of the text.
struct ColumnExceptions {
    long Missing;       // missing fields (empty, nan, NA, a lone minus), 0
    long Dates;         // dates or times, 0
    long Texts;         // other fields that are not numbers, 0
    long PointMissing;  // missing fields in rows that became points, 0
    long PointOther;    // text, date or time fields in rows that became points, 0
    long Huge;          // numbers beyond the float range, 0
    long PointHuge;     // those of them in rows that became points, 0
};

// An array of floats from the big arrays, owned: released with the record unless handed on.
struct BigFloats {
    float* Data = nullptr;  // the array, null
    size_t Count = 0;       // floats it has room for, 0
    BigFloats() = default;
    BigFloats(const BigFloats&) = delete;
    BigFloats& operator=(const BigFloats&) = delete;
    BigFloats(BigFloats&& other) noexcept : Data(other.Data), Count(other.Count) { other.Data = nullptr; }
    BigFloats& operator=(BigFloats&& other) noexcept {
        std::swap(Data, other.Data);
        std::swap(Count, other.Count);
        return *this;
    }
    ~BigFloats() { BigFree(Data, Count * sizeof(float)); }
};

// The data rows of a range of the text as read with a column plan. The numbers of each column follow
// from the rows that reach it, less its exceptions, so that only fields that are no number are counted.
struct RowsRead {
    std::vector<ColumnExceptions> Exceptions;      // one per column of the plan
    std::vector<long> RowsWith;                    // entry k: data rows with k fields in the plan's columns
    std::vector<long> PointsWith;                  // entry k: those of them that became points
    std::vector<float*> Values;                    // each kept column's value in each point, a gap where none
    std::vector<BigFloats> Owned;                  // the arrays of Values when they are the record's own
    size_t Points = 0;                             // rows that became points
    size_t Capacity = 0;                           // points each of Values has room for
    bool FixedRoom = false;                        // true when Values are parts of arrays shared with other pieces
    bool Overflowed = false;                       // true when a fixed room was too small: the rows are incomplete
    long Records = 0;                              // data rows read
    TimeList Times;                                // a time X: each point's time, microseconds; empty
    bool AnyZoned = false;                         // a time X: true when a time named its offset, false
    TimeFieldCounts XForms;                        // X not read as times, or CountsFirstX: the time forms its
                                                   // fields fit, none
    ColumnExceptions FirstX{0, 0, 0, 0, 0, 0, 0};  // CountsFirstX: X's fields as a reading without a time X
                                                   // classes them (Missing, Dates, Texts), none
    int64_t* SharedTimes = nullptr;                // FixedRoom and a time X: the piece's part of the times
                                                   // shared with the other pieces, null: Times
};

// One piece of the data rows, read by a thread of its own.
struct RowPiece {
    TableCursor Cursor;   // the piece's text: whole lines
    RowsRead Rows;        // what it read
    bool Failed = false;  // its memory could not be had
};

// ---- State --------------------------------------------------------------

extern TablePieceSettings TablePieces;

// ---- Operations ---------------------------------------------------------

// Reads the data rows from cursor on with plan into pieces (the record in first before them when
// firstIsData) and adds up their counts into table. Throws std::bad_alloc when the memory cannot be had.
void ReadAndCount(const TableCursor& cursor, const std::vector<FieldSpan>& first, bool firstIsData,
                  const ColumnPlan& plan, std::vector<RowPiece>* pieces, TableRecord* table);
// The time forms the X fields of the data rows fit, as the pieces of a reading without a time X counted them
// (or a reading with one that counted X as such a reading would: CountsFirstX).
TimeFieldCounts XTimeForms(const std::vector<RowPiece>& pieces);
// What a reading without a time X would have counted in the X column, from the pieces of a reading that
// counted X as it would (CountsFirstX).
ColumnCounts FirstReadingXCounts(const std::vector<RowPiece>& pieces, int xColumn);
// Copies the points first.. of the pieces into x and the series' values (ys their columns), in order; each
// piece of a large table on a thread of its own, so that each part of the arrays is filled where it is read.
void CopyPoints(std::vector<RowPiece>* pieces, const ColumnPlan& plan, const std::vector<int>& ys, size_t first,
                float* x, float* const* values);
