// A time X in SQLite: each storage class read to its microseconds (text in
// the grammar of a table's time fields, Julian days, Unix seconds) and
// through the SQL function on a connection; a column told a time column by
// its declared type or its first rows, its rows that read no time left out,
// later rows polled onto the axis; and curview-render on an SQLite table of
// times against the same times in a CSV file, zoned and as written.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "app/app.h"
#include "app/db_view.h"
#include "app/time_axis.h"
#include "input/time_fields.h"
#include "source/db_source.h"
#include "tests/app/program_run.h"
#include "tests/support/test_support.h"
#ifdef CURVIEW_WITH_SQLITE
#include <sqlite3.h>
#include "source/sqlite_time.h"
#endif

namespace {

#ifdef CURVIEW_WITH_SQLITE

// ---- Constants ----------------------------------------------------------

constexpr int64_t March1Noon = 1709294400;  // 2024-03-01 12:00:00 UTC in Unix seconds

// ---- Helpers ------------------------------------------------------------

// A scratch file of this test in the build tree.
std::string ScratchFile(const std::string& name) {
    std::string dir = std::string(CURVIEW_BINARY_DIR) + "/db_sqlite_time_test_scratch";
    mkdir(dir.c_str(), 0755);
    return dir + "/" + ::testing::UnitTest::GetInstance()->current_test_info()->name() + "_" + name;
}

// Runs sql on a new SQLite file at path (the file made anew); false when SQLite refused it.
bool MakeSqliteFile(const std::string& path, const std::string& sql) {
    std::remove(path.c_str());
    sqlite3* db = nullptr;
    const bool made = sqlite3_open(path.c_str(), &db) == SQLITE_OK &&
                      sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_close(db);
    return made;
}

// The text of a Unix second and microsecond in ISO form: a blank or T between date and time, the
// fraction in milliseconds when not whole, and suffix (Z, +01:00, empty) after it.
std::string IsoText(int64_t seconds, int millis, bool letterT, const std::string& suffix) {
    millis %= 1000;
    const time_t when = time_t(seconds);
    std::tm civil{};
    gmtime_r(&when, &civil);
    char text[64];
    std::strftime(text, sizeof text, letterT ? "%Y-%m-%dT%H:%M:%S" : "%Y-%m-%d %H:%M:%S", &civil);
    std::string iso = text;
    if (millis != 0) {
        char fraction[8];
        std::snprintf(fraction, sizeof fraction, ".%03d", millis);
        iso += fraction;
    }
    return iso + suffix;
}

// The keys that narrow a time axis from both sides: the largest X down, then the smallest up.
std::vector<std::string> NarrowedTimeKeys() {
    return {"F10", "Down", "Down", "Down", "F10", "F10", "Up", "Up", "Up"};
}

// ---- Values -------------------------------------------------------------

// Text reads in the ISO form of the time fields, exactly as a table's field does; numbers are Julian
// days below 5373484.5 and Unix seconds otherwise, to the microsecond; all else is no time.
TEST(SqliteTimes, EachStorageClassReadsToItsMicroseconds) {
    const int64_t noon = March1Noon * MicrosPerSecond;
    const struct {
        const char* Text;
        bool Reads;
        int64_t Micros;
        uint8_t Zoned;
    } texts[] = {
        {"2024-03-01 12:00:00", true, noon, 0},
        {"2024-03-01T12:00:00.250Z", true, noon + 250000, 1},
        {"2024-03-01 12:00:00.1234567", true, noon + 123456, 0},
        {"2024-03-01 12:00:00+01:00", true, noon - 3600 * MicrosPerSecond, 1},
        {"2024-03-01 12:00:00 -0530", true, noon + 19800 * MicrosPerSecond, 1},
        {"2024-03-01 12:00", true, noon, 0},
        {"2024-03-01 12:00+01:00", true, noon - 3600 * MicrosPerSecond, 1},
        {"2024-03-01T12Z", false, 0, 0},
        {"  2024-03-01\t", true, noon - 12 * 3600 * MicrosPerSecond, 0},
        {"0001-01-01 00:00:00", true, EarliestTimeMicros, 0},
        {"9999-12-31 23:59:59.999999", true, LatestTimeMicros, 0},
        {"2024-02-30", false, 0, 0},
        {"2024-03-01 24:00:00", false, 0, 0},
        {"03/01/2024", false, 0, 0},
        {"12:00", false, 0, 0},
        {"noon", false, 0, 0},
        {"", false, 0, 0},
    };
    for (const auto& c : texts) {
        int64_t micros = -7;
        uint8_t zoned = 9;
        const size_t size = std::strlen(c.Text);
        ASSERT_EQ(ReadSqliteTimeText(c.Text, size, &micros, &zoned), c.Reads) << c.Text;
        // The same reading as a table's ISO time field (blanks trimmed, as the table reader trims).
        std::string field = c.Text;
        field.erase(0, field.find_first_not_of(" \t"));
        field.erase(field.find_last_not_of(" \t") + 1);
        int64_t fieldMicros = 0;
        uint8_t fieldZoned = 0;
        EXPECT_EQ(!field.empty() && ReadTimeField(field.data(), field.size(), IsoTime, &fieldMicros, &fieldZoned),
                  c.Reads)
            << c.Text;
        if (!c.Reads) {
            EXPECT_EQ(micros, -7) << c.Text;
            continue;
        }
        EXPECT_EQ(micros, c.Micros) << c.Text;
        EXPECT_EQ(zoned, c.Zoned) << c.Text;
        EXPECT_EQ(fieldMicros, micros) << c.Text;
        EXPECT_EQ(fieldZoned, zoned) << c.Text;
    }
    const struct {
        double Real;
        bool Reads;
        int64_t Micros;
    } reals[] = {
        {2460371.0, true, noon},                                        // a Julian day at noon
        {2460370.5 + 3.0 / 128, true, noon - 12 * 3600 * MicrosPerSecond + 2025 * MicrosPerSecond},
        {2440587.5, true, 0},                                           // 1970-01-01 as a Julian day
        {double(March1Noon) + 0.25, true, noon + 250000},              // Unix seconds
        {double(March1Noon) + 0.1234564, true, noon + 123456},         // to the nearest microsecond
        {double(March1Noon) + 0.1234566, true, noon + 123457},
        {-1.5, true, -1500000},
        {5373484.25, true, int64_t((5373484.25 - 2440587.5) * 86400) * MicrosPerSecond},  // 9999-12-31 18:00
        {1000000.0, false, 0},                                          // a Julian day before the year 1
        {253402300800.0, false, 0},                                     // the year 10000
        {1e300, false, 0},
        {NAN, false, 0},
        {INFINITY, false, 0},
    };
    for (const auto& c : reals) {
        int64_t micros = -7;
        ASSERT_EQ(ReadSqliteTimeReal(c.Real, &micros), c.Reads) << c.Real;
        EXPECT_EQ(micros, c.Reads ? c.Micros : -7) << c.Real;
    }
    const struct {
        int64_t Integer;
        bool Reads;
        int64_t Micros;
    } integers[] = {
        {March1Noon, true, noon},
        {2460371, true, noon},  // a whole Julian day, as a column of NUMERIC affinity keeps it
        {5373485, true, 5373485 * MicrosPerSecond},
        {-62135596800, true, EarliestTimeMicros},
        {253402300799, true, LatestTimeMicros - 999999},
        {253402300800, false, 0},
        {-62135596801, false, 0},
        {0, false, 0},  // Julian day 0 lies before the year 1
        {INT64_MAX, false, 0},
        {INT64_MIN, false, 0},
    };
    for (const auto& c : integers) {
        int64_t micros = -7;
        ASSERT_EQ(ReadSqliteTimeInteger(c.Integer, &micros), c.Reads) << c.Integer;
        EXPECT_EQ(micros, c.Reads ? c.Micros : -7) << c.Integer;
    }
}

// curview_time on a connection answers each storage class as read above, NULL for no time, and
// notes a zoned time (an offset or a number) in its flag; a floating time leaves the flag alone.
TEST(SqliteTimes, TheSqlFunctionAnswersMicrosecondsOrNull) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(":memory:", &db), SQLITE_OK);
    std::atomic<uint8_t> anyZoned{0};
    std::string error;
    ASSERT_TRUE(AddSqliteTimeFunction(db, &anyZoned, &error)) << error;
    const struct {
        const char* Value;  // an SQL literal
        bool Null;
        int64_t Micros;
        uint8_t Zoned;
    } cases[] = {
        {"'2024-03-01 12:00:00'", false, March1Noon * MicrosPerSecond, 0},
        {"NULL", true, 0, 0},
        {"'bad'", true, 0, 0},
        {"x'00'", true, 0, 0},
        {"2460371.0", false, March1Noon * MicrosPerSecond, 1},
        {"1709294400", false, March1Noon * MicrosPerSecond, 1},
        {"'2024-03-01T12:00:00Z'", false, March1Noon * MicrosPerSecond, 1},
    };
    for (const auto& c : cases) {
        anyZoned.store(0);
        sqlite3_stmt* statement = nullptr;
        const std::string sql = std::string("SELECT curview_time(") + c.Value + ")";
        ASSERT_EQ(sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr), SQLITE_OK) << sql;
        ASSERT_EQ(sqlite3_step(statement), SQLITE_ROW) << sql;
        if (c.Null) {
            EXPECT_EQ(sqlite3_column_type(statement, 0), SQLITE_NULL) << sql;
        } else {
            EXPECT_EQ(sqlite3_column_type(statement, 0), SQLITE_INTEGER) << sql;
            EXPECT_EQ(sqlite3_column_int64(statement, 0), c.Micros) << sql;
        }
        EXPECT_EQ(anyZoned.load(), c.Zoned) << sql;
        sqlite3_finalize(statement);
    }
    sqlite3_close(db);
}

