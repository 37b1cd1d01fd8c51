// The min/max pyramid of a long series: the smallest and largest value of
// every block of 32 points and of every eight neighbouring blocks above them,
// level by level, with where those values stand, and which blocks hold a gap
// (a NaN), so that the lowest and highest point of any run of points, and the
// next gap or value, are found in a few dozen steps whatever the series'
// length. The ranges of eight sibling blocks share one cache line and their
// places are kept apart, so a run's end reads one line a level. A pyramid may
// slide: its oldest points left out while its blocks stay where they are.
// Rests on the big arrays (longdata/big_arrays.h).
#pragma once
#include <cstddef>
#include <cstdint>

// ---- Constants ----------------------------------------------------------

constexpr int PyramidBaseShift = 5;                         // a level-0 block is 2^5 points
constexpr size_t PyramidBaseBlock = size_t(1) << PyramidBaseShift;
constexpr int PyramidFanShift = 3;                          // a block of level k+1 is 2^3 blocks of level k
constexpr size_t PyramidFan = size_t(1) << PyramidFanShift;
constexpr int PyramidLevelsMax = (32 - PyramidBaseShift) / PyramidFanShift + 1;  // levels held at most: offsets fit 32 bits
constexpr int PyramidSpanLevel = 4;                         // a span of the build is one block of level 4
constexpr size_t PyramidSpanPoints = PyramidBaseBlock << (PyramidFanShift * PyramidSpanLevel);  // 2^17 points

// ---- Records ------------------------------------------------------------

// The lowest and highest value of one block that are no gap; both NaN when the block holds only gaps.
struct PyramidRange {
    float Min;  // smallest value that is no gap, NaN
    float Max;  // largest likewise, NaN
};

// Where a block's lowest and highest value stand.
struct PyramidPlaces {
    uint32_t MinAt;  // points from the block's first point to a smallest one, 0
    uint32_t MaxAt;  // points from the block's first point to a largest one, 0
};

struct MinMaxPyramid {
    size_t Count;                                // points the pyramid answers for, from values[0], 0
    size_t Origin;                               // points left out before values[0] that block 0 starts at, 0
    int LevelCount;                              // levels held, 0 when fewer than PyramidBaseBlock points
    size_t BlockCount[PyramidLevelsMax];         // whole blocks of level k (2^(5+3k) points each), 0
    PyramidRange* Ranges[PyramidLevelsMax];      // the ranges of level k's blocks, eight siblings a cache line, null
    PyramidPlaces* Places[PyramidLevelsMax];     // where each range's values stand, null
    uint64_t* GapBlocks;                         // bit b set when level-0 block b (the tail block included) holds a gap, null
    size_t GapCount;                             // gaps among the points answered for, 0
    void* Storage;                               // the one block the gap bits and all levels live in, owned, null
    size_t StorageBytes;                         // bytes of Storage, 0
};

// A run's lowest and highest value found from the ranges, before their places are read.
struct RunExtremes {
    float Low, High;          // the lowest and highest value, NaN while none was found
    int LowLevel, HighLevel;  // the level of the block each stands in, -1 for a point taken alone
    size_t LowAt, HighAt;     // that block's index in its level, or the point's index; before the piece
                              // is looked into, its first block or point
    size_t LowEnd, HighEnd;   // one past the last block or point of that piece: LowAt + 1 once looked into
};

// What the build of one span found.
struct PyramidSpanSums {
    size_t Gaps;         // gaps among the span's points, 0
    PyramidRange Range;  // the span's lowest and highest value that are no gap (the first of equals), NaN
};

// ---- Operations ---------------------------------------------------------

