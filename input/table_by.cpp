// A long-format table split by the values of one column: one pass over its
// records that gathers each X's row of values, the rows put in X's order, the
// wide table written and read by the table loader, and what the split left
// out said. Rests on the table's records, fields and columns, the loader and
// its plan, the reports, and the data set's titles (app/app.h).
#include "input/table_by.h"
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>
#include <string_view>
#include <unordered_map>
#include "app/app.h"
#include "input/column_plan.h"
#include "input/decimal_marks.h"
#include "input/field_classes.h"
#include "input/table_records.h"
#include "input/table_reports.h"
#include "longdata/long_table.h"
#include "platform/process.h"

// ---- Constants ----------------------------------------------------------

constexpr long ValueChoiceRows = 1000;  // data rows the value column is chosen over when -y names none
constexpr size_t ListedValueLimit = 12;  // values listed in the line of values left out

// ---- Records ------------------------------------------------------------

// One value of a row of the wide table: the field of the long table it comes from.
struct SplitCell {
    const char* Begin = nullptr;  // the field's text as written, null: the group has no row at this X
    uint32_t Length = 0;          // its characters, 0
    bool Quoted = false;          // true when it stood in quotes, false
};

// One row of the wide table: its X field and a value for each group.
struct SplitRow {
    SplitCell X;                  // the X field
    float XValue = 0.0f;          // X read as a number, when every X is one; 0
    SplitCell Cells[MaxSeries];   // each group's value
};

// The long table's columns and how it is split.
struct SplitColumns {
    int By = 0;      // the column split by
    int X = 0;       // the X column
    int Value = -1;  // the value column, -1 until chosen
};

// The groups met so far: by a value's name, and by its text as written, which most rows repeat.
struct GroupIndex {
    std::unordered_map<std::string, int> ByName;       // each value's group
    std::unordered_map<std::string_view, int> ByText;  // the group of each text met, as written
};

// ---- Operations ---------------------------------------------------------

// The field's text as written, white space around it trimmed.
static std::string_view RawText(const FieldSpan& field) {
    const char* begin = field.Begin;
    const char* end = begin + field.Length;
    TrimWhiteSpace(&begin, &end);
    return std::string_view(begin, static_cast<size_t>(end - begin));
}

// The cell of a field of the text that starts at text.
static SplitCell CellOf(const FieldSpan& field, const char* text) {
    const std::string_view raw = RawText(field);
    return SplitCell{raw.data(), static_cast<uint32_t>(raw.size()), field.Begin > text && field.Begin[-1] == '"'};
}

// Appends a cell to out: in quotes when it stood in them (its doubled quotes stay doubled).
static void AppendCell(std::string* out, const SplitCell& cell) {
    if (!cell.Begin)
        return;
    if (cell.Quoted)
        out->push_back('"');
    out->append(cell.Begin, cell.Length);
    if (cell.Quoted)
        out->push_back('"');
}

// Appends a name to out in quotes, a quote in it doubled.
static void AppendName(std::string* out, const std::string& name) {
    out->push_back('"');
    for (char c : name) {
        if (c == '"')
            out->push_back('"');
        out->push_back(c);
    }
    out->push_back('"');
}

// Sets the cursor on the first record of the table, with its delimiter, as the loader finds them; false
// when the text holds none.
static bool ReadFirstRecordOf(const char* text, size_t size, const TableRequest* request, TableCursor* cursor,
                              std::vector<FieldSpan>* fields) {
    *cursor = TableCursor{text, text + size, ',', {}, 0};
    cursor->Next = PastLinesWithoutRecord(PastByteOrderMark(text, size), cursor->End);
    for (int line = 0; line < request->Preamble && cursor->Next < cursor->End; ++line) {
        const void* feed = std::memchr(cursor->Next, '\n', size_t(cursor->End - cursor->Next));
        cursor->Next = PastLinesWithoutRecord(feed ? static_cast<const char*>(feed) + 1 : cursor->End, cursor->End);
    }
    if (request->Format == TsvTable)
        SetDelimiter(cursor, '\t');
    else if (request->Format == WhitespaceTable)
        SetDelimiter(cursor, 0);
    else if (request->Delimiter != 0)
        SetDelimiter(cursor, request->Delimiter);
    else
        SetDelimiter(cursor, ChooseCsvDelimiter(cursor->Next, cursor->End));
    return ReadRecord(cursor, fields);
}

