// Reading a table in pieces side by side gives what reading it in one piece
// gives: random tables of every kind of field (numbers in each form the
// number grammar takes, missing values, text, dates and times, quotes, CR LF
// and lone CR line ends, short and long rows, comment and blank lines, a
// header row or none, each delimiter) read split into pieces and whole,
// compared value by value and message by message; a piece whose memory is
// refused; a process that may run on one core only.
#include <gtest/gtest.h>
#include <sched.h>
#include <unistd.h>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>
#include "app/app.h"
#include "longdata/long_table.h"
#include "input/table_reader.h"
#include "tests/support/load_description.h"
#include "tests/support/run_in_child.h"

namespace {

// ---- Constants ----------------------------------------------------------

constexpr int RandomTables = 400;        // random tables compared
constexpr int RandomLongTables = 4;      // of them, tables of more than 16000 rows
constexpr size_t WholeText = 1;          // pieces of a reading in one piece

// ---- Records ------------------------------------------------------------

// A small random generator of its own, so that every run sees the same tables.
struct TableRandom {
    uint64_t State;  // the generator's state, the seed
};

// A table to read and the request to read it with.
struct RandomTable {
    std::string Text;        // the table
    uint8_t Format;          // a TableFormat
    std::string X;           // -x, empty for none
    std::string Y;           // -y, empty for none
    size_t LastRows;         // --last, 0
};

// ---- Operations ---------------------------------------------------------

// The next 32 random bits.
uint32_t NextBits(TableRandom* random) {
    random->State = random->State * 6364136223846793005ull + 1442695040888963407ull;
    return static_cast<uint32_t>(random->State >> 33);
}

// A random whole number from 0 to n - 1.
int Below(TableRandom* random, int n) { return static_cast<int>(NextBits(random) % static_cast<uint32_t>(n)); }

// digits random decimal digits.
std::string Digits(TableRandom* random, int digits) {
    std::string text;
    for (int i = 0; i < digits; ++i)
        text += static_cast<char>('0' + Below(random, 10));
    return text;
}

// A number in one of the forms the grammar reads, or a prefix of one, or a near miss.
std::string RandomNumber(TableRandom* random, char delimiter) {
    const std::string sign = Below(random, 4) == 0 ? "-" : (Below(random, 20) == 0 ? "+" : "");
    switch (Below(random, 16)) {
    case 0: return sign + Digits(random, 1 + Below(random, 3)) + "." + Digits(random, Below(random, 4));
    case 1: return sign + "." + Digits(random, 1 + Below(random, 3));
    case 2: return sign + Digits(random, 1) + "e" + (Below(random, 2) ? "-" : "+") + Digits(random, 1 + Below(random, 2));
    case 3: return sign + Digits(random, 2) + "E" + Digits(random, 1);
    case 4: return sign + Digits(random, 1) + (Below(random, 2) ? "e" : "e+");  // an exponent left unfinished
    case 5: return sign + "4e39";                                                // too large for a float
    case 6: return sign + "3.5e-50";                                             // too small for one
    case 7: return " " + sign + Digits(random, 2) + (Below(random, 2) ? " " : "");
    case 8: return sign + Digits(random, 3) + "." + Digits(random, 6);
    case 9: return sign + Digits(random, 12) + "." + Digits(random, 12) + "e-7";
    case 10: return delimiter == ';' ? sign + Digits(random, 1) + "," + Digits(random, 2) : sign + Digits(random, 4);
    case 11: return sign + "0x1F";
    case 12: return sign + Digits(random, 2) + "abc";
    default: return sign + Digits(random, 1 + Below(random, 5));
    }
}

// A field of any kind; quotes only when quoted.
std::string RandomField(TableRandom* random, char delimiter, bool quotes) {
    const int kind = Below(random, 40);
    if (kind < 26)
        return RandomNumber(random, delimiter);
    switch (kind) {
    case 26: return "";
    case 27: return "NA";
    case 28: return "nan";
    case 29: return "-";
    case 30: return "text";
    case 31: return "inf";
    case 32: return "2012-01-3" + Digits(random, 1);
    case 33: return "10:" + Digits(random, 2) + ":00.5";
    case 34: return "2012/01/31 10:00";
    case 35: return "#hash";
    default:
        if (!quotes)
            return Digits(random, 2);
        switch (kind) {
        case 36: return "\"" + RandomNumber(random, delimiter) + "\"";
        case 37: return std::string("\"a") + (delimiter ? delimiter : ' ') + "b\"";
        case 38: return "\"say \"\"hi\"\"\"";
        default: return "\"two\nlines\"";
        }
    }
}

// A random table of rows rows and the request to read it with; a long one has a record on each line feed
// and X the row number, so that it stays a long table.
RandomTable MakeRandomTable(TableRandom* random, size_t rows, bool longTable) {
    RandomTable table{};
    const int kind = Below(random, 5);
    table.Format = kind == 3 ? TsvTable : (kind == 4 ? WhitespaceTable : CsvTable);
    const char delimiter = kind == 1 ? ';' : (kind == 3 ? '\t' : (kind == 4 ? ' ' : ','));
    const bool quotes = Below(random, 4) == 0;
    const int columns = 1 + Below(random, 9);
    const char* lineEnds[] = {"\n", "\n", "\n", "\r\n", "\r"};
    const std::string lineEnd = lineEnds[Below(random, longTable ? 4 : 5)];
    if (Below(random, 10) == 0)
        table.Text += "\xEF\xBB\xBF";
    if (Below(random, 5) == 0)
        table.Text += "# made up" + lineEnd;
    if (Below(random, 3) != 0) {
        for (int c = 0; c < columns; ++c)
            table.Text += (c ? std::string(1, delimiter) : std::string()) + "col" + std::to_string(c + 1);
        table.Text += lineEnd;
    }
    for (size_t r = 0; r < rows; ++r) {
        const int line = Below(random, 60);
        if (line == 0) {
            table.Text += lineEnd;
            continue;
        }
        if (line == 1) {
            table.Text += "# a comment" + lineEnd;
            continue;
        }
        int fields = columns;
        if (line == 2)
            fields = Below(random, columns + 1);  // a short row
        else if (line == 3)
            fields = columns + 1 + Below(random, 3);  // a long row
        for (int c = 0; c < fields; ++c) {
            if (c)
                table.Text += delimiter;
            table.Text += Below(random, 3) == 0 || c == 0 ? RandomNumber(random, delimiter)
                                                          : RandomField(random, delimiter, quotes);
        }
        table.Text += lineEnd;
    }
    if (Below(random, 8) == 0 && !table.Text.empty())
        table.Text.pop_back();  // no line end after the last row
    switch (Below(random, 6)) {
    case 0: table.X = "0"; break;
    case 1: table.X = std::to_string(1 + Below(random, columns)); break;
    case 2: table.X = "col2"; break;
    default: break;
    }
    if (Below(random, 4) == 0) {
        const int count = 1 + Below(random, 3);
        for (int k = 0; k < count; ++k)
            table.Y += (k ? "," : "") + std::to_string(1 + Below(random, columns));
    }
    if (longTable)
        table.X = "0";
    else if (Below(random, 8) == 0)
        table.LastRows = 1 + static_cast<size_t>(Below(random, static_cast<int>(rows) + 2));
    return table;
}

// The first line where two descriptions differ, both ways; empty when they are the same.
std::string FirstDifference(const std::string& a, const std::string& b) {
    if (a == b)
        return "";
    size_t at = 0;
    while (at < a.size() && at < b.size() && a[at] == b[at])
        ++at;
    const size_t line = a.rfind('\n', at) == std::string::npos ? 0 : a.rfind('\n', at) + 1;
    return "first difference:\n" + a.substr(line, at - line + 80) + "\nagainst\n" + b.substr(line, at - line + 80);
}

// Reads table in a child with the text split into at most pieces pieces (one piece at least every byte):
// its exit code, its messages and, when it loaded, the data set as text.
std::string ReadInPieces(const RandomTable& table, size_t pieces, size_t failingPiece = 0) {
    ChildOutcome child = RunInChild([&] {
        TablePieces.PieceBytesMin = 1;
        TablePieces.Pieces = pieces;
        TablePieces.FailingPiece = failingPiece;
        TableRequest request{table.Format, table.X.empty() ? nullptr : table.X.c_str(),
                             table.Y.empty() ? nullptr : table.Y.c_str(), "r.csv", 0, 0, table.LastRows};
        const int code = LoadTableText(table.Text.data(), table.Text.size(), &request);
        if (code == 0)
            std::fputs(DescribeLoad({.YTitle = true, .Ordered = true}).c_str(), stdout);
        std::fflush(stdout);
        _exit(code);
    });
    return "code " + std::to_string(child.ExitCode) + "\n" + child.Output + "errors:\n" + child.Errors;
}

// A table of rows rows of numbers, a gap now and then and a row skipped for its X now and then.
RandomTable NumberTable(size_t rows) {
    TableRandom random{99};
    RandomTable table{"x,a,b,c\n", CsvTable, "", "", 0};
    for (size_t i = 0; i < rows; ++i) {
        table.Text += (i % 5000 == 17 ? std::string("x") : std::to_string(i)) + "," + RandomNumber(&random, ',') +
                      "," + (i % 333 == 0 ? std::string("NA") : Digits(&random, 3)) + "," + Digits(&random, 4) + "\n";
    }
    return table;
}

}  // namespace

