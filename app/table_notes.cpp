// The table's reports in short for the title, in the order their lines come
// on standard error and with the same counts: what following said (a file
// looked at every 100 ms, a stream cut to its newest part), what --by left
// out, a quote not closed, the columns with a decimal comma, the columns left
// out or not read, the slash dates read month first, the rows skipped or left
// out by --last, and the gaps, the empty values and those that are not numbers
// counted together. Rests on the table's plan (input/table_reader.h), what of
// it is left out, counted as its report lines count it (input/table_reports.h),
// the following's record (input/follow.h) and the title's notes
// (app/title_notes.h).
#include "app/table_notes.h"

#include "app/table_axes.h"
#include "app/title_notes.h"
#include "input/follow.h"
#include "input/table_reader.h"
#include "input/table_reports.h"

// ---- Constants ----------------------------------------------------------

constexpr size_t NotedNameBytes = 24;  // bytes of a column's name a note keeps; a longer one ends in "~"

// ---- Operations ---------------------------------------------------------

// Appends part to note, "; " between them.
static void AddPart(std::string* note, const std::string& part) { *note += (note->empty() ? "" : "; ") + part; }

// A column's name as a note names it: at most NotedNameBytes, cut before a whole UTF-8 character and
// ended with "~" when it is longer.
static std::string NotedName(const std::string& name) {
    if (name.size() <= NotedNameBytes)
        return name;
    size_t end = NotedNameBytes - 1;
    while (end > 0 && (static_cast<unsigned char>(name[end]) & 0xC0) == 0x80)
        --end;
    return name.substr(0, end) + "~";
}

// What --by left out, as its lines say it before the table's own.
static void AddSplitParts(const TablePlanRecord& plan, std::string* note) {
    if (plan.ByName.empty())
        return;
    if (plan.ByValuesLeftOut > 0)
        AddPart(note, Counted(plan.ByValuesLeftOut, "more value", "more values") + " of " + NotedName(plan.ByName) +
                          " left out");
    if (plan.ByNoValueRows > 0)
        AddPart(note, Counted(plan.ByNoValueRows, "row", "rows") + " with no " + NotedName(plan.ByName));
    if (plan.ByRepeatedRows > 0)
        AddPart(note, Counted(plan.ByRepeatedRows, "repeated row", "repeated rows") + " left out");
}

// How the text and its columns were read: a quote not closed, the decimal commas, the columns not
// drawn and the slash dates' order.
static void AddReadingParts(const TablePlanRecord& plan, const PlanLeftOut& left, std::string* note) {
    if (plan.QuoteLine > 0)
        AddPart(note, "unclosed quote at line " + std::to_string(plan.QuoteLine) +
                          (plan.QuotesMore > 0 ? " and " + std::to_string(plan.QuotesMore) + " more" : ""));
    std::string commas;
    for (size_t c = 0; c < plan.GroupedByDots.size() && c < plan.Names.size(); ++c)
        if (plan.GroupedByDots[c] && PlanDrawsColumn(plan, static_cast<int>(c)))
            commas += (commas.empty() ? "" : ", ") + NotedName(plan.Names[c]);
    if (!commas.empty())
        AddPart(note, "decimal comma in " + commas);
    if (!left.Columns.empty())
        AddPart(note, Counted(long(left.Columns.size()), "column", "columns") + " left out");
    if (plan.UnreadColumns > 0)
        AddPart(note, Counted(plan.UnreadColumns, "column", "columns") + " not read");
    if (plan.DayOrderGuessed)
        AddPart(note, "dates read month first");
}

// The rows not drawn: skipped for their X (beyond the float range, not a time, not a number) and left
// out by --last.
static void AddRowParts(const TablePlanRecord& plan, const PlanLeftOut& left, std::string* note) {
    if (left.HugeX > 0)
        AddPart(note, Counted(left.HugeX, "row", "rows") + " skipped: X beyond float range");
    if (left.Skipped > 0)
        AddPart(note, Counted(left.Skipped, "row", "rows") + " skipped" + (plan.Rows.TimeX ? ": X not a time" : ""));
    long older = plan.TimeLeftOut;
    if (plan.LastRows > 0 && size_t(plan.Points) > plan.LastRows)
        older += long(size_t(plan.Points) - plan.LastRows);
    if (older > 0)
        AddPart(note, Counted(older, "older row", "older rows") + " left out");
}

// The values drawn as gaps: empty or not a number, and beyond the float range.
static void AddGapParts(const PlanLeftOut& left, std::string* note) {
    const long gaps = left.Empty + left.Other;
    if (gaps > 0)
        AddPart(note, Counted(gaps, "gap", "gaps"));
    if (left.Huge > 0)
        AddPart(note, Counted(left.Huge, "value", "values") + " beyond float range");
}

// NOTE: the parts come in the order of the lines on standard error: following's look at an unwatched
// file is said before the first load, --by's lines before the table's, and a stream is cut once it has
// run on, after the first load's lines.
std::string TableReportNote() {
    const TablePlanRecord& plan = TablePlan;
    std::string note;
    if (!plan.Held || !AxesChoice.TableShown)
        return note;
    if (Follow.Polled)
        AddPart(&note, "polled every " + std::to_string(FollowPollInterval) + " ms");
    const PlanLeftOut left = CountPlanLeftOut(plan);
    AddSplitParts(plan, &note);
    AddReadingParts(plan, left, &note);
    AddRowParts(plan, left, &note);
    AddGapParts(left, &note);
    if (Follow.CutSaid)
        AddPart(&note, "stream cut");
    return note;
}

void NoteTableReports() { SetLastingNote("table", TableReportNote()); }
