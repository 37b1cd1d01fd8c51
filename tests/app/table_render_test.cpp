// Tables opened from the command line, end to end through curview-render run
// as its own process: each kind of table, with at most -x and -y, gives the
// picture of the same numbers written by hand in the native format; the
// auto rule both ways; the title options; and columns asked of a native file.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>
#include "tests/support/scratch_shell.h"

namespace {

// The PNG curview-render writes for the arguments, and its status. Every table is drawn with the
// data file's axes, so that it draws as the same numbers written natively.
std::string Render(const std::string& arguments, int* status) {
    std::string out = ScratchDir() + "/out.png";
    std::remove(out.c_str());
    ShellResult run = RunShell("$R --axes classic " + arguments + " -o out.png");
    *status = run.Status;
    return ReadScratchFile(out);
}

}  // namespace

TEST(TableRender, EachKindOfTableDrawsAsItsNumbersWrittenNatively) {
    struct Case {
        const char* Why;
        // The name works twice: its ending picks the separator when no -f is given, and the name
        // itself becomes the picture's title, so the first line of Native must repeat it.
        const char* Name;     // the table's file name
        const char* Table;    // its text
        const char* Options;  // before the name
        // Five lines come before the rows: title, X title, Y title, curve names, then the row
        // count and a second number. That number is 0 when each row begins with its X value, as in
        // "4,0" then "1990,812.5,1450"; with "3,1" the rows hold Y values only. The Y title is the
        // column's name when there is one Y column and stays empty when there are several.
        const char* Native;   // the same numbers in the native format
    };
    // Column numbers count from 1 over the whole table. In "-x 2 -y m,9,q" column 2 is a and
    // column 9 is h, so the first row of quarterly.csv becomes 1,13,8,1: a, then m, h and q in the
    // order asked, not the order of the table.
    const Case cases[] = {
        {"a quoted header row", "yearly.csv",
         "\"Year\",\"Rain (mm)\",\"Sun (h)\"\n1990,812.5,1450\n1991,640,1602\n1992,990.25,1388\n1993,701,1500\n", "",
         "yearly.csv\nYear\n\nRain (mm),Sun (h)\n4,0\n1990,812.5,1450\n1991,640,1602\n1992,990.25,1388\n1993,701,1500\n"},
        {"one Y column names the Y axis", "one.csv", "t,level\n0,1\n1,4\n2,9\n3,16\n", "",
         "one.csv\nt\nlevel\nlevel\n4,0\n0,1\n1,4\n2,9\n3,16\n"},
        {"many columns: the first six after X", "quarterly.csv",
         "q,a,b,c,d,e,f,g,h,i,j,k,l,m\n"
         "1,1,2,3,4,5,6,7,8,9,10,11,12,13\n2,2,3,4,5,6,7,8,9,10,11,12,13,14\n3,1,1,2,2,3,3,4,4,5,5,6,6,7\n",
         "", "quarterly.csv\nq\n\na,b,c,d,e,f\n3,0\n1,1,2,3,4,5,6\n2,2,3,4,5,6,7\n3,1,1,2,2,3,3\n"},
        {"many columns, chosen by name and number in their order", "quarterly.csv",
         "q,a,b,c,d,e,f,g,h,i,j,k,l,m\n"
         "1,1,2,3,4,5,6,7,8,9,10,11,12,13\n2,2,3,4,5,6,7,8,9,10,11,12,13,14\n3,1,1,2,2,3,3,4,4,5,5,6,6,7\n",
         "-x 2 -y m,9,q", "quarterly.csv\na\n\nm,h,q\n3,0\n1,13,8,1\n2,14,9,2\n1,7,4,3\n"},
        {"a date column and a text column beside number columns", "daily.csv",
         "day,date,station,level,flow\n1,2012-01-31,North,1.5,30\n2,2012-02-01,North,2.5,41\n3,2012-02-02,South,2,12\n",
         "", "daily.csv\nday\n\nlevel,flow\n3,0\n1,1.5,30\n2,2.5,41\n3,2,12\n"},
        {"the rows numbered for X", "daily.csv",
         "date,level\n2012-01-31,1.5\n2012-02-01,2.5\n2012-02-02,2\n", "--index",
         "daily.csv\n\nlevel\nlevel\n3,1\n1.5\n2.5\n2\n"},
        {"tabs", "weekly.tsv", "week\tsales\tcost\n1\t10\t4\n2\t12\t5\n3\t9\t6\n", "",
         "weekly.tsv\nweek\n\nsales,cost\n3,0\n1,10,4\n2,12,5\n3,9,6\n"},
        {"tabs under .tab", "weekly.TAB", "week\tsales\n1\t10\n2\t12\n3\t9\n", "",
         "weekly.TAB\nweek\nsales\nsales\n3,0\n1,10\n2,12\n3,9\n"},
        {"a table split by blanks", "runs.txt", "# runs\nx   y    z\n 1  2.5  3\n 2\t3.5  1\n 3  1    2\n", "-f table",
         "runs.txt\nx\n\ny,z\n3,0\n1,2.5,3\n2,3.5,1\n3,1,2\n"},
        {"no header row", "plain.csv", "1,5,7\n2,6,8\n3,4,9\n", "",
         "plain.csv\ncolumn 1\n\ncolumn 2,column 3\n3,0\n1,5,7\n2,6,8\n3,4,9\n"},
        {"a byte order mark, CRLF and comments", "dos.csv", "\xEF\xBB\xBFx,y\r\n# note\r\n1,2\r\n\r\n2,3\r\n3,1\r\n", "",
         "dos.csv\nx\ny\ny\n3,0\n1,2\n2,3\n3,1\n"},
        {"semicolons and decimal commas", "euro.csv", "x;y\n1;3,25\n2;4,5\n3;1,75\n", "",
         "euro.csv\nx\ny\ny\n3,0\n1,3.25\n2,4.5\n3,1.75\n"},
    };
    for (const Case& c : cases) {
        // Several cases share a file name, such as quarterly.csv and daily.csv, so the table is
        // written anew before each run.
        WriteScratch(c.Name, c.Table);
        WriteScratch("native.dat", c.Native);
        int tableStatus = 0, nativeStatus = 0;
        // Both runs get the same keys after the file, so the pictures are compared in the state
        // those keys lead to.
        std::string table = Render(std::string(c.Options) + " '" + c.Name + "' F8 F7", &tableStatus);
        std::string native = Render("native.dat F8 F7", &nativeStatus);
        EXPECT_EQ(tableStatus, 0) << c.Why;
        EXPECT_EQ(nativeStatus, 0) << c.Why;
        // Without this check two runs that both drew nothing would compare equal, empty string
        // against empty string.
        EXPECT_FALSE(table.empty()) << c.Why;
        // Comparing inside EXPECT_TRUE keeps a mismatch to the short message; EXPECT_EQ would
        // print the bytes of both PNG files.
        EXPECT_TRUE(table == native) << c.Why << ": the table's picture differs from the native file's";
    }
}

