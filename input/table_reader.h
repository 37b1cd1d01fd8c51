// The table reader: delimited tables (comma, semicolon, tab) and tables split
// at runs of blanks, read from text held in memory into the DataSet, with a
// header row or without one, chosen X and Y columns, and gaps where a Y field
// holds no number; and the one record of how the last table was read, by which
// lines appended to its text are appended to what it shows. Rests on the data
// set, the table's records, fields and columns (table_records.h,
// column_plan.h), its rows (table_rows.h), the native check (native_text.h)
// and the input's result (input.h).
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>
#include "app/app.h"
#include "input/column_plan.h"
#include "input/input.h"
#include "input/native_text.h"
#include "input/table_rows.h"

// ---- Records ------------------------------------------------------------

enum TableFormat : uint8_t { CsvTable = 0, TsvTable = 1, WhitespaceTable = 2 };

// What the caller asks of a table: its kind, the columns to show and the name to show it under.
struct TableRequest {
    uint8_t Format;          // a TableFormat, CsvTable
    const char* XColumn;     // -x: header name or 1-based number; "0" = row number 0, 1, 2...; null = first column
    const char* YColumns;    // -y: comma list of names or numbers; null = the first six number columns after X
    const char* SourceName;  // the file's name as given, or "standard input"; for the title and messages
    uint8_t KeepNewest = 0;  // 1: the table is read again as it grows (every row is kept all the same), 0
    uint8_t Quiet = 0;       // 1: nothing is written, neither reports nor the message of a failure, 0
    size_t LastRows = 0;     // --last N: only the newest N rows are kept; 0 keeps every row
    const char* TimeFormat = nullptr;  // --time-format: how the X column's times are written, null: decided
    uint8_t Utc = 0;                   // 1 with --utc: times that named their offset are shown in UTC, 0
    int64_t LastMicros = 0;            // --last DURATION: only rows within it of the newest time, 0: every row
    char Delimiter = 0;      // a csv table's delimiter (',' or ';') as the content or -d told it; 0: the reader's choice
    int Preamble = 0;        // lines holding a record before the table's first (a preamble line), passed over; 0
    const char* By = nullptr;  // --by: the column a long-format table is split by (input/table_by.h), null
    uint8_t NamesGiven = 0;    // 1: the first record names the columns, whatever it holds, 0
    ReadProgress* Progress = nullptr;  // where the reading of the rows counts its bytes, null: nowhere
};

// How the table the data set holds was read, so that lines appended to its text can be read the
// same way: its column plan, the counts the choice of columns rests on and what the reports say.
struct TablePlanRecord {
    uint8_t Held = 0;                  // 1 while the data set holds the table read with this plan, 0
    uint8_t Reversed = 0;              // 1 when its rows were newest first and are held the other way round, 0
    uint8_t Header = 0;                // 1 when the first record named the columns, 0
    uint8_t DefaultY = 0;              // 1 when Y are the first number columns after X (no -y), 0
    uint8_t EndsInRecord = 0;          // 1 when lines appended to the text read start a record (KeepNewest only), 0
    char Delimiter = ',';              // ',', ';' or '\t'; 0 for runs of blanks; ','
    ColumnPlan Rows;                   // the plan its rows were read with: columns, X, the columns kept; empty
    int16_t SeriesCount = 0;           // Y columns drawn, 0
    int YColumns[MaxSeries] = {};      // the column of each series, 0
    size_t LastRows = 0;               // --last N, 0 for every row
    long Records = 0;                  // data records read: rows that became points and rows skipped, 0
    long Points = 0;                   // rows that became points, those --last left out included, 0
    long SkippedRows = 0;              // data rows left out for their X, 0
    long UnreadColumns = 0;            // columns of the first record beyond the most read, 0
    uint8_t DayOrderGuessed = 0;       // 1 when the time X's slash dates read month first for want of a sign, 0
    int64_t LastMicros = 0;            // --last DURATION, microseconds, 0
    long TimeLeftOut = 0;              // rows --last DURATION left out, 0
    std::string Source;                // the name shown and reported by, empty
    std::vector<std::string> Names;    // name of each column, empty
    std::vector<ColumnCounts> Counts;  // one per column, empty
    std::vector<uint8_t> GroupedByDots;  // 1 for each column whose dots group thousands (decimal comma), empty
    long QuoteLine = 0;                // the line (1 the first) where a quote opens that never closes, 0: none
    long QuoteLinesAfter = 0;          // the lines after its own that it would have taken in, 0
    long QuotesMore = 0;               // more such quotes after it, 0
    std::string ByName;                // --by: the column the table was split by, empty: not split
    long ByValuesLeftOut = 0;          // --by: values beyond the sixth, whose rows are left out, 0
    long ByNoValueRows = 0;            // --by: rows left out without a value in the column split by, 0
    long ByRepeatedRows = 0;           // --by: rows left out for a row of their value at their X already, 0
    long ByLeftOutRows = 0;            // --by: rows of the values beyond the sixth, 0
    std::string ByLeftOutList;         // --by: the values beyond the sixth as said, the first few listed, empty
};

enum TableAppendResult : uint8_t {
    TableAppended = 0,     // the rows were appended and the full scale computed
    TableNeedsReload = 1,  // the lines would change the plan or are no whole records: nothing changed
    TableOutOfMemory = 2,  // the memory could not be had: the data set and the long table are released
};

// ---- State --------------------------------------------------------------

extern TablePlanRecord TablePlan;  // the plan of the table the data set holds, set by LoadTableText

// ---- Operations ---------------------------------------------------------

// Reads a whole table held in memory into the DataSet (titles, series names and values, X)
// and computes the full scale. Returns 0 when the DataSet holds it; otherwise the exit status,
// with its one message line in result when given, written unless the request is quiet:
// 1 for a column request that cannot be met (no such column, more than six, a date column
// chosen) or a table with no number column to draw (message on standard error, the caller
// adds the usage line); 4 for "Number of data points is 0" (on standard output, as the native
// loader writes it); 3 for "Out of memory" (standard output), the data set and long table released.
// A table has no 16000-point cap: beyond 16000 rows it is held as a long table
// (longdata/long_table.h), which the data set shows as its extremes.
// Reports of dropped columns, skipped rows and gaps go to standard error unless quiet, one line
// each: "curview: NAME: 59 empty values drawn as gaps".
int LoadTableText(const char* text, size_t size, const TableRequest* request, InputResult* result = nullptr);
// Reads the complete lines text[0..size) that follow the text TablePlan was read from, with its plan,
// and appends their rows to the data set or the long table, keeping the newest LastRows; a table that
// comes to hold more than 16000 rows moves to the long table once. The counts and reports follow.
// TableNeedsReload, with nothing changed, when the rows would change the choice of columns or refuse
// a chosen one, when a field in quotes runs to the end of the lines, or when no table is held: the
// text read whole again then gives what appending cannot. TableOutOfMemory, writing nothing, when the
// memory cannot be had (the caller ends as the loader does, result holds the message when given).
TableAppendResult AppendTableLines(const char* text, size_t size, InputResult* result = nullptr);
// Writes the reports LoadTableText writes for the table TablePlan describes, one line each.
void ReportTablePlan();
// Writes a load's message and, when it loaded, its reports, unless the request is quiet; answers its
// status, the outcome handed to result when given.
int AnswerTableLoad(InputResult outcome, const TableRequest* request, InputResult* result);