// The first number column other than X and the column split by, over the first data rows; -1 when none.
static int FirstNumberColumn(TableCursor cursor, const std::vector<FieldSpan>* first, int columns,
                             const SplitColumns& split) {
    std::vector<long> numbers(static_cast<size_t>(columns)), others(static_cast<size_t>(columns));
    std::vector<FieldSpan> fields;
    const bool decimalComma = cursor.Delimiter == ';';
    for (long row = 0; row < ValueChoiceRows; ++row) {
        const std::vector<FieldSpan>* record = row == 0 && first ? first : &fields;
        if (record == &fields && !ReadRecord(&cursor, &fields))
            break;
        for (size_t c = 0; c < record->size() && c < numbers.size(); ++c) {
            float value;
            const FieldClass kind = ReadField((*record)[c], decimalComma, cursor.End, &value);
            numbers[c] += kind == NumberField || kind == HugeField;
            others[c] += kind == TextField || kind == DateTimeField;
        }
    }
    for (int c = 0; c < columns; ++c)
        if (c != split.X && c != split.By && numbers[size_t(c)] > 0 && numbers[size_t(c)] >= others[size_t(c)])
            return c;
    return -1;
}

// The columns the request names: the one split by, X, and the value column; the refusal, or empty.
static std::string FindSplitColumns(const TableRecord& table, const TableRequest* request, SplitColumns* split) {
    split->By = FindColumn(table, request->By);
    if (split->By < 0)
        return ColumnRefusal(table, request->By, split->By);
    if (request->XColumn && std::strcmp(request->XColumn, "0") == 0)
        return "--by needs an X column; -x 0 numbers the rows, which a split table has not";
    split->X = request->XColumn ? FindColumn(table, request->XColumn) : (split->By == 0 ? 1 : 0);
    if (split->X < 0)
        return ColumnRefusal(table, request->XColumn, split->X);
    if (split->X >= table.Columns)
        return "--by \"" + std::string(request->By) + "\" leaves no column for X";
    if (split->X == split->By)
        return "--by \"" + std::string(request->By) + "\" is the X column; choose the X with -x";
    if (request->YColumns) {
        if (std::strchr(request->YColumns, ','))
            return "--by takes one value column with -y, not \"" + std::string(request->YColumns) + "\"";
        split->Value = FindColumn(table, request->YColumns);
        if (split->Value < 0)
            return ColumnRefusal(table, request->YColumns, split->Value);
    }
    return std::string();
}

// The group of a value by its name, a new one for a name not met yet.
static int NamedGroupOf(const FieldSpan& field, std::unordered_map<std::string, int>* groups, SplitTable* split) {
    const std::string name = ColumnName(field);
    if (name.empty())
        return -1;
    auto found = groups->find(name);
    if (found != groups->end())
        return found->second;
    const int group = static_cast<int>(groups->size());
    groups->emplace(name, group);
    if (group >= MaxSeries)
        split->LeftOut.push_back(name);
    return group;
}

// The group of a row's value of the column split by: its index among the groups in the order they first
// appear, MaxSeries and beyond for those left out. Empty values have none (-1).
static int GroupOf(const FieldSpan& field, GroupIndex* index, SplitTable* split) {
    const std::string_view text(field.Begin, field.Length);
    const auto known = index->ByText.find(text);
    if (known != index->ByText.end())
        return known->second;
    const int group = NamedGroupOf(field, &index->ByName, split);
    index->ByText.emplace(text, group);
    return group;
}

// Gathers each X's row of values from the data rows at cursor (first before them when given) into rows,
// the group names into names. NOTE: a group's first row at an X is kept; the others are counted.
static void GatherRows(TableCursor* cursor, const std::vector<FieldSpan>* first, const SplitColumns& columns,
                       const char* text, std::vector<SplitRow>* rows, std::vector<std::string>* names,
                       SplitTable* split) {
    GroupIndex groups;
    std::unordered_map<std::string_view, size_t> rowOfX;
    rowOfX.reserve(static_cast<size_t>(std::count(cursor->Next, cursor->End, '\n')) + 1);
    std::vector<FieldSpan> fields;
    for (bool firstPending = first != nullptr;; firstPending = false) {
        const std::vector<FieldSpan>* record = firstPending ? first : &fields;
        if (!firstPending && !ReadRecord(cursor, &fields))
            break;
        const size_t present = record->size();
        const int group =
            static_cast<size_t>(columns.By) < present ? GroupOf((*record)[columns.By], &groups, split) : -1;
        if (group < 0) {
            ++split->NoGroupRows;
            continue;
        }
        if (group >= MaxSeries) {
            ++split->LeftOutRows;
            continue;
        }
        if (static_cast<size_t>(group) >= names->size())
            names->push_back(ColumnName((*record)[columns.By]));
        const SplitCell x = static_cast<size_t>(columns.X) < present ? CellOf((*record)[columns.X], text)
                                                                      : SplitCell{cursor->Next, 0, false};
        auto placed = rowOfX.emplace(std::string_view(x.Begin, x.Length), rows->size());
        if (placed.second) {
            rows->emplace_back();
            rows->back().X = x;
        }
        SplitCell& cell = (*rows)[placed.first->second].Cells[group];
        if (cell.Begin) {
            ++split->RepeatedRows;
            continue;
        }
        cell = static_cast<size_t>(columns.Value) < present ? CellOf((*record)[columns.Value], text)
                                                            : SplitCell{x.Begin, 0, false};
    }
}