TEST(TableRender, StandardInputIsATableWhenTheFormatSaysSo) {
    WriteScratch("native.dat", "standard input\nx\n\ny,z\n3,0\n1,2,3\n2,3,1\n3,1,2\n");
    int status = 0;
    std::string native = Render("native.dat", &status);
    ASSERT_EQ(status, 0);
    struct Case {
        const char* Script;
    };
    const Case cases[] = {
        {"printf 'x,y,z\\n1,2,3\\n2,3,1\\n3,1,2\\n' | $R --axes classic -f csv - -o out.png"},
        {"printf 'x\\ty\\tz\\n1\\t2\\t3\\n2\\t3\\t1\\n3\\t1\\t2\\n' | $R --axes classic -f tsv - -o out.png"},
        {"printf 'x y z\\n1 2 3\\n2 3 1\\n3 1 2\\n' | $R --axes classic --format=table - -o out.png"},
        {"printf 'x,y,z\\n1,2,3\\n2,3,1\\n3,1,2\\n' | $R --axes classic -f csv --title 'standard input' /dev/stdin -o out.png"},
    };
    for (const Case& c : cases) {
        std::remove((ScratchDir() + "/out.png").c_str());
        ShellResult run = RunShell(c.Script);
        EXPECT_EQ(run.Status, 0) << c.Script << run.Error;
        EXPECT_TRUE(ReadScratchFile(ScratchDir() + "/out.png") == native) << c.Script;
    }
}

