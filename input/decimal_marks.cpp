// The decimal mark of each column of a table split at semicolons: one pass
// over its records that weighs what the marks of each number field can mean,
// a long text's in pieces on the cores. Rests on the table's records, the
// grouped numbers of the field classes and the cores shared out
// (longdata/side_by_side.h).
#include "input/decimal_marks.h"
#include <cstring>
#include "input/field_classes.h"
#include "longdata/side_by_side.h"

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

// Weighs the fields of every record from cursor on (first before them when given) into votes.
static void WeighRecords(TableCursor cursor, const std::vector<FieldSpan>* first, std::vector<MarkVotes>* votes) {
    std::vector<FieldSpan> fields;
    bool firstPending = first != nullptr;
    for (;;) {
        const std::vector<FieldSpan>* record = &fields;
        if (firstPending)
            record = first;
        else if (!ReadRecord(&cursor, &fields))
            break;
        firstPending = false;
        for (size_t c = 0; c < record->size() && c < votes->size(); ++c)
            WeighField((*record)[c], &(*votes)[c]);
    }
}

// A long text without quotes is weighed in pieces of whole lines on the cores, their votes then added up.
DecimalMarks DecideDecimalMarks(TableCursor cursor, const std::vector<FieldSpan>* first, int columns) {
    constexpr size_t PieceBytes = size_t(4) << 20;  // bytes of text a piece of its own must have, 4 MB
    const size_t width = static_cast<size_t>(columns > 0 ? columns : 0);
    const size_t size = static_cast<size_t>(cursor.End - cursor.Next);
    size_t count = size / PieceBytes;
    if (count > 4 * UsableCores())
        count = 4 * UsableCores();
    if (count < 2 || std::memchr(cursor.Next, '"', size))
        count = 1;
    std::vector<std::vector<MarkVotes>> votes(count, std::vector<MarkVotes>(width));
    std::vector<TableCursor> pieces(count, cursor);
    for (size_t k = 0; k + 1 < count; ++k) {
        const char* guess = cursor.Next + size / count * (k + 1);
        const void* feed = guess > pieces[k].Next ? std::memchr(guess, '\n', size_t(cursor.End - guess)) : nullptr;
        const char* end = feed ? static_cast<const char*>(feed) + 1 : cursor.End;
        pieces[k].End = end;
        pieces[k + 1].Next = end;
    }
    RunJobs(count, count > 1 ? UsableCores() : 1, [&](size_t k) {
        WeighRecords(pieces[k], k == 0 ? first : nullptr, &votes[k]);
    });
    DecimalMarks marks;
    for (size_t c = 0; c < width; ++c) {
        MarkVotes column;
        for (const std::vector<MarkVotes>& piece : votes) {
            column.Comma += piece[c].Comma;
            column.Point += piece[c].Point;
            column.AnyComma = column.AnyComma || piece[c].AnyComma;
            column.AnyPoint = column.AnyPoint || piece[c].AnyPoint;
            column.DotsGroupOne = column.DotsGroupOne || piece[c].DotsGroupOne;
        }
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