// Builds the pyramid of the count values; false when its memory cannot be had (the pyramid is then empty).
bool BuildMinMaxPyramid(const float* values, size_t count, MinMaxPyramid* pyramid);
// BuildMinMaxPyramid in three steps, so that threads can share out the spans: lays out the pyramid of
// count points (its memory and levels, nothing computed); false when its memory cannot be had (then empty).
bool LayOutMinMaxPyramid(size_t count, MinMaxPyramid* pyramid);
// Spans of count points: PyramidSpanPoints each, the last the rest.
size_t MinMaxPyramidSpans(size_t count);
// Computes the gap bits of span number span of a laid-out pyramid and every block of levels 0 to
// PyramidSpanLevel inside it; the spans touch memory of their own, so any of them may be computed at once.
PyramidSpanSums BuildMinMaxPyramidSpan(const float* values, size_t span, MinMaxPyramid* pyramid);
// Once every span is computed: the gaps added up from their sums, and the levels above the spans'.
void FinishMinMaxPyramid(MinMaxPyramid* pyramid, const PyramidSpanSums* sums, size_t spans);
// Extends the pyramid of values[0..Count) to the count values that now follow on from them, computing
// only the blocks the new points touch, as BuildMinMaxPyramid would have them; room for half as many
// points again is made when there is none. False when its memory cannot be had (the pyramid is then empty).
bool ExtendMinMaxPyramid(const float* values, size_t count, MinMaxPyramid* pyramid);
// Extends the pyramid of values[0..Count) over the points that follow up to count, as ExtendMinMaxPyramid
// does, then leaves out its first drop points (drop <= count): it answers for values + drop, count - drop
// points, its blocks staying where they are. False when its memory cannot be had (it is then empty).
bool SlideMinMaxPyramid(const float* values, size_t count, size_t drop, MinMaxPyramid* pyramid);
// The lowest and highest value among values[begin..end) that are no gap (both NaN when all are), the
// first of equal ones as one pass from begin keeps them; begin <= end <= Count.
PyramidRange FindRunRange(const MinMaxPyramid& pyramid, const float* values, size_t begin, size_t end);
// Releases the pyramid's memory and empties it.
void ReleaseMinMaxPyramid(MinMaxPyramid* pyramid);
// Indices of a smallest and of a largest value among values[begin..end), which holds no gap; begin < end.
void FindLowestAndHighest(const MinMaxPyramid& pyramid, const float* values, size_t begin, size_t end,
                          size_t* lowest, size_t* highest);
// The lowest and highest value among values[begin..end) (no gap; begin < end) and the blocks they stand in:
// FindLowestAndHighest's first half, which reads the ranges and no place.
RunExtremes FindRunExtremes(const MinMaxPyramid& pyramid, const float* values, size_t begin, size_t end);
// FindRunExtremes' values only: each with the piece of the run's tiling (points, or blocks of one level
// in one line of eight) that holds it, not yet looked into for its block or point.
RunExtremes FindRunValues(const MinMaxPyramid& pyramid, const float* values, size_t begin, size_t end);
// Looks into the pieces of found's lowest (low) and highest (high) value for the block or point
// that holds it, as FindRunExtremes gives them.
void PlaceRunPieces(const MinMaxPyramid& pyramid, const float* values, RunExtremes* found, bool low, bool high);
// Asks the memory for the places that PlaceRunExtremes reads for found.
void PrefetchRunPlaces(const MinMaxPyramid& pyramid, const RunExtremes& found);
// Indices of the points found's lowest and highest value stand at: FindLowestAndHighest's second half.
void PlaceRunExtremes(const MinMaxPyramid& pyramid, const RunExtremes& found, size_t* lowest, size_t* highest);
// Asks the memory for what FindRunExtremes reads at a run's boundary, ahead of the call.
void PrefetchBoundary(const MinMaxPyramid& pyramid, const float* values, size_t boundary);
// PrefetchBoundary for the runs that end at boundary on a block of level levels: the points and the
// ranges of the levels below it only.
void PrefetchBoundaryLevels(const MinMaxPyramid& pyramid, const float* values, size_t boundary, int levels);
// Index of the first gap in values[from..limit), or limit when there is none; limit <= Count.
size_t FindNextGap(const MinMaxPyramid& pyramid, const float* values, size_t from, size_t limit);
// Index of the first value that is no gap in values[from..limit), or limit when there is none; limit <= Count.
size_t FindNextValue(const MinMaxPyramid& pyramid, const float* values, size_t from, size_t limit);