TEST(TableRender, TheAutoRuleBothWays) {
    // A native file named .csv stays native; a table named .csv is a table; so is a table under
    // another name, told by its content, unless -f says otherwise.
    const char* nativeText = "Pump\nTime\nBar\nIn,Out\n3,0.5\n1,2\n3,4\n5,1\n";
    const char* tableText = "t,In,Out\n0,1,2\n0.5,3,4\n1,5,1\n";
    WriteScratch("native.dat", nativeText);
    WriteScratch("named.csv", nativeText);
    WriteScratch("NAMED.CSV", nativeText);
    WriteScratch("table.csv", tableText);
    WriteScratch("table.dat", tableText);
    WriteScratch("table-native.dat", "table.csv\nt\n\nIn,Out\n3,0\n0,1,2\n0.5,3,4\n1,5,1\n");
    int status = 0;
    std::string native = Render("native.dat", &status);
    ASSERT_EQ(status, 0);
    std::string tableAsNative = Render("table-native.dat", &status);
    ASSERT_EQ(status, 0);
    EXPECT_TRUE(Render("named.csv", &status) == native);
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(Render("NAMED.CSV", &status) == native);
    EXPECT_TRUE(Render("table.csv", &status) == tableAsNative);
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(Render("-f csv --title table.csv table.dat", &status) == tableAsNative);
    EXPECT_EQ(status, 0);
    // Its content says it is a table whatever its name; -f native still reads it natively, where the
    // table's four rows are the header and its count line is missing.
    EXPECT_TRUE(Render("--title table.csv table.dat", &status) == tableAsNative);
    EXPECT_EQ(status, 0);
    ShellResult asNative = RunShell("$R -f native table.dat -o out.png");
    EXPECT_EQ(asNative.Status, 4);
    EXPECT_EQ(asNative.Out, "Number of data points is 0\n");
    EXPECT_EQ(asNative.Error, "");
}

TEST(TableRender, TheContentTellsTheFormatWhateverTheName) {
    // The same numbers as a native file, titled as the table is.
    struct Case {
        const char* Why;
        const char* Name;     // the table's file name
        const char* Table;    // its text
        const char* Options;  // before the name
    };
    const Case cases[] = {
        {"tabs under a .dat name", "levels.dat", "t\tIn\tOut\n0\t1\t2\n0.5\t3\t4\n1\t5\t1\n", ""},
        {"blanks under a .txt name", "levels.txt", "# comment\nt In Out\n0 1 2\n0.5 3 4\n1 5 1\n", ""},
        {"blanks under a .csv name", "levels.csv", "t  In  Out\n0  1  2\n0.5  3  4\n1  5  1\n", ""},
        {"a preamble with a semicolon", "levels.csv", "Levels; provisional\nt,In,Out\n0,1,2\n0.5,3,4\n1,5,1\n",
         ""},
        {"-d ; for a table the text would split at commas too", "levels.txt",
         "t;In;Out\n0;1;2\n0,5;3;4\n1;5;1\n", "-d ';'"},
        {"a trailing blank line", "levels.csv", "t,In,Out\n0,1,2\n0.5,3,4\n1,5,1\n\n\n", ""},
    };
    for (const Case& c : cases) {
        WriteScratch(c.Name, c.Table);
        WriteScratch("twin.dat", std::string(c.Name) + "\nt\n\nIn,Out\n3,0\n0,1,2\n0.5,3,4\n1,5,1\n");
        int twinStatus = 0, tableStatus = 0;
        std::string twin = Render("twin.dat", &twinStatus);
        std::string table = Render(std::string(c.Options) + " " + c.Name, &tableStatus);
        EXPECT_EQ(twinStatus, 0) << c.Why;
        EXPECT_EQ(tableStatus, 0) << c.Why;
        EXPECT_TRUE(!table.empty() && table == twin) << c.Why;
    }
    // A bad delimiter is refused as a bad option is.
    ShellResult bad = RunShell("$R -d x levels.csv -o out.png");
    EXPECT_EQ(bad.Status, 1);
    EXPECT_EQ(bad.Error.rfind("curview-render: -d takes , ; tab or space: 'x'\n", 0), 0u) << bad.Error;
}

