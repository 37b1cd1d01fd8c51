// The input the command line names, read into the DataSet: a native data
// file as it always was, a table, or either of them from a stream, with the
// format chosen by -f or by the file's name. Rests on the native loader, the
// table reader, the stream reading and the command line's options.
#pragma once
#include <cstddef>
#include <cstdint>
#include "app/options.h"

// ---- Constants ----------------------------------------------------------

constexpr const char* StandardInputName = "standard input";  // the name "-" is shown and reported by

// ---- Operations ---------------------------------------------------------

// The format the auto rule gives a file name: native, except for names ending in .csv
// (csv), .tsv or .tab (tsv), told without regard to case. "-" is native.
uint8_t FormatForName(const char* path);
// The name an input is shown and reported by: "standard input" for "-", else the path.
const char* InputDisplayName(const char* path);
// The format the input at path is read in before its text is seen: -f's, or the auto rule's.
uint8_t CommandLineFormat(const char* path);
// Ends the process, with its line and the usage line, when -x, --index or -y were given
// for an input read natively.
void RefuseColumnsOfNativeInput(const char* name);
// Reads the input the command line names into the DataSet with its full scale and applies
// the title options. Every failure ends the process with its message and status.
void LoadCommandLineInput();
// Reads text held in memory in the given format (not auto) into the DataSet: native text
// as the loader reads a file, a table through the table reader. Returns 0, or the status
// the caller ends with after the table reader's message (the usage line added for 1).
int LoadInputText(const char* text, size_t size, uint8_t format, const char* name);
// Overwrites the titles the options name, each cut to its room.
void ApplyTitleOptions();
