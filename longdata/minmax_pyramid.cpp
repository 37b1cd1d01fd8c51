// The min/max pyramid: its levels built eight blocks at a time from 32-point
// blocks, the lower ones span by span (spans that threads may share out),
// ranges and places in arrays of their own with each level's ranges on
// cache-line bounds, the lowest and highest point of a run found from the
// blocks that tile it, and the gap bits walked to the next gap; a pyramid
// extended over points appended, with room laid out ahead, and slid past its
// oldest points. A slid pyramid's queries count from its block 0 inside and
// from its first point answered for outside. Rests on the big arrays.
#include "longdata/minmax_pyramid.h"
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstring>
#include "longdata/big_arrays.h"

// ---- Constants ----------------------------------------------------------

constexpr int GapWordShift = 6;   // 64 level-0 blocks a gap word
constexpr size_t CacheLine = 64;  // bytes of a cache line: eight ranges

// ---- Operations ---------------------------------------------------------

static bool IsNaN(float value) { return value != value; }

// Bytes rounded up to a whole number of cache lines.
static size_t WholeLines(size_t bytes) { return (bytes + CacheLine - 1) & ~(CacheLine - 1); }

// Words of gap bits for count points: one bit a level-0 block, the tail block included.
static size_t GapWordCount(size_t count) {
    const size_t blocks = (count + PyramidBaseBlock - 1) >> PyramidBaseShift;
    return (blocks + 63) >> GapWordShift;
}

bool LayOutMinMaxPyramid(size_t count, MinMaxPyramid* pyramid) {
    std::memset(pyramid, 0, sizeof *pyramid);
    pyramid->Count = count;
    size_t blocks = count >> PyramidBaseShift;
    int levels = 0;
    while (blocks > 0 && levels < PyramidLevelsMax) {
        pyramid->BlockCount[levels++] = blocks;
        blocks >>= PyramidFanShift;
    }
    // The ranges first, each level on a line of its own; then the places and the gap bits.
    size_t rangeBytes = 0, placeBytes = 0;
    for (int k = 0; k < levels; ++k) {
        const size_t bytes = pyramid->BlockCount[k] * sizeof(PyramidRange);
        rangeBytes += k + 1 < levels ? WholeLines(bytes) : bytes;
        placeBytes += pyramid->BlockCount[k] * sizeof(PyramidPlaces);
    }
    const size_t words = GapWordCount(count);
    // Room to move the ranges onto the start of a line: the heap aligns blocks to max_align_t.
    const size_t slack = levels > 0 ? CacheLine - alignof(std::max_align_t) : 0;
    const size_t bytes = slack + rangeBytes + placeBytes + words * sizeof(uint64_t);
    if (bytes > 0) {
        pyramid->Storage = BigAlloc(bytes);
        if (!pyramid->Storage) {
            std::memset(pyramid, 0, sizeof *pyramid);
            return false;
        }
        pyramid->StorageBytes = bytes;
    }
    pyramid->LevelCount = levels;
    uintptr_t next = reinterpret_cast<uintptr_t>(pyramid->Storage);
    if (levels > 0)
        next = (next + CacheLine - 1) & ~uintptr_t(CacheLine - 1);
    for (int k = 0; k < levels; ++k) {
        pyramid->Ranges[k] = reinterpret_cast<PyramidRange*>(next);
        const size_t bytes = pyramid->BlockCount[k] * sizeof(PyramidRange);
        next += k + 1 < levels ? WholeLines(bytes) : bytes;
    }
    for (int k = 0; k < levels; ++k) {
        pyramid->Places[k] = reinterpret_cast<PyramidPlaces*>(next);
        next += pyramid->BlockCount[k] * sizeof(PyramidPlaces);
    }
    pyramid->GapBlocks = reinterpret_cast<uint64_t*>(next);
    return true;
}

size_t MinMaxPyramidSpans(size_t count) { return (count + PyramidSpanPoints - 1) / PyramidSpanPoints; }

