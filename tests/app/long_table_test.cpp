// Long tables: tables beyond 16000 rows held beside the data set, loaded
// through the table reader; the store shown after each kind of load; the whole screen of each format and view against
// the same screen drawn from every point; F9 from the stored extremes; X that
// goes back and forth; the newest rows kept, and a strip chart sliding over them; every big
// allocation refused in turn; the rows and pyramids asked for in huge pages.
#include <gtest/gtest.h>

#include <charconv>
#include <cstdio>
#include <cstring>
#include <cmath>
#include <string>
#include <vector>
#include <unistd.h>

#include "app/app.h"
#include "longdata/big_arrays.h"
#include "longdata/long_table.h"
#include "input/table_reader.h"
#include "graph/graph.h"
#include "platform/far_heap.h"
#include "platform/text_file.h"
#include "tests/support/long_table_digest.h"
#include "tests/support/run_in_child.h"
#include "tests/support/screen_toolkit.h"
#include "tests/app/axes_look.h"

namespace {

// ---- Helpers ------------------------------------------------------------

// Appends a whole number in decimal.
void AppendNumber(std::string* text, long value) {
    char digits[24];
    const std::to_chars_result result = std::to_chars(digits, digits + sizeof digits, value);
    text->append(digits, result.ptr);
}

// A table of rows rows with X the row number (back and forth when scatter), and three series of
// whole numbers: a triangle wave with spikes, a ramp with gaps, and noise.
std::string LongTableText(size_t rows, bool scatter = false) {
    std::string text = "x,wave,ramp,noise\n";
    text.reserve(rows * 24 + 32);
    uint32_t seed = 7;
    for (size_t i = 0; i < rows; ++i) {
        seed = seed * 1664525u + 1013904223u;
        const long x = scatter ? long(seed % 100000) : long(i);
        const long wave = long(i % 2000) - 1000 + (i % 997 == 0 ? 40000 : 0);
        const bool gap = i % 1231 >= 5 && i % 1231 < 8;
        AppendNumber(&text, x);
        text += ',';
        AppendNumber(&text, wave);
        text += ',';
        if (!gap)
            AppendNumber(&text, long(i / 10));
        text += ',';
        AppendNumber(&text, long(seed >> 20));
        text += '\n';
    }
    return text;
}

// Loads a table text as a CSV named t.csv, quietly; the reader's result, its failure in result when given.
int LoadTable(const std::string& text, size_t lastRows = 0, InputResult* result = nullptr) {
    TableRequest request{CsvTable, nullptr, nullptr, "t.csv", 0, 1, lastRows};
    return LoadTableText(text.data(), text.size(), &request, result);
}

// The whole screen as the viewer draws it now, and the same screen drawn from every point.
void DrawBothWays(ScreenCopy* reduced, ScreenCopy* every) {
    RedrawScreen();
    *reduced = CopyScreen();
    const uint8_t ordered = LongTable.XOrdered;
    LongTable.XOrdered = 0;  // X taken as going back and forth: every point drawn
    RedrawScreen();
    *every = CopyScreen();
    LongTable.XOrdered = ordered;
}

class LongTableTest : public ::testing::Test {
protected:
    void SetUp() override { InitSEGraphics("", 0, 0); }
    void TearDown() override {
        ShutdownGraphics();
        ReleaseLongTable();
        ReleaseDataSet();
    }
};

// ---- Tests --------------------------------------------------------------

// 1 and 2 rows stay in the data set as every table of at most 16000 rows; 16001 become a long table.
TEST_F(LongTableTest, TablesBeyondSixteenThousandRowsBecomeLongTables) {
    struct SizeCase {
        size_t Rows;
        bool Long;
    };
    for (const SizeCase& c : {SizeCase{1, false}, SizeCase{2, false}, SizeCase{16000, false}, SizeCase{16001, true}}) {
        ResetViewerState();
        ASSERT_EQ(LoadTable(LongTableText(c.Rows)), 0) << c.Rows;
        EXPECT_EQ(LongTableHeld(), c.Long) << c.Rows;
        EXPECT_EQ(LongTable.RowCount, c.Long ? c.Rows : 0) << c.Rows;
        EXPECT_EQ(DataSet.PointCount, c.Long ? 2 : int16_t(c.Rows)) << c.Rows;
        EXPECT_EQ(DataSet.SeriesCount, 3);
        RedrawScreen();  // draws soundly whatever the size
    }
}

// The bits of a float, so that a NaN compares equal to the same NaN.
uint32_t BitsOf(float value) {
    uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

// What a long table shown leaves in the data set and the full scale, against a plain scan of its
// rows: X's and each series' smallest and largest, bit for bit (a series of gaps only: NaN).
void ExpectDataSetHoldsTheLongTablesExtremes() {
    ASSERT_EQ(DataSet.PointCount, 2);
    ASSERT_EQ(DataSet.SeriesCount, LongTable.SeriesCount);
    const LongExtremesRecord extremes = LongTableExtremes();
    float xMin = INFINITY, xMax = -INFINITY;
    for (size_t i = 0; i < LongTable.RowCount; ++i) {
        xMin = std::min(xMin, LongTable.X[i]);
        xMax = std::max(xMax, LongTable.X[i]);
    }
    EXPECT_EQ(BitsOf(DataSet.XValues[0]), BitsOf(xMin));
    EXPECT_EQ(BitsOf(DataSet.XValues[1]), BitsOf(xMax));
    EXPECT_EQ(BitsOf(extremes.XMin), BitsOf(xMin));
    EXPECT_EQ(BitsOf(extremes.XMax), BitsOf(xMax));
    EXPECT_EQ(ViewRange.FullXMin, xMin);
    for (int16_t s = 0; s < LongTable.SeriesCount; ++s) {
        SCOPED_TRACE(s);
        float yMin = NAN, yMax = NAN;
        for (size_t i = 0; i < LongTable.RowCount; ++i) {
            const float y = LongTable.Values[s][i];
            if (std::isnan(y))
                continue;
            yMin = std::isnan(yMin) || y < yMin ? y : yMin;
            yMax = std::isnan(yMax) || y > yMax ? y : yMax;
        }
        EXPECT_EQ(BitsOf(DataSet.SeriesTable[s].Values[0]), BitsOf(yMin));
        EXPECT_EQ(BitsOf(DataSet.SeriesTable[s].Values[1]), BitsOf(yMax));
        EXPECT_EQ(BitsOf(extremes.YMin[s]), BitsOf(yMin));
        EXPECT_EQ(BitsOf(extremes.YMax[s]), BitsOf(yMax));
    }
}

// The store shown follows what was loaded last: a native file and a table of at most 16000 rows show
// the data set's own points; a longer table, a followed table grown past 16000 rows and a strip chart
// grown past them and sliding show the long table, whose extremes the data set then holds; the data
// set released shows its own points (none) again. One load after the other, as a viewer reads them.
TEST_F(LongTableTest, TheStoreShownFollowsWhatIsLoaded) {
    const AxesLookForTest classic(ClassicAxes);  // the full scale a data file of the same numbers has
    enum StepKind : uint8_t { NativeFile, Table, Followed, Append, Release };
    struct StepCase {
        const char* Name;
        StepKind Kind;
        size_t Rows;      // rows loaded or appended (a native file: 3 points)
        size_t LastRows;  // --last of a followed table, 0 for every row
        uint8_t Shown;    // the ShownStoreKind after the step
        size_t Points;    // the points of the store shown after it
    };
    const StepCase steps[] = {
        {"a native file", NativeFile, 3, 0, DataSetPoints, 3},
        {"a table of 16000 rows", Table, 16000, 0, DataSetPoints, 16000},
        {"a table of 16001 rows", Table, 16001, 0, LongTablePoints, 16001},
        {"a native file after a long table", NativeFile, 3, 0, DataSetPoints, 3},
        {"a followed table of 10000 rows", Followed, 10000, 0, DataSetPoints, 10000},
        {"grown to 16000 rows", Append, 6000, 0, DataSetPoints, 16000},
        {"grown past 16000 rows", Append, 1, 0, LongTablePoints, 16001},
        {"grown by 5000 rows more", Append, 5000, 0, LongTablePoints, 21001},
        {"a table of 100 rows after a long table", Table, 100, 0, DataSetPoints, 100},
        {"a strip chart of 17000 rows, 12000 read", Followed, 12000, 17000, DataSetPoints, 12000},
        {"grown past 16000 rows, the newest 17000 kept", Append, 8000, 17000, LongTablePoints, 17000},
        {"slid by 9000 rows", Append, 9000, 17000, LongTablePoints, 17000},
        {"the data set released", Release, 0, 0, DataSetPoints, 0},
    };
    const std::string native = "Native\nSample\nAmplitude\nA,B\n3,0.5\n1,2\n3,-4\n5,6\n";
    const std::string text = LongTableText(60000);
    size_t readTo = 0;  // the end of the followed text read so far
    // The end of the row rows after the text's offset from.
    auto rowsAfter = [&text](size_t from, size_t rows) {
        for (size_t r = 0; r < rows; ++r)
            from = text.find('\n', from) + 1;
        return from;
    };
    TableRequest followed{CsvTable, nullptr, nullptr, "t.csv", 1, 1, 0};
    for (const StepCase& c : steps) {
        SCOPED_TRACE(c.Name);
        switch (c.Kind) {
        case NativeFile: {
            TextFile file;
            ASSERT_TRUE(OpenTextBuffer(&file, native.data(), native.size()));
            ResetViewerState();
            LoadDataFile(&file);
            break;
        }
        case Table:
            ResetViewerState();
            ASSERT_EQ(LoadTable(LongTableText(c.Rows)), 0);
            break;
        case Followed:
            followed.LastRows = c.LastRows;
            readTo = rowsAfter(text.find('\n') + 1, c.Rows);
            ResetViewerState();
            ASSERT_EQ(LoadTableText(text.data(), readTo, &followed), 0);
            break;
        case Append: {
            const size_t to = rowsAfter(readTo, c.Rows);
            ASSERT_EQ(AppendTableLines(text.data() + readTo, to - readTo), TableAppended);
            readTo = to;
            break;
        }
        case Release:
            ReleaseDataSet();
            break;
        }
        EXPECT_EQ(ShownStore.Kind, c.Shown);
        EXPECT_EQ(LongTableHeld(), c.Shown == LongTablePoints);
        if (c.Shown == LongTablePoints) {
            EXPECT_EQ(LongTable.RowCount, c.Points);
            ExpectDataSetHoldsTheLongTablesExtremes();
        } else {
            EXPECT_EQ(size_t(DataSet.PointCount), c.Points);
        }
        if (c.Kind != Release)
            RedrawScreen();  // draws from the store shown, whichever it is
    }
}

// Every format, at full scale and in views that hold few or many points: the screen drawn from the
// reduced points is the screen drawn from every point; symbols where at most 16000 lie near the area.
TEST_F(LongTableTest, ScreenIsTheScreenOfEveryPoint) {
    ResetViewerState();
    ASSERT_EQ(LoadTable(LongTableText(40000)), 0);
    ASSERT_TRUE(LongTableHeld());
    ASSERT_EQ(LongTable.XOrdered, 1);
    struct ViewCase {
        const char* Name;
        float XMin, XMax;  // fractions of the full X range
        uint8_t Format;
        bool SymbolsAtEveryPoint;  // at most 16000 points near the plot area
    };
    const ViewCase cases[] = {
        {"full scale, lines", 0, 1, Line, false},
        {"full scale, lines with grid", 0, 1, Line, false},
        {"a tenth, lines", 0.45f, 0.55f, Line, true},
        {"a tenth, both", 0.45f, 0.55f, Both, true},
        {"a tenth, symbols", 0.2f, 0.3f, Symbols, true},
        {"a thousandth, both", 0.5f, 0.501f, Both, true},
        {"past the last row, both", 0.95f, 1, Both, true},
    };
    const float fullMin = ViewRange.FullXMin, fullMax = ViewRange.FullXMax;
    for (const ViewCase& c : cases) {
        SCOPED_TRACE(c.Name);
        ViewerState.Format = c.Format;
        ViewerState.GridOn = std::string(c.Name).find("grid") != std::string::npos;
        ViewRange.ViewXMin = fullMin + (fullMax - fullMin) * c.XMin;
        ViewRange.ViewXMax = fullMin + (fullMax - fullMin) * c.XMax;
        ScreenCopy reduced, every;
        DrawBothWays(&reduced, &every);
        if (c.Format == Line || c.SymbolsAtEveryPoint) {
            EXPECT_EQ(ScreenDifferences(reduced, every), "");
        }
    }
}

// Views that come back draw what they drew the first time: F9 after narrow views, pans and a view
// wider than the full scale, and the full scale of a table read again with one value changed,
// each against the same screen drawn from every point.
TEST_F(LongTableTest, ViewsThatComeBackAreTheScreenOfEveryPoint) {
    ResetViewerState();
    std::string text = LongTableText(40000);
    ASSERT_EQ(LoadTable(text), 0);
    ASSERT_EQ(LongTable.XOrdered, 1);
    const float fullMin = ViewRange.FullXMin, fullMax = ViewRange.FullXMax, span = fullMax - fullMin;
    struct StepCase {
        const char* Name;
        float XMin, XMax;  // fractions of the full X range; both 0: F9
    };
    const StepCase steps[] = {
        {"full scale", 0, 0},         {"a thousandth", 0.3f, 0.301f}, {"another thousandth", 0.6f, 0.601f},
        {"F9", 0, 0},                 {"the full width moved right", 0.1f, 1.1f}, {"F9 again", 0, 0},
        {"wider than full scale", -0.5f, 1.5f}, {"F9 after the wider view", 0, 0}, {"the wider view again", -0.5f, 1.5f},
    };
    for (const StepCase& c : steps) {
        SCOPED_TRACE(c.Name);
        if (c.XMin == 0 && c.XMax == 0) {
            ASSERT_EQ(HandleCommandKey(KeyF9), Redraw);
        } else {
            ViewRange.ViewXMin = fullMin + span * c.XMin;
            ViewRange.ViewXMax = fullMin + span * c.XMax;
        }
        ScreenCopy reduced, every;
        DrawBothWays(&reduced, &every);
        EXPECT_EQ(ScreenDifferences(reduced, every), "");
    }
    // The same rows read again with a spike in the middle: nothing found for the old rows stands.
    const size_t wave = text.find(',', text.find('\n', text.size() / 2)) + 1;
    text.replace(wave, text.find(',', wave) - wave, "90000");
    ResetViewerState();
    ASSERT_EQ(LoadTable(text), 0);
    ScreenCopy reduced, every;
    DrawBothWays(&reduced, &every);
    EXPECT_EQ(ScreenDifferences(reduced, every), "");
}

// A strip chart (--last N) that slides as rows are appended, by a few rows, by more than N at once and
// past its arrays' room (its newest rows moved down), draws at full scale and in a narrow view at its
// newest rows the screen of every point, and the screen a fresh load of its text draws; so does F9. X
// ordered, and X going back and forth.
TEST_F(LongTableTest, ASlidingStripChartIsTheScreenOfEveryPointAndOfAFreshLoad) {
    const size_t keep = 20000;
    const size_t chunks[] = {1000, 7, 3000, 25000, 5000, 9000, 12000, 1};  // rows of each append
    for (const bool scatter : {false, true}) {
        SCOPED_TRACE(scatter ? "X back and forth" : "X ordered");
        const std::string text = LongTableText(keep + 60000, scatter);
        // The end of the text's first rows rows.
        auto rowsEnd = [&text](size_t rows) {
            size_t at = text.find('\n') + 1;
            for (size_t r = 0; r < rows && at < text.size(); ++r)
                at = text.find('\n', at) + 1;
            return at;
        };
        TableRequest request{CsvTable, nullptr, nullptr, "t.csv", 1, 1, keep};
        size_t rows = keep;
        for (size_t step = 0; step < sizeof chunks / sizeof chunks[0]; ++step) {
            rows += chunks[step];
            SCOPED_TRACE("after " + std::to_string(rows) + " rows");
            // Loaded with its first N rows, then appended to chunk by chunk up to this step.
            ResetViewerState();
            ASSERT_EQ(LoadTableText(text.data(), rowsEnd(keep), &request), 0);
            for (size_t k = 0, from = rowsEnd(keep); k <= step; ++k) {
                size_t to = rowsEnd(keep);
                for (size_t j = 0, r = keep; j <= k; ++j)
                    r += chunks[j], to = rowsEnd(r);
                ASSERT_EQ(AppendTableLines(text.data() + from, to - from), TableAppended);
                from = to;
            }
            ASSERT_TRUE(LongTableHeld());
            ASSERT_EQ(LongTable.RowCount, keep);
            ASSERT_EQ(LongTable.XOrdered, scatter ? 0 : 1);
            const float fullMin = ViewRange.FullXMin, fullMax = ViewRange.FullXMax;
            // Lines at full scale, lines and symbols at full scale (symbols at the reduced points) and
            // in the newest hundredth of X (symbols at every point).
            struct ViewCase {
                uint8_t Format;
                float XMin;       // a fraction of the full X range; the view ends at the full scale's end
                bool EveryPoint;  // the screen is the screen of every point
            };
            const ViewCase views[] = {{Line, 0, true}, {Both, 0, false}, {Both, 0.99f, true}};
            auto drawViews = [&](std::vector<ScreenCopy>* screens, bool ordered) {
                for (const ViewCase& view : views) {
                    ViewerState.Format = view.Format;
                    ViewRange.ViewXMin = fullMin + (fullMax - fullMin) * view.XMin;
                    ViewRange.ViewXMax = fullMax;
                    ScreenCopy reduced, every;
                    DrawBothWays(&reduced, &every);
                    if (ordered && view.EveryPoint) {
                        EXPECT_EQ(ScreenDifferences(reduced, every), "") << int(view.Format) << " " << view.XMin;
                    }
                    screens->push_back(reduced);
                }
                ASSERT_EQ(HandleCommandKey(KeyF9), Redraw);
                RedrawScreen();
                screens->push_back(CopyScreen());
            };
            std::vector<ScreenCopy> slid, fresh;
            drawViews(&slid, !scatter);
            const std::vector<float> bounds = {ViewRange.FullXMin, ViewRange.FullXMax, ViewRange.FullYMin, ViewRange.FullYMax};
            ResetViewerState();
            ASSERT_EQ(LoadTableText(text.data(), rowsEnd(rows), &request), 0);
            drawViews(&fresh, !scatter);
            EXPECT_EQ(bounds, (std::vector<float>{ViewRange.FullXMin, ViewRange.FullXMax, ViewRange.FullYMin, ViewRange.FullYMax}));
            ASSERT_EQ(slid.size(), fresh.size());
            for (size_t v = 0; v < slid.size(); ++v)
                EXPECT_EQ(CountDifferingPixels(slid[v], fresh[v]), 0) << "view " << v;
        }
    }
}

// A strip chart longer than any input (--last 9223372036854775808, whose twice is 2^64, and the
// largest --last) keeps every row appended, as a fresh load of its text does.
TEST_F(LongTableTest, AStripChartLongerThanAnyInputKeepsEveryRow) {
    const std::string text = LongTableText(40000);
    const size_t half = text.find('\n', text.size() / 2) + 1;
    for (const size_t keep : {size_t(1) << 63, SIZE_MAX}) {
        SCOPED_TRACE(keep);
        TableRequest request{CsvTable, nullptr, nullptr, "t.csv", 1, 1, keep};
        ResetViewerState();
        ASSERT_EQ(LoadTableText(text.data(), half, &request), 0);
        for (size_t from = half; from < text.size();) {
            const size_t to = text.find('\n', std::min(text.size() - 1, from + 30000)) + 1;
            ASSERT_EQ(AppendTableLines(text.data() + from, to - from), TableAppended);
            from = to;
        }
        ASSERT_EQ(LongTable.RowCount, 40000u);
        const uint64_t rows = LongTableRowsHash();
        ScreenCopy slid, every;
        DrawBothWays(&slid, &every);
        EXPECT_EQ(ScreenDifferences(slid, every), "");
        ASSERT_EQ(LoadTableText(text.data(), text.size(), &request), 0);
        EXPECT_EQ(LongTableRowsHash(), rows);
        RedrawScreen();
        EXPECT_EQ(ScreenDifferences(slid), "");
    }
}

// F9 takes the full scale from the stored extremes: the same bounds as scanning every row, hidden
// series left out.
TEST_F(LongTableTest, FullScaleComesFromTheStoredExtremes) {
    const AxesLookForTest classic(ClassicAxes);  // the full scale a data file of the same numbers has
    ResetViewerState();
    ASSERT_EQ(LoadTable(LongTableText(30000)), 0);
    DataSet.SeriesTable[0].Visible = 0;  // the wave, with its spikes
    ViewRange.ViewXMin = 100;
    ASSERT_EQ(HandleCommandKey(KeyF9), Redraw);
    float yMin = INFINITY, yMax = -INFINITY;
    for (int16_t s = 1; s < 3; ++s)
        for (size_t i = 0; i < LongTable.RowCount; ++i) {
            if (!std::isnan(LongTable.Values[s][i])) {
                yMin = std::min(yMin, LongTable.Values[s][i]);
                yMax = std::max(yMax, LongTable.Values[s][i]);
            }
        }
    const float margin = float((double(yMax) - yMin) / 10);
    EXPECT_FLOAT_EQ(ViewRange.FullYMax, yMax + margin);
    EXPECT_FLOAT_EQ(ViewRange.FullYMin, yMin - margin);
    EXPECT_EQ(ViewRange.ViewXMin, 0.0f);
    EXPECT_FLOAT_EQ(ViewRange.FullXMax, LongTable.X[LongTable.RowCount - 1] * 1.1f);
}

// X that goes back and forth is found while reading and drawn from every point.
TEST_F(LongTableTest, XGoingBackAndForthIsFoundWhileReading) {
    ResetViewerState();
    ASSERT_EQ(LoadTable(LongTableText(20000, true)), 0);
    EXPECT_EQ(LongTable.XOrdered, 0);
    std::string text = LongTableText(20000);
    text += "0,1,2,3\n";  // one row back at the end
    ASSERT_EQ(LoadTable(text), 0);
    EXPECT_EQ(LongTable.XOrdered, 0);
    ASSERT_EQ(LoadTable(LongTableText(20000)), 0);
    EXPECT_EQ(LongTable.XOrdered, 1);
}

// --last N keeps the newest N rows; beyond 16000 of them as a long table.
TEST_F(LongTableTest, LastRowsKeepsTheNewest) {
    ResetViewerState();
    ASSERT_EQ(LoadTable(LongTableText(50000), 20000), 0);
    ASSERT_EQ(LongTable.RowCount, 20000u);
    EXPECT_EQ(LongTable.X[0], 30000.0f);  // X is the row number
    // The screen before and after the oldest rows go, and after the pyramids are built again, is
    // the screen of every point each time: nothing found for the old rows is used for the new.
    ScreenCopy reduced, every;
    DrawBothWays(&reduced, &every);
    EXPECT_EQ(ScreenDifferences(reduced, every), "");
    KeepNewestLongTableRows(100);
    EXPECT_EQ(LongTable.RowCount, 100u);
    EXPECT_EQ(LongTable.X[0], 49900.0f);
    DrawBothWays(&reduced, &every);
    EXPECT_EQ(ScreenDifferences(reduced, every), "");
    ASSERT_TRUE(FinishLongTable());
    ASSERT_TRUE(ShowLongTable());
    ComputeFullScale();
    DrawBothWays(&reduced, &every);
    EXPECT_EQ(ScreenDifferences(reduced, every), "");
}

// A million rows load, draw and redraw a narrow view: the long table's path at its working size.
TEST_F(LongTableTest, AMillionRowsLoadAndDraw) {
    const std::string text = LongTableText(1000000);
    ResetViewerState();
    ASSERT_EQ(LoadTable(text), 0);
    ASSERT_EQ(LongTable.RowCount, 1000000u);
    RedrawScreen();
    const float span = ViewRange.FullXMax - ViewRange.FullXMin;
    ViewRange.ViewXMin = ViewRange.FullXMin + span * 0.5f;
    ViewRange.ViewXMax = ViewRange.ViewXMin + span * 0.001f;
    ScreenCopy reduced, every;
    DrawBothWays(&reduced, &every);
    EXPECT_EQ(ScreenDifferences(reduced, every), "");
}

// The memory flags of the mapping that holds address, from /proc/self/smaps; empty when none is found.
std::string MappingFlags(const void* address) {
    std::FILE* maps = std::fopen("/proc/self/smaps", "r");
    if (!maps)
        return "";
    const uintptr_t at = reinterpret_cast<uintptr_t>(address);
    char line[512];
    bool inside = false;
    std::string flags;
    while (std::fgets(line, sizeof line, maps)) {
        unsigned long start = 0, end = 0;
        if (std::sscanf(line, "%lx-%lx ", &start, &end) == 2 && std::strchr(line, '-') < std::strchr(line, ' ')) {
            inside = at >= start && at < end;
            continue;
        }
        if (inside && std::strncmp(line, "VmFlags:", 8) == 0) {
            flags = line + 8;
            break;
        }
    }
    std::fclose(maps);
    return flags;
}

// The rows and the pyramids of a long table are asked for in huge pages (flag "hg") where the kernel
// gives them, so that a redraw across the table misses the address cache less; a kernel without
// them skips the test.
TEST(LongTableMemory, RowsAndPyramidsAreAskedForInHugePages) {
    std::FILE* setting = std::fopen("/sys/kernel/mm/transparent_hugepage/enabled", "r");
    char mode[128] = "";
    if (setting) {
        if (!std::fgets(mode, sizeof mode, setting))
            mode[0] = '\0';
        std::fclose(setting);
    }
    if (std::strstr(mode, "[never]") || mode[0] == '\0')
        GTEST_SKIP() << "no transparent huge pages here";
    const size_t rows = 8000000;  // 32 MB a series and a pyramid of 4.6 MB: whole huge pages inside each
    ASSERT_TRUE(StartLongTable(1, rows));
    const float values[1] = {1};
    for (size_t i = 0; i < rows; ++i)
        ASSERT_TRUE(AppendLongTableRow(float(i), values));
    ASSERT_TRUE(FinishLongTable());
    const size_t middle = rows / 2;
    EXPECT_NE(MappingFlags(LongTable.X + middle).find(" hg"), std::string::npos);
    EXPECT_NE(MappingFlags(LongTable.Values[0] + middle).find(" hg"), std::string::npos);
    const MinMaxPyramid& pyramid = LongTable.Pyramids[0];
    EXPECT_NE(MappingFlags(static_cast<char*>(pyramid.Storage) + pyramid.StorageBytes / 2).find(" hg"),
              std::string::npos);
    ReleaseLongTable();
    ReleaseDataSet();
}

// The long table in short, for comparing two loads: its size, order flag and a hash of every row's bits.
std::string DescribeLongTable() {
    const uint64_t hash = LongTableRowsHash();
    return "rows " + std::to_string(LongTable.RowCount) + " ordered " + std::to_string(LongTable.XOrdered) +
           " series " + std::to_string(LongTable.SeriesCount) + " hash " + std::to_string(hash) + " last X " +
           std::to_string(LongTable.X[LongTable.RowCount - 1]) + "\n";
}

// A table of many megabytes (ten) is read in pieces side by side: the rows, their numbers, the gaps and the
// reports are those of reading it whole, which a quote anywhere in it makes the reader do.
TEST(LongTableReading, PiecesReadSideBySideGiveTheWholeReading) {
    std::string text = "x,a,b,c\n";
    for (size_t i = 0; i < 600000; ++i) {
        if (i % 100000 == 7)
            text += "# a comment line\n\n";
        if (i % 50000 == 3)
            text += "not a number,1,2,3\n";
        AppendNumber(&text, long(i));
        text += i % 777 == 0 ? ",," : ",5,";
        AppendNumber(&text, long(i % 1000));
        text += i % 1013 == 0 ? "\n" : ",9\n";
    }
    struct XCase {
        const char* X;         // -x
        const char* Expected;  // the start of the long table's description
    };
    for (const XCase& c : {XCase{nullptr, "rows 600000 ordered 1 series 3 "}, XCase{"0", "rows 600012 ordered 1 series 4 "}}) {
        const char* x = c.X;
        SCOPED_TRACE(x ? x : "first column");
        std::string loads[2];
        for (int whole = 0; whole < 2; ++whole) {
            const std::string input = whole ? text + "# a \"quoted\" comment\n" : text;
            ChildOutcome child = RunInChild([&] {
                TableRequest request{CsvTable, x, nullptr, "t.csv", 0, 0, 0};
                if (LoadTableText(input.data(), input.size(), &request) != 0)
                    _exit(1);
                std::fputs(DescribeLongTable().c_str(), stdout);
            });
            ASSERT_TRUE(child.Returned);
            loads[whole] = child.Output + child.Errors;
        }
        EXPECT_EQ(loads[0].rfind(c.Expected, 0), 0u) << loads[0];
        EXPECT_EQ(loads[0], loads[1]);
    }
}

// Every big allocation of a long table's load, refused in turn, and each far-heap array of the data
// set's extremes: "Out of memory", code 3, never a crash.
TEST(LongTableMemory, EveryRefusedAllocationEndsAsTheLoaderEnds) {
    const std::string text = LongTableText(16001);
    const long before = BigHeapRequests();
    {
        ASSERT_EQ(LoadTable(text), 0);
        ReleaseLongTable();
        ReleaseDataSet();
    }
    const long requests = BigHeapRequests() - before;
    ASSERT_GT(requests, 4);
    for (long n = 1; n <= requests; ++n) {
        SCOPED_TRACE(n);
        ChildOutcome child = RunInChild([&] {
            BigHeapFailRequest(n);
            InputResult failure;
            if (LoadTable(text, 0, &failure) == 0)
                _exit(ReturnedExitCode);
            EndUnlessLoaded(failure);  // as the program ends
        });
        EXPECT_EQ(child.ExitCode, 3);
        EXPECT_EQ(child.Output, "Out of memory\n");
    }
    for (long n = 1; n <= 4; ++n) {
        SCOPED_TRACE(n);
        ChildOutcome child = RunInChild([&] {
            FarHeapFailRequest(n);
            InputResult failure;
            if (LoadTable(text, 0, &failure) == 0)
                _exit(ReturnedExitCode);
            EndUnlessLoaded(failure);  // as the program ends
        });
        EXPECT_EQ(child.ExitCode, 3);
        EXPECT_EQ(child.Output, "Out of memory\n");
    }
}

// After a load, redraws ask the big heap for nothing: the room of the reduced drawing is taken with
// the table. Views new and kept, F9, every format.
TEST_F(LongTableTest, RedrawsAskForNoMemory) {
    ResetViewerState();
    ASSERT_EQ(LoadTable(LongTableText(40000)), 0);
    ASSERT_TRUE(LongTableHeld());
    const float fullMin = ViewRange.FullXMin, fullMax = ViewRange.FullXMax, span = fullMax - fullMin;
    struct ViewCase {
        const char* Name;
        float XMin, XMax;  // fractions of the full X range; both 0: F9
        uint8_t Format;
    };
    const ViewCase views[] = {
        {"full scale", 0, 1, Line},        {"a thousandth", 0.3f, 0.301f, Both}, {"a half, symbols", 0.2f, 0.7f, Symbols},
        {"wider than full scale", -0.5f, 1.5f, Both}, {"F9", 0, 0, Line},   {"the thousandth again", 0.3f, 0.301f, Line},
    };
    for (const ViewCase& c : views) {
        SCOPED_TRACE(c.Name);
        ViewerState.Format = c.Format;
        if (c.XMin == 0 && c.XMax == 0) {
            ASSERT_EQ(HandleCommandKey(KeyF9), Redraw);
        } else {
            ViewRange.ViewXMin = fullMin + span * c.XMin;
            ViewRange.ViewXMax = fullMin + span * c.XMax;
        }
        const long before = BigHeapRequests();
        RedrawScreen();
        EXPECT_EQ(BigHeapRequests(), before);
    }
}

// A series cut by gaps into more pieces than the room reserved asks for more while it is drawn;
// refused, the series is drawn from every point: the same screen, and the viewer goes on.
TEST(LongTableMemory, RoomRefusedWhileDrawingDrawsEveryPoint) {
    std::string text = "x,y\n";
    for (long i = 0; i < 40000; ++i) {
        AppendNumber(&text, i);
        text += ',';
        if (i % 2 == 0)
            AppendNumber(&text, (i * 7919) % 1000);
        text += '\n';
    }
    ChildOutcome child = RunInChild([&] {
        InitSEGraphics("", 0, 0);
        ResetViewerState();
        if (LoadTable(text) != 0 || !LongTableHeld())
            _exit(1);
        ScreenCopy reduced, every;
        const long before = BigHeapRequests();
        BigHeapFailRequest(1);
        DrawBothWays(&reduced, &every);
        BigHeapFailRequest(0);
        std::printf("%s|%s", BigHeapRequests() > before ? "asked" : "not asked",
                    ScreenDifferences(reduced, every).c_str());
        ShutdownGraphics();
        ReleaseLongTable();
        ReleaseDataSet();
    });
    ASSERT_TRUE(child.Returned) << child.Output << child.Errors;
    EXPECT_EQ(child.Output, "asked|");
}

}  // namespace
