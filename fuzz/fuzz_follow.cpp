// Fuzz target of following a table by appending: any bytes are a request
// line and a table (see fuzz/table_invariants.h), the table taken in chunks
// whose length its size chooses, as --follow takes a growing text: the first
// text that loads is loaded whole, then only the complete lines after it are
// appended, or the text is loaded whole again when they cannot be, the last
// good text shown when it does not load. After every chunk the data set and
// the long table must be those of a fresh load of the text shown, and at the
// end nothing may be left allocated.
// Rests on the table reader and its appending, the long table, the table
// invariants and the fuzz build's process ending.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>
#include "app/app.h"
#include "app/big_arrays.h"
#include "app/long_table.h"
#include "app/table_reader.h"
#include "fuzz/fuzz_exit.h"
#include "fuzz/table_invariants.h"
#include "platform/far_heap.h"

// ---- Constants ----------------------------------------------------------

constexpr size_t ChunkChoices = 61;  // chunk lengths 1 to 61 bytes, chosen by the input's size

// ---- Records ------------------------------------------------------------

// What a load leaves: the data set's and the long table's values as bits, and the full scale.
struct LoadedBits {
    std::vector<uint32_t> Values;  // point count, series count, then every array, as bits
};

// ---- Operations ---------------------------------------------------------

// Ends the run at once with what was found wrong.
[[noreturn]] static void FollowCheckFailed(const char* what, size_t at) {
    dprintf(2, "follow check failed after %zu bytes: %s\n", at, what);
    std::abort();
}

// The reader's reports would fill the fuzzer's output; they go nowhere.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    if (!std::freopen("/dev/null", "w", stdout))
        std::abort();
    FILE* nowhere = std::fopen("/dev/null", "w");
    if (!nowhere)
        std::abort();
    stderr = nowhere;
    return 0;
}

// Appends the bits of count floats.
static void AddBits(std::vector<uint32_t>* bits, const float* values, size_t count) {
    for (size_t i = 0; i < count; ++i) {
        uint32_t word;
        std::memcpy(&word, &values[i], sizeof word);
        bits->push_back(word);
    }
}

// The data set and the long table as they are now.
static LoadedBits TakeLoaded() {
    LoadedBits loaded;
    std::vector<uint32_t>& bits = loaded.Values;
    bits.push_back(uint32_t(DataSet.PointCount));
    bits.push_back(uint32_t(DataSet.SeriesCount));
    AddBits(&bits, DataSet.XValues, size_t(DataSet.PointCount));
    for (int16_t s = 0; s < DataSet.SeriesCount; ++s)
        AddBits(&bits, DataSet.SeriesTable[s].Values, size_t(DataSet.PointCount));
    if (LongTableHeld()) {
        bits.push_back(uint32_t(LongTable.RowCount));
        bits.push_back(LongTable.XOrdered);
        AddBits(&bits, LongTable.X, LongTable.RowCount);
        for (int16_t s = 0; s < LongTable.SeriesCount; ++s) {
            AddBits(&bits, LongTable.Values[s], LongTable.RowCount);
            bits.push_back(uint32_t(LongTable.Pyramids[s].Count));
            bits.push_back(uint32_t(LongTable.Pyramids[s].GapCount));
        }
    }
    ComputeFullScale();
    AddBits(&bits, &ViewRange.FullXMin, 1);
    AddBits(&bits, &ViewRange.FullXMax, 1);
    AddBits(&bits, &ViewRange.FullYMin, 1);
    AddBits(&bits, &ViewRange.FullYMax, 1);
    return loaded;
}

// Loads text whole, quietly; true when the data set holds it.
static bool LoadWhole(const std::string& text, const TableRequest& request) {
    TableRequest quiet = request;
    quiet.Quiet = 1;
    return LoadTableText(text.data(), text.size(), &quiet) == 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    TableInput input = SplitTableInput(data, size);
    TableRequest request = TableRequestOf(input);
    request.LastRows = input.KeepNewest && input.Size > 0 ? 1 + size_t(uint8_t(input.Text[0]) % 40) : 0;
    const std::string text(input.Text, input.Size);
    const size_t chunk = 1 + size % ChunkChoices;
    std::vector<std::string> shownTexts;
    std::vector<LoadedBits> seen;
    std::string shown;     // the text the data set holds
    bool started = false;  // a text has loaded
    try {
        for (size_t at = 0; at < text.size();) {
            at = at + chunk < text.size() ? at + chunk : text.size();
            // Complete lines only, until the text has ended.
            std::string loadable = text.substr(0, at);
            if (at < text.size()) {
                const size_t feed = loadable.rfind('\n');
                loadable.resize(feed == std::string::npos ? 0 : feed + 1);
            }
            if (!started) {
                started = !loadable.empty() && LoadWhole(loadable, request);
                if (!started)
                    continue;
                shown = loadable;
            } else if (loadable.size() > shown.size()) {
                if (AppendTableLines(loadable.data() + shown.size(), loadable.size() - shown.size()) == TableAppended)
                    shown = loadable;
                else if (LoadWhole(loadable, request))
                    shown = loadable;
                else if (!LoadWhole(shown, request))
                    FollowCheckFailed("the text shown before no longer loads", at);
            }
            shownTexts.push_back(shown);
            seen.push_back(TakeLoaded());
        }
        for (size_t k = 0; k < seen.size(); ++k) {
            if (!LoadWhole(shownTexts[k], request))
                FollowCheckFailed("a text that loaded no longer loads", shownTexts[k].size());
            if (TakeLoaded().Values != seen[k].Values)
                FollowCheckFailed("appending left another data set than a fresh load", shownTexts[k].size());
        }
    } catch (const ProcessEnded&) {
        // Out of memory only; the fuzz build returns it here.
    }
    ReleaseDataSet();
    ReleaseLongTable();
    if (FarHeapBlocksInUse() != 0)
        FollowCheckFailed("far-heap blocks left in use", size);
    if (BigHeapBytesInUse() != 0)
        FollowCheckFailed("big arrays left in use", size);
    return 0;
}
