// Following an input on the headless screen: rows written between keys are
// loaded, the view follows full scale until the user sets a bound, switched
// off series stay off, a table beyond 16000 rows keeps its newest, a file
// truncated or replaced is read again, a file beyond the stream bound is read
// whole, a native file half written keeps the picture shown; which native
// texts load without a message; and the title's notes set anew at each load.
#include <gtest/gtest.h>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>
#include <unistd.h>
#include <cstdlib>
#include "app/app.h"
#include "app/title_notes.h"
#include "longdata/long_table.h"
#include "input/follow.h"
#include "input/input_source.h"
#include "platform/headless.h"
#include "tests/app/data_file_fixture.h"
#include "tests/support/test_support.h"

namespace {

constexpr int CheckedCode = 70;  // the child's code when its check of the state held
constexpr int WrongCode = 71;    // the child's code when it did not
constexpr int PastLoadInterval = FollowLoadInterval + 30;  // ms a key waits, so that every write is loaded

std::string FollowPath(const std::string& name) {
    return std::string(CURVIEW_BINARY_DIR) + "/follow_test_" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name() + "_" + name;
}

void WriteWhole(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

void Append(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary | std::ios::app) << text;
}

// What a key's turn does: writes to the followed file before the key is handed out.
std::vector<std::function<void()>> Turns;
size_t NextTurn = 0;

// Carries out the next turn, then waits past the load interval so that its rows are loaded before the key.
void TakeTurn() {
    if (NextTurn < Turns.size())
        Turns[NextTurn++]();
    std::this_thread::sleep_for(std::chrono::milliseconds(PastLoadInterval));
}

// Runs curview --follow on path with keys in a child; turn k runs before key k is read.
// The child ends with CheckedCode when check holds after the ending, WrongCode when not.
ChildOutcome RunFollowing(const std::string& path, const std::vector<int>& keys, std::vector<std::function<void()>> turns,
                    const std::function<bool()>& check, const std::vector<std::string>& options = {}) {
    return RunInChild([&] {
        Turns = turns;
        NextTurn = 0;
        std::vector<std::string> words = {"curview", "--follow"};
        words.insert(words.end(), options.begin(), options.end());
        words.push_back(path);
        std::vector<char*> argv = ArgvOf(words);
        HeadlessSetKeys(keys);
        HeadlessSetOnKeyRead(TakeTurn);
        ViewerMain(static_cast<int>(words.size()), argv.data());
        std::fflush(stdout);
        _exit(check() ? CheckedCode : WrongCode);
    });
}

// Rows "x,x*2" for x from first to last, one a line.
std::string Rows(int first, int last) {
    std::string text;
    for (int x = first; x <= last; ++x)
        text += std::to_string(x) + "," + std::to_string(x * 2) + "\n";
    return text;
}

// What the ending leaves of the data set: the points, and the first and last X.
struct Seen {
    size_t Rows = 0;  // rows held: the long table's, or the data set's points
    int16_t Points = 0;
    float FirstX = 0, LastX = 0;
    ViewRangeRecord View{};
    uint8_t Visible0 = 1;
};
Seen Last;

// Keeps what the data set holds at the last key read, for the check after the ending.
void KeepLastSeen() {
    Last.Rows = LongTableHeld() ? LongTable.RowCount : size_t(DataSet.PointCount);
    Last.Points = DataSet.PointCount;
    Last.FirstX = DataSet.PointCount ? DataSet.XValues[0] : 0;
    Last.LastX = DataSet.PointCount ? DataSet.XValues[DataSet.PointCount - 1] : 0;
    Last.View = ViewRange;
    Last.Visible0 = DataSet.SeriesTable[0].Visible;
}

// The full scale followed is a data file's: a table's round one ends at its ticks.
const std::vector<std::string> ClassicAxesOptions = {"--axes", "classic"};

}  // namespace

