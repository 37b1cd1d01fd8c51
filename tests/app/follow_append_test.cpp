// Following a table by appending: random tables grown in random chunks through
// a pipe and loaded after each chunk as --follow loads them, every state
// compared with a fresh load of the text the follower holds (or, where that
// text does not load, of the last one that did); every allocation of an
// append refused in turn; a native stream that runs on past the stream bound
// keeps its picture; and the pyramid extended in random steps compared with
// the pyramid built at once.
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
#include "app/big_arrays.h"
#include "app/follow.h"
#include "app/long_table.h"
#include "app/minmax_pyramid.h"
#include "app/options.h"
#include "app/table_reader.h"
#include "platform/far_heap.h"
#include "tests/support/run_in_child.h"

namespace {

constexpr int CaseCount = 160;           // random tables followed
constexpr int LongCaseEvery = 16;        // every so many cases grows beyond 16000 rows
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
    size_t Rows = 0;
    uint8_t XOrdered = 0;
    std::vector<std::vector<uint32_t>> LongArrays;  // the long table's X, then each series
    std::vector<uint32_t> Extremes;                 // XMin, XMax, then YMin and YMax of each series
    std::vector<std::vector<uint64_t>> Pyramids;    // each series' counts, blocks and gap bits
    std::vector<size_t> Answers;                    // the pyramids' answers to runs across the table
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
            // With the pyramid, the extreme cells over it: standing for the rows shown, each cell to the bit.
            std::vector<uint64_t> numbers = PyramidNumbers(pyramid);
            const ExtremeCells& cells = LongTable.Cells[s];
            numbers.insert(numbers.end(), {uint64_t(ExtremeCellsStand(&cells, LongTable.RowCount, LongTable.Generation)),
                                           cells.CellCount});
            for (size_t c = 0; c < cells.CellCount; ++c) {
                const ExtremeCell& cell = cells.Cells[c];
                numbers.insert(numbers.end(), {Bits(cell.Low), Bits(cell.High), Bits(cell.LowX), Bits(cell.HighX),
                                               cell.LowAt, cell.HighAt});
            }
            shown.Pyramids.push_back(numbers);
            // The next gap and value from a few starts, and the extremes of runs without a gap from
            // there to a few ends, as the reduction asks for them.
            const size_t rows = LongTable.RowCount;
            for (size_t from = 0; from < rows; from += rows / 5 + 1) {
                const size_t begin = FindNextValue(pyramid, values, from, rows);
                const size_t runEnd = FindNextGap(pyramid, values, begin, rows);
                shown.Answers.insert(shown.Answers.end(), {begin, FindNextGap(pyramid, values, from, rows), runEnd});
                for (size_t end = runEnd; end > begin; end -= (end - begin) / 3 + 1) {
                    size_t low = 0, high = 0;
                    FindLowestAndHighest(pyramid, values, begin, end, &low, &high);
                    shown.Answers.insert(shown.Answers.end(), {low, high});
                }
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
    EXPECT_TRUE(seen.Pyramids == expected.Pyramids) << where << ": the pyramids differ";
    EXPECT_EQ(seen.Answers, expected.Answers) << where;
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

TableCase RandomCase(std::mt19937& random, bool longTable) {
    TableCase table;
    static const uint8_t formats[] = {CsvFormat, CsvFormat, TsvFormat, WhitespaceFormat};
    table.Format = formats[random() % 4];
    char delimiter = table.Format == TsvFormat ? '\t' : table.Format == WhitespaceFormat ? 0 : ',';
    if (table.Format == CsvFormat && random() % 3 == 0)
        delimiter = ';';
    const std::string between = delimiter == 0 ? (random() % 2 ? " " : "  \t") : std::string(1, delimiter);
    const int columns = 1 + int(random() % 7);
    const bool header = random() % 3 != 0;
    const std::string lineEnd = random() % 4 == 0 ? "\r\n" : "\n";
    const int oddity = random() % 3 == 0 ? 0 : int(random() % 25);
    if (random() % 3 == 0)
        table.XColumn = random() % 2 ? "0" : std::to_string(1 + random() % columns);
    if (random() % 4 == 0)
        table.YColumns = std::to_string(1 + random() % columns);
    if (random() % 3 == 0)
        table.LastRows = longTable ? 16000 + random() % 3000 : 1 + random() % 40;
    if (header) {
        for (int c = 0; c < columns; ++c)
            table.Text += (c ? between : "") + (c == 1 && delimiter != 0 ? "\"c,1\"" : "c" + std::to_string(c));
        if (delimiter == ';')
            table.Text += ";";  // so that the semicolon is chosen, as in a header that ends with one
        table.Text += lineEnd;
    }
    const size_t rows = longTable ? 16000 + random() % 6000 : random() % 120;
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
        for (int c = 0; c < fields; ++c)
            table.Text += (c ? between : "") + RandomField(random, delimiter, longTable ? oddity / 8 : oddity);
        table.Text += lineEnd;
    }
    table.Ends = random() % 2 == 0;
    if (table.Ends && random() % 2 == 0 && !table.Text.empty())
        table.Text.resize(table.Text.size() - 1);  // the last line without its line feed
    // Chunks cut anywhere: within a line, between a carriage return and its line feed.
    const size_t most = longTable ? 40000 : 1 + random() % 200;
    for (size_t at = 0; at < table.Text.size();) {
        at += 1 + random() % most;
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

// A fresh load of text as curview loads the table; its status, and what it leaves with its reports.
int FreshLoad(const TableCase& table, const std::string& name, const std::string& text, Shown* shown) {
    const uint8_t format = table.Format == TsvFormat ? TsvTable : table.Format == WhitespaceFormat ? WhitespaceTable : CsvTable;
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
            StartFollowing();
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

}  // namespace

// Every state the follower reaches by appending is the state a fresh load of its text gives, or, while
// that text does not load, the state of the last text that did.
TEST(FollowingByAppending, EveryStateIsThatOfAFreshLoad) {
    int followed = 0;
    for (int n = 0; n < CaseCount; ++n) {
        std::mt19937 random(uint32_t(7919 * n + 1));
        const TableCase table = RandomCase(random, n % LongCaseEvery == LongCaseEvery - 1);
        const std::vector<FollowedState> states = FollowInChunks(table);
        followed += !states.empty();
        Shown lastGood;
        bool anyGood = false;
        for (size_t k = 0; k < states.size(); ++k) {
            Shown fresh;
            if (FreshLoad(table, states[k].Name, states[k].Text, &fresh) == 0) {
                lastGood = fresh;
                anyGood = true;
            }
            ASSERT_TRUE(anyGood) << "case " << n;
            ExpectSameShown(lastGood, states[k].Seen, "case " + std::to_string(n) + ", state " + std::to_string(k));
            if (::testing::Test::HasFailure())
                return;
        }
    }
    // Most random tables load at some point and are followed.
    EXPECT_GT(followed, CaseCount / 2);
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
    StartFollowing();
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

// Every allocation an append makes, refused in turn, ends the process as the loader ends it without
// memory: into the data set, across 16000 rows into the long table, onto the long table (its arrays
// and pyramids growing) and onto a long table that keeps its newest rows.
TEST(AppendingMemory, EveryRefusedAllocationEndsAsTheLoaderEnds) {
    struct MemoryCase {
        const char* Name;
        int FirstRows, AddedRows;
        size_t LastRows;
    };
    const MemoryCase cases[] = {
        {"into the data set", 100, 10, 0},
        {"across 16000 rows", 15990, 20, 0},
        {"onto the long table", 16001, 3000, 0},
        {"onto a long table with --last", 17000, 50, 16500},
    };
    auto rows = [](int first, int count) {
        std::string text;
        for (int x = first; x < first + count; ++x)
            text += std::to_string(x) + "," + std::to_string(x % 13) + "," + (x % 7 ? std::to_string(x % 5) : "") + "\n";
        return text;
    };
    for (const MemoryCase& memory : cases) {
        SCOPED_TRACE(memory.Name);
        const std::string first = "x,a,b\n" + rows(0, memory.FirstRows), added = rows(memory.FirstRows, memory.AddedRows);
        TableRequest request = {CsvTable, nullptr, nullptr, "grow.csv", 1, 1, memory.LastRows};
        auto load = [&] {
            if (LoadTableText(first.data(), first.size(), &request) != 0)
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
                    AppendTableLines(added.data(), added.size());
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
