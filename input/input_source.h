// The input a request names, read into the DataSet: a native data file as it
// always was, a table, or either of them from a stream, with the format
// chosen by the request or by the file's name. Rests on the native loader,
// the table reader, the stream reading and the input's request (input.h).
#pragma once
#include <cstddef>
#include <cstdint>
#include "input/input.h"

// ---- Constants ----------------------------------------------------------

constexpr const char* StandardInputName = "standard input";  // the name "-" is shown and reported by

// ---- Operations ---------------------------------------------------------

// The format the auto rule gives a file name: native, except for names ending in .csv
// (csv), .tsv or .tab (tsv), told without regard to case. "-" is native.
uint8_t FormatForName(const char* path);
// The name an input is shown and reported by: "standard input" for "-", else the path.
const char* InputDisplayName(const char* path);
// The format the request's input is read in before its text is seen: its own, or the auto rule's.
uint8_t RequestedFormat(const InputRequest& request);
// Status 0, or the failure (its line, status 1; the caller adds the usage line) when columns
// are asked of an input read natively.
InputResult RefuseColumnsOfNativeInput(const InputRequest& request, const char* name);
// Reads the input the request names into the DataSet with its full scale and applies the
// request's titles; status 0, or the failure the program ends with. A table's reports and
// messages have been written, other messages not (the caller writes them as it ends).
InputResult LoadInput(const InputRequest& request);
// Reads text held in memory in the given format (not auto) into the DataSet: native text
// as the loader reads a file, a table through the table reader with the request's columns;
// status 0, or the failure. Quiet, nothing is written; otherwise a table's messages are.
InputResult LoadInputText(const InputRequest& request, const char* text, size_t size, uint8_t format,
                          const char* name, bool quiet);
// Overwrites the titles the request names, each cut to its room.
void ApplyRequestTitles(const InputRequest& request);
// The format of an input whose format was not asked for, told by its content (input/format_decision.h),
// else by its name (the format byName the name gave); the delimiter its content told goes into request.
uint8_t FormatOfContent(const char* text, size_t size, uint8_t byName, InputRequest* request);
// True when the format is the content's to tell: neither -f nor -d was given.
bool ContentTells(const InputRequest& request);
