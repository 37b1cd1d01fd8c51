// The command line's options: the input format, the columns of a table, the
// titles, following, help and version, read with getopt_long before the file
// name. Rests on the C library's option parser and the input's formats
// (input/input.h).
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include "input/input.h"

// ---- Constants ----------------------------------------------------------

constexpr int GoOnStatus = -1;      // ParseCommandLine's answer when the program goes on
constexpr int RenderHelpStatus = -2;  // its answer to curview-render's -h: the renderer writes its own help

// ---- Records ------------------------------------------------------------

// Which program reads the command line: the viewer, or curview-render (which refuses --follow).
enum CommandLineProgram : uint8_t { ViewerProgram = 0, RenderProgram = 1 };

struct CommandLineRecord {
    uint8_t Format;        // an InputFormat, AutoFormat
    const char* XColumn;   // -x COLUMN (or "0" for --index), null: the first column
    const char* YColumns;  // -y COLUMNS, comma list, null: the first six number columns after X
    const char* Title;     // --title TEXT, null: the file's own
    const char* XLabel;    // --xlabel TEXT, null: the file's own
    const char* YLabel;    // --ylabel TEXT, null: the file's own
    uint8_t Follow;        // 1 with --follow, 0
    size_t LastRows;       // --last N: only the newest N rows of a table are kept, 0: every row
    const char* FileName;  // the first argument that is not an option, null when none
    int FileIndex;         // index of FileName in argv, argc when none
    uint8_t Program;       // a CommandLineProgram: whose messages these are, ViewerProgram
    uint8_t Axes = 0;      // --axes: an AxesLook (app/table_axes.h), 0 (AutoAxes)
    char Delimiter = 0;    // -d: ',', ';', '\t' or ' ' (runs of blanks), 0: told by the text
    uint8_t LogAxes = 0;   // --log: LogXBit and LogYBit (app/log_axes.h), 0: both linear
    const char* TimeFormat = nullptr;  // --time-format FORMAT: how the X times are written, null: decided
    uint8_t Utc = 0;                   // 1 with --utc, 0
    int64_t LastMicros = 0;            // --last DURATION, microseconds, 0: none (or --last N)
    int Scale = 1;                     // --scale N: curview-render's picture at N times its size, 1 to 8; 1
    const char* By = nullptr;          // --by COLUMN: the column a long-format table is split by, null
    const char* Table = nullptr;       // --table NAME: the table of a database source, null
    const char* Where = nullptr;       // --where COND: the rows of the source drawn, null: all
    const char* Query = nullptr;       // --query SQL: the rows of a database source, null
};

// ---- State --------------------------------------------------------------

extern CommandLineRecord CommandLine;

// ---- Operations ---------------------------------------------------------

// Reads the options before the file name into CommandLine. Returns GoOnStatus, or the status
// to end with: 0 after --help or --version, 1 after a bad option (its line and the usage line
// on standard error), 1 when help or version could not be written; RenderHelpStatus for
// curview-render's help, which it writes itself.
int ParseCommandLine(int argc, char* argv[], uint8_t program);
// The option lines of the program's help, one row of the option table after the other.
std::string OptionHelpLines(uint8_t program);
// Writes the usage line of the program to standard error.
void WriteUsageLine(uint8_t program);
// The name the program's messages begin with: "curview" or "curview-render".
const char* CommandLineProgramName(uint8_t program);
