// The command line's options: each option and its values, the refusals with
// their line and the usage line, where the options end (--, -, the file
// name), help and version and their lost writes, the auto rule for file
// names, and the option table that the parser and both programs' help are
// made from.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>
#include <cstdio>
#include <cstring>
#include <set>
#include <string>
#include <vector>
#include "input/input_source.h"
#include "app/option_table.h"
#include "app/options.h"
#include "platform/standard_streams.h"
#include "tests/app/data_file_fixture.h"
#include "tests/support/test_support.h"

namespace {

// The value must differ from the statuses the tests expect from a parse that stops, which are 0, 1
// and the low byte of RenderHelpStatus. If it matched one of them, a stopped run would look like
// one that went on.
constexpr int GoOnCode = 77;  // the child's code when ParseCommandLine answered GoOnStatus

// Runs ParseCommandLine on the words in a child. The child writes what CommandLine holds on
// standard output, one field a line, and ends with the status, or GoOnCode to go on.
ChildOutcome Parse(std::vector<std::string> words, uint8_t program = ViewerProgram) {
    return RunInChild([&] {
        std::vector<char*> argv = ArgvOf(words);
        int status = ParseCommandLine(static_cast<int>(words.size()), argv.data(), program);
        if (status != GoOnStatus) {
            std::fflush(stdout);
            _exit(status);
        }
        auto text = [](const char* value) { return value ? std::string(value) : std::string("(none)"); };
        std::printf("format %d\nx %s\ny %s\ntitle %s\nxlabel %s\nylabel %s\nfollow %d\nfile %s\nindex %d\n",
                    CommandLine.Format, text(CommandLine.XColumn).c_str(), text(CommandLine.YColumns).c_str(),
                    text(CommandLine.Title).c_str(), text(CommandLine.XLabel).c_str(),
                    text(CommandLine.YLabel).c_str(), CommandLine.Follow, text(CommandLine.FileName).c_str(),
                    CommandLine.FileIndex);
        std::fflush(stdout);
        _exit(GoOnCode);
    });
}

// What Parse writes for a command line with these fields.
std::string Fields(int format, const char* x, const char* y, const char* title, const char* xlabel,
                   const char* ylabel, int follow, const char* file, int index) {
    // A longer text would be cut at 1023 characters by snprintf and then fail to match, so very
    // long values in a case need a larger buffer.
    char text[1024];
    std::snprintf(text, sizeof text, "format %d\nx %s\ny %s\ntitle %s\nxlabel %s\nylabel %s\nfollow %d\nfile %s\nindex %d\n",
                  format, x, y, title, xlabel, ylabel, follow, file, index);
    return text;
}

}  // namespace

