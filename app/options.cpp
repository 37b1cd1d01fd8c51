// The command line's options, read with getopt_long up to the first argument
// that is not an option (the file name), so that everything after the file
// name stays the program's own; the parser's arrays and the option lines of
// the help are made from the option table. Rests on the option table
// (app/option_table.h), the C library's option parser and the platform's
// checked writing of information texts.
#include "app/options.h"
#include "app/option_table.h"
#include "input/time_column.h"
#include "input/time_fields.h"
#include "platform/process.h"
#include <getopt.h>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include "platform/standard_streams.h"

#ifndef CURVIEW_VERSION
#define CURVIEW_VERSION "unknown"
#endif

// ---- Constants ----------------------------------------------------------

constexpr const char* ViewerUsageLine = "Usage: curview [OPTION]... FILE\n";
constexpr const char* RenderUsageLine = "Usage: curview-render [OPTION]... DATAFILE [KEY ...] -o OUT.png\n";

// curview's help around its option lines, which come from the option table.
constexpr const char* ViewerHelpHead =
    "Usage: curview [OPTION]... FILE\n"
    "Shows the numbers of FILE as curves; - reads standard input.\n"
    "\n"
    "FILE is a native curview data file (five header lines, then one point a line)\n"
    "or a table with one row a line. A name ending in .csv is read as a\n"
    "comma-separated table, .tsv or .tab as a tab-separated one, unless the file\n"
    "holds a native header; any other name, and standard input, is read natively.\n"
    "\n";
constexpr const char* ViewerHelpTail =
    "Options stand before FILE; -- ends them.\n"
    "\n"
    "Keys: F1-F6 series on/off, F7 lines/symbols, F8 grid, F9 full scale,\n"
    "F10 the bound to change, digits and Enter set it, arrows move it, l and L a\n"
    "log Y and X axis, H help, ESC quit.\n"
    "\n"
    "Exit status: 0 at ESC; 1 for a bad option, a missing file name or columns\n"
    "a table does not have or cannot draw, 2 when FILE cannot be read, 3 out of\n"
    "memory, 4 for no points (or, in a native file, more than 16000).\n";

// ---- Records ------------------------------------------------------------

// The parser's arrays for getopt_long, made from the option table.
struct ParserOptionsRecord {
    option Long[OptionCount + 1];        // one entry a row with a long name, then the zero entry
    char Short[2 + 2 * OptionCount + 1];  // "+:", each short letter with ':' when it takes a value, '\0'
};

// ---- State --------------------------------------------------------------

CommandLineRecord CommandLine = {AutoFormat, nullptr, nullptr, nullptr, nullptr, nullptr, 0, 0, nullptr, 0, ViewerProgram};

// ---- Operations ---------------------------------------------------------

// Makes the parser's arrays from every row the parser sees, for both programs alike.
// A leading '+' stops at the first argument that is not an option; ':' reports a missing value.
static constexpr ParserOptionsRecord MakeParserOptions() {
    ParserOptionsRecord made{};
    int longCount = 0, shortLength = 0;
    made.Short[shortLength++] = '+';
    made.Short[shortLength++] = ':';
    for (const OptionRow& row : OptionTable) {
        if (row.Code == RendererOwnOption)
            continue;
        const int hasArgument = row.Argument != nullptr ? required_argument : no_argument;
        if (row.Long != nullptr)
            made.Long[longCount++] = option{row.Long, hasArgument, nullptr, row.Code};
        if (row.Short != 0) {
            made.Short[shortLength++] = row.Short;
            if (hasArgument == required_argument)
                made.Short[shortLength++] = ':';
        }
    }
    made.Long[longCount] = option{nullptr, 0, nullptr, 0};
    made.Short[shortLength] = '\0';
    return made;
}

// The arrays of every call, made once when compiling.
static constexpr ParserOptionsRecord ParserOptions = MakeParserOptions();

// The name the program's messages begin with.
const char* CommandLineProgramName(uint8_t program) { return program == RenderProgram ? "curview-render" : "curview"; }

void WriteUsageLine(uint8_t program) {
    std::fputs(program == RenderProgram ? RenderUsageLine : ViewerUsageLine, stderr);
}

