// Fuzz target of the data file reader: any bytes are loaded as a data file,
// then the data set and the view range are checked, a few hundred bound
// operations taken from the same bytes are applied with the view range
// checked after each, and at the end nothing may be left allocated. The same
// bytes are read as lines and values against the stream's line read and the
// number grammar's own scan. Rests on the invariants of
// fuzz/loader_invariants.h and fuzz/reading_invariants.h and the fuzz build's
// process ending, which returns a refused file here as an exception.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include "app/app.h"
#include "fuzz/fuzz_exit.h"
#include "fuzz/loader_invariants.h"
#include "fuzz/reading_invariants.h"
#include "platform/far_heap.h"
#include "platform/process.h"
#include "platform/text_file.h"

// ---- Operations ---------------------------------------------------------

// Ends the run at once with what was found wrong.
[[noreturn]] static void LoaderCheckFailed(const char* what) {
    std::fprintf(stderr, "loader check failed: %s\n", what);
    std::fprintf(stderr, "points %d, series %d; view X %.9g..%.9g of %.9g..%.9g, Y %.9g..%.9g of %.9g..%.9g\n",
                 DataSet.PointCount, DataSet.SeriesCount, ViewRange.ViewXMin, ViewRange.ViewXMax,
                 ViewRange.FullXMin, ViewRange.FullXMax, ViewRange.ViewYMin, ViewRange.ViewYMax,
                 ViewRange.FullYMin, ViewRange.FullYMax);
    std::abort();
}

// The loader's messages would fill the fuzzer's output; they go nowhere.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    if (!std::freopen("/dev/null", "w", stdout))
        std::abort();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    if (const char* failure = CompareLineReads(bytes))
        LoaderCheckFailed(failure);
    if (const char* failure = CompareLineReads(bytes, 37))
        LoaderCheckFailed(failure);
    if (const char* failure = CompareNumberReadsOfLines(data, size))
        LoaderCheckFailed(failure);
    long failRequest = FailRequestOf(data, size);
    TextFile file;
    if (!OpenTextBuffer(&file, data, size))
        LoaderCheckFailed("the buffer cannot be opened");
    FarHeapFailRequest(failRequest);
    bool loaded = true;
    try {
        LoadDataFile(&file);
    } catch (const ProcessEnded& end) {
        loaded = false;
        if (end.Status != BadPointCountStatus && !(end.Status == NoMemoryForDataStatus && failRequest != 0))
            LoaderCheckFailed("the load ended with an unexpected status");
    }
    FarHeapFailRequest(0);
    if (file.Stream)
        LoaderCheckFailed("the file was left open");
    if (loaded) {
        if (const char* failure = CheckLoadedDataSet())
            LoaderCheckFailed(failure);
        const uint8_t* operations;
        size_t count;
        FindOperationBytes(data, size, &operations, &count);
        if (const char* failure = ApplyBoundOperations(operations, count))
            LoaderCheckFailed(failure);
        ReleaseDataSet();
    }
    if (FarHeapBlocksInUse() != 0)
        LoaderCheckFailed("far-heap blocks left in use");
    return 0;
}