// Each case compares the whole printed record, so it also shows that the options it does not name
// kept their defaults. The last field is the file name's place in argv: in curview -f csv a it is
// 3. With no file name it equals the number of words, 1 for curview alone and 2 for curview --.
TEST(CommandLineOptions, EachOptionIsReadIntoTheRecord) {
    struct Case {
        std::vector<std::string> Words;
        std::string Expected;
    };
    // Must be the same text that Parse prints for a null pointer.
    const char* n = "(none)";
    // A value is taken whatever it starts with, so "-5 m" after --ylabel is a label and the file
    // is found at index 5. A value joined to its option uses one word less: -f csv a gives index
    // 3, -fcsv a gives 2. --index is recorded as the x column "0".
    const Case cases[] = {
        {{"curview", "data.dat"}, Fields(AutoFormat, n, n, n, n, n, 0, "data.dat", 1)},
        {{"curview"}, Fields(AutoFormat, n, n, n, n, n, 0, n, 1)},
        {{"curview", "-f", "native", "a"}, Fields(NativeFormat, n, n, n, n, n, 0, "a", 3)},
        {{"curview", "-f", "csv", "a"}, Fields(CsvFormat, n, n, n, n, n, 0, "a", 3)},
        {{"curview", "--format", "tsv", "a"}, Fields(TsvFormat, n, n, n, n, n, 0, "a", 3)},
        {{"curview", "--format=table", "a"}, Fields(WhitespaceFormat, n, n, n, n, n, 0, "a", 2)},
        {{"curview", "-fcsv", "a"}, Fields(CsvFormat, n, n, n, n, n, 0, "a", 2)},
        {{"curview", "-x", "Year", "a"}, Fields(AutoFormat, "Year", n, n, n, n, 0, "a", 3)},
        {{"curview", "-x3", "a"}, Fields(AutoFormat, "3", n, n, n, n, 0, "a", 2)},
        {{"curview", "-x", "0", "a"}, Fields(AutoFormat, "0", n, n, n, n, 0, "a", 3)},
        {{"curview", "--index", "a"}, Fields(AutoFormat, "0", n, n, n, n, 0, "a", 2)},
        {{"curview", "-y", "2,Rain,4", "a"}, Fields(AutoFormat, n, "2,Rain,4", n, n, n, 0, "a", 3)},
        {{"curview", "--title", "My plot", "a"}, Fields(AutoFormat, n, n, "My plot", n, n, 0, "a", 3)},
        {{"curview", "--title=", "a"}, Fields(AutoFormat, n, n, "", n, n, 0, "a", 2)},
        {{"curview", "--xlabel", "Time", "--ylabel", "-5 m", "a"}, Fields(AutoFormat, n, n, n, "Time", "-5 m", 0, "a", 5)},
        {{"curview", "--follow", "a"}, Fields(AutoFormat, n, n, n, n, n, 1, "a", 2)},
        {{"curview", "--fol", "a"}, Fields(AutoFormat, n, n, n, n, n, 1, "a", 2)},
        // The last of a repeated option counts; --index and -x are one setting.
        {{"curview", "-f", "csv", "-f", "tsv", "a"}, Fields(TsvFormat, n, n, n, n, n, 0, "a", 5)},
        {{"curview", "--index", "-x", "B", "a"}, Fields(AutoFormat, "B", n, n, n, n, 0, "a", 4)},
        {{"curview", "-x", "B", "--index", "a"}, Fields(AutoFormat, "0", n, n, n, n, 0, "a", 4)},
        // - alone is standard input; -- ends the options, so a name may start with -.
        {{"curview", "-"}, Fields(AutoFormat, n, n, n, n, n, 0, "-", 1)},
        {{"curview", "-f", "csv", "-"}, Fields(CsvFormat, n, n, n, n, n, 0, "-", 3)},
        {{"curview", "--", "-x"}, Fields(AutoFormat, n, n, n, n, n, 0, "-x", 2)},
        {{"curview", "-f", "csv", "--", "--help"}, Fields(CsvFormat, n, n, n, n, n, 0, "--help", 4)},
        {{"curview", "--"}, Fields(AutoFormat, n, n, n, n, n, 0, n, 2)},
        // Options end at the file name: what follows it is not read.
        {{"curview", "a", "-f", "csv", "--help"}, Fields(AutoFormat, n, n, n, n, n, 0, "a", 1)},
        {{"curview", "-x", "2", "a", "-y", "3"}, Fields(AutoFormat, "2", n, n, n, n, 0, "a", 3)},
        {{"curview", "a", "b"}, Fields(AutoFormat, n, n, n, n, n, 0, "a", 1)},
    };
    for (const Case& c : cases) {
        // The joined words serve only to tell which case failed.
        std::string line;
        for (const std::string& word : c.Words)
            line += word + " ";
        ChildOutcome child = Parse(c.Words);
        EXPECT_EQ(child.ExitCode, GoOnCode) << line;
        EXPECT_EQ(child.Output, c.Expected) << line;
        EXPECT_EQ(child.Errors, "") << line;
    }
}

