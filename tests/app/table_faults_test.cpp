// The faults of reading a table that would lose or misread its data, each a
// table of cases: a quote that is not closed, numbers whose thousands are
// grouped and each column's decimal mark, numbers beyond the float range; and
// a long-format table split by a column (--by). Each case is a table text, the
// columns asked for, the data set it gives (written out as text), its exit
// code and what it writes on standard error; and the grouped numbers, the
// float range and the decimal marks one by one.
#include <gtest/gtest.h>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>
#include "app/app.h"
#include "app/options.h"
#include "app/series_gaps.h"
#include "input/decimal_marks.h"
#include "input/field_classes.h"
#include "input/input_source.h"
#include "input/table_reader.h"
#include "longdata/long_table.h"
#include "tests/support/leak_check.h"
#include "tests/support/load_description.h"
#include "tests/support/run_in_child.h"
#include "tests/support/test_support.h"

namespace {

// ---- Records ------------------------------------------------------------

struct FaultCase {
    const char* Name;     // what the case shows
    uint8_t Format;       // a TableFormat
    std::string Text;     // the table
    const char* X;        // -x, or null
    const char* Y;        // -y, or null
    int Code;             // LoadTableText's result
    const char* Output;   // standard output: the data set as DescribeTable writes it, or the message
    const char* Errors;   // standard error
    const char* By = nullptr;  // --by, or null
};

// ---- Operations ---------------------------------------------------------

// The data set as text: a line for X and one for each series, its name first; a long table as its extremes.
std::string DescribeTable() { return DescribeDataSetValues(); }

// Loads a table named t.csv in a child: on success the child writes the data set, else it ends with the result.
ChildOutcome LoadInChild(const FaultCase& c) {
    TableRequest request{c.Format, c.X, c.Y, "t.csv"};
    request.By = c.By;
    return LoadTableTextInChild(request, c.Text, [&c] {
        std::string text;
        if (c.By)
            text = std::string("y title: ") + DataSet.YAxisTitle + "\nheld: " +
                   std::to_string(LongTableHeld() ? static_cast<long>(LongTable.RowCount) : 0L) + "\n";
        return text + DescribeTable();
    });
}

// rows rows of "i,V" after a header x,y: V is 1 but in row at, where it is value.
std::string RowsWith(int rows, int at, const char* value) {
    std::string text = "x,y\n";
    for (int i = 0; i < rows; ++i)
        text += std::to_string(i) + "," + (i == at ? std::string(value) : "1") + "\n";
    return text;
}

const FaultCase FaultCases[] = {
    // A quote that is not closed: the rows after it are read, and it is said.
    {"a quote never closed takes in no row", CsvTable, "x,y\n1,2\n2,\"3\n3,4\n4,5\n", nullptr, nullptr, 0,
     "x: 1 2 3 4\ny: 2 3 4 5\n",
     "curview: t.csv: line 3: a quote opens and is not closed; it would take in the 2 lines after it, so its field "
     "ends at its line's end\n"},
    {"the rest of its line is its field", CsvTable, "x,a,b\n1,2,3\n2,\"4,5\n3,6,7\n", nullptr, nullptr, 0,
     "x: 1 2 3\na: 2 _ 6\nb: 3 _ 7\n",
     "curview: t.csv: line 3: a quote opens and is not closed; it would take in the 1 line after it, so its field "
     "ends at its line's end\n"
     "curview: t.csv: 1 empty value drawn as a gap\n"
     "curview: t.csv: 1 value that is not a number drawn as a gap\n"},
    {"in the header", CsvTable, "x,\"y\n1,2\n3,4\n", nullptr, nullptr, 0, "x: 1 3\ny: 2 4\n",
     "curview: t.csv: line 1: a quote opens and is not closed; it would take in the 2 lines after it, so its field "
     "ends at its line's end\n"},
    {"lines are counted past comments and a preamble", CsvTable, "# made by hand\nx,y\n\n1,\"2\n# note\n3,4", nullptr,
     nullptr, 0, "x: 1 3\ny: 2 4\n",
     "curview: t.csv: line 4: a quote opens and is not closed; it would take in the 2 lines after it, so its field "
     "ends at its line's end\n"},
    {"CRLF line ends", CsvTable, "x,y\r\n1,\"2\r\n3,4\r\n", nullptr, nullptr, 0, "x: 1 3\ny: 2 4\n",
     "curview: t.csv: line 2: a quote opens and is not closed; it would take in the 1 line after it, so its field "
     "ends at its line's end\n"},
    {"a quote closed later, not as a field's, is no close", CsvTable, "x,y\n1,\"2\n3,4\n5,\"6\"\n7,8\n", nullptr,
     nullptr, 0, "x: 1 3 5 7\ny: 2 4 6 8\n",
     "curview: t.csv: line 2: a quote opens and is not closed; it would take in the 2 lines after it, so its field "
     "ends at its line's end\n"},
    {"several such quotes: the first said, the others counted", CsvTable, "x,y\n1,\"2\n3,4\n5,\"6\n7,8\n", nullptr,
     nullptr, 0, "x: 1 3 5 7\ny: 2 4 6 8\n",
     "curview: t.csv: line 2: a quote opens and is not closed; it would take in the 2 lines after it, so its field "
     "ends at its line's end (and 1 more such quote)\n"},
    {"one quote among many rows keeps every row after it", CsvTable, RowsWith(20000, 1, "\"1"), nullptr, nullptr, 0,
     "x: 0 19999\ny: 1 1\n",
     "curview: t.csv: line 3: a quote opens and is not closed; it would take in the 19998 lines after it, so its "
     "field ends at its line's end\n"},
    {"on the last line it takes in nothing and is not said", CsvTable, "x,y\n1,2\n3,\"4\n", nullptr, nullptr, 0,
     "x: 1 3\ny: 2 4\n", ""},
    {"a field over two lines whose quote closes stays one field", CsvTable,
     "x,note,y\n1,\"two\nlines\",2\n3,\"one\" ,4\n", nullptr, "y", 0, "x: 1 3\ny: 2 4\n", ""},
    {"a blank-separated table", WhitespaceTable, "x y\n1 \"2\n3 4\n", nullptr, nullptr, 0, "x: 1 3\ny: 2 4\n",
     "curview: t.csv: line 2: a quote opens and is not closed; it would take in the 1 line after it, so its field "
     "ends at its line's end\n"},

    // Thousands grouped, and each column's decimal mark in a table split at semicolons.
    {"quoted numbers with commas that group thousands", CsvTable,
     "x,y\n1,\"100,000\"\n2,\"1,234.5\"\n3,\"-2,000,000\"\n4,\" 12,345 \"\n", nullptr, nullptr, 0,
     "x: 1 2 3 4\ny: 100000 1234.5 -2e+06 12345\n", ""},
    {"a grouped column is drawn by default", CsvTable, "x,a,b\n1,\"1,000\",text\n2,\"2,000\",more\n", nullptr, nullptr,
     0, "x: 1 2\na: 1000 2000\n", ""},
    {"marks that do not group thousands are text", CsvTable,
     "x,y\n1,\"1,23\"\n2,\"1234,567\"\n3,\"12,3456\"\n4,\",123\"\n5,\"1,234.\"\n6,7\n", nullptr, "y", 0,
     "x: 1 2 3 4 5 6\ny: _ _ _ _ _ 7\n", "curview: t.csv: 5 values that are not numbers drawn as gaps\n"},
    {"grouped X", CsvTable, "x,y\n\"1,000\",1\n\"2,000\",2\n", nullptr, nullptr, 0, "x: 1000 2000\ny: 1 2\n", ""},
    {"tabs: grouped numbers without quotes", TsvTable, "x\ty\n1\t1,234\n2\t5,678.25\n", nullptr, nullptr, 0,
     "x: 1 2\ny: 1234 5678.25\n", ""},
    {"semicolons: a decimal comma column's dots group thousands", CsvTable, "x;v\n1;1.234,5\n2;2,5\n3;1.000\n",
     nullptr, nullptr, 0, "x: 1 2 3\nv: 1234.5 2.5 1000\n",
     "curview: t.csv: column \"v\": decimal comma, its dots group thousands\n"},
    {"semicolons: a decimal point column's commas group thousands", CsvTable, "x;v\n1;1,234.5\n2;2.5\n3;1,000\n",
     nullptr, nullptr, 0, "x: 1 2 3\nv: 1234.5 2.5 1000\n", ""},
    {"semicolons: each column decides for itself", CsvTable, "x;a;b\n1;2,5;2.5\n2;1.234,5;1,234.5\n3;1.000;1,000\n",
     nullptr, nullptr, 0, "x: 1 2 3\na: 2.5 1234.5 1000\nb: 2.5 1234.5 1000\n",
     "curview: t.csv: column \"a\": decimal comma, its dots group thousands\n"},
    {"semicolons: one comma before three digits alone is a decimal comma", CsvTable, "x;v\n1;1,234\n2;0,5\n", nullptr,
     nullptr, 0, "x: 1 2\nv: 1.234 0.5\n", ""},
    {"semicolons: one point before three digits alone is a decimal point", CsvTable, "x;v\n1;1.234\n2;0.5\n", nullptr,
     nullptr, 0, "x: 1 2\nv: 1.234 0.5\n", ""},
    {"semicolons: repeated dots group", CsvTable, "x;v\n1;1.234.567\n2;8\n", nullptr, nullptr, 0,
     "x: 1 2\nv: 1.23457e+06 8\n", "curview: t.csv: column \"v\": decimal comma, its dots group thousands\n"},
    {"semicolons: the X column too", CsvTable, "x;y\n1.000,5;1\n2.000,5;2\n", nullptr, nullptr, 0,
     "x: 1000.5 2000.5\ny: 1 2\n", "curview: t.csv: column \"x\": decimal comma, its dots group thousands\n"},
    {"semicolons: a column not drawn is not said", CsvTable, "x;v;w\n1;2;1.234,5\n2;3;2,5\n", nullptr, "v", 0,
     "x: 1 2\nv: 2 3\n", ""},
    {"semicolons: quoted", CsvTable, "x;v\n1;\"1.234,5\"\n2;\"2,5\"\n", nullptr, nullptr, 0, "x: 1 2\nv: 1234.5 2.5\n",
     "curview: t.csv: column \"v\": decimal comma, its dots group thousands\n"},

    // Numbers beyond the float range: gaps in Y, rows left out for X, and said.
    {"beyond the float range in Y: gaps", CsvTable, "x,y\n1,2\n2,1e39\n3,-4e40\n4,3e38\n5,1e999999999\n", nullptr,
     nullptr, 0, "x: 1 2 3 4 5\ny: 2 _ _ 3e+38 _\n",
     "curview: t.csv: 3 values beyond the float range drawn as gaps\n"},
    {"beyond the float range in X: the row left out", CsvTable, "x,y\n1,2\n1e39,3\n2,4\n-5e50,6\n", nullptr, nullptr,
     0, "x: 1 2\ny: 2 4\n", "curview: t.csv: 2 rows skipped because their X is beyond the float range\n"},
    {"beyond the float range and text X, each said", CsvTable, "x,y\n1,2\n1e39,3\nabc,5\n2,4\n", nullptr, nullptr,
     0, "x: 1 2\ny: 2 4\n",
     "curview: t.csv: 1 row skipped because its X is beyond the float range\n"
     "curview: t.csv: 1 row skipped because its X is not a number\n"},
    {"tiny numbers are the zero they round to", CsvTable, "x,y\n1,1e-50\n2,-1e-400\n3,0.0000e99999\n", nullptr,
     nullptr, 0, "x: 1 2 3\ny: 0 -0 0\n", ""},
    {"the edge of the float range", CsvTable,
     "x,y\n1,3.4028235e38\n2,3.4028236e38\n3,340282350000000000000000000000000000000\n",
     nullptr, nullptr, 0, "x: 1 2 3\ny: 3.40282e+38 _ 3.40282e+38\n",
     "curview: t.csv: 1 value beyond the float range drawn as a gap\n"},
    {"quoted, and with a decimal comma", CsvTable, "x;y\n1;\"1e39\"\n2;1,5e39\n3;1\n", nullptr, nullptr, 0,
     "x: 1 2 3\ny: _ _ 1\n", "curview: t.csv: 2 values beyond the float range drawn as gaps\n"},
    {"beyond the float range among plain rows read at once", CsvTable, RowsWith(40, 17, "2e39"), nullptr, nullptr, 0,
     "x: 0 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20 21 22 23 24 25 26 27 28 29 30 31 32 33 34 35 36 37 38 "
     "39\ny: 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 _ 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1\n",
     "curview: t.csv: 1 value beyond the float range drawn as a gap\n"},
    {"a header of huge numbers is no header", CsvTable, "1e39,2\n1,3\n", nullptr, nullptr, 0, "x: 1\ncolumn 2: 3\n",
     "curview: t.csv: 1 row skipped because its X is beyond the float range\n"},
};

// A long-format table of rows X values, each with the groups A and B, A first: A is X, B is -X.
std::string LongFormat(int rows) {
    std::string text = "t,g,v\n";
    for (int i = 0; i < rows; ++i)
        text += std::to_string(i) + ",A," + std::to_string(i) + "\n" + std::to_string(i) + ",B," +
                std::to_string(-i) + "\n";
    return text;
}

const FaultCase ByCases[] = {
    {"a series for each value", CsvTable, "date,symbol,price\n1,A,10\n1,B,20\n2,A,11\n2,B,21\n", nullptr, nullptr, 0,
     "y title: price\nheld: 0\nx: 1 2\nA: 10 11\nB: 20 21\n", "", "symbol"},
    {"over the union of the X, gaps where a value has no row", CsvTable, "t,g,v\n1,A,1\n2,B,2\n3,A,3\n", nullptr,
     nullptr, 0, "y title: v\nheld: 0\nx: 1 2 3\nA: 1 _ 3\nB: _ 2 _\n", "", "g"},
    {"X in order", CsvTable, "t,g,v\n3,A,1\n1,A,2\n2,B,3\n2.5,A,4\n", nullptr, nullptr, 0,
     "y title: v\nheld: 0\nx: 1 2 2.5 3\nA: 2 _ 4 1\nB: _ 3 _ _\n", "", "g"},
    {"quoted X in order", CsvTable, "t,g,v\n\"2\",A,1\n\"1\",A,2\n", nullptr, nullptr, 0,
     "y title: v\nheld: 0\nx: 1 2\nA: 2 1\n", "", "g"},
    {"X in order with the X column's decimal mark", CsvTable, "t;g;v\n2.5;A;1\n1.234;A;2\n", nullptr, nullptr, 0,
     "y title: v\nheld: 0\nx: 1.234 2.5\nA: 2 1\n", "", "g"},
    {"X in order past an empty X, which is left out", CsvTable, "t,g,v\n2,A,1\n,A,5\n1,A,2\n", nullptr, nullptr, 0,
     "y title: v\nheld: 0\nx: 1 2\nA: 2 1\n", "curview: t.csv: 1 row skipped because its X is not a number\n", "g"},
    {"X of text stays as it first appears", CsvTable, "t,g,v\nb,A,1\na,A,2\n", "t", nullptr, 4, "",
     "curview: t.csv: column \"t\", the X, holds text, not numbers or times; choose another with -x, or number the "
     "rows with -x 0\n", "g"},
    {"a table of one column has no X", CsvTable, "g\nA\n", nullptr, nullptr, 1, "",
     "curview: t.csv: --by \"g\" leaves no column for X\n", "g"},
    {"the first six values as they first appear, the others said", CsvTable,
     "t,g,v\n1,F,6\n1,E,5\n1,D,4\n1,C,3\n1,B,2\n1,A,1\n1,H,8\n1,G,7\n2,H,8\n", nullptr, nullptr, 0,
     "y title: v\nheld: 0\nx: 1\nF: 6\nE: 5\nD: 4\nC: 3\nB: 2\nA: 1\n",
     "curview: t.csv: --by \"g\": 2 more values (3 rows) left out, at most 6 are drawn: H, G\n", "g"},
    {"the value column by -y", CsvTable, "t,g,a,b\n1,A,1,10\n2,A,2,20\n", nullptr, "b", 0,
     "y title: b\nheld: 0\nx: 1 2\nA: 10 20\n", "", "g"},
    {"else the first number column, past text ones", CsvTable, "t,g,name,v\n1,A,x,5\n2,A,y,6\n", nullptr, nullptr, 0,
     "y title: v\nheld: 0\nx: 1 2\nA: 5 6\n", "", "g"},
    {"split by the first column: X is the second", CsvTable, "symbol,day,close\nA,1,5\nA,2,6\nB,1,7\n", nullptr,
     nullptr, 0, "y title: close\nheld: 0\nx: 1 2\nA: 5 6\nB: 7 _\n", "", "symbol"},
    {"by number, X by -x", CsvTable, "g,v,t\nA,5,2\nA,6,1\n", "t", "v", 0, "y title: v\nheld: 0\nx: 1 2\nA: 6 5\n",
     "", "1"},
    {"rows without a value, repeated rows and empty values, each said", CsvTable,
     "t,g,v\n1,A,1\n2,,2\n3,A,\n1,A,9\n4\n", nullptr, nullptr, 0, "y title: v\nheld: 0\nx: 1 3\nA: 1 _\n",
     "curview: t.csv: 2 rows left out: no value in column \"g\"\n"
     "curview: t.csv: 1 row left out: the same \"g\" has a row at that X already\n"
     "curview: t.csv: 1 empty value drawn as a gap\n", "g"},
    {"names with quotes and delimiters", CsvTable, "t,g,v\n1,\"a, \"\"b\"\"\",5\n1,\"2020\",\"6\"\n", nullptr,
     nullptr, 0, "y title: v\nheld: 0\nx: 1\na, \"b\": 5\n2020: 6\n", "", "g"},
    {"semicolons keep their decimal marks", CsvTable, "t;g;v\n1;A;2,5\n2;A;1.234,5\n1;B;3\n", nullptr, nullptr, 0,
     "y title: v\nheld: 0\nx: 1 2\nA: 2.5 1234.5\nB: 3 _\n",
     "curview: t.csv: column \"A\": decimal comma, its dots group thousands\n", "g"},
    {"split at blanks", WhitespaceTable, "t g v\n1 A 1\n1 \"B C\" 2\n", nullptr, nullptr, 0,
     "y title: v\nheld: 0\nx: 1\nA: 1\nB C: 2\n", "", "g"},
    {"a quote not closed is named at its line of the long table", CsvTable, "t,g,v\n1,A,1\n2,A,\"2\n3,A,3\n", nullptr,
     nullptr, 0, "y title: v\nheld: 0\nx: 1 2 3\nA: 1 2 3\n",
     "curview: t.csv: line 3: a quote opens and is not closed; it would take in the 1 line after it, so its field "
     "ends at its line's end\n", "g"},
    {"beyond 16000 X: the long table", CsvTable, LongFormat(16001), nullptr, nullptr, 0,
     "y title: v\nheld: 16001\nx: 0 16000\nA: 0 16000\nB: -16000 0\n", "", "g"},
    {"times as X, in time order", CsvTable,
     "date,g,v\n2020-01-02,A,1\n2020-01-01,A,2\n2020-01-01,B,3\n2020-01-03,B,4\n", nullptr, nullptr, 0, "y title: v\nheld: 0\nx: 0 86400 172800\nA: 2 1 _\nB: 3 _ 4\n", "", "g"},
    {"no such column", CsvTable, "t,g,v\n1,A,1\n", nullptr, nullptr, 1, "", "curview: t.csv: no column \"h\"\n", "h"},
    {"more than one value column", CsvTable, "t,g,a,b\n1,A,1,2\n", nullptr, "a,b", 1, "",
     "curview: t.csv: --by takes one value column with -y, not \"a,b\"\n", "g"},
    {"the column split by as X", CsvTable, "t,g,v\n1,A,1\n", "g", nullptr, 1, "",
     "curview: t.csv: --by \"g\" is the X column; choose the X with -x\n", "g"},
    {"row numbers as X", CsvTable, "t,g,v\n1,A,1\n", "0", nullptr, 1, "",
     "curview: t.csv: --by needs an X column; -x 0 numbers the rows, which a split table has not\n", "g"},
    {"no number column", CsvTable, "t,g,v\n1,A,x\n", nullptr, nullptr, 1, "",
     "curview: t.csv: no number column to split by \"g\"; choose the values with -y\n", "g"},
    {"a header alone", CsvTable, "t,g,v\n", nullptr, "v", 4, "Number of data points is 0\n", "", "g"},
    {"an empty text", CsvTable, "", nullptr, nullptr, 4, "Number of data points is 0\n", "", "g"},
};

void PrintTo(const FaultCase& c, std::ostream* out) { *out << c.Name; }

class TableFaultTest : public ::testing::TestWithParam<FaultCase> {};

// A grouped number and how it reads, or that it does not.
struct GroupedCase {
    const char* Text;
    char Group, Decimal;
    bool Reads;
    float Value;
};

// A number's text and whether it lies beyond the float range.
struct RangeCase {
    const char* Text;
    bool Beyond;
};

// The fields of one column of a table split at semicolons and the decimal mark they tell.
struct MarksCase {
    const char* Why;
    std::string Rows;   // the column's fields, one a line
    bool Comma;         // a decimal comma
    bool GroupedByDots; // its dots group thousands
};

}  // namespace

