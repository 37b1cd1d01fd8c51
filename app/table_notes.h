// The lasting note of the title that says, short, what the table shown did not
// draw, as its report lines on standard error say it at length: "2 gaps;
// 3 rows skipped". Rests on the title's notes (app/title_notes.h) and the
// record of how the last table was read (input/table_reader.h).
#pragma once
#include <string>

// ---- Operations ---------------------------------------------------------

// The short form of the reports of the table the data set holds, their parts joined with "; ";
// empty when a native file is shown or the table's reading left nothing out.
std::string TableReportNote();
// Sets the title's lasting note "table" to TableReportNote(), or takes it off when that is empty.
void NoteTableReports();