TEST(CommandLineOptions, ABadOptionOrValueIsNamedThenTheUsageLine) {
    struct Case {
        std::vector<std::string> Words;
        // The first line expected on standard error, without the usage line that is added in the
        // check. An empty text marks a command line that must be accepted.
        std::string Line;
    };
    // A long option is named without its value, so --colour=red is reported as '--colour'. An
    // empty value is still a value: -f followed by "" is refused as an unknown format '', while -f
    // as the last word is reported as lacking one.
    const Case cases[] = {
        {{"curview", "--colour", "a"}, "curview: unknown option '--colour'\n"},
        {{"curview", "--colour=red", "a"}, "curview: unknown option '--colour'\n"},
        {{"curview", "-q", "a"}, "curview: unknown option '-q'\n"},
        {{"curview", "-fq", "a"}, "curview: unknown format (native, csv, tsv or table): 'q'\n"},
        {{"curview", "-f", "CSV", "a"}, "curview: unknown format (native, csv, tsv or table): 'CSV'\n"},
        {{"curview", "-f", "auto", "a"}, "curview: unknown format (native, csv, tsv or table): 'auto'\n"},
        {{"curview", "-f", "", "a"}, "curview: unknown format (native, csv, tsv or table): ''\n"},
        {{"curview", "-f"}, "curview: option needs a value: '-f'\n"},
        {{"curview", "-x"}, "curview: option needs a value: '-x'\n"},
        {{"curview", "a.csv", "-y"}, ""},  // after the file name: not an option at all
        {{"curview", "--title"}, "curview: option needs a value: '--title'\n"},
        {{"curview", "--format"}, "curview: option needs a value: '--format'\n"},
        {{"curview", "-x", "", "a"}, "curview: -x needs a column name or number: ''\n"},
        {{"curview", "-y", "", "a"}, "curview: -y needs column names or numbers: ''\n"},
        {{"curview", "--index=3", "a"}, "curview: unknown option '--index'\n"},
        // --fo could be --format or --follow.
        {{"curview", "--fo", "a"}, "curview: unknown option '--fo'\n"},
        {{"curview", "--last", "0", "a"}, "curview: --last needs a number of rows, 1 or more: '0'\n"},
        {{"curview", "--last", "-3", "a"}, "curview: --last needs a number of rows, 1 or more: '-3'\n"},
        {{"curview", "--last", "5x", "a"}, "curview: --last needs a number of rows, 1 or more: '5x'\n"},
        {{"curview", "--last", "99999999999999999999999", "a"},
         "curview: --last needs a number of rows, 1 or more: '99999999999999999999999'\n"},
        {{"curview", "--last"}, "curview: option needs a value: '--last'\n"},
        // A bad option after good ones is still refused.
        {{"curview", "-f", "csv", "--bogus", "a"}, "curview: unknown option '--bogus'\n"},
    };
    for (const Case& c : cases) {
        std::string line;
        for (const std::string& word : c.Words)
            line += word + " ";
        ChildOutcome child = Parse(c.Words);
        // Accepted lines are checked by their exit code alone, as their record is of no interest
        // here.
        if (c.Line.empty()) {
            EXPECT_EQ(child.ExitCode, GoOnCode) << line;
            continue;
        }
        EXPECT_EQ(child.ExitCode, 1) << line;
        EXPECT_EQ(child.Errors, c.Line + "Usage: curview [OPTION]... FILE\n") << line;
        EXPECT_EQ(child.Output, "") << line;
    }
}

// --last N is kept as the number of rows, for the viewer and the renderer alike; without it every row.
TEST(CommandLineOptions, LastKeepsItsNumberOfRows) {
    struct Case {
        std::vector<std::string> Words;
        uint8_t Program;
        size_t Rows;
    };
    const Case cases[] = {
        {{"curview", "--last", "25", "a"}, ViewerProgram, 25},
        {{"curview", "--follow", "--last=16000", "a"}, ViewerProgram, 16000},
        {{"curview-render", "--last", "7", "a"}, RenderProgram, 7},
        {{"curview", "a"}, ViewerProgram, 0},
    };
    for (const Case& c : cases) {
        ChildOutcome child = RunInChild([&] {
            std::vector<std::string> words = c.Words;
            std::vector<char*> argv = ArgvOf(words);
            const int status = ParseCommandLine(static_cast<int>(words.size()), argv.data(), c.Program);
            _exit(status == GoOnStatus && CommandLine.LastRows == c.Rows ? GoOnCode : 1);
        });
        EXPECT_EQ(child.ExitCode, GoOnCode) << c.Words[1];
    }
}

