// The table loader: the steps of reading a whole table held in memory, run in
// order (the first record and the header, the columns asked for, the data
// rows read with a plan and read again when the Y columns chosen are not all
// kept, the checks, the points and titles stored), and the one record of how
// the table the data set holds was read. A failure is answered with its status
// and message, written unless the request is quiet; running out of memory
// anywhere is answered as the native loader answers it. Rests on the table's
// records, fields, columns, rows, storing and reports, the data set and its
// full scale (app/app.h) and the long table (longdata/long_table.h).
#include "input/table_reader.h"
#include <cstring>
#include <new>
#include <string>
#include <utility>
#include <vector>
#include "input/decimal_marks.h"
#include "input/table_by.h"
#include "input/table_records.h"
#include "input/table_reports.h"
#include "input/table_store.h"
#include "input/time_column.h"
#include "app/row_number_axis.h"
#include "app/table_axes.h"
#include "app/time_axis.h"
#include "longdata/long_table.h"
#include "platform/process.h"

// ---- Records ------------------------------------------------------------

// A table load under way: what its steps have found so far.
struct TableLoad {
    const TableRequest* Request;   // what is asked, never null
    const char* Source;            // the name shown and reported by, never null
    TableCursor Cursor;            // after the first record: the data rows
    std::vector<FieldSpan> Fields; // the first record's fields
    bool Header = false;           // true when the first record names the columns, false
    bool EndsInRecord = false;     // true when lines appended to the text start a record, false
    TableRecord Table;             // the names, the counts and the points
    int XColumn = 0;               // the X column, RowNumberColumn for the row number
    bool DefaultY = true;          // true when no -y names the Y columns, true
    std::vector<int> Ys;           // the Y columns, in series order
    ColumnPlan Plan;               // the plan the rows were read with
    std::vector<RowPiece> Pieces;  // the rows read
    TimeXDecision TimeX;           // the form of a time X decided over the column, none
    DecimalMarks Marks;            // a table split at semicolons: each column's decimal mark, none
};

// ---- State --------------------------------------------------------------

TablePlanRecord TablePlan;

// ---- Operations ---------------------------------------------------------

// The failure of a column request or of a table that cannot be drawn: its line on standard error.
static InputResult ColumnFailure(const TableLoad& load, const std::string& text) {
    return InputFailure(UsageStatus, ReportLineText(load.Source, text), true);
}

// The failure of a table without a point, written as the native loader writes it.
static InputResult NoPointFailure() { return InputFailure(BadPointCountStatus, "Number of data points is 0\n", false); }

// The failure of a table whose rows all left out for their X: what the X column holds and what to type,
// on standard error; a table without rows fails as the native loader does.
static InputResult NoPointFailureOfX(const TableLoad& load) {
    const ColumnCounts& x = load.Table.Counts[static_cast<size_t>(load.XColumn)];
    const std::string column = "column \"" + load.Table.Names[static_cast<size_t>(load.XColumn)] + "\", the X,";
    std::string what;
    if (x.Dates > 0 && x.Dates >= x.Texts)
        what = column + " holds dates or times in a form not read; give it with --time-format (as '%d %b %Y')";
    else if (x.Texts > 0)
        what = column + " holds text, not numbers or times; choose another with -x, or number the rows with -x 0";
    else
        return NoPointFailure();
    return InputFailure(BadPointCountStatus, ReportLineText(load.Source, what), true);
}

// Finds the first record and the delimiter; false when the text holds no record. Whether the text ends
// outside a field in quotes, so that lines appended to it start a record, is asked only of a table read
// again as it grows.
static bool ReadFirstRecord(const char* text, size_t size, TableLoad* load) {
    const TableRequest* request = load->Request;
    TableCursor& cursor = load->Cursor;
    cursor = TableCursor{text, text + size, ',', {}, 0};
    cursor.Next = PastLinesWithoutRecord(PastByteOrderMark(text, size), cursor.End);
    for (int line = 0; line < request->Preamble && cursor.Next < cursor.End; ++line) {
        const void* feed = std::memchr(cursor.Next, '\n', size_t(cursor.End - cursor.Next));
        cursor.Next = PastLinesWithoutRecord(feed ? static_cast<const char*>(feed) + 1 : cursor.End, cursor.End);
    }
    if (request->Format == TsvTable)
        SetDelimiter(&cursor, '\t');
    else if (request->Format == WhitespaceTable)
        SetDelimiter(&cursor, 0);
    else if (request->Delimiter != 0)
        SetDelimiter(&cursor, request->Delimiter);
    else
        SetDelimiter(&cursor, ChooseCsvDelimiter(cursor.Next, cursor.End));
    const bool delimiterSettled = !request->KeepNewest || request->Format != CsvTable || request->Delimiter != 0 ||
                                  DelimiterChoiceSettled(cursor.Next, cursor.End);
    if (!ReadRecord(&cursor, &load->Fields))
        return false;
    load->EndsInRecord = request->KeepNewest && delimiterSettled && !QuoteRunsToEnd(cursor) &&
                         (!std::memchr(cursor.Next, '"', static_cast<size_t>(cursor.End - cursor.Next)) ||
                          EndsOutsideQuotes(cursor));
    return true;
}

