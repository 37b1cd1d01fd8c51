// The columns of a table: their names and what their fields held, the
// columns a request names, the Y columns drawn by default, and the plan of
// the columns kept that the data rows are read with. Rests on the table's
// records and field classes.
#pragma once
#include <cstdint>
#include <string>
#include <vector>
#include "input/field_classes.h"
#include "input/table_records.h"

// ---- Constants ----------------------------------------------------------

constexpr int RowNumberColumn = -1;  // the X "column" of -x 0: the row number 0, 1, 2...
constexpr int NoSuchColumn = -2;     // FindColumn's answer for a request that names no column
constexpr int SeveralColumns = -3;   // FindColumn's answer for a name that several columns have

// ---- Records ------------------------------------------------------------

// What the fields of one column held, over every data row, and in the rows that became points.
struct ColumnCounts {
    long Numbers;       // fields that are numbers, 0
    long Dates;         // fields that are dates or times, 0
    long Texts;         // other fields that are not numbers and not missing, 0
    long PointEmpty;    // missing or absent fields in rows that became points, 0
    long PointOther;    // text or date fields in rows that became points, 0
    long Huge;          // numbers beyond the float range, 0
    long PointHuge;     // numbers beyond the float range in rows that became points, 0
};

// The whole table as read: column names, counts and the values of the rows that became points.
struct TableRecord {
    int Columns = 0;                    // columns of the first record, at most MaxTableColumns
    std::vector<std::string> Names;     // name of each column: the header field or "column N"
    std::vector<ColumnCounts> Counts;   // one per column
    size_t Points = 0;                  // data rows that became points
    long SkippedRows = 0;               // data rows left out for their X
    long UnreadColumns = 0;             // columns of the first record beyond MaxTableColumns
};

// Which columns of a table's data rows are kept as values, and which of them is X: the plan rows are read with.
struct ColumnPlan {
    int Columns = 0;            // columns of the first record, at most MaxTableColumns
    int XColumn = 0;            // the X column, RowNumberColumn for the row number
    bool DecimalComma = false;  // true when a comma may stand for the decimal point (tables split at semicolons)
    std::vector<uint8_t> CommaColumns;  // with DecimalComma, 1 for each column that writes a decimal comma
                                        // (its dots group thousands), 0 for one that writes a point; empty: all 1
    uint8_t GroupingDots = 0;   // 1 when the dots of a column that writes a decimal comma group thousands, 0
    std::vector<int> Kept;      // the columns kept, in column order; X among them unless the row number
    std::vector<int> SlotOf;    // for each column its index in Kept, -1 when it is not kept
    uint8_t TimeX = 0;          // 1 when X is read as times (input/time_column.h), 0
    uint8_t TimeForm = 0;       // the TimeForm X is read in, 0 when --time-format reads it; 0
    uint8_t CountsFirstX = 0;   // 1 when a time X reading also counts X as a reading without one would, 0
};

// ---- Operations ---------------------------------------------------------

// True when the fields of column c of the plan's rows write a decimal comma.
inline bool CommaIn(const ColumnPlan& plan, int c) {
    return plan.DecimalComma && (plan.CommaColumns.empty() || plan.CommaColumns[static_cast<size_t>(c)] != 0);
}
// The column that request names, by header name first, then by its 1-based number; -2 when none.
int FindColumn(const TableRecord& table, const std::string& request);
// The refusal of a request that FindColumn answered with column (NoSuchColumn or SeveralColumns):
// "no column "a"", or "column name "a" names columns 1, 3 and 4; choose one by its number".
std::string ColumnRefusal(const TableRecord& table, const std::string& request, int column);
// True when a column holds dates or times and nothing else but missing values.
bool IsDateColumn(const ColumnCounts& counts);
// The Y columns drawn when -y names none: the first six number columns other than X, in their order;
// those beyond the sixth into leftOut when it is given.
void ChooseDefaultYColumns(const std::vector<ColumnCounts>& counts, int xColumn, std::vector<int>* ys,
                           std::vector<int>* leftOut);
// The columns a -y list names, in its order; false, with what is wrong in problem, when one cannot be drawn.
bool ResolveYColumns(const TableRecord& table, const char* list, std::vector<int>* ys, std::string* problem);
// The plan that keeps X and the columns ys.
ColumnPlan PlanKeeping(int columns, int xColumn, bool decimalComma, const std::vector<int>& ys);
// True when the plan keeps every column of ys.
bool PlanKeeps(const ColumnPlan& plan, const std::vector<int>& ys);
// The plan a load first reads its rows with: X and the Y columns asked for; with none asked for, X and the
// columns after it that the first data row holds a number in (or nothing) as far as six and a spare few,
// which the choice of Y columns made after reading usually keeps to.
ColumnPlan FirstPlan(const TableCursor& cursor, const std::vector<FieldSpan>& fields, bool header, int columns,
                     int xColumn, bool decimalComma, bool defaultY, const std::vector<int>& ys);
