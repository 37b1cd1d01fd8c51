// The lines that say what of a table is not drawn, and the messages of a
// table that cannot be drawn: "curview: NAME: text", one line each, on
// standard error; and what of a table's plan is left out, counted once for
// those lines and the title's note. Rests on the standard library and the
// table's plan (table_reader.h).
#pragma once
#include <string>
#include <vector>

struct TablePlanRecord;

// ---- Records ------------------------------------------------------------

// What of a table read with a plan is not drawn, as its report lines and the title's note count it.
struct PlanLeftOut {
    std::vector<int> Columns;  // the number columns the default Y leaves out, in order; empty
    long HugeX = 0;            // rows skipped because their X is beyond the float range, 0
    long Skipped = 0;          // the other rows skipped for their X (not a number, or not a time), 0
    long Empty = 0;            // empty values of the series drawn as gaps, 0
    long Other = 0;            // values of the series that are not numbers drawn as gaps, 0
    long Huge = 0;             // values of the series beyond the float range drawn as gaps, 0
};

// ---- Operations ---------------------------------------------------------

// The line "curview: SOURCE: text" with its line feed, control characters as blanks.
std::string ReportLineText(const char* source, const std::string& text);
// Writes ReportLineText's line to standard error.
void ReportLine(const char* source, const std::string& text);
// "N things" with the singular when N is 1.
std::string Counted(long count, const char* one, const char* many);
// True when column c is the plan's X or one of its series.
bool PlanDrawsColumn(const TablePlanRecord& plan, int c);
// Counts what of the table read with plan is not drawn: the columns, the rows and the values.
PlanLeftOut CountPlanLeftOut(const TablePlanRecord& plan);