TEST(TableRender, TitleOptionsOverwriteTheTitlesOfEitherFormat) {
    WriteScratch("native.dat", "File title\nFile X\nFile Y\nA,B\n3,1\n1,2\n3,4\n5,1\n");
    // The Y title stays "File Y" because no --ylabel is given: each option replaces its own title
    // and leaves the others alone.
    WriteScratch("expected.dat", "New title\nNew X\nFile Y\nA,B\n3,1\n1,2\n3,4\n5,1\n");
    WriteScratch("table.csv", "n,A,B\n0,1,2\n1,3,4\n2,5,1\n");
    // With two Y columns the table has no Y title of its own, so "New Y" can only come from
    // --ylabel.
    WriteScratch("expected-table.dat", "New title\nNew X\nNew Y\nA,B\n3,0\n0,1,2\n1,3,4\n2,5,1\n");
    std::string longTitle(150, 'L');
    WriteScratch("expected-long.dat", std::string(99, 'L') + "\nFile X\nFile Y\nA,B\n3,1\n1,2\n3,4\n5,1\n");
    int status = 0;
    std::string expected = Render("expected.dat", &status);
    EXPECT_TRUE(Render("--title 'New title' --xlabel 'New X' native.dat", &status) == expected);
    EXPECT_EQ(status, 0);
    std::string expectedTable = Render("expected-table.dat", &status);
    EXPECT_TRUE(Render("--title 'New title' --xlabel 'New X' --ylabel 'New Y' table.csv", &status) == expectedTable);
    EXPECT_EQ(status, 0);
    // A title longer than its room keeps its first 99 characters.
    std::string expectedLong = Render("expected-long.dat", &status);
    // The 150 letters hold no blanks, so the title needs no quotes in the shell command.
    EXPECT_TRUE(Render("--title " + longTitle + " native.dat", &status) == expectedLong);
    EXPECT_EQ(status, 0);
}

TEST(TableRender, ColumnsOfANativeFileAreRefused) {
    WriteScratch("native.dat", "T\nX\nY\nA\n2,1\n1\n2\n");
    // The .csv name does not make this a table: the native content decides under the auto rule,
    // and -f native in one case says it outright.
    WriteScratch("native.csv", "T\nX\nY\nA\n2,1\n1\n2\n");
    const char* usage = "Usage: curview-render [OPTION]... DATAFILE [KEY ...] -o OUT.png\n";
    struct Case {
        const char* Arguments;
        const char* Name;
    };
    const Case cases[] = {
        {"-x 1 native.dat", "native.dat"},
        {"-y 2 native.dat", "native.dat"},
        {"--index native.csv", "native.csv"},
        {"-f native -y 1 native.csv", "native.csv"},
        {"-x 2 -", "standard input"},
    };
    for (const Case& c : cases) {
        // Standard input is redirected for every case, but only the one whose file is "-" reads
        // it.
        ShellResult run = RunShell(std::string("$R ") + c.Arguments + " -o out.png < native.dat");
        EXPECT_EQ(run.Status, 1) << c.Arguments;
        EXPECT_EQ(run.Out, "") << c.Arguments;
        EXPECT_EQ(run.Error, std::string("curview-render: ") + c.Name +
                                 ": -x, --index and -y choose columns of a table; this input is read as a native "
                                 "data file\n" + usage)
            << c.Arguments;
    }
}

