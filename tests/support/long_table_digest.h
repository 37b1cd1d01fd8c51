// A digest of the long table's rows for tests that compare two loads: the
// bits of every X and every value, hashed in order. Header only, for the
// tests of the long table. Rests on the long table (longdata/long_table.h).
#pragma once
#include <cstdint>
#include <cstring>
#include "longdata/long_table.h"

// ---- Operations ---------------------------------------------------------

// FNV-1a over the bits of every X, then every series' values, of the rows the long table holds.
inline uint64_t LongTableRowsHash() {
    uint64_t hash = 1469598103934665603ull;
    auto take = [&hash](const float* values, size_t count) {
        for (size_t i = 0; i < count; ++i) {
            uint32_t bits = 0;
            std::memcpy(&bits, &values[i], sizeof bits);
            hash = (hash ^ bits) * 1099511628211ull;
        }
    };
    take(LongTable.X, LongTable.RowCount);
    for (int16_t s = 0; s < LongTable.SeriesCount; ++s)
        take(LongTable.Values[s], LongTable.RowCount);
    return hash;
}
