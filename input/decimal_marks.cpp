// The decimal mark of each column of a table split at semicolons: one pass
// over its records that weighs what the marks of each number field can mean.
// Rests on the table's records and the grouped numbers of the field classes.
#include "input/decimal_marks.h"
#include "input/field_classes.h"

// ---- Records ------------------------------------------------------------

// What the number fields of one column told of its decimal mark.
struct MarkVotes {
    long Comma = 0;             // fields whose marks can only mean a decimal comma, 0
    long Point = 0;             // fields whose marks can only mean a decimal point, 0
    bool AnyComma = false;      // true when a field holds a comma, false
    bool AnyPoint = false;      // true when a field holds a point, false
    bool DotsGroupOne = false;  // true when a field reads as a number whose dots group thousands, false
};

// ---- Operations ---------------------------------------------------------

// Counts what the marks of one field can mean: a field of digits, commas and points only, a sign first.
static void WeighField(const FieldSpan& field, MarkVotes* votes) {
    const char* begin = field.Begin;
    const char* end = begin + field.Length;
    TrimWhiteSpace(&begin, &end);
    const char* p = begin;
    if (p < end && (*p == '-' || *p == '+'))
        ++p;
    long commas = 0, points = 0, digitsAfter = 0;
    char last = 0;
    for (; p < end; ++p) {
        if (*p == ',' || *p == '.') {
            commas += *p == ',';
            points += *p == '.';
            last = *p;
            digitsAfter = 0;
        } else if (IsDigit(*p)) {
            ++digitsAfter;
        } else {
            return;  // no number of these marks
        }
    }
    if (commas + points == 0)
        return;
    votes->AnyComma = votes->AnyComma || commas > 0;
    votes->AnyPoint = votes->AnyPoint || points > 0;
    float value = 0.0f;
    if (points > 0 && ReadGroupedNumber(begin, end, '.', ',', &value))
        votes->DotsGroupOne = true;
    if (commas > 0 && points > 0)
        (last == ',' ? votes->Comma : votes->Point) += 1;
    else if (commas > 1)
        ++votes->Point;
    else if (points > 1)
        ++votes->Comma;
    else if (digitsAfter != 3)
        (commas > 0 ? votes->Comma : votes->Point) += 1;
    // NOTE: one mark before three digits (1,234 or 1.234) can mean either, and tells nothing.
}

DecimalMarks DecideDecimalMarks(TableCursor cursor, const std::vector<FieldSpan>* first, int columns) {
    std::vector<MarkVotes> votes(static_cast<size_t>(columns > 0 ? columns : 0));
    std::vector<FieldSpan> fields;
    bool firstPending = first != nullptr;
    for (;;) {
        const std::vector<FieldSpan>* record = &fields;
        if (firstPending)
            record = first;
        else if (!ReadRecord(&cursor, &fields))
            break;
        firstPending = false;
        for (size_t c = 0; c < record->size() && c < votes.size(); ++c)
            WeighField((*record)[c], &votes[c]);
    }
    DecimalMarks marks;
    for (const MarkVotes& column : votes) {
        const bool comma = column.Comma != column.Point ? column.Comma > column.Point
                                                        : !(column.AnyPoint && !column.AnyComma);
        const bool grouped = comma && column.DotsGroupOne;
        marks.CommaColumns.push_back(comma ? 1 : 0);
        marks.GroupedByDots.push_back(grouped ? 1 : 0);
        marks.AnyGroupedByDots = marks.AnyGroupedByDots || grouped;
        marks.Marked.push_back(column.AnyComma || column.AnyPoint ? 1 : 0);
    }
    return marks;
}

// NOTE: where both decide alike, so do their sums: more votes each way, or as many with the same marks.
bool MarksStand(const std::vector<uint8_t>& heldComma, const std::vector<uint8_t>& heldGrouped,
                const DecimalMarks& added) {
    for (size_t c = 0; c < added.Marked.size(); ++c) {
        const uint8_t comma = c < heldComma.size() ? heldComma[c] : 1;
        const uint8_t grouped = c < heldGrouped.size() ? heldGrouped[c] : 0;
        if (added.Marked[c] && (added.CommaColumns[c] != comma || (added.GroupedByDots[c] && !grouped)))
            return false;
    }
    return true;
}
