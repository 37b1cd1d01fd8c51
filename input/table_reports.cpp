// The lines that say what of a table is not drawn: the number columns left
// out, the columns not read, the rows skipped or left out by --last, and the
// gaps drawn. Rests on the plan of the table the data set holds
// (table_reader.h) and standard error.
#include "input/table_reports.h"
#include <cstdio>
#include <vector>
#include "input/column_plan.h"
#include "input/table_reader.h"
#include "input/time_column.h"
#include "input/time_fields.h"

// ---- Constants ----------------------------------------------------------

constexpr int ListedColumnLimit = 12;  // names listed in a report of columns left out

// ---- Operations ---------------------------------------------------------

std::string ReportLineText(const char* source, const std::string& text) {
    std::string line = "curview: ";
    line += source;
    line += ": ";
    line += text;
    for (char& c : line)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
            c = ' ';
    line += '\n';
    return line;
}

void ReportLine(const char* source, const std::string& text) {
    std::fputs(ReportLineText(source, text).c_str(), stderr);
}

std::string Counted(long count, const char* one, const char* many) {
    return std::to_string(count) + " " + (count == 1 ? one : many);
}

bool PlanDrawsColumn(const TablePlanRecord& plan, int c) {
    if (c == plan.Rows.XColumn)
        return true;
    for (int16_t s = 0; s < plan.SeriesCount; ++s)
        if (plan.YColumns[s] == c)
            return true;
    return false;
}

PlanLeftOut CountPlanLeftOut(const TablePlanRecord& plan) {
    PlanLeftOut left;
    std::vector<int> ys;
    if (plan.DefaultY)
        ChooseDefaultYColumns(plan.Counts, plan.Rows.XColumn, &ys, &left.Columns);
    const bool hasX = plan.Rows.XColumn >= 0 && static_cast<size_t>(plan.Rows.XColumn) < plan.Counts.size();
    left.HugeX = hasX ? plan.Counts[static_cast<size_t>(plan.Rows.XColumn)].Huge : 0;
    left.Skipped = plan.SkippedRows - left.HugeX;
    for (int16_t s = 0; s < plan.SeriesCount; ++s) {
        const ColumnCounts& counts = plan.Counts[static_cast<size_t>(plan.YColumns[s])];
        left.Empty += counts.PointEmpty;
        left.Other += counts.PointOther;
        left.Huge += counts.PointHuge;
    }
    return left;
}

// The lines that say what a split by --by left out, one each.
static void ReportSplitOfPlan(const TablePlanRecord& plan, const char* source) {
    if (plan.ByValuesLeftOut > 0)
        ReportLine(source, "--by \"" + plan.ByName + "\": " +
                               Counted(plan.ByValuesLeftOut, "more value", "more values") + " (" +
                               Counted(plan.ByLeftOutRows, "row", "rows") + ") left out, at most 6 are drawn: " +
                               plan.ByLeftOutList);
    if (plan.ByNoValueRows > 0)
        ReportLine(source, Counted(plan.ByNoValueRows, "row", "rows") + " left out: no value in column \"" +
                               plan.ByName + "\"");
    if (plan.ByRepeatedRows > 0)
        ReportLine(source, Counted(plan.ByRepeatedRows, "row", "rows") + " left out: the same \"" + plan.ByName +
                               "\" has a row at that X already");
}

