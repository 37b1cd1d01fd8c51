// The columns of a table and the plan its rows are read with. Rests on the
// table's records and field classes, and on the series slots of the data set
// (app/app.h).
#include "input/column_plan.h"
#include "app/app.h"

// ---- Constants ----------------------------------------------------------

constexpr int SpareKeptColumns = 2;  // columns kept beyond six while the Y columns are still to be chosen

// ---- Operations ---------------------------------------------------------

// NOTE: a name several columns have is no choice at all: taking the first would draw the wrong one.
int FindColumn(const TableRecord& table, const std::string& request) {
    int found = NoSuchColumn;
    for (int c = 0; c < table.Columns; ++c)
        if (table.Names[c] == request)
            found = found == NoSuchColumn ? c : SeveralColumns;
    if (found != NoSuchColumn)
        return found;
    if (request.empty() || request.size() > 9)
        return NoSuchColumn;
    long number = 0;
    for (char c : request) {
        if (!IsDigit(c))
            return NoSuchColumn;
        number = number * 10 + (c - '0');
    }
    return number >= 1 && number <= table.Columns ? static_cast<int>(number - 1) : NoSuchColumn;
}

std::string ColumnRefusal(const TableRecord& table, const std::string& request, int column) {
    if (column != SeveralColumns)
        return "no column \"" + request + "\"";
    std::vector<int> numbers;
    for (int c = 0; c < table.Columns; ++c)
        if (table.Names[c] == request)
            numbers.push_back(c + 1);
    std::string list;
    for (size_t i = 0; i < numbers.size(); ++i)
        list += (i == 0 ? "" : i + 1 == numbers.size() ? " and " : ", ") + std::to_string(numbers[i]);
    return "column name \"" + request + "\" names columns " + list + "; choose one by its number";
}

bool IsDateColumn(const ColumnCounts& counts) {
    return counts.Dates > 0 && counts.Numbers == 0 && counts.Texts == 0;
}

// True when a column is drawn by default: it holds numbers, at least as many as other text.
static bool IsNumberColumn(const ColumnCounts& counts) {
    return counts.Numbers > 0 && counts.Numbers >= counts.Texts + counts.Dates;
}

void ChooseDefaultYColumns(const std::vector<ColumnCounts>& counts, int xColumn, std::vector<int>* ys,
                           std::vector<int>* leftOut) {
    for (int c = 0; c < static_cast<int>(counts.size()); ++c) {
        if (c == xColumn || !IsNumberColumn(counts[c]))
            continue;
        if (ys->size() < static_cast<size_t>(MaxSeries))
            ys->push_back(c);
        else if (leftOut)
            leftOut->push_back(c);
    }
}

bool ResolveYColumns(const TableRecord& table, const char* list, std::vector<int>* ys, std::string* problem) {
    std::string items(list);
    size_t from = 0;
    for (;;) {
        size_t comma = items.find(',', from);
        std::string item = items.substr(from, comma == std::string::npos ? std::string::npos : comma - from);
        if (ys->size() == static_cast<size_t>(MaxSeries)) {
            *problem = ("too many Y columns: \"" + item + "\" would be the 7th, at most 6 can be drawn");
            return false;
        }
        int column = FindColumn(table, item);
        if (column < 0) {
            *problem = ColumnRefusal(table, item, column);
            return false;
        }
        ys->push_back(column);
        if (comma == std::string::npos)
            return true;
        from = comma + 1;
    }
}

ColumnPlan PlanKeeping(int columns, int xColumn, bool decimalComma, const std::vector<int>& ys) {
    ColumnPlan plan;
    plan.Columns = columns;
    plan.XColumn = xColumn;
    plan.DecimalComma = decimalComma;
    plan.SlotOf.assign(static_cast<size_t>(columns), -1);
    for (int c = 0; c < columns; ++c) {
        bool keep = c == xColumn;
        for (int y : ys)
            keep = keep || y == c;
        if (keep) {
            plan.SlotOf[static_cast<size_t>(c)] = static_cast<int>(plan.Kept.size());
            plan.Kept.push_back(c);
        }
    }
    return plan;
}

bool PlanKeeps(const ColumnPlan& plan, const std::vector<int>& ys) {
    for (int y : ys)
        if (plan.SlotOf[static_cast<size_t>(y)] < 0)
            return false;
    return true;
}

ColumnPlan FirstPlan(const TableCursor& cursor, const std::vector<FieldSpan>& fields, bool header,
                            int columns, int xColumn, bool decimalComma, bool defaultY, const std::vector<int>& ys) {
    if (!defaultY)
        return PlanKeeping(columns, xColumn, decimalComma, ys);
    std::vector<FieldSpan> firstRow;
    const std::vector<FieldSpan>* row = &fields;
    if (header) {
        TableCursor peek = cursor;
        if (!ReadRecord(&peek, &firstRow))
            firstRow.clear();
        row = &firstRow;
    }
    std::vector<int> candidates;
    for (int c = 0; c < columns && candidates.size() < size_t(MaxSeries + SpareKeptColumns); ++c) {
        if (c == xColumn)
            continue;
        float value;
        const FieldClass kind = static_cast<size_t>(c) < row->size()
                                    ? ReadField((*row)[static_cast<size_t>(c)], decimalComma, cursor.End, &value)
                                    : MissingField;
        if (kind == NumberField || kind == MissingField)
            candidates.push_back(c);
    }
    return PlanKeeping(columns, xColumn, decimalComma, candidates);
}