TEST(Following, RowsAppendedBetweenKeysAreLoadedAndFullScaleFollowed) {
    std::string path = FollowPath("grow.csv");
    WriteWhole(path, "x,y\n" + Rows(0, 2));
    ChildOutcome child = RunFollowing(
        path, {KeyF8, KeyF8, KeyF8, KeyF8},
        {[&] { Append(path, Rows(3, 5)); }, [&] { Append(path, Rows(6, 6)); }, [&] { Append(path, "7,1"); },
         [] { KeepLastSeen(); }},
        [] {
            // The row without its line feed is not loaded yet.
            return Last.Points == 7 && Last.LastX == 6.0f && Last.View.ViewXMax == Last.View.FullXMax &&
                   Last.View.FullXMax > 6.0f && Last.View.ViewYMax == Last.View.FullYMax;
        },
        ClassicAxesOptions);
    EXPECT_EQ(child.ExitCode, CheckedCode);
    EXPECT_EQ(child.Errors, "");
    EXPECT_EQ(child.Output, "");
}

TEST(Following, ABoundTheUserSetStaysWhileRowsCome) {
    std::string path = FollowPath("zoom.csv");
    WriteWhole(path, "x,y\n" + Rows(0, 20));
    // F10 selects Max X; 8 Enter sets it; then rows come and F1 switches the series off.
    ChildOutcome child = RunFollowing(
        path, {KeyF10, '8', KeyEnter, KeyF1, KeyF8, KeyF8},
        {[] {}, [] {}, [] {}, [&] { Append(path, Rows(21, 40)); }, [&] { Append(path, Rows(41, 50)); },
         [] { KeepLastSeen(); }},
        [] {
            return Last.Points == 51 && Last.View.ViewXMax == 8.0f && Last.View.FullXMax > 50.0f &&
                   Last.Visible0 == 0;
        },
        ClassicAxesOptions);
    EXPECT_EQ(child.ExitCode, CheckedCode);
}

TEST(Following, FullScaleIsFollowedAgainAfterF9) {
    std::string path = FollowPath("again.csv");
    WriteWhole(path, "x,y\n" + Rows(0, 20));
    ChildOutcome child = RunFollowing(
        path, {KeyF10, '8', KeyEnter, KeyF9, KeyF8, KeyF8},
        {[] {}, [] {}, [] {}, [] {}, [&] { Append(path, Rows(21, 40)); }, [] { KeepLastSeen(); }},
        [] { return Last.Points == 41 && Last.View.ViewXMax == Last.View.FullXMax && Last.View.FullXMax > 40.0f; },
        ClassicAxesOptions);
    EXPECT_EQ(child.ExitCode, CheckedCode);
}

TEST(Following, BeyondSixteenThousandRowsEveryRowIsKept) {
    std::string path = FollowPath("strip.csv");
    WriteWhole(path, "x,y\n" + Rows(0, 15999));
    ChildOutcome child = RunFollowing(path, {KeyF8, KeyF8, KeyF8},
                                {[&] { Append(path, Rows(16000, 16999)); }, [&] { Append(path, Rows(17000, 40000)); },
                                 [] { KeepLastSeen(); }},
                                // A long table: the data set shows the extremes of X.
                                [] { return Last.Rows == 40001 && Last.FirstX == 0.0f && Last.LastX == 40000.0f; });
    EXPECT_EQ(child.ExitCode, CheckedCode);
    EXPECT_EQ(child.Errors, "");
}

TEST(Following, LastKeepsTheNewestRows) {
    std::string path = FollowPath("strip.csv");
    WriteWhole(path, "x,y\n" + Rows(0, 15999));
    ChildOutcome child = RunFollowing(path, {KeyF8, KeyF8, KeyF8},
                                {[&] { Append(path, Rows(16000, 16999)); }, [&] { Append(path, Rows(17000, 40000)); },
                                 [] { KeepLastSeen(); }},
                                [] { return Last.Points == 16000 && Last.FirstX == 24001.0f && Last.LastX == 40000.0f; },
                                {"--last", "16000"});
    EXPECT_EQ(child.ExitCode, CheckedCode);
    EXPECT_EQ(child.Errors, "");
}

