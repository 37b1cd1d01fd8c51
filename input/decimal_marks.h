// The decimal mark of each column of a table split at semicolons, told by its
// fields: where the comma is the decimal mark (2,5) dots group thousands
// (1.234,5), where the point is commas group them (1,234.5). Rests on the
// table's records and field classes.
#pragma once
#include <cstdint>
#include <vector>
#include "input/table_records.h"

// ---- Records ------------------------------------------------------------

// The decimal marks of a table's columns as their fields told them.
struct DecimalMarks {
    std::vector<uint8_t> CommaColumns;   // 1 for each column that writes a decimal comma, 0 for a point
    std::vector<uint8_t> GroupedByDots;  // 1 for each comma column one of whose fields has dots that group, 0
    uint8_t AnyGroupedByDots = 0;        // 1 when a column's GroupedByDots is 1, 0
    std::vector<uint8_t> Marked;         // 1 for each column a number field of which holds a comma or a point, 0
};

// ---- Operations ---------------------------------------------------------

// Decides the decimal mark of each of columns columns over every data row from cursor on (first before
// them when given): the mark a field can only mean (the last of a comma and a point, a mark followed by
// other than three digits, the other mark repeated) counts for it; the mark that more fields mean wins;
// with none or as many, a column whose numbers hold points and no comma writes a point, any other a comma.
DecimalMarks DecideDecimalMarks(TableCursor cursor, const std::vector<FieldSpan>* first, int columns);
// True when the marks of lines added to a table (added, decided over them alone) leave the marks held
// as they are: each column whose added fields hold a mark decides as held, and groups by dots only where
// held. Then the marks decided over all the lines are those held.
bool MarksStand(const std::vector<uint8_t>& heldComma, const std::vector<uint8_t>& heldGrouped,
                const DecimalMarks& added);