// True for a field that stood in double quotes.
static bool Quoted(const FieldSpan& field, const char* text) {
    return field.Begin > text && field.Begin[-1] == '"';
}

// True when the first record's fields are all quoted and the next record holds an unquoted number:
// spreadsheets quote number-like column names ("8336"), not the numbers below them.
static bool QuotedOverPlainNumbers(const TableLoad& load, const char* text) {
    for (const FieldSpan& field : load.Fields)
        if (!Quoted(field, text))
            return false;
    TableCursor peek = load.Cursor;
    std::vector<FieldSpan> next;
    if (!ReadRecord(&peek, &next))
        return false;
    const bool decimalComma = load.Cursor.Delimiter == ';';
    for (const FieldSpan& field : next) {
        float value;
        if (!Quoted(field, text) && ReadField(field, decimalComma, peek.End, &value) == NumberField)
            return true;
    }
    return false;
}

// The first record: a header when any field is text, or when it is quoted numbers over unquoted ones;
// the number of columns and their names.
static void ReadColumnNames(TableLoad* load, const char* text) {
    TableRecord& table = load->Table;
    const std::vector<FieldSpan>& fields = load->Fields;
    const bool decimalComma = load->Cursor.Delimiter == ';';
    table.Columns = static_cast<int>(fields.size()) < MaxTableColumns ? static_cast<int>(fields.size())
                                                                       : MaxTableColumns;
    table.UnreadColumns = load->Cursor.PassedOver;
    for (int c = 0; c < table.Columns; ++c) {
        float value;
        if (ReadField(fields[c], decimalComma, load->Cursor.End, &value) == TextField)
            load->Header = true;
    }
    if (load->Request->NamesGiven)
        load->Header = true;
    if (!load->Header && QuotedOverPlainNumbers(*load, text))
        load->Header = true;
    for (int c = 0; c < table.Columns; ++c)
        table.Names.push_back(load->Header ? ColumnName(fields[c]) : "column " + std::to_string(c + 1));
    table.Counts.assign(static_cast<size_t>(table.Columns), ColumnCounts{0, 0, 0, 0, 0, 0, 0});
}

// The columns asked for, as far as the names and numbers tell; status 0, or the failure.
static InputResult FindRequestedColumns(TableLoad* load) {
    const TableRequest* request = load->Request;
    load->DefaultY = request->YColumns == nullptr;
    if (request->XColumn && std::strcmp(request->XColumn, "0") == 0) {
        load->XColumn = RowNumberColumn;
    } else if (request->XColumn) {
        load->XColumn = FindColumn(load->Table, request->XColumn);
        if (load->XColumn < 0)
            return ColumnFailure(*load, ColumnRefusal(load->Table, request->XColumn, load->XColumn));
    } else if (load->DefaultY && load->Table.Columns == 1) {
        load->XColumn = RowNumberColumn;  // one column alone is drawn over its row numbers
    }
    std::string problem;
    if (!load->DefaultY && !ResolveYColumns(load->Table, request->YColumns, &load->Ys, &problem))
        return ColumnFailure(*load, problem);
    return InputResult{};
}

// Reads the data rows with plan and counts what they hold. Throws std::bad_alloc without memory.
static void ReadRowsWith(TableLoad* load, ColumnPlan plan) {
    if (plan.DecimalComma) {
        plan.CommaColumns = load->Marks.CommaColumns;
        plan.GroupingDots = load->Marks.AnyGroupedByDots;
    }
    load->Pieces.clear();
    load->Plan = std::move(plan);
    ReadAndCount(load->Cursor, load->Fields, !load->Header, load->Plan, &load->Pieces, &load->Table);
}

// Reads the data rows with the plan first and, when the X column turns out to hold times, again with X
// read as times of the form decided over the column.
static void ReadTimeXAsDecided(TableLoad* load, ColumnPlan first) {
    ReadRowsWith(load, std::move(first));
    if (load->XColumn != RowNumberColumn && MayBeTimeColumn(load->Table.Counts[load->XColumn])) {
        load->TimeX = DecideTimeXColumn(XTimeForms(load->Pieces));
        if (load->TimeX.Form != 0) {
            ColumnPlan again = load->Plan;
            ReadRowsWith(load, WithTimeX(std::move(again), load->TimeX.Form));
        }
    }
}