// A followed file is a file: beyond the 64 MiB that end a stream it is read whole, every row kept,
// and rows appended to it are added.
TEST(Following, AFileBeyondTheStreamBoundIsReadWholeAndFollowed) {
    std::string path = FollowPath("wide.csv");
    const std::string note(1000, 'n');
    std::string text = "x,y,note\n";
    for (int x = 0; x < 70000; ++x)
        text += std::to_string(x) + "," + std::to_string(x % 7) + "," + note + "\n";
    ASSERT_GT(text.size(), size_t(64) << 20);
    WriteWhole(path, text);
    ChildOutcome child = RunFollowing(path, {KeyF8, KeyF8},
                                      {[&] { Append(path, Rows(70000, 70009)); }, [] { KeepLastSeen(); }},
                                      [] { return Last.Rows == 70010 && Last.FirstX == 0.0f && Last.LastX == 70009.0f; });
    std::remove(path.c_str());
    EXPECT_EQ(child.ExitCode, CheckedCode);
    EXPECT_EQ(child.Errors, "");
}

TEST(Following, ATruncatedRewrittenOrReplacedFileIsReadAgain) {
    std::string path = FollowPath("rotate.csv");
    WriteWhole(path, "x,y\n" + Rows(0, 9));
    std::string other = FollowPath("rotate.new");
    static std::vector<Seen> seen;
    seen.clear();
    auto keep = [] {
        KeepLastSeen();
        seen.push_back(Last);
    };
    ChildOutcome child = RunFollowing(
        path, {KeyF8, KeyF8, KeyF8, KeyF8, KeyF8},
        {[&] { WriteWhole(path, "x,y\n" + Rows(100, 102)); },
         [&, keep] {
             keep();
             // The same size, other bytes: rewritten in place.
             WriteWhole(path, "x,y\n" + Rows(200, 202));
         },
         [&, keep] {
             keep();
             WriteWhole(other, "x,y\n" + Rows(300, 304));
             std::rename(other.c_str(), path.c_str());
         },
         [&, keep] {
             keep();
             Append(path, Rows(305, 305));
         },
         [keep] { keep(); }},
        [] {
            return seen.size() == 4 && seen[0].Points == 3 && seen[0].FirstX == 100.0f && seen[1].Points == 3 &&
                   seen[1].FirstX == 200.0f && seen[2].Points == 5 && seen[2].FirstX == 300.0f &&
                   seen[3].Points == 6 && seen[3].LastX == 305.0f;
        });
    EXPECT_EQ(child.ExitCode, CheckedCode);
    EXPECT_EQ(child.Errors, "");
}

TEST(Following, ANativeFileIsReadAgainWholeAndAHalfWrittenOneKeepsThePicture) {
    std::string path = FollowPath("native.dat");
    WriteWhole(path, "T\nX\nY\nA\n3,1\n1\n2\n3\n");
    static std::vector<Seen> seen;
    seen.clear();
    auto keep = [] {
        KeepLastSeen();
        seen.push_back(Last);
    };
    ChildOutcome child = RunFollowing(path, {KeyF8, KeyF8, KeyF8, KeyF8},
                                {[&] { WriteWhole(path, "T\nX\nY\nA\n"); },
                                 [&, keep] {
                                     keep();
                                     WriteWhole(path, "T\nX\nY\nA\n4,0\n10,1\n11,2\n12,3\n13,4\n");
                                 },
                                 [&, keep] {
                                     keep();
                                     WriteWhole(path, "");
                                 },
                                 [keep] { keep(); }},
                                [] {
                                    return seen.size() == 3 && seen[0].Points == 3 && seen[1].Points == 4 &&
                                           seen[1].FirstX == 10.0f && seen[2].Points == 4;
                                });
    EXPECT_EQ(child.ExitCode, CheckedCode);
    EXPECT_EQ(child.Output, "");
    EXPECT_EQ(child.Errors, "");
}

