// What must hold when a table is followed by appending: shared by the follow
// fuzzer (fuzz/fuzz_follow.cpp) and the follow corpus test (tests/app/). An
// input is a request line and a table (fuzz/table_invariants.h), the table
// taken in chunks whose length the input's size chooses, as --follow takes a
// growing text: the first text that loads is loaded whole, then only the
// complete lines after it are appended, or the text is loaded whole again
// when they cannot be, the last good text shown when it does not load. After
// every chunk the data set and the long table must be those of a fresh load
// of the text shown.
// Rests on the table reader and its appending, the long table and the table
// invariants.
#pragma once
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>
#include "app/app.h"
#include "longdata/long_table.h"
#include "input/table_reader.h"
#include "fuzz/table_invariants.h"

// ---- Constants ----------------------------------------------------------

constexpr size_t FollowChunkChoices = 61;  // chunk lengths 1 to 61 bytes, chosen by the input's size

// ---- Operations ---------------------------------------------------------

// Appends the bits of count floats.
inline void AddFloatBits(std::vector<uint32_t>* bits, const float* values, size_t count) {
    for (size_t i = 0; i < count; ++i) {
        uint32_t word;
        std::memcpy(&word, &values[i], sizeof word);
        bits->push_back(word);
    }
}

// The data set, the long table and the full scale as they are now, as bits.
inline std::vector<uint32_t> LoadedTableBits() {
    std::vector<uint32_t> bits = {uint32_t(DataSet.PointCount), uint32_t(DataSet.SeriesCount)};
    AddFloatBits(&bits, DataSet.XValues, size_t(DataSet.PointCount));
    for (int16_t s = 0; s < DataSet.SeriesCount; ++s)
        AddFloatBits(&bits, DataSet.SeriesTable[s].Values, size_t(DataSet.PointCount));
    if (LongTableHeld()) {
        bits.push_back(uint32_t(LongTable.RowCount));
        bits.push_back(LongTable.XOrdered);
        AddFloatBits(&bits, LongTable.X, LongTable.RowCount);
        for (int16_t s = 0; s < LongTable.SeriesCount; ++s) {
            AddFloatBits(&bits, LongTable.Values[s], LongTable.RowCount);
            bits.push_back(uint32_t(LongTable.Pyramids[s].Count));
            bits.push_back(uint32_t(LongTable.Pyramids[s].GapCount));
        }
    }
    ComputeFullScale();
    AddFloatBits(&bits, &ViewRange.FullXMin, 1);
    AddFloatBits(&bits, &ViewRange.FullXMax, 1);
    AddFloatBits(&bits, &ViewRange.FullYMin, 1);
    AddFloatBits(&bits, &ViewRange.FullYMax, 1);
    return bits;
}

// Loads text whole, quietly; true when the data set holds it.
inline bool LoadTableWhole(const std::string& text, const TableRequest& request) {
    TableRequest quiet = request;
    quiet.Quiet = 1;
    return LoadTableText(text.data(), text.size(), &quiet) == 0;
}

// Follows the input's table in chunks as described above; null when every state was that of a fresh
// load of the text shown, otherwise what is wrong. The data set and the long table are left loaded.
inline const char* CheckFollowedInChunks(const uint8_t* data, size_t size) {
    TableInput input = SplitTableInput(data, size);
    TableRequest request = TableRequestOf(input);
    request.KeepNewest = 1;  // as --follow reads it
    request.LastRows = input.KeepNewest && input.Size > 0 ? 1 + size_t(uint8_t(input.Text[0]) % 40) : 0;
    const std::string text(input.Text, input.Size);
    const size_t chunk = 1 + size % FollowChunkChoices;
    std::vector<std::string> shownTexts;
    std::vector<std::vector<uint32_t>> seen;
    std::string shown;     // the text the data set holds
    bool started = false;  // a text has loaded
    for (size_t at = 0; at < text.size();) {
        at = at + chunk < text.size() ? at + chunk : text.size();
        // Complete lines only, until the text has ended.
        std::string loadable = text.substr(0, at);
        if (at < text.size()) {
            const size_t feed = loadable.rfind('\n');
            loadable.resize(feed == std::string::npos ? 0 : feed + 1);
        }
        if (!started) {
            started = !loadable.empty() && LoadTableWhole(loadable, request);
            if (!started)
                continue;
            shown = loadable;
        } else if (loadable.size() > shown.size()) {
            if (AppendTableLines(loadable.data() + shown.size(), loadable.size() - shown.size()) == TableAppended)
                shown = loadable;
            else if (LoadTableWhole(loadable, request))
                shown = loadable;
            else if (!LoadTableWhole(shown, request))
                return "the text shown before no longer loads";
        }
        shownTexts.push_back(shown);
        seen.push_back(LoadedTableBits());
    }
    for (size_t k = 0; k < seen.size(); ++k) {
        if (!LoadTableWhole(shownTexts[k], request))
            return "a text that loaded no longer loads";
        if (LoadedTableBits() != seen[k])
            return "appending left another data set than a fresh load";
    }
    return nullptr;
}
