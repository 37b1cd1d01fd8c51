// The options of curview and curview-render, each written once: its names,
// its value, the programs that take it and its lines of help. The parser's
// getopt_long arrays, both programs' --help and the bash completion (made at
// build time by completion/make_completion.cpp) are all made from this table;
// the manual pages are written by hand and checked against it. Rests on the
// programs of the command line (app/options.h).
#pragma once
#include <cstdint>
#include "app/options.h"

// ---- Constants ----------------------------------------------------------

// Long options without a short one get codes above every character.
enum LongOnlyOption : int { IndexOption = 256, TitleOption, XLabelOption, YLabelOption, FollowOption, LastOption,
                            AxesOption, LogOption, TimeFormatOption, UtcOption, ScaleOption, ByOption,
                            TableOption, WhereOption, QueryOption };

// The code of an option that the parser never sees: curview-render takes -o itself, anywhere on the line.
constexpr int RendererOwnOption = 0;

// The programs that take an option, as bits of a mask.
constexpr uint8_t ViewerTakes = 1 << ViewerProgram;
constexpr uint8_t RenderTakes = 1 << RenderProgram;
constexpr uint8_t BothTake = ViewerTakes | RenderTakes;

// What the value of an option is, for the completion: any text, or one of the format names.
enum OptionValueKind : uint8_t { AnyValue = 0, FormatValue = 1 };

// Where an option's help starts on its line: its head ("  -f, --format FORMAT") and at least two blanks.
constexpr int OptionHelpColumn = 23;

// ---- Records ------------------------------------------------------------

// One option. Help holds its lines of help, '\n' between them, each continuation indented to
// OptionHelpColumn when written.
struct OptionRow {
    const char* Long;        // the long name without its dashes, null: none
    char Short;              // the short letter, 0: none
    const char* Argument;    // the name of its value in the help, null: it takes no value
    uint8_t Programs;        // the programs whose help and completion show it: ViewerTakes, RenderTakes or both
    int Code;                // what getopt_long answers for it; RendererOwnOption when the parser never sees it
    uint8_t Value;           // an OptionValueKind, AnyValue
    uint8_t Ends;            // 1 when it writes a text and ends the program (help, version), 0
    const char* Help;        // its help lines
    const char* RenderHelp;  // curview-render's help lines where they differ (the file is DATAFILE there), null: Help
    const char* Sample = nullptr;  // a value it takes, for the tests, where not any text does; null
};

// The head of an option's line of help, as OptionHead writes it.
struct OptionHeadRecord {
    char Text[OptionHelpColumn + 1];  // the head, '\0' after it; cut at OptionHelpColumn characters
    int Length;                       // characters of the whole head, cut or not, 0
};

// A name -f takes and the input format it stands for.
struct FormatNameRow {
    const char* Name;
    uint8_t Format;  // an InputFormat
};

// ---- State --------------------------------------------------------------