// Builds blocks from..to-1 of level k (1 or above) from eight blocks of the one below each; on a tie the
// leftmost child's point stands.
static void BuildLevelBlocks(MinMaxPyramid* pyramid, int k, size_t from, size_t to) {
    const uint32_t childPoints = uint32_t(PyramidBaseBlock << (PyramidFanShift * (k - 1)));
    const PyramidRange* childRanges = pyramid->Ranges[k - 1];
    const PyramidPlaces* childPlaces = pyramid->Places[k - 1];
    for (size_t b = from; b < to; ++b) {
        PyramidRange range = {NAN, NAN};
        PyramidPlaces places = {0, 0};
        for (size_t c = 0; c < PyramidFan; ++c) {
            const size_t child = b * PyramidFan + c;
            const PyramidRange& r = childRanges[child];
            const uint32_t offset = uint32_t(c) * childPoints;
            if (!IsNaN(r.Min) && (IsNaN(range.Min) || r.Min < range.Min)) {
                range.Min = r.Min;
                places.MinAt = offset + childPlaces[child].MinAt;
            }
            if (!IsNaN(r.Max) && (IsNaN(range.Max) || r.Max > range.Max)) {
                range.Max = r.Max;
                places.MaxAt = offset + childPlaces[child].MaxAt;
            }
        }
        pyramid->Ranges[k][b] = range;
        pyramid->Places[k][b] = places;
    }
}

// The range and places of the points first to end of a level-0 block, point by point (places from
// first); returns its gaps.
static size_t BlockRange(const float* values, size_t first, size_t end, PyramidRange* range, PyramidPlaces* places) {
    size_t gaps = 0;
    for (size_t i = first; i < end; ++i) {
        const float v = values[i];
        if (IsNaN(v)) {
            ++gaps;
            continue;
        }
        if (IsNaN(range->Min) || v < range->Min) {
            range->Min = v;
            places->MinAt = uint32_t(i - first);
        }
        if (IsNaN(range->Max) || v > range->Max) {
            range->Max = v;
            places->MaxAt = uint32_t(i - first);
        }
    }
    return gaps;
}

// The range and places of a whole level-0 block, as a pass point by point finds them; returns its gaps.
// Four lanes keep the lowest and highest value (a gap never is, as no comparison with a NaN holds),
// and the first point equal to each is then looked for: the one a pass point by point keeps.
static size_t WholeBlockRange(const float* values, PyramidRange* range, PyramidPlaces* places) {
    typedef float Lanes __attribute__((vector_size(16)));
    typedef int32_t Masks __attribute__((vector_size(16)));
    constexpr size_t Width = sizeof(Lanes) / sizeof(float);
    Lanes low = Lanes{} + INFINITY, high = Lanes{} - INFINITY;
    Masks gaps = {};
    for (size_t i = 0; i < PyramidBaseBlock; i += Width) {
        Lanes v;
        std::memcpy(&v, values + i, sizeof v);
        const Masks below = v < low, above = v > high;
        low = reinterpret_cast<Lanes>((reinterpret_cast<Masks>(v) & below) | (reinterpret_cast<Masks>(low) & ~below));
        high = reinterpret_cast<Lanes>((reinterpret_cast<Masks>(v) & above) | (reinterpret_cast<Masks>(high) & ~above));
        gaps -= v != v;
    }
    float lowest = low[0], highest = high[0];
    size_t gapCount = 0;
    for (size_t l = 0; l < Width; ++l) {
        lowest = low[l] < lowest ? low[l] : lowest;
        highest = high[l] > highest ? high[l] : highest;
        gapCount += static_cast<size_t>(gaps[l]);
    }
    if (gapCount == PyramidBaseBlock)
        return gapCount;
    size_t at = 0;
    while (!(values[at] == lowest))
        ++at;
    range->Min = values[at];
    places->MinAt = uint32_t(at);
    at = 0;
    while (!(values[at] == highest))
        ++at;
    range->Max = values[at];
    places->MaxAt = uint32_t(at);
    return gapCount;
}