TEST_P(TableFaultTest, GivesItsDataSetAndSaysWhatItFound) {
    const FaultCase& c = GetParam();
    ChildOutcome child = LoadInChild(c);
    EXPECT_EQ(child.ExitCode, c.Code);
    EXPECT_EQ(child.Output, c.Output);
    EXPECT_EQ(child.Errors, c.Errors);
}

INSTANTIATE_TEST_SUITE_P(Cases, TableFaultTest, ::testing::ValuesIn(FaultCases),
                         CaseNameOf<FaultCase>);

INSTANTIATE_TEST_SUITE_P(By, TableFaultTest, ::testing::ValuesIn(ByCases),
                         CaseNameOf<FaultCase>);

TEST(SplitByOption, IsTakenRefusedWithFollowOrForANativeFileAndNamedInTheHelp) {
    struct LineCase {
        std::vector<std::string> Words;  // the command line after the program's name
        int Status;                      // ParseCommandLine's answer
        const char* Errors;              // what it writes on standard error, up to the usage line
        const char* By;                  // CommandLine.By after it, "(none)" when null
    };
    const LineCase cases[] = {
        {{"--by", "g", "t.csv"}, GoOnStatus, "", "g"},
        {{"--by=symbol", "-y", "close", "t.csv"}, GoOnStatus, "", "symbol"},
        {{"--by", "g", "--follow", "t.csv"}, 1,
         "curview: --by cannot be used with --follow: a split table is read whole, not followed; 'g'\n", "g"},
        {{"--follow", "--by", "g", "t.csv"}, 1,
         "curview: --by cannot be used with --follow: a split table is read whole, not followed; 'g'\n", "g"},
        {{"--by", "", "t.csv"}, 1, "curview: --by needs a column name or number: ''\n", "(none)"},
    };
    for (const LineCase& c : cases) {
        ChildOutcome child = RunInChild([&c] {
            std::vector<char*> argv = {const_cast<char*>("curview")};
            for (const std::string& word : c.Words)
                argv.push_back(const_cast<char*>(word.c_str()));
            argv.push_back(nullptr);
            const int status = ParseCommandLine(static_cast<int>(argv.size()) - 1, argv.data(), ViewerProgram);
            std::printf("%d %s", status, CommandLine.By ? CommandLine.By : "(none)");
            std::fflush(stdout);
            _exit(0);
        });
        EXPECT_EQ(child.Output, std::to_string(c.Status) + " " + c.By) << c.Words[0];
        EXPECT_EQ(child.Errors.substr(0, std::strlen(c.Errors)), c.Errors) << c.Words[0];
        if (c.Status == GoOnStatus) {
            EXPECT_EQ(child.Errors, "") << c.Words[0];
        }
    }
    InputRequest request{};
    request.By = "g";
    const std::string native = "T\nX\nY\nA\n1\n5\n";
    const InputResult result = LoadInputText(request, native.data(), native.size(), NativeFormat, "t.dat", true);
    EXPECT_EQ(result.Status, 1);
    EXPECT_EQ(result.Message, "curview: t.dat: --by splits a table, and this is read as a native data file; give -f "
                              "csv if it is a table\n");
    EXPECT_EQ(result.ToError, 1);
    EXPECT_NE(OptionHelpLines(ViewerProgram).find("--by COLUMN"), std::string::npos);
    EXPECT_NE(OptionHelpLines(RenderProgram).find("--by COLUMN"), std::string::npos);
}

