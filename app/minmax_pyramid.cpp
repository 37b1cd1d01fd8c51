// The min/max pyramid: its levels built pairwise from 32-point blocks, the
// lowest and highest point of a run found from the blocks that tile it, and
// the gap bits walked to the next gap. Rests on the big arrays.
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

// Builds the pyramid of the count values; false when its memory cannot be had (the pyramid is then empty).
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
    const size_t bytes = words * sizeof(uint64_t) + 2 * totalBlocks * sizeof(float);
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
    float* next = reinterpret_cast<float*>(pyramid->GapBlocks + words);
    for (int k = 0; k < levels; ++k) {
        pyramid->Min[k] = next;
        next += pyramid->BlockCount[k];
        pyramid->Max[k] = next;
        next += pyramid->BlockCount[k];
    }
    if (words > 0)
        std::memset(pyramid->GapBlocks, 0, words * sizeof(uint64_t));

    // Level 0 and the gap bits from the points.
    for (size_t start = 0; start < count; start += PyramidBaseBlock) {
        const size_t block = start >> PyramidBaseShift;
        const size_t end = count - start < PyramidBaseBlock ? count : start + PyramidBaseBlock;
        float lowest = NAN, highest = NAN;
        size_t gaps = 0;
        for (size_t i = start; i < end; ++i) {
            const float v = values[i];
            if (IsNaN(v)) {
                ++gaps;
                continue;
            }
            lowest = LowerOf(lowest, v);
            highest = HigherOf(highest, v);
        }
        if (gaps > 0) {
            pyramid->GapBlocks[block >> GapWordShift] |= uint64_t(1) << (block & 63);
            pyramid->GapCount += gaps;
        }
        if (block < pyramid->BlockCount[0]) {
            pyramid->Min[0][block] = lowest;
            pyramid->Max[0][block] = highest;
        }
    }
    // Each higher level from pairs of the one below.
    for (int k = 1; k < levels; ++k) {
        for (size_t b = 0; b < pyramid->BlockCount[k]; ++b) {
            pyramid->Min[k][b] = LowerOf(pyramid->Min[k - 1][2 * b], pyramid->Min[k - 1][2 * b + 1]);
            pyramid->Max[k][b] = HigherOf(pyramid->Max[k - 1][2 * b], pyramid->Max[k - 1][2 * b + 1]);
        }
    }
    return true;
}

// Releases the pyramid's memory and empties it.
void ReleaseMinMaxPyramid(MinMaxPyramid* pyramid) {
    BigFree(pyramid->Storage, pyramid->StorageBytes);
    std::memset(pyramid, 0, sizeof *pyramid);
}

// True when candidate is a value and beats best (NaN: none yet), the larger when Highest, else the smaller.
template <bool Highest>
static inline bool Beats(float candidate, float best) {
    if (IsNaN(candidate))
        return false;
    if (IsNaN(best))
        return true;
    return Highest ? candidate > best : candidate < best;
}

// Index of an extreme value of values[begin..end): the points at the two ragged ends one by one,
// the whole blocks between them from the highest level that tiles them, then down the block that won.
template <bool Highest>
static size_t FindExtremePoint(const MinMaxPyramid& pyramid, const float* values, size_t begin, size_t end) {
    float* const* levels = Highest ? pyramid.Max : pyramid.Min;
    float best = NAN;
    int bestLevel = -1;     // level of the winning block, -1 for a single point
    size_t bestIndex = begin;  // the winning point, or the winning block's index at its level
    size_t i = begin, j = end;
    for (; i < j && (i & (PyramidBaseBlock - 1)) != 0; ++i) {
        if (Beats<Highest>(values[i], best)) {
            best = values[i];
            bestLevel = -1;
            bestIndex = i;
        }
    }
    while (j > i && (j & (PyramidBaseBlock - 1)) != 0) {
        --j;
        if (Beats<Highest>(values[j], best)) {
            best = values[j];
            bestLevel = -1;
            bestIndex = j;
        }
    }
    size_t bi = i >> PyramidBaseShift, bj = j >> PyramidBaseShift;
    for (int level = 0; bi < bj; ++level) {
        if (bi & 1) {
            if (Beats<Highest>(levels[level][bi], best)) {
                best = levels[level][bi];
                bestLevel = level;
                bestIndex = bi;
            }
            ++bi;
        }
        if (bj & 1) {
            --bj;
            if (Beats<Highest>(levels[level][bj], best)) {
                best = levels[level][bj];
                bestLevel = level;
                bestIndex = bj;
            }
        }
        bi >>= 1;
        bj >>= 1;
    }
    if (bestLevel < 0)
        return bestIndex;
    // Down the winning block: the child that holds its value, to a level-0 block, then its point.
    size_t block = bestIndex;
    for (int level = bestLevel; level > 0; --level)
        block = levels[level - 1][2 * block] == best ? 2 * block : 2 * block + 1;
    const size_t first = block << PyramidBaseShift;
    for (size_t k = first; k < first + PyramidBaseBlock; ++k) {
        if (values[k] == best)
            return k;
    }
    return first;  // not reached: the block's value is one of its points
}

// Index of a smallest value among values[begin..end), which holds no gap; begin < end.
size_t FindLowestPoint(const MinMaxPyramid& pyramid, const float* values, size_t begin, size_t end) {
    return FindExtremePoint<false>(pyramid, values, begin, end);
}

// Index of a largest value among values[begin..end), which holds no gap; begin < end.
size_t FindHighestPoint(const MinMaxPyramid& pyramid, const float* values, size_t begin, size_t end) {
    return FindExtremePoint<true>(pyramid, values, begin, end);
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
        if ((i & (PyramidBaseBlock - 1)) == 0 && block < pyramid.BlockCount[0] && IsNaN(pyramid.Min[0][block]))
            i += PyramidBaseBlock;
        else
            ++i;
    }
    return limit;
}
