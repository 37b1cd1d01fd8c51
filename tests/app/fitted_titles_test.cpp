// A table's titles and names fitted to their room: shortened with "~", never cut by the screen's
// edge; a native file's, and a table's with the data file's axes, stand as they always have.
#include <gtest/gtest.h>
#include <cstring>
#include <string>
#include "app/app.h"
#include "app/fitted_titles.h"
#include "graph/graph.h"
#include "input/table_reader.h"
#include "platform/screen.h"
#include "tests/app/axes_look.h"
#include "tests/app/screen_test_fixture.h"
#include "tests/support/screen_toolkit.h"

namespace {

// A table whose every name is longer than any room the screen has for it.
const char* LongTable =
    "\"A very long column name for the time axis that goes on and on\",\"Rainfall measured at the northern "
    "station in millimetres\",\"Sunshine hours at the southern station\",\"Wind speed mean over the day\","
    "\"Another quite long series name\",\"Yet another long series name here\",\"Last of the long names\"\n"
    "1,2,3,4,5,6,7\n2,3,4,5,6,7,8\n3,1,2,3,4,5,6\n";

// Lit pixels in the screen's leftmost and rightmost columns.
int EdgePixels(const ScreenCopy& screen) {
    int lit = 0;
    for (int y = 0; y < ScreenHeight; ++y)
        lit += (screen[size_t(y) * ScreenWidth] != 0) + (screen[size_t(y) * ScreenWidth + ScreenWidth - 1] != 0);
    return lit;
}

// The screen of the long table loaded under the name source.
ScreenCopy LongTableScreen(const char* source) {
    ResetViewerState();
    TableRequest request{CsvTable, nullptr, nullptr, source, 0, 1};
    EXPECT_EQ(LoadTableText(LongTable, std::strlen(LongTable), &request), 0);
    InitSEGraphics("", 0, 0);
    RedrawScreen();
    ScreenCopy screen = CopyShownScreen();
    ShutdownGraphics();
    ReleaseDataSet();
    return screen;
}

}  // namespace

TEST(FitToRoom, ShortensWithTheMarkOnlyWhatIsLonger) {
    struct Case {
        const char* Text;
        int Room;
        const char* Fitted;
    };
    const Case cases[] = {
        {"Rain", 8, "Rain"},          {"Rainfall", 8, "Rainfall"}, {"Rainfall!", 8, "Rainfal~"},
        {"", 3, ""},                  {"abc", 1, "~"},             {"abc", 0, "~"},
        {"Wind, mean (km/h)", 15, "Wind, mean (km~"},
    };
    for (const Case& c : cases) {
        char out[32];
        FitToRoom(c.Text, c.Room, out, sizeof out);
        EXPECT_STREQ(out, c.Fitted) << c.Text << " in " << c.Room;
    }
    char small[4];
    FitToRoom("abcdefgh", 10, small, sizeof small);
    EXPECT_STREQ(small, "ab~");
}

TEST(FittedTitles, NoTextOfATableIsCutByTheScreensEdge) {
    const char* path = "/a/very/long/path/to/some/directory/with/many/parts/a_table_with_a_rather_long_file_name.csv";
    EXPECT_EQ(EdgePixels(LongTableScreen(path)), 0);
    // With the data file's axes its texts stand whole and run off the edges: the check sees them.
    const AxesLookForTest classic(ClassicAxes);
    EXPECT_GT(EdgePixels(LongTableScreen(path)), 0);
}

TEST(FittedTitles, ATablesTitleIsItsBaseName) {
    ResetViewerState();
    TableRequest request{CsvTable, nullptr, nullptr, "/some/where/rain.csv", 0, 1};
    const char* text = "x,y\n1,2\n2,3\n";
    ASSERT_EQ(LoadTableText(text, std::strlen(text), &request), 0);
    EXPECT_STREQ(DataSet.PlotTitle, "rain.csv");
    ReleaseDataSet();
}

TEST(FittedTitles, EveryRoomFitsTheScreen) {
    EXPECT_LE(PlotTitleRoom() * 2 * TitleCellPixels, ScreenWidth);
    EXPECT_LE(XTitleRoom(0) * TitleCellPixels, ScreenWidth);
    EXPECT_LE(YTitleRoom() * TitleCellPixels, ScreenHeight);
    // Beside a range text the X title keeps to the room left of it.
    EXPECT_LT(XTitleRoom(30), XTitleRoom(10));
    EXPECT_GE(XTitleRoom(60), 1);
    for (int16_t slot = 0; slot < MaxSeries; ++slot)
        EXPECT_GE(SeriesNameRoom(slot), 8) << slot;
}