TEST(TableRender, TableRefusalsEndWithTheirCodes) {
    WriteScratch("t.csv", "x,y\n1,2\n2,3\n");
    WriteScratch("empty.csv", "x,y\n");
    const char* usage = "Usage: curview-render [OPTION]... DATAFILE [KEY ...] -o OUT.png\n";
    ShellResult noColumn = RunShell("$R -y nope t.csv -o out.png");
    EXPECT_EQ(noColumn.Status, 1);
    EXPECT_NE(noColumn.Error.find("nope"), std::string::npos) << noColumn.Error;
    // The usage text must be the very last thing written; the wording before it is left free
    // except that it names the missing column.
    EXPECT_EQ(noColumn.Error.substr(noColumn.Error.size() - std::string(usage).size()), usage);
    // A header with no rows under it counts as zero points and ends as an empty native file does.
    ShellResult empty = RunShell("$R empty.csv -o out.png");
    EXPECT_EQ(empty.Status, 4);
    EXPECT_EQ(empty.Out, "Number of data points is 0\n");
    std::string many = "x,y\n";
    // The loop runs from 0 to 16000, which makes 16001 rows, one more than 16000.
    for (int i = 0; i < 16001; ++i)
        many += std::to_string(i) + ",1\n";
    WriteScratch("many.csv", many);
    // A table has no 16000-point cap.
    ShellResult many16001 = RunShell("$R many.csv -o out.png");
    EXPECT_EQ(many16001.Status, 0);
    EXPECT_EQ(many16001.Out, "");
}

TEST(RenderOptions, OptionsStandBeforeTheFileAndABadOneDrawsNothing) {
    WriteScratch("t.csv", "x,y\n1,2\n2,3\n");
    struct Case {
        const char* Arguments;
        int Status;
        const char* ErrorStart;  // the first line on standard error, or "" for none
    };
    const Case cases[] = {
        {"--follow t.csv -o out.png", 1, "curview-render: --follow is refused"},
        {"--bogus t.csv -o out.png", 1, "curview-render: unknown option '--bogus'"},
        {"-f json t.csv -o out.png", 1, "curview-render: unknown format"},
        {"-o out.png -x", 1, "curview-render: option needs a value: '-x'"},
        {"-y nope t.csv -o out.png", 1, "curview: t.csv: no column"},
    };
    for (const Case& c : cases) {
        std::remove((ScratchDir() + "/out.png").c_str());
        ShellResult run = RunShell(std::string("$R ") + c.Arguments);
        EXPECT_EQ(run.Status, c.Status) << c.Arguments;
        EXPECT_EQ(run.Error.rfind(c.ErrorStart, 0), 0u) << c.Arguments << ": " << run.Error;
        EXPECT_NE(run.Error.find("Usage: curview-render [OPTION]... DATAFILE [KEY ...] -o OUT.png\n"), std::string::npos)
            << c.Arguments;
        EXPECT_EQ(ReadScratchFile(ScratchDir() + "/out.png"), "") << c.Arguments << ": something was drawn";
    }
    // -o may stand among the options; keys after the file stay keys even when they look like options.
    int status = 0;
    std::string plain = Render("t.csv F8", &status);
    ASSERT_EQ(status, 0);
    ShellResult before = RunShell("$R -o out.png --axes classic -f csv t.csv F8");
    EXPECT_EQ(before.Status, 0);
    EXPECT_TRUE(ReadScratchFile(ScratchDir() + "/out.png") == plain);
    ShellResult typed = RunShell("$R t.csv F10 -1 Enter -f -o out.png");
    EXPECT_EQ(typed.Status, 0) << typed.Error;
}

TEST(RenderOptions, HelpAndVersion) {
    // Help needs neither a data file nor -o, and it is honoured after another option.
    ShellResult late = RunShell("$R -f csv -h");
    EXPECT_EQ(late.Status, 0);
    // The first line of the help lacks the "[OPTION]..." of the usage line printed with errors, so
    // the two texts can't share one constant.
    EXPECT_EQ(late.Out.rfind("Usage: curview-render DATAFILE [KEY ...] -o OUT.png\n", 0), 0u);
    EXPECT_NE(late.Out.find("--follow is"), std::string::npos);
    ShellResult version = RunShell("$R -V");
    EXPECT_EQ(version.Status, 0);
    EXPECT_EQ(version.Out, std::string("curview-render ") + CURVIEW_TEST_VERSION + "\n");
    // /dev/full opens normally and fails each write with "no space left", so help that could not
    // be written must end with status 1 and not pass for success.
    ShellResult full = RunShell("$R -f csv -h > /dev/full");
    EXPECT_EQ(full.Status, 1);
    EXPECT_EQ(full.Error, "curview-render: write error: No space left on device\n");
}