TEST(Following, ATableThatCannotBeShownKeepsThePictureSilently) {
    std::string path = FollowPath("broken.csv");
    WriteWhole(path, "x,y\n" + Rows(0, 4));
    static std::vector<Seen> seen;
    static std::vector<std::string> titles;
    seen.clear();
    titles.clear();
    auto keep = [] {
        KeepLastSeen();
        seen.push_back(Last);
        titles.push_back(DataSet.PlotTitle);
    };
    // Emptied to its header (no point), then a header without the column asked for.
    ChildOutcome child = RunFollowing(path, {KeyF8, KeyF8, KeyF8, KeyF8},
                                      {[&] { WriteWhole(path, "x,y\n"); },
                                       [&, keep] {
                                           keep();
                                           WriteWhole(path, "x,z\n" + Rows(10, 12));
                                       },
                                       [&, keep] {
                                           keep();
                                           WriteWhole(path, "x,y\n" + Rows(20, 21));
                                       },
                                       [keep] { keep(); }},
                                      [] {
                                          return seen.size() == 3 && seen[0].Points == 5 && seen[1].Points == 5 &&
                                                 seen[1].FirstX == 0.0f && seen[2].Points == 2 &&
                                                 seen[2].FirstX == 20.0f && titles[0] == "Mine" && titles[1] == "Mine" &&
                                                 titles[2] == "Mine";
                                      },
                                      {"--title", "Mine", "-y", "y"});
    EXPECT_EQ(child.ExitCode, CheckedCode);
    EXPECT_EQ(child.Output, "");
    EXPECT_EQ(child.Errors, "");
}

TEST(Following, AFirstLoadThatFailsEndsAsWithoutFollow) {
    // A native file whose count is 0 has no rows to wait for.
    std::string path = FollowPath("zero.dat");
    WriteWhole(path, "T\nX\nY\na\n0,1\n1\n");
    ChildOutcome child = RunFollowing(path, {}, {}, [] { return true; });
    EXPECT_EQ(child.ExitCode, 4);
    EXPECT_EQ(child.Output, "Number of data points is 0\n");
    std::string missing = FollowPath("missing.csv");
    std::remove(missing.c_str());
    ChildOutcome none = RunFollowing(missing, {}, {}, [] { return true; });
    EXPECT_EQ(none.ExitCode, 2);
    EXPECT_EQ(none.Output, "Unable to open file " + missing + "\n");
}

TEST(Following, NativeTextLoadsOnlyWithACountAndAPoint) {
    struct Case {
        const char* Text;
        bool Loads;
    };
    const Case cases[] = {
        {"T\nX\nY\nA\n3,1\n1\n2\n3\n", true},
        {"T\nX\nY\nA\n3,1\n1\n", true},
        {"T\nX\nY\nA\n16000,1\n1\n", true},
        {"T\nX\nY\nA\n 2,0\n1,2\n", true},
        {"T\nX\nY\nA\n+2,0\n1,2\n", true},
        {"T\nX\nY\nA\n3,1\n   \n", true},  // blanks keep their first character: a point
        {"T\nX\nY\nA\n3,1\n", false},
        {"T\nX\nY\nA\n3,1\n\n\n", false},
        {"T\nX\nY\nA\n0,1\n1\n", false},
        {"T\nX\nY\nA\n-3,1\n1\n", false},
        {"T\nX\nY\nA\n16001,1\n1\n", false},
        {"T\nX\nY\nA\n99999999999999999999,1\n1\n", false},
        {"T\nX\nY\nA\nx\n1\n", false},
        {"T\nX\nY\nA\n", false},
        {"T\nX\n", false},
        {"", false},
        {"T\nX\nY\nA\n3,1\r\n\x1a" "1\n", false},  // Ctrl-Z ends the text before the point
    };
    for (const Case& c : cases) {
        // As following asks: quietly, the native text read as the loader reads it.
        const InputResult loaded = LoadInputText(InputRequest{}, c.Text, std::strlen(c.Text), NativeFormat, "t", true);
        EXPECT_EQ(loaded.Status == 0, c.Loads) << c.Text;
        ReleaseDataSet();
    }
}

TEST(FollowingThroughLinks, AFileInAnotherDirectoryIsFollowedThroughItsLink) {
    const std::string elsewhere = FollowPath("elsewhere");
    const std::string here = FollowPath("here");
    ASSERT_EQ(system(("rm -rf '" + elsewhere + "' '" + here + "' && mkdir -p '" + elsewhere + "' '" + here + "'").c_str()),
              0);
    const std::string data = elsewhere + "/data.csv";
    const std::string link = here + "/latest.csv";
    WriteWhole(data, "x,y\n" + Rows(0, 2));
    ASSERT_EQ(symlink(data.c_str(), link.c_str()), 0);
    ChildOutcome child = RunFollowing(link, {KeyF8, KeyF8, KeyF8},
                                      {[&] { Append(data, Rows(3, 5)); }, [&] { Append(data, Rows(6, 9)); },
                                       [] { KeepLastSeen(); }},
                                      [] { return Last.Points == 10 && Last.LastX == 9.0f; });
    EXPECT_EQ(child.ExitCode, CheckedCode) << child.Errors;
    EXPECT_EQ(child.Errors, "");
}