// ---- Columns ------------------------------------------------------------

// A column declared DATE, DATETIME or TIMESTAMP is a time X by its type; one of text or of no type
// by its first rows' values; the rows whose X reads no time are left out; an X of numbers stays
// numbers and one of names is refused as before. The axis is zoned when a time named its offset.
TEST(SqliteTimeSource, AColumnIsToldByItsTypeOrItsFirstRows) {
    const std::string path = ScratchFile("kinds.db");
    ASSERT_TRUE(MakeSqliteFile(path,
        "CREATE TABLE stamped (t DATETIME, v REAL);"
        "INSERT INTO stamped VALUES ('2024-03-01 12:00:00', 1), ('2024-03-01 12:00:30.5', 2), ('soon', 3),"
        "  (NULL, 4), ('2024-03-01 13:00', 5);"
        "CREATE TABLE texts (t TEXT, v REAL);"
        "INSERT INTO texts VALUES ('2024-03-01T11:00:00Z', 1), ('late', 2), ('2024-03-01T12:00:00+01:00', 3);"
        "CREATE TABLE untyped (t, v REAL);"
        "INSERT INTO untyped VALUES ('2024-03-01 12:00', 1), ('2024-03-01 14:00', 2);"
        "CREATE TABLE unix (t TIMESTAMP, v REAL);"
        "INSERT INTO unix VALUES (1709294400, 1), (1709298000.5, 2), (2460371.5, 3);"
        "CREATE TABLE days (t REAL, v REAL);"
        "INSERT INTO days VALUES (2460371.0, 1), (2460372.0, 2);"
        "CREATE TABLE names (t TEXT, v REAL);"
        "INSERT INTO names VALUES ('ann', 1), ('2024-03-01', 2), ('bob', 3);"));
    const std::string source = "sqlite:" + path;
    const double noon = double(March1Noon) * 1e6;
    const struct {
        const char* Table;
        const char* Query;
        uint8_t Kind;
        uint8_t Zoned;
        double Rows, XMin, XMax;
        const char* Reason;  // a part of the reason when refused, else null
    } cases[] = {
        {"stamped", nullptr, DbTimeColumn, 0, 3, noon, noon + 3600e6, nullptr},
        {"texts", nullptr, DbTimeColumn, 1, 2, noon - 3600e6, noon - 3600e6, nullptr},
        {"untyped", nullptr, DbTimeColumn, 0, 2, noon, noon + 7200e6, nullptr},
        {"unix", nullptr, DbTimeColumn, 1, 3, noon, noon + 12 * 3600e6, nullptr},
        {"days", nullptr, DbNumberColumn, 0, 2, 2460371.0, 2460372.0, nullptr},
        {"names", nullptr, DbOtherColumn, 0, 0, 0, 0, "the X column t holds no numbers"},
        {nullptr, "SELECT t, v FROM untyped", DbTimeColumn, 0, 2, noon, noon + 7200e6, nullptr},
        {nullptr, "SELECT datetime(t, '+1 hour'), v FROM texts", DbTimeColumn, 0, 2, noon, noon, nullptr},
        {nullptr, "SELECT 2 * v, v FROM texts", DbNumberColumn, 0, 3, 2, 6, nullptr},
    };
    for (const auto& c : cases) {
        DbRequest request;
        request.Source = source.c_str();
        request.Table = c.Table;
        request.Query = c.Query;
        DbSourceRecord opened;
        std::string error;
        const bool open = OpenDbSource(request, &opened, &error);
        const std::string name = c.Table ? c.Table : c.Query;
        if (c.Reason) {
            EXPECT_FALSE(open) << name;
            EXPECT_NE(error.find(c.Reason), std::string::npos) << name << ": " << error;
            EXPECT_EQ(opened.Shown, source) << name;
            continue;
        }
        ASSERT_TRUE(open) << name << ": " << error;
        EXPECT_EQ(opened.XKind, c.Kind) << name;
        EXPECT_EQ(opened.XZoned, c.Zoned) << name;
        EXPECT_EQ(opened.RowCount, c.Rows) << name;
        EXPECT_EQ(opened.XMin, c.XMin) << name;
        EXPECT_EQ(opened.XMax, c.XMax) << name;
        CloseDbSource(&opened);
    }
    std::remove(path.c_str());
}

