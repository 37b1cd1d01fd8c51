// The command line's options, read with getopt_long up to the first argument
// that is not an option (the file name), so that everything after the file
// name stays the program's own. Rests on the C library's option parser and
// the platform's checked writing of information texts.
#include "app/options.h"
#include "platform/process.h"
#include <getopt.h>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include "platform/standard_streams.h"

#ifndef CURVIEW_VERSION
#define CURVIEW_VERSION "unknown"
#endif

// ---- Constants ----------------------------------------------------------

// Long options without a short one get codes above every character.
enum LongOnlyOption : int { IndexOption = 256, TitleOption, XLabelOption, YLabelOption, FollowOption, LastOption };

// A leading '+' stops at the first argument that is not an option; ':' reports a missing value.
constexpr const char* ShortOptions = "+:hVf:x:y:";

static const option LongOptions[] = {
    {"help", no_argument, nullptr, 'h'},
    {"version", no_argument, nullptr, 'V'},
    {"format", required_argument, nullptr, 'f'},
    {"index", no_argument, nullptr, IndexOption},
    {"title", required_argument, nullptr, TitleOption},
    {"xlabel", required_argument, nullptr, XLabelOption},
    {"ylabel", required_argument, nullptr, YLabelOption},
    {"follow", no_argument, nullptr, FollowOption},
    {"last", required_argument, nullptr, LastOption},
    {nullptr, 0, nullptr, 0},
};

constexpr int FormatNameCount = 4;
constexpr const char* FormatNames[FormatNameCount] = {"native", "csv", "tsv", "table"};
constexpr uint8_t FormatValues[FormatNameCount] = {NativeFormat, CsvFormat, TsvFormat, WhitespaceFormat};

constexpr const char* ViewerUsageLine = "Usage: curview [OPTION]... FILE\n";
constexpr const char* RenderUsageLine = "Usage: curview-render [OPTION]... DATAFILE [KEY ...] -o OUT.png\n";

constexpr const char* ViewerHelpText =
    "Usage: curview [OPTION]... FILE\n"
    "Shows the numbers of FILE as curves; - reads standard input.\n"
    "\n"
    "FILE is a native curview data file (five header lines, then one point a line)\n"
    "or a table with one row a line. A name ending in .csv is read as a\n"
    "comma-separated table, .tsv or .tab as a tab-separated one, unless the file\n"
    "holds a native header; any other name, and standard input, is read natively.\n"
    "\n"
    "  -f, --format FORMAT  read FILE as native, csv, tsv or table (fields split by\n"
    "                       runs of spaces or tabs)\n"
    "  -x COLUMN            the X column of a table, by header name or number\n"
    "                       (1 is the first); 0 numbers the rows 0, 1, 2, ...\n"
    "      --index          the same as -x 0\n"
    "  -y COLUMNS           up to six Y columns, by name or number, separated by\n"
    "                       commas; the default is the first six number columns\n"
    "                       after X\n"
    "      --title TEXT     the plot title\n"
    "      --xlabel TEXT    the X axis title\n"
    "      --ylabel TEXT    the Y axis title\n"
    "      --follow         keep reading FILE and show rows as they arrive\n"
    "      --last N         keep only the newest N rows of a table (a strip chart)\n"
    "  -h, --help           show this text and end\n"
    "  -V, --version        show the version and end\n"
    "Options stand before FILE; -- ends them.\n"
    "\n"
    "Keys: F1-F6 series on/off, F7 lines/symbols, F8 grid, F9 full scale,\n"
    "F10 the bound to change, digits and Enter set it, arrows move it, H help,\n"
    "ESC quit.\n"
    "\n"
    "Exit status: 0 at ESC; 1 for a bad option, a missing file name or columns\n"
    "a table does not have or cannot draw, 2 when FILE cannot be read, 3 out of\n"
    "memory, 4 for no points (or, in a native file, more than 16000).\n";

// ---- State --------------------------------------------------------------

CommandLineRecord CommandLine = {AutoFormat, nullptr, nullptr, nullptr, nullptr, nullptr, 0, 0, nullptr, 0, ViewerProgram};

// ---- Operations ---------------------------------------------------------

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

// Writes help or version to standard output; a lost write ends with status 1 instead of 0.
static int WriteInformation(uint8_t program, const char* text) { return WriteInformationText(CommandLineProgramName(program), text); }

// Reads the options before the file name into CommandLine; GoOnStatus, or the status to end with.
int ParseCommandLine(int argc, char* argv[], uint8_t program) {
    CommandLine = CommandLineRecord{AutoFormat, nullptr, nullptr, nullptr, nullptr, nullptr, 0, 0, nullptr, argc, program};
    if (argc < 2 || !argv[1])
        return GoOnStatus;
    opterr = 0;
    optind = 0;  // a full new start, so that each call reads its own argv
    char optionText[64];
    for (;;) {
        int previous = optind == 0 ? 1 : optind;
        int code = getopt_long(argc, argv, ShortOptions, LongOptions, nullptr);
        if (code == -1)
            break;
        switch (code) {
        case 'h':
            if (program == RenderProgram)
                return RenderHelpStatus;
            return WriteInformation(program, ViewerHelpText);
        case 'V': {
            char version[64];
            std::snprintf(version, sizeof version, "%s %s\n", CommandLineProgramName(program), CURVIEW_VERSION);
            return WriteInformation(program, version);
        }
        case 'f': {
            int found = -1;
            for (int k = 0; k < FormatNameCount; ++k)
                if (std::strcmp(optarg, FormatNames[k]) == 0)
                    found = k;
            if (found < 0)
                return RefuseOption(program, "unknown format (native, csv, tsv or table):", optarg);
            CommandLine.Format = FormatValues[found];
            break;
        }
        case 'x':
            if (optarg[0] == '\0')
                return RefuseOption(program, "-x needs a column name or number:", optarg);
            CommandLine.XColumn = optarg;
            break;
        case IndexOption: CommandLine.XColumn = "0"; break;
        case 'y':
            if (optarg[0] == '\0')
                return RefuseOption(program, "-y needs column names or numbers:", optarg);
            CommandLine.YColumns = optarg;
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
        case LastOption: {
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
    if (optind < argc) {
        CommandLine.FileName = argv[optind];
        CommandLine.FileIndex = optind;
    }
    return GoOnStatus;
}