TEST(FollowingThroughLinks, ALinkMovedToAnotherFileReadsThatFileWhole) {
    const std::string runs = FollowPath("runs");
    ASSERT_EQ(system(("rm -rf '" + runs + "' && mkdir -p '" + runs + "/one' '" + runs + "/two'").c_str()), 0);
    const std::string first = runs + "/one/log.csv", second = runs + "/two/log.csv";
    const std::string link = FollowPath("latest.csv");
    std::remove(link.c_str());
    WriteWhole(first, "x,y\n" + Rows(0, 20));
    WriteWhole(second, "x,y\n" + Rows(100, 103));
    ASSERT_EQ(symlink(first.c_str(), link.c_str()), 0);
    const std::string moved = link + ".new";
    ChildOutcome child = RunFollowing(
        link, {KeyF8, KeyF8, KeyF8, KeyF8},
        {[&] { Append(first, Rows(21, 22)); },
         [&] {
             // As a run script moves its "latest" link: a new link renamed over the old one.
             std::remove(moved.c_str());
             if (symlink(second.c_str(), moved.c_str()) == 0)
                 std::rename(moved.c_str(), link.c_str());
         },
         [&] { Append(second, Rows(104, 104)); }, [] { KeepLastSeen(); }},
        [] { return Last.Points == 5 && Last.FirstX == 100.0f && Last.LastX == 104.0f; });
    EXPECT_EQ(child.ExitCode, CheckedCode) << child.Errors;
}

TEST(FollowingWithoutNotification, AFileIsLookedAtEveryHundredMillisecondsAndThatIsSaidOnce) {
    const std::string path = FollowPath("polled.csv");
    WriteWhole(path, "x,y\n" + Rows(0, 2));
    ChildOutcome child = RunInChild([&] {
        FollowSettings.RefuseNotification = 1;
        Turns = {[&] { Append(path, Rows(3, 5)); }, [&] { Append(path, Rows(6, 7)); }, [] { KeepLastSeen(); }};
        NextTurn = 0;
        std::vector<std::string> words = {"curview", "--follow", path};
        std::vector<char*> argv = ArgvOf(words);
        HeadlessSetKeys({KeyF8, KeyF8, KeyF8});
        HeadlessSetOnKeyRead(TakeTurn);
        ViewerMain(static_cast<int>(words.size()), argv.data());
        std::fflush(stdout);
        _exit(Last.Points == 8 && Last.LastX == 7.0f ? CheckedCode : WrongCode);
    });
    EXPECT_EQ(child.ExitCode, CheckedCode) << child.Errors;
    EXPECT_EQ(child.Errors, "curview: " + path + ": changes to the file cannot be watched here; looking for them every "
                                                 "100 ms\n");
}

TEST(Following, AFileWithoutRowsYetIsWaitedForAsAStreamIs) {
    struct Case {
        const char* Name;
        const char* Start;  // what the file holds when following starts
    };
    const Case cases[] = {{"header.csv", "x,y\n"}, {"empty.csv", ""}, {"empty.log", ""}};
    for (const Case& c : cases) {
        const std::string path = FollowPath(c.Name);
        WriteWhole(path, c.Start);
        ChildOutcome child = RunInChild([&] {
            // The rows come a while after following has started, as a logger's first lines do; an
            // empty file gets its header with them in one write, since a .log holding a header alone
            // is read as a native file that has no count, and that ends.
            std::thread writer([&] {
                std::this_thread::sleep_for(std::chrono::milliseconds(300));
                Append(path, (std::string(c.Start).empty() ? "x,y\n" : "") + Rows(0, 3));
            });
            Turns = {[] { KeepLastSeen(); }};
            NextTurn = 0;
            std::vector<std::string> words = {"curview", "--follow", path};
            std::vector<char*> argv = ArgvOf(words);
            HeadlessSetKeys({KeyF8});
            HeadlessSetOnKeyRead(TakeTurn);
            ViewerMain(static_cast<int>(words.size()), argv.data());
            writer.join();
            std::fflush(stdout);
            _exit(Last.Points == 4 && Last.LastX == 3.0f ? CheckedCode : WrongCode);
        });
        EXPECT_EQ(child.ExitCode, CheckedCode) << c.Name << ": " << child.Output << child.Errors;
        EXPECT_EQ(child.Output, "") << c.Name;
        EXPECT_EQ(child.Errors, "") << c.Name;
    }
}