TEST(CommandLineOptions, TheRendererRefusesFollowAndNamesItself) {
    ChildOutcome follow = Parse({"curview-render", "--follow", "a"}, RenderProgram);
    EXPECT_EQ(follow.ExitCode, 1);
    EXPECT_EQ(follow.Errors,
              "curview-render: --follow is refused: curview-render writes one picture, only curview can follow an input\n"
              "Usage: curview-render [OPTION]... DATAFILE [KEY ...] -o OUT.png\n");
    ChildOutcome bad = Parse({"curview-render", "-f", "xml", "a"}, RenderProgram);
    EXPECT_EQ(bad.ExitCode, 1);
    EXPECT_EQ(bad.Errors,
              "curview-render: unknown format (native, csv, tsv or table): 'xml'\n"
              "Usage: curview-render [OPTION]... DATAFILE [KEY ...] -o OUT.png\n");
    // Its help is its own: the parser leaves it to the renderer.
    ChildOutcome help = Parse({"curview-render", "-f", "csv", "-h", "a"}, RenderProgram);
    // A parent sees only the low eight bits of an exit status, so the constant is cut the same
    // way; a status of -2, for example, would arrive as 254.
    EXPECT_EQ(help.ExitCode, RenderHelpStatus & 0xFF);
    EXPECT_EQ(help.Output, "");
    ChildOutcome good = Parse({"curview-render", "-f", "csv", "-x", "2", "a", "F8"}, RenderProgram);
    EXPECT_EQ(good.ExitCode, GoOnCode);
    // The file name is word 5, counting the program as 0. The key F8 after it is left unread, and
    // the index tells where such words begin.
    EXPECT_EQ(good.Output, Fields(CsvFormat, "2", "(none)", "(none)", "(none)", "(none)", 0, "a", 5));
}

TEST(CommandLineOptions, HelpAndVersionGoToStandardOutputWithStatusZero) {
    for (const char* word : {"-h", "--help", "--he"}) {
        ChildOutcome child = Parse({"curview", word});
        EXPECT_EQ(child.ExitCode, 0) << word;
        // With a start position of 0, rfind can match only at the very beginning, so this asks
        // whether the output starts with the usage line.
        EXPECT_EQ(child.Output.rfind("Usage: curview [OPTION]... FILE\n", 0), 0u) << word;
        for (const char* option : {"--format", "-x COLUMN", "--index", "-y COLUMNS", "--title", "--xlabel",
                                   "--ylabel", "--follow", "--version"})
            EXPECT_NE(child.Output.find(option), std::string::npos) << option;
        EXPECT_EQ(child.Errors, "") << word;
    }
    for (const char* word : {"-V", "--version"}) {
        // The extra word shows that the version ends the parse before a file name is looked at.
        ChildOutcome child = Parse({"curview", word, "ignored"});
        EXPECT_EQ(child.ExitCode, 0) << word;
        EXPECT_EQ(child.Output, std::string("curview ") + CURVIEW_TEST_VERSION + "\n") << word;
        EXPECT_EQ(child.Errors, "") << word;
    }
    // Help before a bad option wins, as the options are read in order.
    ChildOutcome first = Parse({"curview", "--help", "--bogus"});
    EXPECT_EQ(first.ExitCode, 0);
}

TEST(CommandLineOptions, HelpOrVersionThatCannotBeWrittenEndsWithStatusOne) {
    // Standard output on a full device, and on a pipe whose reader has gone.
    enum Target { FullDevice, ClosedPipe };
    for (Target target : {FullDevice, ClosedPipe}) {
        for (const char* word : {"--help", "--version"}) {
            ChildOutcome child = RunInChild([&] {
                // Writing to a pipe without a reader raises SIGPIPE, whose default action ends the
                // process. The closed pipe case expects a message and status 1 instead, so the
                // streams must be prepared before anything is written.
                PrepareStandardStreams();  // as the program's main does first
                if (target == FullDevice) {
                    int full = open("/dev/full", O_WRONLY);
                    // Code 98 keeps a failed set-up apart from the status 1 that the test expects.
                    if (full < 0)
                        _exit(98);
                    dup2(full, 1);
                } else {
                    int ends[2];
                    if (pipe(ends) != 0)
                        _exit(98);
                    // The pipe is made inside the child, so closing this end leaves it without any
                    // reader, and a write to the other end fails with EPIPE.
                    close(ends[0]);
                    dup2(ends[1], 1);
                }
                std::string program = "curview", option = word;
                char* argv[] = {program.data(), option.data(), nullptr};
                // There is no flush here, unlike in Parse. _exit would drop buffered text without
                // an error, so status 1 can come only from ParseCommandLine having pushed its
                // output out and noticed the failure.
                _exit(ParseCommandLine(2, argv, ViewerProgram));
            });
            std::string what = std::string(word) + (target == FullDevice ? " on /dev/full" : " on a closed pipe");
            EXPECT_EQ(child.ExitCode, 1) << what;
            // These are the system's texts for ENOSPC and EPIPE.
            const char* cause = target == FullDevice ? "No space left on device" : "Broken pipe";
            EXPECT_EQ(child.Errors, std::string("curview: write error: ") + cause + "\n") << what;
        }
    }
}