// Writes one line naming a bad option or value, then the usage line; the status is 1.
static int RefuseOption(uint8_t program, const char* what, const char* text) {
    std::fprintf(stderr, "%s: %s '%s'\n", CommandLineProgramName(program), what, text);
    WriteUsageLine(program);
    return UsageStatus;
}

// The option as it was written, for a message: "-x" for a short one, the word up to any '=' for a long one.
static void OptionText(char* out, size_t size, int shortOption, char* argv[], int index) {
    bool longOption = std::strncmp(argv[index], "--", 2) == 0;
    if (!longOption && shortOption > 0 && shortOption < IndexOption) {
        std::snprintf(out, size, "-%c", shortOption);
        return;
    }
    const char* word = argv[index];
    size_t length = std::strcspn(word, "=");
    if (length > size - 1)
        length = size - 1;
    std::memcpy(out, word, length);
    out[length] = '\0';
}

// Each line of a row's help after the first starts at the help column.
std::string OptionHelpLines(uint8_t program) {
    std::string lines;
    for (const OptionRow& row : OptionTable) {
        if (!ProgramTakes(row, program))
            continue;
        const OptionHeadRecord head = OptionHead(row);
        lines += head.Text + std::string(size_t(OptionHelpColumn - head.Length), ' ');
        for (const char* c = OptionHelpFor(row, program); *c != '\0'; c++) {
            lines += *c;
            if (*c == '\n')
                lines += std::string(OptionHelpColumn, ' ');
        }
        lines += '\n';
    }
    return lines;
}

// Writes help or version to standard output; a lost write ends with status 1 instead of 0.
static int WriteInformation(uint8_t program, const char* text) { return WriteInformationText(CommandLineProgramName(program), text); }

