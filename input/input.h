// Bytes to data: the input a program names, read into the data set, and what
// it asks and answers. The folder holds, by job:
//   input.h, input.cpp            the request, the result of a read and its messages (this file);
//   input_source.*                the input named by a request: opened, read whole or natively, titled;
//   stream_input.*                whole inputs read into memory: streams, pipes, FIFOs, regular files;
//   mapped_text.*                 a regular file's text mapped and read where it lies, guarded against its shrinking;
//   native_text.*                 the native file's count line and its strict form, the check that a text is native;
//   format_decision.*             the format told by content: plainly a table, a strict native header, or neither;
//   compressed_text.*             gzip, xz and zstd data told by their first bytes and undone;
//   text_encoding.*               UTF-16 text told by its mark or its zero bytes, turned into UTF-8;
//   number_grammar.h, short_decimals.h   the number grammar of the values, and its quick short decimals;
//   table_records.*               a table's records and fields, lines without a record, the delimiter;
//   field_classes.*               a field's class (number, missing, date or time, text) and its value;
//   decimal_marks.*               each column's decimal mark in a table split at semicolons;
//   column_plan.*                 the columns of a table, those asked for, those drawn, the plan rows are read with;
//   table_rows.*                  the data rows read with a plan, a long text in pieces on the cores;
//   table_store.*                 the rows stored into the data set or the long table, and the titles;
//   table_reports.*               the lines that say what of a table is not drawn, and its count of what is left out;
//   table_reader.*                the table loader that runs them, and how the last table was read;
//   table_by.*                    a long-format table split by the values of one column (--by);
//   time_fields.*                 times in fields: their forms, a column's form, --time-format, durations;
//   time_list.h                   the list a time X's times are held in, its new times left unwritten;
//   time_column.*                 a time X column: decided over the column, read, stored in time order;
//   table_append.cpp              lines appended to a table's text, read with the plan of its load;
//   follow.*                      following an input that grows (--follow);
//   read_progress.h               how far a reading has come, for a thread that shows it.
// No file of the folder ends the process or reads the command line: a read answers with an
// InputResult, and the program decides. Rests on the data set (app/app.h), the long series
// (longdata/) and the platform's text file, console and far heap.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

// ---- Records ------------------------------------------------------------

struct ReadProgress;  // input/read_progress.h

// How the input is read: chosen by -f, or when auto by its content and then its name.
enum InputFormat : uint8_t { AutoFormat = 0, NativeFormat = 1, CsvFormat = 2, TsvFormat = 3, WhitespaceFormat = 4 };

// What the program asks of its input, built once from its command line.
struct InputRequest {
    const char* Path;         // the file's name as given, "-" for standard input, null
    uint8_t Format;           // an InputFormat, AutoFormat
    const char* XColumn;      // the X column of a table (-x, or "0" for the row number), null: the first column
    const char* YColumns;     // the Y columns of a table, comma list, null: the first six number columns after X
    const char* Title;        // the plot title that replaces the input's own, null
    const char* XLabel;       // the X axis title that replaces the input's own, null
    const char* YLabel;       // the Y axis title that replaces the input's own, null
    uint8_t Follow;           // 1 when the input is followed as it grows, 0
    size_t LastRows;          // only the newest N rows of a table are kept, 0: every row
    const char* ProgramName;  // the name its messages begin with, "curview"
    const char* TimeFormat = nullptr;  // --time-format: how a table's X times are written, null: decided
    uint8_t Utc = 0;                   // 1 with --utc: times with an offset are shown in UTC, 0
    int64_t LastMicros = 0;            // --last DURATION: the newest span of a time table kept, 0: all
    char Delimiter = 0;       // a table's delimiter (-d, or as its content told): ',', ';', '\t' or ' ' for runs
                              // of blanks; 0: told by the format and the reader
    int Preamble = 0;         // records before a table's first as its content told (a preamble line), 0
    const char* By = nullptr; // --by: the column a long-format table is split by, null
    ReadProgress* Progress = nullptr;  // where the reading counts how far it has come, null: nowhere
};

// What a read of the input answers: loaded, or the status to end with and its message.
struct InputResult {
    int Status = 0;         // 0 when the data set holds the input, else the exit status the program ends with
    std::string Message;    // the message of a failure, whole lines, empty
    uint8_t ToError = 0;    // 1 when Message belongs on standard error, 0 on standard output (as the loader writes)
    uint8_t Written = 0;    // 1 when the reader has written Message already (a read that is not quiet), 0
};

// ---- Operations ---------------------------------------------------------

// A failure: status, its message and where it belongs, not yet written.
InputResult InputFailure(int status, const std::string& message, bool toError);
// The failure of a file that cannot be opened or read: "Unable to open file PATH", CannotOpenStatus.
InputResult OpenFailure(const char* path);
// The failure of a read that ran out of memory: "Out of memory", NoMemoryForDataStatus.
InputResult NoMemoryFailure();
// Writes the message of result on its stream unless it is written already, and marks it written.
void WriteInputMessage(InputResult* result);