TEST(CommandLineOptions, TheAutoRuleReadsTheEndingOfTheName) {
    struct Case {
        const char* Name;
        uint8_t Format;
    };
    // Only the last ending counts, and its case does not: data.csv.gz is native because it ends in
    // .gz, while DATA.CSV is csv. The dot is needed, so datacsv is native, but nothing has to
    // stand before it, so .csv is csv.
    const Case cases[] = {
        {"-", NativeFormat},           {"data.dat", NativeFormat},     {"data", NativeFormat},
        {"data.txt", NativeFormat},    {"data.csv", CsvFormat},        {"DATA.CSV", CsvFormat},
        {"a/b.Csv", CsvFormat},        {"data.tsv", TsvFormat},        {"data.TSV", TsvFormat},
        {"data.tab", TsvFormat},       {"data.Tab", TsvFormat},        {".csv", CsvFormat},
        {"data.csv.gz", NativeFormat}, {"data.csvx", NativeFormat},    {"datacsv", NativeFormat},
        {"/dev/stdin", NativeFormat},  {"/dev/fd/63", NativeFormat},   {"", NativeFormat},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FormatForName(c.Name), c.Format) << c.Name;
    // Only the name - is replaced for display; a file's name is shown as it was given.
    EXPECT_STREQ(InputDisplayName("-"), "standard input");
    EXPECT_STREQ(InputDisplayName("a.csv"), "a.csv");
}

// ---- The option table ---------------------------------------------------

namespace {

constexpr unsigned HelpAlarmSeconds = 60;  // a program whose help hangs is ended by the alarm and fails
constexpr int HelpLineWidth = 79;          // no line of an option's help is wider

// One option entry of a help text: its head and its help lines, '\n' between them, unindented.
struct HelpEntry {
    std::string Head;
    std::string Help;
    bool operator==(const HelpEntry&) const = default;
};

std::ostream& operator<<(std::ostream& out, const HelpEntry& entry) {
    return out << "{" << entry.Head << " | " << entry.Help << "}";
}

// The option entries of a help text, in order: a line "  -..." or "      --..." opens one, its head
// up to the blanks before the help column; a line indented to the help column continues it.
std::vector<HelpEntry> HelpEntries(const std::string& text) {
    std::vector<HelpEntry> entries;
    const std::string indent(OptionHelpColumn, ' ');
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        const std::string line = text.substr(start, end - start);
        start = end + 1;
        if (line.rfind("  -", 0) == 0 || line.rfind("      --", 0) == 0) {
            const size_t head = line.find_first_not_of(' ');
            const size_t gap = line.find("  ", head);
            entries.push_back({line.substr(head, gap - head), line.size() > size_t(OptionHelpColumn)
                                                                  ? line.substr(OptionHelpColumn)
                                                                  : std::string()});
        } else if (!entries.empty() && line.rfind(indent, 0) == 0 && line.size() > indent.size() &&
                   line[indent.size()] != ' ') {
            entries.back().Help += "\n" + line.substr(indent.size());
        }
    }
    return entries;
}

// What the program writes for --help, run as its own process from the build tree for
// curview-render, whose help the renderer writes around the table's lines.
ChildOutcome HelpOf(uint8_t program) {
    if (program == ViewerProgram)
        return Parse({"curview", "--help"});
    return RunInChild([] {
        alarm(HelpAlarmSeconds);
        std::string path = std::string(CURVIEW_BINARY_DIR) + "/curview-render", word = "--help";
        char* argv[] = {path.data(), word.data(), nullptr};
        execv(path.c_str(), argv);
        _exit(127);
    });
}

// The option as a command line word: its long form when it has one, else its short one.
std::string OptionWord(const OptionRow& row, bool longForm) {
    return longForm ? std::string("--") + row.Long : std::string{'-', row.Short};
}

}  // namespace

