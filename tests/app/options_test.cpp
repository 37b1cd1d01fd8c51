// The command line's options: each option and its values, the refusals with
// their line and the usage line, where the options end (--, -, the file
// name), help and version and their lost writes, and the auto rule for file
// names.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>
#include <cstdio>
#include <string>
#include <vector>
#include "input/input_source.h"
#include "app/options.h"
#include "platform/standard_streams.h"
#include "tests/app/data_file_fixture.h"

namespace {

constexpr int GoOnCode = 77;  // the child's code when ParseCommandLine answered GoOnStatus

// Runs ParseCommandLine on the words in a child. The child writes what CommandLine holds on
// standard output, one field a line, and ends with the status, or GoOnCode to go on.
ChildOutcome Parse(std::vector<std::string> words, uint8_t program = ViewerProgram) {
    return RunInChild([&] {
        std::vector<char*> argv;
        for (std::string& word : words)
            argv.push_back(word.data());
        argv.push_back(nullptr);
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
    char text[1024];
    std::snprintf(text, sizeof text, "format %d\nx %s\ny %s\ntitle %s\nxlabel %s\nylabel %s\nfollow %d\nfile %s\nindex %d\n",
                  format, x, y, title, xlabel, ylabel, follow, file, index);
    return text;
}

}  // namespace

TEST(CommandLineOptions, EachOptionIsReadIntoTheRecord) {
    struct Case {
        std::vector<std::string> Words;
        std::string Expected;
    };
    const char* n = "(none)";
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
        std::string Line;
    };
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
            std::vector<char*> argv;
            for (std::string& word : words)
                argv.push_back(word.data());
            argv.push_back(nullptr);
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
    EXPECT_EQ(help.ExitCode, RenderHelpStatus & 0xFF);
    EXPECT_EQ(help.Output, "");
    ChildOutcome good = Parse({"curview-render", "-f", "csv", "-x", "2", "a", "F8"}, RenderProgram);
    EXPECT_EQ(good.ExitCode, GoOnCode);
    EXPECT_EQ(good.Output, Fields(CsvFormat, "2", "(none)", "(none)", "(none)", "(none)", 0, "a", 5));
}

TEST(CommandLineOptions, HelpAndVersionGoToStandardOutputWithStatusZero) {
    for (const char* word : {"-h", "--help", "--he"}) {
        ChildOutcome child = Parse({"curview", word});
        EXPECT_EQ(child.ExitCode, 0) << word;
        EXPECT_EQ(child.Output.rfind("Usage: curview [OPTION]... FILE\n", 0), 0u) << word;
        for (const char* option : {"--format", "-x COLUMN", "--index", "-y COLUMNS", "--title", "--xlabel",
                                   "--ylabel", "--follow", "--version"})
            EXPECT_NE(child.Output.find(option), std::string::npos) << option;
        EXPECT_EQ(child.Errors, "") << word;
    }
    for (const char* word : {"-V", "--version"}) {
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
                PrepareStandardStreams();  // as the program's main does first
                if (target == FullDevice) {
                    int full = open("/dev/full", O_WRONLY);
                    if (full < 0)
                        _exit(98);
                    dup2(full, 1);
                } else {
                    int ends[2];
                    if (pipe(ends) != 0)
                        _exit(98);
                    close(ends[0]);
                    dup2(ends[1], 1);
                }
                std::string program = "curview", option = word;
                char* argv[] = {program.data(), option.data(), nullptr};
                _exit(ParseCommandLine(2, argv, ViewerProgram));
            });
            std::string what = std::string(word) + (target == FullDevice ? " on /dev/full" : " on a closed pipe");
            EXPECT_EQ(child.ExitCode, 1) << what;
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
    EXPECT_STREQ(InputDisplayName("-"), "standard input");
    EXPECT_STREQ(InputDisplayName("a.csv"), "a.csv");
}