// Puts the rows in the order of their X when every X is a number (or none, which the loader leaves out),
// as read with the X column's decimal mark; other X (times) stay in the order they first appear, which
// the loader puts in time order. Counts each group's rows without a value whose X reads as a number or
// a time.
static void OrderRows(std::vector<SplitRow>* rows, bool decimalComma, const char* end, SplitTable* split) {
    bool numbers = true;
    split->Absent.assign(static_cast<size_t>(split->Groups), 0);
    for (SplitRow& row : *rows) {
        const FieldSpan field{row.X.Begin, row.X.Length, false, false, 0.0f};
        float value = 0.0f;
        const FieldClass kind = ReadField(field, decimalComma, end, &value);
        numbers = numbers && (kind == NumberField || kind == HugeField || kind == MissingField);
        row.XValue = kind == NumberField ? value : 0.0f;
        if (kind == NumberField || kind == DateTimeField)
            for (int g = 0; g < split->Groups; ++g)
                split->Absent[static_cast<size_t>(g)] += row.Cells[g].Begin == nullptr;
    }
    const auto before = [](const SplitRow& a, const SplitRow& b) { return a.XValue < b.XValue; };
    if (numbers && !std::is_sorted(rows->begin(), rows->end(), before))
        std::stable_sort(rows->begin(), rows->end(), before);
}

// Writes the wide table: a header of names in quotes, then a row for each X.
static void WriteWideTable(const std::vector<SplitRow>& rows, const std::string& xName,
                           const std::vector<std::string>& names, SplitTable* split) {
    std::string& out = split->Text;
    const char delimiter = split->Delimiter;
    AppendName(&out, xName);
    for (const std::string& name : names) {
        out.push_back(delimiter);
        AppendName(&out, name);
    }
    out.push_back('\n');
    for (const SplitRow& row : rows) {
        AppendCell(&out, row.X);
        for (int g = 0; g < split->Groups; ++g) {
            out.push_back(delimiter);
            AppendCell(&out, row.Cells[g]);
        }
        out.push_back('\n');
    }
}

std::string SplitLongTable(const char* text, size_t size, const TableRequest* request, SplitTable* split) {
    TableCursor cursor;
    std::vector<FieldSpan> first;
    if (!text || !ReadFirstRecordOf(text, size, request, &cursor, &first))
        return std::string();
    // The first record names the columns when a field of it is text, as the loader takes it.
    const bool decimalComma = cursor.Delimiter == ';';
    bool header = false;
    for (const FieldSpan& field : first) {
        float value;
        header = header || ReadField(field, decimalComma, cursor.End, &value) == TextField;
    }
    TableRecord table;
    table.Columns = static_cast<int>(first.size());
    for (int c = 0; c < table.Columns; ++c)
        table.Names.push_back(header ? ColumnName(first[size_t(c)]) : "column " + std::to_string(c + 1));
    SplitColumns columns;
    const std::string refusal = FindSplitColumns(table, request, &columns);
    if (!refusal.empty())
        return refusal;
    const std::vector<FieldSpan>* firstRow = header ? nullptr : &first;
    if (columns.Value < 0)
        columns.Value = FirstNumberColumn(cursor, firstRow, table.Columns, columns);
    if (columns.Value < 0)
        return "no number column to split by \"" + std::string(request->By) + "\"; choose the values with -y";
    split->ByName = table.Names[size_t(columns.By)];
    split->ValueName = table.Names[size_t(columns.Value)];
    split->Delimiter = cursor.Delimiter == 0 ? '\t' : cursor.Delimiter;
    std::vector<SplitRow> rows;
    std::vector<std::string> names;
    const TableCursor rowsStart = cursor;
    GatherRows(&cursor, firstRow, columns, text, &rows, &names, split);
    split->Groups = static_cast<int>(names.size());
    split->UnclosedQuote = cursor.UnclosedQuote;
    split->UnclosedLines = cursor.UnclosedLines;
    split->UnclosedQuotes = cursor.UnclosedQuotes;
    bool xComma = decimalComma;
    if (decimalComma) {
        const DecimalMarks marks = DecideDecimalMarks(rowsStart, firstRow, table.Columns);
        xComma = marks.CommaColumns[size_t(columns.X)] != 0;
    }
    OrderRows(&rows, xComma, cursor.End, split);
    WriteWideTable(rows, table.Names[size_t(columns.X)], names, split);
    return std::string();
}

