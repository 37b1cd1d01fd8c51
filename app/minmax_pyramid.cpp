// The min/max pyramid: its levels built pairwise from 32-point blocks, each
// block holding where its extremes stand, the lowest and highest point of a
// run found from the blocks that tile it, and the gap bits walked to the next gap;
// a pyramid extended over points appended, with room laid out ahead. Rests on the big arrays.
#include "app/minmax_pyramid.h"
#include <bit>
#include <cmath>
#include <cstring>
#include "app/big_arrays.h"

// ---- Constants ----------------------------------------------------------

constexpr int GapWordShift = 6;  // 64 level-0 blocks a gap word

// ---- Operations ---------------------------------------------------------

static bool IsNaN(float value) { return value != value; }

// The smaller of two values where a NaN counts as no value; NaN when both are.
static float LowerOf(float a, float b) {
    if (IsNaN(b))
        return a;
    if (IsNaN(a))
        return b;
    return b < a ? b : a;
}

// The larger of two values where a NaN counts as no value; NaN when both are.
static float HigherOf(float a, float b) {
    if (IsNaN(b))
        return a;
    if (IsNaN(a))
        return b;
    return b > a ? b : a;
}

// Words of gap bits for count points: one bit a level-0 block, the tail block included.
static size_t GapWordCount(size_t count) {
    const size_t blocks = (count + PyramidBaseBlock - 1) >> PyramidBaseShift;
    return (blocks + 63) >> GapWordShift;
}

bool BuildMinMaxPyramid(const float* values, size_t count, MinMaxPyramid* pyramid) {
    std::memset(pyramid, 0, sizeof *pyramid);
    pyramid->Count = count;
    size_t blocks = count >> PyramidBaseShift;
    size_t totalBlocks = 0;
    int levels = 0;
    while (blocks > 0 && levels < PyramidLevelsMax) {
        pyramid->BlockCount[levels++] = blocks;
        totalBlocks += blocks;
        blocks >>= 1;
    }
    const size_t words = GapWordCount(count);
    const size_t bytes = words * sizeof(uint64_t) + totalBlocks * sizeof(PyramidBlock);
    if (bytes > 0) {
        pyramid->Storage = BigAlloc(bytes);
        if (!pyramid->Storage) {
            std::memset(pyramid, 0, sizeof *pyramid);
            return false;
        }
        pyramid->StorageBytes = bytes;
    }
    pyramid->LevelCount = levels;
    pyramid->GapBlocks = static_cast<uint64_t*>(pyramid->Storage);
    PyramidBlock* next = reinterpret_cast<PyramidBlock*>(pyramid->GapBlocks + words);
    for (int k = 0; k < levels; ++k) {
        pyramid->Blocks[k] = next;
        next += pyramid->BlockCount[k];
    }
    if (words > 0)
        std::memset(pyramid->GapBlocks, 0, words * sizeof(uint64_t));

    // Level 0 and the gap bits from the points.
    for (size_t start = 0; start < count; start += PyramidBaseBlock) {
        const size_t block = start >> PyramidBaseShift;
        const size_t end = count - start < PyramidBaseBlock ? count : start + PyramidBaseBlock;
        PyramidBlock found = {NAN, NAN, 0, 0};
        size_t gaps = 0;
        for (size_t i = start; i < end; ++i) {
            const float v = values[i];
            if (IsNaN(v)) {
                ++gaps;
                continue;
            }
            if (IsNaN(found.Min) || v < found.Min) {
                found.Min = v;
                found.MinAt = uint32_t(i - start);
            }
            if (IsNaN(found.Max) || v > found.Max) {
                found.Max = v;
                found.MaxAt = uint32_t(i - start);
            }
        }
        if (gaps > 0) {
            pyramid->GapBlocks[block >> GapWordShift] |= uint64_t(1) << (block & 63);
            pyramid->GapCount += gaps;
        }
        if (block < pyramid->BlockCount[0])
            pyramid->Blocks[0][block] = found;
    }
    // Each higher level from pairs of the one below; on a tie the left child's point stands.
    for (int k = 1; k < levels; ++k) {
        const uint32_t childPoints = uint32_t(PyramidBaseBlock << (k - 1));
        for (size_t b = 0; b < pyramid->BlockCount[k]; ++b) {
            const PyramidBlock& left = pyramid->Blocks[k - 1][2 * b];
            const PyramidBlock& right = pyramid->Blocks[k - 1][2 * b + 1];
            PyramidBlock& parent = pyramid->Blocks[k][b];
            parent.Min = LowerOf(left.Min, right.Min);
            parent.MinAt = parent.Min == left.Min || IsNaN(right.Min) ? left.MinAt : childPoints + right.MinAt;
            parent.Max = HigherOf(left.Max, right.Max);
            parent.MaxAt = parent.Max == left.Max || IsNaN(right.Max) ? left.MaxAt : childPoints + right.MaxAt;
        }
    }
    return true;
}