// The lines that say how the text and its columns were read: a quote not closed, the decimal commas,
// the number columns left out, the columns not read and the slash dates' order.
static void ReportReadingOfPlan(const TablePlanRecord& plan, const PlanLeftOut& left, const char* source) {
    if (plan.QuoteLine > 0) {
        const std::string more =
            plan.QuotesMore > 0 ? " (and " + Counted(plan.QuotesMore, "more such quote", "more such quotes") + ")" : "";
        ReportLine(source, "line " + std::to_string(plan.QuoteLine) +
                               ": a quote opens and is not closed; it would take in the " +
                               Counted(plan.QuoteLinesAfter, "line", "lines") +
                               " after it, so its field ends at its line's end" + more);
    }
    for (size_t c = 0; c < plan.GroupedByDots.size() && c < plan.Names.size(); ++c)
        if (plan.GroupedByDots[c] && PlanDrawsColumn(plan, static_cast<int>(c)))
            ReportLine(source, "column \"" + plan.Names[c] + "\": decimal comma, its dots group thousands");
    const std::vector<int>& leftOut = left.Columns;
    if (!leftOut.empty()) {
        std::string names;
        for (size_t k = 0; k < leftOut.size() && k < static_cast<size_t>(ListedColumnLimit); ++k)
            names += (k ? ", " : "") + plan.Names[leftOut[k]];
        if (leftOut.size() > static_cast<size_t>(ListedColumnLimit))
            names += ", ...";
        ReportLine(source, Counted(static_cast<long>(leftOut.size()), "number column", "number columns") +
                               " left out, at most 6 are drawn: " + names);
    }
    if (plan.UnreadColumns > 0)
        ReportLine(source, Counted(plan.UnreadColumns, "column", "columns") + " beyond the " +
                               std::to_string(MaxTableColumns) + "th not read");
    if (plan.DayOrderGuessed)
        ReportLine(source, plan.Names[static_cast<size_t>(plan.Rows.XColumn)] + ": " + GuessedDayOrderNote);
}

// The lines that say which rows are not drawn: skipped for their X (beyond the float range, not a
// time, not a number) and left out by --last.
static void ReportRowsOfPlan(const TablePlanRecord& plan, const PlanLeftOut& left, const char* source) {
    if (left.HugeX > 0)
        ReportLine(source, Counted(left.HugeX, "row skipped because its X is beyond the float range",
                                   "rows skipped because their X is beyond the float range"));
    if (left.Skipped > 0 && plan.Rows.TimeX)
        ReportLine(source, Counted(left.Skipped, "row skipped because its X does not read as a time",
                                   "rows skipped because their X does not read as a time"));
    else if (left.Skipped > 0)
        ReportLine(source, Counted(left.Skipped, "row skipped because its X is not a number",
                                   "rows skipped because their X is not a number"));
    if (plan.TimeLeftOut > 0)
        ReportLine(source, Counted(plan.TimeLeftOut, "older row left out", "older rows left out") +
                               ", --last keeps the newest " + DurationText(plan.LastMicros));
    const size_t points = static_cast<size_t>(plan.Points);
    if (plan.LastRows > 0 && points > plan.LastRows)
        ReportLine(source, Counted(static_cast<long>(points - plan.LastRows), "oldest row left out",
                                   "oldest rows left out") +
                               ", --last keeps the newest " + std::to_string(plan.LastRows));
}

// The lines that say which values are drawn as gaps: empty, not a number, beyond the float range.
static void ReportGapsOfPlan(const PlanLeftOut& left, const char* source) {
    if (left.Empty > 0)
        ReportLine(source, Counted(left.Empty, "empty value drawn as a gap", "empty values drawn as gaps"));
    if (left.Other > 0)
        ReportLine(source, Counted(left.Other, "value that is not a number drawn as a gap",
                                   "values that are not numbers drawn as gaps"));
    if (left.Huge > 0)
        ReportLine(source, Counted(left.Huge, "value beyond the float range drawn as a gap",
                                   "values beyond the float range drawn as gaps"));
}

void ReportTablePlan() {
    const TablePlanRecord& plan = TablePlan;
    const char* source = plan.Source.c_str();
    const PlanLeftOut left = CountPlanLeftOut(plan);
    if (!plan.ByName.empty())
        ReportSplitOfPlan(plan, source);
    ReportReadingOfPlan(plan, left, source);
    ReportRowsOfPlan(plan, left, source);
    ReportGapsOfPlan(left, source);
}