// Every option, in the order of both programs' help and of the completion's lists.
// NOTE: every row the parser sees is known to both programs, even --follow, which only curview
// shows, and --scale, which only curview-render shows: the other program names it as refused
// rather than unknown, and --fo stays ambiguous in both.
// NOTE: -o stands first: the completion drops it from curview-render's list as a leading word once given.
inline constexpr OptionRow OptionTable[] = {
    {nullptr, 'o', "OUT.png", RenderTakes, RendererOwnOption, AnyValue, 0,
     "the PNG to write, given once; it may stand anywhere", nullptr},
    {"format", 'f', "FORMAT", BothTake, 'f', FormatValue, 0,
     "read FILE as native, csv, tsv or table (fields split by\n"
     "runs of spaces or tabs)",
     "read DATAFILE as native, csv, tsv or table (fields split\n"
     "by runs of spaces or tabs)"},
    {nullptr, 'd', "DELIM", BothTake, 'd', AnyValue, 0,
     "the delimiter of a table: , ; tab or space (runs of\n"
     "blanks and tabs); the default is told by the text",
     nullptr, ";"},
    {nullptr, 'x', "COLUMN", BothTake, 'x', AnyValue, 0,
     "the X column of a table, by header name or number\n"
     "(1 is the first); 0 numbers the rows 0, 1, 2, ...",
     nullptr},
    {"index", 0, nullptr, BothTake, IndexOption, AnyValue, 0, "the same as -x 0", nullptr},
    {nullptr, 'y', "COLUMNS", BothTake, 'y', AnyValue, 0,
     "up to six Y columns, by name or number, separated by\n"
     "commas; the default is the first six number columns\n"
     "after X",
     nullptr},
    {"by", 0, "COLUMN", BothTake, ByOption, AnyValue, 0,
     "split a long-format table into a series for each value\n"
     "of COLUMN (the first six), of the -y column or else the\n"
     "first number column",
     nullptr},
    {"title", 0, "TEXT", BothTake, TitleOption, AnyValue, 0, "the plot title", nullptr},
    {"xlabel", 0, "TEXT", BothTake, XLabelOption, AnyValue, 0, "the X axis title", nullptr},
    {"ylabel", 0, "TEXT", BothTake, YLabelOption, AnyValue, 0, "the Y axis title", nullptr},
    {"follow", 0, nullptr, ViewerTakes, FollowOption, AnyValue, 0, "keep reading FILE and show rows as they arrive",
     nullptr},
    {"last", 0, "N", BothTake, LastOption, AnyValue, 0,
     "keep only the newest N rows of a table (a strip chart);\n"
     "with a unit (90s, 15m, 2h, 7d) the newest span of time",
     "keep only the newest N rows of a table; with a unit\n"
     "(90s, 15m, 2h, 7d) the newest span of time"},
    {"time-format", 0, "F", BothTake, TimeFormatOption, AnyValue, 0,
     "read the X column as times in format F: a strptime\n"
     "pattern (%Y%m%d) or epoch, epoch-ms, epoch-us, epoch-ns",
     nullptr, "%Y%m%d"},
    {"utc", 0, nullptr, BothTake, UtcOption, AnyValue, 0, "show times with an offset in UTC, not in TZ's zone",
     nullptr},
    {"table", 0, "NAME", BothTake, TableOption, AnyValue, 0,
     "the table of a database source (sqlite:PATH,\n"
     "postgresql://..., clickhouse[s]://HOST[:PORT]/DB) given\n"
     "in place of FILE; -x and -y name its columns",
     "the table of a database source (sqlite:PATH,\n"
     "postgresql://..., clickhouse[s]://HOST[:PORT]/DB) given\n"
     "in place of DATAFILE; -x and -y name its columns",
     "readings"},
    {"where", 0, "COND", BothTake, WhereOption, AnyValue, 0,
     "only the rows of the source's table or query that meet\n"
     "COND (SQL)",
     nullptr, "x > 0"},
    {"query", 0, "SQL", BothTake, QueryOption, AnyValue, 0,
     "the rows of a database source: SQL whose first column\n"
     "is X and the others Y, run read-only",
     nullptr, "SELECT x, y FROM t"},
    {"axes", 0, "LOOK", BothTake, AxesOption, AnyValue, 0,
     "round: ticks at round numbers, as tables have them;\n"
     "classic: the data file's axes with K and M labels",
     nullptr, "round"},
    {"log", 0, "AXES", BothTake, LogOption, AnyValue, 0,
     "x, y or xy: start with those axes logarithmic (keys L\n"
     "and l switch them)",
     nullptr, "xy"},
    {"scale", 0, "N", RenderTakes, ScaleOption, AnyValue, 0,
     "write the PNG at N times its size (N from 1 to 8),\n"
     "each pixel a square of N by N",
     nullptr, "2"},
    {"help", 'h', nullptr, BothTake, 'h', AnyValue, 1, "show this text and end",
     "show this text and end (--help may stand anywhere)"},
    {"version", 'V', nullptr, BothTake, 'V', AnyValue, 1, "show the version and end", nullptr},
};
constexpr int OptionCount = static_cast<int>(sizeof OptionTable / sizeof OptionTable[0]);

// The names -f takes, in the order its refusal lists them.
inline constexpr FormatNameRow FormatNameTable[] = {
    {"native", NativeFormat},
    {"csv", CsvFormat},
    {"tsv", TsvFormat},
    {"table", WhitespaceFormat},
};
constexpr int FormatNameCount = static_cast<int>(sizeof FormatNameTable / sizeof FormatNameTable[0]);

// ---- Operations ---------------------------------------------------------

// Whether the program's help and completion show the option.
constexpr bool ProgramTakes(const OptionRow& row, uint8_t program) { return (row.Programs & (1 << program)) != 0; }

// The option's help lines as the program writes them.
constexpr const char* OptionHelpFor(const OptionRow& row, uint8_t program) {
    return program == RenderProgram && row.RenderHelp != nullptr ? row.RenderHelp : row.Help;
}

// The head of the option's line of help: "  -f, --format FORMAT", "  -x COLUMN", "      --index".
constexpr OptionHeadRecord OptionHead(const OptionRow& row) {
    OptionHeadRecord head{};
    auto add = [&head](const char* text) {
        for (const char* c = text; *c != '\0'; c++, head.Length++)
            if (head.Length < OptionHelpColumn)
                head.Text[head.Length] = *c;
    };
    const char letter[] = {'-', row.Short, '\0'};
    add("  ");
    add(row.Short != 0 ? letter : "  ");
    if (row.Long != nullptr) {
        add(row.Short != 0 ? ", --" : "  --");
        add(row.Long);
    }
    if (row.Argument != nullptr) {
        add(" ");
        add(row.Argument);
    }
    return head;
}

// Whether every head leaves two blanks before the help column.
constexpr bool EveryHeadFits() {
    for (const OptionRow& row : OptionTable)
        if (OptionHead(row).Length + 2 > OptionHelpColumn)
            return false;
    return true;
}

static_assert(EveryHeadFits(), "an option's head runs into the help column");