void ReleaseMinMaxPyramid(MinMaxPyramid* pyramid) {
    BigFree(pyramid->Storage, pyramid->StorageBytes);
    std::memset(pyramid, 0, sizeof *pyramid);
}

// The lowest and highest found so far of a run: values and where they stand (NaN: none yet).
struct ExtremesFound {
    float Low, High;
    size_t LowAt, HighAt;
};

// Takes the point at index into the extremes found.
static inline void TakePoint(ExtremesFound* found, const float* values, size_t index) {
    const float v = values[index];
    if (IsNaN(v))
        return;
    if (IsNaN(found->Low) || v < found->Low) {
        found->Low = v;
        found->LowAt = index;
    }
    if (IsNaN(found->High) || v > found->High) {
        found->High = v;
        found->HighAt = index;
    }
}

// Takes block b of a level, whose first point is first, into the extremes found.
static inline void TakeBlock(ExtremesFound* found, const PyramidBlock& block, size_t first) {
    if (!IsNaN(block.Min) && (IsNaN(found->Low) || block.Min < found->Low)) {
        found->Low = block.Min;
        found->LowAt = first + block.MinAt;
    }
    if (!IsNaN(block.Max) && (IsNaN(found->High) || block.Max > found->High)) {
        found->High = block.Max;
        found->HighAt = first + block.MaxAt;
    }
}

// Indices of a smallest and a largest value among values[begin..end): the points at the two ragged
// ends one by one, and between them the whole blocks of the highest levels that tile the run.
void FindLowestAndHighest(const MinMaxPyramid& pyramid, const float* values, size_t begin, size_t end,
                          size_t* lowest, size_t* highest) {
    ExtremesFound found = {NAN, NAN, begin, begin};
    size_t i = begin, j = end;
    for (; i < j && (i & (PyramidBaseBlock - 1)) != 0; ++i)
        TakePoint(&found, values, i);
    while (j > i && (j & (PyramidBaseBlock - 1)) != 0)
        TakePoint(&found, values, --j);
    size_t bi = i >> PyramidBaseShift, bj = j >> PyramidBaseShift;
    for (int level = 0; bi < bj; ++level) {
        const PyramidBlock* blocks = pyramid.Blocks[level];
        const int shift = PyramidBaseShift + level;
        if (level == pyramid.LevelCount - 1) {
            // The top level: its blocks one by one.
            for (size_t b = bi; b < bj; ++b)
                TakeBlock(&found, blocks[b], b << shift);
            break;
        }
        if (bi & 1) {
            TakeBlock(&found, blocks[bi], bi << shift);
            ++bi;
        }
        if (bj & 1) {
            --bj;
            TakeBlock(&found, blocks[bj], bj << shift);
        }
        bi >>= 1;
        bj >>= 1;
    }
    *lowest = found.LowAt;
    *highest = found.HighAt;
}

