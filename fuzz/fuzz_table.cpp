// Fuzz target of the table reader: any bytes are a request line and a table
// (see fuzz/table_invariants.h); a table that loads is checked, drawn on the
// headless screen in the format its bytes choose, moved by the bound
// operations its bytes give with the view range checked after each, and at
// the end nothing may be left allocated.
// Rests on the table invariants, the headless screen and the fuzz build's
// process ending, which returns running out of memory here as an exception.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include "app/app.h"
#include "app/table_reader.h"
#include "fuzz/fuzz_exit.h"
#include "fuzz/reduction_invariants.h"
#include "fuzz/table_invariants.h"
#include "app/big_arrays.h"
#include "app/long_table.h"
#include "graph/graph.h"
#include "platform/far_heap.h"
#include "platform/process.h"

// ---- Operations ---------------------------------------------------------

// Ends the run at once with what was found wrong.
[[noreturn]] static void TableCheckFailed(const char* what) {
    std::fprintf(stderr, "table check failed: %s\n", what);
    std::fprintf(stderr, "points %d, series %d; view X %.9g..%.9g of %.9g..%.9g, Y %.9g..%.9g of %.9g..%.9g\n",
                 DataSet.PointCount, DataSet.SeriesCount, ViewRange.ViewXMin, ViewRange.ViewXMax,
                 ViewRange.FullXMin, ViewRange.FullXMax, ViewRange.ViewYMin, ViewRange.ViewYMax,
                 ViewRange.FullYMin, ViewRange.FullYMax);
    std::abort();
}

// The reader's messages and reports would fill the fuzzer's output; they go nowhere. The fuzzer
// keeps the standard error stream it took at start-up, and the sanitizers write to the descriptor.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    if (!std::freopen("/dev/null", "w", stdout))
        std::abort();
    FILE* nowhere = std::fopen("/dev/null", "w");
    if (!nowhere)
        std::abort();
    stderr = nowhere;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    long failRequest = FailRequestOf(data, size);
    TableInput input = SplitTableInput(data, size);
    TableRequest request = TableRequestOf(input);
    // Any text, however short, is read in one to three pieces side by side, as its length chooses.
    TablePieces.PieceBytesMin = 1;
    TablePieces.Pieces = 1 + size % 3;
    FarHeapFailRequest(failRequest);
    int code = 0;
    try {
        code = LoadTableText(input.Text, input.Size, &request);
    } catch (const ProcessEnded& end) {
        if (!(end.Status == NoMemoryForDataStatus && failRequest != 0))
            TableCheckFailed("the load ended with an unexpected status");
        code = -1;
    }
    FarHeapFailRequest(0);
    if (code != 0 && code != UsageStatus && code != BadPointCountStatus && code != -1)
        TableCheckFailed("the load returned an unexpected code");
    if (code == 0) {
        if (const char* failure = CheckLoadedTable())
            TableCheckFailed(failure);
        // Drawn once in the format the first byte of the table chooses, the grid on for odd ones.
        uint8_t choice = input.Size > 0 ? static_cast<uint8_t>(input.Text[0]) : 0;
        ResetViewerState();
        ViewerState.Format = static_cast<uint8_t>(choice % 3);
        ViewerState.GridOn = static_cast<uint8_t>((choice / 3) % 2);
        InitSEGraphics("", 0, 0);
        RedrawScreen();
        // The reduced drawing of each series at the view just drawn.
        for (int16_t s = 0; s < DataSet.SeriesCount; ++s) {
            const char* failure = LongTableHeld()
                                      ? CheckReducedPoints(LongTable.X, LongTable.Values[s], LongTable.RowCount)
                                      : CheckReducedPoints(DataSet.XValues, DataSet.SeriesTable[s].Values,
                                                           size_t(DataSet.PointCount));
            if (failure)
                TableCheckFailed(failure);
        }
        ShutdownGraphics();
        const uint8_t* operations;
        size_t count;
        FindOperationBytes(data, size, &operations, &count);
        if (const char* failure = ApplyBoundOperations(operations, count))
            TableCheckFailed(failure);
        ReleaseDataSet();
        ReleaseLongTable();
    } else if (DataSet.XValues != nullptr || DataSet.PointCount != 0) {
        TableCheckFailed("a refused table left a data set");
    }
    if (FarHeapBlocksInUse() != 0)
        TableCheckFailed("far-heap blocks left in use");
    ReleaseLongTable();
    if (BigHeapBytesInUse() != 0)
        TableCheckFailed("big arrays left in use");
    return 0;
}
