// The lines that say what of a table is not drawn, and the messages of a
// table that cannot be drawn: "curview: NAME: text", one line each, on
// standard error. Rests on nothing but the standard library.
#pragma once
#include <string>

// ---- Operations ---------------------------------------------------------

// The line "curview: SOURCE: text" with its line feed, control characters as blanks.
std::string ReportLineText(const char* source, const std::string& text);
// Writes ReportLineText's line to standard error.
void ReportLine(const char* source, const std::string& text);
// "N things" with the singular when N is 1.
std::string Counted(long count, const char* one, const char* many);