// Asks the memory for the points around boundary and the blocks next to it on the lower levels,
// which FindLowestAndHighest reads for a run that starts or ends there.
void PrefetchBoundary(const MinMaxPyramid& pyramid, const float* values, size_t boundary) {
    constexpr int PrefetchLevels = 6;  // higher levels are few enough to stay in the cache
    const size_t base = boundary & ~(PyramidBaseBlock - 1);
    if (base < pyramid.Count) {
        __builtin_prefetch(values + base);
        __builtin_prefetch(values + base + PyramidBaseBlock / 2);
    }
    for (int level = 0; level < pyramid.LevelCount && level < PrefetchLevels; ++level) {
        const size_t b = boundary >> (PyramidBaseShift + level);
        if (b < pyramid.BlockCount[level])
            __builtin_prefetch(pyramid.Blocks[level] + b);
        if (b > 0 && b - 1 < pyramid.BlockCount[level])
            __builtin_prefetch(pyramid.Blocks[level] + b - 1);
    }
}

// Index of the first gap in values[from..limit), or limit when there is none: the gap bits
// skip 64 blocks a word, and only a block whose bit is set is looked at point by point.
size_t FindNextGap(const MinMaxPyramid& pyramid, const float* values, size_t from, size_t limit) {
    if (pyramid.GapCount == 0)
        return limit;
    const size_t words = GapWordCount(pyramid.Count);
    size_t i = from;
    while (i < limit) {
        const size_t block = i >> PyramidBaseShift;
        size_t word = block >> GapWordShift;
        uint64_t bits = pyramid.GapBlocks[word] & (~uint64_t(0) << (block & 63));
        while (bits == 0) {
            ++word;
            if (word >= words || (word << (GapWordShift + PyramidBaseShift)) >= limit)
                return limit;
            bits = pyramid.GapBlocks[word];
        }
        const size_t found = (word << GapWordShift) + size_t(std::countr_zero(bits));
        const size_t blockStart = found << PyramidBaseShift;
        size_t k = blockStart > i ? blockStart : i;
        const size_t blockEnd = limit - blockStart < PyramidBaseBlock ? limit : blockStart + PyramidBaseBlock;
        if (k >= limit)
            return limit;
        for (; k < blockEnd; ++k) {
            if (IsNaN(values[k]))
                return k;
        }
        i = blockEnd;
    }
    return limit;
}

// Index of the first value that is no gap in values[from..limit), or limit when there is none:
// a whole level-0 block of gaps is passed in one step.
size_t FindNextValue(const MinMaxPyramid& pyramid, const float* values, size_t from, size_t limit) {
    size_t i = from;
    while (i < limit) {
        if (!IsNaN(values[i]))
            return i;
        const size_t block = i >> PyramidBaseShift;
        if ((i & (PyramidBaseBlock - 1)) == 0 && block < pyramid.BlockCount[0] && IsNaN(pyramid.Blocks[0][block].Min))
            i += PyramidBaseBlock;
        else
            ++i;
    }
    return limit;
}