// Every row a program takes is an entry of its help, in the table's order, with the row's head
// and lines; no other entry stands there.
TEST(OptionTable, EachHelpHoldsExactlyTheRowsOfItsProgram) {
    for (uint8_t program : {ViewerProgram, RenderProgram}) {
        const char* name = CommandLineProgramName(program);
        ChildOutcome help = HelpOf(program);
        ASSERT_EQ(help.ExitCode, 0) << name << help.Errors;
        std::vector<HelpEntry> expected;
        for (const OptionRow& row : OptionTable) {
            if (!ProgramTakes(row, program))
                continue;
            const OptionHeadRecord head = OptionHead(row);
            expected.push_back({head.Text + std::strspn(head.Text, " "), OptionHelpFor(row, program)});
        }
        ASSERT_FALSE(expected.empty()) << name;
        EXPECT_EQ(HelpEntries(help.Output), expected) << name;
        // Each line of an entry within the width of a terminal.
        size_t start = 0;
        for (size_t end; (end = help.Output.find('\n', start)) != std::string::npos; start = end + 1)
            EXPECT_LE(end - start, size_t(HelpLineWidth)) << name << ": " << help.Output.substr(start, end - start);
    }
    // The rows that differ: -o is curview-render's alone, --follow curview's alone.
    EXPECT_EQ(HelpOf(ViewerProgram).Output.find("  -o "), std::string::npos);
    EXPECT_EQ(HelpOf(RenderProgram).Output.find("      --follow "), std::string::npos);
}