// Reads the data rows once with X read as times of the form the first rows suggest, counting X as a
// reading without a time X would; true when the whole column's counts then decide that form, so that
// the rows are those ReadTimeXAsDecided reads. False, with nothing read, when the first rows suggest no
// time column. Otherwise the rows are read again as decided: with the form decided or, when the column
// holds no times, with the plan first (the reading ReadTimeXAsDecided ends with, without its first one).
static bool ReadGuessedTimeX(TableLoad* load, const ColumnPlan& first) {
    const uint8_t guess = GuessTimeXForm(load->Cursor, load->Fields, !load->Header, load->XColumn,
                                         load->Cursor.Delimiter == ';');
    if (guess == NotTime)
        return false;
    ColumnPlan checked = WithTimeX(first, guess);
    checked.CountsFirstX = 1;
    ReadRowsWith(load, std::move(checked));
    load->Plan.CountsFirstX = 0;
    TimeXDecision decided;
    if (MayBeTimeColumn(FirstReadingXCounts(load->Pieces, load->XColumn)))
        decided = DecideTimeXColumn(XTimeForms(load->Pieces));
    load->TimeX = decided;
    if (decided.Form == guess)
        return true;
    ReadRowsWith(load, decided.Form != NotTime ? WithTimeX(first, decided.Form) : first);
    return true;
}

// NOTE: dates and times cannot be drawn yet: a date column chosen, or left as the X, is refused.
static InputResult RefuseDateColumns(const TableLoad& load) {
    const TableRecord& table = load.Table;
    if (load.XColumn != RowNumberColumn && !load.Plan.TimeX && IsDateColumn(table.Counts[load.XColumn]))
        return ColumnFailure(load, "column \"" + table.Names[load.XColumn] +
                                       "\" holds dates or times, which cannot be drawn" +
                                       (load.Request->XColumn ? "" : "; choose the X column with -x"));
    for (int y : load.Ys)
        if (IsDateColumn(table.Counts[y]))
            return ColumnFailure(load, "column \"" + table.Names[y] + "\" holds dates or times, which cannot be drawn");
    return InputResult{};
}

// The data rows, read with a plan of the columns to keep; read again with the Y columns chosen when
// those are not all kept. Status 0, or the failure of a table that cannot be drawn.
static InputResult ReadDataRowsOf(TableLoad* load) {
    const bool decimalComma = load->Cursor.Delimiter == ';';
    const int columns = load->Table.Columns;
    ColumnPlan first = FirstPlan(load->Cursor, load->Fields, load->Header, columns, load->XColumn, decimalComma,
                                 load->DefaultY, load->Ys);
    if (decimalComma)
        load->Marks = DecideDecimalMarks(load->Cursor, load->Header ? nullptr : &load->Fields, columns);
    const bool hasX = load->XColumn != RowNumberColumn;
    const bool formatAsked = hasX && TableTimeFormatSet();
    if (formatAsked)
        ReadRowsWith(load, WithTimeX(std::move(first), 0));
    else if (!hasX || !ReadGuessedTimeX(load, first))
        ReadTimeXAsDecided(load, std::move(first));
    if (load->Request->LastMicros > 0 && !load->Plan.TimeX)
        return ColumnFailure(*load, "--last with a duration needs an X column of times");
    InputResult refused = RefuseDateColumns(*load);
    if (refused.Status != 0)
        return refused;
    if (load->DefaultY) {
        ChooseDefaultYColumns(load->Table.Counts, load->XColumn, &load->Ys, nullptr);
        if (!PlanKeeps(load->Plan, load->Ys)) {
            ColumnPlan kept = PlanKeeping(columns, load->XColumn, decimalComma, load->Ys);
            ReadRowsWith(load, load->Plan.TimeX ? WithTimeX(std::move(kept), load->Plan.TimeForm) : std::move(kept));
        }
    }
    if (load->Ys.empty() && load->Table.Points > 0)
        return ColumnFailure(*load, "no number column to draw; choose the Y columns with -y");
    if (load->Table.Points == 0)
        return hasX ? NoPointFailureOfX(*load) : NoPointFailure();
    return InputResult{};
}