TEST(GroupedNumbers, ReadOnlyAsThousandsAreGrouped) {
    const GroupedCase cases[] = {
        {"100,000", ',', '.', true, 100000.0f},   {"1,234.5", ',', '.', true, 1234.5f},
        {"-1,234", ',', '.', true, -1234.0f},      {"+12,345,678", ',', '.', true, 12345678.0f},
        {"1.234,5", '.', ',', true, 1234.5f},      {"999.999.999", '.', ',', true, 999999999.0f},
        {"1234", ',', '.', false, 0.0f},           {"1,23", ',', '.', false, 0.0f},
        {"1234,567", ',', '.', false, 0.0f},       {",123", ',', '.', false, 0.0f},
        {"1,234.", ',', '.', false, 0.0f},         {"1,234,5", ',', '.', false, 0.0f},
        {"1.234,5", ',', '.', false, 0.0f},        {"1,234e3", ',', '.', false, 0.0f},
        {"1,,234", ',', '.', false, 0.0f},         {"", ',', '.', false, 0.0f},
    };
    for (const GroupedCase& c : cases) {
        float value = -1.0f;
        const bool reads = ReadGroupedNumber(c.Text, c.Text + std::strlen(c.Text), c.Group, c.Decimal, &value);
        EXPECT_EQ(reads, c.Reads) << c.Text;
        EXPECT_EQ(value, reads ? c.Value : -1.0f) << c.Text << (reads ? "" : ": nothing written");
    }
}

