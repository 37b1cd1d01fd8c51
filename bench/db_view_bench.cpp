// The cost of a database source's redraw against fetching every row: opens
// the source named on the command line (as curview does, --table and -y
// given), draws the first picture on the headless screen, then views of a
// half, a tenth and a hundredth of X and the full scale again, each asked of
// the engine afresh, and fetches the first series' rows whole (not with
// --no-whole). A table file in place of the source is read as curview reads
// it, and the same views drawn from its rows. Prints one line a step: its
// time and the rows the engine sent. Rests on the database view
// (app/db_view.h), the input's reading, the screen and the headless display.
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include "app/app.h"
#include "app/db_view.h"
#include "graph/graph.h"
#include "input/input_source.h"

// ---- Operations ---------------------------------------------------------

// Milliseconds since start.
static double MillisecondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// Draws the screen for the view from low to high of the full X, every view fetched afresh; prints its line.
static void TimeView(const char* name, double low, double high) {
    const float fullLow = ViewRange.FullXMin, fullHigh = ViewRange.FullXMax;
    ViewRange.ViewXMin = static_cast<float>(fullLow + (fullHigh - fullLow) * low);
    ViewRange.ViewXMax = static_cast<float>(fullLow + (fullHigh - fullLow) * high);
    ForgetDbViews();
    const size_t before = DbView.RowsFetched;
    const auto start = std::chrono::steady_clock::now();
    RedrawScreen();
    std::printf("%-22s %10.1f ms %8zu rows sent\n", name, MillisecondsSince(start), DbView.RowsFetched - before);
}

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: db_view_bench SOURCE TABLE YCOLUMNS [--no-whole]\n"
                             "       db_view_bench FILE - YCOLUMNS\n");
        return 1;
    }
    const bool file = !IsDbSourceName(argv[1]);
    const bool whole = !file && !(argc > 4 && std::strcmp(argv[4], "--no-whole") == 0);
    DbRequest request;
    request.Source = argv[1];
    request.Table = argv[2];
    request.YColumns = argv[3];
    InputRequest titles{};
    titles.ProgramName = "db_view_bench";
    titles.Path = argv[1];
    titles.YColumns = argv[3];
    auto start = std::chrono::steady_clock::now();
    InputResult loaded = file ? LoadInput(titles) : LoadDbSource(request, titles);
    if (loaded.Status != 0) {
        std::fputs(loaded.Message.c_str(), stderr);
        return loaded.Status;
    }
    InitSEGraphics("", 0, 0);
    ResetViewerState();
    RedrawScreen();
    std::printf("%-22s %10.1f ms %8zu rows sent (%.0f rows in the source)\n", "first picture",
                MillisecondsSince(start), DbView.RowsFetched, DbView.Source.RowCount);
    TimeView("full scale again", 0.0, 1.0);
    TimeView("half of X", 0.25, 0.75);
    TimeView("a tenth of X", 0.45, 0.55);
    TimeView("a hundredth of X", 0.495, 0.505);
    if (!whole) {
        ShutdownGraphics();
        CloseDbView();
        return 0;
    }
    start = std::chrono::steady_clock::now();
    DbRows rows;
    std::string error;
    const std::string all = "SELECT cx, c1 FROM (" + DbView.Source.Base + ") AS b";
    if (!RunDbRows(&DbView.Source, all, {}, &rows, &error)) {
        std::fprintf(stderr, "db_view_bench: %s\n", error.c_str());
        return 2;
    }
    std::printf("%-22s %10.1f ms %8zu rows sent\n", "SELECT x, y whole", MillisecondsSince(start),
                rows.Values.size() / 2);
    ShutdownGraphics();
    CloseDbView();
    return 0;
}
