// What the fuzz targets share around one input: the run ended at once with
// what was found wrong and the data set and view range it was found in, and
// the viewer's messages sent nowhere so that they do not fill the fuzzer's
// output. Rests on the data set and the view range (app/app.h).
#pragma once
#include <cstdio>
#include <cstdlib>
#include "app/app.h"

// ---- State --------------------------------------------------------------

inline FILE* FuzzReports = nullptr;  // where a failed check is told when stderr is sent nowhere: the stream it was, none

// ---- Operations ---------------------------------------------------------

// Ends the run at once with what the reader's check found wrong, the sizes of the data set and the view range.
[[noreturn]] inline void FuzzCheckFailed(const char* reader, const char* what) {
    FILE* reports = FuzzReports ? FuzzReports : stderr;
    std::fprintf(reports, "%s check failed: %s\n", reader, what);
    std::fprintf(reports, "points %d, series %d; view X %.9g..%.9g of %.9g..%.9g, Y %.9g..%.9g of %.9g..%.9g\n",
                 DataSet.PointCount, DataSet.SeriesCount, ViewRange.ViewXMin, ViewRange.ViewXMax,
                 ViewRange.FullXMin, ViewRange.FullXMax, ViewRange.ViewYMin, ViewRange.ViewYMax,
                 ViewRange.FullYMin, ViewRange.FullYMax);
    std::abort();
}

// Sends standard output, and with errorsToo the standard error stream, to /dev/null. The fuzzer
// keeps the standard error it took at start-up, the sanitizers write to the descriptor, and a
// failed check is still told there.
inline void SendOutputNowhere(bool errorsToo) {
    if (!std::freopen("/dev/null", "w", stdout))
        std::abort();
    if (!errorsToo)
        return;
    FILE* nowhere = std::fopen("/dev/null", "w");
    if (!nowhere)
        std::abort();
    FuzzReports = stderr;
    stderr = nowhere;
}