PyramidSpanSums BuildMinMaxPyramidSpan(const float* values, size_t span, MinMaxPyramid* pyramid) {
    const size_t count = pyramid->Count;
    const size_t from = span * PyramidSpanPoints;
    const size_t to = count - from < PyramidSpanPoints ? count : from + PyramidSpanPoints;
    PyramidSpanSums sums = {0, {NAN, NAN}};
    // The span's gap words: it starts on a word and ends on one or at the last.
    const size_t firstWord = from >> (PyramidBaseShift + GapWordShift);
    const size_t endWord = to == count ? GapWordCount(count) : to >> (PyramidBaseShift + GapWordShift);
    if (endWord > firstWord)
        std::memset(pyramid->GapBlocks + firstWord, 0, (endWord - firstWord) * sizeof(uint64_t));
    // Level 0 and the gap bits from the points, the tail block included; the span's extremes from its blocks.
    for (size_t start = from; start < to; start += PyramidBaseBlock) {
        const size_t block = start >> PyramidBaseShift;
        const size_t end = to - start < PyramidBaseBlock ? to : start + PyramidBaseBlock;
        PyramidRange range = {NAN, NAN};
        PyramidPlaces places = {0, 0};
        const size_t gaps = end - start == PyramidBaseBlock ? WholeBlockRange(values + start, &range, &places)
                                                            : BlockRange(values, start, end, &range, &places);
        if (gaps > 0) {
            pyramid->GapBlocks[block >> GapWordShift] |= uint64_t(1) << (block & 63);
            sums.Gaps += gaps;
        }
        if (block < pyramid->BlockCount[0]) {
            pyramid->Ranges[0][block] = range;
            pyramid->Places[0][block] = places;
        }
        // NOTE: the first of equal extremes stands, as one pass over every point keeps it.
        if (!IsNaN(range.Min) && (IsNaN(sums.Range.Min) || range.Min < sums.Range.Min))
            sums.Range.Min = range.Min;
        if (!IsNaN(range.Max) && (IsNaN(sums.Range.Max) || range.Max > sums.Range.Max))
            sums.Range.Max = range.Max;
    }
    // The levels above whose blocks lie inside the span.
    for (int k = 1; k < pyramid->LevelCount && k <= PyramidSpanLevel; ++k) {
        const int shift = PyramidBaseShift + PyramidFanShift * k;
        const size_t last = to == count ? pyramid->BlockCount[k] : to >> shift;
        BuildLevelBlocks(pyramid, k, from >> shift, last);
    }
    return sums;
}

void FinishMinMaxPyramid(MinMaxPyramid* pyramid, const PyramidSpanSums* sums, size_t spans) {
    pyramid->GapCount = 0;
    for (size_t s = 0; s < spans; ++s)
        pyramid->GapCount += sums[s].Gaps;
    for (int k = PyramidSpanLevel + 1; k < pyramid->LevelCount; ++k)
        BuildLevelBlocks(pyramid, k, 0, pyramid->BlockCount[k]);
}

bool BuildMinMaxPyramid(const float* values, size_t count, MinMaxPyramid* pyramid) {
    if (!LayOutMinMaxPyramid(count, pyramid))
        return false;
    const size_t spans = MinMaxPyramidSpans(count);
    size_t gaps = 0;
    for (size_t s = 0; s < spans; ++s)
        gaps += BuildMinMaxPyramidSpan(values, s, pyramid).Gaps;
    FinishMinMaxPyramid(pyramid, nullptr, 0);
    pyramid->GapCount = gaps;
    return true;
}

void ReleaseMinMaxPyramid(MinMaxPyramid* pyramid) {
    BigFree(pyramid->Storage, pyramid->StorageBytes);
    std::memset(pyramid, 0, sizeof *pyramid);
}

// One piece of a run's tiling: the points (level -1) or the blocks of a level from..to-1, all in one
// level-0 block or in one line of eight ranges.
struct RunPiece {
    int Level;    // the level of the blocks, -1 for points, -1
    size_t From;  // first point or block, 0
    size_t To;    // one past the last, 0
};

