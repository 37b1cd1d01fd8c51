// Tables of each kind give the screen that the native file of the same numbers
// gives: a quoted header, empty values, many columns, a date column beside
// number columns, tabs, runs of blanks, semicolons with decimal commas.
// Each pair is drawn on the headless screen and compared pixel for pixel.
#include <gtest/gtest.h>
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>
#include "app/app.h"
#include "input/table_reader.h"
#include "graph/graph.h"
#include "tests/app/screen_test_fixture.h"
#include "tests/support/screen_toolkit.h"
#include "tests/app/axes_look.h"
#include "tests/support/test_support.h"

namespace {

struct ScreenCase {
    const char* Name;      // what the case shows
    uint8_t Format;        // a TableFormat
    const char* Source;    // the table's name, which becomes its title
    const char* Table;     // the table
    const char* X;         // -x, or null
    const char* Y;         // -y, or null
    const char* Native;    // the same numbers in the native format, written by hand
    uint8_t PlotFormat;    // a PlotFormat
    uint8_t Grid;          // 1 with the grid on
};

void PrintTo(const ScreenCase& c, std::ostream* out) { *out << c.Name; }

const ScreenCase ScreenCases[] = {
    {"quoted header", CsvTable, "yearly.csv",
     "\"Year\",\"Sunspots\"\n1700,5\n1701,11\n1702,16\n1703,23\n1704,36\n1705,58\n", nullptr, nullptr,
     "yearly.csv\nYear\nSunspots\nSunspots\n6,0\n1700,5\n1701,11\n1702,16\n1703,23\n1704,36\n1705,58\n", Line, 0},
    {"empty values drawn as symbols", CsvTable, "weekly.csv", "week,cases\n1,10\n2,\n3,14\n4,\n5,12\n6,9\n",
     nullptr, nullptr, "weekly.csv\nweek\ncases\ncases\n4,0\n1,10\n3,14\n5,12\n6,9\n", Symbols, 1},
    {"rows with an empty X left out", CsvTable, "weekly.csv",
     "week,cases,tests\n1,10,100\n,11,110\n3,14,120\n4,12,130\n", nullptr, nullptr,
     "weekly.csv\nweek\n\ncases,tests\n3,0\n1,10,100\n3,14,120\n4,12,130\n", Both, 0},
    {"many columns", CsvTable, "quarterly.csv",
     "quarter,a,b,c,d,e,f,g,h,i,j,k,l,m\n"
     "1,1,2,3,4,5,6,7,8,9,10,11,12,13\n"
     "2,2,3,1,5,4,7,6,9,8,11,10,13,12\n"
     "3,3,1,2,6,7,5,8,9,7,12,13,11,10\n"
     "4,1,1,1,1,1,1,1,1,1,1,1,1,1\n",
     nullptr, nullptr,
     "quarterly.csv\nquarter\n\na,b,c,d,e,f\n4,0\n1,1,2,3,4,5,6\n2,2,3,1,5,4,7\n3,3,1,2,6,7,5\n4,1,1,1,1,1,1\n", Both,
     1},
    {"chosen columns of many", CsvTable, "quarterly.csv",
     "quarter,a,b,c,d,e,f,g,h\n1,1,2,3,4,5,6,7,8\n2,2,3,1,5,4,7,6,9\n3,3,1,2,6,7,5,8,9\n", "quarter", "h,2",
     "quarterly.csv\nquarter\n\nh,a\n3,0\n1,8,1\n2,9,2\n3,9,3\n", Line, 0},
    {"date column beside number columns, over the row number", CsvTable, "daily.csv",
     "date,temp,station,rain\n2012-01-31,3.5,Oslo,0\n2012-02-01,4,Oslo,1.5\n2012-02-02,-1,Oslo,0.5\n"
     "2012-02-03,2,Oslo,3\n",
     "0", nullptr, "daily.csv\n\n\ntemp,rain\n4,1\n3.5,0\n4,1.5\n-1,0.5\n2,3\n", Line, 0},
    {"date column beside number columns, one against the other", CsvTable, "daily.csv",
     "date,temp,station,rain\n2012-01-31,3.5,Oslo,0\n2012-02-01,4,Oslo,1.5\n2012-02-02,-1,Oslo,0.5\n", "temp",
     "rain", "daily.csv\ntemp\nrain\nrain\n3,0\n3.5,0\n4,1.5\n-1,0.5\n", Symbols, 0},
    {"tabs", TsvTable, "levels.tsv", "time\tnorth\tsouth\n0\t1.5\t2\n10\t1.75\t2.5\n20\t1.25\t3\n", nullptr,
     nullptr, "levels.tsv\ntime\n\nnorth,south\n3,0\n0,1.5,2\n10,1.75,2.5\n20,1.25,3\n", Line, 0},
    {"runs of blanks", WhitespaceTable, "levels.dat", "# t  v\n  0   1.5\n  1   2.5\n\n  2   0.5\n", nullptr, nullptr,
     "levels.dat\ncolumn 1\ncolumn 2\ncolumn 2\n3,0\n0,1.5\n1,2.5\n2,0.5\n", Both, 1},
    {"semicolons with decimal commas", CsvTable, "werte.csv", "Zeit;Wert\n0,5;1,25\n1,5;2,75\n2,5;0,5\n", nullptr,
     nullptr, "werte.csv\nZeit\nWert\nWert\n3,0\n0.5,1.25\n1.5,2.75\n2.5,0.5\n", Line, 0},
};

class TableScreenTest : public ::testing::TestWithParam<ScreenCase> {
protected:
    void TearDown() override {
        if (WindowTable != nullptr)
            ShutdownGraphics();
        ReleaseDataSet();
    }
    // The whole screen after start-up, in the case's plot format and grid.
    ScreenCopy Screen(const ScreenCase& c) {
        ViewerState.Format = c.PlotFormat;
        ViewerState.GridOn = c.Grid;
        InitSEGraphics("", 0, 0);
        RedrawScreen();
        ScreenCopy pixels = CopyScreen();
        ShutdownGraphics();
        ReleaseDataSet();
        return pixels;
    }
};

}  // namespace

TEST_P(TableScreenTest, DrawsTheScreenOfTheNativeFile) {
    const AxesLookForTest classic(ClassicAxes);  // the table is drawn with the data file's axes
    const ScreenCase& c = GetParam();
    LoadDataText(c.Native);
    ScreenCopy native = Screen(c);
    ResetViewerState();
    TableRequest request{c.Format, c.X, c.Y, c.Source, 0, 1};
    ASSERT_EQ(LoadTableText(c.Table, std::strlen(c.Table), &request), 0);
    ScreenCopy table = Screen(c);
    EXPECT_EQ(ScreenDifferences(table, native), "");
    // The screens compared are no blank ones.
    EXPECT_GT(std::count_if(native.begin(), native.end(), [](uint8_t p) { return p != 0; }), 1000);
}

INSTANTIATE_TEST_SUITE_P(Kinds, TableScreenTest, ::testing::ValuesIn(ScreenCases),
                         CaseNameOf<ScreenCase>);
