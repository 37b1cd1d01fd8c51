// The table reader: a table of cases, each a table text and the columns asked
// for, with the data set it gives (written out as text), its exit code and
// what it writes on standard output and standard error; the native-file test
// both ways; running out of memory.
#include <gtest/gtest.h>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>
#include "app/app.h"
#include "app/series_gaps.h"
#include "input/table_reader.h"
#include "longdata/long_table.h"
#include "platform/far_heap.h"
#include "tests/app/data_file_fixture.h"
#include "tests/support/load_description.h"
#include "tests/support/test_support.h"
#include "tests/app/axes_look.h"

namespace {

// ---- Records ------------------------------------------------------------

struct TableCase {
    // Also becomes the test's name with punctuation turned into underscores, so two names must
    // differ in more than punctuation.
    const char* Name;     // what the case shows
    uint8_t Format;       // a TableFormat
    // A std::string because one case holds a zero byte. That case gives its length, 14, since a
    // plain literal would end at the zero, and it splits the literal so that \0 and the 5 after it
    // are not read as one octal escape.
    std::string Text;     // the table
    // Null takes the first column, or the row numbers when the table has a single column. "0" asks
    // for row numbers, counted from 0, while column numbers count from 1.
    const char* X;        // -x, or null
    // Items are split at commas, and order and repeats are kept: "3,a,3" gives column 3, then a,
    // then column 3 again. A trailing comma makes an empty item, which is refused.
    const char* Y;        // -y, or null
    // 0 for a load, 1 when the columns cannot be used, 4 when no row is left to draw. Running out
    // of memory, code 3, has its own test below.
    int Code;             // LoadTableText's result
    const char* Output;   // standard output: the data set as DescribeDataSet writes it, or the message
    // Not empty for refusals alone: a load that succeeds reports its gaps, skipped rows and left
    // out columns here.
    const char* Errors;   // standard error
};

// ---- Operations ---------------------------------------------------------

// The data set as text: the three titles, then a line for X and one for each series, its name first.
std::string DescribeDataSet() {
    return std::string("title: ") + DataSet.PlotTitle + "\nx title: " + DataSet.XAxisTitle +
           "\ny title: " + DataSet.YAxisTitle + "\n" + DescribeDataSetValues();
}

// Loads a table in a child: on success the child writes the data set and ends with 0, else with the result.
ChildOutcome LoadTableInChild(uint8_t format, const std::string& text, const char* x, const char* y,
                              uint8_t keepNewest = 0, long failRequest = 0, size_t lastRows = 0) {
    const TableRequest request{format, x, y, "t.csv", keepNewest, 0, lastRows};
    return LoadTableTextInChild(request, text, DescribeDataSet, failRequest);
}

// A headerless csv of rows rows: X the row index, Y twice it.
std::string ManyRows(int rows) {
    // ManyRows(16001) begins "0,0" and ends "16000,32000", so X tells which input row a point came
    // from and Y must be twice X.
    std::string text;
    for (int i = 0; i < rows; ++i)
        text += std::to_string(i) + "," + std::to_string(2 * i) + "\n";
    return text;
}

const TableCase TableCases[] = {
    // Records: quotes, delimiters, line ends, byte order mark, comments.
    {"header row and two series", CsvTable, "x,a,b\n1,2,3\n2,4,5\n", nullptr, nullptr, 0,
     "title: t.csv\nx title: x\ny title: \nx: 1 2\na: 2 4\nb: 3 5\n", ""},
    {"one series gives the Y title", CsvTable, "time,level\n0,1\n1,2\n", nullptr, nullptr, 0,
     "title: t.csv\nx title: time\ny title: level\nx: 0 1\nlevel: 1 2\n", ""},
    {"quoted header with a comma, a doubled quote and a line break", CsvTable,
     "\"year\",\"count, total\",\"say \"\"hi\"\"\",\"two\nlines\"\n1,2,3,4\n", nullptr, nullptr, 0,
     "title: t.csv\nx title: year\ny title: \nx: 1\ncount, total: 2\nsay \"hi\": 3\ntwo lines: 4\n", ""},
    {"quoted numbers and blanks before a quote", CsvTable, "x,y\n\"1\", \"2.5\"\n\" 3 \",4\n", nullptr, nullptr,
     0, "title: t.csv\nx title: x\ny title: y\nx: 1 3\ny: 2.5 4\n", ""},
    {"CRLF line ends", CsvTable, "x,y\r\n1,2\r\n3,4\r\n", nullptr, nullptr, 0,
     "title: t.csv\nx title: x\ny title: y\nx: 1 3\ny: 2 4\n", ""},
    {"byte order mark skipped", CsvTable, "\xEF\xBB\xBFx,y\n1,2\n", nullptr, nullptr, 0,
     "title: t.csv\nx title: x\ny title: y\nx: 1\ny: 2\n", ""},
    {"comment lines, empty lines and blank lines skipped", CsvTable, "# made by hand\n\nx,y\n# a note\n1,2\n  \n\n3,4\n",
     nullptr, nullptr, 0, "title: t.csv\nx title: x\ny title: y\nx: 1 3\ny: 2 4\n", ""},
    {"no final line feed", CsvTable, "x,y\n1,2", nullptr, nullptr, 0,
     "title: t.csv\nx title: x\ny title: y\nx: 1\ny: 2\n", ""},
    {"unterminated quote runs to the end", CsvTable, "x,y\n1,\"2", nullptr, nullptr, 0,
     "title: t.csv\nx title: x\ny title: y\nx: 1\ny: 2\n", ""},
    {"semicolons with decimal commas", CsvTable, "x;y\n1,5;2,25\n3;-0,5\n", nullptr, nullptr, 0,
     "title: t.csv\nx title: x\ny title: y\nx: 1.5 3\ny: 2.25 -0.5\n", ""},
    {"a decimal comma in quotes", CsvTable, "x;y\n1;\"2,5\"\n2;\" 3,75 \"\n", nullptr, nullptr, 0,
     "title: t.csv\nx title: x\ny title: y\nx: 1 2\ny: 2.5 3.75\n", ""},
    {"semicolons without a header", CsvTable, "1,5;2,5\n2,5;3\n", nullptr, nullptr, 0,
     "title: t.csv\nx title: column 1\ny title: column 2\nx: 1.5 2.5\ncolumn 2: 2.5 3\n", ""},
    {"commas stay the delimiter when they are not decimal commas", CsvTable, "a,b;c\n1,2\n", nullptr, nullptr, 0,
     "title: t.csv\nx title: a\ny title: b;c\nx: 1\nb;c: 2\n", ""},
    {"tabs", TsvTable, "x\tlevel one\tb\n1\t2\t3\n2\t\t5\n", nullptr, nullptr, 0,
     "title: t.csv\nx title: x\ny title: \nx: 1 2\nlevel one: 2 _\nb: 3 5\n",
     "curview: t.csv: 1 empty value drawn as a gap\n"},
    {"commas inside a tab-separated field", TsvTable, "x\ty\n1\t2,5\n", nullptr, "y", 0,
     "title: t.csv\nx title: x\ny title: y\nx: 1\ny: _\n",
     "curview: t.csv: 1 value that is not a number drawn as a gap\n"},
    {"runs of blanks and tabs", WhitespaceTable, "  x   y \t z\n 1  2\t\t3 \n\t4 5 6\n", nullptr, nullptr, 0,
     "title: t.csv\nx title: x\ny title: \nx: 1 4\ny: 2 5\nz: 3 6\n", ""},
    {"blank-separated quoted names", WhitespaceTable, "x \"water level\"\n1 2\n", nullptr, nullptr, 0,
     "title: t.csv\nx title: x\ny title: water level\nx: 1\nwater level: 2\n", ""},

    // Header row or none.
    {"no header: columns are numbered", CsvTable, "1,2,3\n4,5,6\n", nullptr, nullptr, 0,
     "title: t.csv\nx title: column 1\ny title: \nx: 1 4\ncolumn 2: 2 5\ncolumn 3: 3 6\n", ""},
    {"a first row with a gap is no header", CsvTable, "1,,3\n4,5,6\n", nullptr, nullptr, 0,
     "title: t.csv\nx title: column 1\ny title: \nx: 1 4\ncolumn 2: _ 5\ncolumn 3: 3 6\n",
     "curview: t.csv: 1 empty value drawn as a gap\n"},
    {"a first row with NA, nan and a lone minus is no header", CsvTable, "1,NA,nan,-\n2,3,4,5\n", nullptr, nullptr,
     0, "title: t.csv\nx title: column 1\ny title: \nx: 1 2\ncolumn 2: _ 3\ncolumn 3: _ 4\ncolumn 4: _ 5\n",
     "curview: t.csv: 3 empty values drawn as gaps\n"},
    {"a header name that is a number", CsvTable, "x,2010,2011\n1,2,3\n", nullptr, nullptr, 0,
     "title: t.csv\nx title: x\ny title: \nx: 1\n2010: 2\n2011: 3\n", ""},
    {"one column alone over its row numbers", CsvTable, "level\n5\n7\n6\n", nullptr, nullptr, 0,
     "title: t.csv\nx title: \ny title: level\nx: 0 1 2\nlevel: 5 7 6\n", ""},

    // Numbers and gaps.
    {"native number grammar with blanks around it", CsvTable, "x,y\n 1 ,  2.5e1\n.5,5.\n+2,1e39\n-3,-1E-2\n",
     nullptr, nullptr, 0, "title: t.csv\nx title: x\ny title: y\nx: 1 0.5 2 -3\ny: 25 5 _ -0.01\n",
     "curview: t.csv: 1 value beyond the float range drawn as a gap\n"},
    {"text after a number, nan, NA, inf and hex are gaps", CsvTable,
     "x,y\n1,12kg\n2,nan\n3,NA\n4,inf\n5,0x10\n6,-\n7,1e\n8,7\n", nullptr, "y", 0,
     "title: t.csv\nx title: x\ny title: y\nx: 1 2 3 4 5 6 7 8\ny: _ _ _ _ _ _ _ 7\n",
     "curview: t.csv: 3 empty values drawn as gaps\n"
     "curview: t.csv: 4 values that are not numbers drawn as gaps\n"},
    {"short rows have gaps, long rows lose their extra fields", CsvTable, "x,a,b\n1,2\n2,3,4,5,6\n", nullptr, nullptr,
     0, "title: t.csv\nx title: x\ny title: \nx: 1 2\na: 2 3\nb: _ 4\n",
     "curview: t.csv: 1 empty value drawn as a gap\n"},
    {"rows whose X is not a number are skipped", CsvTable, "x,y\n1,2\n,3\nn/a,4\n5,6\n", nullptr, nullptr, 0,
     "title: t.csv\nx title: x\ny title: y\nx: 1 5\ny: 2 6\n",
     "curview: t.csv: 2 rows skipped because their X is not a number\n"},
    {"a zero byte inside a field makes it no number", CsvTable, std::string("x,y\n1,2\0" "5\n2,3\n", 14), nullptr,
     nullptr, 0, "title: t.csv\nx title: x\ny title: y\nx: 1 2\ny: _ 3\n",
     "curview: t.csv: 1 value that is not a number drawn as a gap\n"},

    // Columns chosen by name and number.
    {"-x by name", CsvTable, "a,b,c\n1,2,3\n4,5,6\n", "b", nullptr, 0,
     "title: t.csv\nx title: b\ny title: \nx: 2 5\na: 1 4\nc: 3 6\n", ""},
    {"-x by number", CsvTable, "a,b,c\n1,2,3\n4,5,6\n", "3", nullptr, 0,
     "title: t.csv\nx title: c\ny title: \nx: 3 6\na: 1 4\nb: 2 5\n", ""},
    {"-x 0 is the row number", CsvTable, "a,b\n1,2\n4,5\n", "0", nullptr, 0,
     "title: t.csv\nx title: \ny title: \nx: 0 1\na: 1 4\nb: 2 5\n", ""},
    {"-y by names in the order given", CsvTable, "x,a,b,c\n1,2,3,4\n", nullptr, "c,a", 0,
     "title: t.csv\nx title: x\ny title: \nx: 1\nc: 4\na: 2\n", ""},
    {"-y by number and name mixed, one column twice", CsvTable, "x,a,b\n1,2,3\n", nullptr, "3,a,3", 0,
     "title: t.csv\nx title: x\ny title: \nx: 1\nb: 3\na: 2\nb: 3\n", ""},
    {"-y one column gives the Y title", CsvTable, "x,a,b\n1,2,3\n", nullptr, "b", 0,
     "title: t.csv\nx title: x\ny title: b\nx: 1\nb: 3\n", ""},
    {"-y names the columns of a table without header", WhitespaceTable, "1 2 3\n", nullptr, "column 3", 0,
     "title: t.csv\nx title: column 1\ny title: column 3\nx: 1\ncolumn 3: 3\n", ""},
    {"-y of a text column: all gaps", CsvTable, "x,name,v\n1,Bob,2\n2,Ann,3\n", nullptr, "name,v", 0,
     "title: t.csv\nx title: x\ny title: \nx: 1 2\nname: _ _\nv: 2 3\n",
     "curview: t.csv: 2 values that are not numbers drawn as gaps\n"},
    {"default Y: number columns only, dates and text left aside", CsvTable,
     "day,date,temp,station,rain\n1,2012-01-31,3.5,Oslo,0\n2,2012-02-01,4,Oslo,1.5\n", nullptr, nullptr, 0,
     "title: t.csv\nx title: day\ny title: \nx: 1 2\ntemp: 3.5 4\nrain: 0 1.5\n", ""},
    {"more than six number columns: the rest left out", CsvTable,
     "x,a,b,c,d,e,f,g,h\n1,2,3,4,5,6,7,8,9\n", nullptr, nullptr, 0,
     "title: t.csv\nx title: x\ny title: \nx: 1\na: 2\nb: 3\nc: 4\nd: 5\ne: 6\nf: 7\n",
     "curview: t.csv: 2 number columns left out, at most 6 are drawn: g, h\n"},
    {"date column beside number columns, X as row number", CsvTable,
     "date,temp\n2012/01/31,1\n2012/02/01,2\n", "0", nullptr, 0,
     "title: t.csv\nx title: \ny title: temp\nx: 0 1\ntemp: 1 2\n", ""},

    {"a header of quoted numbers over unquoted ones", CsvTable, "\"8336\",\"8337\"\n1,2\n2,3\n", nullptr, nullptr,
     0, "title: t.csv\nx title: 8336\ny title: 8337\nx: 1 2\n8337: 2 3\n", ""},
    {"every row of quoted numbers: no header", CsvTable, "\"1\",\"2\"\n\"2\",\"3\"\n", nullptr, nullptr, 0,
     "title: t.csv\nx title: column 1\ny title: column 2\nx: 1 2\ncolumn 2: 2 3\n", ""},

    // Refusals.
    {"-x of no such column", CsvTable, "a,b\n1,2\n", "c", nullptr, 1, "", "curview: t.csv: no column \"c\"\n"},
    {"-x beyond the last column", CsvTable, "a,b\n1,2\n", "3", nullptr, 1, "", "curview: t.csv: no column \"3\"\n"},
    {"-y of no such column", CsvTable, "a,b\n1,2\n", nullptr, "b,zz", 1, "",
     "curview: t.csv: no column \"zz\"\n"},
    {"-y with an empty item", CsvTable, "a,b\n1,2\n", nullptr, "b,", 1, "", "curview: t.csv: no column \"\"\n"},
    {"-y by a name several columns have", CsvTable, "a,a,b,a\n1,2,3,4\n", nullptr, "a", 1, "",
     "curview: t.csv: column name \"a\" names columns 1, 2 and 4; choose one by its number\n"},
    {"-x by a name two columns have", CsvTable, "t,v,t\n1,2,3\n", "t", nullptr, 1, "",
     "curview: t.csv: column name \"t\" names columns 1 and 3; choose one by its number\n"},
    {"-y by the number of a column whose name others have", CsvTable, "a,a\n1,2\n2,3\n", nullptr, "2", 0,
     "title: t.csv\nx title: a\ny title: a\nx: 1 2\na: 2 3\n", ""},
    {"-y of seven columns", CsvTable, "x,a\n1,2\n", nullptr, "a,a,a,a,a,a,2", 1, "",
     "curview: t.csv: too many Y columns: \"2\" would be the 7th, at most 6 can be drawn\n"},
    {"-y of a date column", CsvTable, "x,when\n1,2012-01-31T10:00:00\n2,2012-01-31T11:00:00\n", nullptr, "when", 1,
     "", "curview: t.csv: column \"when\" holds dates or times, which cannot be drawn\n"},
    // Times as X: seconds from the view's left edge (one time alone is widened by a second each way).
    {"-x of a date column reads its times", CsvTable, "x,when\n1,2012-01-31\n", "when", nullptr, 0,
     "title: t.csv\nx title: when\ny title: x\nx: 1\nx: 1\n", ""},
    {"a date column as the default X", CsvTable, "date,v\n2012-01-31,1\n2012-02-01,NA\n", nullptr, nullptr, 0,
     "title: t.csv\nx title: date\ny title: v\nx: 0 86400\nv: 1 _\n", "curview: t.csv: 1 empty value drawn as a gap\n"},
    {"times of day are a time column too", CsvTable, "t,v\n10:00,1\n10:30:15.5,2\n", nullptr, nullptr, 0,
     "title: t.csv\nx title: t\ny title: v\nx: 0 1815.5\nv: 1 2\n", ""},
    {"a column of more text than numbers is no number column", CsvTable, "x,a,b\n1,2,p\n2,3,q\n3,4,5\n", nullptr,
     nullptr, 0, "title: t.csv\nx title: x\ny title: a\nx: 1 2 3\na: 2 3 4\n", ""},
    {"a column whose first value is text is drawn when it holds more numbers", CsvTable,
     "x,a,b\n1,p,3\n2,4,5\n3,6,7\n", nullptr, nullptr, 0,
     "title: t.csv\nx title: x\ny title: \nx: 1 2 3\na: _ 4 6\nb: 3 5 7\n",
     "curview: t.csv: 1 value that is not a number drawn as a gap\n"},
    {"number columns that begin as text come before those that begin as numbers", CsvTable,
     "x,a,b,c,d,e,f,g,h,i,j\n1,p,p,p,p,p,p,1,2,3,4\n2,1,2,3,4,5,6,7,8,9,10\n3,1,2,3,4,5,6,7,8,9,10\n", nullptr,
     nullptr, 0,
     "title: t.csv\nx title: x\ny title: \nx: 1 2 3\na: _ 1 1\nb: _ 2 2\nc: _ 3 3\nd: _ 4 4\ne: _ 5 5\nf: _ 6 6\n",
     "curview: t.csv: 4 number columns left out, at most 6 are drawn: g, h, i, j\n"
     "curview: t.csv: 6 values that are not numbers drawn as gaps\n"},
    {"no number column besides X", CsvTable, "x,name\n1,Bob\n", nullptr, nullptr, 1, "",
     "curview: t.csv: no number column to draw; choose the Y columns with -y\n"},
    {"a header without rows", CsvTable, "x,y\n", nullptr, nullptr, 4, "Number of data points is 0\n", ""},
    {"an empty text", CsvTable, "", nullptr, nullptr, 4, "Number of data points is 0\n", ""},
    {"only comments", TsvTable, "# nothing\n\n", nullptr, nullptr, 4, "Number of data points is 0\n", ""},
    {"every X text: what it holds and what to type", CsvTable, "x,y\na,1\nb,2\n", nullptr, nullptr, 4, "",
     "curview: t.csv: column \"x\", the X, holds text, not numbers or times; choose another with -x, or number "
     "the rows with -x 0\n"},
    {"16001 rows: a long table, which the data set shows as its extremes", CsvTable, ManyRows(16001), nullptr,
     nullptr, 0, "title: t.csv\nx title: column 1\ny title: column 2\nx: 0 16000\ncolumn 2: 0 32000\n", ""},
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// TableCase. Failures then show the case's name instead of a dump of its bytes.
void PrintTo(const TableCase& c, std::ostream* out) { *out << c.Name; }

// Empty on purpose: it only ties the parameter type to the tests, which need no set-up.
class TableReaderTest : public ::testing::TestWithParam<TableCase> {};

}  // namespace

TEST_P(TableReaderTest, GivesItsDataSetOrItsMessage) {
    const TableCase& c = GetParam();
    // The arguments left at their defaults mean no refused memory request and no limit from
    // lastRows.
    ChildOutcome child = LoadTableInChild(c.Format, c.Text, c.X, c.Y);
    EXPECT_EQ(child.ExitCode, c.Code);
    EXPECT_EQ(child.Output, c.Output);
    EXPECT_EQ(child.Errors, c.Errors);
}

INSTANTIATE_TEST_SUITE_P(Cases, TableReaderTest, ::testing::ValuesIn(TableCases),
                         CaseNameOf<TableCase>);

// 16000 is the last count before a table becomes a long one; the table case of 16001 rows shows
// the other side of that edge.
TEST(TableReaderLimits, SixteenThousandRowsAreTaken) {
    ChildOutcome child = LoadTableInChild(CsvTable, ManyRows(16000), nullptr, nullptr);
    EXPECT_EQ(child.ExitCode, 0);
    EXPECT_EQ(child.Errors, "");
}

TEST(TableReaderLimits, LastRowsDropsTheOldestRows) {
    // Of rows 0 to 16002 the newest 16000 are kept, so 16003 - 16000 = 3 go, and the first row
    // left is X 3, Y 6.
    ChildOutcome child = LoadTableInChild(CsvTable, ManyRows(16003), nullptr, nullptr, 1, 0, 16000);
    ASSERT_EQ(child.ExitCode, 0);
    // rfind with start 0 can only match at the very beginning, so this tests the prefix without
    // comparing 16000 values.
    EXPECT_EQ(child.Output.rfind("title: t.csv\nx title: column 1\ny title: column 2\nx: 3 4 5 6 ", 0), 0u);
    // One search spans the end of the X line and the start of the series line, so it shows that X
    // runs to the last row and that Y lost the same three rows.
    EXPECT_NE(child.Output.find(" 16002\ncolumn 2: 6 8 10"), std::string::npos);
    EXPECT_EQ(child.Errors, "curview: t.csv: 3 oldest rows left out, --last keeps the newest 16000\n");
}

TEST(TableReaderLimits, KeepNewestKeepsEveryRow) {
    // keepNewest is 1 as in the test above but lastRows stays 0, and nothing is dropped. The long
    // table shows as its two extremes, X 0 and 16002 with Y 0 and 2 * 16002 = 32004.
    ChildOutcome child = LoadTableInChild(CsvTable, ManyRows(16003), nullptr, nullptr, 1);
    ASSERT_EQ(child.ExitCode, 0);
    EXPECT_EQ(child.Output, "title: t.csv\nx title: column 1\ny title: column 2\nx: 0 16002\ncolumn 2: 0 32004\n");
    EXPECT_EQ(child.Errors, "");
}

TEST(TableReaderLimits, RowNumbersOfKeptRowsCountFromTheFirstRow) {
    // One row of 16001 is dropped, and the row numbers start at 1, not 0: they are those of the
    // input, so a kept row does not change its X when older ones go.
    ChildOutcome child = LoadTableInChild(CsvTable, ManyRows(16001), "0", "2", 1, 0, 16000);
    ASSERT_EQ(child.ExitCode, 0);
    EXPECT_EQ(child.Output.rfind("title: t.csv\nx title: \ny title: column 2\nx: 1 2 3 ", 0), 0u);
}

TEST(TableReaderLimits, OutOfMemoryEndsAsTheLoaderEnds) {
    // Another memory request is refused in each round. The table has X and two series, and X with
    // one series takes two blocks in ALoadClearsThePreviousDataSet, so three rounds go with its
    // three arrays.
    for (long request = 1; request <= 3; ++request) {
        SCOPED_TRACE(request);
        ChildOutcome child = LoadTableInChild(CsvTable, "x,a,b\n1,2,3\n", nullptr, nullptr, 0, request);
        // The code and the message do not depend on how far the load had come.
        EXPECT_EQ(child.ExitCode, 3);
        EXPECT_EQ(child.Output, "Out of memory\n");
        EXPECT_EQ(child.Errors, "");
    }
}

TEST(TableReaderLimits, ALoadClearsThePreviousDataSet) {
    // This test loads in the test process itself, so a data set left in the globals must go before
    // the blocks are counted.
    ReleaseDataSet();
    const long blocks = FarHeapBlocksInUse();
    const char* text = "x,a,b\n1,2,3\n";
    // LastRows is not given, and aggregate initialization sets it to 0.
    TableRequest request{CsvTable, nullptr, nullptr, "first", 0, 0};
    ASSERT_EQ(LoadTableText(text, std::strlen(text), &request), 0);
    // Entry 1 is hidden by hand because the second table has one series and will not fill it; only
    // a reset of unused entries can make it visible again.
    DataSet.SeriesTable[1].Visible = 0;
    const char* second = "x,c\n5,6\n7,8\n";
    // The same request serves twice; only the name changes, and it must show up as the new title.
    request.SourceName = "second";
    ASSERT_EQ(LoadTableText(second, std::strlen(second), &request), 0);
    EXPECT_EQ(DataSet.SeriesCount, 1);
    EXPECT_EQ(DataSet.PointCount, 2);
    EXPECT_STREQ(DataSet.PlotTitle, "second");
    // Entry 1 held "b" after the first load, so an old name beyond SeriesCount would show here.
    EXPECT_STREQ(DataSet.SeriesTable[1].Name, "");
    EXPECT_EQ(DataSet.SeriesTable[1].Visible, 1);
    // Two blocks are the X values and the one series. A higher count would mean that the three
    // arrays of the first table were still held.
    EXPECT_EQ(FarHeapBlocksInUse(), blocks + 2);
    ReleaseDataSet();
    EXPECT_EQ(FarHeapBlocksInUse(), blocks);
}

TEST(TableReaderLimits, LongNamesAndTitlesAreCut) {
    // 150 characters are meant to be longer than both TitleSize and NameSize, so that both cuts
    // happen.
    std::string name(150, 'n');
    std::string text = "x," + name + "\n1,2\n";
    std::string source(150, 's');
    // The request keeps a pointer into source, so the string has to live until the load is done.
    TableRequest request{CsvTable, nullptr, nullptr, source.c_str(), 0, 0};
    ASSERT_EQ(LoadTableText(text.data(), text.size(), &request), 0);
    // The sizes include the closing zero, which leaves room for one character less.
    EXPECT_EQ(std::string(DataSet.PlotTitle), source.substr(0, TitleSize - 1));
    // The table has one series, so the same header name is stored twice and cut to two sizes: as
    // the Y title here and as the series name on the next line.
    EXPECT_EQ(std::string(DataSet.YAxisTitle), name.substr(0, TitleSize - 1));
    EXPECT_EQ(std::string(DataSet.SeriesTable[0].Name), name.substr(0, NameSize - 1));
    ReleaseDataSet();
}

TEST(TableReaderLimits, QuietLeavesOutTheReports) {
    ChildOutcome child = RunInChild([] {
        // Three things to report in one table: a seventh number column, an empty value under a,
        // and a row whose X is "z".
        const char* text = "x,a,b,c,d,e,f,g\n1,,3,4,5,6,7,8\nz,1,1,1,1,1,1,1\n";
        // The last 1 is the quiet flag; the second half of the test differs in this alone.
        TableRequest request{CsvTable, nullptr, nullptr, "t.csv", 0, 1};
        if (LoadTableText(text, std::strlen(text), &request) != 0)
            _exit(1);
        ReleaseDataSet();
    });
    EXPECT_EQ(child.ExitCode, 0);
    EXPECT_EQ(child.Errors, "");
    // The same table with reports on shows that the silence above came from the flag and not from
    // a table with nothing to say.
    ChildOutcome loud = RunInChild([] {
        const char* text = "x,a,b,c,d,e,f,g\n1,,3,4,5,6,7,8\nz,1,1,1,1,1,1,1\n";
        TableRequest request{CsvTable, nullptr, nullptr, "t.csv", 0, 0};
        if (LoadTableText(text, std::strlen(text), &request) != 0)
            _exit(1);
        ReleaseDataSet();
    });
    // The values of the "z" row are not looked at for gaps, so the count of empty values is 1.
    EXPECT_EQ(loud.Errors, "curview: t.csv: 1 number column left out, at most 6 are drawn: g\n"
                           "curview: t.csv: 1 row skipped because its X is not a number\n"
                           "curview: t.csv: 1 empty value drawn as a gap\n");
}

TEST(TableReaderLimits, ColumnsBeyondTheThousandthAreIgnoredAndSaidSo) {
    std::string header = "x";
    std::string row = "1";
    // Counting from 2, because x is column 1, makes the number in a name the column's own number:
    // c1000 is the 1000th column and holds 1000.
    for (int c = 2; c <= 1500; ++c) {
        header += ",c" + std::to_string(c);
        row += "," + std::to_string(c);
    }
    std::string text = header + "\n" + row + "\n";
    // The last column that is read, so this checks the edge itself. 1500 - 1000 = 500 columns are
    // reported as not read.
    ChildOutcome kept = LoadTableInChild(CsvTable, text, nullptr, "c1000");
    EXPECT_EQ(kept.ExitCode, 0);
    EXPECT_EQ(kept.Output, "title: t.csv\nx title: x\ny title: c1000\nx: 1\nc1000: 1000\n");
    EXPECT_EQ(kept.Errors, "curview: t.csv: 500 columns beyond the 1000th not read\n");
    // One column further the name is unknown, and the refusal stands alone without the report
    // about the 500 columns.
    ChildOutcome beyond = LoadTableInChild(CsvTable, text, nullptr, "c1001");
    EXPECT_EQ(beyond.ExitCode, 1);
    EXPECT_EQ(beyond.Errors, "curview: t.csv: no column \"c1001\"\n");
}

TEST(TableReaderExamples, LoadWithTheirReports) {
    struct Example {
        const char* Path;
        uint8_t Format;
        int16_t Points, Series;
        const char* Errors;
    };
    // The counts are points, then series without the X column.
    const Example examples[] = {
        {"examples/rainfall.csv", CsvTable, 15, 3, "curview: t.csv: 2 empty values drawn as gaps\n"},
        {"examples/tide.txt", WhitespaceTable, 18, 2, ""},
    };
    for (const Example& example : examples) {
        SCOPED_TRACE(example.Path);
        // Opened as binary so that the loader gets the file's bytes unchanged.
        std::ifstream in(SourcePath(example.Path), std::ios::binary);
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // A file that could not be opened gives an empty text, which would otherwise show up as a
        // puzzling load failure.
        ASSERT_FALSE(text.empty());
        // The examples must not be taken for native files, since they are tables.
        EXPECT_FALSE(LooksLikeNativeFile(text.data(), text.size()));
        ChildOutcome child = RunInChild([&] {
            TableRequest request{example.Format, nullptr, nullptr, "t.csv", 0, 0};
            if (LoadTableText(text.data(), text.size(), &request) != 0)
                _exit(1);
            // The data set lives in the child's memory, so its counts come back to the test as
            // text.
            std::printf("%d %d\n", DataSet.PointCount, DataSet.SeriesCount);
            ReleaseDataSet();
        });
        EXPECT_EQ(child.ExitCode, 0);
        EXPECT_EQ(child.Output, std::to_string(example.Points) + " " + std::to_string(example.Series) + "\n");
        EXPECT_EQ(child.Errors, example.Errors);
    }
}

TEST(TableReaderFullScale, GapsAreNotMeasured) {
    const AxesLookForTest classic(ClassicAxes);  // the full scale a data file of the same numbers has
    const char* text = "x,a\n0,2\n1,\n2,4\n3,x\n4,3\n";
    TableRequest request{CsvTable, nullptr, nullptr, "t", 0, 0};
    ASSERT_EQ(LoadTableText(text, std::strlen(text), &request), 0);
    EXPECT_FLOAT_EQ(ViewRange.SeriesYMin[0], 2.0f);
    EXPECT_FLOAT_EQ(ViewRange.SeriesYMax[0], 4.0f);
    EXPECT_FLOAT_EQ(ViewRange.FullYMin, 1.8f);
    EXPECT_FLOAT_EQ(ViewRange.FullYMax, 4.2f);
    EXPECT_FLOAT_EQ(ViewRange.FullXMax, 4.4f);
    ReleaseDataSet();
}

// ---- The native-file test ----------------------------------------------

struct NativeCase {
    const char* Name;
    // The size goes along with the text. In the case with byte 26 the literal is split after \x1a,
    // since a hex escape would take the 2 after it as one more digit.
    std::string Text;
    bool Native;
};

// The test compares the count on the fifth line with the data lines after it. In the csv with a
// header that line is "7,8" and one line follows, so it is no native file; in the last case it is
// "2,2" with two lines following, and a csv is taken for native. Blank lines do not count, and
// byte 26 ends the text, so the lines behind it do not count either. A count of 0 with no data
// agrees, while four lines have no count to check.
const NativeCase NativeCases[] = {
    {"native file with step", "T\nX\nY\na,b\n3,1\n1,2\n3,4\n5,6\n", true},
    {"native file with X on each line", "T\nX\nY\na\n2,0\n0,1\n1,2\n", true},
    {"native file with CRLF and empty lines", "T\r\nX\r\nY\r\na\r\n2,1\r\n1\r\n\r\n2\r\n", true},
    {"native file without a final line feed", "T\nX\nY\na\n2,1\n1\n2", true},
    {"native file ended by a byte 26", "T\nX\nY\na\n1,1\n1\n\x1a" "2\n3\n", true},
    {"count line of zero and no data", "T\nX\nY\na\n0,1\n", true},
    {"csv with a header row", "x,y\n1,2\n3,4\n5,6\n7,8\n9,10\n", false},
    {"count one short", "T\nX\nY\na\n3,1\n1\n2\n", false},
    {"count one over", "T\nX\nY\na\n1,1\n1\n2\n", false},
    {"four lines only", "T\nX\nY\na\n", false},
    {"empty", "", false},
    {"csv whose fifth line happens to count the rest", "x,y\n1,1\n2,2\n3,3\n2,2\n4,4\n5,5\n", true},
};

// Without this a failing case would be printed as raw bytes, as NativeCase has no output operator.
void PrintTo(const NativeCase& c, std::ostream* out) { *out << c.Name; }

class NativeFileTest : public ::testing::TestWithParam<NativeCase> {};

TEST_P(NativeFileTest, IsToldFromATable) {
    const NativeCase& c = GetParam();
    // Comparing with the expected flag lets one test body serve both answers.
    EXPECT_EQ(LooksLikeNativeFile(c.Text.data(), c.Text.size()), c.Native);
}

INSTANTIATE_TEST_SUITE_P(Cases, NativeFileTest, ::testing::ValuesIn(NativeCases),
                         CaseNameOf<NativeCase>);

// Differs from the "empty" case above, where the size is also 0 but data() of an empty string is
// not null.
TEST(NativeFile, NullTextIsNoNativeFile) { EXPECT_FALSE(LooksLikeNativeFile(nullptr, 0)); }

// Rows "x,2x" for x from high down to low, newest first as logs write them.
static std::string NewestFirstRows(int high, int low) {
    std::string text = "x,y\n";
    for (int x = high; x >= low; --x)
        text += std::to_string(x) + "," + std::to_string(2 * x) + "\n";
    return text;
}

TEST(TableNewestFirst, RowsWrittenNewestFirstAreHeldOldestFirst) {
    struct Case {
        const char* Why;
        int High;
        bool Long;  // more rows than the data set holds: a long table
    };
    const Case cases[] = {{"a short table", 9, false}, {"a long table", 20000, true}};
    for (const Case& c : cases) {
        const std::string text = NewestFirstRows(c.High, 0);
        TableRequest request{CsvTable, nullptr, nullptr, "t.csv", 0, 1};
        ASSERT_EQ(LoadTableText(text.data(), text.size(), &request), 0) << c.Why;
        EXPECT_EQ(TablePlan.Reversed, 1) << c.Why;
        EXPECT_EQ(LongTableHeld(), c.Long) << c.Why;
        const float* x = c.Long ? LongTable.X : DataSet.XValues;
        const float* y = c.Long ? LongTable.Values[0] : DataSet.SeriesTable[0].Values;
        const size_t rows = c.Long ? LongTable.RowCount : size_t(DataSet.PointCount);
        ASSERT_EQ(rows, size_t(c.High) + 1) << c.Why;
        for (size_t i = 0; i < rows; ++i) {
            ASSERT_EQ(x[i], float(i)) << c.Why << " row " << i;
            ASSERT_EQ(y[i], float(2 * i)) << c.Why << " row " << i;
        }
        if (c.Long) {
            EXPECT_EQ(LongTable.XOrdered, 1) << c.Why << ": drawn through the exact reduction";
        }
        // Lines after it cannot be appended to rows held the other way round: the text is read again.
        EXPECT_EQ(AppendTableLines("-1,-2\n", 6), TableNeedsReload) << c.Why;
        ReleaseLongTable();
        ReleaseDataSet();
    }
    // X that stays equal, or goes back and forth, is held as written.
    for (const char* text : {"x,y\n1,1\n1,2\n1,3\n", "x,y\n3,1\n1,2\n2,3\n"}) {
        TableRequest request{CsvTable, nullptr, nullptr, "t.csv", 0, 1};
        ASSERT_EQ(LoadTableText(text, std::strlen(text), &request), 0);
        EXPECT_EQ(TablePlan.Reversed, 0) << text;
        EXPECT_EQ(DataSet.SeriesTable[0].Values[0], 1.0f) << text;
        ReleaseDataSet();
    }
}