// Random tables, and a few of more than 16000 rows, read in 2 to 9 pieces and in one piece: the same
// exit code, messages, titles, names and values to the bit.
TEST(TablePieces, ReadingInPiecesGivesWhatReadingWholeGives) {
    TableRandom random{20261220};
    for (int t = 0; t < RandomTables; ++t) {
        const bool longTable = t < RandomLongTables;
        const size_t rows = longTable ? 17000 + static_cast<size_t>(Below(&random, 3000))
                                      : static_cast<size_t>(Below(&random, 4) == 0 ? Below(&random, 3) : Below(&random, 300));
        const RandomTable table = MakeRandomTable(&random, rows, longTable);
        const size_t pieces = 2 + static_cast<size_t>(Below(&random, 8));
        SCOPED_TRACE("table " + std::to_string(t) + " in " + std::to_string(pieces) + " pieces, -x '" + table.X +
                     "' -y '" + table.Y + "' --last " + std::to_string(table.LastRows) + ":\n" +
                     table.Text.substr(0, 2000));
        const std::string whole = ReadInPieces(table, WholeText);
        const std::string inPieces = ReadInPieces(table, pieces);
        EXPECT_TRUE(inPieces == whole) << FirstDifference(inPieces, whole);
        if (longTable) {
            EXPECT_NE(whole.find("long rows"), std::string::npos) << whole.substr(0, 200);
        }
    }
}