// NOTE: the help texts are written out here again on purpose, byte for byte: they are made from
// the option table and the texts around it, and must not change when either is rearranged.
TEST(OptionTable, TheHelpTextsStayByteForByte) {
    const char* const viewerHelp =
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
        "  -d DELIM             the delimiter of a table: , ; tab or space (runs of\n"
        "                       blanks and tabs); the default is told by the text\n"
        "  -x COLUMN            the X column of a table, by header name or number\n"
        "                       (1 is the first); 0 numbers the rows 0, 1, 2, ...\n"
        "      --index          the same as -x 0\n"
        "  -y COLUMNS           up to six Y columns, by name or number, separated by\n"
        "                       commas; the default is the first six number columns\n"
        "                       after X\n"
        "      --by COLUMN      split a long-format table into a series for each value\n"
        "                       of COLUMN (the first six), of the -y column or else the\n"
        "                       first number column\n"
        "      --title TEXT     the plot title\n"
        "      --xlabel TEXT    the X axis title\n"
        "      --ylabel TEXT    the Y axis title\n"
        "      --follow         keep reading FILE and show rows as they arrive\n"
        "      --last N         keep only the newest N rows of a table (a strip chart);\n"
        "                       with a unit (90s, 15m, 2h, 7d) the newest span of time\n"
        "      --time-format F  read the X column as times in format F: a strptime\n"
        "                       pattern (%Y%m%d) or epoch, epoch-ms, epoch-us, epoch-ns\n"
        "      --utc            show times with an offset in UTC, not in TZ's zone\n"
        "      --table NAME     the table of a database source (sqlite:PATH,\n"
        "                       postgresql://..., clickhouse[s]://HOST[:PORT]/DB) given\n"
        "                       in place of FILE; -x and -y name its columns\n"
        "      --where COND     only the rows of the source's table or query that meet\n"
        "                       COND (SQL)\n"
        "      --query SQL      the rows of a database source: SQL whose first column\n"
        "                       is X and the others Y, run read-only\n"
        "      --axes LOOK      round: ticks at round numbers, as tables have them;\n"
        "                       classic: the data file's axes with K and M labels\n"
        "      --log AXES       x, y or xy: start with those axes logarithmic (keys L\n"
        "                       and l switch them)\n"
        "  -h, --help           show this text and end\n"
        "  -V, --version        show the version and end\n"
        "Options stand before FILE; -- ends them.\n"
        "\n"
        "Keys: F1-F6 series on/off, F7 lines/symbols, F8 grid, F9 full scale,\n"
        "F10 the bound to change, digits and Enter set it, arrows move it, l and L a\n"
        "log Y and X axis, H help, ESC quit.\n"
        "\n"
        "Exit status: 0 at ESC; 1 for a bad option, a missing file name or columns\n"
        "a table does not have or cannot draw, 2 when FILE cannot be read, 3 out of\n"
        "memory, 4 for no points (or, in a native file, more than 16000).\n";
    // curview-render's from the line after its key names, which come from the key table.
    const char* const renderHelpAfterKeys =
        "Any other word types its characters one by one (12.5 types four keys;\n"
        "l and L, the log Y and X axis keys, keep their case).\n"
        "An Esc that ends the program writes the screen as it stood at that Esc;\n"
        "the keys after it are not pressed. The help screen, when it is up, is\n"
        "written as the text screen it shows.\n"
        "\n"
        "  -o OUT.png           the PNG to write, given once; it may stand anywhere\n"
        "  -f, --format FORMAT  read DATAFILE as native, csv, tsv or table (fields split\n"
        "                       by runs of spaces or tabs)\n"
        "  -d DELIM             the delimiter of a table: , ; tab or space (runs of\n"
        "                       blanks and tabs); the default is told by the text\n"
        "  -x COLUMN            the X column of a table, by header name or number\n"
        "                       (1 is the first); 0 numbers the rows 0, 1, 2, ...\n"
        "      --index          the same as -x 0\n"
        "  -y COLUMNS           up to six Y columns, by name or number, separated by\n"
        "                       commas; the default is the first six number columns\n"
        "                       after X\n"
        "      --by COLUMN      split a long-format table into a series for each value\n"
        "                       of COLUMN (the first six), of the -y column or else the\n"
        "                       first number column\n"
        "      --title TEXT     the plot title\n"
        "      --xlabel TEXT    the X axis title\n"
        "      --ylabel TEXT    the Y axis title\n"
        "      --last N         keep only the newest N rows of a table; with a unit\n"
        "                       (90s, 15m, 2h, 7d) the newest span of time\n"
        "      --time-format F  read the X column as times in format F: a strptime\n"
        "                       pattern (%Y%m%d) or epoch, epoch-ms, epoch-us, epoch-ns\n"
        "      --utc            show times with an offset in UTC, not in TZ's zone\n"
        "      --table NAME     the table of a database source (sqlite:PATH,\n"
        "                       postgresql://..., clickhouse[s]://HOST[:PORT]/DB) given\n"
        "                       in place of DATAFILE; -x and -y name its columns\n"
        "      --where COND     only the rows of the source's table or query that meet\n"
        "                       COND (SQL)\n"
        "      --query SQL      the rows of a database source: SQL whose first column\n"
        "                       is X and the others Y, run read-only\n"
        "      --axes LOOK      round: ticks at round numbers, as tables have them;\n"
        "                       classic: the data file's axes with K and M labels\n"
        "      --log AXES       x, y or xy: start with those axes logarithmic (keys L\n"
        "                       and l switch them)\n"
        "      --scale N        write the PNG at N times its size (N from 1 to 8),\n"
        "                       each pixel a square of N by N\n"
        "  -h, --help           show this text and end (--help may stand anywhere)\n"
        "  -V, --version        show the version and end\n"
        "Every option but -o stands before DATAFILE, as curview takes it (-h too);\n"
        "-- ends them, and a DATAFILE of - is standard input. --follow is refused,\n"
        "as there is no window to follow a file in.\n"
        "\n"
        "OUT.png is replaced only by a complete picture; it must be a regular file\n"
        "or not exist yet (a symbolic link to a regular file is followed).\n"
        "Exit status: that of curview (0; 1 for a bad option or columns a table does\n"
        "not have or cannot draw; 2 to 4 for a data file it refuses), or 5 when the\n"
        "output path is missing or cannot be written.\n"
        "\n"
        "Example: curview-render data.txt F8 F10 2.5 Enter -o plot.png\n";
    EXPECT_EQ(HelpOf(ViewerProgram).Output, viewerHelp);
    const std::string render = HelpOf(RenderProgram).Output;
    const size_t keys = render.find("\n  F1 ... F10, ");
    ASSERT_NE(keys, std::string::npos) << render;
    EXPECT_EQ(render.substr(render.find('\n', keys + 1) + 1), renderHelpAfterKeys);
}