// The lowest and highest value of a piece, one value at a time without a branch on the values.
static inline void LowAndHighOfPiece(const MinMaxPyramid& pyramid, const float* values, const RunPiece& piece,
                                     float* low, float* high) {
    if (piece.Level < 0) {
        float l = values[piece.From], h = l;
        for (size_t i = piece.From + 1; i < piece.To; ++i) {
            const float v = values[i];
            l = v < l ? v : l;
            h = v > h ? v : h;
        }
        *low = l;
        *high = h;
        return;
    }
    const PyramidRange* ranges = pyramid.Ranges[piece.Level];
    float l = ranges[piece.From].Min, h = ranges[piece.From].Max;
    for (size_t b = piece.From + 1; b < piece.To; ++b) {
        l = ranges[b].Min < l ? ranges[b].Min : l;
        h = ranges[b].Max > h ? ranges[b].Max : h;
    }
    *low = l;
    *high = h;
}

// The run's lowest and highest value so far and the pieces they were found in.
struct PieceExtremes {
    float Low, High;          // NaN before the first piece
    RunPiece LowIn, HighIn;   // the pieces that hold them
};

// Takes a piece into the extremes so far; on a tie the piece taken first stands.
static inline void TakePiece(const MinMaxPyramid& pyramid, const float* values, const RunPiece& piece,
                             PieceExtremes* found) {
    float low, high;
    LowAndHighOfPiece(pyramid, values, piece, &low, &high);
    if (!(low >= found->Low)) {
        found->Low = low;
        found->LowIn = piece;
    }
    if (!(high <= found->High)) {
        found->High = high;
        found->HighIn = piece;
    }
}

// Takes the blocks from..to-1 of a level, cut at the lines of eight, into the extremes so far.
static inline void TakeBlocks(const MinMaxPyramid& pyramid, const float* values, int level, size_t from, size_t to,
                              PieceExtremes* found) {
    while (from < to) {
        const size_t lineEnd = (from | (PyramidFan - 1)) + 1;
        const size_t pieceEnd = lineEnd < to ? lineEnd : to;
        TakePiece(pyramid, values, RunPiece{level, from, pieceEnd}, found);
        from = pieceEnd;
    }
}

// The first point or block of the piece that holds value as its lowest (low) or highest value.
static size_t PlaceInPiece(const MinMaxPyramid& pyramid, const float* values, const RunPiece& piece, float value,
                           bool low) {
    if (piece.Level < 0) {
        for (size_t i = piece.From; i + 1 < piece.To; ++i) {
            if (values[i] == value)
                return i;
        }
        return piece.To - 1;
    }
    const PyramidRange* ranges = pyramid.Ranges[piece.Level];
    for (size_t b = piece.From; b + 1 < piece.To; ++b) {
        if ((low ? ranges[b].Min : ranges[b].Max) == value)
            return b;
    }
    return piece.To - 1;
}

// The lowest and highest value among values[begin..end): the points at the two ragged ends, and between
// them the whole blocks of the highest levels that tile the run, at most seven a side a level; each
// value with the piece it was found in, not yet looked into.
// Counted, as the blocks and the answers, from block 0's first point.
RunExtremes FindRunValues(const MinMaxPyramid& pyramid, const float* values, size_t begin, size_t end) {
    values -= pyramid.Origin;
    begin += pyramid.Origin;
    end += pyramid.Origin;
    PieceExtremes found = {NAN, NAN, {-1, begin, begin + 1}, {-1, begin, begin + 1}};
    size_t i = begin, j = end;
    const size_t up = (i + PyramidBaseBlock - 1) & ~(PyramidBaseBlock - 1);
    if (i < up) {
        const size_t pieceEnd = up < j ? up : j;
        TakePiece(pyramid, values, RunPiece{-1, i, pieceEnd}, &found);
        i = pieceEnd;
    }
    const size_t down = j & ~(PyramidBaseBlock - 1);
    if (i < j && down < j) {
        const size_t pieceStart = down > i ? down : i;
        TakePiece(pyramid, values, RunPiece{-1, pieceStart, j}, &found);
        j = pieceStart;
    }
    size_t bi = i >> PyramidBaseShift, bj = j >> PyramidBaseShift;
    for (int level = 0; bi < bj; ++level) {
        const size_t upI = (bi + PyramidFan - 1) & ~(PyramidFan - 1), downJ = bj & ~(PyramidFan - 1);
        if (level == pyramid.LevelCount - 1 || upI >= downJ) {
            // The top level, or no whole block of the next level between: these blocks line by line.
            TakeBlocks(pyramid, values, level, bi, bj, &found);
            break;
        }
        TakeBlocks(pyramid, values, level, bi, upI, &found);
        TakeBlocks(pyramid, values, level, downJ, bj, &found);
        bi = upI >> PyramidFanShift;
        bj = downJ >> PyramidFanShift;
    }
    return RunExtremes{found.Low,         found.High,         found.LowIn.Level, found.HighIn.Level,
                       found.LowIn.From,  found.HighIn.From,  found.LowIn.To,    found.HighIn.To};
}