// The values beyond the sixth as their line lists them: the first few, and "..." for the rest.
static std::string LeftOutList(const SplitTable& split) {
    std::string list;
    for (size_t k = 0; k < split.LeftOut.size() && k < ListedValueLimit; ++k)
        list += (k ? ", " : "") + split.LeftOut[k];
    if (split.LeftOut.size() > ListedValueLimit)
        list += ", ...";
    return list;
}

// The loader's plan of the wide table, as the long table stands: the gaps where a group has no row are
// the split's and not empty values, a quote not closed is the long table's, and what the split left out
// is kept for the title's note.
static void KeepSplitInPlan(const SplitTable& split, const char* text) {
    TablePlanRecord& plan = TablePlan;
    for (int g = 0; g < split.Groups && g < plan.SeriesCount; ++g) {
        ColumnCounts& counts = plan.Counts[static_cast<size_t>(plan.YColumns[g])];
        const long absent = split.Absent[static_cast<size_t>(g)];
        counts.PointEmpty = counts.PointEmpty > absent ? counts.PointEmpty - absent : 0;
    }
    plan.QuoteLine = 0;
    plan.QuoteLinesAfter = split.UnclosedLines;
    plan.QuotesMore = split.UnclosedQuotes - 1;
    if (split.UnclosedQuote && (split.UnclosedLines > 0 || split.UnclosedQuotes > 1))
        plan.QuoteLine = LineOf(text, split.UnclosedQuote);
    plan.ByName = split.ByName;
    plan.ByValuesLeftOut = static_cast<long>(split.LeftOut.size());
    plan.ByNoValueRows = split.NoGroupRows;
    plan.ByRepeatedRows = split.RepeatedRows;
    plan.ByLeftOutRows = split.LeftOutRows;
    plan.ByLeftOutList = LeftOutList(split);
    std::snprintf(DataSet.YAxisTitle, TitleSize, "%s", split.ValueName.c_str());
}

// The wide table's request: the long table's, with X its first column and a series for each group.
static TableRequest WideRequest(const TableRequest* request, const SplitTable& split, std::string* ys) {
    TableRequest wide = *request;
    wide.By = nullptr;
    wide.Format = split.Delimiter == '\t' ? TsvTable : CsvTable;
    wide.Delimiter = split.Delimiter == '\t' ? 0 : split.Delimiter;
    wide.Preamble = 0;
    wide.XColumn = "1";
    for (int g = 0; g < split.Groups; ++g)
        *ys += (g ? "," : "") + std::to_string(g + 2);
    wide.YColumns = split.Groups > 0 ? ys->c_str() : nullptr;
    wide.NamesGiven = 1;
    wide.Quiet = 1;
    return wide;
}

int LoadSplitTable(const char* text, size_t size, const TableRequest* request, InputResult* result) {
    const char* source = request->SourceName ? request->SourceName : "";
    InputResult outcome;
    SplitTable split;
    try {
        const std::string refusal = SplitLongTable(text, size, request, &split);
        if (!refusal.empty()) {
            ReleaseLongTable();
            ClearDataSet();
            TablePlan.Held = 0;
            outcome = InputFailure(UsageStatus, ReportLineText(source, refusal), true);
        } else {
            std::string ys;
            const TableRequest wide = WideRequest(request, split, &ys);
            LoadTableText(split.Text.data(), split.Text.size(), &wide, &outcome);
            if (outcome.Status == 0)
                KeepSplitInPlan(split, text);
        }
    } catch (const std::bad_alloc&) {
        ReleaseLongTable();
        ReleaseDataSet();
        TablePlan.Held = 0;
        outcome = NoMemoryFailure();
    }
    return AnswerTableLoad(std::move(outcome), request, result);
}