// A row has a name and its help, and no two rows share a name or a code: a clash would leave
// one of two options unreachable, or answer for both.
TEST(OptionTable, RowsAreDistinctAndWhole) {
    std::set<std::string> longNames;
    std::set<char> letters;
    std::set<int> codes;
    for (const OptionRow& row : OptionTable) {
        const std::string head = OptionHead(row).Text;
        EXPECT_TRUE(row.Long != nullptr || row.Short != 0) << head;
        EXPECT_TRUE(row.Programs != 0 && (row.Programs & ~BothTake) == 0) << head;
        EXPECT_TRUE(row.Help != nullptr && row.Help[0] != '\0') << head;
        EXPECT_TRUE(row.Ends == 0 || row.Argument == nullptr) << head << ": it ends, yet takes a value";
        EXPECT_TRUE(row.Value == AnyValue || row.Argument != nullptr) << head << ": a kind of value, but no value";
        if (row.Long != nullptr) {
            EXPECT_TRUE(longNames.insert(row.Long).second) << head;
        }
        if (row.Short != 0) {
            EXPECT_TRUE(letters.insert(row.Short).second) << head;
        }
        if (row.Code == RendererOwnOption) {
            EXPECT_EQ(row.Programs, RenderTakes) << head << ": only curview-render reads an option itself";
            continue;
        }
        EXPECT_TRUE(codes.insert(row.Code).second) << head;
        // A row with a short letter answers with it, so that the parser's messages can name it.
        EXPECT_EQ(row.Code, row.Short != 0 ? int(row.Short) : row.Code) << head;
        EXPECT_TRUE(row.Short != 0 || row.Code >= IndexOption) << head;
    }
}

// The parser takes each row it reads, in each of its forms, with its value or refusing its lack;
// -o it never sees, so there it is an unknown option.
TEST(OptionTable, TheParserTakesEveryRowItReads) {
    for (uint8_t program : {ViewerProgram, RenderProgram}) {
        const std::string name = CommandLineProgramName(program);
        for (const OptionRow& row : OptionTable) {
            for (bool longForm : {false, true}) {
                if ((longForm ? row.Long == nullptr : row.Short == 0))
                    continue;
                const std::string word = OptionWord(row, longForm);
                const std::string what = name + " " + word;
                if (row.Code == RendererOwnOption) {
                    ChildOutcome own = Parse({name, word, "x.png", "a"}, program);
                    EXPECT_EQ(own.ExitCode, 1) << what;
                    EXPECT_EQ(own.Errors.rfind(name + ": unknown option '" + word + "'\n", 0), 0u) << what;
                    continue;
                }
                std::vector<std::string> words = {name, word};
                if (row.Argument != nullptr)
                    words.push_back(row.Sample ? row.Sample : row.Value == FormatValue ? FormatNameTable[0].Name : "5");
                words.push_back("a");
                ChildOutcome taken = Parse(words, program);
                EXPECT_EQ(taken.Errors.find("unknown option"), std::string::npos) << what << ": " << taken.Errors;
                EXPECT_EQ(taken.Errors.find("needs a"), std::string::npos) << what << ": " << taken.Errors;
                if (!ProgramTakes(row, program)) {
                    EXPECT_EQ(taken.ExitCode, 1) << what;
                    EXPECT_NE(taken.Errors.find(word + " is refused"), std::string::npos) << what;
                } else if (row.Ends == 0) {
                    EXPECT_EQ(taken.ExitCode, GoOnCode) << what << ": " << taken.Errors;
                } else {
                    // Its help curview-render writes itself: the parser answers RenderHelpStatus.
                    const bool ownHelp = program == RenderProgram && row.Short == 'h';
                    EXPECT_EQ(taken.ExitCode, ownHelp ? RenderHelpStatus & 0xFF : 0) << what << ": " << taken.Errors;
                }
                if (row.Argument != nullptr) {
                    ChildOutcome bare = Parse({name, word}, program);
                    EXPECT_EQ(bare.ExitCode, 1) << what;
                    EXPECT_EQ(bare.Errors.rfind(name + ": option needs a value: '" + word + "'\n", 0), 0u) << what;
                } else if (longForm) {
                    ChildOutcome given = Parse({name, word + "=5", "a"}, program);
                    EXPECT_EQ(given.ExitCode, 1) << what;
                    EXPECT_EQ(given.Errors.rfind(name + ": unknown option '" + word + "'\n", 0), 0u) << what;
                }
            }
        }
    }
}
