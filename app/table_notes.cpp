// The table's reports in short for the title: the same counts its report lines
// give (a quote not closed, columns left out or not read, rows skipped or left
// out by --last or --by, gaps), the empty values, those that are not numbers and those
// beyond the float range counted together as gaps.
// Rests on the table's plan (input/table_reader.h), the choice of its Y
// columns (input/column_plan.h) and the title's notes (app/title_notes.h).
#include "app/table_notes.h"

#include <vector>
#include "app/table_axes.h"
#include "app/title_notes.h"
#include "input/column_plan.h"
#include "input/table_reader.h"
#include "input/table_reports.h"

// ---- Operations ---------------------------------------------------------

// Appends part to note, "; " between them.
static void AddPart(std::string* note, const std::string& part) { *note += (note->empty() ? "" : "; ") + part; }

std::string TableReportNote() {
    const TablePlanRecord& plan = TablePlan;
    std::string note;
    if (!plan.Held || !AxesChoice.TableShown)
        return note;
    if (plan.QuoteLine > 0)
        AddPart(&note, "a quote not closed at line " + std::to_string(plan.QuoteLine));
    std::vector<int> ys, leftOut;
    if (plan.DefaultY)
        ChooseDefaultYColumns(plan.Counts, plan.Rows.XColumn, &ys, &leftOut);
    if (!leftOut.empty())
        AddPart(&note, Counted(long(leftOut.size()), "column", "columns") + " left out");
    if (plan.UnreadColumns > 0)
        AddPart(&note, Counted(plan.UnreadColumns, "column", "columns") + " not read");
    if (plan.DayOrderGuessed)
        AddPart(&note, "dates read month first");
    if (plan.SkippedRows > 0)
        AddPart(&note, Counted(plan.SkippedRows, "row", "rows") + " skipped");
    if (plan.SplitLeftOut > 0)
        AddPart(&note, Counted(plan.SplitLeftOut, "row", "rows") + " left out of the split");
    long older = plan.TimeLeftOut;
    if (plan.LastRows > 0 && size_t(plan.Points) > plan.LastRows)
        older += long(size_t(plan.Points) - plan.LastRows);
    if (older > 0)
        AddPart(&note, Counted(older, "older row", "older rows") + " left out");
    long gaps = 0;
    for (int16_t s = 0; s < plan.SeriesCount; ++s) {
        const ColumnCounts& counts = plan.Counts[size_t(plan.YColumns[s])];
        gaps += counts.PointEmpty + counts.PointOther + counts.PointHuge;
    }
    if (gaps > 0)
        AddPart(&note, Counted(gaps, "gap", "gaps"));
    return note;
}

void NoteTableReports() { SetLastingNote("table", TableReportNote()); }