// A loaded table of text times is a time axis, its ends the first and last time; with --follow a
// row of a later time is found by one poll and ends the axis; a row of no time is not.
TEST(SqliteTimeSource, LaterTimesArePolledOntoTheAxis) {
    const std::string path = ScratchFile("follow.db");
    ASSERT_TRUE(MakeSqliteFile(path, "CREATE TABLE log (t TEXT, v REAL);"
                                     "INSERT INTO log VALUES ('2024-03-01 12:00:00', 1), ('2024-03-01 12:10:00', 2)"));
    const std::string source = "sqlite:" + path;
    DbRequest request;
    request.Source = source.c_str();
    request.Table = "log";
    InputRequest titles{};
    titles.ProgramName = "curview";
    ASSERT_EQ(LoadDbSource(request, titles).Status, 0);
    ASSERT_TRUE(TimeAxisShown());
    const int64_t noon = March1Noon * MicrosPerSecond;
    ASSERT_EQ(TimeAxis.X.size(), 2u);
    EXPECT_EQ(TimeAxis.X[0], noon);
    EXPECT_EQ(TimeAxis.X[1], noon + 600 * MicrosPerSecond);
    EXPECT_EQ(TimeAxis.Zoned, 0);
    EXPECT_FALSE(PollDbSourceRows());
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, "INSERT INTO log VALUES ('later', 9), ('2024-03-01 12:20:00.5', 3)", nullptr, nullptr,
                           nullptr),
              SQLITE_OK);
    sqlite3_close(db);
    EXPECT_TRUE(PollDbSourceRows());
    EXPECT_EQ(TimeAxis.X[1], noon + 1200 * MicrosPerSecond + 500000);
    EXPECT_EQ(DbView.Source.RowCount, 3.0);
    EXPECT_EQ(DbView.Source.YMax[0], 3.0);
    EXPECT_FALSE(PollDbSourceRows());
    ReleaseDataSet();
    CloseDbView();
    ClearTimeAxis();
    std::remove(path.c_str());
}

