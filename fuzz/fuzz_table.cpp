// Fuzz target of the table reader: any bytes are a request line and a table
// (see fuzz/table_invariants.h); a table that loads is checked, drawn on the
// headless screen in the format its bytes choose, moved by the bound
// operations its bytes give with the view range checked after each, and at
// the end nothing may be left allocated.
// Rests on the table invariants, the scaffolding of fuzz/fuzz_scaffold.h, the
// headless screen and the fuzz build's process ending, which returns running
// out of memory here as an exception.
#include <cstdint>
#include "app/app.h"
#include "longdata/big_arrays.h"
#include "longdata/long_table.h"
#include "input/table_reader.h"
#include "fuzz/fuzz_exit.h"
#include "fuzz/fuzz_scaffold.h"
#include "fuzz/table_invariants.h"
#include "platform/far_heap.h"
#include "platform/process.h"

// ---- Operations ---------------------------------------------------------

// The reader's messages and reports would fill the fuzzer's output; they go nowhere.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    SendOutputNowhere(true);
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
            FuzzCheckFailed("table", "the load ended with an unexpected status");
        code = -1;
    }
    FarHeapFailRequest(0);
    if (code == NoMemoryForDataStatus && failRequest != 0)
        code = -1;  // the memory refused: answered as the loader ends without it
    if (code != 0 && code != UsageStatus && code != BadPointCountStatus && code != -1)
        FuzzCheckFailed("table", "the load returned an unexpected code");
    if (code == 0) {
        if (const char* failure = CheckLoadedTableInput(data, size, input))
            FuzzCheckFailed("table", failure);
        ReleaseDataSet();
        ReleaseLongTable();
    } else if (DataSet.XValues != nullptr || DataSet.PointCount != 0) {
        FuzzCheckFailed("table", "a refused table left a data set");
    }
    if (FarHeapBlocksInUse() != 0)
        FuzzCheckFailed("table", "far-heap blocks left in use");
    ReleaseLongTable();
    if (BigHeapBytesInUse() != 0)
        FuzzCheckFailed("table", "big arrays left in use");
    return 0;
}
