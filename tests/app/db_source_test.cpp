// Database sources: the names and the quoting of identifiers, the column
// bounds against the line plot's own mapping, the line picture of the rows an
// SQLite file's engine picks against the line picture of every row (whole
// screen, random rows with ties and NULLs, X that round to floats at column
// edges, random views), the symbols near the plot area, the failures at the
// start, and curview-render on a source against the same rows in a CSV file;
// a query running on another thread stopped by a cancel, on each server.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <cfloat>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/app.h"
#include "app/db_view.h"
#include "app/long_series_plot.h"
#include "app/time_axis.h"
#include "app/series_gaps.h"
#include "longdata/line_reduction.h"
#include "plot/plot.h"
#include "source/column_bounds.h"
#include "source/db_source.h"
#include "tests/app/program_run.h"
#include "tests/plot/plot_fixture.h"
#include "tests/support/test_support.h"
#include "tests/app/db_servers.h"
#ifdef CURVIEW_WITH_SQLITE
#include <sqlite3.h>
#endif
#ifdef CURVIEW_WITH_POSTGRES
#include <libpq-fe.h>
#endif
#ifdef CURVIEW_WITH_CLICKHOUSE
#include <curl/curl.h>
#endif

namespace {

// ---- Records ------------------------------------------------------------

// One row of a source: X and two Y, each Y possibly missing.
struct SourceRow {
    double X;
    double Y[2];
    bool Missing[2];
};

// A view of a case: the window's pixels and the world it shows.
struct SourceView {
    int16_t Left, Top, Right, Bottom;
    float ViewX1, ViewY1, ViewX2, ViewY2;
};

// ---- Helpers ------------------------------------------------------------

// A scratch file of this test in the build tree.
std::string ScratchFile(const std::string& name) { return TestScratchFile("db_source_test_scratch", name); }

// Puts the rows in the order the source draws them: X, then each Y, a missing one first.
void PutInSourceOrder(std::vector<SourceRow>* rows) {
    std::sort(rows->begin(), rows->end(), [](const SourceRow& a, const SourceRow& b) {
        if (a.X != b.X)
            return a.X < b.X;
        for (int s = 0; s < 2; ++s) {
            if (a.Missing[s] != b.Missing[s])
                return a.Missing[s];
            if (!a.Missing[s] && a.Y[s] != b.Y[s])
                return a.Y[s] < b.Y[s];
        }
        return false;
    });
}

// Rows whose X mostly rise with plateaus (the same X again), sometimes step just past a float, so
// that distinct doubles share a float, and a few Y missing in the second series.
std::vector<SourceRow> RandomRows(std::mt19937& random, size_t count) {
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    std::vector<SourceRow> rows(count);
    double x = unit(random) * 200 - 100;
    const double step = unit(random) < 0.5 ? 0.001 : 1.0;
    for (SourceRow& row : rows) {
        const double kind = unit(random);
        if (kind < 0.2) {
        } else if (kind < 0.3) {
            x = std::nextafter(double(static_cast<float>(x)), DBL_MAX) + step * 1e-9;
        } else {
            x += step * unit(random) * 3;
        }
        row.X = x;
        for (int s = 0; s < 2; ++s) {
            const double shape = unit(random);
            row.Y[s] = shape < 0.1 ? std::round(unit(random) * 4) : (shape < 0.12 ? unit(random) * 4000 - 2000
                                                                                  : unit(random) * 300 - 150);
            row.Missing[s] = s == 1 && unit(random) < 0.05;
        }
    }
    std::shuffle(rows.begin(), rows.end(), random);
    PutInSourceOrder(&rows);
    return rows;
}

// A random view of the rows: a window of random size, X from the rows' range (sometimes a sliver,
// sometimes wider than it), Y partly beyond the values.
SourceView RandomView(std::mt19937& random, const std::vector<SourceRow>& rows) {
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    SourceView v;
    const int16_t width = int16_t(40 + random() % 600), height = int16_t(40 + random() % 440);
    v.Left = int16_t(random() % (640 - width));
    v.Top = int16_t(random() % (480 - height));
    v.Right = int16_t(v.Left + width - 1);
    v.Bottom = int16_t(v.Top + height - 1);
    const float a = float(rows[random() % rows.size()].X), b = float(rows[random() % rows.size()].X);
    float low = std::min(a, b), high = std::max(a, b);
    const float span = high - low, kind = unit(random);
    if (kind < 0.3f) {
        high = low + (span > 0 ? span * 0.001f : 1.0f);
    } else if (kind < 0.5f) {
        low -= span * unit(random) + 1;
        high += span * unit(random) + 1;
    }
    if (!(high > low))
        high = low + 1;
    v.ViewX1 = low;
    v.ViewX2 = high;
    v.ViewY1 = unit(random) * 400 - 300;
    v.ViewY2 = v.ViewY1 + 1 + unit(random) * 400;
    return v;
}

// Places window 1 for the view as the viewer places its plot window.
void PlaceView(const SourceView& v) {
    PlaceWindow(v.Left, v.Top, v.Right, v.Bottom, 0.15f, 0.10f, 0.05f, 0.10f, v.ViewX1, v.ViewY1, v.ViewX2, v.ViewY2);
}

// The points of series s of every row, as a table's reader would hold them: floats, missing left out.
void SeriesPoints(const std::vector<SourceRow>& rows, int s, std::vector<float>* x, std::vector<float>* y) {
    x->clear();
    y->clear();
    for (const SourceRow& row : rows) {
        if (row.Missing[s])
            continue;
        x->push_back(static_cast<float>(row.X));
        y->push_back(static_cast<float>(row.Y[s]));
    }
}

#ifdef CURVIEW_WITH_SQLITE
// Writes the rows, shuffled, into a new SQLite file at path as table "read ings" (x, "y one", y2),
// with an index on x when indexed.
void WriteSqliteRows(const std::string& path, std::vector<SourceRow> rows, std::mt19937& random, bool indexed) {
    std::remove(path.c_str());
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    sqlite3_exec(db, "CREATE TABLE \"read ings\" (x REAL, \"y one\" REAL, y2 REAL); BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO \"read ings\" VALUES (?, ?, ?)", -1, &insert, nullptr);
    std::shuffle(rows.begin(), rows.end(), random);
    for (const SourceRow& row : rows) {
        sqlite3_bind_double(insert, 1, row.X);
        for (int s = 0; s < 2; ++s) {
            if (row.Missing[s])
                sqlite3_bind_null(insert, 2 + s);
            else
                sqlite3_bind_double(insert, 2 + s, row.Y[s]);
        }
        sqlite3_step(insert);
        sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    sqlite3_exec(db, indexed ? "COMMIT; CREATE INDEX at_x ON \"read ings\"(x)" : "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(db);
}
#endif

// The request of the test table in the SQLite file at path.
DbRequest TestTableRequest(const std::string& source) {
    DbRequest request;
    request.Source = source.c_str();
    request.Table = "read ings";
    request.XColumn = "x";
    request.YColumns = "y one,y2";
    return request;
}

// The keys that type the view's X bounds low to high: F10 to the largest X, its number and Enter,
// then F10 twice to the smallest X and its number.
std::vector<std::string> TypedXKeys(const std::string& low, const std::string& high) {
    return {"F10", high, "Enter", "F10", "F10", low, "Enter"};
}

// The keys that narrow a time axis from both sides: the largest X down, then the smallest up.
std::vector<std::string> TimeZoomKeys() {
    return {"F10", "Down", "Down", "Down", "F10", "F10", "Up", "Up", "Up"};
}

// a, then b.
std::vector<std::string> Joined(std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// curview-render of the build tree.
std::string RenderProgram() { return std::string(CURVIEW_BINARY_DIR) + "/curview-render"; }

// Runs curview-render with dbArgs (the source's options and name) and with csvArgs (the same rows in
// a CSV file), each followed by one key set of keySets, and expects the same PNG bytes of both; the
// pictures stay as the scratch files dbK.png and csvK.png for the key set K.
void ExpectRendersAlike(const std::vector<std::string>& dbArgs, const std::vector<std::string>& csvArgs,
                        const std::vector<std::vector<std::string>>& keySets) {
    for (size_t k = 0; k < keySets.size(); ++k) {
        const std::string fromDb = ScratchFile("db" + std::to_string(k) + ".png");
        const std::string fromCsv = ScratchFile("csv" + std::to_string(k) + ".png");
        const ProgramRun a = RunProgram(RenderProgram(), Joined(Joined(dbArgs, keySets[k]), {"-o", fromDb}), Captured);
        const ProgramRun b = RunProgram(RenderProgram(), Joined(Joined(csvArgs, keySets[k]), {"-o", fromCsv}), Captured);
        ASSERT_EQ(a.Status, 0) << a.Errors;
        ASSERT_EQ(b.Status, 0) << b.Errors;
        EXPECT_TRUE(ReadFileBytes(fromDb) == ReadFileBytes(fromCsv))
            << "keys set " << k << ": " << fromDb << " differs from " << fromCsv;
    }
}

// 20000 rows of a time (seconds since 1970) and a value in eighths, in the order the source draws
// them: the times from 2027-01-01 on, a fifth of their steps 0 so that times repeat.
std::vector<std::pair<int64_t, double>> RandomTimeRows(std::mt19937& random) {
    std::vector<std::pair<int64_t, double>> rows;
    int64_t seconds = 1798761600;  // 2027-01-01 00:00:00 UTC
    for (int k = 0; k < 20000; ++k) {
        seconds += random() % 5 == 0 ? 0 : int64_t(random() % 400);
        rows.push_back({seconds, double(int(random() % 4000) - 2000) / 8.0});
    }
    std::sort(rows.begin(), rows.end());
    return rows;
}

// A time as strftime writes it in UTC with format.
std::string UtcText(int64_t seconds, const char* format) {
    const time_t when = time_t(seconds);
    std::tm civil{};
    gmtime_r(&when, &civil);
    char text[32];
    std::strftime(text, sizeof text, format, &civil);
    return text;
}

// A value with three decimals.
std::string ThreeDecimals(double value) {
    char number[320];
    std::snprintf(number, sizeof number, "%.3f", value);
    return number;
}

// ---- Names and quoting --------------------------------------------------

TEST(DbSourceNames, EnginesAreToldByTheStartOfTheName) {
    const struct {
        const char* Name;
        uint8_t Engine;
    } cases[] = {
        {"sqlite:data.db", SqliteEngine},       {"sqlite:/tmp/a b.db", SqliteEngine},
        {"postgresql://host/db", PostgresEngine}, {"postgres://u@h:5433/db", PostgresEngine},
        {"clickhouse://h:8123/db", ClickHouseEngine}, {"data.csv", NoDbEngine},
        {"sqlite", NoDbEngine},                 {"-", NoDbEngine},
        {"postgresql:/x", NoDbEngine},          {"./sqlite:x", NoDbEngine},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DbEngineOfName(c.Name), c.Engine) << c.Name;
    EXPECT_EQ(DbEngineOfName(nullptr), NoDbEngine);
}

TEST(DbSourceNames, PasswordsAreNeverShown) {
    const struct {
        const char* Name;
        const char* Shown;
    } cases[] = {
        {"postgresql://ann:secret@db.example/metrics", "postgresql://ann:***@db.example/metrics"},
        {"postgresql://ann@db.example/metrics", "postgresql://ann@db.example/metrics"},
        {"postgresql://db.example/metrics?user=ann&password=secret&sslmode=require",
         "postgresql://db.example/metrics?user=ann&password=***&sslmode=require"},
        {"clickhouse://u:p%40ss@127.0.0.1:8123/default", "clickhouse://u:***@127.0.0.1:8123/default"},
        {"postgresql://h:5432/db", "postgresql://h:5432/db"},
        {"sqlite:/data/x.db", "sqlite:/data/x.db"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ShownSourceName(c.Name), c.Shown) << c.Name;
}

TEST(DbSourceNames, IdentifiersAreQuotedNeverPasted) {
    const struct {
        uint8_t Engine;
        const char* Name;
        const char* Quoted;
    } cases[] = {
        {SqliteEngine, "x", "\"x\""},
        {SqliteEngine, "a\"; DROP TABLE t; --", "\"a\"\"; DROP TABLE t; --\""},
        {PostgresEngine, "Mixed Case", "\"Mixed Case\""},
        {ClickHouseEngine, "a`b\\c", "`a\\`b\\\\c`"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(QuoteIdentifier(c.Engine, c.Name), c.Quoted) << c.Name;
}

// ---- Column bounds ------------------------------------------------------

using ColumnBoundsTest = PlotScreen;

// Each bound is the first double whose float the line plot maps to its column or right of it: the
// bound itself reaches the column, the double just below it does not.
TEST_F(ColumnBoundsTest, EachBoundIsTheFirstDoubleOfItsColumn) {
    std::mt19937 random(2027);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    for (int trial = 0; trial < 40; ++trial) {
        const float low = unit(random) * 2000 - 1000;
        const float span = trial % 3 == 0 ? 1e-4f : unit(random) * 1000 + 1;
        PlaceWindow(0, 0, int16_t(100 + random() % 539), 479, 0.15f, 0.10f, 0.05f, 0.10f, low, 0, low + span, 1);
        for (uint8_t scale : {LinearXScale, LogXScale}) {
            EnterPlotArea();
            ColumnBoundsRecord bounds;
            FindColumnBounds(-2, CurrentMapping.ViewportWidth + 2, scale, &bounds);
            for (size_t k = 0; k < bounds.Low.size(); ++k) {
                const int column = bounds.FirstColumn + int(k);
                const double bound = bounds.Low[k];
                ASSERT_GE(ReductionColumn(static_cast<float>(bound), scale), column) << trial << " " << k;
                if (bound > -DBL_MAX) {
                    ASSERT_LT(ReductionColumn(static_cast<float>(std::nextafter(bound, -DBL_MAX)), scale), column)
                        << trial << " " << k;
                }
                if (k > 0) {
                    ASSERT_LE(bounds.Low[k - 1], bound);
                }
            }
            EXPECT_EQ(bounds.ToEnd, 0);
            LeavePlotArea();
        }
    }
}


// On a time axis each bound is the first whole microsecond of its column, and the world X of a time
// is the one the time axis draws it at.
TEST_F(ColumnBoundsTest, EachTimeBoundIsTheFirstMicrosecondOfItsColumn) {
    std::mt19937_64 random(2028);
    for (int trial = 0; trial < 30; ++trial) {
        const int64_t origin = int64_t(random() % (int64_t(1) << 52)) - (int64_t(1) << 51);
        const float span = trial % 3 == 0 ? 1e-3f : float(random() % 100000000) + 1.0f;  // seconds
        PlaceWindow(0, 0, int16_t(100 + random() % 539), 479, 0.15f, 0.10f, 0.05f, 0.10f, 0, 0, span, 1);
        EnterPlotArea();
        ColumnBoundsRecord bounds;
        FindTimeColumnBounds(-2, CurrentMapping.ViewportWidth + 2, origin, &bounds);
        EXPECT_EQ(bounds.ToEnd, 0);
        for (size_t k = 0; k < bounds.Low.size(); ++k) {
            const int column = bounds.FirstColumn + int(k);
            const int64_t bound = int64_t(bounds.Low[k]);
            ASSERT_EQ(double(bound), bounds.Low[k]);
            ASSERT_GE(ReductionColumn(TimeWorldX(bound, origin), LinearXScale), column) << trial << " " << k;
            if (bound > -ExactMicrosMax) {
                ASSERT_LT(ReductionColumn(TimeWorldX(bound - 1, origin), LinearXScale), column) << trial << " " << k;
            }
            ASSERT_FLOAT_EQ(WorldXOf(bounds, bounds.Low[k]), TimeWorldX(bound, origin));
        }
        LeavePlotArea();
    }
    // The time axis writes its X as TimeWorldX does.
    ClearDataSet();
    TimeAxis.X = {-5000001, 0, 123456789, int64_t(1) << 50};
    DataSet.PointCount = 4;
    float x[4] = {};
    DataSet.XValues = x;
    TimeAxis.FullLow = TimeAxis.ViewLow = 987654;
    TimeAxis.FullHigh = TimeAxis.ViewHigh = int64_t(1) << 50;
    SyncTimeViewFloats();
    ASSERT_EQ(TimeAxis.X.size(), 4u);
    for (size_t k = 0; k < 4; ++k)
        EXPECT_EQ(x[k], TimeWorldX(TimeAxis.X[k], TimeAxis.ViewLow)) << k;
    DataSet.XValues = nullptr;
    DataSet.PointCount = 0;
    ClearTimeAxis();
}

// ---- Line picture -------------------------------------------------------

using DbSourceScreen = PlotScreen;

// Writes rows into the engine as table "read ings" (x, "y one", y2), a new one each time.
using RowWriter = void (*)(const std::vector<SourceRow>& rows, std::mt19937& random, bool indexed);

// The property over sets of random rows written by write into the source named name and random
// views: the whole screen drawn from the rows the engine picks is the screen drawn from every row,
// for both series (the second with missing values and ties broken by the first); and the engine
// sends at most four rows a column and two neighbours.
void ExpectPickedRowsDrawEveryRow(uint32_t seed, int sets, int views, const std::string& name, RowWriter write) {
    std::mt19937 random(seed);
    const size_t sizes[] = {1, 2, 3, 40, 700, 5000, 20000};
    for (int set = 0; set < sets; ++set) {
        const std::vector<SourceRow> rows = RandomRows(random, sizes[set % 7] + random() % 4);
        write(rows, random, set % 2 == 0);
        DbSourceRecord source;
        std::string error;
        ASSERT_TRUE(OpenDbSource(TestTableRequest(name), &source, &error)) << error;
        for (int view = 0; view < views; ++view) {
            const SourceView v = RandomView(random, rows);
            for (int16_t s = 0; s < 2; ++s) {
                SCOPED_TRACE(::testing::Message() << "set " << set << ", " << rows.size() << " rows, view " << view
                                                  << " X " << v.ViewX1 << ".." << v.ViewX2 << ", series " << s);
                std::vector<float> x, y;
                SeriesPoints(rows, s, &x, &y);
                BlankScreen();
                PlaceView(v);
                PlotLinesBetweenGaps(x.data(), y.data(), x.size(), 14, 0);
                const ScreenCopy expected = CopyScreen();

                BlankScreen();
                PlaceView(v);
                EnterPlotArea();
                ColumnBoundsRecord bounds;
                FindColumnBounds(-LineReachColumns, CurrentMapping.ViewportWidth + LineReachColumns + 1,
                                 LinearXScale, &bounds);
                DbViewPoints points;
                ASSERT_TRUE(FetchViewPoints(&source, s, bounds, &points, &error)) << error;
                LeavePlotArea();
                PlotLinesBetweenGaps(points.X.data(), points.Y.data(), points.X.size(), 14, 0);
                ASSERT_EQ(ScreenDifferences(expected), "");
                const size_t columns = size_t(CurrentMapping.ViewportWidth) + 1;
                ASSERT_LE(points.RowsFetched, 4 * columns + 2);
            }
        }
        CloseDbSource(&source);
    }
}

#ifdef CURVIEW_WITH_SQLITE
// The SQLite file the property writes.
std::string SqlitePropertyPath;

// Writes the rows into the SQLite file of the property.
void WritePropertySqlite(const std::vector<SourceRow>& rows, std::mt19937& random, bool indexed) {
    WriteSqliteRows(SqlitePropertyPath, rows, random, indexed);
}
#endif

TEST_F(DbSourceScreen, SqliteRowsPickedDrawTheLinePictureOfEveryRow) {
#ifndef CURVIEW_WITH_SQLITE
    GTEST_SKIP() << "SQLite is not built in";
#else
    SqlitePropertyPath = ScratchFile("rows.db");
    ExpectPickedRowsDrawEveryRow(20270102, 14, 8, "sqlite:" + SqlitePropertyPath, WritePropertySqlite);
    std::remove(SqlitePropertyPath.c_str());
#endif
}

// Symbols: every row near the plot area while there are at most SymbolsEveryPointMax, drawn as
// every symbol of the rows is; beyond that none are sent.
TEST_F(DbSourceScreen, SqliteRowsNearTheAreaDrawEverySymbol) {
#ifndef CURVIEW_WITH_SQLITE
    GTEST_SKIP() << "SQLite is not built in";
#else
    std::mt19937 random(7);
    const std::string path = ScratchFile("symbols.db");
    const std::vector<SourceRow> rows = RandomRows(random, 3000);
    WriteSqliteRows(path, rows, random, true);
    const std::string name = "sqlite:" + path;
    DbSourceRecord source;
    std::string error;
    ASSERT_TRUE(OpenDbSource(TestTableRequest(name), &source, &error)) << error;
    for (int view = 0; view < 10; ++view) {
        const SourceView v = RandomView(random, rows);
        std::vector<float> x, y;
        SeriesPoints(rows, 1, &x, &y);
        BlankScreen();
        PlaceView(v);
        PlotSymbolsBetweenGaps(x.data(), y.data(), x.size(), 10, 1);
        const ScreenCopy expected = CopyScreen();

        BlankScreen();
        PlaceView(v);
        EnterPlotArea();
        ColumnBoundsRecord bounds;
        FindColumnBounds(-SymbolReachColumns, CurrentMapping.ViewportWidth + SymbolReachColumns + 1, LinearXScale,
                         &bounds);
        DbViewPoints points;
        ASSERT_TRUE(FetchRowsBetween(&source, 1, bounds, SymbolsEveryPointMax, &points, &error)) << error;
        DbViewPoints few;
        if (points.X.size() > 10) {
            EXPECT_FALSE(FetchRowsBetween(&source, 1, bounds, 10, &few, &error));
        }
        LeavePlotArea();
        PlotSymbolsBetweenGaps(points.X.data(), points.Y.data(), points.X.size(), 10, 1);
        ASSERT_EQ(ScreenDifferences(expected), "") << "view " << view;
    }
    CloseDbSource(&source);
    std::remove(path.c_str());
#endif
}


// An engine that fails after the start (its table gone) gives one line on standard error, however
// many redraws fail, and the screen keeps the last picture.
TEST_F(DbSourceScreen, AFailureLaterIsOneLineAndKeepsThePicture) {
#ifndef CURVIEW_WITH_SQLITE
    GTEST_SKIP() << "SQLite is not built in";
#else
    std::mt19937 random(23);
    const std::string path = ScratchFile("later.db");
    WriteSqliteRows(path, RandomRows(random, 2000), random, true);
    const std::string name = "sqlite:" + path;
    InputRequest titles{};
    titles.ProgramName = "curview";
    ASSERT_EQ(LoadDbSource(TestTableRequest(name), titles).Status, 0);
    ResetViewerState();
    ViewerState.Format = Both;
    RedrawScreen();
    const ScreenCopy before = CopyScreen();
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, "DROP TABLE \"read ings\"", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
    std::fflush(stderr);
    FILE* captured = std::tmpfile();
    const int saved = dup(STDERR_FILENO);
    dup2(fileno(captured), STDERR_FILENO);
    for (int k = 0; k < 3; ++k) {
        ForgetDbViews();
        RedrawScreen();
    }
    std::fflush(stderr);
    dup2(saved, STDERR_FILENO);
    close(saved);
    std::rewind(captured);
    std::string errors;
    for (int c; (c = std::fgetc(captured)) != EOF;)
        errors += char(c);
    std::fclose(captured);
    EXPECT_EQ(errors, "curview: " + name + ": no such table: read ings\n");
    EXPECT_EQ(ScreenDifferences(before), "");
    ReleaseDataSet();
    CloseDbView();
    std::remove(path.c_str());
#endif
}

// ---- Failures at the start ------------------------------------------------

// A source that cannot be opened, lacks its table or columns, or is asked wrongly gives one line,
// "curview: SOURCE: REASON", and the status of a file that cannot be opened; no password in it.
TEST(DbSourceStart, FailuresGiveOneLineAndStatusTwo) {
#ifndef CURVIEW_WITH_SQLITE
    GTEST_SKIP() << "SQLite is not built in";
#else
    std::mt19937 random(3);
    const std::string path = ScratchFile("start.db");
    WriteSqliteRows(path, RandomRows(random, 10), random, false);
    const std::string good = "sqlite:" + path, missing = "sqlite:" + ScratchFile("none.db");
    const std::string noServer = "postgresql://ann:hunter2@127.0.0.1:1/db?connect_timeout=2";
    const struct {
        const std::string* Source;
        const char* Table;
        const char* X;
        const char* Y;
        const char* Query;
        const char* Reason;  // a part of the reason
    } cases[] = {
        {&missing, "read ings", nullptr, nullptr, nullptr, "unable to open"},
        {&good, "nope", nullptr, nullptr, nullptr, "no such table"},
        {&good, "read ings", "z", nullptr, nullptr, "no column z"},
        {&good, "read ings", "x", "y one,w", nullptr, "no column w"},
        {&good, nullptr, nullptr, nullptr, nullptr, "name a table"},
        {&good, "read ings", nullptr, nullptr, "SELECT 1, 2", "names its own columns"},
        {&good, nullptr, nullptr, nullptr, "SELECT x FROM \"read ings\"", "one to six Y"},
        {&good, nullptr, nullptr, nullptr, "SELECT x, y2 FROM \"read ings\" WHERE", "syntax error"},
        {&noServer, "t", nullptr, nullptr, nullptr, ""},
    };
    for (const auto& c : cases) {
        DbRequest request;
        request.Source = c.Source->c_str();
        request.Table = c.Table;
        request.XColumn = c.X;
        request.YColumns = c.Y;
        request.Query = c.Query;
        InputRequest titles{};
        titles.ProgramName = "curview";
        const InputResult result = LoadDbSource(request, titles);
        const std::string start = "curview: " + ShownSourceName(c.Source->c_str()) + ": ";
        EXPECT_EQ(result.Status, 2) << *c.Source << " " << result.Message;
        EXPECT_EQ(result.Message.rfind(start, 0), 0u) << result.Message;
        EXPECT_NE(result.Message.find(c.Reason), std::string::npos) << result.Message;
        EXPECT_EQ(std::count(result.Message.begin(), result.Message.end(), '\n'), 1) << result.Message;
        EXPECT_EQ(result.Message.find("hunter2"), std::string::npos) << result.Message;
        EXPECT_EQ(result.ToError, 1);
        EXPECT_EQ(DbView.Shown, 0);
    }
    std::remove(path.c_str());
#endif
}


// --follow: rows appended beyond the last X are found by one poll, their extremes taken into the
// data set and the full scale; a poll without new rows changes nothing.
TEST(DbSourceFollow, RowsBeyondTheLastXArePolled) {
#ifndef CURVIEW_WITH_SQLITE
    GTEST_SKIP() << "SQLite is not built in";
#else
    std::mt19937 random(5);
    const std::string path = ScratchFile("follow.db");
    std::vector<SourceRow> rows = RandomRows(random, 100);
    for (SourceRow& row : rows)
        row.Missing[1] = false;
    WriteSqliteRows(path, rows, random, false);
    const std::string name = "sqlite:" + path;
    InputRequest titles{};
    titles.ProgramName = "curview";
    ASSERT_EQ(LoadDbSource(TestTableRequest(name), titles).Status, 0);
    const float lastX = DataSet.XValues[1];
    EXPECT_FALSE(PollDbSourceRows());
    EXPECT_EQ(DataSet.XValues[1], lastX);
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    const std::string append = "INSERT INTO \"read ings\" VALUES (" + std::to_string(double(lastX) + 1000) +
                               ", 1e6, -1e6), (" + std::to_string(double(lastX) + 500) + ", 0, 0)";
    ASSERT_EQ(sqlite3_exec(db, append.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
    EXPECT_TRUE(PollDbSourceRows());
    EXPECT_EQ(DataSet.XValues[1], static_cast<float>(double(lastX) + 1000));
    EXPECT_EQ(DataSet.SeriesTable[0].Values[1], 1e6f);
    EXPECT_EQ(DataSet.SeriesTable[1].Values[0], -1e6f);
    EXPECT_EQ(DbView.Source.RowCount, 102.0);
    EXPECT_GE(ViewRange.FullXMax, DataSet.XValues[1]);
    EXPECT_FALSE(PollDbSourceRows());
    ReleaseDataSet();
    CloseDbView();
    std::remove(path.c_str());
#endif
}

// ---- The renderer ---------------------------------------------------------

// curview-render draws a source's table, zoomed and panned by keys, as it draws the same rows in a
// CSV file (X exact floats, so that both read the same numbers), in both formats; a query and a
// --where draw their own rows.
TEST(DbSourceRender, SourceDrawsAsTheSameRowsInAFile) {
#ifndef CURVIEW_WITH_SQLITE
    GTEST_SKIP() << "SQLite is not built in";
#else
    std::mt19937 random(11);
    std::vector<SourceRow> rows = RandomRows(random, 30000);
    for (SourceRow& row : rows) {
        row.X = double(static_cast<float>(row.X));
        row.Y[0] = double(static_cast<float>(row.Y[0]));
        row.Y[1] = double(static_cast<float>(row.Y[1]));
        row.Missing[1] = false;
    }
    // X rounded to floats ties rows that were apart: the file holds them in the source's order.
    PutInSourceOrder(&rows);
    const std::string db = ScratchFile("render.db");
    WriteSqliteRows(db, rows, random, true);
    std::ostringstream csv;
    csv << "x,y one,y2\n";
    csv.precision(9);
    for (const SourceRow& row : rows)
        csv << row.X << "," << row.Y[0] << "," << row.Y[1] << "\n";
    const std::string csvPath = ScratchFile("render.csv");
    std::ofstream(csvPath) << csv.str();
    const std::string render = RenderProgram();
    const std::vector<std::vector<std::string>> keySets = {
        {}, TypedXKeys("5000", "20000"), TypedXKeys("9990", "10000"), Joined({"F7"}, TypedXKeys("12000", "12100")),
        Joined({"F7", "F7"}, TypedXKeys("-100", "3000")), {"F2", "F8"}};
    ASSERT_NO_FATAL_FAILURE(
        ExpectRendersAlike({"--table", "read ings", "--title", "T", "sqlite:" + db}, {"--title", "T", csvPath}, keySets));
    // A query of the same rows, its own ORDER BY ignored, and a --where that keeps them all.
    const std::string fromQuery = ScratchFile("query.png"), fromWhere = ScratchFile("where.png");
    const ProgramRun q = RunProgram(render, {"--query", "SELECT x, \"y one\", y2 FROM \"read ings\" ORDER BY y2 DESC;",
                                             "--title", "T", "sqlite:" + db, "-o", fromQuery}, Captured);
    const ProgramRun w = RunProgram(render, {"--table", "read ings", "--where", "x > -1e30", "--title", "T",
                                             "sqlite:" + db, "-o", fromWhere}, Captured);
    ASSERT_EQ(q.Status, 0) << q.Errors;
    ASSERT_EQ(w.Status, 0) << w.Errors;
    const std::string bytes0 = ReadFileBytes(ScratchFile("csv0.png"));
    EXPECT_TRUE(ReadFileBytes(fromQuery) == bytes0);
    EXPECT_TRUE(ReadFileBytes(fromWhere) == bytes0);
    // Tables named as the view's queries name their own parts draw as any other, by --table and by a
    // query over them.
    sqlite3* db2 = nullptr;
    ASSERT_EQ(sqlite3_open(db.c_str(), &db2), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db2, "CREATE TABLE b AS SELECT * FROM \"read ings\"; CREATE TABLE q AS SELECT * FROM "
                                "\"read ings\"; CREATE INDEX b_x ON b(x)", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db2);
    const std::vector<std::vector<std::string>> ownNameKeys = {keySets[0], keySets[2]};
    for (const char* name : {"b", "q"}) {
        SCOPED_TRACE(name);
        ASSERT_NO_FATAL_FAILURE(
            ExpectRendersAlike({"--table", name, "--title", "T", "sqlite:" + db}, {"--title", "T", csvPath}, ownNameKeys));
        ASSERT_NO_FATAL_FAILURE(ExpectRendersAlike(
            {"--query", std::string("SELECT x, \"y one\", y2 FROM ") + name, "--title", "T", "sqlite:" + db},
            {"--title", "T", csvPath}, ownNameKeys));
    }
#endif
}


#if defined(CURVIEW_WITH_POSTGRES) || defined(CURVIEW_WITH_CLICKHOUSE)
// The rows as TabSeparated, as COPY and ClickHouse take them, a missing Y as \\N.
std::string RowsAsTabSeparated(const std::vector<SourceRow>& rows) {
    std::string text;
    char line[128];
    for (const SourceRow& row : rows) {
        std::snprintf(line, sizeof line, "%.17g\t%.17g\t", row.X, row.Y[0]);
        text += line;
        if (row.Missing[1]) {
            text += "\\N\n";
        } else {
            std::snprintf(line, sizeof line, "%.17g\n", row.Y[1]);
            text += line;
        }
    }
    return text;
}

#endif

// ---- PostgreSQL -----------------------------------------------------------

#ifdef CURVIEW_WITH_POSTGRES
PGconn* WriterConnection = nullptr;  // the test's own connection to the server, which writes the rows

// Runs one command on the writer's connection; false when the server refused it.
bool RunPostgresCommand(const std::string& sql) {
    PGresult* result = PQexec(WriterConnection, sql.c_str());
    const ExecStatusType status = PQresultStatus(result);
    PQclear(result);
    return status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK;
}

// Copies text, COPY's own text of rows, into a table by copySql ("COPY table FROM STDIN").
void CopyIntoPostgres(const char* copySql, const std::string& text) {
    PGresult* copy = PQexec(WriterConnection, copySql);
    ASSERT_EQ(PQresultStatus(copy), PGRES_COPY_IN) << PQerrorMessage(WriterConnection);
    PQclear(copy);
    ASSERT_EQ(PQputCopyData(WriterConnection, text.data(), int(text.size())), 1);
    ASSERT_EQ(PQputCopyEnd(WriterConnection, nullptr), 1);
    PGresult* done = PQgetResult(WriterConnection);
    ASSERT_EQ(PQresultStatus(done), PGRES_COMMAND_OK) << PQerrorMessage(WriterConnection);
    PQclear(done);
    while (PGresult* more = PQgetResult(WriterConnection))
        PQclear(more);
}

// Writes the rows, shuffled, into a new table "read ings" (x, "y one", y2) through COPY.
void WritePropertyPostgres(const std::vector<SourceRow>& source, std::mt19937& random, bool indexed) {
    std::vector<SourceRow> rows = source;
    std::shuffle(rows.begin(), rows.end(), random);
    ASSERT_TRUE(RunPostgresCommand("DROP TABLE IF EXISTS \"read ings\""));
    ASSERT_TRUE(RunPostgresCommand("CREATE TABLE \"read ings\" (x float8, \"y one\" float8, y2 float8)"));
    ASSERT_NO_FATAL_FAILURE(CopyIntoPostgres("COPY \"read ings\" FROM STDIN", RowsAsTabSeparated(rows)));
    if (indexed) {
        ASSERT_TRUE(RunPostgresCommand("CREATE INDEX at_x ON \"read ings\" (x); ANALYZE \"read ings\""));
    }
}

// A server of the test's own and the writer's connection to it, both gone with the holder.
struct PostgresForTest {
    PostgresServer Server;
    PostgresForTest() {
        if (Server.Running)
            WriterConnection = PQconnectdb(Server.Uri().c_str());
        if (WriterConnection)
            PQsetNoticeProcessor(WriterConnection, [](void*, const char*) {}, nullptr);
    }
    ~PostgresForTest() {
        PQfinish(WriterConnection);
        WriterConnection = nullptr;
    }
    // True when the server and the connection stand; else the test is to be skipped or failed.
    bool Ready() const { return Server.Running && WriterConnection && PQstatus(WriterConnection) == CONNECTION_OK; }
};
#endif

// Skips the test when postgresql-15 is absent, fails it when the server did not start.
#define START_POSTGRES_OR_SKIP(holder)                                                  \
    PostgresForTest holder;                                                             \
    if (!holder.Ready()) {                                                              \
        if (holder.Server.Failure == "postgresql-15 is not installed") {                \
            GTEST_SKIP() << holder.Server.Failure;                                      \
        }                                                                               \
        FAIL() << "PostgreSQL: " << holder.Server.Failure;                              \
    }

// The property on a real PostgreSQL 15 server, the same rows as an SQLite file's.
TEST_F(DbSourceScreen, PostgresRowsPickedDrawTheLinePictureOfEveryRow) {
#ifndef CURVIEW_WITH_POSTGRES
    GTEST_SKIP() << "PostgreSQL is not built in";
#else
    START_POSTGRES_OR_SKIP(postgres);
    ExpectPickedRowsDrawEveryRow(20270103, 7, 8, postgres.Server.Uri(), WritePropertyPostgres);
#endif
}

// A query runs as given inside a read-only transaction: one that would write is refused at the
// start; integer and numeric columns draw as numbers; a table or column the server lacks is one line.
TEST(DbSourcePostgres, QueriesRunReadOnlyAndFailuresAreOneLine) {
#ifndef CURVIEW_WITH_POSTGRES
    GTEST_SKIP() << "PostgreSQL is not built in";
#else
    START_POSTGRES_OR_SKIP(postgres);
    ASSERT_TRUE(RunPostgresCommand("CREATE SEQUENCE s; CREATE TABLE kinds (n integer, v numeric, w text);"
                                   "INSERT INTO kinds SELECT g, g * 0.5, 'a' FROM generate_series(1, 100) AS g"));
    const std::string uri = postgres.Server.Uri();
    const struct {
        const char* Table;
        const char* Y;
        const char* Query;
        int Status;
        const char* Reason;
    } cases[] = {
        {nullptr, nullptr, "SELECT n, v FROM kinds WHERE nextval('s') > 0", 2, "read-only transaction"},
        {nullptr, nullptr, "SELECT n, v FROM kinds ORDER BY v DESC;", 0, ""},
        {"kinds", nullptr, nullptr, 0, ""},
        {"kinds", "w", nullptr, 2, "the column w holds no numbers"},
        {"nope", nullptr, nullptr, 2, "does not exist"},
        {"kinds", "z", nullptr, 2, "no column z"},
    };
    for (const auto& c : cases) {
        DbRequest request;
        request.Source = uri.c_str();
        request.Table = c.Table;
        request.YColumns = c.Y;
        request.Query = c.Query;
        InputRequest titles{};
        titles.ProgramName = "curview";
        const InputResult result = LoadDbSource(request, titles);
        EXPECT_EQ(result.Status, c.Status) << result.Message;
        EXPECT_NE(result.Message.find(c.Reason), std::string::npos) << result.Message;
        if (c.Status == 0) {
            EXPECT_EQ(DbView.Source.SeriesCount, 1);
            EXPECT_EQ(DbView.Source.XMax, 100.0);
            EXPECT_EQ(DbView.Source.YMax[0], 50.0);
        }
        CloseDbView();
    }
    PGresult* left = PQexec(WriterConnection, "SELECT last_value FROM s");
    EXPECT_STREQ(PQgetvalue(left, 0, 0), "1");
    PQclear(left);
#endif
}



// A query running on another thread is stopped by CancelDbQuery (PQcancel): the cancel is sent once
// the server shows the query running, so that it cannot come before it; the connection answers
// again after.
TEST(DbSourcePostgres, ACancelStopsTheQueryRunning) {
#ifndef CURVIEW_WITH_POSTGRES
    GTEST_SKIP() << "PostgreSQL is not built in";
#else
    START_POSTGRES_OR_SKIP(postgres);
    alarm(ProgramAlarmSeconds);
    ASSERT_TRUE(RunPostgresCommand("DROP TABLE IF EXISTS slow; CREATE TABLE slow (x float8, y float8);"
                                   "INSERT INTO slow VALUES (1, 2), (3, 4)"));
    const std::string uri = postgres.Server.Uri();
    DbRequest request;
    request.Source = uri.c_str();
    request.Table = "slow";
    DbSourceRecord source;
    std::string error;
    ASSERT_TRUE(OpenDbSource(request, &source, &error)) << error;
    DbRows rows;
    std::string reason;
    bool ran = true;
    std::thread worker([&] { ran = RunDbRows(&source, "SELECT pg_sleep(600), 1", {}, &rows, &reason); });
    for (bool running = false; !running;) {
        PGresult* active = PQexec(WriterConnection, "SELECT count(*) FROM pg_stat_activity WHERE state = 'active' "
                                                    "AND query = 'SELECT pg_sleep(600), 1'");
        running = PQresultStatus(active) == PGRES_TUPLES_OK && std::string(PQgetvalue(active, 0, 0)) == "1";
        PQclear(active);
        if (!running)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    CancelDbQuery(&source);
    worker.join();
    AllowDbQueries();
    EXPECT_FALSE(ran);
    EXPECT_NE(reason.find("canceling statement"), std::string::npos) << reason;
    EXPECT_TRUE(RunDbRows(&source, "SELECT count(*) FROM slow", {}, &rows, &error)) << error;
    ASSERT_EQ(rows.Values.size(), 1u);
    EXPECT_EQ(rows.Values[0], 2.0);
    CloseDbSource(&source);
    alarm(0);
#endif
}

// A timestamp X is a time axis: curview-render draws a PostgreSQL table of times, zoomed and panned
// by keys, as it draws the same times in a CSV file.
TEST(DbSourcePostgres, TimestampsDrawAsTheSameTimesInAFile) {
#ifndef CURVIEW_WITH_POSTGRES
    GTEST_SKIP() << "PostgreSQL is not built in";
#else
    START_POSTGRES_OR_SKIP(postgres);
    std::mt19937 random(17);
    // The rows in the order the source draws them: time, then value, so that the file holds them so.
    const std::vector<std::pair<int64_t, double>> rows = RandomTimeRows(random);
    std::string csv = "t,v\n", copy;
    for (const auto& [at, value] : rows) {
        const std::string time = UtcText(at, "%Y-%m-%d %H:%M:%S"), number = ThreeDecimals(value);
        csv += time + "," + number + "\n";
        copy += time + "\t" + number + "\n";
    }
    ASSERT_TRUE(RunPostgresCommand("CREATE TABLE times (t timestamp, v float8)"));
    ASSERT_NO_FATAL_FAILURE(CopyIntoPostgres("COPY times FROM STDIN", copy));
    const std::string csvPath = ScratchFile("times.csv");
    std::ofstream(csvPath) << csv;
    const std::vector<std::vector<std::string>> keySets = {{}, TimeZoomKeys(), Joined(TimeZoomKeys(), {"F7", "F8"})};
    ASSERT_NO_FATAL_FAILURE(ExpectRendersAlike({"--table", "times", "--title", "T", postgres.Server.Uri()},
                                               {"--title", "T", csvPath}, keySets));
#endif
}

// ---- ClickHouse -----------------------------------------------------------

#ifdef CURVIEW_WITH_CLICKHOUSE
// Appends what libcurl hands over to the string at sink.
size_t KeepAnswer(char* bytes, size_t size, size_t count, void* sink) {
    static_cast<std::string*>(sink)->append(bytes, size * count);
    return size * count;
}

// Posts query (then body, when not empty, after a line feed) to the server's HTTP port; the
// server's answer, or "failed: ..." when it refused.
std::string PostClickHouse(int port, const std::string& query, const std::string& body = "") {
    CURL* curl = curl_easy_init();
    const std::string text = body.empty() ? query : query + "\n" + body;
    std::string answer;
    const std::string address = "http://127.0.0.1:" + std::to_string(port) + "/";
    curl_easy_setopt(curl, CURLOPT_URL, address.c_str());
    curl_easy_setopt(curl, CURLOPT_POSTFIELDS, text.c_str());
    curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE, long(text.size()));
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, KeepAnswer);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &answer);
    long status = 0;
    if (curl_easy_perform(curl) != CURLE_OK)
        answer = "failed: no answer";
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    curl_easy_cleanup(curl);
    return status == 200 ? answer : "failed: " + answer;
}

const char* const ClickHouseColumns = "(x Float64, `y one` Float64, y2 Nullable(Float64))";
std::vector<int> ShardHttpPorts;  // the HTTP ports of the servers the property writes, the first queried

// Writes the rows, shuffled, into the servers of ShardHttpPorts: with one, into its MergeTree table
// "read ings"; with two, each row into one shard's table at random, "read ings" on the first the
// Distributed table over both.
void WritePropertyClickHouse(const std::vector<SourceRow>& source, std::mt19937& random, bool) {
    std::vector<SourceRow> rows = source;
    std::shuffle(rows.begin(), rows.end(), random);
    const bool sharded = ShardHttpPorts.size() > 1;
    const std::string table = sharded ? "shard" : "`read ings`";
    std::vector<std::vector<SourceRow>> parts(ShardHttpPorts.size());
    for (const SourceRow& row : rows)
        parts[random() % parts.size()].push_back(row);
    for (size_t k = 0; k < ShardHttpPorts.size(); ++k) {
        const int port = ShardHttpPorts[k];
        ASSERT_EQ(PostClickHouse(port, "DROP TABLE IF EXISTS " + table).rfind("failed", 0), std::string::npos);
        const std::string made = PostClickHouse(port, "CREATE TABLE " + table + " " + ClickHouseColumns +
                                                          " ENGINE = MergeTree ORDER BY x");
        ASSERT_EQ(made.rfind("failed", 0), std::string::npos) << made;
        if (!parts[k].empty()) {
            const std::string put =
                PostClickHouse(port, "INSERT INTO " + table + " FORMAT TabSeparated", RowsAsTabSeparated(parts[k]));
            ASSERT_EQ(put.rfind("failed", 0), std::string::npos) << put;
        }
    }
    if (sharded) {
        const int first = ShardHttpPorts[0];
        ASSERT_EQ(PostClickHouse(first, "DROP TABLE IF EXISTS `read ings`").rfind("failed", 0), std::string::npos);
        const std::string made = PostClickHouse(first, std::string("CREATE TABLE `read ings` ") + ClickHouseColumns +
                                                           " ENGINE = Distributed(two, default, shard)");
        ASSERT_EQ(made.rfind("failed", 0), std::string::npos) << made;
    }
}
#endif

// The property on one real ClickHouse server (argMin and argMax over the row order).
TEST_F(DbSourceScreen, ClickHouseRowsPickedDrawTheLinePictureOfEveryRow) {
#ifndef CURVIEW_WITH_CLICKHOUSE
    GTEST_SKIP() << "ClickHouse is not built in";
#else
    ClickHouseServer server;
    server.Start();
    EXPECT_CLICKHOUSE_OR_SKIP(server);
    ShardHttpPorts = {server.HttpPort};
    ExpectPickedRowsDrawEveryRow(20270104, 5, 3, server.Uri(), WritePropertyClickHouse);
#endif
}

// The property on two ClickHouse servers holding the rows as two shards behind a Distributed table,
// as a cluster does: the same picture, whichever shard a row lies in.
TEST_F(DbSourceScreen, ClickHouseShardsDrawTheLinePictureOfEveryRow) {
#ifndef CURVIEW_WITH_CLICKHOUSE
    GTEST_SKIP() << "ClickHouse is not built in";
#else
    ClickHouseServer first, second;
    first.ReservePorts();
    second.ReservePorts();
    first.Start({first.TcpPort, second.TcpPort});
    EXPECT_CLICKHOUSE_OR_SKIP(first);
    second.Start({first.TcpPort, second.TcpPort});
    EXPECT_CLICKHOUSE_OR_SKIP(second);
    ShardHttpPorts = {first.HttpPort, second.HttpPort};
    ExpectPickedRowsDrawEveryRow(20270105, 5, 3, first.Uri(), WritePropertyClickHouse);
#endif
}

// Rows whose X are the bounds of views far from zero and the doubles next to them, where the column
// guessed by arithmetic rounds into the neighbouring column: the server's picked rows draw the line
// picture of every row, for both series (the second with missing Y), each row in its bounds' column.
TEST_F(DbSourceScreen, ClickHouseRowsAtTheBoundsDrawTheLinePictureOfEveryRow) {
#ifndef CURVIEW_WITH_CLICKHOUSE
    GTEST_SKIP() << "ClickHouse is not built in";
#else
    ClickHouseServer server;
    server.Start();
    EXPECT_CLICKHOUSE_OR_SKIP(server);
    ShardHttpPorts = {server.HttpPort};
    std::mt19937 random(20270106);
    const SourceView views[] = {
        {0, 0, 639, 479, 1e6f, -200, 1e6f + 0.5f, 200},
        {20, 10, 500, 400, 12345.5f, -200, 12400.25f, 200},
        {0, 0, 639, 479, -7e5f, -200, 7e5f, 200},
        {100, 50, 300, 200, 3.0e7f, -200, 3.0e7f + 64.0f, 200},
    };
    for (const SourceView& v : views) {
        PlaceView(v);
        EnterPlotArea();
        ColumnBoundsRecord bounds;
        FindColumnBounds(-LineReachColumns, CurrentMapping.ViewportWidth + LineReachColumns + 1, LinearXScale, &bounds);
        LeavePlotArea();
        ASSERT_GT(bounds.Low.size(), 2u);
        std::vector<SourceRow> rows;
        for (double bound : bounds.Low)
            for (double x : {std::nextafter(bound, -DBL_MAX), bound, std::nextafter(bound, DBL_MAX)}) {
                const double y0 = double(int(random() % 4000) - 2000) / 10, y1 = double(int(random() % 400) - 200);
                rows.push_back({x, {y0, y1}, {false, random() % 10 == 0}});
            }
        PutInSourceOrder(&rows);
        WritePropertyClickHouse(rows, random, false);
        DbSourceRecord source;
        std::string error;
        ASSERT_TRUE(OpenDbSource(TestTableRequest(server.Uri()), &source, &error)) << error;
        for (int16_t s = 0; s < 2; ++s) {
            SCOPED_TRACE(::testing::Message() << "X " << v.ViewX1 << ".." << v.ViewX2 << ", series " << s);
            std::vector<float> x, y;
            SeriesPoints(rows, s, &x, &y);
            BlankScreen();
            PlaceView(v);
            PlotLinesBetweenGaps(x.data(), y.data(), x.size(), 14, 0);
            const ScreenCopy expected = CopyScreen();
            BlankScreen();
            PlaceView(v);
            DbViewPoints points;
            ASSERT_TRUE(FetchViewPoints(&source, s, bounds, &points, &error)) << error;
            PlotLinesBetweenGaps(points.X.data(), points.Y.data(), points.X.size(), 14, 0);
            ASSERT_EQ(ScreenDifferences(expected), "");
            ASSERT_LE(points.RowsFetched, 4 * (bounds.Low.size() - 1) + 2);
        }
        CloseDbSource(&source);
    }
#endif
}

// A cancel stops the query the worker runs over HTTP (libcurl's transfer callback aborts it), even
// one asked for before the transfer began; the source answers again after.
TEST(DbSourceClickHouse, ACancelAbortsTheQueryRunning) {
#ifndef CURVIEW_WITH_CLICKHOUSE
    GTEST_SKIP() << "ClickHouse is not built in";
#else
    ClickHouseServer server;
    server.Start();
    EXPECT_CLICKHOUSE_OR_SKIP(server);
    alarm(ProgramAlarmSeconds);
    ShardHttpPorts = {server.HttpPort};
    std::mt19937 random(31);
    WritePropertyClickHouse(RandomRows(random, 50), random, false);
    const std::string uri = server.Uri();
    DbSourceRecord source;
    std::string error;
    ASSERT_TRUE(OpenDbSource(TestTableRequest(uri), &source, &error)) << error;
    CancelDbQuery(&source);
    DbRows rows;
    std::string reason;
    bool ran = true;
    std::thread worker([&] { ran = RunDbRows(&source, "SELECT sleep(3), 1", {}, &rows, &reason); });
    worker.join();
    AllowDbQueries();
    EXPECT_FALSE(ran);
    EXPECT_NE(reason.find("callback"), std::string::npos) << reason;
    EXPECT_TRUE(RunDbRows(&source, "SELECT count(*) FROM `read ings`", {}, &rows, &error)) << error;
    ASSERT_EQ(rows.Values.size(), 1u);
    EXPECT_EQ(rows.Values[0], 50.0);
    CloseDbSource(&source);
    alarm(0);
#endif
}

// A DateTime X of ClickHouse is a time axis: curview-render draws it as the same instants in a CSV
// file, both shown in UTC.
TEST(DbSourceClickHouse, DateTimesDrawAsTheSameTimesInAFile) {
#ifndef CURVIEW_WITH_CLICKHOUSE
    GTEST_SKIP() << "ClickHouse is not built in";
#else
    ClickHouseServer server;
    server.Start();
    EXPECT_CLICKHOUSE_OR_SKIP(server);
    std::mt19937 random(19);
    const std::vector<std::pair<int64_t, double>> rows = RandomTimeRows(random);
    std::string csv = "t,v\n", tsv;
    for (const auto& [at, value] : rows) {
        const std::string number = ThreeDecimals(value);
        csv += UtcText(at, "%Y-%m-%dT%H:%M:%SZ") + "," + number + "\n";
        tsv += std::to_string(at) + "\t" + number + "\n";
    }
    ASSERT_EQ(PostClickHouse(server.HttpPort, "CREATE TABLE raw (s UInt32, v Float64) ENGINE = Memory").rfind("failed", 0),
              std::string::npos);
    ASSERT_EQ(PostClickHouse(server.HttpPort, "INSERT INTO raw FORMAT TabSeparated", tsv).rfind("failed", 0),
              std::string::npos);
    const std::string made = PostClickHouse(server.HttpPort, "CREATE TABLE times ENGINE = Memory AS SELECT "
                                                             "toDateTime(s) AS t, v FROM raw");
    ASSERT_EQ(made.rfind("failed", 0), std::string::npos) << made;
    const std::string csvPath = ScratchFile("times.csv");
    std::ofstream(csvPath) << csv;
    const std::vector<std::vector<std::string>> keySets = {{}, TimeZoomKeys()};
    ASSERT_NO_FATAL_FAILURE(ExpectRendersAlike({"--utc", "--table", "times", "--title", "T", server.Uri()},
                                               {"--utc", "--title", "T", csvPath}, keySets));
#endif
}

}  // namespace