void PlaceRunPieces(const MinMaxPyramid& pyramid, const float* values, RunExtremes* found, bool low, bool high) {
    values -= pyramid.Origin;  // found counts from block 0's first point
    // The values as they stand where they are placed, to the bit: -0 and +0 compare equal.
    if (low) {
        found->LowAt = PlaceInPiece(pyramid, values, RunPiece{found->LowLevel, found->LowAt, found->LowEnd}, found->Low, true);
        found->LowEnd = found->LowAt + 1;
        found->Low = found->LowLevel < 0 ? values[found->LowAt] : pyramid.Ranges[found->LowLevel][found->LowAt].Min;
    }
    if (high) {
        found->HighAt =
            PlaceInPiece(pyramid, values, RunPiece{found->HighLevel, found->HighAt, found->HighEnd}, found->High, false);
        found->HighEnd = found->HighAt + 1;
        found->High =
            found->HighLevel < 0 ? values[found->HighAt] : pyramid.Ranges[found->HighLevel][found->HighAt].Max;
    }
}

RunExtremes FindRunExtremes(const MinMaxPyramid& pyramid, const float* values, size_t begin, size_t end) {
    RunExtremes found = FindRunValues(pyramid, values, begin, end);
    PlaceRunPieces(pyramid, values, &found, true, true);
    return found;
}

// The first point of block b of a level.
static size_t FirstPointOf(int level, size_t b) { return b << (PyramidBaseShift + PyramidFanShift * level); }

void PrefetchRunPlaces(const MinMaxPyramid& pyramid, const RunExtremes& found) {
    if (found.LowLevel >= 0)
        __builtin_prefetch(pyramid.Places[found.LowLevel] + found.LowAt);
    if (found.HighLevel >= 0)
        __builtin_prefetch(pyramid.Places[found.HighLevel] + found.HighAt);
}

void PlaceRunExtremes(const MinMaxPyramid& pyramid, const RunExtremes& found, size_t* lowest, size_t* highest) {
    *lowest = found.LowLevel < 0 ? found.LowAt
                                 : FirstPointOf(found.LowLevel, found.LowAt) +
                                       pyramid.Places[found.LowLevel][found.LowAt].MinAt;
    *highest = found.HighLevel < 0 ? found.HighAt
                                   : FirstPointOf(found.HighLevel, found.HighAt) +
                                         pyramid.Places[found.HighLevel][found.HighAt].MaxAt;
    *lowest -= pyramid.Origin;
    *highest -= pyramid.Origin;
}

void FindLowestAndHighest(const MinMaxPyramid& pyramid, const float* values, size_t begin, size_t end,
                          size_t* lowest, size_t* highest) {
    PlaceRunExtremes(pyramid, FindRunExtremes(pyramid, values, begin, end), lowest, highest);
}

// Asks the memory for the points of the level-0 block around boundary and, on every level, the line of
// ranges that holds the block at boundary: a run that ends there takes that block's left siblings, one
// that starts there its right siblings, and the other blocks of a level it takes lie one level up.
void PrefetchBoundary(const MinMaxPyramid& pyramid, const float* values, size_t boundary) {
    PrefetchBoundaryLevels(pyramid, values, boundary, pyramid.LevelCount);
}

