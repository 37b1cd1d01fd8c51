// A table's time X column: whether the X column holds times (decided over the
// column from the forms its fields fit, or asked for with --time-format), its
// form guessed from the first rows so that one reading, checked against the
// whole column's counts, may do, the reading of one X field as a time (also
// with what a reading without a time X counts for it), and the points of a
// time table stored into the data set with their exact times beside it
// (app/time_axis.h): --last DURATION applied, newest-first rows put in time
// order. Rests on the times in fields (input/time_fields.h), the table's
// records, the column plan and the rows read (table_rows.h).
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>
#include "input/column_plan.h"
#include "input/table_rows.h"
#include "input/time_fields.h"

// ---- Records ------------------------------------------------------------

// What the fields of an X column came to as times.
struct TimeXDecision {
    uint8_t Form = 0;             // the TimeForm the column is read in; 0: no time column
    uint8_t DayOrderGuessed = 0;  // 1 when slash dates read month first because no field decided, 0
};

// What a reading without a time X counts for one X field: its class and the time forms it fits.
struct FirstXField {
    FieldClass Kind = NumberField;  // the field's class; NumberField: nothing is counted, NumberField
    TimeFormMask Forms = 0;         // the forms it fits when counted with them (trimmed, short, not missing), 0
};

// Whether a table's X column is read once in the form its first rows suggest (tests turn it off).
struct TimeXGuessSettings {
    int SampleRecords = 64;  // data rows the guess is made from; 0: none, X read as decided over the column, 64
};

// ---- State --------------------------------------------------------------

extern TimeXGuessSettings TimeXGuess;

// ---- Operations ---------------------------------------------------------

// Takes the argument of --time-format for the tables read after it (null: none); false when it is
// no format, with nothing changed.
bool SetTableTimeFormat(const char* option);
// True while a --time-format is in force.
bool TableTimeFormatSet();
// True when the first reading's counts of a column say it may be a time column: its dates and times
// at least as many as its numbers and other texts together.
bool MayBeTimeColumn(const ColumnCounts& counts);
// Counts one X field of a first reading into counts when it is a time: trimmed, neither missing
// nor too long, and fitting some form.
void CountTimeXField(const FieldSpan& field, TimeFieldCounts* counts);
// Decides the form an X column is read in from the counts of every data row's X field: the form
// all its time fields fit, else the one most of them fit.
TimeXDecision DecideTimeXColumn(const TimeFieldCounts& counts);
// The form the X column is likely read in, decided as over the whole column from its first data rows
// alone (the record in first among them when firstIsData); 0 when they say it holds no times, or when
// TimeXGuess makes no guess.
uint8_t GuessTimeXForm(const TableCursor& cursor, const std::vector<FieldSpan>& first, bool firstIsData,
                       int xColumn, bool decimalComma);
// Reads an X field as ReadTimeXField does, and what a reading without a time X counts for it into first.
bool ReadCheckedTimeXField(const FieldSpan& field, const ColumnPlan& plan, const char* textEnd, int64_t* micros,
                           uint8_t* zoned, FirstXField* first);
// Counts what a reading without a time X counts for an X field: its class into counts, its forms into forms.
void CountFirstXField(const FirstXField& field, ColumnExceptions* counts, TimeFieldCounts* forms);
// The plan with X read as times of the decided form (or with --time-format when one is set).
ColumnPlan WithTimeX(ColumnPlan plan, uint8_t form);
// Reads an X field as a time with the plan: its microseconds and whether it named an offset.
// False when it does not read.
bool ReadTimeXField(const FieldSpan& field, const ColumnPlan& plan, int64_t* micros, uint8_t* zoned);
// Stores the points first..points of a time table read in one piece into the data set, its X times
// beside it, in time order; with lastMicros above 0 only those within lastMicros of the newest time.
// leftOut gets the rows --last DURATION left out. More than MaxPoints points are held as a long table
// (longdata/long_table.h), its float X the seconds from the earliest time until a view writes its own.
// Throws std::bad_alloc without memory.
void StoreTimeTablePoints(std::vector<RowPiece>* pieces, const ColumnPlan& plan, const std::vector<int>& ys,
                          size_t first, size_t points, int64_t lastMicros, long* leftOut);
// The text of a duration for the reports: "15 min", "2 h", "1.5 s".
std::string DurationText(int64_t micros);
