// A long-format table split by the values of one column (--by COLUMN): one
// series for each of the first six values in the order they first appear, of
// the value column (-y, or the first number column), over the union of the
// groups' X with gaps where a group has no row. The table is turned into the
// wide table it stands for, which the table loader then reads. Rests on the
// table's records, fields and columns, the table loader (table_reader.h) and
// its reports.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>
#include "input/table_reader.h"

// ---- Records ------------------------------------------------------------

// A long-format table turned into the wide table it stands for, and what of it is not in the wide one.
struct SplitTable {
    std::string Text;                     // the wide table: a header (X, then the values), a row for each X
    char Delimiter = ',';                 // its delimiter: the long table's, a tab for one split at blanks
    int Groups = 0;                       // the values of the column split by drawn as series, at most six
    std::string ByName;                   // the name of the column split by, empty
    std::string ValueName;                // the name of the value column, empty
    std::vector<std::string> LeftOut;     // the values beyond the sixth, in the order they first appear
    long LeftOutRows = 0;                 // the rows of those values, 0
    long NoGroupRows = 0;                 // rows without a value in the column split by, 0
    long RepeatedRows = 0;                // rows whose value has a row at their X already, 0
    std::vector<long> Absent;             // for each group, the X read as numbers or times where it has no row
    const char* UnclosedQuote = nullptr;  // the long table's first quote not closed, null
    long UnclosedLines = 0;               // the lines after its own it would have taken in, 0
    long UnclosedQuotes = 0;              // the long table's quotes not closed, 0
};

// ---- Operations ---------------------------------------------------------

// Turns the long-format table text[0..size) into split, as request asks (By, XColumn, YColumns); the
// empty string, or the refusal of a column request that cannot be met. Throws std::bad_alloc.
std::string SplitLongTable(const char* text, size_t size, const TableRequest* request, SplitTable* split);
// Reads a long-format table as LoadTableText reads a table, split by request->By; the same statuses,
// messages and reports, and the lines that say what of it is not drawn.
int LoadSplitTable(const char* text, size_t size, const TableRequest* request, InputResult* result);