void PrefetchBoundaryLevels(const MinMaxPyramid& pyramid, const float* values, size_t boundary, int levels) {
    values -= pyramid.Origin;
    boundary += pyramid.Origin;
    const size_t base = boundary & ~(PyramidBaseBlock - 1);
    if (base < pyramid.Origin + pyramid.Count) {
        __builtin_prefetch(values + base);
        __builtin_prefetch(values + base + PyramidBaseBlock / 2);
        __builtin_prefetch(values + base + PyramidBaseBlock - 1);
    }
    for (int level = 0; level < levels && level < pyramid.LevelCount; ++level) {
        const size_t b = boundary >> (PyramidBaseShift + PyramidFanShift * level);
        const size_t count = pyramid.BlockCount[level];
        __builtin_prefetch(pyramid.Ranges[level] + (b < count ? b : count - 1));
    }
}

// Index of the first gap in values[from..limit), or limit when there is none: the gap bits
// skip 64 blocks a word, and only a block whose bit is set is looked at point by point. Counted
// from block 0's first point.
static size_t FindNextGapFromOrigin(const MinMaxPyramid& pyramid, const float* values, size_t from, size_t limit) {
    if (pyramid.GapCount == 0)
        return limit;
    const size_t words = GapWordCount(pyramid.Origin + pyramid.Count);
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

size_t FindNextGap(const MinMaxPyramid& pyramid, const float* values, size_t from, size_t limit) {
    const size_t origin = pyramid.Origin;
    return FindNextGapFromOrigin(pyramid, values - origin, from + origin, limit + origin) - origin;
}

// Index of the first value that is no gap in values[from..limit), or limit when there is none:
// a whole level-0 block of gaps is passed in one step. Counted from block 0's first point.
static size_t FindNextValueFromOrigin(const MinMaxPyramid& pyramid, const float* values, size_t from, size_t limit) {
    size_t i = from;
    while (i < limit) {
        if (!IsNaN(values[i]))
            return i;
        const size_t block = i >> PyramidBaseShift;
        if ((i & (PyramidBaseBlock - 1)) == 0 && block < pyramid.BlockCount[0] && IsNaN(pyramid.Ranges[0][block].Min))
            i += PyramidBaseBlock;
        else
            ++i;
    }
    return limit;
}

size_t FindNextValue(const MinMaxPyramid& pyramid, const float* values, size_t from, size_t limit) {
    const size_t origin = pyramid.Origin;
    return FindNextValueFromOrigin(pyramid, values - origin, from + origin, limit + origin) - origin;
}

// True when the pyramid's storage has room for levels levels of blocks[k] blocks each and the gap bits
// of count points: each level's ranges up to the next level's (the last up to the places), its places
// up to the next level's (the last up to the gap bits), and the gap bits up to the storage's end.
static bool PyramidHasRoom(const MinMaxPyramid& pyramid, const size_t* blocks, int levels, size_t count) {
    const uintptr_t end = reinterpret_cast<uintptr_t>(pyramid.Storage) + pyramid.StorageBytes;
    const uintptr_t gaps = reinterpret_cast<uintptr_t>(pyramid.GapBlocks);
    bool room = end - gaps >= GapWordCount(count) * sizeof(uint64_t);
    for (int k = 0; k < levels && room; ++k) {
        const bool next = k + 1 < PyramidLevelsMax && pyramid.Ranges[k + 1];
        const uintptr_t ranges = reinterpret_cast<uintptr_t>(pyramid.Ranges[k]);
        const uintptr_t places = reinterpret_cast<uintptr_t>(pyramid.Places[k]);
        const uintptr_t rangesEnd = next ? reinterpret_cast<uintptr_t>(pyramid.Ranges[k + 1])
                                         : reinterpret_cast<uintptr_t>(pyramid.Places[0]);
        const uintptr_t placesEnd = next ? reinterpret_cast<uintptr_t>(pyramid.Places[k + 1]) : gaps;
        room = ranges && places && rangesEnd - ranges >= blocks[k] * sizeof(PyramidRange) &&
               placesEnd - places >= blocks[k] * sizeof(PyramidPlaces);
    }
    return room;
}

// Lays the pyramid of old points out again with room for half as many points again as count, as
// BuildMinMaxPyramid lays out that many, the blocks and gap bits held kept; false, the pyramid
// released, when the memory cannot be had.
static bool LayOutPyramidAgain(size_t count, size_t old, MinMaxPyramid* pyramid) {
    const size_t capacity = count + count / 2;
    size_t roomBlocks[PyramidLevelsMax] = {};
    int placed = 0;
    for (size_t b = capacity >> PyramidBaseShift; b > 0 && placed < PyramidLevelsMax; b >>= PyramidFanShift)
        roomBlocks[placed++] = b;
    size_t rangeBytes = 0, placeBytes = 0;
    for (int k = 0; k < placed; ++k) {
        rangeBytes += WholeLines(roomBlocks[k] * sizeof(PyramidRange));
        placeBytes += roomBlocks[k] * sizeof(PyramidPlaces);
    }
    const size_t words = GapWordCount(capacity);
    const size_t bytes = CacheLine - alignof(std::max_align_t) + rangeBytes + placeBytes + words * sizeof(uint64_t);
    void* storage = BigAlloc(bytes);
    if (!storage) {
        ReleaseMinMaxPyramid(pyramid);
        return false;
    }
    uintptr_t next = (reinterpret_cast<uintptr_t>(storage) + CacheLine - 1) & ~uintptr_t(CacheLine - 1);
    PyramidRange* ranges[PyramidLevelsMax] = {};
    PyramidPlaces* places[PyramidLevelsMax] = {};
    for (int k = 0; k < placed; ++k) {
        ranges[k] = reinterpret_cast<PyramidRange*>(next);
        next += WholeLines(roomBlocks[k] * sizeof(PyramidRange));
    }
    for (int k = 0; k < placed; ++k) {
        places[k] = reinterpret_cast<PyramidPlaces*>(next);
        next += roomBlocks[k] * sizeof(PyramidPlaces);
    }
    uint64_t* gapBits = reinterpret_cast<uint64_t*>(next);
    std::memset(gapBits, 0, words * sizeof(uint64_t));
    std::memcpy(gapBits, pyramid->GapBlocks, GapWordCount(old) * sizeof(uint64_t));
    for (int k = 0; k < placed; ++k) {
        if (k < pyramid->LevelCount) {
            std::memcpy(ranges[k], pyramid->Ranges[k], pyramid->BlockCount[k] * sizeof(PyramidRange));
            std::memcpy(places[k], pyramid->Places[k], pyramid->BlockCount[k] * sizeof(PyramidPlaces));
        }
        pyramid->Ranges[k] = ranges[k];
        pyramid->Places[k] = places[k];
    }
    BigFree(pyramid->Storage, pyramid->StorageBytes);
    pyramid->Storage = storage;
    pyramid->StorageBytes = bytes;
    pyramid->GapBlocks = gapBits;
    return true;
}

bool ExtendMinMaxPyramid(const float* values, size_t count, MinMaxPyramid* pyramid) {
    const size_t old = pyramid->Count;
    if (old == 0 || count < old) {
        ReleaseMinMaxPyramid(pyramid);
        return BuildMinMaxPyramid(values, count, pyramid);
    }
    size_t blocks[PyramidLevelsMax] = {};
    int levels = 0;
    for (size_t b = count >> PyramidBaseShift; b > 0 && levels < PyramidLevelsMax; b >>= PyramidFanShift)
        blocks[levels++] = b;
    if (!PyramidHasRoom(*pyramid, blocks, levels, count) && !LayOutPyramidAgain(count, old, pyramid))
        return false;
    // The gap bits of the new points, and level 0 from the block the old points ended in.
    for (size_t i = old; i < count; ++i) {
        if (IsNaN(values[i])) {
            pyramid->GapBlocks[i >> (PyramidBaseShift + GapWordShift)] |= uint64_t(1) << ((i >> PyramidBaseShift) & 63);
            ++pyramid->GapCount;
        }
    }
    for (size_t b = old >> PyramidBaseShift; b < blocks[0]; ++b) {
        PyramidRange range = {NAN, NAN};
        PyramidPlaces places = {0, 0};
        const size_t first = b << PyramidBaseShift;
        BlockRange(values, first, first + PyramidBaseBlock, &range, &places);
        pyramid->Ranges[0][b] = range;
        pyramid->Places[0][b] = places;
    }
    // Each higher level's new blocks from eight of the one below, as BuildMinMaxPyramid takes them.
    for (int k = 1; k < levels; ++k)
        BuildLevelBlocks(pyramid, k, old >> (PyramidBaseShift + PyramidFanShift * k), blocks[k]);
    for (int k = 0; k < PyramidLevelsMax; ++k)
        pyramid->BlockCount[k] = k < levels ? blocks[k] : 0;
    pyramid->LevelCount = levels;
    pyramid->Count = count;
    return true;
}

// Extends the pyramid over the new points counted from its block 0, then moves its first point on.
bool SlideMinMaxPyramid(const float* values, size_t count, size_t drop, MinMaxPyramid* pyramid) {
    // NOTE: extended as a pyramid of every point from block 0 on, so that its blocks are those of one.
    const size_t origin = pyramid->Origin;
    pyramid->Origin = 0;
    pyramid->Count += origin;
    if (!ExtendMinMaxPyramid(values - origin, origin + count, pyramid))
        return false;
    size_t gaps = 0;
    for (size_t i = 0; i < drop; ++i)
        gaps += IsNaN(values[i]) ? 1 : 0;
    pyramid->Origin = origin + drop;
    pyramid->Count = count - drop;
    pyramid->GapCount -= gaps;
    return true;
}

// Takes a block's or a point's lowest and highest value into range; an equal one does not replace it.
static inline void TakeRange(PyramidRange* range, float low, float high) {
    if (!IsNaN(low) && (IsNaN(range->Min) || low < range->Min))
        range->Min = low;
    if (!IsNaN(high) && (IsNaN(range->Max) || high > range->Max))
        range->Max = high;
}

// The points at the ragged ends one by one and the whole blocks between, taken in the order they stand:
// the left end, the left blocks level by level up, the top, the right blocks level by level down, the
// right end. A block's range holds its first lowest and highest point, so the first equal one stands.
PyramidRange FindRunRange(const MinMaxPyramid& pyramid, const float* values, size_t begin, size_t end) {
    values -= pyramid.Origin;
    const size_t first = begin + pyramid.Origin, last = end + pyramid.Origin;
    PyramidRange range = {NAN, NAN};
    size_t bi = (first + PyramidBaseBlock - 1) >> PyramidBaseShift, bj = last >> PyramidBaseShift;
    if (pyramid.LevelCount == 0 || bi >= bj) {
        for (size_t i = first; i < last; ++i)
            TakeRange(&range, values[i], values[i]);
        return range;
    }
    const size_t leftEnd = bi << PyramidBaseShift, rightStart = bj << PyramidBaseShift;
    for (size_t i = first; i < leftEnd; ++i)
        TakeRange(&range, values[i], values[i]);
    struct BlockSpan {
        int Level;
        size_t From, To;
    };
    BlockSpan right[PyramidLevelsMax];
    int rights = 0;
    for (int level = 0; bi < bj; ++level) {
        const PyramidRange* ranges = pyramid.Ranges[level];
        const size_t upI = (bi + PyramidFan - 1) & ~(PyramidFan - 1), downJ = bj & ~(PyramidFan - 1);
        const bool top = level == pyramid.LevelCount - 1 || upI >= downJ;
        const size_t leftTo = top ? bj : upI;
        for (size_t b = bi; b < leftTo; ++b)
            TakeRange(&range, ranges[b].Min, ranges[b].Max);
        if (top)
            break;
        right[rights++] = BlockSpan{level, downJ, bj};
        bi = upI >> PyramidFanShift;
        bj = downJ >> PyramidFanShift;
    }
    while (rights > 0) {
        const BlockSpan& span = right[--rights];
        for (size_t b = span.From; b < span.To; ++b)
            TakeRange(&range, pyramid.Ranges[span.Level][b].Min, pyramid.Ranges[span.Level][b].Max);
    }
    for (size_t i = rightStart; i < last; ++i)
        TakeRange(&range, values[i], values[i]);
    return range;
}