// ---- The renderer ---------------------------------------------------------

// One row of the rendering cases: a Unix second, a millisecond part and a value.
struct TimeRow {
    int64_t Seconds;
    int Millis;
    int Value;
};

// Rows of times with ties, some with a millisecond part.
std::vector<TimeRow> RandomTimeRows(std::mt19937& random, size_t count) {
    std::vector<TimeRow> rows;
    int64_t seconds = 1798761600;  // 2027-01-01 00:00:00 UTC
    for (size_t k = 0; k < count; ++k) {
        seconds += random() % 5 == 0 ? 0 : int64_t(random() % 400);
        rows.push_back({seconds, int(random() % 4) * 250, int(random() % 4000) - 2000});
    }
    return rows;
}

// Puts the rows in the order a source draws them, by time (the milliseconds too unless dropped),
// ties by value, so that the CSV file holds them so.
void PutInTimeOrder(std::vector<TimeRow>* rows, bool millisDropped) {
    std::sort(rows->begin(), rows->end(), [millisDropped](const TimeRow& a, const TimeRow& b) {
        const int64_t ta = a.Seconds * 1000 + (millisDropped ? 0 : a.Millis);
        const int64_t tb = b.Seconds * 1000 + (millisDropped ? 0 : b.Millis);
        return ta != tb ? ta < tb : a.Value < b.Value;
    });
}

