// The table reader: delimited tables (comma, semicolon, tab) and tables split
// at runs of blanks, read from text held in memory into the DataSet, with a
// header row or without one, chosen X and Y columns, and gaps where a Y field
// holds no number. Rests on the data set and the loader's number grammar.
#pragma once
#include <cstddef>
#include <cstdint>

// ---- Records ------------------------------------------------------------

enum TableFormat : uint8_t { CsvTable = 0, TsvTable = 1, WhitespaceTable = 2 };

// What the caller asks of a table: its kind, the columns to show and the name to show it under.
struct TableRequest {
    uint8_t Format;          // a TableFormat, CsvTable
    const char* XColumn;     // -x: header name or 1-based number; "0" = row number 0, 1, 2...; null = first column
    const char* YColumns;    // -y: comma list of names or numbers; null = the first six number columns after X
    const char* SourceName;  // the file's name as given, or "standard input"; for the title and messages
    uint8_t KeepNewest = 0;  // 1: the table is read again as it grows (every row is kept all the same), 0
    uint8_t Quiet = 0;       // 1: no reports of what is not drawn (for a table read again as it grows), 0
    size_t LastRows = 0;     // --last N: only the newest N rows are kept; 0 keeps every row
};

// How a long text is split into pieces that the cores read side by side (tests set it to split small texts).
struct TablePieceSettings {
    size_t PieceBytesMin = size_t(4) << 20;  // bytes of text a piece must have for a thread of its own, 4 MB
    size_t Pieces = 0;                       // pieces at most; 0: four a core of the affinity mask, 0
    size_t FailingPiece = 0;                 // tests: the piece (1 the first) whose memory is refused; 0 none
};

// ---- State --------------------------------------------------------------

extern TablePieceSettings TablePieces;

// ---- Operations ---------------------------------------------------------

// Reads a whole table held in memory into the DataSet (titles, series names and values, X)
// and computes the full scale. Returns 0 when the DataSet holds it; otherwise its one
// message line has been written and the result is the exit code: 1 for a column request
// that cannot be met (no such column, more than six, a date column chosen) or a table with
// no number column to draw (message on standard error, the caller adds the usage line);
// 4 for "Number of data points is 0" (on standard output, as the native loader writes it).
// A table has no 16000-point cap: beyond 16000 rows it is held as a long table
// (app/long_table.h), which the data set shows as its extremes.
// Running out of memory ends the process as the loader does ("Out of memory", code 3).
// Reports of dropped columns, skipped rows and gaps go to standard error, one line each:
// "curview: NAME: 59 empty values drawn as gaps".
int LoadTableText(const char* text, size_t size, const TableRequest* request);

// True when text begins with a native five-line header whose count line's count equals
// the number of non-empty lines after it (a native file named .csv keeps working).
bool LooksLikeNativeFile(const char* text, size_t size);