TEST(FloatRange, BeyondIsTheMagnitudeAboveTheLargestFloat) {
    const RangeCase cases[] = {
        {"1e39", true},          {"-1e39", true},          {"3.4028236e38", true},   {"1e99999999999", true},
        {"0.00001e44", true},    {"340282360000000000000000000000000000000", true},
        {"3.4028235e38", false}, {"3e38", false},          {"1e-50", false},         {"0e999", false},
        {"0.0000", false},       {"-0.001e-400", false},   {"12", false},            {" 5e40 ", true},
    };
    for (const RangeCase& c : cases)
        EXPECT_EQ(BeyondFloatRange(c.Text, c.Text + std::strlen(c.Text)), c.Beyond) << c.Text;
}

TEST(DecimalMarks, EachColumnToldByWhatItsFieldsCanMean) {
    const MarksCase cases[] = {
        {"a comma before other than three digits", "2,5\n1\n", true, false},
        {"a point before other than three digits", "2.5\n1\n", false, false},
        {"both marks: the last is the decimal", "1.234,5\n", true, true},
        {"both marks the other way", "1,234.5\n", false, false},
        {"repeated commas group", "1,234,567\n", false, false},
        {"repeated dots group", "1.234.567\n", true, true},
        {"one comma before three digits alone: comma", "1,234\n", true, false},
        {"one point before three digits alone: point", "1.234\n", false, false},
        {"no marks at all: comma, as a table at semicolons has been read", "1\n2\n", true, false},
        {"the fields that tell outweigh", "1.234\n2,5\n3,25\n", true, true},
        {"as many each way: commas win", "2,5\n2.5\n", true, false},
        {"text, dates and signs tell nothing", "abc\n2020-01-02\n-2.5\n", false, false},
    };
    for (const MarksCase& c : cases) {
        std::string text = "0;" + c.Rows;
        for (size_t at = text.find('\n'); at != std::string::npos && at + 1 < text.size(); at = text.find('\n', at + 1))
            text.insert(at + 1, "0;");
        TableCursor cursor{text.data(), text.data() + text.size(), ';', {}, 0};
        SetDelimiter(&cursor, ';');
        const DecimalMarks marks = DecideDecimalMarks(cursor, nullptr, 2);
        ASSERT_EQ(marks.CommaColumns.size(), 2u) << c.Why;
        EXPECT_EQ(marks.CommaColumns[1], c.Comma ? 1 : 0) << c.Why;
        EXPECT_EQ(marks.GroupedByDots[1], c.GroupedByDots ? 1 : 0) << c.Why;
        EXPECT_EQ(marks.AnyGroupedByDots, c.GroupedByDots ? 1 : 0) << c.Why;
    }
}