TEST(FollowingNotes, TheTitlesNotesAreSetAnewAtEachLoadNeverRepeated) {
    struct Step {
        bool Whole;         // the file written whole, not appended to
        std::string Text;   // what is written
        const char* Notes;  // the title's notes once it is loaded, empty: none
    };
    struct Case {
        const char* Why;
        const char* Name;
        uint8_t RefuseNotification;
        std::string Start;
        const char* StartNotes;
        std::vector<Step> Steps;
    };
    const std::string native = "T\nX\nY\nA\n3,1\n1\n2\n3\n";
    const Case cases[] = {
        {"a watched table", "watched.csv", 0, "x,y\n0,0\n1,\n2,2\n", "1 gap",
         {{false, "3,\n4,4\n", "2 gaps"},
          {true, "x,y\n0,\n1,\n2,\n3,3\n", "3 gaps"},
          {false, "5,1e39\n", "3 gaps; 1 value beyond float range"},
          {true, "x,y\n0,0\n1,1\n", ""}}},
        {"an unwatched table: its look at the file said once, first", "unwatched.csv", 1, "x,y\n0,0\n1,\n2,2\n",
         "polled every 100 ms; 1 gap",
         {{false, "3,\n4,4\n", "polled every 100 ms; 2 gaps"},
          {true, "x,y\n0,\n1,\n2,\n3,3\n", "polled every 100 ms; 3 gaps"},
          {true, "x,y\n0,0\n1,1\n", "polled every 100 ms"}}},
        {"an unwatched native file: no note", "unwatched.dat", 1, native, "",
         {{true, "T\nX\nY\nA\n4,0\n10,1\n11,2\n12,3\n13,4\n", ""}}},
    };
    for (const Case& c : cases) {
        const std::string path = FollowPath(c.Name);
        WriteWhole(path, c.Start);
        ChildOutcome child = RunInChild([&] {
            FollowSettings.RefuseNotification = c.RefuseNotification;
            // Turn k keeps the title the load before it left, then writes step k.
            static std::vector<std::string> titles;
            titles.clear();
            Turns.clear();
            for (const Step& step : c.Steps)
                Turns.push_back([&path, &step] {
                    titles.push_back(TitleText());
                    if (step.Whole)
                        WriteWhole(path, step.Text);
                    else
                        Append(path, step.Text);
                });
            Turns.push_back([] { titles.push_back(TitleText()); });
            NextTurn = 0;
            std::vector<std::string> words = {"curview", "--follow", path};
            std::vector<char*> argv = ArgvOf(words);
            HeadlessSetKeys(std::vector<int>(c.Steps.size() + 1, KeyF8));
            HeadlessSetOnKeyRead(TakeTurn);
            ViewerMain(static_cast<int>(words.size()), argv.data());
            for (const std::string& title : titles)
                std::printf("%s\n", title.c_str());
            std::fflush(stdout);
            _exit(CheckedCode);
        });
        EXPECT_EQ(child.ExitCode, CheckedCode) << c.Why << child.Errors;
        auto title = [&](const char* notes) {
            return "curview - " + path.substr(path.rfind('/') + 1) + (*notes ? " (" + std::string(notes) + ")" : "") + "\n";
        };
        std::string expected = title(c.StartNotes);
        for (const Step& step : c.Steps)
            expected += title(step.Notes);
        EXPECT_EQ(child.Output, expected) << c.Why;
        // Only the first load speaks, after the look at the file is said.
        std::string said = c.RefuseNotification ? "curview: " + path +
                                                      ": changes to the file cannot be watched here; looking for "
                                                      "them every 100 ms\n"
                                                : "";
        if (*c.StartNotes)
            said += "curview: " + path + ": 1 empty value drawn as a gap\n";
        EXPECT_EQ(child.Errors, said) << c.Why;
    }
}