bool ExtendMinMaxPyramid(const float* values, size_t count, MinMaxPyramid* pyramid) {
    const size_t old = pyramid->Count;
    if (old == 0 || count < old) {
        ReleaseMinMaxPyramid(pyramid);
        return BuildMinMaxPyramid(values, count, pyramid);
    }
    size_t blocks[PyramidLevelsMax] = {};
    int levels = 0;
    for (size_t b = count >> PyramidBaseShift; b > 0 && levels < PyramidLevelsMax; b >>= 1)
        blocks[levels++] = b;
    // Room: the gap words before level 0, and each level up to the next one or the storage's end.
    char* end = static_cast<char*>(pyramid->Storage) + pyramid->StorageBytes;
    bool room = reinterpret_cast<char*>(pyramid->Blocks[0] ? pyramid->Blocks[0] : reinterpret_cast<PyramidBlock*>(end)) -
                    reinterpret_cast<char*>(pyramid->GapBlocks) >= ptrdiff_t(GapWordCount(count) * sizeof(uint64_t));
    for (int k = 0; k < levels && room; ++k) {
        char* next = k + 1 < PyramidLevelsMax && pyramid->Blocks[k + 1] ? reinterpret_cast<char*>(pyramid->Blocks[k + 1]) : end;
        room = pyramid->Blocks[k] && next - reinterpret_cast<char*>(pyramid->Blocks[k]) >= ptrdiff_t(blocks[k] * sizeof(PyramidBlock));
    }
    if (!room) {
        // Laid out again for half as many points again, every level there placed, the blocks held kept.
        const size_t capacity = count + count / 2;
        const size_t words = GapWordCount(capacity);
        size_t bytes = words * sizeof(uint64_t);
        int placed = 0;
        for (size_t b = capacity >> PyramidBaseShift; b > 0 && placed < PyramidLevelsMax; b >>= 1, ++placed)
            bytes += b * sizeof(PyramidBlock);
        void* storage = BigAlloc(bytes);
        if (!storage) {
            ReleaseMinMaxPyramid(pyramid);
            return false;
        }
        uint64_t* gaps = static_cast<uint64_t*>(storage);
        std::memset(gaps, 0, words * sizeof(uint64_t));
        std::memcpy(gaps, pyramid->GapBlocks, GapWordCount(old) * sizeof(uint64_t));
        PyramidBlock* next = reinterpret_cast<PyramidBlock*>(gaps + words);
        for (int k = 0; k < placed; ++k) {
            if (k < pyramid->LevelCount)
                std::memcpy(next, pyramid->Blocks[k], pyramid->BlockCount[k] * sizeof(PyramidBlock));
            pyramid->Blocks[k] = next;
            next += capacity >> (PyramidBaseShift + k);
        }
        BigFree(pyramid->Storage, pyramid->StorageBytes);
        pyramid->Storage = storage;
        pyramid->StorageBytes = bytes;
        pyramid->GapBlocks = gaps;
    }
    // The gap bits of the new points, and level 0 from the block the old points ended in.
    for (size_t i = old; i < count; ++i) {
        if (IsNaN(values[i])) {
            pyramid->GapBlocks[i >> (PyramidBaseShift + GapWordShift)] |= uint64_t(1) << ((i >> PyramidBaseShift) & 63);
            ++pyramid->GapCount;
        }
    }
    for (size_t b = old >> PyramidBaseShift; b < blocks[0]; ++b) {
        PyramidBlock found = {NAN, NAN, 0, 0};
        for (size_t i = b << PyramidBaseShift, first = i; i < first + PyramidBaseBlock; ++i) {
            const float v = values[i];
            if (IsNaN(v))
                continue;
            if (IsNaN(found.Min) || v < found.Min) {
                found.Min = v;
                found.MinAt = uint32_t(i - first);
            }
            if (IsNaN(found.Max) || v > found.Max) {
                found.Max = v;
                found.MaxAt = uint32_t(i - first);
            }
        }
        pyramid->Blocks[0][b] = found;
    }
    // Each higher level's new blocks from pairs of the one below, as BuildMinMaxPyramid pairs them.
    for (int k = 1; k < levels; ++k) {
        const uint32_t childPoints = uint32_t(PyramidBaseBlock << (k - 1));
        for (size_t b = old >> (PyramidBaseShift + k); b < blocks[k]; ++b) {
            const PyramidBlock& left = pyramid->Blocks[k - 1][2 * b];
            const PyramidBlock& right = pyramid->Blocks[k - 1][2 * b + 1];
            PyramidBlock& parent = pyramid->Blocks[k][b];
            parent.Min = LowerOf(left.Min, right.Min);
            parent.MinAt = parent.Min == left.Min || IsNaN(right.Min) ? left.MinAt : childPoints + right.MinAt;
            parent.Max = HigherOf(left.Max, right.Max);
            parent.MaxAt = parent.Max == left.Max || IsNaN(right.Max) ? left.MaxAt : childPoints + right.MaxAt;
        }
    }
    for (int k = 0; k < PyramidLevelsMax; ++k)
        pyramid->BlockCount[k] = k < levels ? blocks[k] : 0;
    pyramid->LevelCount = levels;
    pyramid->Count = count;
    return true;
}