// A piece whose memory is refused ends the load as the loader ends it: "Out of memory", code 3,
// whichever piece it is.
TEST(TablePieces, APieceWithoutMemoryEndsAsTheLoaderEnds) {
    const RandomTable table = NumberTable(20000);
    for (size_t failing = 1; failing <= 4; ++failing) {
        SCOPED_TRACE(failing);
        EXPECT_EQ(ReadInPieces(table, 4, failing), "code 3\nOut of memory\nerrors:\n");
    }
    EXPECT_EQ(ReadInPieces(table, WholeText, 1), "code 3\nOut of memory\nerrors:\n");
}

// A process that may run on one core only reads a table of many megabytes as it is read in one piece
// on any machine, and as in pieces side by side on that one core.
TEST(TablePieces, OneCoreReadsAsManyDo) {
    const RandomTable table = NumberTable(400000);
    ASSERT_GT(table.Text.size(), TablePieceSettings{}.PieceBytesMin);
    const std::string whole = ReadInPieces(table, WholeText);
    ASSERT_NE(whole.find("long rows 399920"), std::string::npos) << whole;
    auto onOneCore = [&](size_t pieces) {
        ChildOutcome child = RunInChild([&] {
            cpu_set_t set;
            CPU_ZERO(&set);
            if (sched_getaffinity(0, sizeof set, &set) != 0)
                _exit(90);
            int first = 0;
            while (!CPU_ISSET(first, &set))
                ++first;
            CPU_ZERO(&set);
            CPU_SET(first, &set);
            if (sched_setaffinity(0, sizeof set, &set) != 0)
                _exit(91);
            TablePieces.Pieces = pieces;
            TableRequest request{table.Format, nullptr, nullptr, "r.csv", 0, 0, 0};
            const int code = LoadTableText(table.Text.data(), table.Text.size(), &request);
            if (code == 0)
                std::fputs(DescribeLoad({.YTitle = true, .Ordered = true}).c_str(), stdout);
            std::fflush(stdout);
            _exit(code);
        });
        return "code " + std::to_string(child.ExitCode) + "\n" + child.Output + "errors:\n" + child.Errors;
    };
    EXPECT_EQ(onOneCore(0), whole);
    EXPECT_EQ(onOneCore(4), whole);
}
