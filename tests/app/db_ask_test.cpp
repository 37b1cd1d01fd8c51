// Database views asked on the worker: keys handled while a query is held, a
// newer view cancelling the older (the older's rows never drawn), the title's
// note while the engine is asked, a query that would not end stopped by a
// cancel, and ESC during a held query ending the viewer at once with status 0.
// Every wait on the worker is held by the test (HoldDbAsks) or released by it,
// never a race on real time; an alarm fails a run that hangs.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>
#include "app/app.h"
#include "app/db_ask.h"
#include "app/db_view.h"
#include "app/title_notes.h"
#include "platform/headless.h"
#include "platform/keys.h"
#include "source/db_source.h"
#include "tests/app/program_run.h"
#include "tests/plot/plot_fixture.h"
#include "tests/support/run_in_child.h"
#include "tests/support/screen_toolkit.h"
#include "tests/support/test_support.h"

#ifdef CURVIEW_WITH_SQLITE
#include <sqlite3.h>

namespace {

// A scratch file of this test in the build tree.
std::string AskScratchFile(const std::string& name) { return TestScratchFile("db_ask_test_scratch", name); }

// Writes a new SQLite file at path with table wave (x, y) of rows rows: y = sin(x / 50) * x.
void WriteWave(const std::string& path, int rows) {
    std::remove(path.c_str());
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    std::string sql = "CREATE TABLE wave (x REAL, y REAL); BEGIN;";
    for (int k = 0; k < rows; ++k)
        sql += "INSERT INTO wave VALUES (" + std::to_string(k) + ", " + std::to_string(std::sin(k / 50.0) * k) + ");";
    sql += "COMMIT";
    ASSERT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
}

// The request of table wave in the SQLite file at source.
DbRequest WaveRequest(const std::string& source) {
    DbRequest request;
    request.Source = source.c_str();
    request.Table = "wave";
    request.XColumn = "x";
    request.YColumns = "y";
    return request;
}

// Waits until the asks started are in and taken; the alarm ends a wait that does not end.
void TakeWhenIn() {
    while (!TakeAskedViews())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

bool NoteShown() { return TitleNotesText().find("asking the database") != std::string::npos; }

using DbAskScreen = PlotScreen;

// A view asked while the worker is held draws nothing of its rows and says so in the title; a newer
// view then cancels it; once let go, the newer view's rows are taken, the note goes, and the screen
// drawn is the one a redraw waiting for its rows draws, from the newer view's rows alone.
TEST_F(DbAskScreen, ANewerViewCancelsTheOlderAndItsRowsAreDrawnOnceIn) {
    alarm(ProgramAlarmSeconds);
    const std::string path = AskScratchFile("wave.db");
    WriteWave(path, 4000);
    const std::string name = "sqlite:" + path;
    InputRequest titles{};
    titles.ProgramName = "curview";
    ASSERT_EQ(LoadDbSource(WaveRequest(name), titles).Status, 0);
    ResetViewerState();
    DbView.Asynchronous = 1;
    HoldDbAsks(true);

    RedrawScreen();
    const ScreenCopy bare = CopyScreen();
    AskForMissingViews();
    EXPECT_TRUE(DbAsksPending());
    EXPECT_TRUE(NoteShown());
    EXPECT_FALSE(TakeAskedViews());

    const float wholeMin = ViewRange.ViewXMin, wholeMax = ViewRange.ViewXMax;
    ViewRange.ViewXMin = 1000;
    ViewRange.ViewXMax = 1500;
    RedrawScreen();
    AskForMissingViews();
    EXPECT_TRUE(DbAsksPending());
    EXPECT_TRUE(NoteShown());
    EXPECT_EQ(DbView.RowsFetched, 0u);
    EXPECT_EQ(DbView.Queries, 2u);

    HoldDbAsks(false);
    TakeWhenIn();
    EXPECT_FALSE(DbAsksPending());
    EXPECT_FALSE(NoteShown());
    const size_t asyncRows = DbView.RowsFetched;
    EXPECT_GT(asyncRows, 0u);
    RedrawScreen();
    AskForMissingViews();
    EXPECT_FALSE(DbAsksPending()) << "the rows in stand for the view: nothing more is asked";
    const ScreenCopy drawn = CopyScreen();
    EXPECT_NE(ScreenDifferences(bare), "");

    DbView.Asynchronous = 0;
    ForgetDbViews();
    RedrawScreen();
    EXPECT_EQ(ScreenDifferences(drawn), "");
    EXPECT_EQ(DbView.RowsFetched, 2 * asyncRows) << "the older view's rows were never taken";

    // Back to the whole view, asked again: the older mapping's points are not kept.
    DbView.Asynchronous = 1;
    ViewRange.ViewXMin = wholeMin;
    ViewRange.ViewXMax = wholeMax;
    RedrawScreen();
    AskForMissingViews();
    EXPECT_TRUE(DbAsksPending());
    TakeWhenIn();
    DbView.Asynchronous = 0;
    ReleaseDataSet();
    CloseDbView();
    std::remove(path.c_str());
    alarm(0);
}

// A view that needs nothing asked stops the asks of an older one, and the note goes with them.
TEST_F(DbAskScreen, AViewAlreadyFetchedStopsTheAsksRunning) {
    alarm(ProgramAlarmSeconds);
    const std::string path = AskScratchFile("wave.db");
    WriteWave(path, 500);
    InputRequest titles{};
    titles.ProgramName = "curview";
    ASSERT_EQ(LoadDbSource(WaveRequest("sqlite:" + path), titles).Status, 0);
    ResetViewerState();
    RedrawScreen();  // waits for its rows: the whole view stands
    DbView.Asynchronous = 1;
    HoldDbAsks(true);
    const float wholeMin = ViewRange.ViewXMin, wholeMax = ViewRange.ViewXMax;
    ViewRange.ViewXMin = 100;
    ViewRange.ViewXMax = 200;
    RedrawScreen();
    AskForMissingViews();
    EXPECT_TRUE(DbAsksPending());
    ViewRange.ViewXMin = wholeMin;
    ViewRange.ViewXMax = wholeMax;
    RedrawScreen();
    AskForMissingViews();
    EXPECT_FALSE(DbAsksPending());
    EXPECT_FALSE(NoteShown());
    HoldDbAsks(false);
    DbView.Asynchronous = 0;
    ReleaseDataSet();
    CloseDbView();
    std::remove(path.c_str());
    alarm(0);
}

// A query that would never end (a recursive count without a bound) is stopped by a cancel from
// another thread, whether it came before the query started or while it runs; queries run again after.
TEST(DbAskCancel, ACancelStopsASqliteQueryThatWouldNotEnd) {
    alarm(ProgramAlarmSeconds);
    const std::string path = AskScratchFile("wave.db");
    WriteWave(path, 10);
    DbSourceRecord source;
    std::string error;
    ASSERT_TRUE(OpenDbSource(WaveRequest("sqlite:" + path), &source, &error)) << error;
    for (int cancelFirst = 0; cancelFirst < 2; ++cancelFirst) {
        if (cancelFirst)
            CancelDbQuery(&source);
        DbRows rows;
        std::string reason;
        bool ran = true;
        std::thread worker([&] {
            ran = RunDbRows(&source, "WITH RECURSIVE c(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM c) SELECT max(n) FROM c",
                            {}, &rows, &reason);
        });
        CancelDbQuery(&source);
        worker.join();
        EXPECT_FALSE(ran);
        EXPECT_EQ(reason, "interrupted");
        AllowDbQueries();
    }
    DbRows rows;
    EXPECT_TRUE(RunDbRows(&source, "SELECT count(*) FROM wave", {}, &rows, &error)) << error;
    ASSERT_EQ(rows.Values.size(), 1u);
    EXPECT_EQ(rows.Values[0], 10.0);
    CloseDbSource(&source);
    std::remove(path.c_str());
    alarm(0);
}

// At each key read of the viewer: whether the engine was being asked and the title said so.
std::vector<int> PendingAtKey;
void NotePendingAtKey() { PendingAtKey.push_back(DbAsksPending() && NoteShown() ? 1 : 0); }

// The viewer on a source whose asks are held throughout: the keys typing a view are each read and
// handled (the view they type is the viewer's at the end) while the engine is still asked, and ESC
// ends the viewer at once with status 0, the held query cancelled.
TEST(DbAskViewer, KeysWorkWhileAskedAndEscEndsAtOnce) {
    const std::string path = AskScratchFile("wave.db");
    WriteWave(path, 3000);
    const std::string name = "sqlite:" + path;
    const std::vector<int> keys = {KeyF10, '2', '0', '0', '0', 13, KeyF10, KeyF10, '5', '0', '0', 13, KeyEscape};
    FILE* result = std::tmpfile();
    const ChildOutcome child = RunInChild([&] {
        alarm(ProgramAlarmSeconds);
        HoldDbAsks(true);
        HeadlessSetKeys(keys);
        HeadlessSetOnKeyRead(NotePendingAtKey);
        std::string program = "curview", table = "--table", tableName = "wave";
        std::string source = name;
        char* argv[] = {program.data(), table.data(), tableName.data(), source.data(), nullptr};
        const int status = ViewerMain(4, argv);
        const int read = HeadlessKeysRead();
        const float view[2] = {ViewRange.ViewXMin, ViewRange.ViewXMax};
        std::fwrite(&status, sizeof status, 1, result);
        std::fwrite(&read, sizeof read, 1, result);
        std::fwrite(view, sizeof view, 1, result);
        for (int pending : PendingAtKey)
            std::fputc(pending, result);
        std::fflush(result);
    });
    EXPECT_TRUE(child.Returned) << child.Errors;
    EXPECT_EQ(child.Errors, "");
    const std::string bytes = ReadWholeStream(result);
    std::fclose(result);
    ASSERT_GE(bytes.size(), 2 * sizeof(int) + 2 * sizeof(float));
    int status = -1, read = -1;
    float view[2] = {};
    std::memcpy(&status, bytes.data(), sizeof status);
    std::memcpy(&read, bytes.data() + sizeof(int), sizeof read);
    std::memcpy(view, bytes.data() + 2 * sizeof(int), sizeof view);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(read, int(keys.size()));
    EXPECT_EQ(view[0], 500.0f);
    EXPECT_EQ(view[1], 2000.0f);
    const std::string pending = bytes.substr(2 * sizeof(int) + 2 * sizeof(float));
    ASSERT_EQ(pending.size(), keys.size());
    EXPECT_EQ(pending.back(), 1) << "ESC came while the engine was asked";
    std::remove(path.c_str());
}

}  // namespace
#endif