// curview-render draws an SQLite table of times, zoomed by keys, as it draws the same times in a
// CSV file: text times as written and with offsets, numbers as instants, each next to the CSV's
// text of the same instant; rows whose X reads no time are left out of the picture.
TEST(SqliteTimeRender, TimesDrawAsTheSameTimesInAFile) {
    std::mt19937 random(23);
    const std::vector<TimeRow> drawn = RandomTimeRows(random, 5000);
    const struct {
        const char* Name;
        const char* Declared;  // the X column's declared type
        const char* Suffix;    // the text's offset; null: X as Unix seconds, the CSV's text with Z
        bool Utc;              // --utc for both
    } cases[] = {
        {"written", "DATETIME", "", false},
        {"zoned", "TEXT", "Z", true},
        {"offset", "", "+02:00", true},
        {"unix", "INTEGER TIMESTAMP", nullptr, true},
    };
    const std::string render = std::string(CURVIEW_BINARY_DIR) + "/curview-render";
    for (const auto& c : cases) {
        const std::string db = ScratchFile(std::string(c.Name) + ".db"), csvPath = ScratchFile(std::string(c.Name) + ".csv");
        const bool unix = c.Suffix == nullptr;
        std::vector<TimeRow> rows = drawn;
        PutInTimeOrder(&rows, unix);
        std::string sql = std::string("CREATE TABLE times (t ") + c.Declared + ", v REAL); BEGIN;", csv = "t,v\n";
        for (size_t k = 0; k < rows.size(); ++k) {
            // Unix seconds are whole: the millisecond part is for the texts alone.
            const std::string text = IsoText(rows[k].Seconds, unix ? 0 : rows[k].Millis, k % 2 == 0, unix ? "Z" : c.Suffix);
            const std::string value = std::to_string(rows[k].Value);
            sql += "INSERT INTO times VALUES (" + (unix ? std::to_string(rows[k].Seconds) : "'" + text + "'") + ", " +
                   value + ");";
            csv += text + "," + value + "\n";
            if (k % 1000 == 500)
                sql += "INSERT INTO times VALUES ('no time', 1e6);";
        }
        ASSERT_TRUE(MakeSqliteFile(db, sql + "COMMIT;")) << c.Name;
        std::ofstream(csvPath) << csv;
        std::vector<std::string> narrowedSymbols = NarrowedTimeKeys();
        narrowedSymbols.insert(narrowedSymbols.end(), {"F10", "Down", "Down", "F7", "F8"});
        const std::vector<std::vector<std::string>> keySets = {{}, NarrowedTimeKeys(), narrowedSymbols};
        for (size_t k = 0; k < keySets.size(); ++k) {
            const std::string fromDb = ScratchFile(std::string(c.Name) + std::to_string(k) + "db.png");
            const std::string fromCsv = ScratchFile(std::string(c.Name) + std::to_string(k) + "csv.png");
            std::vector<std::string> dbArgs = {"--table", "times", "--title", "T", "sqlite:" + db};
            std::vector<std::string> csvArgs = {"--title", "T", csvPath};
            if (c.Utc) {
                dbArgs.insert(dbArgs.begin(), "--utc");
                csvArgs.insert(csvArgs.begin(), "--utc");
            }
            dbArgs.insert(dbArgs.end(), keySets[k].begin(), keySets[k].end());
            csvArgs.insert(csvArgs.end(), keySets[k].begin(), keySets[k].end());
            dbArgs.insert(dbArgs.end(), {"-o", fromDb});
            csvArgs.insert(csvArgs.end(), {"-o", fromCsv});
            const ProgramRun a = RunProgram(render, dbArgs, Captured);
            const ProgramRun b = RunProgram(render, csvArgs, Captured);
            ASSERT_EQ(a.Status, 0) << c.Name << ": " << a.Errors;
            ASSERT_EQ(b.Status, 0) << c.Name << ": " << b.Errors;
            EXPECT_TRUE(ReadFileBytes(fromDb) == ReadFileBytes(fromCsv))
                << c.Name << " keys set " << k << ": " << fromDb << " differs from " << fromCsv;
        }
    }
}

#endif

}  // namespace