// Keeps in TablePlan how the table was read: the plan lines appended to the text are read with, and
// what the user does not see drawn.
static void KeepTablePlan(TableLoad* load) {
    TablePlanRecord& plan = TablePlan;
    const int16_t seriesCount = static_cast<int16_t>(load->Ys.size());
    plan.Header = load->Header ? 1 : 0;
    plan.DefaultY = load->DefaultY ? 1 : 0;
    plan.EndsInRecord = load->EndsInRecord ? 1 : 0;
    plan.Delimiter = load->Cursor.Delimiter;
    plan.Rows = std::move(load->Plan);
    plan.SeriesCount = seriesCount;
    for (int16_t s = 0; s < MaxSeries; ++s)
        plan.YColumns[s] = s < seriesCount ? load->Ys[s] : 0;
    plan.LastRows = load->Request->LastRows;
    plan.Points = static_cast<long>(load->Table.Points);
    plan.SkippedRows = load->Table.SkippedRows;
    plan.Records = plan.Points + plan.SkippedRows;
    plan.UnreadColumns = load->Table.UnreadColumns;
    plan.DayOrderGuessed = load->Plan.TimeX ? load->TimeX.DayOrderGuessed : 0;
    plan.LastMicros = load->Request->LastMicros;
    plan.Source = load->Source;
    plan.Names = std::move(load->Table.Names);
    plan.Counts = std::move(load->Table.Counts);
    plan.GroupedByDots = std::move(load->Marks.GroupedByDots);
    plan.Held = 1;
}

// The steps of a load in order; status 0 when the data set holds the table. Throws std::bad_alloc
// when the memory cannot be had.
static InputResult RunTableLoad(const char* text, size_t size, TableLoad* load) {
    if (!ReadFirstRecord(text, size, load))
        return NoPointFailure();
    ReadColumnNames(load, text);
    InputResult result = FindRequestedColumns(load);
    if (result.Status == 0)
        result = ReadDataRowsOf(load);
    if (result.Status != 0)
        return result;
    // Each piece's cursor starts as a copy of the one past the first record: the last holds every quote.
    const TableCursor quotes = load->Pieces.empty() ? load->Cursor : load->Pieces.back().Cursor;
    // The newest LastRows rows when asked, every row otherwise.
    const size_t points = load->Table.Points;
    const size_t lastRows = load->Request->LastRows;
    const size_t first = lastRows > 0 && points > lastRows ? points - lastRows : 0;
    long timeLeftOut = 0;
    if (load->Plan.TimeX) {
        const bool zoned = load->Pieces[0].Rows.AnyZoned;
        AxesChoice.TableShown = 1;
        StoreTimeTablePoints(&load->Pieces, load->Plan, load->Ys, first, points, load->Request->LastMicros,
                             &timeLeftOut);
        ShowTimeAxis(zoned, load->Request->Utc != 0);
    } else {
        StoreTablePoints(&load->Pieces, load->Plan, load->Ys, first, points);
        if (load->XColumn == RowNumberColumn)
            NoteRowNumberX(static_cast<int64_t>(points));
    }
    StoreTableTitles(load->Table, load->XColumn, load->Ys, load->Source);
    ComputeFullScale();
    KeepTablePlan(load);
    TablePlan.TimeLeftOut = timeLeftOut;
    // A quote that is not closed is said when it would have taken in lines: the rows after it are read.
    TablePlan.QuoteLine = 0;
    TablePlan.QuoteLinesAfter = quotes.UnclosedLines;
    TablePlan.QuotesMore = quotes.UnclosedQuotes - 1;
    if (quotes.UnclosedQuote && (quotes.UnclosedLines > 0 || quotes.UnclosedQuotes > 1))
        TablePlan.QuoteLine = LineOf(text, quotes.UnclosedQuote);
    return result;
}

int AnswerTableLoad(InputResult outcome, const TableRequest* request, InputResult* result) {
    if (!request->Quiet) {
        WriteInputMessage(&outcome);
        if (outcome.Status == 0)
            ReportTablePlan();
    }
    const int status = outcome.Status;
    if (result)
        *result = std::move(outcome);
    return status;
}

int LoadTableText(const char* text, size_t size, const TableRequest* request, InputResult* result) {
    if (request->By)
        return LoadSplitTable(text, size, request, result);
    ReleaseLongTable();
    ClearDataSet();
    ClearTimeAxis();
    TablePlan.Held = 0;
    TablePlan.Reversed = 0;
    TablePlan.ByName.clear();  // a split table sets what its split said once the wide table is read
    TablePlan.ByValuesLeftOut = TablePlan.ByNoValueRows = TablePlan.ByRepeatedRows = TablePlan.ByLeftOutRows = 0;
    TablePlan.ByLeftOutList.clear();
    TablePlan.LastRows = request->LastRows;  // the store asks it before the plan is kept
    SetTableTimeFormat(request->TimeFormat);
    if (!text)
        size = 0;
    InputResult outcome;
    TablePieces.Progress = request->Progress;
    try {
        TableLoad load;
        load.Request = request;
        load.Source = request->SourceName ? request->SourceName : "";
        outcome = RunTableLoad(text, size, &load);
    } catch (const std::bad_alloc&) {
        // As the native loader ends without memory: what was had is released first.
        ReleaseLongTable();
        ReleaseDataSet();
        outcome = NoMemoryFailure();
    }
    TablePieces.Progress = nullptr;
    return AnswerTableLoad(std::move(outcome), request, result);
}
