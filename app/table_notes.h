// The lasting note of the title that says, short, what the table shown did not
// draw and how it was read, as its report lines on standard error say it at
// length: "2 gaps; 3 rows skipped". Rests on the title's notes
// (app/title_notes.h), the record of how the last table was read
// (input/table_reader.h) and that of its following (input/follow.h).
#pragma once
#include <string>

// ---- Operations ---------------------------------------------------------

// The short form of the reports of the table the data set holds and of its following, their parts
// joined with "; " in the order of the lines; empty when a native file is shown or nothing was said.
std::string TableReportNote();
// Sets the title's lasting note "table" to TableReportNote(), or takes it off when that is empty.
void NoteTableReports();