// Reads the options before the file name into CommandLine; GoOnStatus, or the status to end with.
// NOTE: one switch with a case an option, in the option table's order, so that a new option's case
// stands beside its neighbours; each case is a few lines.
int ParseCommandLine(int argc, char* argv[], uint8_t program) {
    CommandLine = CommandLineRecord{AutoFormat, nullptr, nullptr, nullptr, nullptr, nullptr, 0, 0, nullptr, argc, program};
    if (argc < 2 || !argv[1])
        return GoOnStatus;
    opterr = 0;
    optind = 0;  // a full new start, so that each call reads its own argv
    char optionText[64];
    for (;;) {
        int previous = optind == 0 ? 1 : optind;
        int code = getopt_long(argc, argv, ParserOptions.Short, ParserOptions.Long, nullptr);
        if (code == -1)
            break;
        switch (code) {
        case 'h':
            if (program == RenderProgram)
                return RenderHelpStatus;
            return WriteInformation(program, (ViewerHelpHead + OptionHelpLines(program) + ViewerHelpTail).c_str());
        case 'V': {
            char version[64];
            std::snprintf(version, sizeof version, "%s %s\n", CommandLineProgramName(program), CURVIEW_VERSION);
            return WriteInformation(program, version);
        }
        case 'f': {
            int found = -1;
            for (int k = 0; k < FormatNameCount; ++k)
                if (std::strcmp(optarg, FormatNameTable[k].Name) == 0)
                    found = k;
            if (found < 0)
                return RefuseOption(program, "unknown format (native, csv, tsv or table):", optarg);
            CommandLine.Format = FormatNameTable[found].Format;
            break;
        }
        case 'x':
            if (optarg[0] == '\0')
                return RefuseOption(program, "-x needs a column name or number:", optarg);
            CommandLine.XColumn = optarg;
            break;
        case IndexOption: CommandLine.XColumn = "0"; break;
        case 'd':
            if (std::strcmp(optarg, ",") == 0 || std::strcmp(optarg, ";") == 0)
                CommandLine.Delimiter = optarg[0];
            else if (std::strcmp(optarg, "tab") == 0 || std::strcmp(optarg, "\t") == 0)
                CommandLine.Delimiter = '\t';
            else if (std::strcmp(optarg, "space") == 0)
                CommandLine.Delimiter = ' ';
            else
                return RefuseOption(program, "-d takes , ; tab or space:", optarg);
            break;
        case 'y':
            if (optarg[0] == '\0')
                return RefuseOption(program, "-y needs column names or numbers:", optarg);
            CommandLine.YColumns = optarg;
            break;
        case ByOption:
            if (optarg[0] == '\0')
                return RefuseOption(program, "--by needs a column name or number:", optarg);
            CommandLine.By = optarg;
            break;
        case TitleOption: CommandLine.Title = optarg; break;
        case XLabelOption: CommandLine.XLabel = optarg; break;
        case YLabelOption: CommandLine.YLabel = optarg; break;
        case FollowOption:
            if (program == RenderProgram) {
                std::fputs("curview-render: --follow is refused: curview-render writes one picture, "
                           "only curview can follow an input\n", stderr);
                WriteUsageLine(program);
                return UsageStatus;
            }
            CommandLine.Follow = 1;
            break;
        case AxesOption:
            if (std::strcmp(optarg, "round") == 0)
                CommandLine.Axes = 2;
            else if (std::strcmp(optarg, "classic") == 0)
                CommandLine.Axes = 1;
            else
                return RefuseOption(program, "--axes takes round or classic:", optarg);
            break;
        case LogOption:
            if (std::strcmp(optarg, "x") == 0)
                CommandLine.LogAxes = 1;
            else if (std::strcmp(optarg, "y") == 0)
                CommandLine.LogAxes = 2;
            else if (std::strcmp(optarg, "xy") == 0)
                CommandLine.LogAxes = 3;
            else
                return RefuseOption(program, "--log takes x, y or xy:", optarg);
            break;
        case TimeFormatOption:
            if (!SetTableTimeFormat(optarg))
                return RefuseOption(program, "--time-format takes a pattern with a % conversion or epoch, "
                                             "epoch-ms, epoch-us, epoch-ns:", optarg);
            SetTableTimeFormat(nullptr);
            CommandLine.TimeFormat = optarg;
            break;
        case UtcOption: CommandLine.Utc = 1; break;
        case ScaleOption:
            if (program != RenderProgram) {
                std::fputs("curview: --scale is refused: only curview-render writes a picture at a scale\n", stderr);
                WriteUsageLine(program);
                return UsageStatus;
            }
            if (optarg[0] < '1' || optarg[0] > '8' || optarg[1] != '\0')
                return RefuseOption(program, "--scale takes a whole number from 1 to 8:", optarg);
            CommandLine.Scale = optarg[0] - '0';
            break;
        case TableOption: CommandLine.Table = optarg; break;
        case WhereOption: CommandLine.Where = optarg; break;
        case QueryOption: CommandLine.Query = optarg; break;
        case LastOption: {
            int64_t micros = 0;
            const DurationResult duration = ParseDurationMicros(optarg, &micros);
            if (duration == DurationRead) {
                CommandLine.LastMicros = micros;
                CommandLine.LastRows = 0;
                break;
            }
            CommandLine.LastMicros = 0;
            char* end = nullptr;
            errno = 0;
            const unsigned long long rows = std::strtoull(optarg, &end, 10);
            if (optarg[0] < '1' || optarg[0] > '9' || *end != '\0' || errno == ERANGE)
                return RefuseOption(program, "--last needs a number of rows, 1 or more:", optarg);
            CommandLine.LastRows = size_t(rows);
            break;
        }
        case ':':
            OptionText(optionText, sizeof optionText, optopt, argv, optind - 1);
            return RefuseOption(program, "option needs a value:", optionText);
        default:
            // An unknown option: optopt holds its letter, or 0 for a long one, which then stands
            // at the word getopt has just passed.
            OptionText(optionText, sizeof optionText, optopt, argv, optind > previous ? optind - 1 : previous);
            return RefuseOption(program, "unknown option", optionText);
        }
    }
    // NOTE: a split table is read whole; rows appended to it would each need the split again.
    if (CommandLine.By && CommandLine.Follow)
        return RefuseOption(program, "--by cannot be used with --follow: a split table is read whole, not followed;",
                            CommandLine.By);
    if (optind < argc) {
        CommandLine.FileName = argv[optind];
        CommandLine.FileIndex = optind;
    }
    return GoOnStatus;
}
