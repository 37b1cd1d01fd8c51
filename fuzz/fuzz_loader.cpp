// Fuzz target of the data file reader: any bytes are loaded as a data file,
// then the data set and the view range are checked, a few hundred bound
// operations taken from the same bytes are applied with the view range
// checked after each, and at the end nothing may be left allocated. The same
// bytes are read as lines and values against the stream's line read and the
// number grammar's own scan. Rests on the invariants of fuzz/loader_invariants.h
// and fuzz/reading_invariants.h, the scaffolding of fuzz/fuzz_scaffold.h and the
// fuzz build's process ending, which returns a refused file here as an exception.
#include <cstdint>
#include <string>
#include "app/app.h"
#include "fuzz/fuzz_exit.h"
#include "fuzz/fuzz_scaffold.h"
#include "fuzz/loader_invariants.h"
#include "fuzz/reading_invariants.h"
#include "platform/far_heap.h"
#include "platform/process.h"
#include "platform/text_file.h"

// ---- Operations ---------------------------------------------------------

// The loader's messages would fill the fuzzer's output; they go nowhere.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    SendOutputNowhere(false);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    if (const char* failure = CompareLineReads(bytes))
        FuzzCheckFailed("loader", failure);
    if (const char* failure = CompareLineReads(bytes, 37))
        FuzzCheckFailed("loader", failure);
    if (const char* failure = CompareNumberReadsOfLines(data, size))
        FuzzCheckFailed("loader", failure);
    long failRequest = FailRequestOf(data, size);
    TextFile file;
    if (!OpenTextBuffer(&file, data, size))
        FuzzCheckFailed("loader", "the buffer cannot be opened");
    FarHeapFailRequest(failRequest);
    bool loaded = true;
    try {
        LoadDataFile(&file);
    } catch (const ProcessEnded& end) {
        loaded = false;
        if (end.Status != BadPointCountStatus && !(end.Status == NoMemoryForDataStatus && failRequest != 0))
            FuzzCheckFailed("loader", "the load ended with an unexpected status");
    }
    FarHeapFailRequest(0);
    if (file.Stream)
        FuzzCheckFailed("loader", "the file was left open");
    if (loaded) {
        if (const char* failure = CheckLoadedInput(data, size))
            FuzzCheckFailed("loader", failure);
        ReleaseDataSet();
    }
    if (FarHeapBlocksInUse() != 0)
        FuzzCheckFailed("loader", "far-heap blocks left in use");
    return 0;
}
