// Following a table by appending: random tables grown in random chunks through
// a pipe and loaded after each chunk as --follow loads them, every state
// compared with a fresh load of the text the follower holds (or, where that
// text does not load, of the last one that did), strip charts (--last N)
// among them; strip charts appended to past twice N rows compared with a
// fresh load of their newest N rows; every allocation of an append refused in
// turn; a native stream that runs on past the stream bound keeps its picture,
// and a table stream cut to its newest part notes it in the title;
// and the pyramid extended and slid in random steps compared with the pyramid
// built at once.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <unistd.h>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>
#include "app/app.h"
#include "longdata/big_arrays.h"
#include "input/follow.h"
#include "longdata/long_table.h"
#include "longdata/minmax_pyramid.h"
#include "app/options.h"
#include "app/table_notes.h"
#include "app/title_notes.h"
#include "input/table_reader.h"
#include "platform/far_heap.h"
#include "tests/support/run_in_child.h"

namespace {

constexpr int CaseCount = 160;           // random tables followed
constexpr int LongCaseEvery = 16;        // every so many cases grows beyond 16000 rows
constexpr int StripChartCount = 24;      // random strip charts followed, and as many appended to
constexpr size_t PipeRoom = size_t(1) << 20;  // bytes the pipe holds, so that writes before the start never wait
constexpr int WrongTableCode = 72;       // a child's code when its table did not load or append as it should

// ---- What a load leaves -------------------------------------------------

// The bits of a float, so that NaNs and the sign of zero compare too.
uint32_t Bits(float value) {
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

std::vector<uint32_t> BitsOf(const float* values, size_t count) {
    std::vector<uint32_t> bits(count);
    for (size_t i = 0; i < count; ++i)
        bits[i] = Bits(values[i]);
    return bits;
}

// What the viewer shows of a table: the data set, the long table with its pyramids and their answers,
// the full scale, and the reports a load of it writes.
struct Shown {
    std::string Titles;
    int16_t SeriesCount = 0, PointCount = 0;
    std::vector<std::vector<uint32_t>> Arrays;  // the data set's X, then each series
    bool Long = false;
    bool Slid = false;  // a pyramid has left out its oldest points: its blocks stand where they stood
    size_t Rows = 0;
    uint8_t XOrdered = 0;
    std::vector<std::vector<uint32_t>> LongArrays;  // the long table's X, then each series
    std::vector<uint32_t> Extremes;                 // XMin, XMax, then YMin and YMax of each series
    std::vector<uint64_t> Counts;                   // each series' points and gaps, as its pyramid counts them
    std::vector<std::vector<uint64_t>> Pyramids;    // each series' counts, blocks and gap bits
    std::vector<std::vector<uint64_t>> Cells;       // each series' extreme cells, empty where they stand for nothing
    std::vector<size_t> Answers;                    // the pyramids' next gaps and values across the table
    std::vector<uint32_t> RunValues;                // the lowest and highest value of runs: found, and the range
    std::vector<size_t> Places;                     // where the found lowest and highest values stand
    std::vector<uint32_t> FullScale;
    std::string Reports;
};

// The pyramid of a series as numbers: its counts, every block and its gap words.
std::vector<uint64_t> PyramidNumbers(const MinMaxPyramid& pyramid) {
    std::vector<uint64_t> numbers = {pyramid.Count, uint64_t(pyramid.LevelCount), pyramid.GapCount};
    for (int k = 0; k < pyramid.LevelCount; ++k) {
        numbers.push_back(pyramid.BlockCount[k]);
        for (size_t b = 0; b < pyramid.BlockCount[k]; ++b) {
            const PyramidRange& range = pyramid.Ranges[k][b];
            const PyramidPlaces& places = pyramid.Places[k][b];
            numbers.insert(numbers.end(), {Bits(range.Min), Bits(range.Max), places.MinAt, places.MaxAt});
        }
    }
    const size_t words = ((pyramid.Count + PyramidBaseBlock - 1) / PyramidBaseBlock + 63) / 64;
    for (size_t w = 0; w < words; ++w)
        numbers.push_back(pyramid.GapBlocks[w]);
    return numbers;
}

Shown TakeShown(const std::string& reports) {
    Shown shown;
    shown.Titles = std::string(DataSet.PlotTitle) + "|" + DataSet.XAxisTitle + "|" + DataSet.YAxisTitle;
    shown.SeriesCount = DataSet.SeriesCount;
    shown.PointCount = DataSet.PointCount;
    for (int16_t s = 0; s < DataSet.SeriesCount; ++s)
        shown.Titles += std::string("|") + DataSet.SeriesTable[s].Name;
    shown.Arrays.push_back(BitsOf(DataSet.XValues, size_t(DataSet.PointCount)));
    for (int16_t s = 0; s < DataSet.SeriesCount; ++s)
        shown.Arrays.push_back(BitsOf(DataSet.SeriesTable[s].Values, size_t(DataSet.PointCount)));
    shown.Long = LongTableHeld();
    if (shown.Long) {
        shown.Rows = LongTable.RowCount;
        shown.XOrdered = LongTable.XOrdered;
        shown.LongArrays.push_back(BitsOf(LongTable.X, LongTable.RowCount));
        shown.Extremes = {Bits(LongTable.XMin), Bits(LongTable.XMax)};
        for (int16_t s = 0; s < LongTable.SeriesCount; ++s) {
            const float* values = LongTable.Values[s];
            const MinMaxPyramid& pyramid = LongTable.Pyramids[s];
            shown.LongArrays.push_back(BitsOf(values, LongTable.RowCount));
            shown.Extremes.push_back(Bits(LongTable.YMin[s]));
            shown.Extremes.push_back(Bits(LongTable.YMax[s]));
            shown.Slid = shown.Slid || pyramid.Origin > 0;
            shown.Counts.insert(shown.Counts.end(), {pyramid.Count, pyramid.GapCount});
            shown.Pyramids.push_back(PyramidNumbers(pyramid));
            // The extreme cells over the pyramid, each to the bit, where they stand for the rows shown.
            const ExtremeCells& cells = LongTable.Cells[s];
            std::vector<uint64_t> cellNumbers;
            if (ExtremeCellsStand(&cells, LongTable.RowCount, LongTable.Generation)) {
                cellNumbers.push_back(cells.CellCount);
                for (size_t c = 0; c < cells.CellCount; ++c) {
                    const ExtremeCell& cell = cells.Cells[c];
                    cellNumbers.insert(cellNumbers.end(), {Bits(cell.Low), Bits(cell.High), Bits(cell.LowX),
                                                           Bits(cell.HighX), cell.LowAt, cell.HighAt});
                }
            }
            shown.Cells.push_back(cellNumbers);
            // The next gap and value from a few starts and from random ones, and the extremes of runs
            // without a gap from there to a few ends, as the reduction asks for them; the range of
            // random runs, gaps and all, as the extremes are asked for.
            const size_t rows = LongTable.RowCount;
            std::mt19937 random(uint32_t(rows + 17 * size_t(s)));
            std::vector<size_t> starts;
            for (size_t from = 0; from < rows; from += rows / 5 + 1)
                starts.push_back(from);
            for (int k = 0; k < 6; ++k)
                starts.push_back(random() % rows);
            for (const size_t from : starts) {
                const size_t begin = FindNextValue(pyramid, values, from, rows);
                const size_t runEnd = FindNextGap(pyramid, values, begin, rows);
                shown.Answers.insert(shown.Answers.end(), {begin, FindNextGap(pyramid, values, from, rows), runEnd});
                for (size_t end = runEnd; end > begin; end -= (end - begin) / 3 + 1) {
                    size_t low = 0, high = 0;
                    FindLowestAndHighest(pyramid, values, begin, end, &low, &high);
                    shown.Places.insert(shown.Places.end(), {low, high});
                    shown.RunValues.insert(shown.RunValues.end(), {Bits(values[low]), Bits(values[high])});
                }
                const size_t end = from + random() % (rows - from + 1);
                const PyramidRange range = FindRunRange(pyramid, values, from, end);
                shown.RunValues.insert(shown.RunValues.end(), {Bits(range.Min), Bits(range.Max)});
            }
        }
    }
    ComputeFullScale();
    shown.FullScale = {Bits(ViewRange.FullXMin), Bits(ViewRange.FullXMax), Bits(ViewRange.FullYMin),
                       Bits(ViewRange.FullYMax)};
    shown.Reports = reports;
    return shown;
}

// Compares what two loads leave, naming the first difference.
void ExpectSameShown(const Shown& expected, const Shown& seen, const std::string& where) {
    EXPECT_EQ(seen.Titles, expected.Titles) << where;
    EXPECT_EQ(seen.SeriesCount, expected.SeriesCount) << where;
    EXPECT_EQ(seen.PointCount, expected.PointCount) << where;
    EXPECT_TRUE(seen.Arrays == expected.Arrays) << where << ": the data set's values differ";
    ASSERT_EQ(seen.Long, expected.Long) << where;
    EXPECT_EQ(seen.Rows, expected.Rows) << where;
    EXPECT_EQ(seen.XOrdered, expected.XOrdered) << where;
    EXPECT_TRUE(seen.LongArrays == expected.LongArrays) << where << ": the long table's values differ";
    EXPECT_EQ(seen.Extremes, expected.Extremes) << where;
    EXPECT_EQ(seen.Counts, expected.Counts) << where;
    // NOTE: a slid pyramid's blocks start where its oldest points stood, so they are not those of a
    // fresh load, and of equal lowest or highest values it may find another; the values it finds are the same.
    for (size_t s = 0; s < seen.Cells.size() && s < expected.Cells.size(); ++s) {
        if (!seen.Cells[s].empty() && !expected.Cells[s].empty()) {
            EXPECT_TRUE(seen.Cells[s] == expected.Cells[s]) << where << ": the extreme cells of series " << s << " differ";
        }
    }
    if (!seen.Slid) {
        EXPECT_TRUE(seen.Pyramids == expected.Pyramids) << where << ": the pyramids differ";
        EXPECT_EQ(seen.Places, expected.Places) << where;
    }
    EXPECT_EQ(seen.Answers, expected.Answers) << where;
    EXPECT_EQ(seen.RunValues, expected.RunValues) << where;
    EXPECT_EQ(seen.FullScale, expected.FullScale) << where;
    EXPECT_EQ(seen.Reports, expected.Reports) << where;
}

// ---- Random tables ------------------------------------------------------

// One random table and how it is asked for.
struct TableCase {
    uint8_t Format = CsvFormat;
    std::string XColumn, YColumns;  // empty: not given
    size_t LastRows = 0;
    std::string Text;
    std::vector<size_t> Cuts;  // chunk ends, the last one the text's size
    bool Ends = false;         // the stream ends after the last chunk
};

// A field of a random row: mostly numbers, sometimes what is no number.
std::string RandomField(std::mt19937& random, char delimiter, int oddity) {
    const int pick = int(random() % 100);
    if (pick < oddity) {
        static const char* const odd[] = {"", "nan", "-", "abc", "2020-01-02", "NA", "1e999", "x y"};
        std::string field = odd[random() % 8];
        if (delimiter == 0 && (field.empty() || field == "x y"))
            field = "abc";
        return field;
    }
    if (pick < oddity + 3 && delimiter != 0)
        return random() % 2 ? "\"" + std::to_string(int(random() % 50)) + "\"" : "\"a" + std::string(1, delimiter) + "\nb\"";
    const float value = float(int(random() % 2001) - 1000) / float(1 + random() % 8);
    std::string text = std::to_string(value);
    if (delimiter == ';')
        for (char& c : text)
            if (c == '.')
                c = ',';
    return text;
}

// The kinds of random table: up to 120 rows, 16000 to 22000 rows, and a strip chart (--last N, N
// small or about 16000 and above) of two to four times N rows, its X often ordered, in chunks smaller
// and larger than N rows.
enum CaseKind { ShortCase, LongCase, StripChartCase };

// A field of a strip chart's row: a number, now and then a gap or a zero of either sign.
std::string StripField(std::mt19937& random) {
    const int pick = int(random() % 100);
    if (pick < 3)
        return pick == 0 ? "nan" : pick == 1 ? "NA" : "-";
    if (pick < 5)
        return pick == 3 ? "-0" : "0";  // equal extremes of other signs
    return std::to_string(float(int(random() % 2001) - 1000) / float(1 + random() % 8));
}

TableCase RandomCase(std::mt19937& random, CaseKind kind) {
    const bool longTable = kind == LongCase, strip = kind == StripChartCase;
    TableCase table;
    static const uint8_t formats[] = {CsvFormat, CsvFormat, TsvFormat, WhitespaceFormat};
    table.Format = formats[random() % 4];
    char delimiter = table.Format == TsvFormat ? '\t' : table.Format == WhitespaceFormat ? 0 : ',';
    if (table.Format == CsvFormat && random() % 3 == 0)
        delimiter = ';';
    const std::string between = delimiter == 0 ? (random() % 2 ? " " : "  \t") : std::string(1, delimiter);
    const int columns = 1 + int(random() % (strip ? 3 : 7));
    const bool header = random() % 3 != 0;
    const std::string lineEnd = random() % 4 == 0 ? "\r\n" : "\n";
    const int oddity = random() % 3 == 0 ? 0 : int(random() % 25);
    if (random() % 3 == 0)
        table.XColumn = random() % 2 ? "0" : std::to_string(1 + random() % columns);
    if (random() % 4 == 0)
        table.YColumns = std::to_string(1 + random() % columns);
    if (strip) {
        const int pick = int(random() % 4);
        table.LastRows = pick == 0 ? 1 + random() % 40 : pick == 1 ? 16000 + random() % 2 : 16000 + random() % 3000;
    } else if (random() % 3 == 0) {
        table.LastRows = longTable ? 16000 + random() % 3000 : 1 + random() % 40;
    }
    // A strip chart's first column often counts up, every other row by nothing and once in a long while back.
    const bool countsUp = strip && random() % 2 == 0;
    if (header) {
        for (int c = 0; c < columns; ++c)
            table.Text += (c ? between : "") + (c == 1 && delimiter != 0 ? "\"c,1\"" : "c" + std::to_string(c));
        if (delimiter == ';')
            table.Text += ";";  // so that the semicolon is chosen, as in a header that ends with one
        table.Text += lineEnd;
    }
    const size_t rows = strip ? (table.LastRows < 1000 ? 50 + random() % 400 : 3 * table.LastRows + random() % (2 * table.LastRows))
                        : longTable ? 16000 + random() % 6000 : random() % 120;
    for (size_t r = 0; r < rows; ++r) {
        const int kind = int(random() % 100);
        if (kind < 3) {
            table.Text += lineEnd;  // an empty line
            continue;
        }
        if (kind < 5) {
            table.Text += "# a comment" + lineEnd;
            continue;
        }
        // Mostly whole rows; sometimes short ones or ones with a field more.
        int fields = columns;
        if (kind < 10)
            fields = 1 + int(random() % columns);
        else if (kind < 13)
            fields = columns + 1;
        for (int c = 0; c < fields; ++c) {
            std::string field;
            if (countsUp && c == 0)
                field = std::to_string(random() % 30000 == 0 ? r / 3 : r / 2);
            else if (strip)
                field = StripField(random);
            else
                field = RandomField(random, delimiter, longTable || strip ? oddity / 8 : oddity);
            table.Text += (c ? between : "") + field;
        }
        table.Text += lineEnd;
    }
    table.Ends = random() % 2 == 0;
    if (table.Ends && random() % 2 == 0 && !table.Text.empty())
        table.Text.resize(table.Text.size() - 1);  // the last line without its line feed
    // Chunks cut anywhere: within a line, between a carriage return and its line feed. A strip chart's
    // are of a few bytes, of about a thousand rows, or of more than N rows (what the pipe holds at most).
    const size_t rowBytes = table.Text.size() / (rows + 1) + 1;
    const size_t most = longTable ? 40000 : 1 + random() % 200;
    for (size_t at = 0; at < table.Text.size();) {
        const int size = strip ? int(random() % 4) : -1;
        at += 1 + random() % (size < 0 ? most : size == 0 ? 200 : size == 1 ? 40000 : std::min(PipeRoom - 1, 2 * table.LastRows * rowBytes));
        table.Cuts.push_back(at < table.Text.size() ? at : table.Text.size());
    }
    return table;
}

// ---- Following ----------------------------------------------------------

// The part of the followed text a load reads: up to its last line feed while more may come.
std::string LoadableText() {
    std::string text(Follow.Text.Bytes ? Follow.Text.Bytes : "", Follow.Text.Size);
    if (Follow.Ended)
        return text;
    size_t feed = text.rfind('\n');
    return feed == std::string::npos ? std::string() : text.substr(0, feed + 1);
}

// The reports ReportTablePlan writes for what the data set holds.
std::string PlanReports() {
    ::testing::internal::CaptureStderr();
    ReportTablePlan();
    return ::testing::internal::GetCapturedStderr();
}

// The table reader's format of the table's input format.
uint8_t TableFormatOf(const TableCase& table) {
    return table.Format == TsvFormat ? TsvTable : table.Format == WhitespaceFormat ? WhitespaceTable : CsvTable;
}

// A fresh load of text as curview loads the table; its status, and what it leaves with its reports.
int FreshLoad(const TableCase& table, const std::string& name, const std::string& text, Shown* shown) {
    const uint8_t format = TableFormatOf(table);
    TableRequest request = {format, table.XColumn.empty() ? nullptr : table.XColumn.c_str(),
                            table.YColumns.empty() ? nullptr : table.YColumns.c_str(), name.c_str(), 1, 0,
                            table.LastRows};
    ::testing::internal::CaptureStderr();
    ::testing::internal::CaptureStdout();
    const int status = LoadTableText(text.data(), text.size(), &request);
    ::testing::internal::GetCapturedStdout();
    const std::string reports = ::testing::internal::GetCapturedStderr();
    if (status == 0)
        *shown = TakeShown(reports);
    return status;
}

// One state of the follower: the text it held and what it showed.
struct FollowedState {
    std::string Name;  // the name the input is shown by
    std::string Text;
    Shown Seen;
};

// Follows the table through a pipe, loading after each chunk; the states after each load.
std::vector<FollowedState> FollowInChunks(const TableCase& table) {
    std::vector<FollowedState> states;
    int ends[2];
    if (pipe(ends) != 0)
        return states;
    // A pipe that cannot hold what is written fails the case rather than waiting.
    fcntl(ends[1], F_SETPIPE_SZ, int(PipeRoom));
    fcntl(ends[1], F_SETFL, O_NONBLOCK);
    const std::string path = "/dev/fd/" + std::to_string(ends[0]);
    CommandLine = CommandLineRecord{table.Format, table.XColumn.empty() ? nullptr : table.XColumn.c_str(),
                                    table.YColumns.empty() ? nullptr : table.YColumns.c_str(), nullptr, nullptr, nullptr,
                                    1, table.LastRows, path.c_str(), 1, ViewerProgram};
    bool started = false;
    size_t written = 0;
    for (size_t k = 0; k < table.Cuts.size(); ++k) {
        const size_t cut = table.Cuts[k];
        if (write(ends[1], table.Text.data() + written, cut - written) != ssize_t(cut - written)) {
            ADD_FAILURE() << "the pipe took less than a chunk";
            break;
        }
        written = cut;
        if (k + 1 == table.Cuts.size() && table.Ends) {
            close(ends[1]);
            ends[1] = -1;
        }
        if (!started) {
            // The follower starts once what the stream brought loads, as it waits for that.
            std::string sofar = table.Text.substr(0, written);
            if (ends[1] >= 0)
                sofar = sofar.substr(0, sofar.rfind('\n') == std::string::npos ? 0 : sofar.rfind('\n') + 1);
            Shown ignored;
            if (FreshLoad(table, path, sofar, &ignored) != 0)
                continue;
            ::testing::internal::CaptureStderr();
            StartFollowing(CommandLineInputRequest());
            ::testing::internal::GetCapturedStderr();
            started = true;
        } else {
            LoadFollowedInputNow();
        }
        states.push_back(FollowedState{path, LoadableText(), TakeShown(PlanReports())});
    }
    if (started && ends[1] >= 0) {
        close(ends[1]);
        ends[1] = -1;
        LoadFollowedInputNow();
        states.push_back(FollowedState{path, LoadableText(), TakeShown(PlanReports())});
    }
    if (ends[1] >= 0)
        close(ends[1]);
    StopFollowing();
    close(ends[0]);
    return states;
}

// Appends the table's chunks, each taken to its last line end, straight to what the table reader holds,
// as the follower appends lines, and loads the whole text so far where the lines cannot be appended or
// nothing loaded yet; the states after each chunk. No text is cut, so a strip chart's long table
// leaves out many more rows than N and moves them out itself.
std::vector<FollowedState> AppendInChunks(const TableCase& table) {
    std::vector<FollowedState> states;
    const std::string name = "strip.csv";
    const uint8_t format = TableFormatOf(table);
    TableRequest request = {format, table.XColumn.empty() ? nullptr : table.XColumn.c_str(),
                            table.YColumns.empty() ? nullptr : table.YColumns.c_str(), name.c_str(), 1, 1,
                            table.LastRows};
    bool held = false;
    size_t shown = 0;
    for (const size_t cut : table.Cuts) {
        const size_t lineEnd = table.Text.rfind('\n', cut - 1);
        if (lineEnd == std::string::npos || lineEnd + 1 <= shown)
            continue;
        const size_t size = lineEnd + 1;
        ::testing::internal::CaptureStderr();
        ::testing::internal::CaptureStdout();
        if (!held || AppendTableLines(table.Text.data() + shown, size - shown) != TableAppended)
            held = LoadTableText(table.Text.data(), size, &request) == 0;
        ::testing::internal::GetCapturedStdout();
        ::testing::internal::GetCapturedStderr();
        if (!held)
            continue;
        shown = size;
        states.push_back(FollowedState{name, table.Text.substr(0, size), TakeShown(PlanReports())});
    }
    return states;
}

// Expects every state to be the state a fresh load of its text gives, or, while that text does not load,
// the state of the last text that did; false after the first that is not.
bool ExpectFreshLoadStates(const TableCase& table, const std::vector<FollowedState>& states, const std::string& name) {
    Shown lastGood;
    bool anyGood = false;
    for (size_t k = 0; k < states.size(); ++k) {
        Shown fresh;
        if (FreshLoad(table, states[k].Name, states[k].Text, &fresh) == 0) {
            lastGood = fresh;
            anyGood = true;
        }
        EXPECT_TRUE(anyGood) << name;
        ExpectSameShown(lastGood, states[k].Seen, name + ", state " + std::to_string(k));
        if (::testing::Test::HasFailure())
            return false;
    }
    return true;
}

}  // namespace

// Every state the follower reaches by appending is the state a fresh load of its text gives, or, while
// that text does not load, the state of the last text that did.
TEST(FollowingByAppending, EveryStateIsThatOfAFreshLoad) {
    int followed = 0;
    for (int n = 0; n < CaseCount; ++n) {
        std::mt19937 random(uint32_t(7919 * n + 1));
        const TableCase table = RandomCase(random, n % LongCaseEvery == LongCaseEvery - 1 ? LongCase : ShortCase);
        const std::vector<FollowedState> states = FollowInChunks(table);
        followed += !states.empty();
        if (!ExpectFreshLoadStates(table, states, "case " + std::to_string(n)))
            return;
    }
    // Most random tables load at some point and are followed.
    EXPECT_GT(followed, CaseCount / 2);
    ReleaseLongTable();
    ReleaseDataSet();
}

// A strip chart followed, its text cut to its newest N lines past twice N, and a strip chart appended to
// without its text cut, past twice N rows, its long table's oldest rows moved out by itself: every state
// is that of a fresh load, that is of the newest N rows, every value, extreme, pyramid answer, title and
// report; N small, 16000, 16001 and above, chunks of a few bytes up to more than N rows, gaps, X ordered
// and not, the table crossing 16000 rows.
TEST(FollowingByAppending, AStripChartIsAFreshLoadOfItsNewestRows) {
    int followed = 0, appended = 0, slid = 0;
    for (int n = 0; n < StripChartCount; ++n) {
        std::mt19937 random(uint32_t(6271 * n + 5));
        const TableCase table = RandomCase(random, StripChartCase);
        const std::string name = "strip chart " + std::to_string(n) + " (--last " + std::to_string(table.LastRows) + ")";
        std::vector<FollowedState> states = FollowInChunks(table);
        followed += !states.empty();
        for (const FollowedState& state : states)
            slid += state.Seen.Slid;
        if (!ExpectFreshLoadStates(table, states, name + " followed"))
            return;
        states = AppendInChunks(table);
        appended += !states.empty();
        for (const FollowedState& state : states)
            slid += state.Seen.Slid;
        if (!ExpectFreshLoadStates(table, states, name + " appended"))
            return;
    }
    EXPECT_GT(followed, StripChartCount / 2);
    EXPECT_GT(appended, StripChartCount / 2);
    EXPECT_GT(slid, StripChartCount);
    ReleaseLongTable();
    ReleaseDataSet();
}

// Chosen texts whose appended lines cannot be appended: the full load they fall back on gives what a
// fresh load gives, whatever the column plan becomes.
TEST(FollowingByAppending, LinesThatChangeThePlanAreLoadedWhole) {
    struct PlanCase {
        const char* Name;
        const char* XColumn;
        const char* YColumns;
        std::string First, Then;
    };
    const std::vector<PlanCase> cases = {
        {"a column becomes text", nullptr, nullptr, "x,a,b\n1,2,3\n2,3,4\n", "3,u,5\n4,v,6\n5,w,7\n"},
        {"a text column becomes numbers", nullptr, nullptr, "x,a,b\n1,u,3\n", "2,4,5\n3,5,6\n"},
        {"a chosen column gets dates", nullptr, "b", "x,a,b\n1,2,\n", "2,3,2020-01-01\n"},
        {"an open quote runs on", nullptr, nullptr, "x,a\n1,\"2\n", "3\"\n4,5\n"},
        {"every column becomes text", nullptr, nullptr, "x,a\n1,2\n", "3,u\n4,v\n"},
        {"row numbers count on over skipped rows", "0", nullptr, "a\n1\nq\n", "2\n\n3\n"},
        {"the delimiter is chosen past an open quote", nullptr, nullptr, "a\"b,c\n1,2\n", "3,4\"5;6\n7,8\n"},
        {"a column's decimal mark turns", nullptr, nullptr, "x;a\n1;1.234\n", "2;2,5\n3;2,5\n"},
        {"a column's dots come to group thousands", nullptr, nullptr, "x;a\n1;2,5\n2;3\n", "3;1.234,5\n4;1.000\n"},
        {"a quote not closed comes", nullptr, nullptr, "x,a\n1,2\n", "3,\"4\n5,6\n7,8\n"},
    };
    for (const PlanCase& plan : cases) {
        TableCase table;
        table.XColumn = plan.XColumn ? plan.XColumn : "";
        table.YColumns = plan.YColumns ? plan.YColumns : "";
        table.Text = plan.First + plan.Then;
        table.Cuts = {plan.First.size(), table.Text.size()};
        const std::vector<FollowedState> states = FollowInChunks(table);
        ASSERT_FALSE(states.empty()) << plan.Name;
        Shown lastGood;
        for (size_t k = 0; k < states.size(); ++k) {
            Shown fresh;
            if (FreshLoad(table, states[k].Name, states[k].Text, &fresh) == 0)
                lastGood = fresh;
            ExpectSameShown(lastGood, states[k].Seen, std::string(plan.Name) + ", state " + std::to_string(k));
        }
    }
    ReleaseLongTable();
    ReleaseDataSet();
}

// A native stream that runs on towards the stream bound after its first load is no data file: reading
// stops with one line on standard error, the picture shown stays and the process goes on.
TEST(FollowingStreamBound, ANativeStreamRunningOnKeepsItsPicture) {
    int ends[2];
    ASSERT_EQ(pipe(ends), 0);
    fcntl(ends[1], F_SETPIPE_SZ, int(PipeRoom));
    fcntl(ends[1], F_SETFL, O_NONBLOCK);
    const int room = fcntl(ends[1], F_GETPIPE_SZ);
    ASSERT_GT(room, 0);
    const std::string path = "/dev/fd/" + std::to_string(ends[0]);
    CommandLine = CommandLineRecord{AutoFormat, nullptr, nullptr, nullptr, nullptr, nullptr, 1, 0, path.c_str(), 1,
                                    ViewerProgram};
    const std::string start = "T\nX\nY\nA\n3,1\n1\n2\n3\n";
    ASSERT_EQ(write(ends[1], start.data(), start.size()), ssize_t(start.size()));
    StartFollowing(CommandLineInputRequest());
    ASSERT_EQ(DataSet.PointCount, 3);
    const std::string slice(size_t(room) / 2, '7');
    const int most = int(2 * StreamByteLimit / slice.size());  // slices that pass the bound at the latest
    ::testing::internal::CaptureStderr();
    int slices = 0;
    for (; Follow.Input >= 0 && slices < most; ++slices) {
        ASSERT_EQ(write(ends[1], slice.data(), slice.size()), ssize_t(slice.size()));
        LoadFollowedInputNow();
    }
    const std::string errors = ::testing::internal::GetCapturedStderr();
    EXPECT_LT(slices, most);
    EXPECT_EQ(Follow.Input, -1);
    EXPECT_EQ(errors, "curview: " + path +
                          ": 64 MiB without an end; not a data file, stopped reading, the picture shown stays\n");
    EXPECT_EQ(DataSet.PointCount, 3);
    EXPECT_EQ(DataSet.SeriesTable[0].Values[2], 3.0f);
    // What comes after is not read.
    ASSERT_EQ(write(ends[1], slice.data(), 16), 16);
    EXPECT_FALSE(LoadFollowedInputNow());
    StopFollowing();
    close(ends[1]);
    close(ends[0]);
    ReleaseDataSet();
}

// A table stream run on past half the stream bound is cut to its newest part: said once on standard
// error, and noted in the title after the table's own notes, once, at every load after it.
TEST(FollowingStreamBound, ATableStreamCutToItsNewestPartSaysSoOnceInTheTitleToo) {
    const ChildOutcome child = RunInChild([] {
        int ends[2];
        if (pipe(ends) != 0)
            _exit(WrongTableCode);
        fcntl(ends[1], F_SETPIPE_SZ, int(PipeRoom));
        const int room = fcntl(ends[1], F_GETPIPE_SZ);
        const std::string path = "/dev/fd/" + std::to_string(ends[0]);
        CommandLine = CommandLineRecord{CsvFormat, nullptr, nullptr, nullptr, nullptr, nullptr, 1, 0, path.c_str(), 1,
                                        ViewerProgram};
        const std::string start = "x,y\n0,\n1,1\n";
        if (room <= 0 || write(ends[1], start.data(), start.size()) != ssize_t(start.size()))
            _exit(WrongTableCode);
        if (StartFollowing(CommandLineInputRequest()).Status != 0)
            _exit(WrongTableCode);
        NoteTableReports();
        std::printf("start:%s\n", TitleNotesText().c_str());
        long x = 2;
        // Slices of rows, each written whole into the pipe the load before emptied.
        auto writeSlice = [&] {
            std::string slice;
            for (; slice.size() + 16 < size_t(room) / 2; ++x)
                slice += std::to_string(x) + "," + std::to_string(x % 7) + "\n";
            if (write(ends[1], slice.data(), slice.size()) != ssize_t(slice.size()))
                _exit(WrongTableCode);
            LoadFollowedInputNow();
            NoteTableReports();
        };
        const int most = int(StreamByteLimit / (size_t(room) / 2)) + 8;  // slices that pass half the bound
        for (int slices = 0; !Follow.CutSaid && slices < most; ++slices)
            writeSlice();
        std::printf("cut:%s\n", TitleNotesText().c_str());
        for (int more = 0; more < 3; ++more)
            writeSlice();
        std::printf("after:%s\n", TitleNotesText().c_str());
        std::fflush(stdout);
        _exit(0);
    });
    EXPECT_EQ(child.ExitCode, 0) << child.Errors;
    // The first row's gap is cut away with the oldest rows.
    EXPECT_EQ(child.Output, "start:1 gap\ncut:stream cut\nafter:stream cut\n");
    const std::string cut = "the stream keeps only its newest rows, about 16 MiB of them, from here on\n";
    const size_t at = child.Errors.find(cut);
    EXPECT_NE(at, std::string::npos) << child.Errors;
    EXPECT_EQ(child.Errors.find(cut, at + 1), std::string::npos) << child.Errors;
}

// Every allocation an append makes, refused in turn, ends the process as the loader ends it without
// memory: into the data set, across 16000 rows into the long table, onto the long table (its arrays
// and pyramids growing), onto a long table that keeps its newest rows, and onto one whose arrays are
// full, so that its newest rows are moved down and their pyramids built anew.
TEST(AppendingMemory, EveryRefusedAllocationEndsAsTheLoaderEnds) {
    struct MemoryCase {
        const char* Name;
        int FirstRows, AddedRows;
        size_t LastRows;
        int EarlierRows;  // rows appended after the load, before the append whose requests are refused
    };
    const MemoryCase cases[] = {
        {"into the data set", 100, 10, 0, 0},
        {"across 16000 rows", 15990, 20, 0, 0},
        {"onto the long table", 16001, 3000, 0, 0},
        {"onto a long table with --last", 17000, 50, 16500, 0},
        {"onto a full long table with --last", 17000, 9000, 16500, 16000},
    };
    auto rows = [](int first, int count) {
        std::string text;
        for (int x = first; x < first + count; ++x)
            text += std::to_string(x) + "," + std::to_string(x % 13) + "," + (x % 7 ? std::to_string(x % 5) : "") + "\n";
        return text;
    };
    for (const MemoryCase& memory : cases) {
        SCOPED_TRACE(memory.Name);
        const std::string first = "x,a,b\n" + rows(0, memory.FirstRows), earlier = rows(memory.FirstRows, memory.EarlierRows);
        const std::string added = rows(memory.FirstRows + memory.EarlierRows, memory.AddedRows);
        TableRequest request = {CsvTable, nullptr, nullptr, "grow.csv", 1, 1, memory.LastRows};
        auto load = [&] {
            if (LoadTableText(first.data(), first.size(), &request) != 0)
                _exit(WrongTableCode);
            if (!earlier.empty() && AppendTableLines(earlier.data(), earlier.size()) != TableAppended)
                _exit(WrongTableCode);
        };
        // The big-heap requests one append makes, counted in a child and handed back as its code; on the
        // far heap every append asks for the data set's arrays, X and the two series.
        ChildOutcome counted = RunInChild([&] {
            load();
            const long before = BigHeapRequests();
            if (AppendTableLines(added.data(), added.size()) != TableAppended)
                _exit(WrongTableCode);
            _exit(int(BigHeapRequests() - before));
        });
        ASSERT_NE(counted.ExitCode, WrongTableCode);
        const long big = counted.ExitCode, far = 3;
        if (memory.FirstRows + memory.AddedRows > MaxPoints) {
            EXPECT_GT(big, 0);
        }
        for (int heap = 0; heap < 2; ++heap) {
            for (long n = 1; n <= (heap == 0 ? big : far); ++n) {
                SCOPED_TRACE(std::string(heap == 0 ? "big" : "far") + " request " + std::to_string(n));
                ChildOutcome child = RunInChild([&] {
                    load();
                    if (heap == 0)
                        BigHeapFailRequest(n);
                    else
                        FarHeapFailRequest(n);
                    InputResult failure;
                    if (AppendTableLines(added.data(), added.size(), &failure) == TableOutOfMemory)
                        EndUnlessLoaded(failure);  // as the program ends
                    _exit(ReturnedExitCode);
                });
                EXPECT_EQ(child.ExitCode, 3);
                EXPECT_EQ(child.Output, "Out of memory\n");
            }
        }
    }
}

// The pyramid extended step by step, from nothing, across blocks and levels, with gaps in runs and
// alone, is block for block the pyramid built over all the values at once, and answers as it does.
TEST(PyramidExtension, ExtendingGivesThePyramidBuiltAtOnce) {
    for (int n = 0; n < 40; ++n) {
        std::mt19937 random(uint32_t(104729 * n + 3));
        std::vector<float> values(1 + random() % 70000);
        for (size_t i = 0; i < values.size(); ++i) {
            const int pick = int(random() % 100);
            values[i] = pick < 5 ? NAN : pick < 8 ? 0.0f : pick < 9 ? -0.0f : float(int(random() % 200) - 100);
            if (pick == 99)
                for (size_t k = 0; k < 100 && i < values.size(); ++k, ++i)
                    values[i] = NAN;
        }
        MinMaxPyramid extended = {};
        size_t count = 0;
        while (count < values.size()) {
            const size_t step = random() % 4 == 0 ? 1 + random() % 5000 : 1 + random() % 70;
            count = count + step < values.size() ? count + step : values.size();
            ASSERT_TRUE(ExtendMinMaxPyramid(values.data(), count, &extended));
            MinMaxPyramid built = {};
            ASSERT_TRUE(BuildMinMaxPyramid(values.data(), count, &built));
            ASSERT_EQ(PyramidNumbers(extended), PyramidNumbers(built)) << "case " << n << " at " << count;
            // And so are its answers, runs from random starts to random ends.
            for (int k = 0; k < 8; ++k) {
                const size_t from = random() % count;
                const size_t begin = FindNextValue(extended, values.data(), from, count);
                const size_t gap = FindNextGap(extended, values.data(), from, count);
                ASSERT_EQ(begin, FindNextValue(built, values.data(), from, count));
                ASSERT_EQ(gap, FindNextGap(built, values.data(), from, count));
                if (begin == count)
                    continue;
                // A run without a gap, as FindLowestAndHighest takes one.
                const size_t runEnd = FindNextGap(built, values.data(), begin, count);
                const size_t end = begin + 1 + random() % (runEnd - begin);
                size_t low[2], high[2];
                FindLowestAndHighest(extended, values.data(), begin, end, &low[0], &high[0]);
                FindLowestAndHighest(built, values.data(), begin, end, &low[1], &high[1]);
                ASSERT_EQ(low[0], low[1]);
                ASSERT_EQ(high[0], high[1]);
            }
            ReleaseMinMaxPyramid(&built);
        }
        ReleaseMinMaxPyramid(&extended);
    }
}

// The pyramid slid in random steps, points added and its oldest left out, small and large steps, with
// gaps in runs and alone and zeros of both signs, answers as the pyramid built over the points it keeps:
// the same next gaps and values, the same lowest and highest values of runs, and the range of any run
// the one a pass over it finds, the first of equal values standing.
TEST(PyramidExtension, SlidingAnswersAsThePyramidBuiltOverTheKeptPoints) {
    auto bitsOf = [](float value) { return Bits(value); };
    for (int n = 0; n < 40; ++n) {
        std::mt19937 random(uint32_t(15485863 * n + 11));
        // Zeros alone, so that which of equal values stands shows in every answer; zeros and now and
        // then another; zeros among small numbers.
        const int others = n % 3 == 0 ? 100 : n % 3 == 1 ? 99 : 55;
        std::vector<float> values(1 + random() % 60000);
        for (size_t i = 0; i < values.size(); ++i) {
            const int pick = int(random() % 100);
            values[i] = pick < 5 ? NAN : pick < 30 ? 0.0f : pick < others ? -0.0f : float(int(random() % 11) - 5);
            // Runs of gaps, some longer than a block of the levels above the first.
            const size_t gaps = pick == 99 ? 100 : pick == 98 && n % 2 == 0 ? random() % 3000 : 0;
            for (size_t k = 0; k < gaps && i < values.size(); ++k, ++i)
                values[i] = NAN;
        }
        const size_t keep = 1 + random() % (n % 2 ? 40 : 9000);
        MinMaxPyramid slid = {};
        size_t first = 0, end = 0;  // the points kept: values[first..end)
        while (end < values.size()) {
            const size_t step = random() % 4 == 0 ? 1 + random() % 5000 : 1 + random() % 70;
            const size_t total = end + step < values.size() ? end + step : values.size();
            const size_t drop = total - first > keep ? total - first - keep : 0;
            ASSERT_TRUE(SlideMinMaxPyramid(values.data() + first, total - first, drop, &slid));
            first += drop;
            end = total;
            const float* kept = values.data() + first;
            const size_t count = end - first;
            MinMaxPyramid built = {};
            ASSERT_TRUE(BuildMinMaxPyramid(kept, count, &built));
            ASSERT_EQ(slid.Count, built.Count);
            ASSERT_EQ(slid.GapCount, built.GapCount) << "case " << n << " at " << first;
            for (int k = 0; k < 18; ++k) {
                // Runs anywhere, short ones, and ones from a gap to a little past the values after it,
                // whose first values stand in the blocks taken last.
                size_t from = random() % count, to = from + (k % 3 == 1 ? random() % 80 : random() % (count - from + 1));
                if (k % 3 == 2) {
                    from = FindNextGap(built, kept, from, count) % count;
                    to = FindNextValue(built, kept, from, count) + random() % 600;
                }
                const size_t limit = to < count ? to : count;
                const PyramidRange range = FindRunRange(slid, kept, from, limit);
                float low = NAN, high = NAN;
                for (size_t i = from; i < limit; ++i) {
                    if (kept[i] != kept[i])
                        continue;
                    if (low != low || kept[i] < low)
                        low = kept[i];
                    if (high != high || kept[i] > high)
                        high = kept[i];
                }
                ASSERT_EQ(bitsOf(range.Min), bitsOf(low)) << "case " << n << " run " << from << ".." << limit;
                ASSERT_EQ(bitsOf(range.Max), bitsOf(high)) << "case " << n << " run " << from << ".." << limit;
                const size_t begin = FindNextValue(slid, kept, from, count);
                ASSERT_EQ(begin, FindNextValue(built, kept, from, count));
                ASSERT_EQ(FindNextGap(slid, kept, from, count), FindNextGap(built, kept, from, count));
                if (begin == count)
                    continue;
                const size_t runEnd = FindNextGap(built, kept, begin, count);
                const size_t stop = begin + 1 + random() % (runEnd - begin);
                size_t lows[2], highs[2];
                FindLowestAndHighest(slid, kept, begin, stop, &lows[0], &highs[0]);
                FindLowestAndHighest(built, kept, begin, stop, &lows[1], &highs[1]);
                ASSERT_TRUE(lows[0] >= begin && lows[0] < stop && highs[0] >= begin && highs[0] < stop);
                ASSERT_EQ(kept[lows[0]], kept[lows[1]]);
                ASSERT_EQ(kept[highs[0]], kept[highs[1]]);
            }
            ReleaseMinMaxPyramid(&built);
        }
        ReleaseMinMaxPyramid(&slid);
    }
}
